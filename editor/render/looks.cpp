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

GradeStages &gradeStages()
{
    static GradeStages stages;
    return stages;
}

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
    QImage out = asRgb32(picture);
    if (radius <= 0 || out.isNull())
        return out;
    out.detach();
    boxBlurRounds(out, std::max(radius / 2, 1), 3, &inBands);
    return out;
}

void sharpen(QImage &picture, double amount)
{
    keepRgb32(picture);
    if (picture.isNull())
        return;
    const QImage b = blurred(picture, 2);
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
    QImage bright(w, h, QImage::Format_RGB32);
    const PixelRows brightRows(bright);
    inBands(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const QRgb *p = row(std::as_const(picture), y);
            QRgb *o = brightRows[y];
            for (int x = 0; x < w; ++x) {
                const QRgb v = p[x];
                o[x] = ((77 * qRed(v) + 150 * qGreen(v) + 29 * qBlue(v)) >> 8) > 170 ? (v | 0xFF000000u) : 0xFF000000u;
            }
        }
    });
    QImage small = bright.scaled(std::max(qRound(w * 0.25), 1), std::max(qRound(h * 0.25), 1), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    int r = int(scale * 12);
    if (r < 3)
        r = 2;
    small = blurred(small, r);
    const QImage big = asRgb32(small.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const int s = int(amount * 2.5 * 256 / 100);
    const PixelRows out(picture);
    inBands(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb *p = out[y];
            const QRgb *q = row(big, y);
            for (int x = 0; x < w; ++x)
                p[x] = qRgb(std::min(qRed(p[x]) + ((s * qRed(q[x])) >> 8), 255),
                            std::min(qGreen(p[x]) + ((s * qGreen(q[x])) >> 8), 255),
                            std::min(qBlue(p[x]) + ((s * qBlue(q[x])) >> 8), 255));
        }
    });
}

void mosaic(QImage &picture, double amount, double scale)
{
    if (picture.isNull())
        return;
    const int e = std::max(int(amount * 0.8 * scale), 2);
    const int w = picture.width(), h = picture.height();
    const QImage small =
        picture.scaled((w + e - 1) / e, (h + e - 1) / e, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture = asRgb32(small.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void glitch(QImage &picture, double amount, int frame, double scale)
{
    keepRgb32(picture);
    if (picture.isNull())
        return;
    const QImage copy = picture.copy();
    const int w = picture.width(), h = picture.height();
    const int f = 1 - int(-0.25 * amount * scale);
    const uint32_t seed = lookMix(uint32_t(frame) + 977u);
    const int band = std::max(h / 24, 2);
    const uint32_t span = uint32_t(2 * w / 10 + 1);
    const PixelRows out(picture);
    inBands(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t v = lookMix(seed + uint32_t(y / band));
            const int shift = 0.35 * amount > double(v % 100u) ? int(v % span) - w / 10 : 0;
            const QRgb *s = row(copy, y);
            QRgb *o = out[y];
            for (int x = 0; x < w; ++x) {
                const int i = std::clamp(x - shift, 0, w - 1);
                o[x] = qRgb(qRed(s[std::clamp(i - f, 0, w - 1)]), qGreen(s[i]), qBlue(s[std::clamp(i + f, 0, w - 1)]));
            }
        }
    });
}

void grain(QImage &picture, double amount, int64_t frame)
{
    keepRgb32(picture);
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
                p[x] = qRgb(clamp255(qRed(p[x]) + n), clamp255(qGreen(p[x]) + n), clamp255(qBlue(p[x]) + n));
            }
        }
    });
}

void applyLooks(QImage &picture, const Animation &fx, double t, double scale)
{
    if (picture.isNull() || fx.isColourNeutralAt(t))
        return;
    const auto at = [&](int id) { return fx.param(id).valueAt(t); };
    keepRgb32(picture);

    const double distortion = at(LensDistort), fringe = at(LensChroma);
    if (distortion != 0 || fringe != 0)
        lensCorrect(picture, distortion, fringe, scale);

    const GradeStages &grade = gradeStages();
    if (grade.gradeInput) {
        grade.gradeInput(picture, fx, t);
        keepRgb32(picture);
    }

    if (!fx.lut.isEmpty()) {
        const auto table = readCubeLut(fx.lut);
        const double amount = at(LutAmount);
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

    const int frame = int(t);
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

    if (fx.keyOn) {
        const double tolerance = at(KeyTolerance), softness = at(KeySoftness);
        switch (fx.keyMode) {
        case 1:
            colourKey(picture, edgeColour(picture), tolerance, softness);
            break;
        case 2:
            lumaKey(picture, true, tolerance, softness);
            break;
        case 3:
            lumaKey(picture, false, tolerance, softness);
            break;
        default:
            chromaKey(picture, fx.keyColour, tolerance, softness, at(KeySpill));
            break;
        }
    }
}

} // namespace editor
