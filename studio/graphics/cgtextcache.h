#pragma once

#include <QString>

#include <functional>

class QColor;
class QFont;
class QPainter;
class QPainterPath;
class QRectF;
struct CgObject;

// Draws the words of a text, clock or timer object. Outlined, gradient or
// shadowed words are drawn from a picture made once at the page's target
// scale (moves and fades draw that picture; turns and scalings fill a kept
// outline); plain words go through drawText. The pictures and outlines are
// kept per thread, bounded, least recently used dropped first, and go
// a while after their page stops being drawn.
void paintCgText(QPainter *painter, const CgObject &object, const QString &text, double phase);

// Draws a drop shadow (with the shape on it when asked) from a picture kept
// per thread when the painter stands at the page's target scale; false when
// it does not.
bool paintCgShadowPicture(QPainter *painter, const QPainterPath &outline, const CgObject &object, bool line,
                          bool withShape = false);

// Draws one line of single-coloured text laid out in rect with the flags of
// QPainter::drawText, from a picture made once at the painter's scale and
// kept in the same per-thread cache; the colour's alpha becomes opacity, so
// fading or flickering text draws the one picture. False (nothing drawn)
// when the painter turns or shears, or the picture would be too large.
bool paintTextLinePicture(QPainter *painter, const QRectF &rect, int flags, const QString &text, const QFont &font,
                          const QColor &colour);

// Draws what `draw` paints inside rect (in the painter's units, clipped to
// rect) from a picture made once at the painter's scale, kept in the same
// cache under key, at the given opacity. False (nothing drawn) as above.
bool paintKeptPicture(QPainter *painter, const QRectF &rect, const QString &key, double opacity,
                      const std::function<void(QPainter &)> &draw);

// Draws one step of a kept drawing (one fill, one outline, one line of
// words), handed to the drawing by paintKeptSteps.
using KeptStep = std::function<void(const std::function<void()> &)>;

// As paintKeptPicture at full opacity, for a drawing that keeps itself
// within rect and hands each of its steps through the KeptStep it is given:
// the kept picture puts down, to the pixel, what drawing the steps one after
// the other over what is there would, where two partly clear steps meet
// too. False (nothing drawn) when the painter scales, turns or clips, the
// picture would be too large, or a step overlaps itself where that would
// round otherwise (the drawing is then to be drawn afresh each time).
bool paintKeptSteps(QPainter *painter, const QRectF &rect, const QString &key,
                    const std::function<void(QPainter &, const KeptStep &)> &draw);

// The scale the page is drawn at on this thread, set by each page drawing;
// pictures no page drawing has used for a while are dropped here.
void cgSetTargetScale(double sx, double sy);
int cgTextCacheCount();
void cgClearTextCache();
