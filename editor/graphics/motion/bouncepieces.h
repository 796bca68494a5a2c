#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace editor {

struct Ctx;

// One laid-out word: left at its start, as wide as its advance, one cap
// height high with its bottom on the baseline.
struct WordBox
{
    QString text;
    QRectF rect;
};

// The hop path at one moment.
struct HopSample
{
    QPointF ground;   // on the straight line between the two landing points
    double phase = 0; // 0 at take-off and landing, 1 at mid-hop
    int index = 0;    // the landing point last left
    QPointF arc;
};

struct BallState
{
    QPointF pos;
    QPointF velocity; // pixels per second
    QPointF ground;   // where the shadow lies
    double squash = 0;
    double lift = 0;
    int index = 0;
};

QFont bounceFont(const Ctx &c, double pixelSize, int weight);
// Pairs of percentages of the frame ("Landings: 12 30; 30 72"), each clamped to -10..110.
QPolygonF parseLandings(const QString &text, double w, double h);
QList<WordBox> layoutWords(const QStringList &lines, const QFont &font, QPointF centre, double lineFactor);
// The start, then the typed points of the line, or else the tops of the words.
QPolygonF landingPoints(const Ctx &c, int lineIndex, const QList<WordBox> &boxes, QPointF start);
HopSample sampleHop(const QPolygonF &points, double start, double hopDuration, double baseHeight, double time);
BallState hopState(const QPolygonF &points, double start, double hopDuration, double time, double radius,
                   double baseHeight);
void drawBall(QPainter &painter, const BallState &state, double radius, const QColor &colour, double shadowAlpha);
void drawLandingRing(QPainter &painter, QPointF centre, double age, double size, const QColor &colour);
void fillWord(QPainter &painter, const WordBox &box, const QFont &font, const QColor &colour);

} // namespace editor
