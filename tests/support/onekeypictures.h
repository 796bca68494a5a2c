#pragma once

// Two pictures that Qt's key does not tell apart: each written 2^31 and a
// few times, past which the key keeps only how often a picture was written,
// not which picture it is (a studio running for days gets there). Takes some
// seconds.
#include <QColor>
#include <QImage>
#include <QSize>

#include <utility>

namespace testsupport {

inline std::pair<QImage, QImage> picturesOfOneKey(const QSize &size, const QColor &first, const QColor &second)
{
    QImage a(size, QImage::Format_RGB32);
    QImage b(size, QImage::Format_RGB32);
    for (qint64 i = 0; i <= (qint64(1) << 31); ++i) {
        a.scanLine(0);
        b.scanLine(0);
    }
    a.fill(first);
    b.fill(second);
    return {a, b};
}

} // namespace testsupport
