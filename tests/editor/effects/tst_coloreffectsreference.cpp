// The table-driven and four-pixel colour effects against the per-pixel code they replaced.

#include "editor/effects/afx.h"
#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"
#include "editor/effects/pixelops.h"
#include "editor/effects/videoeffects.h"

#include "effectfixtures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtTest>

#include <vector>

using namespace editor;
using namespace editor::vfx;

namespace {

using afx::clamp01;

// The per-pixel forms, kept as they were: the fast forms must write the same bytes.
void levelsReference(QImage &img, const QList<double> &v)
{
    // The first two and last two values are on the byte scale and become fractions, so 20 turns
    // into about 0.078. The third is an exponent divisor, held at 0.1 or above so that its inverse
    // stays finite.
    const float ib = float(v[0] / 255), iw = float(v[1] / 255), g = float(std::max(v[2], 0.1));
    const float ob = float(v[3] / 255), ow = float(v[4] / 255);
    // Input points that meet or cross would give a zero or negative divisor. With 200 and 50 the
    // span becomes 0.001, so the curve is almost a step: level 200 gives 0, while 201 gives about
    // 3.9 and clamps to 1.
    const float span = std::max(iw - ib, 0.001f), inv = 1.f / g;
    // The clamp has to come before the power, since a negative base with a fractional exponent
    // gives NaN. The output ends may run backwards: with 255 and 0 the curve falls from 1 to 0.
    auto curve = [&](float x) { return std::pow(clamp01((x - ib) / span), inv) * (ow - ob) + ob; };
    afx::eachPixel(img, [&](int, int, float &r, float &gg, float &b) { r = curve(r), gg = curve(gg), b = curve(b); });
}

void exposureReference(QImage &img, const QList<double> &v)
{
    // Each whole unit of the first value doubles the light, so 1 gives a gain of 2 and -5 gives
    // 1/32.
    const float gain = float(std::pow(2.0, v[0])), offset = float(v[1]);
    const float inv = 1.f / float(std::max(v[2], 0.1));
    auto f = [&](float x) {
        // Gain and offset act on linear light, so the sRGB curve is undone first and put back
        // afterwards. With a gain of 2 and no offset, 0.5 decodes to about 0.214, doubles to 0.428
        // and encodes to about 0.686.
        const float lin = x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
        // A negative offset can push the light below zero; it is cut off here, so the encoding
        // that follows never sees a negative value.
        const float e = std::max(lin * gain + offset, 0.f);
        const float s = e <= 0.0031308f ? e * 12.92f : 1.055f * std::pow(e, 0.41666666f) - 0.055f;
        return std::pow(clamp01(s), inv);
    };
    afx::eachPixel(img, [&](int, int, float &r, float &g, float &b) { r = f(r), g = f(g), b = f(b); });
}

void findEdgesReference(QImage &img, const QList<double> &v)
{
    // Each output pixel reads its eight neighbours, so they must come from an untouched deep copy.
    // Reading img itself would mix in rows and columns that were already overwritten.
    const QImage copy = img.copy();
    const bool light = qRound(v[0]) == 1;
    const float B = float(v[1] / 100);
    const int W = img.width(), H = img.height();
    // The non-const call detaches img, so the writes below can't reach another QImage that shares
    // its pixels. The tests rely on this, because expected starts out sharing with source.
    img.bits();
    for (int j = 0; j < H; ++j) {
        // Rows beyond the top or bottom repeat the border row, and the columns do the same below.
        // In a 1x1 picture all nine samples are therefore one pixel and both gradients are zero.
        const uint32_t *rows[3] = {rowOf(copy, std::max(j - 1, 0)), rowOf(copy, j), rowOf(copy, std::min(j + 1, H - 1))};
        uint32_t *out = rowOf(img, j);
        for (int i = 0; i < W; ++i) {
            const int xs[3] = {std::max(i - 1, 0), i, std::min(i + 1, W - 1)};
            const uint32_t own = out[i];
            const uint32_t A = own >> 24;
            // A fully transparent pixel has no colour to recover by division. It keeps its whole
            // word, even when its colour bits are not zero.
            if (A == 0)
                continue;
            float q[3][3][3];
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx) {
                    const uint32_t p = rows[dy][xs[dx]];
                    afx::unpremultiply(p, q[dy][dx][0], q[dy][dx][1], q[dy][dx][2]);
                }
            uint32_t word = A << 24;
            for (int ch = 0; ch < 3; ++ch) {
                auto Q = [&](int dx, int dy) { return q[dy + 1][dx + 1][ch]; };
                // Sobel weights: right column minus left here, bottom row minus top for gy. The
                // middle sample counts twice, so a clean black to white step gives 4, which halves
                // to 2 and clamps to a full edge of 1.
                const float gx = (Q(1, -1) + 2 * Q(1, 0) + Q(1, 1)) - (Q(-1, -1) + 2 * Q(-1, 0) + Q(-1, 1));
                const float gy = (Q(-1, 1) + 2 * Q(0, 1) + Q(1, 1)) - (Q(-1, -1) + 2 * Q(0, -1) + Q(1, -1));
                const float e = clamp01(0.5f * std::sqrt(gx * gx + gy * gy));
                const float line = light ? e : 1 - e;
                // The blend works on straight colour, so it is multiplied by alpha again here,
                // with 0.5 added to round. Limiting the result to A keeps the word valid
                // premultiplied, even if the neighbours held channels above their alpha.
                const uint32_t val = uint32_t(((1 - B) * line + Q(0, 0) * B) * float(A) + 0.5f);
                word |= std::min(val, A) << (16 - 8 * ch);
            }
            out[i] = word;
        }
    }
}

void embossReference(QImage &img, const QList<double> &v)
{
    const QImage copy = img.copy();
    const double th = v[0] * 3.141592653589793 / 180.0, d = v[1];
    // Rows grow downwards, so the sine is negated: an angle of 90 degrees moves the first tap up
    // the picture.
    const double dx = std::cos(th) * d, dy = -std::sin(th) * d;
    const float C = float(v[2] / 100), B = float(v[3] / 100);
    combine(img, copy, [&](uint32_t own, uint32_t, int i, int j) {
        // Two taps at opposite offsets around the pixel measure the slope along the chosen
        // direction. Both read the copy, because img is being overwritten at the same time.
        const uint32_t s1 = sampleBilinear(copy, i + dx, j + dy, true), s2 = sampleBilinear(copy, i - dx, j - dy, true);
        auto Y = [](uint32_t p) { return 0.2126f * ((p >> 16) & 255) + 0.7152f * ((p >> 8) & 255) + 0.0722f * (p & 255); };
        // Equal taps leave 0.5, so flat areas turn mid grey: an opaque pixel with no blend gets
        // 255 * 0.5 + 0.5 = 128. The contrast factor C only widens the distance from that grey.
        const float e = clamp01((Y(s1) - Y(s2)) / 255.f * C + 0.5f);
        const uint32_t A = own >> 24;
        // The grey is scaled by alpha because the original channel mixed in below is already
        // premultiplied. The final limit to A keeps the sum valid.
        const float grey = float(A) * e * (1 - B);
        uint32_t out = A << 24;
        for (int sh = 0; sh <= 16; sh += 8)
            out |= std::min(A, uint32_t(float((own >> sh) & 255) * B + grey + 0.5f)) << sh;
        return out;
    });
}

void lensDistortionReference(QImage &img, const QList<double> &v)
{
    const double cx = img.width() * 0.5, cy = img.height() * 0.5;
    // Half the diagonal is the unit of length, so corners lie at distance 1 whatever the shape of
    // the picture. The tiny floor only guards the division for an empty size.
    const double R = std::max(std::hypot(img.width(), img.height()) * 0.5, 1e-9);
    const double k = v[0] / 100 * 0.5, s = std::max(v[1] / 100, 0.5);
    // With no bend and no scaling the mapping is the identity. Returning early leaves the bytes
    // alone instead of sending them through resampling.
    if (k == 0 && s == 1)
        return;
    warp(img, [&](double x, double y, double &sx, double &sy) {
        // The factor grows or shrinks with the squared distance from the centre. For a value of
        // -100 at full scale k is -0.5, so a corner gets a factor of 0.5 and maps to a point
        // halfway to the centre, while the centre itself stays put.
        const double e = (x - cx) / R, f = (y - cy) / R, g = (1 + k * (e * e + f * f)) / s;
        sx = g * e * R + cx, sy = g * f * R + cy;
    }, false);
}

void hueSaturationReference(QImage &img, const QList<double> &v)
{
    const float H = float(v[0]), S = float(v[1] / 100), L = float(v[2] / 100);
    const bool colorize = qRound(v[3]) == 1;
    afx::eachPixel(img, [&](int, int, float &r, float &g, float &b) {
        float h, s, val;
        afx::rgbToHsv(r, g, b, h, s, val);
        float hue, sat;
        // Colourizing drops the pixel's own hue and saturation and keeps only its value. The hue
        // slider's -180 to 180 becomes 0 to 360, and a saturation slider at 0 gives 0.5.
        if (colorize)
            hue = H + 180.f, sat = 0.5f + 0.5f * S;
        else
            hue = h + H, sat = (S + 1.f) * s;
        // fmod keeps the sign of its input, so a turn is added and the remainder taken again: -143
        // becomes 217, and a full 360 becomes 0.
        afx::hsvToRgb(std::fmod(std::fmod(hue, 360.f) + 360.f, 360.f), clamp01(sat), clamp01(val), r, g, b);
        // Negative lightness scales towards black and positive lightness moves towards white, so
        // -1 and 1 give plain black and plain white.
        if (L < 0)
            r *= 1 + L, g *= 1 + L, b *= 1 + L;
        else
            r += (1 - r) * L, g += (1 - g) * L, b += (1 - b) * L;
    });
}

void filmGrainReference(QImage &img, const QList<double> &v, double t)
{
    const float strength = float(v[0] / 100) * 0.35f;
    const float size = float(std::max(v[1], 0.5));
    // Time advances in steps of 1/24 second, so the grain holds still within a step: 1.37 s gives
    // step 32 and an offset of about 553.9. The cap on t bounds the offset for far-off times.
    const float o = float(std::floor(std::min(t, 1e7) * 24) * 17.31);
    afx::eachPixel(img, [&](int x, int y, float &r, float &g, float &b) {
        const float n = afx::valueNoise(float(x) / size + o, float(y) / size - o * 0.6f);
        const float Y = afx::luma(r, g, b);
        // Grain is strongest at middle luma and weakest at the ends: the weight is 1.35 at 0.5 but
        // 0.35 at 0 or 1. All three channels get the same shift, so the grain adds no colour of
        // its own.
        const float d = (4 * Y * (1 - Y) + 0.35f) * (n - 0.5f) * strength;
        r += d, g += d, b += d;
    });
}

void addNoiseReference(QImage &img, const QList<double> &v, double t)
{
    const float amount = float(v[0] / 100);
    const bool color = qRound(v[1]) == 1;
    // Moving noise changes 30 times a second, so 2.5 s is step 75; still noise stays at step 0.
    // The clamp keeps the double inside the range of uint32_t, as converting a larger or negative
    // one would be undefined.
    const uint32_t step = qRound(v[2]) == 1 ? uint32_t(std::clamp(std::round(t * 30), 0.0, 2000000000.0)) : 0u;
    // Unsigned arithmetic wraps by definition, and the fast form has to wrap alike. Step 75 gives
    // 39595 + 7854675 = 7894270; at step 1025257 the product is already far past 2^32.
    const uint32_t s = uint32_t(5) * 7919u + step * 104729u;
    const uint32_t W = uint32_t(img.width());
    afx::eachPixel(img, [&](int x, int y, float &r, float &g, float &b) {
        // Each pixel takes three consecutive numbers, one per channel, so neighbours don't share a
        // hash input. Grey noise uses just the first of the three for every channel.
        const uint32_t n = uint32_t(x) * 3u + uint32_t(y) * W * 3u + s;
        const float nr = afx::hash01(n) - 0.5f;
        const float ng = color ? afx::hash01(n + 1) - 0.5f : nr, nb = color ? afx::hash01(n + 2) - 0.5f : nr;
        r += nr * amount, g += ng * amount, b += nb * amount;
    });
}

void brightnessContrastReference(QImage &img, const QList<double> &v)
{
    const float b = float(v[0] / 255), k = float(v[1] / 100);
    // Contrast is steeper upwards than downwards: 100 gives a factor of 3, while -100 gives 0 and
    // flattens the picture to one level. The pivot is 0.5, and brightness is added after the
    // scaling.
    const float factor = 1 + (k >= 0 ? 2 * k : k);
    afx::eachPixel(img, [&](int, int, float &r, float &g, float &bl) {
        r = (r - 0.5f) * factor + 0.5f + b;
        g = (g - 0.5f) * factor + 0.5f + b;
        bl = (bl - 0.5f) * factor + 0.5f + b;
    });
}

void invertReference(QImage &img, const QList<double> &v)
{
    const int ch = qRound(v[0]);
    const float blend = float(v[1] / 100);
    afx::eachPixel(img, [&](int, int, float &r, float &g, float &b) {
        float ri = 1 - r, gi = 1 - g, bi = 1 - b;
        // All three channels were inverted above, so a single-channel choice puts the other two
        // back. Channel 0 falls through every branch and keeps the full inversion.
        if (ch == 1)
            gi = g, bi = b;
        else if (ch == 2)
            ri = r, bi = b;
        else if (ch == 3)
            ri = r, gi = g;
        else if (ch == 4) {
            // One offset is added to all channels, which flips light and dark but keeps the
            // differences between them. A luma of 0.3 gives an offset of 0.4.
            const float o = 1 - 2 * afx::luma(r, g, b);
            ri = r + o, gi = g + o, bi = b + o;
        }
        // Blend runs back towards the original: 0 is the full inversion and 1 returns the input
        // colour.
        r = ri + (r - ri) * blend, g = gi + (g - gi) * blend, b = bi + (b - bi) * blend;
    });
}

void solarizeReference(QImage &img, const QList<double> &v)
{
    const float level = float(v[0] / 100);
    afx::eachPixel(img, [&](int, int, float &r, float &g, float &b) {
        // The comparison is strict, so at level 0 a channel of exactly 0 stays 0 while everything
        // above it flips. At level 1 no channel within range passes, and the picture keeps its
        // colours.
        if (r > level)
            r = 1 - r;
        if (g > level)
            g = 1 - g;
        if (b > level)
            b = 1 - b;
    });
}

void colourBalanceReference(QImage &img, const QList<double> &v)
{
    float k[9];
    for (int i = 0; i < 9; ++i)
        k[i] = float(v[i] / 100);
    afx::eachPixel(img, [&](int, int, float &r, float &g, float &b) {
        const float Y = afx::luma(r, g, b);
        // The shadow, middle and highlight weights sum to 1, since the middle one is what the two
        // squares leave over. At luma 0.5 they are 0.25, 0.5 and 0.25.
        const float ws = (1 - Y) * (1 - Y), wh = Y * Y, wm = std::max(1 - ws - wh, 0.f);
        // The nine values are three groups of red, green and blue: shadows first, then middle
        // tones, then highlights. Luma is taken before any channel changes, so the order of these
        // three lines does not matter.
        r += 0.35f * (k[0] * ws + k[3] * wm + k[6] * wh);
        g += 0.35f * (k[1] * ws + k[4] * wm + k[7] * wh);
        b += 0.35f * (k[2] * ws + k[5] * wm + k[8] * wh);
    });
}

void vibranceReference(QImage &img, const QList<double> &v)
{
    const float V = float(v[0] / 100), S = float(v[1] / 100);
    afx::eachPixel(img, [&](int, int, float &r, float &g, float &b) {
        const float spread = std::max({r, g, b}) - std::min({r, g, b});
        // Pale pixels get more of V than vivid ones: a grey has spread 0 and takes it whole, a
        // pure primary takes none. The floor at 0 stops strong negative settings from swinging
        // colours to their opposites; there the pixel just turns grey.
        const float k = std::max((1 - spread) * V + 1 + S, 0.f);
        const float Y = afx::luma(r, g, b);
        r = (r - Y) * k + Y, g = (g - Y) * k + Y, b = (b - Y) * k + Y;
    });
}

float wrapped(double h)
{
    // Folds any finite hue into one turn, so -30 becomes 330. An infinite or NaN input makes fmod
    // return NaN, which the next line replaces with 0.
    const float f = std::fmod(std::fmod(float(h), 360.f) + 360.f, 360.f);
    return std::isfinite(f) ? f : 0.f;
}

void duotoneReference(QImage &img, const QList<double> &v)
{
    float sr, sg, sb, hr, hg, hb;
    // The hues pick two end colours, a dark saturated one for shadows and a bright pale one for
    // highlights. They are the same for the whole picture, so they are worked out once, and each
    // pixel's luma then picks a point on the line between them.
    afx::hsvToRgb(wrapped(v[0]), 0.85f, 0.2f, sr, sg, sb);
    afx::hsvToRgb(wrapped(v[1]), 0.35f, 1.0f, hr, hg, hb);
    const float A = float(v[2] / 100);
    afx::eachPixel(img, [&](int, int, float &r, float &g, float &b) {
        const float Y = afx::luma(r, g, b);
        r += (sr + (hr - sr) * Y - r) * A;
        g += (sg + (hg - sg) * Y - g) * A;
        b += (sb + (hb - sb) * Y - b) * A;
    });
}

void photoFilterReference(QImage &img, const QList<double> &v)
{
    float fr, fg, fb;
    afx::hsvToRgb(wrapped(v[0]), 0.9f, 1.0f, fr, fg, fb);
    const float D = float(v[1] / 100);
    const bool keep = qRound(v[2]) == 1;
    afx::eachPixel(img, [&](int, int, float &r, float &g, float &b) {
        const float Y = afx::luma(r, g, b);
        // The filter multiplies the picture by a colour that moves from white to the filter colour
        // as density grows. At density 0.25 a filter channel of 0 still lets 0.75 of the light
        // through.
        float r2 = ((fr - 1) * D + 1) * r, g2 = ((fg - 1) * D + 1) * g, b2 = ((fb - 1) * D + 1) * b;
        if (keep) {
            const float Y2 = afx::luma(r2, g2, b2);
            // Keeping brightness rescales the filtered colour to its old luma. Nearly black
            // results are skipped, as dividing by a luma close to zero would blow up.
            if (Y2 > 0.0001f) {
                const float k = Y / Y2;
                r2 *= k, g2 *= k, b2 *= k;
            }
        }
        r = r2, g = g2, b = b2;
    });
}

void blackWhiteReference(QImage &img, const QList<double> &v)
{
    const float A = float(v[0] / 100), C = float(v[1] / 100);
    afx::eachPixel(img, [&](int, int, float &r, float &g, float &b) {
        // Contrast turns around 0.5, so -100 makes every pixel the same mid grey and 0 leaves the
        // luma as it is.
        const float m = (afx::luma(r, g, b) - 0.5f) * (C + 1) + 0.5f;
        r += (m - r) * A, g += (m - g) * A, b += (m - b) * A;
    });
}

void channelMixerReference(QImage &img, const QList<double> &v)
{
    float k[9];
    for (int i = 0; i < 9; ++i)
        k[i] = float(v[i] / 100);
    afx::eachPixel(img, [&](int, int, float &r, float &g, float &b) {
        // The inputs are saved first because r is overwritten before g and b are computed from it.
        // Each group of three factors builds one output channel.
        const float R = r, G = g, B = b;
        r = k[0] * R + k[1] * G + k[2] * B;
        g = k[3] * R + k[4] * G + k[5] * B;
        b = k[6] * R + k[7] * G + k[8] * B;
    });
}

// Expects k in 0 to 1, which callers ensure with clamp01. It maps 0, 0.5 and 1 to themselves and
// flattens at both ends, so matte edges have no visible corner.
float smoothStep(float k) { return k * k * (3 - 2 * k); }

void chromaKeyReference(QImage &img, const QList<double> &v)
{
    const int W = img.width(), H = img.height();
    float R, G, B;
    // Any choice other than 1, 2 or 3 takes the key colour from the picture itself. That must
    // happen before the first pass below starts changing the pixels.
    const int screen = qRound(v[0]);
    if (screen == 1)
        R = 0.12f, G = 0.72f, B = 0.25f;
    else if (screen == 2)
        R = 0.1f, G = 0.25f, B = 0.8f;
    else if (screen == 3)
        afx::hsvToRgb(wrapped(v[1]), 0.8f, 0.8f, R, G, B);
    else
        borderKeyColor(img, R, G, B);
    const float Yk = 0.7152f * G + 0.2126f * R + 0.0722f * B;
    // The key colour is split into luma and two colour differences with the BT.709 factors, so
    // brightness has no part in the match.
    const float Crk = (R - Yk) / 1.5748f, Cbk = (B - Yk) / 1.8556f;
    // The floor keeps the divisions below finite when the key is nearly grey and has almost no
    // colour direction.
    const float L = std::max(std::sqrt(Crk * Crk + Cbk * Cbk), 0.02f);
    const float ub = Cbk / L, ur = Crk / L;
    const float spill = float(v[4] / 100);
    // Pixels whose share of the key colour reaches hi vanish, and those below lo stay whole.
    // Values of 35 and 25 give hi 0.72 and lo 0.53. The extra 0.04 keeps lo under hi even with
    // zero softness, so the matte's division holds.
    const float hi = 1 - float(v[2] / 100) * 0.8f;
    const float lo = hi - (float(v[3] / 100) * 0.6f + 0.04f);
    std::vector<float> matte(size_t(W) * size_t(H), 0.f);
    img.bits();
    for (int y = 0; y < H; ++y) {
        uint32_t *row = rowOf(img, y);
        float *m = matte.data() + size_t(y) * size_t(W);
        for (int x = 0; x < W; ++x) {
            const uint32_t p = row[x];
            const float a = float(p >> 24) / 255.f;
            float r, g, b;
            afx::unpremultiply(p, r, g, b);
            const float Y = afx::luma(r, g, b), Cb = (b - Y) / 1.8556f, Cr = (r - Y) / 1.5748f;
            // Projects the pixel's colour onto the key direction. The key colour itself measures
            // L, a share of 1, and becomes transparent; a grey measures 0, and an opposite colour
            // is negative.
            const float along = Cb * ub + Cr * ur;
            const float k = clamp01((along / L - lo) / (hi - lo));
            m[x] = (1 - smoothStep(k)) * a;
            // Spill removal takes away only the part that points towards the key, so colours on
            // the other side are untouched. Luma is kept, and green is solved from it after red
            // and blue.
            const float d = std::max(along, 0.f) * spill;
            const float Cb2 = Cb - d * ub, Cr2 = Cr - d * ur;
            const float b2 = Cb2 * 1.8556f + Y, r2 = Cr2 * 1.5748f + Y;
            const float g2 = (Y - 0.2126f * r2 - 0.0722f * b2) / 0.7152f;
            // The original alpha is packed here, not the matte, because the choke may still change
            // the matte. The last pass can then recover the colour from the fuller alpha.
            row[x] = afx::packPremultiplied(r2, g2, b2, a);
        }
    }
    const double ch = v[5];
    // Small choke values skip the blur altogether. For the rest, the matte becomes an opaque grey
    // picture so that the image blur can be reused; with equal channels, reading red back is
    // enough.
    if (std::fabs(ch) >= 0.3) {
        QImage grey(W, H, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < H; ++y) {
            uint32_t *row = rowOf(grey, y);
            for (int x = 0; x < W; ++x) {
                const uint32_t g = uint32_t(matte[size_t(y) * size_t(W) + size_t(x)] * 255.f + 0.5f);
                row[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
            }
        }
        const QImage soft = gaussBlur(grey, std::fabs(ch), std::fabs(ch));
        for (int y = 0; y < H; ++y) {
            const uint32_t *row = rowOf(soft, y);
            for (int x = 0; x < W; ++x) {
                float &m = matte[size_t(y) * size_t(W) + size_t(x)];
                const float u = float((row[x] >> 16) & 255) / 255.f;
                // A positive choke maps blurred values up to 0.5 to zero and takes the minimum, so
                // the matte can only shrink. A negative one maps 0.5 and above to full and takes
                // the maximum, so it can only grow.
                if (ch > 0)
                    m = std::min(smoothStep(clamp01((u - 0.5f) * 2)), m);
                else
                    m = std::max(smoothStep(clamp01(u * 2)), m);
            }
        }
    }
    const bool showMatte = qRound(v[6]) == 1;
    for (int y = 0; y < H; ++y) {
        uint32_t *row = rowOf(img, y);
        const float *m = matte.data() + size_t(y) * size_t(W);
        for (int x = 0; x < W; ++x) {
            if (showMatte) {
                const uint32_t g = uint32_t(m[x] * 255.f + 0.5f);
                row[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
            } else {
                // The matte already contains the source alpha from the first pass, so it replaces
                // alpha here and must not be multiplied by it again.
                float r, g, b;
                afx::unpremultiply(row[x], r, g, b);
                row[x] = afx::packPremultiplied(r, g, b, m[x]);
            }
        }
    }
}

void lumaKeyReference(QImage &img, const QList<double> &v)
{
    const bool light = qRound(v[0]) == 1;
    // The floor on softness prevents a division by zero and leaves a very narrow ramp for a hard
    // key.
    const float thr = float(v[1] / 100), soft = std::max(float(v[2] / 100), 0.005f);
    const int W = img.width();
    img.bits();
    for (int y = 0; y < img.height(); ++y) {
        uint32_t *row = rowOf(img, y);
        for (int x = 0; x < W; ++x) {
            float r, g, b;
            afx::unpremultiply(row[x], r, g, b);
            const float Y = afx::luma(r, g, b);
            // Keying out light pixels runs the ramp downwards, ending at 1 - thr; keying out dark
            // ones runs it upwards from thr. With 15 and 15 in the dark mode, luma up to 0.15
            // vanishes and from 0.30 on it stays whole.
            const float keep = light ? 1 - smoothStep(clamp01((Y - (1 - thr - soft)) / soft))
                                     : smoothStep(clamp01((Y - thr) / soft));
            // The result is scaled by the pixel's own alpha, so the key can only take opacity
            // away.
            row[x] = afx::packPremultiplied(r, g, b, keep * float(row[x] >> 24) / 255.f);
        }
    }
}

void vignetteReference(QImage &img, const QList<double> &v)
{
    const float amount = float(v[0] / 100), size = float(v[1] / 100), roundness = float(v[2] / 100);
    const float feather = std::max(float(v[3] / 100), 0.01f);
    const float W = float(img.width()), H = float(img.height()), aspect = W / std::max(H, 1.f);
    const float ua = std::fabs(amount);
    if (ua == 0)
        return;
    afx::eachPixel(img, [&](int x, int y, float &r, float &g, float &b) {
        // Pixel centres are mapped to -1 to 1 on both axes, which makes the falloff symmetrical
        // for even and odd sizes.
        const float nx = (x + 0.5f) / W * 2 - 1, ny = (y + 0.5f) / H * 2 - 1;
        // At roundness 0 the shape follows the frame as an ellipse. At 1 the x axis is stretched
        // by the aspect ratio, which makes it a true circle in pixels.
        const float gx = ((aspect - 1) * roundness + 1) * nx;
        // The effect starts at size and is complete one feather further out: 45 and 55 give a ramp
        // from 0.45 to 1.0. The floor on feather keeps this division finite.
        const float k = clamp01((std::sqrt(gx * gx + ny * ny) - size) / feather);
        const float u = k * k * (3 - 2 * k) * ua;
        if (amount >= 0)
            r *= 1 - u, g *= 1 - u, b *= 1 - u;
        else
            r += (1 - r) * u, g += (1 - g) * u, b += (1 - b) * u;
    });
}

void drawGlowReference(QPainter &p, QPointF centre, double r, QColor color, double strength, double B)
{
    // The gradient radius is held at 1 or more, but the ellipse below keeps r itself. The end
    // colour is the same hue with zero alpha, so the glow fades out without drifting towards
    // black.
    QRadialGradient grad(centre, std::max(r, 1.0));
    color.setAlphaF(float(std::clamp(strength * B, 0.0, 1.0)));
    grad.setColorAt(0, color);
    color.setAlphaF(0);
    grad.setColorAt(1, color);
    p.setBrush(grad);
    p.drawEllipse(centre, r, r);
}

void lensFlareReference(QImage &img, const QList<double> &v)
{
    const double B = v[2] / 100;
    // Written as a negation so that a NaN brightness returns as well as zero and negative ones.
    if (!(B > 0))
        return;
    const int W = img.width(), H = img.height();
    // The position is a percentage offset from the middle: -25 on both axes puts the light a
    // quarter of the way in from the left and the top.
    const QPointF C(W * v[0] / 100 + W / 2.0, H * v[1] / 100 + H / 2.0);
    const int lens = qRound(v[3]);
    const double m = std::min(W, H);
    const QPointF P(W / 2.0, H / 2.0);
    QImage flare(W, H, QImage::Format_ARGB32_Premultiplied);
    flare.fill(Qt::transparent);
    {
        // The light is painted on a separate transparent layer, and the painter must be gone
        // before combine reads it, hence the inner block. Plus mode makes overlapping glows add
        // up.
        QPainter p(&flare);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        drawGlowReference(p, C, 0.45 * m, QColor(255, 220, 170), 0.55, B);
        drawGlowReference(p, C, 0.08 * m, QColor(255, 255, 255), 1, B);
        QLinearGradient streak(C.x() - m, C.y(), C.x() + m, C.y());
        QColor sc = lens == 1 ? QColor(140, 190, 255) : QColor(255, 210, 160);
        QColor clear = sc;
        clear.setAlphaF(0);
        sc.setAlphaF(float(std::clamp(0.5 * B, 0.0, 1.0)));
        streak.setColorAt(0, clear);
        streak.setColorAt(0.5, sc);
        streak.setColorAt(1, clear);
        p.fillRect(QRectF(C.x() - m, C.y() - 0.006 * m, 2 * m, 0.012 * m), streak);
        // Positions on the line from the light through the picture's centre: 0 would be the light,
        // 1 the centre and 2 the mirrored point. The first ghost falls just short of the centre
        // and the others lie beyond it.
        const double at[6] = {1 - 0.35, 1 + 0.25, 1 + 0.55, 1 + 0.8, 1 + 1.25, 1 + 1.6};
        const QColor colors[6] = {QColor(120, 255, 160), QColor(255, 140, 90), QColor(120, 160, 255),
                                  QColor(255, 220, 120), QColor(200, 120, 255), QColor(120, 220, 255)};
        for (int i = 0; i < 6; ++i) {
            if (lens == 2 && (i % 2) == 1)
                continue;
            // The remainder gives uneven sizes in a fixed pattern: the six factors are 0.03,
            // 0.105, 0.08, 0.055, 0.03 and 0.105 of the shorter side.
            const double factor = ((7 * i) % 4) * 0.025 + 0.03;
            const double rho = factor * m * (lens == 0 ? 1.4 : 1.0);
            drawGlowReference(p, C + (P - C) * at[i], rho, colors[i], 0.35, B);
        }
    }
    combine(img, flare, [](uint32_t p, uint32_t q, int, int) {
        uint32_t a = p >> 24, out = 0;
        for (int sh = 0; sh <= 16; sh += 8) {
            // The light is added byte by byte and stops at 255. Alpha is then raised to the
            // largest channel, so light over a transparent pixel becomes visible and the word
            // stays valid premultiplied.
            const uint32_t v = std::min(255u, ((p >> sh) & 255) + ((q >> sh) & 255));
            a = std::max(a, v);
            out |= v << sh;
        }
        return out | (a << 24);
    });
}

void gridReference(QImage &img, const QList<double> &v)
{
    QColor color = Qt::white;
    const int kind = qRound(v[3]);
    if (kind == 1)
        color = Qt::black;
    else if (kind == 2) {
        float r, g, b;
        afx::hsvToRgb(wrapped(v[4]), 0.8f, 1, r, g, b);
        color = QColor::fromRgbF(r, g, b);
    }
    color.setAlphaF(float(std::clamp(v[2] / 100, 0.0, 1.0)));
    // The floor on spacing also guarantees that the loops below end, as a step of zero would never
    // reach the far edge.
    const double a = std::max(v[0], 2.0), width = std::max(v[1], 0.5);
    const int W = img.width(), H = img.height();
    if (color.alpha() == 0 || W == 0 || H == 0)
        return;
    QPainter p(&img);
    // Source-atop paints lines only as far as the picture is opaque and leaves its alpha
    // unchanged, so transparent areas get no grid.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Starting at the remainder of half the width puts one line exactly through the centre: a
    // width of 100 with spacing 7 starts at 1 and reaches 50. The lines are drawn one by one, so
    // translucent ones blend twice where they cross.
    for (double x = std::fmod(W * 0.5, a); x < W; x += a)
        p.drawLine(QPointF(x, 0), QPointF(x, H));
    for (double y = std::fmod(H * 0.5, a); y < H; y += a)
        p.drawLine(QPointF(0, y), QPointF(W, y));
}

using Reference = void (*)(QImage &, const QList<double> &, double);

// The effects whose reference takes no time.
template<void (*F)(QImage &, const QList<double> &)>
void timeless(QImage &img, const QList<double> &v, double)
{
    // F is a template argument, so each instance is an ordinary function that fits the Reference
    // pointer type and can sit in one table with the two timed references.
    F(img, v);
}

const VideoEffects &effects()
{
    // Built on first use and then shared by every data row, so the effect list is set up once per
    // test run.
    static const VideoEffects list;
    return list;
}

// The values as the effect receives them: clamped to the parameter ranges.
QList<double> clamped(const QString &id, QList<double> values)
{
    // An unknown id gives a null row and the values pass through unchanged; otherwise the shorter
    // of the two lists ends the loop. The references get these clamped values while run() passes
    // the raw ones, so out-of-range cases also check the effect's own clamping.
    const E *row = effects().row(effects().index(id));
    for (qsizetype i = 0; row && i < values.size() && i < row->params.size(); ++i)
        values[i] = afx::clampValue(values[i], row->params.at(i).min, row->params.at(i).max);
    return values;
}

QImage run(const QString &id, const QList<double> &values, QImage img, double t)
{
    // img arrives by value, so the caller decides whether the effect works on shared pixels:
    // passing source shares them, passing source.copy() does not.
    FxEffect fx;
    fx.id = id;
    for (double value : values) {
        Param p;
        p.value = value;
        fx.params.append(p);
    }
    effects().applyVideoEffect(img, fx, 0, t, 1, 5);
    return img;
}

// Random words of every alpha, valid premultiplied or not (channel above alpha).
QImage randomWords(int w, int h, bool valid)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // The seed depends on the size alone, so the same size gives the same words each time. The
    // main test needs this, as it rebuilds the picture to prove that the source was left alone.
    QRandomGenerator rng(uint32_t(w * 31 + h));
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = rng.generate();
            // qPremultiply brings the channels down to alpha or below. The raw words keep channels
            // above alpha, which the fast forms must also handle as the references do.
            row[x] = valid ? qPremultiply(p) : p;
        }
    }
    return img;
}

QImage picture(const QString &kind, int w, int h)
{
    if (kind == QLatin1String("opaque"))
        return effecttest::opaqueScene(w, h);
    if (kind == QLatin1String("translucent"))
        return effecttest::translucentScene(w, h);
    // Every kind other than the two scenes ends here, and only "random" is made valid; "invalid"
    // gets the raw words.
    return randomWords(w, h, kind == QLatin1String("random"));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot with the same name plus _data supplies the
// rows that QFETCH reads, by column name and exact type.
class TestEffectReferenceH11 : public QObject
{
    Q_OBJECT

private slots:
    void sameBytesAsPerPixelCode_data();
    void sameBytesAsPerPixelCode();
    void lensFlareBandsDrawAsOnePicture_data();
    void lensFlareBandsDrawAsOnePicture();
    void gridBandsDrawAsOnePicture_data();
    void gridBandsDrawAsOnePicture();
    void fusedByteScalingRoundsAsTwoSteps();
};

// The AVX-512 runs of addNoise and filmGrain scale a channel value v to its
// byte as the integer part of 255 v + 1/2 fused; the former steps rounded the
// product and then the sum. Both forms only grow with v, so they agree on
// every float when each one steps to the next byte at the same float. Those
// steps lie near (m - 1/2) / 255: a window of floats around each is checked
// whole, its ends included (so no step lies outside it).
void TestEffectReferenceH11::fusedByteScalingRoundsAsTwoSteps()
{
    auto twoSteps = [](float v) {
        // The volatile store forces the product to be rounded to a float before the addition.
        // Without it the compiler could fuse the two steps and the test would compare the fused
        // form with itself.
        volatile float product = v * 255.f;
        return std::clamp(int(product + 0.5f), 0, 255);
    };
    auto fused = [](float v) { return std::clamp(int(std::fma(v, 255.f, 0.5f)), 0, 255); };
    for (int m = 1; m <= 255; ++m) {
        // The byte changes to m near this value; for m = 128 it is 127.5 / 255 = 0.5. The loop
        // then walks 64 floats down to start the window below the step.
        float v = float((m - 0.5) / 255);
        for (int i = 0; i < 64; ++i)
            v = std::nextafter(v, -1.f);
        QCOMPARE(twoSteps(v), m - 1);
        for (int i = 0; i <= 128; ++i, v = std::nextafter(v, 2.f))
            if (twoSteps(v) != fused(v))
                QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3").arg(double(v), 0, 'g', 9).arg(fused(v)).arg(twoSteps(v))));
        // The loop has left v one float past the 129 it compared, so the step to m must have
        // happened inside the window or right at its end.
        QCOMPARE(twoSteps(v), m);
    }
}

void TestEffectReferenceH11::gridBandsDrawAsOnePicture_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bands");
    // Heights and band counts are paired so that many don't divide evenly, such as 360 rows in 7
    // bands or 1001 in 16. With one band the picture is drawn whole, which separates plain drawing
    // errors from errors at the seams.
    for (const QSize &size : {QSize(640, 360), QSize(1920, 1080), QSize(333, 1001)})
        for (const int bands : {1, 7, 16}) {
            QTest::addRow("default %dx%d in %d", size.width(), size.height(), bands)
                << QList<double>{80, 2, 60, 0, 190} << size << bands;
            QTest::addRow("thin %dx%d in %d", size.width(), size.height(), bands)
                << QList<double>{9.3, 0.7, 100, 2, 40} << size << bands;
            QTest::addRow("wide %dx%d in %d", size.width(), size.height(), bands)
                << QList<double>{47, 5.5, 30, 1, 0} << size << bands;
            QTest::addRow("odd widths %dx%d in %d", size.width(), size.height(), bands)
                << QList<double>{13.7, 1.3, 80, 2, 300} << size << bands;
            QTest::addRow("broad %dx%d in %d", size.width(), size.height(), bands)
                << QList<double>{101.1, 17.25, 55, 0, 0} << size << bands;
        }
}

// The lines drawn band by band, shifted by whole rows, equal one drawing of the whole picture.
void TestEffectReferenceH11::gridBandsDrawAsOnePicture()
{
    QFETCH(QList<double>, values);
    QFETCH(QSize, size);
    QFETCH(int, bands);
    const QImage source = effecttest::translucentScene(size.width(), size.height());
    QImage expected = source;
    gridReference(expected, values);
    // The count has to stay in scope for both runs below. The first run gets pixels shared with
    // source and the second gets its own, and both must match the single drawing.
    const afx::ScopedBandCount count(bands);
    QVERIFY(run(QStringLiteral("grid"), values, source, 0) == expected);
    QVERIFY(run(QStringLiteral("grid"), values, source.copy(), 0) == expected);
}

void TestEffectReferenceH11::lensFlareBandsDrawAsOnePicture_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bands");
    for (const QSize &size : {QSize(640, 360), QSize(1280, 720), QSize(333, 1001)})
        for (const int bands : {1, 7, 16}) {
            QTest::addRow("wide %dx%d in %d", size.width(), size.height(), bands)
                << QList<double>{-25, -25, 100, 0} << size << bands;
            // A brightness of 250 drives some glow strengths past 1, for example 0.55 * 2.5 =
            // 1.375, so the clamp on alpha is covered as well.
            QTest::addRow("zoom %dx%d in %d", size.width(), size.height(), bands)
                << QList<double>{37, 12, 250, 1} << size << bands;
        }
}

// The light drawn band by band, shifted by whole rows, equals one drawing of the whole picture.
void TestEffectReferenceH11::lensFlareBandsDrawAsOnePicture()
{
    QFETCH(QList<double>, values);
    QFETCH(QSize, size);
    QFETCH(int, bands);
    const QImage source = effecttest::opaqueScene(size.width(), size.height());
    QImage expected = source;
    lensFlareReference(expected, values);
    const afx::ScopedBandCount count(bands);
    QVERIFY(run(QStringLiteral("lensFlare"), values, source, 0) == expected);
}

void TestEffectReferenceH11::sameBytesAsPerPixelCode_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("t");
    struct Case {
        const char *name;
        const char *id;
        QList<double> values;
        // Cases that leave out the last field run at time 0; only the timed effects need another
        // value.
        double t = 0;
    };
    const QList<Case> cases = {
        {"levels neutral", "levels", {0, 255, 1, 0, 255}},
        {"levels typical", "levels", {20, 230, 1.4, 10, 240}},
        {"levels crossed", "levels", {200, 50, 0.1, 255, 0}},
        {"levels extremes", "levels", {255, 255, 10, 0, 255}},
        {"levels out of range", "levels", {-40, 400, -3, -20, 300}},
        {"exposure neutral", "exposure", {0, 0, 1}},
        {"exposure up", "exposure", {1.7, 0.02, 0.8}},
        {"exposure down", "exposure", {-5, -0.5, 4}},
        {"exposure max", "exposure", {5, 0.5, 0.1}},
        {"exposure beyond", "exposure", {9, 2, 0}},
        {"findEdges dark", "findEdges", {0, 0}},
        {"findEdges light blended", "findEdges", {1, 37}},
        {"findEdges full blend", "findEdges", {1, 100}},
        {"emboss default", "emboss", {45, 2, 150, 0}},
        {"emboss level", "emboss", {0, 1, 100, 30}},
        {"emboss steep far", "emboss", {137, 10, 500, 100}},
        {"emboss fine", "emboss", {290.5, 0.5, 0, 50}},
        {"emboss full turn", "emboss", {360, 3.3, 250, 0}},
        // Rows far apart, and a top edge that holds row 0 for many rows.
        {"emboss far shown", "emboss", {121, 9.4, 220, 15}},
        // Half-pixel taps: many mixes fall on a rounding step exactly.
        {"emboss half steps", "emboss", {0, 0.5, 150, 0}},
        {"emboss half steps down", "emboss", {270, 0.5, 500, 40}},
        {"lensDistortion default", "lensDistortion", {-30, 100}},
        {"addNoise default", "addNoise", {15, 1, 1}, 2.5},
        {"addNoise grey still", "addNoise", {100, 0, 0}, 7},
        {"addNoise colour still", "addNoise", {60, 1, 0}, 0},
        // The hashed numbers run past 2^32 and wrap.
        {"addNoise moving late", "addNoise", {35, 1, 1}, 34175.2334},
        {"filmGrain default", "filmGrain", {30, 1.5}, 0},
        {"filmGrain later", "filmGrain", {100, 0.5}, 1.37},
        {"filmGrain coarse", "filmGrain", {64, 10}, 41.2},
        {"filmGrain far", "filmGrain", {100, 3.7}, 1e9},
        {"filmGrain none", "filmGrain", {0, 2}, 3},
        // Columns run past the far-off limit, where the cell wraps to 0.
        {"filmGrain wrapping", "filmGrain", {80, 0.5}, 4814170.84},
        {"hueSaturation neutral", "hueSaturation", {0, 0, 0, 0}},
        {"hueSaturation turned", "hueSaturation", {37, 25, -20, 0}},
        {"hueSaturation back", "hueSaturation", {-180, -100, 100, 0}},
        {"hueSaturation forward", "hueSaturation", {180, 100, -100, 0}},
        {"hueSaturation odd", "hueSaturation", {-93.7, 61, 45, 0}},
        {"hueSaturation colourize", "hueSaturation", {120, -40, 10, 1}},
        {"hueSaturation colourize back", "hueSaturation", {-180, 100, -70, 1}},
        {"brightnessContrast neutral", "brightnessContrast", {0, 0}},
        {"brightnessContrast up", "brightnessContrast", {20, 20}},
        {"brightnessContrast down", "brightnessContrast", {-150, -100}},
        {"brightnessContrast odd", "brightnessContrast", {77.3, 61.9}},
        {"invert colour", "invert", {0, 0}},
        {"invert red blended", "invert", {1, 30}},
        {"invert green", "invert", {2, 0}},
        {"invert blue half", "invert", {3, 50}},
        {"invert brightness", "invert", {4, 12}},
        {"solarize default", "solarize", {50}},
        {"solarize none", "solarize", {100}},
        {"solarize all", "solarize", {0}},
        {"colourBalance neutral", "colourBalance", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"colourBalance mixed", "colourBalance", {20, 0, -30, 0, 20, 0, 100, -100, 45}},
        {"vibrance default", "vibrance", {30, 0}},
        {"vibrance both", "vibrance", {-100, 100}},
        {"vibrance none", "vibrance", {0, -100}},
        {"duotone default", "duotone", {230, 40, 100}},
        {"duotone half", "duotone", {17, 300, 50}},
        {"photoFilter default", "photoFilter", {35, 25, 1}},
        {"photoFilter plain", "photoFilter", {200, 100, 0}},
        {"photoFilter none", "photoFilter", {0, 0, 1}},
        {"blackWhite default", "blackWhite", {100, 10}},
        {"blackWhite half", "blackWhite", {50, -100}},
        {"channelMixer neutral", "channelMixer", {100, 0, 0, 0, 100, 0, 0, 0, 100}},
        {"channelMixer mixed", "channelMixer", {80, 20, 0, -50, 150, 30, 200, -200, 10}},
        {"hueSaturation near full turn", "hueSaturation", {179.99, 3, 0, 0}},
        {"hueSaturation colourize top", "hueSaturation", {180, 0, 0, 1}},
        {"chromaKey found", "chromaKey", {0, 120, 35, 25, 70, 0, 0}},
        {"chromaKey green", "chromaKey", {1, 120, 35, 25, 70, 0, 0}},
        {"chromaKey blue matte", "chromaKey", {2, 120, 80, 5, 0, 0, 1}},
        {"chromaKey hue", "chromaKey", {3, 300, 10, 100, 100, 0, 0}},
        {"chromaKey choked", "chromaKey", {1, 120, 35, 25, 70, 2, 0}},
        {"chromaKey spread matte", "chromaKey", {1, 120, 35, 25, 70, -1.5, 1}},
        // A hue screen, no spill taken out, a wide choke.
        {"chromaKey hue choked", "chromaKey", {3, 200, 60, 40, 0, 3.5, 0}},
        {"lumaKey default", "lumaKey", {0, 15, 15}},
        {"lumaKey light", "lumaKey", {1, 40, 0}},
        {"lumaKey hard", "lumaKey", {0, 100, 100}},
        {"lumaKey light soft", "lumaKey", {1, 30, 45}},
        {"vignette default", "vignette", {50, 45, 60, 55}},
        {"vignette lighten", "vignette", {-100, 10, 0, 1}},
        {"vignette round", "vignette", {73, 100, 100, 100}},
        {"lensFlare default", "lensFlare", {-25, -25, 100, 0}},
        {"lensFlare zoom bright", "lensFlare", {30, -10, 300, 1}},
        {"lensFlare prime", "lensFlare", {0, 40, 60, 2}},
        {"grid default", "grid", {80, 2, 60, 0, 190}},
        {"grid fine black", "grid", {7, 0.5, 100, 1, 0}},
        {"grid thin hue", "grid", {13, 1, 35, 2, 300}},
        {"grid odd", "grid", {31.7, 1.3, 80, 0, 0}},
        {"grid wide", "grid", {50, 7.5, 45, 2, 20}},
        {"lensDistortion barrel small", "lensDistortion", {-100, 50}},
        {"lensDistortion pincushion large", "lensDistortion", {100, 150}},
        {"lensDistortion scale only", "lensDistortion", {0, 73}},
        {"lensDistortion neutral", "lensDistortion", {0, 100}},
    };
    // These sizes reach the ends of rows and the borders: 1x1 is all border, widths of 63 and 1921
    // leave 3 and 1 pixels after groups of four, and 7 leaves 3. Every case runs on each size with
    // each of the four picture kinds, which makes 20 rows.
    const QList<QSize> sizes = {{1, 1}, {63, 64}, {1921, 7}, {96, 80}, {7, 300}};
    for (const Case &c : cases)
        for (const char *kind : {"opaque", "translucent", "random", "invalid"})
            for (const QSize &s : sizes)
                QTest::addRow("%s %s %dx%d", c.name, kind, s.width(), s.height())
                    << QString::fromLatin1(c.id) << c.values << QString::fromLatin1(kind) << s << c.t;
}

void TestEffectReferenceH11::sameBytesAsPerPixelCode()
{
    QFETCH(QString, id);
    QFETCH(QList<double>, values);
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(double, t);
    const QHash<QString, Reference> references = {
        {QStringLiteral("levels"), timeless<levelsReference>},
        {QStringLiteral("exposure"), timeless<exposureReference>},
        {QStringLiteral("findEdges"), timeless<findEdgesReference>},
        {QStringLiteral("emboss"), timeless<embossReference>},
        {QStringLiteral("lensDistortion"), timeless<lensDistortionReference>},
        {QStringLiteral("hueSaturation"), timeless<hueSaturationReference>},
        {QStringLiteral("filmGrain"), filmGrainReference},
        {QStringLiteral("addNoise"), addNoiseReference},
        {QStringLiteral("brightnessContrast"), timeless<brightnessContrastReference>},
        {QStringLiteral("invert"), timeless<invertReference>},
        {QStringLiteral("solarize"), timeless<solarizeReference>},
        {QStringLiteral("colourBalance"), timeless<colourBalanceReference>},
        {QStringLiteral("vibrance"), timeless<vibranceReference>},
        {QStringLiteral("duotone"), timeless<duotoneReference>},
        {QStringLiteral("photoFilter"), timeless<photoFilterReference>},
        {QStringLiteral("blackWhite"), timeless<blackWhiteReference>},
        {QStringLiteral("channelMixer"), timeless<channelMixerReference>},
        {QStringLiteral("chromaKey"), timeless<chromaKeyReference>},
        {QStringLiteral("lumaKey"), timeless<lumaKeyReference>},
        {QStringLiteral("vignette"), timeless<vignetteReference>},
        {QStringLiteral("lensFlare"), timeless<lensFlareReference>},
        {QStringLiteral("grid"), timeless<gridReference>},
    };
    // An id without an entry yields a null pointer, and the check below fails the row before the
    // call. A new case therefore needs its reference added to this table.
    const Reference reference = references.value(id);
    QVERIFY(reference);
    const QImage source = picture(kind, size.width(), size.height());
    // expected shares its pixels with source until the reference writes to it, so source is still
    // intact when the effect runs.
    QImage expected = source;
    reference(expected, clamped(id, values), t);
    const QImage got = run(id, values, source, t);
    QCOMPARE(got.size(), expected.size());
    // The picture shared its pixels with source: they stay as they were, and
    // a picture of its own gets the same bytes in place.
    QVERIFY(source == picture(kind, size.width(), size.height()));
    QVERIFY(run(id, values, source.copy(), t) == got);
    {
        // The baseline form of the four-pixel loops writes the same bytes as the wider one.
        const fast::ScopedPlainVectors plain;
        // The vector choice is limited by the scoped object, so this run has to stay inside the
        // same block. Comparing with got rather than expected keeps a mismatch between the forms
        // apart from one against the reference.
        QVERIFY(run(id, values, source, t) == got);
    }
    {
        // So does the AVX2 form where an AVX-512 one exists.
        const fast::ScopedNarrowVectors narrow;
        QVERIFY(run(id, values, source, t) == got);
    }
    // The words are compared one at a time, so a failure names the first differing pixel and both
    // values in hex. The size check above keeps the row pointers in range.
    for (int y = 0; y < got.height(); ++y) {
        const auto *g = reinterpret_cast<const uint32_t *>(got.constScanLine(y));
        const auto *e = reinterpret_cast<const uint32_t *>(expected.constScanLine(y));
        for (int x = 0; x < got.width(); ++x)
            if (g[x] != e[x])
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(g[x], 8, 16, QLatin1Char('0'))
                                     .arg(e[x], 8, 16, QLatin1Char('0'))));
    }
}

// The guiless main creates a QCoreApplication, so no display is needed; painting shapes on a
// QImage works without one. The moc include after it is required because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestEffectReferenceH11)
#include "tst_coloreffectsreference.moc"
