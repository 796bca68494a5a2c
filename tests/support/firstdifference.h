#pragma once

#include <QImage>
#include <QRgb>
#include <QString>

#include <algorithm>
#include <cstdlib>

// The first pixel where a 32-bit picture is not the painter's, or an empty
// text: for tests that draw as a painter does.
inline QString firstDifference(const QImage &ours, const QImage &theirs)
{
    for (int y = 0; y < ours.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(ours.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(theirs.constScanLine(y));
        for (int x = 0; x < ours.width(); ++x)
            if (a[x] != b[x])
                return QStringLiteral("pixel %1, %2: %3 against the painter's %4")
                    .arg(x)
                    .arg(y)
                    .arg(a[x], 8, 16, QLatin1Char('0'))
                    .arg(b[x], 8, 16, QLatin1Char('0'));
    }
    return {};
}

// The largest difference of a red, green or blue value between two pictures
// of one size: for drawings kept as pictures, which round a little apart.
inline int largestChannelDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}
