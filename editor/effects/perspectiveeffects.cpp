// Perspective: 3D tilt, drop shadow, bevel edges.

#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <array>
#include <immintrin.h>
#include <vector>

namespace editor::vfx {

namespace {

// The painter's turned, smoothed picture drawn over transparency, as its
// raster engine takes it: coordinates stepped along each run of covered
// pixels from the run's first one, the four words mixed down then across,
// each step truncated, and the mix scaled by the pixel's edge coverage.

using afx::byteMul;

// (x a + y b) >> 8 per byte, a + b = 256.
inline uint32_t lerp256(uint32_t x, uint32_t a, uint32_t y, uint32_t b)
{
    uint32_t t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
    t = (t >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
    return (x & 0xff00ff00) | t;
}

struct TiltSource {
    const uint32_t *bits;
    qsizetype stride; // in words
    int w, h;
};

// The longest run the engine steps through in one go.
constexpr int kTiltRun = 2048;

// One covered pixel from its stepped coordinates; cover is its coverage word.
inline uint32_t tiltPixel(const TiltSource &s, double fx, double fy, double fw, uint32_t cover)
{
    const double iw = fw == 0 ? 1 : 1 / fw;
    const double px = fx * iw - 0.5, py = fy * iw - 0.5;
    int x1 = int(px) - (px < 0), y1 = int(py) - (py < 0);
    const uint32_t dx = uint32_t(int((px - x1) * 256)), dy = uint32_t(int((py - y1) * 256));
    const int x2 = std::clamp(x1 + 1, 0, s.w - 1), y2 = std::clamp(y1 + 1, 0, s.h - 1);
    x1 = std::clamp(x1, 0, s.w - 1);
    y1 = std::clamp(y1, 0, s.h - 1);
    const uint32_t *r1 = s.bits + s.stride * y1, *r2 = s.bits + s.stride * y2;
    const uint32_t left = lerp256(r1[x1], 256 - dy, r2[x1], dy), right = lerp256(r1[x2], 256 - dy, r2[x2], dy);
    return byteMul(lerp256(left, 256 - dx, right, dx), cover >> 24);
}

#define JORV_AVX2 __attribute__((target("avx2")))

// One axis of four points: p = f / w - 0.5, its whole part as the engine
// takes it (truncated, one less below 0) and the fraction in 1/256.
JORV_AVX2 inline void axisLanes(__m256d f, __m256d iw, __m128i &whole, __m128i &dist)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d p = _mm256_sub_pd(_mm256_mul_pd(f, iw), _mm256_set1_pd(0.5));
    const __m256d w = _mm256_add_pd(_mm256_round_pd(p, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
                                    _mm256_and_pd(_mm256_cmp_pd(p, zero, _CMP_LT_OQ), _mm256_set1_pd(-1)));
    dist = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(p, w), _mm256_set1_pd(256)));
    whole = _mm256_cvttpd_epi32(w);
}


// (x a + y b) >> 8 per byte of eight words, b in 0..256 per word, a = 256 - b;
// the channels stay in their words' 16-bit halves.
JORV_AVX2 inline __m256i mixWords(__m256i x, __m256i y, __m256i b)
{
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    const __m256i bb = _mm256_or_si256(b, _mm256_slli_epi32(b, 16));
    const __m256i aa = _mm256_sub_epi16(_mm256_set1_epi16(256), bb);
    const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(x, low), aa),
                                        _mm256_mullo_epi16(_mm256_and_si256(y, low), bb));
    const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(x, 8), aa),
                                        _mm256_mullo_epi16(_mm256_srli_epi16(y, 8), bb));
    return _mm256_or_si256(_mm256_srli_epi16(lo, 8), _mm256_andnot_si256(low, hi));
}

// x * a / 255 per byte of eight words, rounded the painter's way, a in 0..255.
JORV_AVX2 inline __m256i scaleWords(__m256i x, __m256i a)
{
    const __m256i low = _mm256_set1_epi32(0x00ff00ff), half = _mm256_set1_epi16(128);
    const __m256i aa = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    auto round = [](__m256i t, __m256i h) __attribute__((always_inline, target("avx2"))) {
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), h), 8);
    };
    const __m256i lo = round(_mm256_mullo_epi16(_mm256_and_si256(x, low), aa), half);
    const __m256i hi = round(_mm256_mullo_epi16(_mm256_srli_epi16(x, 8), aa), half);
    return _mm256_or_si256(lo, _mm256_slli_epi16(hi, 8));
}

// The word pairs at offsets o[0..7]: first words of each pair in first, the
// second ones in second, both in pixel order.
JORV_AVX2 inline void pairWords(const uint32_t *bits, const int *o, __m256i &first, __m256i &second)
{
    auto two = [bits](int a, int b) __attribute__((always_inline, target("avx2"))) {
        const __m128d lo = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(bits + a)));
        return _mm_loadh_pd(lo, reinterpret_cast<const double *>(bits + b));
    };
    const __m256 a = _mm256_castpd_ps(_mm256_set_m128d(two(o[4], o[5]), two(o[0], o[1])));
    const __m256 b = _mm256_castpd_ps(_mm256_set_m128d(two(o[6], o[7]), two(o[2], o[3])));
    first = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    second = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// n pixels of a run, eight at a time: fx, fy, fw their stepped coordinates,
// row their coverage words in and the pixels out; the picture is at least two
// words wide. Returns how many were done.
JORV_AVX2 int tiltRunWide(const TiltSource &s, const double *fx, const double *fy, const double *fw, int n,
                          uint32_t *row)
{
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1);
    const __m256i none = _mm256_setzero_si256(), full = _mm256_set1_epi32(256);
    const __m256i lastPair = _mm256_set1_epi32(s.w - 2), lastY = _mm256_set1_epi32(s.h - 1);
    const __m256i lines = _mm256_set1_epi32(int(s.stride));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i x[2], dx[2], y[2], dy[2];
        for (int h = 0; h < 2; ++h) {
            const __m256d w = _mm256_loadu_pd(fw + i + 4 * h);
            const __m256d iw = _mm256_blendv_pd(_mm256_div_pd(one, w), one, _mm256_cmp_pd(w, zero, _CMP_EQ_OQ));
            axisLanes(_mm256_loadu_pd(fx + i + 4 * h), iw, x[h], dx[h]);
            axisLanes(_mm256_loadu_pd(fy + i + 4 * h), iw, y[h], dy[h]);
        }
        const __m256i X = _mm256_set_m128i(x[1], x[0]), Y = _mm256_set_m128i(y[1], y[0]);
        __m256i DX = _mm256_set_m128i(dx[1], dx[0]);
        const __m256i DY = _mm256_set_m128i(dy[1], dy[0]);
        // Columns as a pair starting inside: past the left side the first
        // word counts whole, past the right side the second.
        DX = _mm256_blendv_epi8(DX, none, _mm256_cmpgt_epi32(none, X));
        DX = _mm256_blendv_epi8(DX, full, _mm256_cmpgt_epi32(X, lastPair));
        const __m256i xa = _mm256_min_epi32(_mm256_max_epi32(X, none), lastPair);
        const __m256i y1 = _mm256_min_epi32(_mm256_max_epi32(Y, none), lastY);
        const __m256i y2 = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(Y, _mm256_set1_epi32(1)), none), lastY);
        alignas(32) int top[8], bottom[8];
        _mm256_store_si256(reinterpret_cast<__m256i *>(top), _mm256_add_epi32(_mm256_mullo_epi32(y1, lines), xa));
        _mm256_store_si256(reinterpret_cast<__m256i *>(bottom), _mm256_add_epi32(_mm256_mullo_epi32(y2, lines), xa));
        __m256i tl, tr, bl, br;
        pairWords(s.bits, top, tl, tr);
        pairWords(s.bits, bottom, bl, br);
        const __m256i mixed = mixWords(mixWords(tl, bl, DY), mixWords(tr, br, DY), DX);
        const __m256i cover = _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + i)), 24);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(row + i), scaleWords(mixed, cover));
    }
    return i;
}

#undef JORV_AVX2

void tilt3d(EffectCtx &c)
{
    if (c.v[0] == 0 && c.v[1] == 0)
        return;
    const double d = c.v[2] / 100 * 1024 * c.scale;
    const double W = c.img->width(), H = c.img->height();
    QTransform t;
    // QTransform's 3D turns project from a fixed 1024; a projection from d is
    // the same one on a picture scaled by 1024 / d, scaled back.
    const double k = d / 1024;
    t.translate(W * 0.5, H * 0.5);
    t.scale(k, k);
    t.rotate(c.v[1], Qt::XAxis);
    t.rotate(c.v[0], Qt::YAxis);
    t.scale(1 / k, 1 / k);
    t.translate(-W * 0.5, -H * 0.5);
    const QImage &copy = copyInBands(*c.img);
    const int width = c.img->width();
    const qsizetype bpl = c.img->bytesPerLine();
    uchar *bits = c.img->bits();
    // The engine's inverse, nudged as it nudges it for its rounding.
    bool invertible = false;
    const QTransform inv = (QTransform::fromTranslate(1.0 / 65536, 1.0 / 65536) * t).inverted(&invertible);
    const TiltSource source {reinterpret_cast<const uint32_t *>(copy.constBits()), copy.bytesPerLine() / 4, width,
                             c.img->height()};
    const bool wide = fast::detail::wideRows();
    // Each band paints its own rows' coverage through a picture over them,
    // the turn moved up by the band's first row, then samples the copy there.
    afx::inBands(c.img->height(), [&](int y0, int y1) {
        QImage rows(bits + bpl * y0, width, y1 - y0, bpl, QImage::Format_ARGB32_Premultiplied);
        rows.fill(Qt::transparent);
        QPainter p(&rows);
        p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        p.setTransform(t * QTransform::fromTranslate(0, -y0));
        if (!invertible) {
            p.drawImage(0, 0, copy);
            return;
        }
        QPainterPath outline;
        outline.addRect(QRectF(0, 0, W, H));
        p.fillPath(outline, Qt::white);
        p.end();
        std::array<double, kTiltRun> fxs, fys, fws;
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + bpl * y);
            const double cy = y + 0.5;
            int x = 0;
            while (x < width) {
                if (row[x] == 0) {
                    ++x;
                    continue;
                }
                const int from = x, end = std::min(width, x + kTiltRun);
                const double cx = x + 0.5;
                double fx = inv.m21() * cy + inv.m11() * cx + inv.dx();
                double fy = inv.m22() * cy + inv.m12() * cx + inv.dy();
                double fw = inv.m23() * cy + inv.m13() * cx + inv.m33();
                for (; x < end && row[x] != 0; ++x) {
                    fxs[size_t(x - from)] = fx, fys[size_t(x - from)] = fy, fws[size_t(x - from)] = fw;
                    fx += inv.m11();
                    fy += inv.m12();
                    fw += inv.m13();
                    if (!fw)
                        fw += inv.m13();
                }
                const int n = x - from;
                int done = wide && width >= 2 ? tiltRunWide(source, fxs.data(), fys.data(), fws.data(), n, row + from) : 0;
                for (; done < n; ++done)
                    row[from + done] = tiltPixel(source, fxs[size_t(done)], fys[size_t(done)], fws[size_t(done)],
                                                 row[from + done]);
            }
        }
    });
}

void dropShadow(EffectCtx &c)
{
    const float op = float(c.v[3] / 100);
    const int W = c.img->width(), H = c.img->height();
    if (W == 0 || H == 0)
        return;
    // The shadow is the picture's alpha times the opacity, blurred: one
    // plane kept by the thread, as the shadow's colour bytes are all 0.
    thread_local std::vector<uint8_t> t_shadow;
    std::vector<uint8_t> &shadowPlane = t_shadow; // the caller's, also inside the bands
    shadowPlane.resize(size_t(W) * size_t(H));
    uint8_t *shadow = shadowPlane.data();
    const QImage &own = *c.img;
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t *in = rowOf(own, y);
            uint8_t *out = shadow + qsizetype(W) * y;
            for (int x = 0; x < W; ++x)
                out[x] = uint8_t(uint32_t(float(in[x] >> 24) * op + 0.5f));
        }
    });
    const double s = c.scale * c.v[2] * 0.5;
    gaussBlurPlane(shadow, W, W, H, s, s);
    const double th = radians(c.v[1]), dist = c.scale * c.v[0];
    const bool only = choice(c.v[4]) == 1;
    // A shift by whole pixels, rounded as the raster painter rounds it (half
    // away from 0, the half added in doubles).
    const double limit = double(W) + double(H) + 2;
    const auto whole = [limit](double v) {
        if (!(std::fabs(v) < limit)) // (past the picture, or not a number: no shadow on it)
            v = v < 0 ? -limit : limit;
        return v >= 0 ? int(v + 0.5) : int(v - 0.5);
    };
    const int ox = whole(std::cos(th) * dist), oy = whole(std::sin(th) * dist);
    const int x0 = std::clamp(ox, 0, W), x1 = std::clamp(W + ox, 0, W);
    uchar *bits = c.img->bits();
    const qsizetype bpl = c.img->bytesPerLine();
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *out = reinterpret_cast<uint32_t *>(bits + bpl * y);
            const int sy = y - oy;
            const bool covered = sy >= 0 && sy < H && x0 < x1;
            const uint8_t *in = covered ? shadow + qsizetype(W) * sy - ox : nullptr;
            if (only) {
                // The shadow alone, on a clear picture.
                if (!covered) {
                    std::fill_n(out, W, 0u);
                    continue;
                }
                std::fill_n(out, x0, 0u);
                for (int x = x0; x < x1; ++x)
                    out[x] = uint32_t(in[x]) << 24;
                std::fill_n(out + x1, W - x1, 0u);
                continue;
            }
            if (!covered)
                continue;
            // The shadow under the picture: only the alpha gains, by the
            // shadow times what the picture lets through, over 255 rounded.
            for (int x = x0; x < x1; ++x) {
                const uint32_t d = out[x], a = d >> 24;
                if (a == 255)
                    continue;
                const uint32_t t = uint32_t(in[x]) * (255 - a);
                out[x] = d + (((t + (t >> 8) + 0x80) >> 8) << 24);
            }
        }
    });
}

void bevelEdges(EffectCtx &c)
{
    const int W = c.img->width(), H = c.img->height();
    const float th = std::max(float(std::min(W, H)) * float(c.v[0] / 100), 1.f);
    const float a = float(radians(c.v[1])), lx = -std::cos(a), ly = std::sin(a), I = float(c.v[2] / 100);
    afx::eachPixel(*c.img, [&](int x, int y, float &r, float &g, float &b) {
        const int dl = x, dr = W - 1 - x, dt = y, db = H - 1 - y;
        const int d = std::min({dl, dr, dt, db});
        if (float(d) >= th)
            return;
        float nx = 0, ny = 1;
        if (d == dl)
            nx = -1, ny = 0;
        else if (d == dr)
            nx = 1, ny = 0;
        else if (d == dt)
            nx = 0, ny = -1;
        const float k = (nx * lx + ny * ly) * I;
        if (k > 0)
            r += (1 - r) * k, g += (1 - g) * k, b += (1 - b) * k;
        else
            r *= 1 + k, g *= 1 + k, b *= 1 + k;
    });
}

} // namespace

QList<E> perspectiveEffects()
{
    constexpr int kGroup = 6;
    return {
        row("tilt3d", kGroup, "3D tilt", "Turns the picture in depth",
            {param("Swivel", -85, 85, 25, 0, " °"), param("Tilt", -85, 85, 0, 0, " °"),
             param("Distance", 20, 500, 120, 0, " %")},
            tilt3d),
        row("dropShadow", kGroup, "Drop shadow", "A soft shadow behind what is not see-through",
            {param("Distance", 0, 300, 18, 0, " px"), param("Direction", 0, 360, 135, 0, " °"),
             param("Softness", 0, 200, 20, 0, " px"), param("Opacity", 0, 100, 60, 0, " %"),
             onOff("Shadow only", 0)},
            dropShadow, true),
        row("bevelEdges", kGroup, "Bevel edges", "Raised edges lit from one side",
            {param("Thickness", 0, 30, 4, 1, " %"), param("Light angle", 0, 360, 135, 0, " °"),
             param("Intensity", 0, 100, 45, 0, " %")},
            bevelEdges),
    };
}

} // namespace editor::vfx
