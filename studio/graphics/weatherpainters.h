#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <utility>

class QPainter;
class WeatherBoard;

// The drawing pieces the weather layouts share; each leaves the painter as
// it found it and depends on its inputs and t alone.
void paintWeatherIcon(QPainter &painter, const QRectF &rect, int condition, qint64 t);
// Every pixel paintWeatherIcon may touch on an unscaled painter, the kept sprites' clear margins too.
QRectF weatherIconBounds(const QRectF &rect);
void paintSun(QPainter &painter, const QPointF &centre, double radius, qint64 t);
void paintCloud(QPainter &painter, const QRectF &rect, const QColor &top, const QColor &bottom);
// One line shrunk in steps of 0.9 (at most 12) until it fits the width.
void drawFittedText(QPainter &painter, const QRectF &rect, const QString &text, double pixelSize, bool bold,
                    const QColor &color, Qt::Alignment alignment);
QFont weatherFont(const QPainter &painter, double pixelSize, bool bold);
// Top-left and bottom-right colours of a condition's sky.
std::pair<QColor, QColor> weatherSkyColors(int condition);

// Pieces that follow the board's background and accent.
void paintWeatherPanel(QPainter &painter, const WeatherBoard &board, int condition, const QRectF &rect, double radius);
void paintWeatherGlassPanel(QPainter &painter, const WeatherBoard &board, const QRectF &rect, double radius, double H);
// The heading badge from its top-left corner; returns its rectangle.
QRectF paintWeatherHeadingBadge(QPainter &painter, const WeatherBoard &board, const QPointF &topLeft, double h);
// White or dark ink, whichever reads on the accent.
QColor weatherTitleInk(const QColor &accent);
