// Perspective: 3D tilt, drop shadow, bevel edges.

#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <array>
#include <immintrin.h>

namespace editor::vfx {

namespace {

// The painter's turned, smoothed picture drawn over transparency, as its
// raster engine takes it: coordinates stepped along each run of covered
// pixels from the run's first one, the four words mixed down then across,
// each step truncated, and the mix scaled by the pixel's edge coverage.

// x * a / 255 per byte, rounded the painter's way.
inline uint32_t byteMul(uint32_t x, uint32_t a)
{
    uint32_t t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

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

// Two pixels' weights (the low halves of 32-bit lanes first and first + 1 of
// v) spread over the eight 16-bit lanes of each pixel's half.
JORV_AVX2 inline __m256i pairWeights(__m128i v, int first)
{
    const __m256i pick = first == 0 ? _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5,
                                                       4, 5, 4, 5, 4, 5, 4, 5)
                                    : _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12,
                                                       13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13);
    return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(v), pick);
}

// (a (256 - w) + b w) >> 8 per 16-bit lane, w in 0..256.
JORV_AVX2 inline __m256i mixLanes(__m256i a, __m256i b, __m256i wb)
{
    const __m256i wa = _mm256_sub_epi16(_mm256_set1_epi16(256), wb);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, wa), _mm256_mullo_epi16(b, wb)), 8);
}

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

// Two pixels' word pairs from offsets a and b of the picture, widened.
JORV_AVX2 inline __m256i pairLanes(const uint32_t *bits, int a, int b)
{
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(bits + a));
    const __m128i both = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double *>(bits + b)));
    return _mm256_cvtepu8_epi16(both);
}

// Two pixels mixed: top and bottom word pairs, down by wy then across by wx,
// then times the coverage weights; each result in its half's first four lanes.
JORV_AVX2 inline __m256i twoPixels(__m256i top, __m256i bottom, __m256i wy, __m256i wx, __m256i cover)
{
    const __m256i down = mixLanes(top, bottom, wy);
    const __m256i across = mixLanes(down, _mm256_srli_si256(down, 8), wx);
    const __m256i t = _mm256_mullo_epi16(across, cover);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(128)), 8);
}

// n pixels of a run, four at a time: fx, fy, fw their stepped coordinates,
// row their coverage words in and the pixels out; the picture is at least two
// words wide. Returns how many were done.
JORV_AVX2 int tiltRunWide(const TiltSource &s, const double *fx, const double *fy, const double *fw, int n,
                          uint32_t *row)
{
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1);
    const __m128i none = _mm_setzero_si128(), full = _mm_set1_epi32(256);
    const __m128i lastPair = _mm_set1_epi32(s.w - 2), lastY = _mm_set1_epi32(s.h - 1);
    const __m128i lines = _mm_set1_epi32(int(s.stride));
    const __m256i order = _mm256_setr_epi32(0, 4, 2, 6, 1, 3, 5, 7);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d w = _mm256_loadu_pd(fw + i);
        const __m256d iw = _mm256_blendv_pd(_mm256_div_pd(one, w), one, _mm256_cmp_pd(w, zero, _CMP_EQ_OQ));
        __m128i x, dx, y, dy;
        axisLanes(_mm256_loadu_pd(fx + i), iw, x, dx);
        axisLanes(_mm256_loadu_pd(fy + i), iw, y, dy);
        // Columns as a pair starting inside: past the left side the first
        // word counts whole, past the right side the second.
        dx = _mm_blendv_epi8(dx, none, _mm_cmplt_epi32(x, none));
        dx = _mm_blendv_epi8(dx, full, _mm_cmpgt_epi32(x, lastPair));
        const __m128i xa = _mm_min_epi32(_mm_max_epi32(x, none), lastPair);
        const __m128i y1 = _mm_min_epi32(_mm_max_epi32(y, none), lastY);
        const __m128i y2 = _mm_min_epi32(_mm_max_epi32(_mm_add_epi32(y, _mm_set1_epi32(1)), none), lastY);
        alignas(16) int top[4], bottom[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(top), _mm_add_epi32(_mm_mullo_epi32(y1, lines), xa));
        _mm_store_si128(reinterpret_cast<__m128i *>(bottom), _mm_add_epi32(_mm_mullo_epi32(y2, lines), xa));
        const __m128i cover = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i)), 24);
        const __m256i p01 = twoPixels(pairLanes(s.bits, top[0], top[1]), pairLanes(s.bits, bottom[0], bottom[1]),
                                      pairWeights(dy, 0), pairWeights(dx, 0), pairWeights(cover, 0));
        const __m256i p23 = twoPixels(pairLanes(s.bits, top[2], top[3]), pairLanes(s.bits, bottom[2], bottom[3]),
                                      pairWeights(dy, 8), pairWeights(dx, 8), pairWeights(cover, 8));
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(p01, p23), order);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(row + i), _mm256_castsi256_si128(packed));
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
    // The shadow is the picture's alpha times the opacity, blurred, in a
    // scratch picture kept by the thread.
    thread_local QImage t_shadow;
    QImage &shadow = t_shadow; // the caller's, also inside the bands
    if (shadow.size() != c.img->size() || shadow.format() != QImage::Format_ARGB32_Premultiplied)
        shadow = QImage(c.img->size(), QImage::Format_ARGB32_Premultiplied);
    shadow.bits();
    const QImage &own = *c.img;
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t *in = rowOf(own, y);
            uint32_t *out = rowOf(shadow, y);
            for (int x = 0; x < W; ++x)
                out[x] = uint32_t(float(in[x] >> 24) * op + 0.5f) << 24;
        }
    });
    const double s = c.scale * c.v[2] * 0.5;
    gaussBlurInPlace(shadow, s, s);
    const double th = radians(c.v[1]), dist = c.scale * c.v[0];
    const bool only = choice(c.v[4]) == 1;
    // Drawn behind the picture in place: the picture over the shadow is the
    // shadow under the picture, without a third picture.
    if (only)
        c.img->fill(Qt::transparent);
    QPainter p(c.img);
    if (!only)
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    p.drawImage(QPointF(std::cos(th) * dist, std::sin(th) * dist), shadow);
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
