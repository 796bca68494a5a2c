#pragma once

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QImage>
#include <QRgb>
#include <QStringList>

#include <functional>
#include <thread>
#include <vector>

// Short digests of drawn frames, for tests that pin a painter's bytes.
namespace framedigest {

// Adds the picture's visible bytes (32-bit formats) to the hash.
inline void add(QCryptographicHash &h, const QImage &picture)
{
    for (int y = 0; y < picture.height(); ++y)
        h.addData(
            QByteArrayView(reinterpret_cast<const char *>(picture.constScanLine(y)), qsizetype(picture.width()) * 4));
}

// The first 16 hex digits of the SHA-1 of the picture's visible bytes (32-bit formats).
inline QByteArray of(const QImage &picture)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    add(h, picture);
    return h.result().toHex().left(16);
}

// A picture with detail in every row, so that what blends over footage
// blends over something.
inline QImage patterned(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255);
    }
    return image;
}

// Whether eight threads drawing everything at once each get what one thread
// alone gets. Each thread starts with fonts of its own, so the one drawing
// alone is a thread as well.
inline bool sameOnThreads(const std::function<void(std::vector<QImage> *)> &drawAll)
{
    std::vector<QImage> alone;
    std::thread(drawAll, &alone).join();
    std::vector<std::vector<QImage>> pictures(8);
    std::vector<std::thread> threads;
    for (std::vector<QImage> &out : pictures)
        threads.emplace_back(drawAll, &out);
    for (std::thread &t : threads)
        t.join();
    for (const std::vector<QImage> &out : pictures)
        if (out != alone)
            return false;
    return true;
}

// The digest of the installed font families: recorded digests hold only where the same faces draw the text.
inline QByteArray fonts()
{
    QStringList families = QFontDatabase::families();
    families.sort();
    return QCryptographicHash::hash(families.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1)
        .toHex()
        .left(16);
}

} // namespace framedigest
