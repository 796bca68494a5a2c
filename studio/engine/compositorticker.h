#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRect>
#include <QString>

class QPainter;

// The look of a news ticker, read from the ticker source's path text.
struct TickerLook
{
    QString label;
    QColor background{183, 28, 28};
    QColor background2{110, 12, 12};
    QColor labelColor{242, 183, 5};
    int speed = 180;       // pixels a second on a 1080-line canvas
    int entrance = 0;      // 0 slide up, 1 from left, 2 from right, 3 open, 4 fade, 5 wipe
    int entranceMs = 700;
    bool shine = true;
    int design = 0;        // 0..9

    // Defaults for missing keys, bad colours and text that is no JSON object.
    static TickerLook fromJson(const QString &json);
    // Compact JSON with all nine keys; colours as #aarrggbb.
    QString toJson() const;
};

// Where a ticker design leaves room for the running text and its shine.
struct TickerFrame
{
    QRect lane;
    QPainterPath shine; // empty: no shine
};

// Draws the body and label of the look's design; t is the ticker's age in ms.
TickerFrame paintTickerFrame(QPainter &painter, const TickerLook &look, const QRect &rect, const QFont &font, qint64 t);
// A still sample of a design with a text, for design buttons.
void paintTickerSample(QPainter &painter, const TickerLook &look, const QRect &rect, const QString &text, const QColor &color);
