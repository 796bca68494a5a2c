/*
 * Turns colours or brightness into alpha, rewriting the picture in place as premultiplied ARGB.
 * Each key measures a pixel's distance from what is to vanish and maps it through two limits:
 * clear up to the lower, opaque from the upper, a linear slope between. The chroma key compares Cb
 * and Cr alone and can also pull the key's tint out of what remains, while the other two share
 * keyByAlpha(). edgeColor() finds a background colour that can be given to colorKey().
 */
#include "editor/render/keys.h"

#include "editor/render/lookrows.h"
#include "editor/render/looks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace editor {
namespace {

// Opaque RGB32 pixels already are premultiplied ARGB (alpha 0xFF), so that
// picture only changes its label instead of being copied.
void toPremultiplied(QImage &picture)
{
    if (picture.format() == QImage::Format_ARGB32_Premultiplied)
        return;
    if (picture.format() == QImage::Format_RGB32 && picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied))
        return;
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Premultiplies, rounding down, so no channel exceeds the alpha: 200 at alpha 128 becomes 100.
inline QRgb keyed(int a, int r, int g, int b)
{
    return qRgba(a * r / 255, a * g / 255, a * b / 255, a);
}

// Alpha rising from 0 at lo to 255 at hi.
inline int ramp(double v, double lo, double hi)
{
    if (v <= lo)
        return 0;
    if (v >= hi)
        return 255;
    return int(std::lround((v - lo) * 255 / (hi - lo)));
}

// Runs f(r, g, b) -> alpha over every pixel and stores it premultiplied.
template <typename F>
void keyByAlpha(QImage &picture, F alphaOf)
{
    toPremultiplied(picture);
    eachPixel(picture, [&](QRgb v) {
        const int r = qRed(v), g = qGreen(v), b = qBlue(v);
        return keyed(alphaOf(r, g, b), r, g, b);
    });
}

} // namespace

int chromaCb(int r, int g, int b)
{
    // The weights sum to 0, so any grey gives 0; pure green gives -85 here and -107 in chromaCr().
    return (128 * b - 85 * g - 43 * r) >> 8;
}

int chromaCr(int r, int g, int b)
{
    return (128 * r - 107 * g - 21 * b) >> 8;
}

void chromaKey(QImage &picture, const QColor &key, double tolerance, double softness, double spill)
{
    toPremultiplied(picture);
    const int kr = key.red(), kg = key.green(), kb = key.blue();
    const int keyCb = chromaCb(kr, kg, kb), keyCr = chromaCr(kr, kg, kb);
    const double inner = 0.8 * tolerance;
    // The slope is at least 1 wide, which keeps the division below away from 0. Tolerance 40 and
    // softness 40 give inner 32 and outer 56, so a chroma distance of 50 gets alpha 191.
    const double outer = std::max((0.5 * inner + 8) * softness / 40, 1.0) + inner;
    const long innerSq = std::lround(inner * inner), outerSq = std::lround(outer * outer);
    // 0 red, 1 green, 2 blue.
    const int dominant = (kg >= kr && kg >= kb) ? 1 : (kb >= kr ? 2 : 0);
    const int p = int(spill * 256 / 100);
    eachPixel(picture, [&](QRgb v) -> QRgb {
        int c[3] = {qRed(v), qGreen(v), qBlue(v)};
        const long dCb = chromaCb(c[0], c[1], c[2]) - keyCb, dCr = chromaCr(c[0], c[1], c[2]) - keyCr;
        const long d2 = dCb * dCb + dCr * dCr;
        if (d2 <= innerSq)
            return 0;
        // The squared limits are rounded, so a distance just outside them can still get here; the
        // clamp holds its alpha in range.
        const int a = d2 >= outerSq
                          ? 255
                          : std::clamp(int(std::lround((std::sqrt(double(d2)) - inner) * 255 / (outer - inner))), 0, 255);
        if (p > 0) {
            int &d = c[dominant];
            const int o1 = c[(dominant + 1) % 3], o2 = c[(dominant + 2) % 3];
            // Soft edge pixels are pulled towards the mean of the other two channels, opaque ones
            // just to the larger. With a green key and spill 50, opaque (100, 200, 60) has its
            // green lowered to 150. The min() below means the channel is never raised.
            const int u = a < 255 ? (o1 + o2) >> 1 : std::max(o1, o2);
            d = d + (((std::min(u, d) - d) * p) >> 8);
        }
        return keyed(a, c[0], c[1], c[2]);
    });
}

void colorKey(QImage &picture, const QColor &color, double tolerance, double softness)
{
    // An invalid colour, as edgeColor() returns for an empty picture, keys nothing, but the format
    // still changes as callers expect of a key.
    if (!color.isValid()) {
        toPremultiplied(picture);
        return;
    }
    // The 2 keeps hi above lo, as ramp() divides by their difference. Tolerance 10 and softness 10
    // give 12 and 27, so distance 18 gets alpha 102.
    const double lo = 1.2 * tolerance, hi = std::max(1.5 * softness, 2.0) + lo;
    const int cr = color.red(), cg = color.green(), cb = color.blue();
    keyByAlpha(picture, [&](int r, int g, int b) {
        const double d = std::sqrt(double((r - cr) * (r - cr) + (g - cg) * (g - cg) + (b - cb) * (b - cb)));
        return ramp(d, lo, hi);
    });
}

QColor edgeColor(const QImage &source)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return QColor();
    const QImage picture = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                               ? source
                               : source.convertToFormat(QImage::Format_RGB32);
    const int w = picture.width(), h = picture.height();
    // Large pictures are sampled sparsely: 1920x1080 takes every 7th border pixel, while a sum
    // under 800 takes all of them.
    int step = (w + h) / 400;
    if (step < 2)
        step = 1;
    std::vector<int> rs, gs, bs;
    const auto take = [&](int x, int y) {
        const QRgb v = reinterpret_cast<const QRgb *>(picture.constScanLine(y))[x];
        rs.push_back(qRed(v));
        gs.push_back(qGreen(v));
        bs.push_back(qBlue(v));
    };
    for (int x = 0; x < w; x += step) {
        take(x, 0);
        take(x, h - 1);
    }
    for (int y = 0; y < h; y += step) {
        take(0, y);
        take(w - 1, y);
    }
    const auto median = [](std::vector<int> &v) {
        const auto mid = v.begin() + ptrdiff_t(v.size() / 2);
        // Partial sorting is enough to place the middle value. The medians are taken per channel,
        // so the result may be a colour no border pixel has.
        std::nth_element(v.begin(), mid, v.end());
        return *mid;
    };
    return QColor(median(rs), median(gs), median(bs), 255);
}

void lumaKey(QImage &picture, bool keepBright, double tolerance, double softness)
{
    const double lo = 1.6 * tolerance, hi = std::max(1.5 * softness, 2.0) + lo;
    keyByAlpha(picture, [&](int r, int g, int b) {
        double l = (299.0 * r + 587.0 * g + 114.0 * b) / 1000.0;
        // Inverting the luma makes bright pixels the ones that vanish. With tolerance 20 and
        // softness 20 the slope runs from 32 to 62, and a value of 42 gets alpha 85.
        if (!keepBright)
            l = 255 - l;
        return ramp(l, lo, hi);
    });
}

} // namespace editor
