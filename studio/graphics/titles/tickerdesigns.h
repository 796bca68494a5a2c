#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

// One built-in strap design of the ticker: its colours and shine.
struct TickerDesign
{
    const char *name; // translated with the ticker window's context
    QColor background;
    QColor background2;
    QColor labelColor;
    QColor textColor;
    bool shine = false;
};

// The ten designs, by design index; made once and shared.
const QList<TickerDesign> &tickerDesigns();
// The 228 x 40 icon of a design: the strap with the label and sample text.
QImage tickerDesignPreview(int index, const QString &label, const QString &sample);
