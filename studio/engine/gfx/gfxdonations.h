#pragma once

#include <QString>

class QColor;
class QPainter;
class QRectF;
struct GfxPaintContext;

// The texts of a donation as its designs show them.
struct DonationTexts
{
    QString label;   // "DONATION"
    QString name;    // "Someone" when the donor gave none
    QString amount;  // as typed; may be empty
    QString message; // cut to 157 characters and "..." past 160
};

DonationTexts donationTexts(const GfxPaintContext &c);
// A band of light crossing rect from left to right every 2600 ms, from 700 ms on air.
void paintShineSweep(QPainter &painter, const QRectF &rect, double timeMs, const QColor &color);
