#pragma once

#include <QImage>
#include <QRgb>
#include <QString>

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
