#include "editor/render/lut.h"

#include "editor/render/lookrows.h"
#include "editor/render/looks.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QWaitCondition>

#include <algorithm>
#include <array>
#include <cmath>

namespace editor {
namespace {

QString notCubeText()
{
    return QObject::tr("This is not a 3D .cube look file.");
}

// One table per path text for the whole run, failures included. A file is
// read outside the lock, so a slow or large read holds up only the threads
// that wait for that same path.
struct LutCache
{
    QMutex mutex;
    QWaitCondition readDone;
    QHash<QString, std::shared_ptr<const Lut>> tables;
    QSet<QString> reading;
};

LutCache &cache()
{
    static LutCache c;
    return c;
}

Lut readFile(const QString &path)
{
    Lut table;
    // Only a regular file: a device or pipe named as a look file would block
    // or never end.
    const QFileInfo info(path);
    if (!info.isFile()) {
        table.error = QObject::tr("The look file cannot be opened.");
        return table;
    }
    if (info.size() > MaxLutFileBytes) {
        table.error = QObject::tr("The look file is too large.");
        return table;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.isSequential()) {
        table.error = QObject::tr("The look file cannot be opened.");
        return table;
    }
    const QByteArray text = file.read(MaxLutFileBytes + 1);
    if (text.size() > MaxLutFileBytes) {
        table.error = QObject::tr("The look file is too large.");
        return table;
    }
    return parseCubeLut(text);
}

} // namespace

Lut parseCubeLut(const QByteArray &text)
{
    Lut table;
    qint64 n = 0;
    const qint64 maxValues = qint64(kMaxLutSize) * kMaxLutSize * kMaxLutSize * 3;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArray line = text.mid(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith("LUT_3D_SIZE")) {
            n = line.mid(line.lastIndexOf(' ') + 1).toLongLong();
            if (n > kMaxLutSize) {
                table.error = notCubeText();
                table.data.clear();
                return table;
            }
            if (n >= 2)
                table.data.reserve(size_t(n * n * n * 3));
            continue;
        }
        const char c = line.at(0);
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.'))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        std::array<float, 3> v{};
        int count = 0;
        for (const QByteArray &p : parts) {
            if (p.isEmpty())
                continue;
            if (count < 3)
                v[size_t(count)] = p.toFloat();
            ++count;
        }
        if (count != 3)
            continue;
        if (qint64(table.data.size()) + 3 > maxValues) {
            table.error = notCubeText();
            table.data.clear();
            return table;
        }
        table.data.insert(table.data.end(), v.begin(), v.end());
    }
    table.size = int(std::max<qint64>(n, 0));
    if (n < 2 || qint64(table.data.size()) != n * n * n * 3)
        table.error = notCubeText();
    return table;
}

std::shared_ptr<const Lut> readCubeLut(const QString &path)
{
    LutCache &c = cache();
    {
        QMutexLocker lock(&c.mutex);
        while (c.reading.contains(path))
            c.readDone.wait(&c.mutex);
        if (const auto it = c.tables.constFind(path); it != c.tables.cend())
            return *it;
        c.reading.insert(path);
    }
    // Whatever happens, the path leaves the reading set, or its waiters would wait for ever.
    std::shared_ptr<const Lut> table;
    try {
        table = std::make_shared<const Lut>(readFile(path));
    } catch (...) {
        Lut failed;
        failed.error = QObject::tr("The look file cannot be opened.");
        table = std::make_shared<const Lut>(std::move(failed));
    }
    QMutexLocker lock(&c.mutex);
    c.tables.insert(path, table);
    c.reading.remove(path);
    c.readDone.wakeAll();
    return table;
}

QString cubeLutError(const QString &path)
{
    return readCubeLut(path)->error;
}

void applyLut(QImage &picture, const Lut &table, double amount)
{
    const int n = table.size;
    if (picture.isNull() || n < 2 || qint64(table.data.size()) < qint64(n) * n * n * 3)
        return;
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const int s = int(std::lround(std::clamp(amount, 0.0, 1.0) * 256));
    const float k = float(n - 1) / 255.0f;
    // Cell and fraction per channel value, alike for the three channels.
    std::array<int, 256> cell;
    std::array<float, 256> frac;
    for (int v = 0; v < 256; ++v) {
        const float x = float(v) * k;
        cell[size_t(v)] = std::min(int(x), n - 2);
        frac[size_t(v)] = x - float(cell[size_t(v)]);
    }
    const float *d = table.data.data();
    const int strideG = n * 3, strideB = n * n * 3;
    eachPixel(picture, [&](QRgb pixel) {
        const int ro = qRed(pixel), go = qGreen(pixel), bo = qBlue(pixel);
        const float fr = frac[size_t(ro)], fg = frac[size_t(go)], fb = frac[size_t(bo)];
        const float *e = d + cell[size_t(bo)] * strideB + cell[size_t(go)] * strideG + cell[size_t(ro)] * 3;
        int out[3];
        for (int ch = 0; ch < 3; ++ch) {
            const float *q = e + ch;
            const float c00 = q[0] + (q[3] - q[0]) * fr;
            const float c10 = q[strideG] + (q[strideG + 3] - q[strideG]) * fr;
            const float c01 = q[strideB] + (q[strideB + 3] - q[strideB]) * fr;
            const float c11 = q[strideB + strideG] + (q[strideB + strideG + 3] - q[strideB + strideG]) * fr;
            const float c0 = c00 + (c10 - c00) * fg;
            const float c1 = c01 + (c11 - c01) * fg;
            const float v = c0 + (c1 - c0) * fb;
            // Out-of-range, infinite or NaN entries of a foreign file end up in 0..255.
            const float q255 = v * 255.0f + 0.5f;
            out[ch] = q255 >= 255.0f ? 255 : q255 > 0.0f ? int(q255) : 0;
        }
        return qRgb(ro + ((s * (out[0] - ro)) >> 8), go + ((s * (out[1] - go)) >> 8),
                    bo + ((s * (out[2] - bo)) >> 8));
    });
}

} // namespace editor
