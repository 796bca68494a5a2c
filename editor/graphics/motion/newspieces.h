/*
 * Declares the routines that paint a story card piece by piece, with the card's colours bundled in
 * CardStyle. Pieces that move take either a progress, which the caller works out, or a time to be
 * drawn at. Two inline functions hold no drawing code: they forward to a routine declared just
 * above them, so both names give the same picture and a change to the routine reaches both.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace editor {

// The pieces of the upright story card, in card pixels (1080 x 1920); each
// saves and restores the painter.
struct CardStyle
{
    QColor first;
    QColor second;
    bool light = false;
};

void drawAccentBar(QPainter &painter, QPointF topLeft, double fullHeight, const QColor &colour, double progress);
void drawStoryFrame(QPainter &painter, const CardStyle &style, const QColor &tint, const QRectF &window,
                    double windowRadius, double progress, double cardRadius);
// The accent goes in as the tint of drawStoryFrame; the other arguments keep their places.
inline void newsBackdrop(QPainter &painter, const CardStyle &style, const QColor &accent, const QRectF &window,
                         double windowRadius, double progress, double cardRadius)
{
    drawStoryFrame(painter, style, accent, window, windowRadius, progress, cardRadius);
}
void drawBlinkDots(QPainter &painter, QPointF origin, const QColor &colour, double time, double opacity);
// Returns the height of all the lines, shown or not.
double drawRisingLines(QPainter &painter, const QString &text, const QFont &font, QPointF origin, double width,
                       const QColor &colour, double time, double start);
// The height comes straight from drawRisingLines, so a caller can place the next piece below the
// text before its lines have appeared.
inline double newsRevealLines(QPainter &painter, const QString &text, const QFont &font, QPointF topLeft, double width,
                              const QColor &colour, double time, double start)
{
    return drawRisingLines(painter, text, font, topLeft, width, colour, time, start);
}
void drawLiveBadge(QPainter &painter, QPointF origin, double size, const QColor &colour, double time, double opacity);
void drawStoryProgress(QPainter &painter, double time, double length, const QColor &fill, const QColor &track);
void drawPillTag(QPainter &painter, const QString &text, QPointF origin, double size, const QColor &pill,
                 const QColor &textColour, double progress);

} // namespace editor
