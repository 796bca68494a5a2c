#pragma once

#include <QColor>
#include <QFont>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Shared drawing helpers of the GFX painters; pure functions that may run on
// any thread drawing on a picture.

// Family kinds: 1 condensed, 2 serif, 3 monospaced, 4 heavy, other: the interface font.
QFont gfxFont(double pixelSize, int family, bool bold);
// The font shrunk by 7 % steps (never below 6 px) until the text fits the width.
QFont fitFontToWidth(const QFont &font, const QString &text, double maxWidth);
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
