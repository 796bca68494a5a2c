#include "studio/engine/layerbands.h"

#include "common/bands.h"
#include "common/vectorforms.h"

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
constexpr qint64 kAlonePixels = 640 * 360;
constexpr int kMaxCoverLayers = 32; // above this, every layer is drawn on every row

bool whole(double v)
{
    return v == std::floor(v);
}

// A third and a sixth are the window pictures' steps from a 1080p picture.
bool sideFits(int from, int to)
{
    return from == to || from == 2 * to || 2 * from == to || 4 * from == to || from == 3 * to || from == 6 * to;
}

// Where the painter's scaled fetch starts along one side, in 16.16 fixed
// point, worked as its engine works it: the placement nudged by 1/65536 of
// a canvas pixel, inverted, then the centre of the first pixel mapped.
struct FixedSteps
{
    int start = 0;
    int step = 0;
};

FixedSteps fixedSteps(int at, double origin, double size, int pictureSize)
{
    const double scale = size / double(pictureSize);
    const double inverse = 1.0 / scale;
    const double offset = -((1.0 / kFixed) * scale + origin) / scale;
    return {int((inverse * (at + 0.5) + offset) * kFixed) - kHalf, int(inverse * kFixed)};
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
    // The painter's placement, at fractional pixels where it covers target
    // whole-pixel: the start and step of its fetch come from it.
    double originX = 0;
    double originY = 0;
    double sizeX = 0;
    double sizeY = 0;
    int canvasX = 0; // where target.x() is in the canvas row
    bool opaque = false;
    bool scaled = false; // else copied or blended as it is
    double stepY = 1;
    std::vector<Tap> columns; // per target column, when scaled
    enum class Steps { Any, Halving, Doubling, Down } steps = Steps::Any;
    // Down (more than halved across): the painter's processor-specific
    // fetch takes runs of eight pixels with weights of 4 bits, here columns
    // [groupsFrom, groupsEnd); the others keep 8-bit weights.
    int groupsFrom = 0;
    int groupsEnd = 0;
    int firstColumn = 0; // the picture columns the taps read
    int endColumn = 0;
};

// The taps of a row scaled down by more than half, in the painter's order:
// pixels clamped to the first column, runs of eight up to the last whole
// pair (weights rounded to 4 bits), the rest of those, then pixels clamped
// to the last column.
void downColumns(Plan &p)
{
    const int w = p.target.width();
    const FixedSteps f = fixedSteps(p.target.x(), p.originX, p.sizeX, p.width);
    const int last = p.width - 1;
    const auto clamped = [&](int fx) {
        const int i = fx >> 16;
        const int a = std::clamp(i, 0, last);
        return Tap{a, i < 0 || i >= last ? a : i + 1, quint32((fx & 0xffff) >> 8)};
    };
    p.columns.resize(size_t(w));
    int fx = f.start;
    int i = 0;
    for (; i < w; ++i, fx += f.step) {
        const Tap t = clamped(fx);
        if (t.a != t.b)
            break;
        p.columns[size_t(i)] = t;
    }
    const int boundedEnd = int(std::min<qint64>(w, i + (qint64(last) * kFixed - fx) / f.step));
    p.groupsFrom = i;
    for (; i + 7 < boundedEnd; i += 8, fx += 8 * f.step)
        for (int k = 0; k < 8; ++k) {
            const int at = fx + k * f.step;
            p.columns[size_t(i + k)] = {at >> 16, (at >> 16) + 1, quint32((((at & 0xffff) >> 8) + 8) >> 4)};
        }
    p.groupsEnd = i;
    for (; i < w; ++i, fx += f.step)
        p.columns[size_t(i)] = clamped(fx);
    p.firstColumn = p.columns.front().a;
    p.endColumn = p.columns.back().b + 1;
}

Plan planOf(const Placed &layer)
{
    Plan p;
    const QImage &picture = layer.picture;
    p.bits = picture.constBits();
    p.stride = picture.bytesPerLine();
    p.width = picture.width();
    p.height = picture.height();
    p.target = layer.target;
    p.originX = p.target.x();
    p.originY = p.target.y();
    p.sizeX = p.target.width();
    p.sizeY = p.target.height();
    p.canvasX = p.target.x();
    p.opaque = picture.format() == QImage::Format_RGB32;
    p.scaled = p.width != p.target.width() || p.height != p.target.height();
    p.stepY = double(p.height) / p.target.height();
    p.endColumn = p.width;
    if (p.scaled && p.width > 2 * p.target.width()) {
        p.steps = Plan::Steps::Down;
        downColumns(p);
    } else if (p.scaled) {
        const double stepX = double(p.width) / p.target.width();
        p.columns.resize(size_t(p.target.width()));
        for (int i = 0; i < p.target.width(); ++i)
            p.columns[size_t(i)] = tapAt(p.target.x() + i, p.target.x(), stepX, p.width);
        p.firstColumn = p.columns.front().a;
        p.endColumn = p.columns.back().b + 1;
    }
    if (p.scaled && p.steps != Plan::Steps::Down) {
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

// The columns [from, to) of a row scaled down by more than half, from the
// picture rows top and bottom at the vertical weight f (8 bits) and its 4-bit
// rounding f4: in the runs of eight the four taps are weighted at once, each
// weight a product of 4-bit ones, elsewhere the rows are mixed first.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void downRow(const quint32 *__restrict top, const quint32 *__restrict bottom, const Tap *__restrict taps,
             quint32 *__restrict out, int from, int to, quint32 f4)
{
    const quint32 g4 = 16 - f4;
    for (int i = from; i < to; ++i) {
        const int a = taps[i].a;
        const quint32 dx = taps[i].weight;
        const quint32 t0 = top[a], t1 = top[a + 1], b0 = bottom[a], b1 = bottom[a + 1];
        const quint32 rb0 = (t0 & 0xff00ffu) * g4 + (b0 & 0xff00ffu) * f4;
        const quint32 rb1 = (t1 & 0xff00ffu) * g4 + (b1 & 0xff00ffu) * f4;
        const quint32 ag0 = ((t0 >> 8) & 0xff00ffu) * g4 + ((b0 >> 8) & 0xff00ffu) * f4;
        const quint32 ag1 = ((t1 >> 8) & 0xff00ffu) * g4 + ((b1 >> 8) & 0xff00ffu) * f4;
        out[i] = (((rb0 * (16 - dx) + rb1 * dx) >> 8) & 0xff00ffu) | ((ag0 * (16 - dx) + ag1 * dx) & 0xff00ff00u);
    }
}

// One canvas row of the layer, the picture's pixels as the painter puts them
// down there.
void drawRow(const Plan &p, int y, quint32 *canvasRow, std::vector<quint32> &mixed, std::vector<quint32> &out)
{
    const int w = p.target.width();
    quint32 *dest = canvasRow + p.canvasX;
    const quint32 *row = nullptr;
    if (p.steps == Plan::Steps::Down) {
        const int fy = fixedSteps(y, p.originY, p.sizeY, p.height).start;
        const int i = fy >> 16;
        const int last = p.height - 1;
        const quint32 *top = pictureRow(p, std::clamp(i, 0, last));
        const quint32 *bottom = pictureRow(p, i < 0 || i >= last ? std::clamp(i, 0, last) : i + 1);
        const quint32 f = quint32((fy & 0xffff) >> 8);
        out.resize(std::max(out.size(), size_t(w)));
        quint32 *line = p.opaque ? dest : out.data();
        const Tap *taps = p.columns.data();
        downRow(top, bottom, taps, line, p.groupsFrom, p.groupsEnd, (f + 8) >> 4);
        const auto mixFirst = [&](int from, int to) {
            for (int k = from; k < to; ++k) {
                const Tap &t = taps[k];
                line[k] = lerp(lerp(top[t.a], bottom[t.a], f), lerp(top[t.b], bottom[t.b], f), t.weight);
            }
        };
        mixFirst(0, p.groupsFrom);
        mixFirst(p.groupsEnd, w);
        if (!p.opaque)
            sourceOver(dest, line, w);
        return;
    }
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

// Below half across the painter's fetch is processor-specific; its AVX2 one
// is what the plan makes.
bool hasAvx2()
{
    return vectorforms::avx2();
}

// A placement edge near a half pixel, where the rasteriser's fixed point
// may round it the other way.
bool nearHalf(double v)
{
    return std::abs(v - std::floor(v) - 0.5) < 1.0 / 256;
}

} // namespace

bool fits(const QImage &picture, const QRectF &target, const QSize &canvas)
{
    if (picture.isNull() || target.isEmpty() || picture.devicePixelRatio() != 1.0
        || (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied))
        return false;
    if (!whole(target.x()) || !whole(target.y()) || !whole(target.width()) || !whole(target.height()))
        return false;
    if (!hasAvx2() && picture.width() > 2 * int(target.width()))
        return false;
    if (target.x() < 0 || target.y() < 0 || target.right() > canvas.width() || target.bottom() > canvas.height())
        return false;
    return sideFits(picture.width(), int(target.width())) && sideFits(picture.height(), int(target.height()));
}

QImage scaledDown(const QImage &picture, const QRectF &target, QRect *covered)
{
    if (!hasAvx2() || picture.isNull() || picture.devicePixelRatio() != 1.0
        || (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied))
        return {};
    const double right = target.x() + target.width();
    const double bottom = target.y() + target.height();
    if (nearHalf(target.x()) || nearHalf(target.y()) || nearHalf(right) || nearHalf(bottom))
        return {};
    // Unantialiased, the painter fills the pixels whose centres the
    // placement holds; its fetch starts at each row's first one.
    const QRect r(QPoint(qRound(target.x()), qRound(target.y())), QPoint(qRound(right) - 1, qRound(bottom) - 1));
    // A canvas cuts rows at its left side, and the fetch then starts there.
    if (r.isEmpty() || r.x() < 0 || r.y() < 0
        || fixedSteps(0, target.x(), target.width(), picture.width()).step <= 2 * kFixed)
        return {};
    Plan p;
    p.bits = picture.constBits();
    p.stride = picture.bytesPerLine();
    p.width = picture.width();
    p.height = picture.height();
    p.target = r;
    p.originX = target.x();
    p.originY = target.y();
    p.sizeX = target.width();
    p.sizeY = target.height();
    p.opaque = true; // the fetched pixels themselves, see-through or not
    p.scaled = true;
    p.steps = Plan::Steps::Down;
    downColumns(p);
    QImage out(r.size(), picture.format());
    std::vector<quint32> mixed;
    std::vector<quint32> line;
    for (int y = 0; y < r.height(); ++y)
        drawRow(p, r.y() + y, reinterpret_cast<quint32 *>(out.scanLine(y)), mixed, line);
    if (covered)
        *covered = r;
    return out;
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
    // A window picture's rows take less than the band crew's waking and
    // spinning (up to 50 us a worker), so such a canvas is drawn on this
    // thread alone.
    const int count = qint64(width) * height <= kAlonePixels ? 1 : std::clamp(height / kRowsPerBand, 1, 256);
    bands::run(height, count, [&](int first, int end) {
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
