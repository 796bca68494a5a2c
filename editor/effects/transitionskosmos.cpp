// The space family: echo bands of colour that sweep over A along fields of
// their own, and the hyperspace jump.

#include "editor/effects/transitionrenderer.h"
#include "editor/effects/colourops.h"

#include "editor/effects/afx.h"
#include "editor/effects/transitionsmattes.h"

#include <QCoreApplication>
#include <QHash>
#include <QRunnable>
#include <QThreadPool>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace editor::transitions {

namespace {

double frac(double z)
{
    return z - floorOf(z);
}

QColor hueShifted(const QColor &colour, int degrees)
{
    const QColor hsv = colour.toHsv();
    if (hsv.hsvHue() < 0)
        return colour.lighter(150);
    return QColor::fromHsv((hsv.hsvHue() + degrees + 360) % 360, hsv.hsvSaturation(), hsv.value(), 255);
}

struct Echo
{
    double softness;
    double width;
    QList<QColor> colours;
};

Echo echoOf(const QString &kind, const QColor &c)
{
    if (kind == QLatin1String("kosmosBands"))
        return {0.006, 0.55, {c, hueShifted(c, -55), hueShifted(c, 40)}};
    if (kind == QLatin1String("kosmosEclipse"))
        return {0.006, 0.32, {c, hueShifted(c, 150)}};
    if (kind == QLatin1String("kosmosStairs") || kind == QLatin1String("kosmosSlab") || kind == QLatin1String("kosmosTeeth"))
        return {0.006, 0.16, {c, hueShifted(c, -70)}};
    if (kind == QLatin1String("kosmosNebula"))
        return {0.06, 0.18, {c}};
    if (kind == QLatin1String("kosmosBubbles") || kind == QLatin1String("kosmosRings"))
        return {0.012, 0.12, {c}};
    return {0.006, 0.12, {c}};
}

QImage echoBands(const Frame &f)
{
    const QSize ws = workingSize(f.size);
    const std::shared_ptr<const Field> field = patternFieldCached(f.t.kind, f.d, ws);
    const Echo echo = echoOf(f.t.kind, f.t.color);
    const int n = int(echo.colours.size());
    const double u = (echo.width + 1) * f.c;
    QImage out = f.a;
    for (int i = 0; i < n; ++i) {
        const double x = clamp01(u - i * echo.width / n);
        out = composeWithField(out, QImage(), echo.colours.at(i), *field, ws, x, echo.softness);
    }
    const double x = f.p >= 1 ? 1 : clamp01(u - echo.width);
    return composeWithField(out, f.b, QColor(), *field, ws, x, echo.softness);
}

double unitHash(uint32_t i, uint32_t key)
{
    return double(hashStep((i * 73856093u) ^ key) & 0xFFFFFFu) / 16777215.0;
}

// Ten copies of the source at growing (or shrinking) zooms about the centre,
// each at a tenth, added up: sampled pixel by pixel so bands agree. A zoom
// about the centre separates by axis, so each copy's column taps are made
// once and its row taps once a row.
struct StreakTap
{
    int i0 = 0, i1 = 0;
    uint32_t f = 0;
    bool inside = false;
};

StreakTap streakTap(double centre, int at, double zoom, int size)
{
    const double s = centre + (at + 0.5 - centre) / zoom - 0.5;
    StreakTap t;
    t.inside = !(s < -0.5 || s > size - 0.5);
    const double c = std::clamp(s, 0.0, double(size - 1));
    t.i0 = int(c);
    t.i1 = std::min(t.i0 + 1, size - 1);
    t.f = uint32_t((c - t.i0) * 256);
    return t;
}

#if defined(__x86_64__)
// A copy's taps across one source row, for the whole eight-pixel blocks of
// an output row: (left (256 - fx) + right fx) >> 8 with the column's inside
// mask applied (fractions and masks one a pixel), a channel in each 16-bit lane, pixels in order (the low four
// of a block, then the high four). Output rows that share a source row share
// this: the step down is then all that is left per row.
__attribute__((target("avx2"))) void streakTapsWide(const uint32_t *row, const int *i0s, const int *i1s,
                                                    const uint16_t *fractions, const uint16_t *masks, int blocks,
                                                    int w, uint16_t *out)
{
    const __m256i full = _mm256_set1_epi16(256), seven = _mm256_set1_epi32(7);
    // Pixels 0 and 1 | 2 and 3 of a block, then 4 and 5 | 6 and 7: each
    // 16-bit value four times.
    const __m256i spreadLow = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 4, 5, 4, 5, 4, 5, 4, 5, 6,
                                               7, 6, 7, 6, 7, 6, 7);
    const __m256i spreadHigh = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11, 12, 13, 12, 13,
                                                12, 13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15);
    const auto *words = reinterpret_cast<const int *>(row);
    for (int b = 0; b < blocks; ++b) {
        const int x = 8 * b;
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(i0s + x));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(i1s + x));
        // Enlarging copies: the left taps lie within eight pixels from the
        // first and the right ones within eight from the next.
        const int first = i0s[x];
        const __m256i d0 = _mm256_sub_epi32(a0, _mm256_set1_epi32(first)),
                      d1 = _mm256_sub_epi32(a1, _mm256_set1_epi32(first + 1));
        const __m256i near = _mm256_cmpeq_epi32(_mm256_max_epu32(_mm256_or_si256(d0, d1), seven), seven);
        __m256i q0, q1;
        if (first + 9 <= w && _mm256_movemask_epi8(near) == -1) {
            q0 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(words + first)), d0);
            q1 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(words + first + 1)),
                                             d1);
        } else {
            q0 = _mm256_i32gather_epi32(words, a0, 4);
            q1 = _mm256_i32gather_epi32(words, a1, 4);
        }
        // Each pixel's fraction and mask over its four channels.
        const __m256i fx8 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(fractions + x)));
        const __m256i mask8 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(masks + x)));
        for (int h = 0; h < 2; ++h) {
            const __m256i p0 = _mm256_cvtepu8_epi16(h == 0 ? _mm256_castsi256_si128(q0) : _mm256_extracti128_si256(q0, 1));
            const __m256i p1 = _mm256_cvtepu8_epi16(h == 0 ? _mm256_castsi256_si128(q1) : _mm256_extracti128_si256(q1, 1));
            const size_t at = size_t(x) * 4 + size_t(h) * 16;
            const __m256i spread = h == 0 ? spreadLow : spreadHigh;
            const __m256i fx = _mm256_shuffle_epi8(fx8, spread);
            const __m256i mask = _mm256_shuffle_epi8(mask8, spread);
            const __m256i across = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(p0, _mm256_sub_epi16(full, fx)), _mm256_mullo_epi16(p1, fx)), 8);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + at), _mm256_and_si256(across, mask));
        }
    }
}

// The whole eight-pixel blocks of one output row from each live copy's two
// source rows taken across: (top (256 - fy) + bottom fy) >> 8, added up
// over the copies and divided by ten.
__attribute__((target("avx2"))) void streaksDownWide(uint32_t *dst, const uint16_t *const *tops,
                                                     const uint16_t *const *bottoms, const uint32_t *fys, int n,
                                                     int blocks)
{
    const __m256i full = _mm256_set1_epi16(256), five = _mm256_set1_epi16(5), tenthOf = _mm256_set1_epi16(6554);
    for (int b = 0; b < blocks; ++b) {
        const size_t at = size_t(b) * 32;
        __m256i sum[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
        for (int k = 0; k < n; ++k) {
            const __m256i fy = _mm256_set1_epi16(short(fys[k])), ify = _mm256_sub_epi16(full, fy);
            for (int h = 0; h < 2; ++h) {
                const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(tops[k] + at + size_t(h) * 16));
                const __m256i d =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bottoms[k] + at + size_t(h) * 16));
                sum[h] = _mm256_add_epi16(
                    sum[h], _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t, ify), _mm256_mullo_epi16(d, fy)), 8));
            }
        }
        const __m256i lo = _mm256_mulhi_epu16(_mm256_add_epi16(sum[0], five), tenthOf);
        const __m256i hi = _mm256_mulhi_epu16(_mm256_add_epi16(sum[1], five), tenthOf);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + 8 * b),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), _MM_SHUFFLE(3, 1, 2, 0)));
    }
}

// Each copy's last two source rows taken across, kept by the thread that
// draws a band: rows tagged by their source row, valid for that band.
struct StreakRows
{
    std::vector<uint16_t> lanes;
    std::array<std::array<int, 2>, 10> tags {};
    size_t rowLanes = 0;

    void start(int blocks)
    {
        rowLanes = size_t(blocks) * 32;
        if (lanes.size() < rowLanes * 20)
            lanes.resize(rowLanes * 20);
        for (auto &t : tags)
            t = {-1, -1};
    }
    uint16_t *slot(int copy, int s) { return lanes.data() + (size_t(copy) * 2 + size_t(s)) * rowLanes; }
    // The lanes of source row r for the copy; other is the row that must stay.
    template<typename Make>
    const uint16_t *row(int copy, int r, int other, Make make)
    {
        auto &t = tags[size_t(copy)];
        for (int s = 0; s < 2; ++s)
            if (t[size_t(s)] == r)
                return slot(copy, s);
        const int s = t[0] == other ? 1 : 0;
        t[size_t(s)] = r;
        uint16_t *out = slot(copy, s);
        make(out);
        return out;
    }
};
#endif

// One piece of work that another thread may start early: whoever asks for
// it first runs it, the others wait until it is done, so it never waits on a
// thread that is itself waiting.
class OnceJob
{
public:
    explicit OnceJob(std::function<void()> work)
        : m_work(std::move(work))
    {
    }
    void ensure()
    {
        if (!m_claimed.exchange(true, std::memory_order_acq_rel)) {
            m_work();
            const std::lock_guard<std::mutex> hold(m_lock);
            m_done = true;
            m_finished.notify_all();
            return;
        }
        std::unique_lock<std::mutex> hold(m_lock);
        m_finished.wait(hold, [&] { return m_done; });
    }

private:
    std::function<void()> m_work;
    std::atomic<bool> m_claimed {false};
    std::mutex m_lock;
    std::condition_variable m_finished;
    bool m_done = false;
};

// What is added on top of the streaks, band by band once a band's rows are
// made: the star lines and a flash colour, each added with saturation (the
// painter's Plus at full opacity).
struct StreakTop
{
    const uint32_t *lines = nullptr;
    qsizetype linesStride = 0; // in words
    uint32_t flash = 0;
    OnceJob *linesDrawn = nullptr; // the lines are ready once it is done
};

void addTop(uint32_t *dst, const uint32_t *lines, uint32_t flash, int w)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i f = _mm_set1_epi32(int(flash));
    for (; x + 4 <= w; x += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + x));
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lines + x));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + x), _mm_adds_epu8(_mm_adds_epu8(d, l), f));
    }
#endif
    for (; x < w; ++x)
        dst[x] = addSaturated(addSaturated(dst[x], lines[x]), flash);
}

QImage zoomStreaks(const QImage &source, const double (&zooms)[10], const StreakTop &top)
{
    constexpr int kCopies = 10;
    const int w = source.width(), h = source.height();
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const double cx = w / 2.0, cy = h / 2.0;
    const uchar *sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    // Copy by copy: the column taps, and each column's fraction and
    // inside mask repeated over its four channels for the narrow vector
    // path, once for the wide one; kept by the thread between frames.
    struct Columns
    {
        std::vector<StreakTap> taps;
        std::vector<uint16_t> fractions, masks, fractionsWide, masksWide;
        std::vector<int> i0s, i1s;
    };
    thread_local Columns tables;
    const size_t n = size_t(w) * kCopies;
    tables.taps.resize(n);
    tables.fractions.resize(n * 4);
    tables.masks.resize(n * 4);
    tables.fractionsWide.resize(n);
    tables.masksWide.resize(n);
    tables.i0s.resize(n);
    tables.i1s.resize(n);
    std::vector<StreakTap> &columns = tables.taps;
    std::vector<uint16_t> &fractions = tables.fractions, &masks = tables.masks;
    const uint16_t *fractionsWide = tables.fractionsWide.data(), *masksWide = tables.masksWide.data();
    std::vector<int> &i0s = tables.i0s, &i1s = tables.i1s;
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2") && editor::vfx::fast::avx2Allowed();
#endif
    for (int i = 0; i < kCopies; ++i)
        for (int x = 0; x < w; ++x) {
            const size_t k = size_t(i) * size_t(w) + size_t(x);
            columns[k] = streakTap(cx, x, zooms[i], w);
            i0s[k] = columns[k].i0;
            i1s[k] = columns[k].i1;
            const uint16_t fraction = uint16_t(columns[k].f), mask = columns[k].inside ? 0xFFFF : 0;
            tables.fractionsWide[k] = fraction;
            tables.masksWide[k] = mask;
            for (int c = 0; c < 4; ++c) {
                fractions[k * 4 + size_t(c)] = fraction;
                masks[k * 4 + size_t(c)] = mask;
            }
        }
    const int blocks = w / 8;
    afx::inBands(h, [&](int y0, int y1) {
#if defined(__x86_64__)
        thread_local StreakRows kept;
        if (wide)
            kept.start(blocks);
#endif
        for (int y = y0; y < y1; ++y) {
            StreakTap rows[kCopies];
            const uint32_t *r0[kCopies], *r1[kCopies];
            int live[kCopies];
            int n = 0;
            for (int i = 0; i < kCopies; ++i) {
                rows[i] = streakTap(cy, y, zooms[i], h);
                if (!rows[i].inside)
                    continue;
                r0[i] = reinterpret_cast<const uint32_t *>(sourceBits + sourceStride * rows[i].i0);
                r1[i] = reinterpret_cast<const uint32_t *>(sourceBits + sourceStride * rows[i].i1);
                live[n++] = i;
            }
            auto *dst = reinterpret_cast<uint32_t *>(bits + stride * y);
            int x = 0;
#if defined(__x86_64__)
            if (wide) {
                const uint16_t *tops[kCopies], *bottoms[kCopies];
                uint32_t fys[kCopies];
                for (int k = 0; k < n; ++k) {
                    const int i = live[k];
                    const size_t at = size_t(i) * size_t(w);
                    auto across = [&](const uint32_t *row) {
                        return [&, row](uint16_t *out) {
                            streakTapsWide(row, i0s.data() + at, i1s.data() + at, fractionsWide + at, masksWide + at,
                                           blocks, w, out);
                        };
                    };
                    tops[k] = kept.row(i, rows[i].i0, rows[i].i1, across(r0[i]));
                    bottoms[k] = kept.row(i, rows[i].i1, rows[i].i0, across(r1[i]));
                    fys[k] = rows[i].f;
                }
                streaksDownWide(dst, tops, bottoms, fys, n, blocks);
                x = 8 * blocks;
            }
#endif
#if defined(__SSE2__)
            // Two pixels at a time, a channel in each 16-bit lane: the same
            // truncating steps as bilinear(), which never carry between lanes.
            const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
            for (; x + 2 <= w; x += 2) {
                __m128i sum = zero;
                for (int k = 0; k < n; ++k) {
                    const int i = live[k];
                    const size_t at = size_t(i) * size_t(w) + size_t(x);
                    const StreakTap &a = columns[at], &b = columns[at + 1];
                    const __m128i p00 = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(r0[i][b.i0]), int(r0[i][a.i0])), zero);
                    const __m128i p10 = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(r0[i][b.i1]), int(r0[i][a.i1])), zero);
                    const __m128i p01 = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(r1[i][b.i0]), int(r1[i][a.i0])), zero);
                    const __m128i p11 = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(r1[i][b.i1]), int(r1[i][a.i1])), zero);
                    const __m128i fx = _mm_loadu_si128(reinterpret_cast<const __m128i *>(fractions.data() + at * 4));
                    const __m128i ifx = _mm_sub_epi16(full, fx);
                    const __m128i fy = _mm_set1_epi16(short(rows[i].f)), ify = _mm_sub_epi16(full, fy);
                    const __m128i top = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p00, ifx), _mm_mullo_epi16(p10, fx)), 8);
                    const __m128i bottom = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p01, ifx), _mm_mullo_epi16(p11, fx)), 8);
                    const __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, ify), _mm_mullo_epi16(bottom, fy)), 8);
                    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i *>(masks.data() + at * 4));
                    sum = _mm_add_epi16(sum, _mm_and_si128(v, mask));
                }
                // (sum + 5) / 10, exact for sums up to 2550.
                const __m128i tenth = _mm_mulhi_epu16(_mm_add_epi16(sum, _mm_set1_epi16(5)), _mm_set1_epi16(6554));
                _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + x), _mm_packus_epi16(tenth, zero));
            }
#endif
            for (; x < w; ++x) {
                uint32_t rb = 0, ag = 0; // red and blue, alpha and green: sums of at most 10 × 255 a lane
                for (int k = 0; k < n; ++k) {
                    const int i = live[k];
                    const StreakTap &c = columns[size_t(i) * size_t(w) + size_t(x)];
                    if (!c.inside)
                        continue;
                    const uint32_t p = bilinear(r0[i][c.i0], r0[i][c.i1], r1[i][c.i0], r1[i][c.i1], c.f, rows[i].f);
                    rb += p & 0xFF00FFu;
                    ag += (p >> 8) & 0xFF00FFu;
                }
                // A tenth of each copy, added up.
                const uint32_t sum[4] = {rb & 0xFFFFu, ag & 0xFFFFu, rb >> 16, ag >> 16};
                uint32_t o = 0;
                for (int k = 0; k < 4; ++k)
                    o |= std::min<uint32_t>((sum[k] + 5) / 10, 255) << (8 * k);
                dst[x] = o;
            }
        }
        // The band's rows are still near at hand when the lines are added.
        if (top.linesDrawn)
            top.linesDrawn->ensure();
        for (int y = y0; y < y1; ++y)
            addTop(reinterpret_cast<uint32_t *>(bits + stride * y), top.lines + top.linesStride * y, top.flash, w);
    });
    return out;
}

// The star lines' picture, kept by each thread and cleared where the last
// frame drew: a new frame-sized picture every frame costs more than the lines.
struct KeptLines
{
    QImage picture;
    QRect drawn;
};

KeptLines &clearedLines(QSize size)
{
    thread_local KeptLines kept;
    if (kept.picture.size() != size) {
        // Made clear band by band like the rest: the new pages are touched by every thread.
        kept.picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        kept.drawn = kept.picture.rect();
    }
    if (!kept.drawn.isEmpty()) {
        uchar *bits = kept.picture.bits();
        const qsizetype stride = kept.picture.bytesPerLine();
        const QRect r = kept.drawn;
        afx::inBands(r.height(), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::fill_n(reinterpret_cast<uint32_t *>(bits + stride * (r.top() + y)) + r.left(), r.width(), 0u);
        });
        kept.drawn = QRect();
    }
    return kept;
}

// The painter's premultiplied bytes of a colour it adds at full opacity.
uint32_t addedColour(const QColor &colour)
{
    QImage one = blankPicture(QSize(1, 1));
    {
        QPainter painter(&one);
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.fillRect(QRectF(0, 0, 1, 1), colour);
    }
    return reinterpret_cast<const uint32_t *>(one.constBits())[0];
}

QImage warp(const Frame &f)
{
    const double k = f.c < 0.5 ? smoothstep(clamp01(2 * f.c)) : 1 - smoothstep(clamp01(2 * f.c - 1));
    const QImage &source = f.c < 0.5 ? f.a : f.b;
    if (k < 0.0001)
        return source.copy();
    const QColor colour = f.t.color.isValid() ? f.t.color : QColor(Qt::white);
    const double R = std::hypot(f.w, f.h) / 2, Lk = R * k;
    double zooms[10];
    for (int i = 0; i < 10; ++i)
        zooms[i] = f.d % 2 == 0 ? 1 + k * 0.55 * i / 10 : 1 - k * 0.35 * i / 10;
    // The star lines on a layer of their own, drawn by one painter: a clipped
    // painter would start a band's line edges differently. That painter runs
    // beside the streaks, on a pool thread or on the first band to need it.
    KeptLines &lines = clearedLines(f.size);
    auto drawLines = [&] {
        QPainter painter(&lines.picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        const double width = std::max(f.w / 900, 1.0);
        QRectF reach;
        for (uint32_t i = 0; i < 140; ++i) {
            const double phi = unitHash(i, 0x1629DC39u) * 2 * M_PI;
            QColor line = colour;
            line.setAlphaF(float(clamp01((unitHash(i, 0x2B3E3726u) * 0.6 + 0.4) * k)));
            const double s0 = (unitHash(i, 0xF5743B6Du) * 0.9 + 0.08) * R;
            const double s1 = s0 + (unitHash(i, 0xAEA438EDu) * 0.5 + 0.15) * Lk;
            painter.setPen(QPen(QBrush(line), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            const QPointF from(f.w / 2 + std::cos(phi) * s0, f.h / 2 + std::sin(phi) * s0);
            const QPointF to(f.w / 2 + std::cos(phi) * s1, f.h / 2 + std::sin(phi) * s1);
            painter.drawLine(from, to);
            reach |= QRectF(from, to).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
        }
        // The square caps and the antialiased edges reach past the ends.
        const double margin = width + 2;
        lines.drawn = reach.adjusted(-margin, -margin, margin, margin).toAlignedRect() & lines.picture.rect();
    };
    QColor flash = colour;
    flash.setAlphaF(float(clamp01(std::pow(std::sin(f.c * M_PI), 8))));
    StreakTop top;
    // Its own picture: the painter's begin keeps these bits. Taken before
    // the painter may start on another thread.
    top.lines = reinterpret_cast<const uint32_t *>(lines.picture.bits());
    top.linesStride = lines.picture.bytesPerLine() / 4;
    top.flash = addedColour(flash);
    const auto linesDrawn = std::make_shared<OnceJob>(drawLines);
    top.linesDrawn = linesDrawn.get();
    // The pool's job keeps the job alive; it finds it claimed when the
    // frame got to the lines first.
    QThreadPool::globalInstance()->start([linesDrawn] { linesDrawn->ensure(); });
    QImage out = zoomStreaks(source, zooms, top);
    linesDrawn->ensure();
    return out;
}

QImage kosmos(const Frame &f)
{
    return f.t.kind == QLatin1String("kosmosWarp") ? warp(f) : echoBands(f);
}

double bubbles(int d, double x, double y, double a)
{
    const double fx = x / 0.2, fy = y / 0.2;
    // The nine bubbles about a cell serve all its points: each thread keeps
    // those of the last cell.
    struct Bubble
    {
        double px, py, z, o, floor;
    };
    struct Near
    {
        int i = INT_MIN, j = 0, d = 0;
        double a = 0;
        std::array<Bubble, 9> bubbles{};
    };
    thread_local Near near;
    const int ci = int(floorOf(fx)), cj = int(floorOf(fy));
    if (near.i != ci || near.j != cj || near.d != d || near.a != a) {
        near.i = ci;
        near.j = cj;
        near.d = d;
        near.a = a;
        size_t n = 0;
        for (int i = ci - 1; i <= ci + 1; ++i)
            for (int j = cj - 1; j <= cj + 1; ++j) {
                const uint32_t b = uint32_t(j + 1000), c = uint32_t(i + 1000);
                Bubble &e = near.bubbles[n++];
                e.px = keyedHash(0xAA07E8D0u, b, c) * 0.6 + i + 0.2;
                e.py = keyedHash(0xBC1D61AFu, b, c) * 0.6 + j + 0.2;
                e.z = keyedHash(0x7E27762Du, b, c) * 0.9 + 0.7;
                e.o = keyedHash(0x9D6AE555u, b, c);
                if (d % 2 == 1)
                    e.o = clamp01(e.px * 0.2 / a + 0.5) * 0.75 + e.o * 0.25;
                e.floor = e.o * 0.62;
            }
        // A bubble adds its distance to its floor: once the best is below the
        // next floor, no later bubble can be lower.
        std::sort(near.bubbles.begin(), near.bubbles.end(),
                  [](const Bubble &p, const Bubble &q) { return p.floor < q.floor; });
    }
    double best = 1e9;
    for (const Bubble &e : near.bubbles) {
        if (best <= e.floor)
            break;
        const double ex = fx - e.px, ey = fy - e.py;
        best = std::min(best, std::sqrt(ex * ex + ey * ey) * 0.38 / e.z + e.floor);
    }
    return best;
}

} // namespace

QString kosmosFamilyName()
{
    return QCoreApplication::translate("editor::Transitions", "Kosmos");
}

KosmosKind kosmosKindOf(const QString &kind)
{
    static const QHash<QString, KosmosKind> kinds = {
        {QStringLiteral("kosmosBands"), KosmosKind::KosmosBands},
        {QStringLiteral("kosmosBars"), KosmosKind::KosmosBars},
        {QStringLiteral("kosmosBubbles"), KosmosKind::KosmosBubbles},
        {QStringLiteral("kosmosChain"), KosmosKind::KosmosChain},
        {QStringLiteral("kosmosEclipse"), KosmosKind::KosmosEclipse},
        {QStringLiteral("kosmosNebula"), KosmosKind::KosmosNebula},
        {QStringLiteral("kosmosRings"), KosmosKind::KosmosRings},
        {QStringLiteral("kosmosSlab"), KosmosKind::KosmosSlab},
        {QStringLiteral("kosmosStairs"), KosmosKind::KosmosStairs},
        {QStringLiteral("kosmosTeeth"), KosmosKind::KosmosTeeth},
    };
    return kinds.value(kind, KosmosKind::Other);
}

double kosmosFieldAt(KosmosKind kind, int d, double u, double v, double a)
{
    const double x = (u - 0.5) * a, y = v - 0.5, eu = u - 0.5, ev = v - 0.5;
    // Made only by the kinds that use it: the rest of the field is far cheaper.
    thread_local double lastA = -1, lastSpan = 0;
    if (a != lastA) {
        lastA = a;
        lastSpan = std::hypot(a, 1.0) * 0.5;
    }
    const double span = lastSpan;
    auto rho = [&] { return std::hypot(x, y) / span; };
    double ux, uy;
    unitDirection(d % 4, ux, uy);
    if (kind == KosmosKind::KosmosStairs) {
        double sx, sy;
        direction(4 + d % 4, sx, sy);
        const double U = (sx > 0 ? u : 1 - u) * a * 7, V = (sy > 0 ? v : 1 - v) * 7;
        return floorOf(V) + floorOf(U) + frac(U);
    }
    if (kind == KosmosKind::KosmosRings) {
        const double r = rho();
        return (int(5 * r) % 2) * 0.5 + 0.5 * r;
    }
    if (kind == KosmosKind::KosmosSlab) {
        const double perp = ux * ev - uy * eu + 0.5;
        const double along = (ux * eu + uy * ev) / (std::abs(ux) + std::abs(uy)) + 0.5;
        return floorOf(std::clamp(perp, 0.0, 0.999) * 3) * 0.11 + (along + (perp - 0.5) * 0.22) * 0.78;
    }
    if (kind == KosmosKind::KosmosBars) {
        const bool even = d % 2 == 0;
        const int n = even ? 28 : 16;
        const double qq = even ? u : v, o = even ? v : u;
        return hash3(int(n * qq) + 7, 3, 517) * 0.45 + std::abs(o - 0.5) * 1.1;
    }
    if (kind == KosmosKind::KosmosChain) {
        const double S = (y + x) * 3.2, T = (x - y) * 3.2;
        const double w = std::max(std::abs(frac(T) - 0.5), std::abs(frac(S) - 0.5)) * 2;
        const double cs = floorOf(S) + 0.5, ct = floorOf(T) + 0.5;
        double qq = (ct + cs) / 6.4 / a + 0.5;
        if (d % 2 == 1)
            qq = 1 - qq;
        return std::abs((cs - ct) / 6.4) * 0.4 + qq * 0.5 + w * 0.3;
    }
    if (kind == KosmosKind::KosmosTeeth) {
        const double t9 = (ux * ev - uy * eu + 0.5) * 9;
        const double along = (ux * eu + uy * ev) / (std::abs(ux) + std::abs(uy)) + 0.5;
        return along + (hash3(int(floorOf(t9)) + 50, 9, 313) * 0.11 + 0.05) * std::abs(frac(t9) - 0.5) * 2;
    }
    if (kind == KosmosKind::KosmosBubbles)
        return bubbles(d, x, y, a);
    if (kind == KosmosKind::KosmosBands)
        return (ux * eu + uy * ev) / (std::abs(ux) + std::abs(uy)) + 0.5;
    if (kind == KosmosKind::KosmosEclipse)
        return rho();
    if (kind == KosmosKind::KosmosNebula)
        return fbmNoise(u * a * 2.5, v * 2.5, 91) * 0.7 + rho() * 0.3;
    return u;
}

double kosmosField(const QString &kind, int d, double u, double v, double a)
{
    return kosmosFieldAt(kosmosKindOf(kind), d, u, v, a);
}

std::vector<Style> kosmosStyles()
{
    return {{"kosmosStairs", kosmos}, {"kosmosRings", kosmos},   {"kosmosSlab", kosmos},  {"kosmosBars", kosmos},
            {"kosmosChain", kosmos},  {"kosmosTeeth", kosmos},   {"kosmosBubbles", kosmos}, {"kosmosBands", kosmos},
            {"kosmosEclipse", kosmos}, {"kosmosWarp", kosmos},   {"kosmosNebula", kosmos}};
}

} // namespace editor::transitions
