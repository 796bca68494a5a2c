#pragma once

#include <QHashFunctions>
#include <QImage>

// What tells one picture from another without reading its pixels: where they
// lie and the picture's key, which changes at every write. The key alone is
// not enough: once a picture has been written 2^31 times Qt's key loses its
// serial number, and two pictures written as often carry the same key.
struct PictureMark
{
    const uchar *bits = nullptr;
    qint64 key = 0;

    static PictureMark of(const QImage &picture) { return {picture.constBits(), picture.cacheKey()}; }
    bool isNull() const { return !bits; }
    bool operator==(const PictureMark &other) const = default;
};

inline size_t qHash(const PictureMark &mark, size_t seed = 0)
{
    return qHashMulti(seed, mark.bits, mark.key);
}
