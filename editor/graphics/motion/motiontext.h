#pragma once

#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QSize>
#include <QString>
#include <QStringList>

class QColor;
class QPainter;

namespace editor {

struct CounterRow
{
    QString label;
    QList<double> values; // never empty
};

double textWidth(const QString &text, const QFont &font);
// Centred on the point horizontally, its ink band vertically (as fillText).
// The path is QPainterPath::addText's; each text's glyphs are kept per thread.
QPainterPath textPath(const QString &text, const QFont &font, QPointF centre);
// Whether this thread builds the text's path from kept glyphs, for the tests.
bool textPathIsKept(const QString &text, const QFont &font);
void outlinedText(QPainter &painter, const QString &text, const QFont &font, QPointF centre, const QColor &colour,
                  double penWidth);
QStringList wrapWords(const QString &text, const QFont &font, double width);
QString typewriterText(const QString &text, double start, double time, double charactersPerSecond);
QString formatNumber(double value);
QList<CounterRow> splitCounter(const QStringList &lines);

// The ink of the text as points on a grid of `step`, cached per thread.
QPolygonF textImage(const QString &text, const QFont &font, QSize size, double step);
inline QPolygonF textPoints(const QString &text, const QFont &font, QSize size, double step)
{
    return textImage(text, font, size, step);
}
// Entries in this thread's cache, for the tests.
int textImageCacheSize();

} // namespace editor
