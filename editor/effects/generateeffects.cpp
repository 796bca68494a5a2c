// Generate: gradient ramp, vignette, lens flare, grid, fill colour.

#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"
#include "editor/effects/widewords.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <emmintrin.h>

#include <cstring>
#include <utility>
#include <vector>

namespace editor::vfx {

namespace {

using afx::clamp01;

void gradientRamp(EffectCtx &c)
{
    const QPointF S = c.point(0, 1), E2 = c.point(2, 3);
    const double Dx = E2.x() - S.x(), Dy = E2.y() - S.y();
    const double L2 = std::max(Dx * Dx + Dy * Dy, 1.0);
    const bool round = choice(c.v[4]) == 1;
    float c0[3] = {0, 0, 0}, c1[3] = {1, 1, 1};
    if (choice(c.v[5]) == 1) {
        afx::hsvToRgb(wrapHue(c.v[6]), 0.8f, 1, c0[0], c0[1], c0[2]);
        afx::hsvToRgb(wrapHue(c.v[7]), 0.8f, 1, c1[0], c1[1], c1[2]);
    }
    const float blend = float(c.v[8] / 100);
    afx::eachPixel(*c.img, [&](int x, int y, float &r, float &g, float &b) {
        const double px = x + 0.5 - S.x(), py = y + 0.5 - S.y();
        const double s = round ? std::sqrt((px * px + py * py) / L2) : (px * Dx + py * Dy) / L2;
        const float k = clamp01(float(s));
        float *ch[3] = {&r, &g, &b};
        for (int i = 0; i < 3; ++i) {
            const float gr = c0[i] + (c1[i] - c0[i]) * k;
            *ch[i] = gr + (*ch[i] - gr) * blend;
        }
    });
}

// The vignette's sixteen-lane form only ever runs inlined into the AVX-512
// rows, so its vector arguments never cross a call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
void vignette(EffectCtx &c)
{
    const float amount = float(c.v[0] / 100), size = float(c.v[1] / 100), roundness = float(c.v[2] / 100);
    const float feather = std::max(float(c.v[3] / 100), 0.01f);
    const float W = float(c.img->width()), H = float(c.img->height()), aspect = W / std::max(H, 1.f);
    const float ua = std::fabs(amount);
    if (ua == 0)
        return;
    const float stretch = (aspect - 1) * roundness + 1;
    // The column's and the row's shares of the distance, found once for the
    // picture (room for the padded lanes of a row's last group).
    const int columns = c.img->width(), rows = c.img->height();
    std::vector<float> across(size_t(columns) + 16), down(static_cast<size_t>(rows));
    for (int x = 0; x < columns + 16; ++x) {
        const float nx = (float(x) + 0.5f) / W * 2.f - 1.f, gx = stretch * nx;
        across[size_t(x)] = gx * gx;
    }
    for (int y = 0; y < rows; ++y) {
        const float ny = (float(y) + 0.5f) / H * 2 - 1;
        down[size_t(y)] = ny * ny;
    }
    fast::eachColourAt(*c.img, [&](auto &r, auto &g, auto &b, const auto &xs, int y) {
        using V = fast::Lanes<decltype(r)>;
        V gx2;
        __builtin_memcpy(&gx2, across.data() + xs[0], sizeof gx2);
        const V k = fast::clamp01((fast::sqrtLanes(gx2 + down[size_t(y)]) - size) / feather);
        const V u = k * k * (3.f - 2.f * k) * ua;
        if (amount >= 0)
            r *= 1.f - u, g *= 1.f - u, b *= 1.f - u;
        else
            r += (1.f - r) * u, g += (1.f - g) * u, b += (1.f - b) * u;
    });
}
#pragma GCC diagnostic pop

void drawGlow(QPainter &p, QPointF centre, double r, QColor color, double strength, double B)
{
    QRadialGradient grad(centre, std::max(r, 1.0));
    color.setAlphaF(float(std::clamp(strength * B, 0.0, 1.0)));
    grad.setColorAt(0, color);
    color.setAlphaF(0);
    grad.setColorAt(1, color);
    p.setBrush(grad);
    p.drawEllipse(centre, r, r);
}

void lensFlare(EffectCtx &c)
{
    const double B = c.v[2] / 100;
    if (!(B > 0))
        return;
    const QPointF C = c.point(0, 1);
    const int lens = choice(c.v[3]);
    const int W = c.img->width(), H = c.img->height();
    const double m = std::min(W, H);
    const QPointF P(W / 2.0, H / 2.0);
    // The light of rows [y0, y1) drawn into its own band picture: the bands
    // are drawn at once, each shifted by whole rows, which leaves every
    // pixel as one full-size drawing gives it.
    const auto drawLight = [&](QImage &band, int y0) {
        band.fill(Qt::transparent);
        QPainter p(&band);
        p.translate(0, -y0);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        drawGlow(p, C, 0.45 * m, QColor(255, 220, 170), 0.55, B);
        drawGlow(p, C, 0.08 * m, QColor(255, 255, 255), 1, B);
        QLinearGradient streak(C.x() - m, C.y(), C.x() + m, C.y());
        QColor sc = lens == 1 ? QColor(140, 190, 255) : QColor(255, 210, 160);
        QColor clear = sc;
        clear.setAlphaF(0);
        sc.setAlphaF(float(std::clamp(0.5 * B, 0.0, 1.0)));
        streak.setColorAt(0, clear);
        streak.setColorAt(0.5, sc);
        streak.setColorAt(1, clear);
        p.fillRect(QRectF(C.x() - m, C.y() - 0.006 * m, 2 * m, 0.012 * m), streak);
        struct Ghost {
            double at;
            QColor color;
        };
        const Ghost ghosts[6] = {{1 - 0.35, QColor(120, 255, 160)}, {1 + 0.25, QColor(255, 140, 90)},
                                 {1 + 0.55, QColor(120, 160, 255)}, {1 + 0.8, QColor(255, 220, 120)},
                                 {1 + 1.25, QColor(200, 120, 255)}, {1 + 1.6, QColor(120, 220, 255)}};
        for (int i = 0; i < 6; ++i) {
            if (lens == 2 && (i % 2) == 1)
                continue;
            const double factor = ((7 * i) % 4) * 0.025 + 0.03;
            const double rho = factor * m * (lens == 0 ? 1.4 : 1.0);
            drawGlow(p, C + (P - C) * ghosts[i].at, rho, ghosts[i].color, 0.35, B);
        }
    };
    // Colour bytes add with saturation; alpha becomes the largest of the
    // picture's alpha and the new colour bytes.
    const fast::Passage passage(*c.img);
    if (!passage.ok())
        return;
    afx::inBands(H, [&](int y0, int y1) {
        QImage flare(W, y1 - y0, QImage::Format_ARGB32_Premultiplied);
        drawLight(flare, y0);
        for (int y = y0; y < y1; ++y) {
            const uint32_t *in = passage.from(y);
            uint32_t *out = passage.to(y);
            const uint32_t *light = rowOf(std::as_const(flare), y - y0);
            int x = 0;
            for (; x + 4 <= W; x += 4) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
                const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i *>(light + x));
                const __m128i v = _mm_adds_epu8(p, q);
                __m128i m = _mm_max_epu8(v, _mm_srli_epi32(v, 8));
                m = _mm_max_epu8(m, _mm_srli_epi32(v, 16));
                m = _mm_max_epu8(_mm_and_si128(m, _mm_set1_epi32(0xFF)), _mm_srli_epi32(p, 24));
                const __m128i word = _mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(0x00FFFFFF)),
                                                  _mm_slli_epi32(_mm_and_si128(m, _mm_set1_epi32(0xFF)), 24));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), word);
            }
            for (; x < W; ++x) {
                const uint32_t p = in[x], q = light[x];
                uint32_t a = p >> 24, word = 0;
                for (int sh = 0; sh <= 16; sh += 8) {
                    const uint32_t v = std::min(255u, ((p >> sh) & 255) + ((q >> sh) & 255));
                    a = std::max(a, v);
                    word |= v << sh;
                }
                out[x] = word | (a << 24);
            }
        }
    });
}

void grid(EffectCtx &c)
{
    QColor color = Qt::white;
    const int kind = choice(c.v[3]);
    if (kind == 1)
        color = Qt::black;
    else if (kind == 2) {
        float r, g, b;
        afx::hsvToRgb(wrapHue(c.v[4]), 0.8f, 1, r, g, b);
        color = QColor::fromRgbF(r, g, b);
    }
    color.setAlphaF(float(std::clamp(c.v[2] / 100, 0.0, 1.0)));
    const double a = std::max(c.scale * c.v[0], 2.0), width = std::max(c.scale * c.v[1], 0.5);
    const int W = c.img->width(), H = c.img->height();
    if (color.alpha() == 0 || W == 0 || H == 0)
        return;
    // Each band of rows is drawn by its own painter on those rows of the
    // picture, shifted by whole rows; a shared picture's rows are copied into
    // the new buffer by the band that draws them.
    const fast::Passage passage(*c.img);
    if (!passage.ok())
        return;
    const qsizetype stride = c.img->bytesPerLine();
    // Lines wider than a pixel are filled as polygons, and the raster engine
    // hands the spans of a fill taller than about 96 rows to threads of its
    // own: waking them for every line of every band cost more than the
    // drawing, so those painters keep to strips of 64 rows. Thinner lines
    // are traced by a stroker whose clipping depends on where the strip
    // starts, so they keep one painter a band.
    const int stripRows = width > 1 ? 64 : H;
    const QPen pen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    afx::inBands(H, [&](int y0, int y1) {
        uint32_t *first = passage.to(y0);
        if (passage.from(y0) != first)
            std::memcpy(first, passage.from(y0), size_t(stride) * size_t(y1 - y0));
        for (int s0 = y0; s0 < y1; s0 += stripRows) {
            const int s1 = std::min(y1, s0 + stripRows);
            QImage strip(reinterpret_cast<uchar *>(passage.to(s0)), W, s1 - s0, stride,
                         QImage::Format_ARGB32_Premultiplied);
            QPainter p(&strip);
            p.translate(0, -s0);
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            p.setPen(pen);
            for (double x = std::fmod(W * 0.5, a); x < W; x += a)
                p.drawLine(QPointF(x, 0), QPointF(x, H));
            for (double y = std::fmod(H * 0.5, a); y < H; y += a)
                p.drawLine(QPointF(0, y), QPointF(W, y));
        }
    });
}

void fillColor(EffectCtx &c)
{
    float R, G, B;
    afx::hsvToRgb(wrapHue(c.v[0]), clamp01(float(c.v[1] / 100)), clamp01(float(c.v[2] / 100)), R, G, B);
    const float op = float(c.v[3] / 100);
    afx::eachPixel(*c.img, [&](int, int, float &r, float &g, float &b) {
        r += (R - r) * op, g += (G - g) * op, b += (B - b) * op;
    });
}

} // namespace

QList<E> generateEffects()
{
    constexpr int kGroup = 5;
    const auto centre = [](const char *name, double def) { return param(name, -50, 50, def, 0, " %"); };
    const auto hue = [](const char *name, double def) { return param(name, 0, 360, def, 0, " °"); };
    const auto percent = [](const char *name, double def) { return param(name, 0, 100, def, 0, " %"); };
    return {
        row("gradientRamp", kGroup, "Gradient ramp", "A straight or round gradient between two points",
            {centre("Start X", 0), centre("Start Y", -50), centre("End X", 0), centre("End Y", 50),
             choiceParam("Shape", "Straight|Round", 0), choiceParam("Colours", "Black to white|Hue to hue", 0),
             hue("Start hue", 200), hue("End hue", 320), percent("Blend with original", 0)},
            gradientRamp),
        row("vignette", kGroup, "Vignette", "Darkens or lightens towards the edges",
            {param("Amount", -100, 100, 50, 0, " %"), percent("Size", 45), percent("Roundness", 60),
             param("Feather", 1, 100, 55, 0, " %")},
            vignette),
        row("lensFlare", kGroup, "Lens flare", "A light shining into the lens",
            {centre("Centre X", -25), centre("Centre Y", -25), param("Brightness", 0, 300, 100, 0, " %"),
             choiceParam("Lens", "Wide|Zoom|Prime", 0)},
            lensFlare),
        row("grid", kGroup, "Grid", "Grid lines over the picture",
            {param("Cell size", 2, 600, 80, 0, " px"), param("Line width", 0.5, 30, 2, 1, " px"), percent("Opacity", 60),
             choiceParam("Colour", "White|Black|Hue", 0), hue("Hue", 190)},
            grid),
        row("fillColour", kGroup, "Fill colour", "Fills the picture with one colour",
            {hue("Hue", 210), percent("Saturation", 70), percent("Lightness", 80), percent("Opacity", 100)},
            fillColor),
    };
}

} // namespace editor::vfx
