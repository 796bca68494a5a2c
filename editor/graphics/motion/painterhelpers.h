#pragma once

#include "editor/graphics/motion/gradienttext.h"
#include "editor/graphics/motion/textrows.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;
class QPolygonF;

namespace editor {

struct Ctx;

// The painters' shared text and card routines under their common names;
// where the library already has one, these forward to it.

// The title laid out letter by letter on the row y, centred on the frame,
// each letter an extruded slab of depth 24 posed by the letter function.
void gradientLetters(const Ctx &c, const QString &text, double pixelSize, double y, const LetterPose &pose);
// Letter i stands up from -88 degrees, hidden until it starts.
void flipUpLetter(const Ctx &c, int i, double &tilt, double &turn, double &scale);
// Letter i rocks about x and grows in with an overshoot.
void wobblePopLetter(const Ctx &c, int i, double &tilt, double &turn, double &scale);

// Endless scrolled copies of the text: mode 0 filled, 1 outlined, 2 odd copies outlined.
void marqueeRow(QPainter &painter, const QString &text, const QFont &font, double y, double span, double offset,
                const QColor &colour, double outlineWidth, int mode);
// marqueeRow with a bright pulse running along the row at time t.
void marqueeWaveRow(QPainter &painter, const QString &text, const QFont &font, double y, double span, double offset,
                    const QColor &colour, double outlineWidth, int mode, const QColor &highlight, double t, int row);

// Every word of every line, split at white space, in order.
inline QStringList splitWords(const QStringList &lines)
{
    return wordsOfLines(lines);
}

// The text rising 20 reference pixels into place over 0.5 s from start.
void risingCaption(const Ctx &c, const QString &text, const QColor &colour, double y, double start);
// Where word index of count stands at its own phase u, coming from the side of direction.
double pushSlideX(const Ctx &c, double u, int index, int count, double direction);
// The text in capitals, word by word; the last of two or more words in the clip's colour.
void wordCaption(const Ctx &c, const QString &text, QPointF at, double pixelSize, double progress);

// The cards of a swiped stack: two blank cards may follow the last word.
struct CardSet
{
    int count = 0;
    QSizeF size;
    QColor colours[3];
    QStringList words;
    QFont font;
};
void showcaseCard(const CardSet &cards, const Ctx &c, int index, QPointF offset, double angle, double opacity,
                  bool showText);
// One half of a split-flap card, squashed towards the frame's centre line.
void flapHalf(const Ctx &c, const QRectF &card, const QFont &font, const QString &text, bool top, double squash,
              double shade);

// True when stroking the closed outline (a convex polygon, or a circle) with
// the painter's pen and no brush leaves every pixel of its device as it was:
// the whole device lies inside the outline, clear of the stroke. Big rings
// around the picture cost the rasterizer their full outline all the same.
bool strokeMissesDevice(const QPainter &painter, const QPolygonF &convex);
bool strokeMissesDevice(const QPainter &painter, QPointF centre, double radius);

} // namespace editor
