/*
 * Applies a clip's look to one picture: applyLooks() reads the animated parameters at time t and
 * runs the stages in a fixed order, from lens and grading through blur and the stylising effects
 * to the key. The stages work on RGB32, so the format is restored after steps that may change it,
 * and the key comes last because it brings in alpha. Pixel loops go through inBands(), and the
 * random-looking effects hash frame and position instead of keeping state, so a frame comes out
 * the same whatever the threads do.
 */
#include "editor/render/looks.h"

#include "common/bands.h"
#include "common/sceneeffects.h"
#include "editor/render/keys.h"
#include "editor/render/lookblur.h"
#include "editor/render/lookrows.h"
#include "editor/render/lut.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace editor {

void inBands(int lines, const std::function<void(int, int)> &body)
{
    if (lines <= 0)
        return;
    // Below this a band's work is smaller than handing it to the pool.
    if (lines < 64) {
        body(0, lines);
        return;
    }
    bands::run(lines, bands::idealBandCount(), body);
}

// One set of hooks for the whole process. Any of them may be empty, so applyLooks() tests each
// before calling it.
GradeStages &gradeStages()
{
    static GradeStages stages;
    return stages;
}

// Scatters the bits so that neighbouring inputs give unrelated values. Unsigned arithmetic wraps,
// so the same input gives the same output on every machine.
uint32_t lookMix(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return v;
}

namespace {

// A picture already in RGB32 is returned sharing its pixels, so this costs nothing in the usual
// case.
QImage asRgb32(const QImage &picture)
{
    return picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

void keepRgb32(QImage &picture)
{
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
}

inline const QRgb *row(const QImage &image, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y));
}

inline int clamp255(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

} // namespace

QImage blurred(const QImage &picture, int radius)
{
    const QImage source = asRgb32(picture);
    if (radius <= 0 || source.isNull())
        return source;
    // The radius is halved into a box half width of at least 1: radius 2 or 3 gives 1, radius 12
    // gives 6. Three rounds then spread it wider than one box would.
    return boxBlurRounds(source, std::max(radius / 2, 1), 3, &inBands);
}

void sharpen(QImage &picture, double amount)
{
    keepRgb32(picture);
    if (picture.isNull())
        return;
    // Taken from the whole picture before any row is changed; otherwise later rows would be
    // compared with sharpened neighbours.
    const QImage b = blurred(picture, 2);
    // Strength in 1/256: amount 50 gives 384, or 1.5 times the difference. A value of 200 whose
    // blurred value is 180 becomes 230.
    const int k = int(amount * 3 * 256 / 100);
    const int w = picture.width();
    const PixelRows out(picture);
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb *p = out[y];
            const QRgb *q = row(b, y);
            for (int x = 0; x < w; ++x) {
                const int r = qRed(p[x]), g = qGreen(p[x]), bl = qBlue(p[x]);
                p[x] = qRgb(clamp255(r + ((k * (r - qRed(q[x]))) >> 8)), clamp255(g + ((k * (g - qGreen(q[x]))) >> 8)),
                            clamp255(bl + ((k * (bl - qBlue(q[x]))) >> 8)));
            }
        }
    });
}

void glow(QImage &picture, double amount, double scale)
{
    keepRgb32(picture);
    if (picture.isNull())
        return;
    const int w = picture.width(), h = picture.height();
    const int sw = std::max(qRound(w * 0.25), 1), sh = std::max(qRound(h * 0.25), 1);

    // The bright parts (luma above 170, the rest black) averaged down to a
    // quarter size in one pass, without a full-size bright copy.
    std::vector<int> xs(size_t(sw) + 1), ys(size_t(sh) + 1);
    for (int i = 0; i <= sw; ++i)
        xs[size_t(i)] = int(qint64(i) * w / sw);
    for (int j = 0; j <= sh; ++j)
        ys[size_t(j)] = int(qint64(j) * h / sh);
    QImage small(sw, sh, QImage::Format_RGB32);
    const PixelRows smallRows(small);
    inBands(sh, [&](int j0, int j1) {
        std::vector<uint32_t> sums(size_t(sw) * 3);
        for (int j = j0; j < j1; ++j) {
            std::fill(sums.begin(), sums.end(), 0u);
            for (int y = ys[size_t(j)]; y < ys[size_t(j) + 1]; ++y) {
                const QRgb *p = row(std::as_const(picture), y);
                for (int i = 0; i < sw; ++i) {
                    uint32_t *sum = &sums[size_t(i) * 3];
                    for (int x = xs[size_t(i)]; x < xs[size_t(i) + 1]; ++x) {
                        const QRgb v = p[x];
                        // Dark pixels add nothing to the sum but still count in n below, so a lone
                        // bright pixel gives a faint glow and a full cell a strong one.
                        if (((77 * qRed(v) + 150 * qGreen(v) + 29 * qBlue(v)) >> 8) > 170) {
                            sum[0] += uint32_t(qRed(v));
                            sum[1] += uint32_t(qGreen(v));
                            sum[2] += uint32_t(qBlue(v));
                        }
                    }
                }
            }
            const int rowsIn = ys[size_t(j) + 1] - ys[size_t(j)];
            QRgb *o = smallRows[j];
            for (int i = 0; i < sw; ++i) {
                const uint32_t n = uint32_t(std::max(rowsIn * (xs[size_t(i) + 1] - xs[size_t(i)]), 1));
                const uint32_t *sum = &sums[size_t(i) * 3];
                o[i] = qRgb(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
            }
        }
    });
    // The radius applies to the quarter-size picture, so it reaches about four times as far in the
    // full one.
    int r = int(scale * 12);
    if (r < 3)
        r = 2;
    // This replaces the buffer smallRows points into, so those row pointers must not be used from
    // here on.
    small = blurred(small, r);

    // Scaled back up bilinearly (pixel centres aligned) and added in the same pass.
    struct Tap
    {
        int i0, i1, f; // f in 1/256
    };
    const auto taps = [](int out, int in) {
        std::vector<Tap> t(static_cast<size_t>(out));
        for (int x = 0; x < out; ++x) {
            // Going from 2 to 8 pixels, position 3 maps to 0.375, which blends pixels 0 and 1 with
            // f = 96. Positions before the first centre get f = 0, and past the last one i0 and i1
            // are the same pixel, so the edge value is repeated.
            const double s = (x + 0.5) * in / out - 0.5;
            const int i0 = std::clamp(int(std::floor(s)), 0, in - 1);
            const int f = s <= 0 ? 0 : std::clamp(int(std::lround((s - i0) * 256)), 0, 256);
            t[size_t(x)] = {i0, std::min(i0 + 1, in - 1), f};
        }
        return t;
    };
    const std::vector<Tap> tx = taps(w, sw), ty = taps(h, sh);
    // Amount 40 gives 256, which adds the glow at full strength; the sums below stop at 255.
    const int s = int(amount * 2.5 * 256 / 100);
    const PixelRows out(picture);
    inBands(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb *p = out[y];
            const Tap &vy = ty[size_t(y)];
            const QRgb *a = row(std::as_const(small), vy.i0);
            const QRgb *b = row(std::as_const(small), vy.i1);
            for (int x = 0; x < w; ++x) {
                const Tap &vx = tx[size_t(x)];
                const auto big = [&](int shift) {
                    const auto ch = [shift](QRgb v) { return int((v >> shift) & 0xFF); };
                    const int top = ch(a[vx.i0]) * (256 - vx.f) + ch(a[vx.i1]) * vx.f;
                    const int bottom = ch(b[vx.i0]) * (256 - vx.f) + ch(b[vx.i1]) * vx.f;
                    // Two weights of 8 bits each were multiplied in, hence the shift by 16; the
                    // largest value, 255 x 65536, fits an int.
                    return (top * (256 - vy.f) + bottom * vy.f) >> 16;
                };
                p[x] = qRgb(std::min(qRed(p[x]) + ((s * big(16)) >> 8), 255),
                            std::min(qGreen(p[x]) + ((s * big(8)) >> 8), 255),
                            std::min(qBlue(p[x]) + ((s * big(0)) >> 8), 255));
            }
        }
    });
}

void mosaic(QImage &picture, double amount, double scale)
{
    if (picture.isNull())
        return;
    // The block size is at least 2 pixels: amount 50 at scale 1 gives 40.
    const int e = std::max(int(amount * 0.8 * scale), 2);
    const int w = picture.width(), h = picture.height();
    // The smooth reduction averages each block to one pixel, and the fast enlargement repeats it
    // as a flat square. Rounding the counts up keeps at least one block each way: 1920x1080 with
    // blocks of 40 becomes 48x27.
    const QImage small =
        picture.scaled((w + e - 1) / e, (h + e - 1) / e, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture = asRgb32(small.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void glitch(QImage &picture, double amount, int frame, double scale)
{
    keepRgb32(picture);
    if (picture.isNull())
        return;
    // Rows are shifted sideways, so they must be read from a copy while being written.
    const QImage copy = picture.copy();
    const int w = picture.width(), h = picture.height();
    // The offset between the colours is at least 1 pixel: amount 20 at scale 1 gives 6.
    const int f = 1 - int(-0.25 * amount * scale);
    const uint32_t seed = lookMix(uint32_t(frame) + 977u);
    const int band = std::max(h / 24, 2);
    const uint32_t span = uint32_t(2 * w / 10 + 1);
    const PixelRows out(picture);
    inBands(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            // All rows of one stripe hash to the same value and move together, even when two bands
            // share the stripe.
            const uint32_t v = lookMix(seed + uint32_t(y / band));
            // The amount sets how many stripes move: at 40 those whose value modulo 100 is below
            // 14 do. At width 1920 the shift lies between -192 and 192.
            const int shift = 0.35 * amount > double(v % 100u) ? int(v % span) - w / 10 : 0;
            const QRgb *s = row(copy, y);
            QRgb *o = out[y];
            for (int x = 0; x < w; ++x) {
                const int i = std::clamp(x - shift, 0, w - 1);
                // Red is taken from the left and blue from the right of the green position, with
                // the edge pixel repeated beyond the border.
                o[x] = qRgb(qRed(s[std::clamp(i - f, 0, w - 1)]), qGreen(s[i]), qBlue(s[std::clamp(i + f, 0, w - 1)]));
            }
        }
    });
}

void grain(QImage &picture, double amount, int64_t frame)
{
    keepRgb32(picture);
    // The largest change per pixel: amount 50 gives 30, so noise runs from -30 to 30. Amounts too
    // small to reach 1 leave the pixels alone.
    const int a = int(amount * 0.6);
    if (picture.isNull() || a <= 0)
        return;
    const uint32_t seed = lookMix(uint32_t(frame) * 0x9E3779B1u);
    const uint32_t span = uint32_t(2 * a + 1);
    const int w = picture.width();
    const PixelRows out(picture);
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb *p = out[y];
            const uint32_t ry = uint32_t(y) * 7919u;
            for (int x = 0; x < w; ++x) {
                const int n = int(lookMix((ry + uint32_t(x) * 104729u) ^ seed) % span) - a;
                // One noise value goes to all three channels, so the grain alters brightness and
                // not hue, except where a channel hits 0 or 255.
                p[x] = qRgb(clamp255(qRed(p[x]) + n), clamp255(qGreen(p[x]) + n), clamp255(qBlue(p[x]) + n));
            }
        }
    });
}

void applyLooks(QImage &picture, const Animation &fx, double t, double scale)
{
    // A neutral look returns before the format conversion, so the picture then keeps its format.
    if (picture.isNull() || fx.isColorNeutralAt(t))
        return;
    const auto at = [&](int id) { return fx.param(id).valueAt(t); };
    keepRgb32(picture);

    // Lens correction runs before grading, so position-dependent effects such as the vignette are
    // laid over the corrected picture and are not bent with it.
    const double distortion = at(LensDistort), fringe = at(LensChroma);
    if (distortion != 0 || fringe != 0)
        lensCorrect(picture, distortion, fringe, scale);

    const GradeStages &grade = gradeStages();
    if (grade.gradeInput) {
        grade.gradeInput(picture, fx, t);
        // The hooks may leave another format behind, while the code that follows works on RGB32.
        keepRgb32(picture);
    }

    if (!fx.lut.isEmpty()) {
        const auto table = readCubeLut(fx.lut);
        const double amount = at(LutAmount);
        // A table that could not be read is passed over and the rest of the look still applies.
        // Amount 100 becomes a weight of 1.
        if (table->error.isEmpty() && amount > 0)
            applyLut(picture, *table, amount / 100);
    }

    SceneEffects effects;
    effects.brightness = int(std::lround(at(Brightness)));
    effects.contrast = int(std::lround(at(Contrast)));
    effects.saturation = int(std::lround(at(Saturation)));
    effects.temperature = int(std::lround(at(Temperature)));
    effects.vignette = int(std::lround(at(Vignette)));
    effects.lift = {at(LiftR), at(LiftG), at(LiftB)};
    effects.gamma = {at(GammaR), at(GammaG), at(GammaB)};
    effects.gain = {at(GainR), at(GainG), at(GainB)};
    effects.hue = int(std::lround(at(Hue)));
    EffectsEngine::apply(picture, effects);
    keepRgb32(picture);

    if (grade.gradeFinish) {
        grade.gradeFinish(picture, fx, t);
        keepRgb32(picture);
    }
    if (!fx.nodes.isEmpty() && grade.applyNodeGrade) {
        grade.applyNodeGrade(picture, fx.nodes);
        keepRgb32(picture);
    }

    // Glitch and grain are seeded with the whole part of t, so drawing the same frame again
    // repeats the same pattern.
    const int frame = int(t);
    // The radius follows the output scale, so a reduced preview looks as soft as the full picture.
    // Any positive amount blurs by at least 1.
    if (const double b = at(Blur); b > 0)
        picture = blurred(picture, std::max(int(std::lround(b * 0.5 * scale)), 1));
    if (const double s = at(Sharpen); s > 0)
        sharpen(picture, s);
    if (const double g = at(Glow); g > 0)
        glow(picture, g, scale);
    if (const double m = at(Mosaic); m > 0)
        mosaic(picture, m, scale);
    if (const double g = at(Glitch); g > 0)
        glitch(picture, g, frame, scale);
    if (const double g = at(Grain); g > 0)
        grain(picture, g, frame);

    // Keys come last because effects such as sharpen() and grain() turn the picture back into
    // RGB32, which would lose the transparency.
    if (fx.keyOn) {
        const double tolerance = at(KeyTolerance), softness = at(KeySoftness);
        switch (fx.keyMode) {
        case 1:
            // The border colour is measured after all the looks, so it matches the pixels it is
            // compared with.
            colorKey(picture, edgeColor(picture), tolerance, softness);
            break;
        case 2:
            lumaKey(picture, true, tolerance, softness);
            break;
        case 3:
            lumaKey(picture, false, tolerance, softness);
            break;
        default:
            chromaKey(picture, fx.keyColor, tolerance, softness, at(KeySpill));
            break;
        }
    }
}

} // namespace editor
