#include "common/displayturn.h"

#include "common/bands.h"

#include <cmath>
#include <cstdlib>

namespace {

// A matrix entry as -1, 0 or 1 when it is one, relative to the matrix's scale.
bool unitOf(double value, double scale, int *unit)
{
    const double r = value / scale;
    constexpr double kSlack = 0.01;
    for (int u : {-1, 0, 1}) {
        if (std::abs(r - u) < kSlack) {
            *unit = u;
            return true;
        }
    }
    return false;
}

} // namespace

DisplayTurn DisplayTurn::fromMatrix(const int32_t *matrix)
{
    if (!matrix)
        return {};
    const double a = matrix[0];
    const double b = matrix[1];
    const double c = matrix[3];
    const double d = matrix[4];
    const double scale = std::hypot(a, b);
    if (!(scale > 0))
        return {};
    DisplayTurn t;
    if (!unitOf(a, scale, &t.a) || !unitOf(b, scale, &t.b) || !unitOf(c, scale, &t.c) || !unitOf(d, scale, &t.d))
        return {};
    // Only the eight ways a rectangle lies on itself: one unit in each row and column.
    if (std::abs(t.a) + std::abs(t.b) != 1 || std::abs(t.c) + std::abs(t.d) != 1 || std::abs(t.a) != std::abs(t.d))
        return {};
    return t;
}

void turnPicture(const QImage &source, const DisplayTurn &turn, QImage &out)
{
    const int w = source.width();
    const int h = source.height();
    if (source.isNull() || out.size() != turn.turned(source.size()) || source.depth() != 32 || out.depth() != 32)
        return;
    // Stored pixel of displayed (X, Y): x = a*X' + b*Y', y = c*X' + d*Y', where
    // (X', Y') = (X, Y) less the shift that brought the turned picture back.
    const int shiftX = (turn.a < 0 ? w - 1 : 0) + (turn.c < 0 ? h - 1 : 0);
    const int shiftY = (turn.b < 0 ? w - 1 : 0) + (turn.d < 0 ? h - 1 : 0);
    const auto *base = reinterpret_cast<const quint32 *>(source.constBits());
    const qsizetype stride = source.bytesPerLine() / 4;
    const qsizetype step = turn.a + qsizetype(turn.c) * stride; // one displayed pixel to the right
    const int outWidth = out.width();
    uchar *outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    bands::run(out.height(), 0, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const int x0 = turn.a * -shiftX + turn.b * (y - shiftY);
            const int y0 = turn.c * -shiftX + turn.d * (y - shiftY);
            const quint32 *from = base + qsizetype(y0) * stride + x0;
            auto *to = reinterpret_cast<quint32 *>(outBits + qsizetype(y) * outStride);
            for (int x = 0; x < outWidth; ++x, from += step)
                to[x] = *from;
        }
    });
}

QImage turnedPicture(const QImage &source, const DisplayTurn &turn)
{
    if (turn.isNone() || source.isNull())
        return source;
    QImage out(turn.turned(source.size()), source.format());
    if (out.isNull())
        return {};
    turnPicture(source, turn, out);
    return out;
}
