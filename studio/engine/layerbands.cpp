#include "studio/engine/layerbands.h"

#include "common/bands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace layerbands {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void mixRowBytes(const uchar *__restrict a, const uchar *__restrict b, uchar *__restrict out, int n, quint16 f,
                 quint16 g)
{
    for (int i = 0; i < n; ++i)
        out[i] = uchar(quint16(quint16(a[i]) * g + quint16(b[i]) * f) >> 8);
}

// Written so that the compiler makes vector code of it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void halveRow(const quint32 *__restrict in, quint32 *__restrict out, int n, quint32 f)
{
    const quint32 g = 256 - f;
    for (int i = 0; i < n; ++i) {
        const quint32 a = in[2 * i];
        const quint32 b = in[2 * i + 1];
        const quint32 rb = (((a & 0xff00ffu) * g + (b & 0xff00ffu) * f) >> 8) & 0xff00ffu;
        const quint32 ag = (((a >> 8) & 0xff00ffu) * g + ((b >> 8) & 0xff00ffu) * f) & 0xff00ff00u;
        out[i] = rb | ag;
    }
}

namespace {

// The painter's smooth scaling works in 16.16 fixed point with 8-bit weights.
constexpr int kFixed = 1 << 16;
constexpr int kHalf = kFixed / 2;
constexpr int kRowsPerBand = 32;
constexpr int kMaxCoverLayers = 32; // above this, every layer is drawn on every row

bool whole(double v)
{
    return v == std::floor(v);
}

bool sideFits(int from, int to)
{
    return from == to || from == 2 * to || 2 * from == to || 4 * from == to;
}

// The two taps and the weight of one output pixel along one side, as the
// painter maps an output pixel's centre into the picture: its mapping is
// nudged by 1/65536 of a picture pixel towards the origin.
struct Tap
{
    int a = 0;
    int b = 0;
    quint32 weight = 0;
};

Tap tapAt(int at, int origin, double step, int size)
{
    const double centre = at + 0.5;
    const double offset = -origin * step - 1.0 / kFixed;
    const int f = int((step * centre + offset) * kFixed) - kHalf;
    const int i = f >> 16;
    return {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), quint32((f & 0xffff) >> 8)};
}

// a + (b - a) * f / 256 on the four channels at once.
inline quint32 lerp(quint32 a, quint32 b, quint32 f)
{
    const quint32 g = 256 - f;
    const quint32 rb = (((a & 0xff00ffu) * g + (b & 0xff00ffu) * f) >> 8) & 0xff00ffu;
    const quint32 ag = (((a >> 8) & 0xff00ffu) * g + ((b >> 8) & 0xff00ffu) * f) & 0xff00ff00u;
    return rb | ag;
}

// Doubling (output 2k from inputs k - 1 and k, 2k + 1 from k and k + 1, a
// weight each), the other regular step, written as halveRow is so that the
// compiler makes vector code of it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void doubleRow(const quint32 *__restrict in, quint32 *__restrict out, int first, int end, quint32 even, quint32 odd)
{
    const quint32 ge = 256 - even;
    const quint32 go = 256 - odd;
    for (int k = first; k < end; ++k) {
        const quint32 a = in[k - 1];
        const quint32 b = in[k];
        const quint32 c = in[k + 1];
        const quint32 rb0 = (((a & 0xff00ffu) * ge + (b & 0xff00ffu) * even) >> 8) & 0xff00ffu;
        const quint32 ag0 = (((a >> 8) & 0xff00ffu) * ge + ((b >> 8) & 0xff00ffu) * even) & 0xff00ff00u;
        const quint32 rb1 = (((b & 0xff00ffu) * go + (c & 0xff00ffu) * odd) >> 8) & 0xff00ffu;
        const quint32 ag1 = (((b >> 8) & 0xff00ffu) * go + ((c >> 8) & 0xff00ffu) * odd) & 0xff00ff00u;
        out[2 * k] = rb0 | ag0;
        out[2 * k + 1] = rb1 | ag1;
    }
}

// x * a / 255 per channel, rounded as the painter's blending does.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// Without branches, so that the compiler makes vector code of it: a clear
// source multiplies the destination by 255 and an opaque one by 0, which
// leave it and clear it exactly.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void sourceOver(quint32 *__restrict dest, const quint32 *__restrict src, int n)
{
    for (int i = 0; i < n; ++i) {
        const quint32 s = src[i];
        dest[i] = s + byteMul(dest[i], 255 - (s >> 24));
    }
}

struct Plan
{
    const uchar *bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    QRect target;
    bool opaque = false;
    bool scaled = false; // else copied or blended as it is
    double stepY = 1;
    std::vector<Tap> columns; // per target column, when scaled
    enum class Steps { Any, Halving, Doubling } steps = Steps::Any;
    int firstColumn = 0; // the picture columns the taps read
    int endColumn = 0;
};

Plan planOf(const Placed &layer)
{
    Plan p;
    const QImage &picture = layer.picture;
    p.bits = picture.constBits();
    p.stride = picture.bytesPerLine();
    p.width = picture.width();
    p.height = picture.height();
    p.target = layer.target;
    p.opaque = picture.format() == QImage::Format_RGB32;
    p.scaled = p.width != p.target.width() || p.height != p.target.height();
    p.stepY = double(p.height) / p.target.height();
    p.endColumn = p.width;
    if (p.scaled) {
        const double stepX = double(p.width) / p.target.width();
        p.columns.resize(size_t(p.target.width()));
        for (int i = 0; i < p.target.width(); ++i)
            p.columns[size_t(i)] = tapAt(p.target.x() + i, p.target.x(), stepX, p.width);
        p.firstColumn = p.columns.front().a;
        p.endColumn = p.columns.back().b + 1;
        const auto all = [&](int from, int to, auto &&is) {
            for (int i = from; i < to; ++i)
                if (!is(i, p.columns[size_t(i)]))
                    return false;
            return true;
        };
        const int w = p.target.width();
        const Tap first = p.columns.front();
        if (2 * w == p.width && all(0, w, [&](int i, const Tap &t) {
                return t.a == 2 * i && t.b == 2 * i + 1 && t.weight == first.weight;
            })) {
            p.steps = Plan::Steps::Halving;
        } else if (w == 2 * p.width && w >= 8) {
            const Tap even = p.columns[2];
            const Tap odd = p.columns[3];
            if (all(2, w - 2, [&](int i, const Tap &t) {
                    const int k = i / 2;
                    return i % 2 == 0 ? t.a == k - 1 && t.b == k && t.weight == even.weight
                                      : t.a == k && t.b == k + 1 && t.weight == odd.weight;
                }))
                p.steps = Plan::Steps::Doubling;
        }
    }
    return p;
}

const quint32 *pictureRow(const Plan &p, int row)
{
    return reinterpret_cast<const quint32 *>(p.bits + row * p.stride);
}

// One canvas row of the layer, the picture's pixels as the painter puts them
// down there.
void drawRow(const Plan &p, int y, quint32 *canvasRow, std::vector<quint32> &mixed, std::vector<quint32> &out)
{
    const int w = p.target.width();
    quint32 *dest = canvasRow + p.target.x();
    const quint32 *row = nullptr;
    if (p.scaled) {
        const Tap t = tapAt(y, p.target.y(), p.stepY, p.height);
        row = pictureRow(p, t.a);
        if (t.weight != 0) {
            mixed.resize(std::max(mixed.size(), size_t(p.width)));
            const int n = p.endColumn - p.firstColumn;
            mixRowBytes(reinterpret_cast<const uchar *>(row + p.firstColumn),
                        reinterpret_cast<const uchar *>(pictureRow(p, t.b) + p.firstColumn),
                        reinterpret_cast<uchar *>(mixed.data() + p.firstColumn), 4 * n, quint16(t.weight),
                        quint16(256 - t.weight));
            row = mixed.data();
        }
    } else {
        row = pictureRow(p, y - p.target.y());
    }
    if (!p.scaled) {
        if (p.opaque)
            std::memcpy(dest, row, size_t(w) * 4);
        else
            sourceOver(dest, row, w);
        return;
    }
    out.resize(std::max(out.size(), size_t(w)));
    quint32 *line = p.opaque ? dest : out.data();
    const Tap *taps = p.columns.data();
    const auto lerpColumns = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            line[i] = lerp(row[taps[i].a], row[taps[i].b], taps[i].weight);
    };
    if (p.steps == Plan::Steps::Halving) {
        halveRow(row, line, w, taps[0].weight);
    } else if (p.steps == Plan::Steps::Doubling) {
        lerpColumns(0, 2);
        doubleRow(row, line, 1, w / 2 - 1, taps[2].weight, taps[3].weight);
        lerpColumns(w - 2, w);
    } else {
        lerpColumns(0, w);
    }
    if (!p.opaque)
        sourceOver(dest, line, w);
}

// The lowest layer of the row that opaque layers above it (itself included)
// do not hide whole; -1 when the row shows the black canvas somewhere.
int lowestShown(const std::vector<Plan> &plans, int y, int width, std::vector<std::pair<int, int>> &spans)
{
    if (plans.size() > size_t(kMaxCoverLayers))
        return -1;
    spans.clear();
    for (int k = int(plans.size()) - 1; k >= 0; --k) {
        const Plan &p = plans[size_t(k)];
        if (!p.opaque || y < p.target.top() || y > p.target.bottom())
            continue;
        spans.emplace_back(p.target.left(), p.target.left() + p.target.width());
        std::sort(spans.begin(), spans.end());
        int reach = 0;
        for (const auto &[from, to] : spans) {
            if (from > reach)
                break;
            reach = std::max(reach, to);
        }
        if (reach >= width)
            return k;
    }
    return -1;
}

} // namespace

bool fits(const QImage &picture, const QRectF &target, const QSize &canvas)
{
    if (picture.isNull() || target.isEmpty() || picture.devicePixelRatio() != 1.0
        || (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied))
        return false;
    if (!whole(target.x()) || !whole(target.y()) || !whole(target.width()) || !whole(target.height()))
        return false;
    if (target.x() < 0 || target.y() < 0 || target.right() > canvas.width() || target.bottom() > canvas.height())
        return false;
    return sideFits(picture.width(), int(target.width())) && sideFits(picture.height(), int(target.height()));
}

void draw(QImage &canvas, const std::vector<Placed> &layers)
{
    if (layers.empty()) {
        // Only cleared, as the bands would clear it: the scenes the painter
        // draws on it (a preview or thumbnail scaled in other steps) come
        // here every window tick, and waking the crew for a clear costs more
        // than the clear.
        for (int y = 0; y < canvas.height(); ++y) {
            auto *row = reinterpret_cast<quint32 *>(canvas.scanLine(y));
            std::fill(row, row + canvas.width(), 0xff000000u);
        }
        return;
    }
    std::vector<Plan> plans;
    plans.reserve(layers.size());
    for (const Placed &layer : layers)
        plans.push_back(planOf(layer));
    const int width = canvas.width();
    const int height = canvas.height();
    uchar *const bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    bands::run(height, std::clamp(height / kRowsPerBand, 1, 256), [&](int first, int end) {
        thread_local std::vector<quint32> mixed;
        thread_local std::vector<quint32> out;
        thread_local std::vector<std::pair<int, int>> spans;
        for (int y = first; y < end; ++y) {
            auto *row = reinterpret_cast<quint32 *>(bits + y * stride);
            int k = lowestShown(plans, y, width, spans);
            if (k < 0) {
                std::fill(row, row + width, 0xff000000u);
                k = 0;
            }
            for (; k < int(plans.size()); ++k) {
                const Plan &p = plans[size_t(k)];
                if (y >= p.target.top() && y <= p.target.bottom())
                    drawRow(p, y, row, mixed, out);
            }
        }
    });
}

} // namespace layerbands
