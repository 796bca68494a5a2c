#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;

// One encoded QR symbol (byte mode, error correction level M, the smallest
// version that holds the data). A plain value: cache and copy freely.
struct QrMatrix
{
    int size = 0;         // modules per side, 4 * version + 17; 0 when nothing fits
    QList<bool> modules;  // row-major, true = dark

    bool isEmpty() const { return size == 0; }
    bool dark(int row, int column) const { return modules.at(row * size + column); }

    // Draws the symbol with a quiet zone of 4 modules, centred in the largest
    // square of the rectangle; crisp whole-pixel modules when they are at
    // least two device pixels, else one smoothly scaled picture.
    void paintQr(QPainter *painter, const QRectF &rect, const QColor &dark, const QColor &light) const;
};

QrMatrix encodeQr(const QByteArray &data);

// Data codewords a version holds at level M (exposed for tests).
int qrDataCodewords(int version);
