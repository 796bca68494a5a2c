#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace editor {

// How the badge looks set their text; the painter fills in its defaults and
// the clip's style words change what they name.
struct BadgeStyle
{
    int shape = 0;
    bool letters = true;
    double random = 0;
    double spin = 0;
    double speed = 1;
    double size = 1;
    double gap = 0;
    int order = 0; // 0 left to right, 1 right to left, 2 from the middle, 3 shuffled
    bool outline = false;
    bool shadows = true;
    QColor colourA;
    QColor colourB;
    QColor ink;
};

// "pill", "square", "circle", "flower", "star", "hex", "blob", "burst".
const QStringList &badgeShapes();
void parseBadgeStyle(BadgeStyle &style, const QString &words);
inline void applyStyleWords(BadgeStyle &style, const QString &words)
{
    parseBadgeStyle(style, words);
}

struct TextPiece
{
    QString text;
    QRectF box;
    QPointF centre;
    double order = 0;
};
// The text cut into words or letters (grapheme clusters), each with its box
// where it stands in the text set as one line.
QList<TextPiece> textPieces(const QString &text, const QFont &font, const QPointF &centre, bool letters,
                            double spacing);

// Distance from the centre to the badge outline at the angle, about 1.
double shapeRadius(int shape, double angle, double phase);
QPainterPath morphShapePath(int from, int to, double mix, const QPointF &centre, double rx, double ry, double phase);
inline QPainterPath blendShapePath(int from, int to, double mix, const QPointF &centre, double rx, double ry,
                                   double phase)
{
    return morphShapePath(from, to, mix, centre, rx, ry, phase);
}

} // namespace editor
