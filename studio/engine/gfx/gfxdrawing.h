#pragma once

#include <QColor>
#include <QFont>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class QBrush;
class QPainter;
class QPointF;

// Shared drawing helpers of the GFX painters; pure functions that may run on
// any thread drawing on a picture.

// Family kinds: 1 condensed, 2 serif, 3 monospaced, 4 heavy, other: the interface font.
QFont gfxFont(double pixelSize, int family, bool bold);
// The font shrunk by 7 % steps (never below 6 px) until the text fits the width.
QFont fitFontToWidth(const QFont &font, const QString &text, double maxWidth);
// The same until one line of the text fits the box, its width and its line height:
// what every on-air text drawn into a box of a given size is fitted with.
QFont fitFontToBox(const QFont &font, const QString &text, const QSizeF &box);
// The same for a text wrapped at words into the box with those flags: shrunk
// until its lines stand inside the box (never below 7 px).
QFont fitWrappedFontToBox(const QFont &font, const QString &text, const QRectF &box, int flags);
// The text with each digit made the font's widest: a text that changes as it
// runs (a clock, a timer) is fitted once at its longest.
QString withWidestDigits(const QString &text, const QFont &font);
double wrappedTextHeight(const QFont &font, const QString &text, double width);
void drawTextIn(QPainter &painter, const QRectF &rect, int flags, const QString &text, const QFont &font,
                const QColor &color);
void drawShadowedText(QPainter &painter, const QRectF &rect, int flags, const QString &text, const QFont &font,
                      const QColor &color, double offset);
// Split at "|" and bullets, trimmed, empty parts dropped.
QStringList splitGfxList(const QString &text);
QPolygonF slantedRect(const QRectF &rect, double shift);
QColor mixColor(const QColor &from, const QColor &to, double t);
// Seven icons by index mod 7: play, heart, bell, speech bubble, camera, at sign, globe.
void drawGfxIcon(QPainter &painter, int index, const QRectF &rect, const QColor &color);
// White on fills whose lightness is at most 150, else near-black.
QColor gfxTextOn(const QColor &fill);

// Deterministic noise in [0, 1) of an index and a channel: every particle's
// property follows from these two alone, so the frame thread, the preview and
// every output draw the same picture for the same item, size and time.
double gfxRandom(std::int32_t index, std::int32_t channel);
// Confetti colours 0-5; the designs that use it add the item's accent as a seventh.
const std::array<QColor, 6> &confettiPalette();
// The painter's current font, bold or normal, at the size rounded (never below 6 px).
QFont painterFont(const QPainter &painter, double pixelSize, bool bold);
// A black shadow (alpha 120) moved by offset on both axes, then the text; leaves the pen at color.
void drawTextWithShadow(QPainter &painter, const QRectF &rect, int flags, const QString &text, const QColor &color,
                        double offset);
// The text centred on centre both ways as an outlined path over a soft shadow; painter state kept.
void drawOutlinedText(QPainter &painter, const QFont &font, const QString &text, const QPointF &centre,
                      const QBrush &fill, const QColor &outline, double outlineWidth);
