// The fast blurs, sharpen and median against copies of their first, plain
// implementations: every byte must match. The distortions, whose points are
// now worked in single precision and sampled in fixed point, stay within two
// levels of their plain forms.

#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"
#include "editor/effects/pixelops.h"
#include "editor/effects/videoeffects.h"

#include "effectfixtures.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include <array>
#include <functional>
#include <optional>
#include <vector>

using namespace editor;
using namespace editor::vfx;

namespace ref {

// Blurs n words that lie step words apart, in place: step 1 walks a row, the picture's stride
// walks a column. The scratch vector belongs to the caller, so its memory is reused from line to
// line.
void boxPass(uint32_t *line, int n, qsizetype step, int r, std::vector<uint32_t> &scratch)
{
    // A single word is its own mean at any radius, so nothing has to be done.
    if (n <= 1)
        return;
    scratch.resize(size_t(n));
    // The line is copied first because the window still needs words behind the one being written.
    for (int j = 0; j < n; ++j)
        scratch[size_t(j)] = line[qsizetype(j) * step];
    auto at = [&](int j) { return scratch[size_t(std::clamp(j, 0, n - 1))]; };
    int sa = 0, sr = 0, sg = 0, sb = 0;
    // The opening window is centred on word 0, and indexes before the line repeat its first word.
    // With r = 3 that word counts four times.
    for (int j = -r; j <= r; ++j) {
        const uint32_t p = at(j);
        sa += p >> 24, sr += (p >> 16) & 255, sg += (p >> 8) & 255, sb += p & 255;
    }
    // The means are cut, not rounded. As no colour sum exceeds the alpha sum in a premultiplied
    // line, no colour quotient exceeds the alpha quotient either.
    const int div = 2 * r + 1;
    for (int j = 0; j < n; ++j) {
        line[qsizetype(j) * step] = (uint32_t(sa / div) << 24) | (uint32_t(sr / div) << 16)
                                    | (uint32_t(sg / div) << 8) | uint32_t(sb / div);
        // Moves the window on by one for the next word. Both indexes may lie past the ends, where
        // the clamp in at gives the border word.
        const uint32_t in = at(j + r + 1), out = at(j - r);
        sa += int(in >> 24) - int(out >> 24);
        sr += int((in >> 16) & 255) - int((out >> 16) & 255);
        sg += int((in >> 8) & 255) - int((out >> 8) & 255);
        sb += int(in & 255) - int(out & 255);
    }
}

// Converts the picture, then blurs its rows and columns in turn for each pass. A radius of 0
// leaves that direction alone, and an empty picture comes back before any pointer is taken.
QImage boxBlur(const QImage &source, int rx, int ry, int passes)
{
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int W = out.width(), H = out.height();
    if (W == 0 || H == 0)
        return out;
    // The radius is limited to the side length. On 96 columns a radius of 1000000 becomes 96, a
    // box of 193. The limit changes the result as well as the cost, because a wider window would
    // repeat the border more often, so the fast version has to limit in the same way.
    rx = std::clamp(rx, 0, W);
    ry = std::clamp(ry, 0, H);
    // bits() gives the picture pixels of its own if they are shared, once and before the loops, so
    // the pointer stays good for all the passes.
    auto *bits = reinterpret_cast<uint32_t *>(out.bits());
    const qsizetype stride = out.bytesPerLine() / 4;
    std::vector<uint32_t> scratch;
    // Rows come before columns in each pass. The order shows in the bytes because each step cuts
    // its means.
    for (int p = 0; p < passes; ++p) {
        if (rx > 0)
            for (int y = 0; y < H; ++y)
                boxPass(bits + stride * y, W, 1, rx, scratch);
        if (ry > 0)
            for (int x = 0; x < W; ++x)
                boxPass(bits + x, H, stride, ry, scratch);
    }
    return out;
}

QImage gaussBlur(const QImage &source, double sx, double sy)
{
    auto radius = [](double s) {
        // Written as a negation so that NaN also gives radius 0. Strengths below 0.3 count as no
        // blur.
        if (!(s >= 0.3))
            return 0;
        // A box of radius r has variance r(r + 1) / 3, so three passes add up to r(r + 1), and
        // solving that for s * s gives this root. For s = 2 it is (4.12 - 1) / 2 = 1.56, rounded
        // to 2, and s = 93.5 gives 93, a box of 187.
        const double r = (std::sqrt(4 * s * s + 1) - 1) * 0.5;
        // The cap comes before the rounding, so a huge strength never reaches the int conversion.
        // The lower limit keeps small strengths visible: s = 0.3 gives 0.08, which would round to
        // 0.
        return r > 1e6 ? 1000000 : std::max(1, int(std::lround(r)));
    };
    return boxBlur(source, radius(sx), radius(sy), 3);
}

// Replaces each channel by the median of its 3 by 3 neighbourhood, as often as passes says.
void median(QImage &picture, int passes)
{
    const int W = picture.width(), H = picture.height();
    if (passes < 1 || W == 0 || H == 0)
        return;
    for (int p = 0; p < passes; ++p) {
        // Each pass reads a copy of the result so far, or pixels already filtered above and to the
        // left would enter the next medians.
        const QImage copy = picture.copy();
        for (int y = 0; y < H; ++y) {
            // The rows above and below are limited to the picture, so at the top row 0 is used
            // twice together with row 1. The columns in xs do the same.
            const uint32_t *rows[3] = {rowOf(copy, std::max(y - 1, 0)), rowOf(copy, y),
                                       rowOf(copy, std::min(y + 1, H - 1))};
            uint32_t *out = rowOf(picture, y);
            for (int x = 0; x < W; ++x) {
                const int xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, W - 1)};
                uint32_t word = 0;
                // The channels are sorted independently. Colours still stay within alpha: if each
                // of nine colours is at most its own alpha, the fifth smallest colour is at most
                // the fifth smallest alpha.
                for (int sh = 24; sh >= 0; sh -= 8) {
                    uint8_t v[9];
                    int k = 0;
                    for (const uint32_t *r : rows)
                        for (int xi : xs)
                            v[k++] = uint8_t((r[xi] >> sh) & 255);
                    // Places the fifth of nine values at index 4, with no full sort needed.
                    std::nth_element(v, v + 4, v + 9);
                    word |= uint32_t(v[4]) << sh;
                }
                out[x] = word;
            }
        }
    }
}

// The sampler as first written, through pixelAt.
uint32_t sampleBilinear(const QImage &img, double x, double y, bool clamp)
{
    // Positions are pixel indexes here, so a whole number hits a pixel exactly. Callers that work
    // with pixel centres subtract 0.5 first.
    const int W = img.width(), H = img.height();
    // Rejected before the floor and the int conversion, since turning NaN or an infinity into an
    // int is undefined.
    if (!std::isfinite(x) || !std::isfinite(y) || W <= 0 || H <= 0)
        return 0;
    // Clamping moves the point onto the border. Without it, points up to one pixel outside go on
    // to be blended and those further out give a clear word, which also keeps the int conversions
    // below in range.
    if (clamp) {
        x = std::min(std::max(x, 0.0), double(W - 1));
        y = std::min(std::max(y, 0.0), double(H - 1));
    } else if (x < -1 || y < -1 || x > W || y > H) {
        return 0;
    }
    const double fi = std::floor(x), fj = std::floor(y);
    const int i0 = int(fi), j0 = int(fj);
    const double fx = x - fi, fy = y - fj;
    const uint32_t p00 = pixelAt(img, i0, j0, clamp), p10 = pixelAt(img, i0 + 1, j0, clamp);
    const uint32_t p01 = pixelAt(img, i0, j0 + 1, clamp), p11 = pixelAt(img, i0 + 1, j0 + 1, clamp);
    // On a whole position the first pixel would get all the weight, so its word is returned
    // without arithmetic.
    if (fx == 0 && fy == 0)
        return p00;
    // The four weights add up to 1. For fx = 0.25 and fy = 0.5 they are 0.375, 0.125, 0.375 and
    // 0.125 in the order named here.
    const double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    uint32_t out = 0;
    for (int sh = 24; sh >= 0; sh -= 8) {
        const double m = ((p10 >> sh) & 255) * w10 + ((p00 >> sh) & 255) * w00 + ((p01 >> sh) & 255) * w01
                         + ((p11 >> sh) & 255) * w11;
        // Adds a half and cuts, so the mean is rounded once, after all four pixels are summed.
        out |= uint32_t(std::clamp(int(m + 0.5), 0, 255)) << sh;
    }
    return out;
}

// For each target pixel, map says where in the source to read, and both positions are pixel
// centres in picture coordinates. Reading comes from a copy, so pixels already written are not
// sampled again.
template<typename Map>
void warp(QImage &picture, Map map, bool clamp)
{
    const QImage copy = picture.copy();
    for (int j = 0; j < picture.height(); ++j)
        for (int i = 0; i < picture.width(); ++i) {
            // The source point starts out as the pixel itself, so a map that returns early leaves
            // that pixel as it was.
            double sx = i + 0.5, sy = j + 0.5;
            map(i + 0.5, j + 0.5, sx, sy);
            rowOf(picture, j)[i] = ref::sampleBilinear(copy, sx - 0.5, sy - 0.5, clamp);
        }
}

template<typename Point>
void gather(QImage &picture, int n, Point point)
{
    if (n < 1)
        return;
    const QImage copy = picture.copy();
    const int W = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        uint32_t *row = rowOf(picture, y);
        for (int x = 0; x < W; ++x) {
            double s[4] = {0, 0, 0, 0};
            for (int j = 0; j < n; ++j) {
                double sx = x + 0.5, sy = y + 0.5;
                point(x + 0.5, y + 0.5, j, sx, sy);
                const uint32_t p = sampleBilinear(copy, sx - 0.5, sy - 0.5, true);
                s[0] += p >> 24, s[1] += (p >> 16) & 255, s[2] += (p >> 8) & 255, s[3] += p & 255;
            }
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
                out = (out << 8) | std::min(255u, uint32_t(s[c] / n + 0.5));
            row[x] = out;
        }
    }
}

// A sample clamped to the picture and taken in 1/256 of a pixel: a step
// across, then one down, each rounded to a byte.
uint32_t quantizedSample(const QImage &copy, double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0;
    // The position is limited first, so at the far border the fraction comes out as 0 and the
    // neighbour beyond it has no weight.
    x = std::clamp(x, 0.0, double(copy.width() - 1));
    y = std::clamp(y, 0.0, double(copy.height() - 1));
    // Rounds to the nearest 1/256: x = 2.3 gives 588.8, so X = 589, which is pixel 2 with a weight
    // of 77 for pixel 3.
    const int X = int(x * 256 + 0.5), Y = int(y * 256 + 0.5);
    const int i = X / 256, j = Y / 256;
    const uint32_t wx = uint32_t(X % 256), wy = uint32_t(Y % 256);
    uint32_t out = 0;
    for (int sh = 0; sh <= 24; sh += 8) {
        auto at = [&](int a, int b) { return (pixelAt(copy, a, b, true) >> sh) & 255; };
        // Each blend adds 128 before the shift to round it to a byte. The vertical step works on
        // these rounded bytes, so one rounding at the end or a vertical step first could differ by
        // a level.
        const uint32_t top = (at(i, j) * (256 - wx) + at(i + 1, j) * wx + 128) >> 8;
        const uint32_t bottom = (at(i, j + 1) * (256 - wx) + at(i + 1, j + 1) * wx + 128) >> 8;
        out |= ((top * (256 - wy) + bottom * wy + 128) >> 8) << sh;
    }
    return out;
}

// Averages n samples for each pixel, with point supplying the position of sample j. The samples
// come from a copy, so no written pixel feeds into a later one. n must be at least 1, as it is the
// divisor.
template<typename Point>
void gatherQuantized(QImage &picture, int n, Point point)
{
    const QImage copy = picture.copy();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // The sums run in the order alpha, red, green, blue, so shifting by a byte at a time
            // below puts alpha at the top of the word.
            double s[4] = {0, 0, 0, 0};
            for (int j = 0; j < n; ++j) {
                double sx = x + 0.5, sy = y + 0.5;
                point(x + 0.5, y + 0.5, j, sx, sy);
                const uint32_t p = quantizedSample(copy, sx - 0.5, sy - 0.5);
                s[0] += p >> 24, s[1] += (p >> 16) & 255, s[2] += (p >> 8) & 255, s[3] += p & 255;
            }
            uint32_t out = 0;
            // Rounds each mean to the nearest level and holds it at 255.
            for (int c = 0; c < 4; ++c)
                out = (out << 8) | std::min(255u, uint32_t(s[c] / n + 0.5));
            rowOf(picture, y)[x] = out;
        }
}

constexpr double kTwoPi = 6.283185307179586;

// Turns the picture about a centre, most in the middle and not at all from radius R on. The angle
// v[0] is in degrees, and v[1] is a percentage of half the diagonal.
void twirl(EffectCtx &c)
{
    const QPointF ctr = c.point(2, 3);
    const double cx = ctr.x(), cy = ctr.y();
    const double R = c.v[1] / 100 * std::hypot(c.img->width(), c.img->height()) * 0.5, A = c.v[0] * kTwoPi / 360;
    if (A == 0)
        return;
    warp(*c.img, [&](double x, double y, double &sx, double &sy) {
        const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
        // Leaves the outside as it is. As r is never below 0, a radius of 0 also ends here, before
        // the division by R.
        if (r >= R)
            return;
        // The turn falls with the square of the distance from the rim: halfway out u is 0.5 and a
        // quarter of the angle is left. It is negated because the map goes from the target back to
        // the source.
        const double u = 1 - r / R, phi = -A * u * u;
        sx = std::cos(phi) * dx - std::sin(phi) * dy + cx;
        sy = std::sin(phi) * dx + std::cos(phi) * dy + cy;
    }, false);
}

// Bulges or pinches a disc by raising the relative distance from its centre to a power k.
void spherize(EffectCtx &c)
{
    const QPointF ctr = c.point(2, 3);
    const double cx = ctr.x(), cy = ctr.y();
    const double R = std::min(c.img->width(), c.img->height()) * (c.v[1] / 100), a = c.v[0] / 100;
    // Positive amounts give k above 1 and negative ones below it: 60 percent gives 1.9 and -100
    // percent gives 1 / 2.5 = 0.4. Both branches meet at k = 1 for zero, which changes nothing and
    // returns.
    const double k = a >= 0 ? 1 + 1.5 * a : 1 / (1 - 1.5 * a);
    if (k == 1)
        return;
    warp(*c.img, [&](double x, double y, double &sx, double &sy) {
        const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
        // Very near the centre the division by r has no useful value, so the point stays where it
        // is. From the rim on nothing moves.
        if (r >= R || r < 1e-6)
            return;
        // The source distance is R * (r / R)^k, divided by r to get a factor for dx and dy. With k
        // = 2 halfway out it is a quarter of R, so the middle is enlarged, and at r = R the factor
        // is 1, which avoids a seam.
        const double f = std::pow(r / R, k) * R / r;
        sx = cx + dx * f, sy = cy + dy * f;
    }, false);
}

void waveWarp(EffectCtx &c)
{
    // The wavelength is held at one pixel or more, since it is a divisor below. Both lengths
    // follow the scale, so a smaller preview keeps its look.
    const double h0 = c.scale * c.v[0], L = std::max(c.scale * c.v[1], 1.0);
    if (h0 == 0)
        return;
    const double th = c.v[2] * kTwoPi / 360, cs = std::cos(th), sn = std::sin(th), phase = c.t * c.v[3];
    const int shape = int(std::lround(c.v[4]));
    warp(*c.img, [&](double x, double y, double &sx, double &sy) {
        // u counts wavelengths along the direction (sn, -cs), less the phase, and f is its
        // fractional part. Taking the floor keeps f non-negative for a negative u as well.
        const double u = (sn * x - cs * y) / L - phase, f = u - std::floor(u);
        // Shape 1 is a square wave, 2 a triangle, 3 a sawtooth and anything else a sine, all
        // within -1 to 1. The triangle runs from -1 at f = 0 to 1 at 0.5 and back.
        float g;
        if (shape == 1)
            g = f < 0.5 ? 1.f : -1.f;
        else if (shape == 2)
            g = f < 0.5 ? float(4 * f - 1) : float(3 - 4 * f);
        else if (shape == 3)
            g = float(2 * f - 1);
        else
            g = std::sin(float(f * kTwoPi));
        const double D = g * h0;
        // The shift goes along (cs, sn), at right angles to the direction in which the wave
        // advances. The border repeats, as warp is called with clamping.
        sx = x - D * cs, sy = y - D * sn;
    }, true);
}

// Moves points towards and away from a centre in rings lambda pixels apart, fading out at radius
// R.
void ripple(EffectCtx &c)
{
    const QPointF ctr = c.point(3, 4);
    const double cx = ctr.x(), cy = ctr.y();
    const double a = c.scale * c.v[0], lambda = std::max(c.scale * c.v[1], 1.0), phase = c.t * c.v[2];
    const double R = c.v[5] / 100 * std::hypot(c.img->width(), c.img->height()) * 0.5;
    if (a == 0)
        return;
    warp(*c.img, [&](double x, double y, double &sx, double &sy) {
        const double d = std::hypot(x - cx, y - cy);
        // The centre has no direction to move in, and points beyond R stay put. This return also
        // keeps R = 0 from reaching the division below.
        if (d < 1e-6 || d > R)
            return;
        // The swing shrinks in a straight line from a at the centre to 0 at R, where the moved
        // area joins the still one. The push is then shared between x and y by the unit vector
        // from the centre.
        const double s = std::sin((d / lambda - phase) * kTwoPi) * a * (1 - d / R);
        sx = x + (x - cx) / d * s, sy = y + (y - cy) / d * s;
    }, true);
}

// Enlarges the whole picture about a centre, then blends the untouched picture back in outside a
// round or square loupe.
void magnify(EffectCtx &c)
{
    const QPointF ctr = c.point(0, 1);
    const double cx = ctr.x(), cy = ctr.y();
    const double R = std::min(c.img->width(), c.img->height()) * (c.v[2] / 100), m = std::max(c.v[3] / 100, 1.0);
    // The soft rim is a percentage of R with a small minimum, so the blend has a width even at 0
    // percent.
    const double soft = std::max(c.v[5] / 100 * R, 0.001);
    const bool square = std::lround(c.v[4]) == 1;
    if (m == 1)
        return;
    // This copy has to be taken before the warp overwrites the picture, because the blend below
    // needs both.
    const QImage untouched = c.img->copy();
    warp(*c.img, [&](double x, double y, double &sx, double &sy) {
        sx = cx + (x - cx) / m, sy = cy + (y - cy) / m;
    }, true);
    // The blend runs from e, where the soft rim starts, out to R.
    const float e = float(R - soft);
    const float span = std::max(float(R) - e, 1e-6f);
    for (int y = 0; y < c.img->height(); ++y)
        for (int x = 0; x < c.img->width(); ++x) {
            const double px = x + 0.5 - cx, py = y + 0.5 - cy;
            // The square loupe measures the larger of the two offsets, so lines of equal distance
            // are squares, while the round one measures the true distance.
            const float d = float(square ? std::max(std::fabs(px), std::fabs(py)) : std::sqrt(px * px + py * py));
            // w is the share of the untouched picture, 0 within e and 1 from R on, with a smooth
            // step between. With R = 100 and a rim of 10, a distance of 95 gives l = 0.5 and w =
            // 0.5.
            const float l = afx::clamp01((d - e) / span), w = l * l * (3 - 2 * l);
            const uint32_t mag = rowOf(*c.img, y)[x], own = rowOf(untouched, y)[x];
            uint32_t word = 0;
            for (int sh = 24; sh >= 0; sh -= 8)
                word |= uint32_t(float((own >> sh) & 255) * w + float((mag >> sh) & 255) * (1 - w) + 0.5f) << sh;
            rowOf(*c.img, y)[x] = word;
        }
}

// Shifts each point by two noise values, one for each axis.
void turbulentDisplace(EffectCtx &c)
{
    const double A = c.scale * c.v[0];
    // Shifts below 0.3 pixel are treated as none, and the negated test catches NaN as well.
    if (!(A >= 0.3))
        return;
    const double S = std::max(c.scale * c.v[1], 1.0);
    const float P = float(c.t * c.v[2] * 0.5);
    // The octave count is rounded and held to 1 to 6. The limits are written as long because
    // lround returns one and std::clamp needs equal types.
    const int octaves = int(std::clamp(std::lround(c.v[3]), 1l, 6l));
    warp(*c.img, [&](double x, double y, double &sx, double &sy) {
        const float X = float(x / S), Y = float(y / S);
        // The second field is read 31.7 cells away and drifts along the other axis, so the two
        // shifts don't follow each other. Noise from 0 to 1 less a half, doubled and multiplied by
        // A, gives at most A pixels either way.
        const float na = afx::fbm(X + P, Y, octaves), nb = afx::fbm(X + 31.7f, Y - P * 0.7f, octaves);
        sx = x + (na - 0.5) * 2 * A, sy = y + (nb - 0.5) * 2 * A;
    }, true);
}

constexpr int kRadialSamples = 32;

// Averages 32 samples for each pixel, along an arc about the centre when v[1] rounds to 0 and
// along the line towards the centre otherwise.
void radialBlur(EffectCtx &c)
{
    const double a = c.v[0] / 100;
    if (!(a > 0))
        return;
    const QPointF centre = c.point(2, 3);
    const double cx = centre.x(), cy = centre.y();
    if (clampedRound(c.v[1], -1000000, 1000000) == 0) {
        std::array<double, kRadialSamples> cs, sn;
        for (int j = 0; j < kRadialSamples; ++j) {
            // The angles run evenly from -0.35 a to 0.35 a radians. They don't depend on the
            // pixel, so the sines and cosines are worked out once.
            const double th = (double(j) / (kRadialSamples - 1) - 0.5) * a * 0.7;
            cs[size_t(j)] = std::cos(th), sn[size_t(j)] = std::sin(th);
        }
        gatherQuantized(*c.img, kRadialSamples, [&](double x, double y, int j, double &sx, double &sy) {
            const double dx = x - cx, dy = y - cy;
            sx = cs[size_t(j)] * dx - sn[size_t(j)] * dy + cx;
            sy = sn[size_t(j)] * dx + cs[size_t(j)] * dy + cy;
        });
    } else {
        gatherQuantized(*c.img, kRadialSamples, [&](double x, double y, int j, double &sx, double &sy) {
            // Sample 0 is the pixel itself, and the last one lies at 1 - 0.4 a of its distance. At
            // full strength that is 0.6, so the blur reaches inwards alone.
            const double k = 1 - double(j) / (kRadialSamples - 1) * a * 0.4;
            sx = k * (x - cx) + cx, sy = k * (y - cy) + cy;
        });
    }
}

void directionalBlur(EffectCtx &c)
{
    const double L = c.scale * c.v[1];
    // A streak shorter than a pixel does nothing, and NaN returns here too.
    if (!(L >= 1))
        return;
    // The number of samples grows with the length: 30 pixels take 17, and from 92 pixels on it
    // stays at 48. The inner limit keeps a huge length within an int, and the lower limit of 2
    // keeps n - 1 from being zero.
    const int n = std::clamp(2 + int(std::min(L, 1000.0) * 0.5), 2, 48);
    const double th = c.v[0] * 3.141592653589793 / 180.0, cs = std::cos(th), sn = std::sin(th);
    // Each sample at the tap's offset, its fraction in 1/256, stepped across
    // then down with a byte rounding each; the border repeats.
    const QImage copy = c.img->copy();
    const int W = copy.width(), H = copy.height();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double s[4] = {0, 0, 0, 0};
            for (int j = 0; j < n; ++j) {
                // The offsets run evenly from -L / 2 to L / 2, so the streak is centred on the
                // pixel.
                const double b = (double(j) / (n - 1) - 0.5) * L;
                const double ox = b * cs, oy = b * sn;
                uint32_t p = 0;
                if (std::isfinite(ox) && std::isfinite(oy)) {
                    // The offset, not the position, is split into whole pixels and a fraction. The
                    // same weights therefore hold for every pixel of a tap, and the border is
                    // handled for each neighbour rather than by moving the sample point.
                    const double fx = std::floor(ox), fy = std::floor(oy);
                    int wx = int((ox - fx) * 256 + 0.5), wy = int((oy - fy) * 256 + 0.5);
                    int ix = int(fx), iy = int(fy);
                    // A fraction such as 0.999 rounds to 256 / 256. It is carried into the whole
                    // part, which keeps the weights within 0 to 255.
                    if (wx == 256)
                        ++ix, wx = 0;
                    if (wy == 256)
                        ++iy, wy = 0;
                    for (int sh = 0; sh <= 24; sh += 8) {
                        auto at = [&](int i, int k) { return (pixelAt(copy, i, k, true) >> sh) & 255; };
                        auto across = [&](int k) {
                            return (at(x + ix, k) * uint32_t(256 - wx) + at(x + ix + 1, k) * uint32_t(wx) + 128) >> 8;
                        };
                        // Both rows are blended across and rounded to bytes before the step down,
                        // the order that the fast form must follow.
                        const uint32_t top = across(y + iy), bottom = across(y + iy + 1);
                        p |= ((top * uint32_t(256 - wy) + bottom * uint32_t(wy) + 128) >> 8) << sh;
                    }
                }
                s[0] += p >> 24, s[1] += (p >> 16) & 255, s[2] += (p >> 8) & 255, s[3] += p & 255;
            }
            uint32_t out = 0;
            for (int ch = 0; ch < 4; ++ch)
                out = (out << 8) | std::min(255u, uint32_t(s[ch] / n + 0.5));
            rowOf(*c.img, y)[x] = out;
        }
}

constexpr int kLensTaps = 48;
constexpr double kGoldenAngle = 2.39996323;

// Averages 48 taps spread over a disc, weighting bright pixels more strongly as bloom grows. A
// radius below 0.7 leaves the picture alone.
void lensBlur(EffectCtx &c)
{
    const double R = c.scale * c.v[0];
    if (!(R >= 0.7))
        return;
    const float bloom = float(afx::clampValue(c.v[1] / 100, 0, 1));
    std::array<int, kLensTaps> kdx, kdy;
    for (int i = 0; i < kLensTaps; ++i) {
        // Successive taps turn by the same angle, and their distance grows with the square root of
        // the index, which gives each tap an equal share of the disc's area. Tap 0 lies at about a
        // tenth of R.
        const double rho = std::sqrt((i + 0.5) / kLensTaps) * R, th = i * kGoldenAngle;
        // Offsets are rounded to whole pixels, so the taps need no interpolation and several of
        // them can fall on the same pixel of a small disc.
        kdx[size_t(i)] = clampedRound(rho * std::cos(th), -1000000, 1000000);
        kdy[size_t(i)] = clampedRound(rho * std::sin(th), -1000000, 1000000);
    }
    const QImage source = c.img->copy();
    const int W = c.img->width(), H = c.img->height();
    for (int y = 0; y < H; ++y) {
        uint32_t *out = rowOf(*c.img, y);
        for (int x = 0; x < W; ++x) {
            double s[4] = {0, 0, 0, 0}, sw = 0;
            for (int i = 0; i < kLensTaps; ++i) {
                const uint32_t p = pixelAt(source, x + kdx[size_t(i)], y + kdy[size_t(i)], true);
                const float l = (0.2126f * ((p >> 16) & 255) + 0.7152f * ((p >> 8) & 255) + 0.0722f * (p & 255))
                                / 255.f;
                // The weight in whole 1/4096 steps, bloom limited to 0..1.
                const float wf = 1 + bloom * 8 * std::pow(l, 6.f);
                // With bloom 1 a white pixel weighs 9, or 36864 steps, and a black one 1, or 4096.
                // Whole weights times bytes are integers that a double holds exactly, so the sums
                // don't depend on the order in which the taps are added.
                const double w = int(double(wf) * 4096 + 0.5);
                s[0] += w * (p >> 24), s[1] += w * ((p >> 16) & 255), s[2] += w * ((p >> 8) & 255),
                    s[3] += w * (p & 255);
                sw += w;
            }
            // Alpha is worked out first because the colours are limited to it. The weight sum sw
            // can't be zero, as each tap adds at least 4096.
            const uint32_t a = std::min(255u, uint32_t(s[0] / sw + 0.5));
            auto ch = [&](double v) { return std::min(a, uint32_t(v / sw + 0.5)); };
            out[x] = (a << 24) | (ch(s[1]) << 16) | (ch(s[2]) << 8) | ch(s[3]);
        }
    }
}

// Gives each channel a blur of its own strength. All of them start from the untouched copy, so one
// channel's result has no influence on the next.
void channelBlur(EffectCtx &c)
{
    const QImage source = c.img->copy();
    // The parameters come in the order red, green, blue and alpha, and these are the places of
    // those bytes in a word.
    constexpr int kShift[4] = {16, 8, 0, 24};
    for (int i = 0; i < 4; ++i) {
        const double s = c.scale * c.v[size_t(i)] * 0.5;
        if (!(s >= 0.3))
            continue;
        const QImage b = gaussBlur(source, s, s);
        // The whole picture is blurred, but just the one byte is taken from it, and the mask keeps
        // the other three as they are.
        const uint32_t mask = 255u << kShift[i];
        for (int y = 0; y < c.img->height(); ++y)
            for (int x = 0; x < c.img->width(); ++x)
                rowOf(*c.img, y)[x] = (rowOf(*c.img, y)[x] & ~mask) | (rowOf(b, y)[x] & mask);
    }
    // Channels blurred by different amounts can leave a colour above its alpha, say red 180 over
    // alpha 100, which premultiplied pixels don't allow. This runs once, after alpha has its final
    // value, and would lower red to 100.
    for (int y = 0; y < c.img->height(); ++y) {
        uint32_t *row = rowOf(*c.img, y);
        for (int x = 0; x < c.img->width(); ++x) {
            const uint32_t p = row[x], a = p >> 24;
            row[x] = (a << 24) | (std::min(a, (p >> 16) & 255) << 16) | (std::min(a, (p >> 8) & 255) << 8)
                     | std::min(a, p & 255);
        }
    }
}

void sharpen(EffectCtx &c)
{
    const float k = float(c.v[0] / 100);
    if (!(k > 0))
        return;
    // The soft picture is a single pass of a 3 by 3 box with the border repeated. It is finished
    // before the loop starts to overwrite the source.
    const QImage b = boxBlur(*c.img, 1, 1, 1);
    for (int y = 0; y < c.img->height(); ++y)
        for (int x = 0; x < c.img->width(); ++x) {
            const uint32_t p = rowOf(*c.img, y)[x], q = rowOf(b, y)[x];
            const int a = int(p >> 24);
            uint32_t out = uint32_t(a) << 24;
            for (int sh = 0; sh <= 16; sh += 8) {
                const int cc = int((p >> sh) & 255), d = cc - int((q >> sh) & 255);
                // Adds k times the difference from the soft picture: 100 over a soft 90 with k =
                // 0.4 gives 104.5 after the half is added, so 104. The result is held between 0
                // and alpha, and alpha itself is not sharpened.
                out |= uint32_t(std::clamp(int(float(d) * k + float(cc) + 0.5f), 0, a)) << sh;
            }
            rowOf(*c.img, y)[x] = out;
        }
}

// Picks out what is brighter than a threshold, tints it, blurs it and adds it to the picture.
void glow(EffectCtx &c)
{
    const float thr = float(c.v[0] / 100), I = float(c.v[2] / 100), k = float(c.v[4] / 100);
    float tr, tg, tb;
    // The first fmod can return a negative angle, so a turn is added and the remainder taken
    // again: -30 becomes 330. A value that isn't finite falls back to hue 0.
    const float hue = std::fmod(std::fmod(float(c.v[3]), 360.f) + 360.f, 360.f);
    afx::hsvToRgb(std::isfinite(hue) ? hue : 0.f, 0.8f, 1.0f, tr, tg, tb);
    QImage bright = c.img->copy();
    // At a threshold of 100 percent the span would be zero, so the divisor has a small minimum.
    const float span = std::max(1 - thr, 0.001f);
    afx::eachPixel(bright, [&](int, int, float &r, float &g, float &b) {
        const float Y = afx::luma(r, g, b);
        // Brightness above the threshold is stretched back to start from 0, so the glow fades in
        // instead of jumping. With a threshold of 0.6, brightness 0.8 gives 0.5.
        const float o = Y > thr ? (Y - thr) / span : 0.f;
        // k moves each channel from its own colour, at 0, to the tint at the pixel's brightness,
        // at 1, and o then dims the result.
        r = ((Y * tr - r) * k + r) * o;
        g = ((Y * tg - g) * k + g) * o;
        b = ((Y * tb - b) * k + b) * o;
    });
    for (int y = 0; y < bright.height(); ++y)
        for (int x = 0; x < bright.width(); ++x) {
            const uint32_t p = rowOf(bright, y)[x];
            // The light takes its largest channel as alpha, which keeps the word premultiplied and
            // lets the blur spread coverage together with colour.
            const uint32_t m = std::max({(p >> 16) & 255, (p >> 8) & 255, p & 255});
            rowOf(bright, y)[x] = (m << 24) | (p & 0xFFFFFFu);
        }
    const double s = c.scale * c.v[1] * 0.5;
    bright = gaussBlur(bright, s, s);
    for (int y = 0; y < c.img->height(); ++y)
        for (int x = 0; x < c.img->width(); ++x) {
            const uint32_t p = rowOf(*c.img, y)[x], q = rowOf(bright, y)[x];
            const uint32_t A = p >> 24;
            // Alpha is raised where the glow covers more than the picture did and isn't lowered
            // anywhere, so light can spread over transparent surroundings.
            const uint32_t A2 = std::max(A, std::min(255u, uint32_t(float(q >> 24) * I)));
            uint32_t out = A2 << 24;
            for (int sh = 0; sh <= 16; sh += 8) {
                const uint32_t v = uint32_t(float((q >> sh) & 255) * I + float((p >> sh) & 255) + 0.5f);
                // The sum of light and picture is limited both to a byte and to the new alpha.
                out |= std::min({v, 255u, A2}) << sh;
            }
            rowOf(*c.img, y)[x] = out;
        }
}

void dropShadow(EffectCtx &c)
{
    QImage shadow = c.img->copy();
    const float op = float(c.v[3] / 100);
    for (int y = 0; y < shadow.height(); ++y)
        for (int x = 0; x < shadow.width(); ++x) {
            const uint32_t p = rowOf(shadow, y)[x];
            // Drops the colours and keeps alpha times the opacity, which makes a black shape:
            // alpha 200 at 60 percent becomes 120.
            rowOf(shadow, y)[x] = uint32_t(float(p >> 24) * op + 0.5f) << 24;
        }
    const double s = c.scale * c.v[2] * 0.5;
    shadow = gaussBlur(shadow, s, s);
    QImage out(c.img->size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        // The painter lives in a block of its own, so it has finished with the picture before that
        // is assigned to the target.
        QPainter p(&out);
        const double th = c.v[1] * 3.141592653589793 / 180.0, dist = c.scale * c.v[0];
        // The shadow goes in first and so lies beneath. Its offset can be a fraction of a pixel,
        // and it is passed to Qt as one without rounding.
        p.drawImage(QPointF(std::cos(th) * dist, std::sin(th) * dist), shadow);
        // With the last option at 1 the shadow stands alone, without the picture above it.
        if (clampedRound(c.v[4], -1000000, 1000000) != 1)
            p.drawImage(0, 0, *c.img);
    }
    *c.img = out;
}

void posterize(EffectCtx &c)
{
    // n is the number of steps between levels, one less than the levels. The count is held to at
    // least 2, so n is at least 1 and can be a divisor. Five levels give n = 4, and 0.3 becomes
    // round(1.2) / 4 = 0.25.
    const float n = float(std::max(clampedRound(c.v[0], 2, 1000), 2) - 1);
    afx::eachPixel(*c.img, [n](int, int, float &r, float &g, float &b) {
        r = std::round(r * n) / n, g = std::round(g * n) / n, b = std::round(b * n) / n;
    });
}

// Fills each cell of an nx by ny grid with one colour, the cell's mean or, in the sharp form, the
// pixel at its middle.
void mosaic(EffectCtx &c)
{
    const int nx = clampedRound(c.v[0], 1, 100000), ny = clampedRound(c.v[1], 1, 100000);
    const bool sharp = clampedRound(c.v[2], -1000000, 1000000) == 1;
    const QImage copy = c.img->copy();
    const int W = c.img->width(), H = c.img->height();
    for (int a = 0; a < ny; ++a) {
        // The edges come from one formula, with the product in 64 bits, so neighbouring cells
        // meet. With more cells than rows some would be empty, and they are stretched to one row:
        // 70 cells on 64 rows make cells 0 and 1 both cover row 0.
        const int y0 = int(qint64(a) * H / ny), y1 = std::max(y0 + 1, int(qint64(a + 1) * H / ny));
        for (int col = 0; col < nx; ++col) {
            // Columns are cut in the same way, with at least one column to a cell.
            const int x0 = int(qint64(col) * W / nx), x1 = std::max(x0 + 1, int(qint64(col + 1) * W / nx));
            const int ye = std::min(H, y1), xe = std::min(W, x1);
            if (ye <= y0 || xe <= x0)
                continue;
            uint32_t color;
            if (sharp) {
                // The middle index is limited to the last row and column. It reads from the copy,
                // as do the means, so cells already painted don't matter.
                color = rowOf(copy, std::min((y0 + y1) / 2, H - 1))[std::min((x0 + x1) / 2, W - 1)];
            } else {
                qint64 s[4] = {0, 0, 0, 0};
                for (int y = y0; y < ye; ++y)
                    for (int x = x0; x < xe; ++x) {
                        const uint32_t p = rowOf(copy, y)[x];
                        s[0] += p >> 24, s[1] += (p >> 16) & 255, s[2] += (p >> 8) & 255, s[3] += p & 255;
                    }
                // The count is the area within the picture, and the division cuts the mean down.
                // 64-bit sums have room for a cell as large as the picture.
                const qint64 n = std::max<qint64>(1, qint64(ye - y0) * (xe - x0));
                color = uint32_t(s[0] / n) << 24 | uint32_t(s[1] / n) << 16 | uint32_t(s[2] / n) << 8
                        | uint32_t(s[3] / n);
            }
            for (int y = y0; y < ye; ++y)
                for (int x = x0; x < xe; ++x)
                    rowOf(*c.img, y)[x] = color;
        }
    }
}

// Tilts the picture about two axes through its centre, with perspective.
void tilt3d(EffectCtx &c)
{
    if (c.v[0] == 0 && c.v[1] == 0)
        return;
    const double d = c.v[2] / 100 * 1024 * c.scale;
    const double W = c.img->width(), H = c.img->height();
    QTransform t;
    // Qt's rotation about the x or y axis projects from a fixed distance of 1024. Shrinking by k
    // before the rotation and enlarging by k after it has the effect of a distance d instead.
    const double k = d / 1024;
    // Each call is applied to a point before the ones made earlier, so the steps work from the
    // bottom up: centre to the origin, shrink, turn about y, turn about x, enlarge, move back.
    // Another order would change the picture.
    t.translate(W * 0.5, H * 0.5);
    t.scale(k, k);
    t.rotate(c.v[1], Qt::XAxis);
    t.rotate(c.v[0], Qt::YAxis);
    t.scale(1 / k, 1 / k);
    t.translate(-W * 0.5, -H * 0.5);
    // The copy is taken before the fill clears the target, since the painter draws from one to the
    // other.
    const QImage copy = c.img->copy();
    c.img->fill(Qt::transparent);
    QPainter p(c.img);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    p.setTransform(t);
    p.drawImage(0, 0, copy);
}

// Sharpens against a Gaussian blur, but leaves small differences alone so that faint texture isn't
// raised.
void unsharpMask(EffectCtx &c)
{
    const float k = float(c.v[0] / 100);
    if (!(k > 0))
        return;
    const double s = c.scale * c.v[1];
    const QImage b = gaussBlur(*c.img, s, s);
    const int T = clampedRound(c.v[2], 0, 255);
    for (int y = 0; y < c.img->height(); ++y)
        for (int x = 0; x < c.img->width(); ++x) {
            const uint32_t p = rowOf(*c.img, y)[x], q = rowOf(b, y)[x];
            const int a = int(p >> 24);
            uint32_t out = uint32_t(a) << 24;
            for (int sh = 0; sh <= 16; sh += 8) {
                const int cc = int((p >> sh) & 255), d = cc - int((q >> sh) & 255);
                // The difference must be greater than T: with a threshold of 10 a difference of 10
                // keeps the channel and 11 changes it. The result is held between 0 and alpha, so
                // the pixel stays premultiplied.
                const int v = std::abs(d) > T ? std::clamp(int(float(d) * k + float(cc) + 0.5f), 0, a) : cc;
                out |= uint32_t(v) << sh;
            }
            rowOf(*c.img, y)[x] = out;
        }
}

void gaussianBlur(EffectCtx &c)
{
    const double s = c.v[0] * c.scale * 0.5;
    if (!(s >= 0.3))
        return;
    // Option 1 blurs along the rows alone, 2 along the columns alone, and any other value both
    // ways. The unwanted direction gets strength 0, which gaussBlur turns into radius 0.
    const int dims = clampedRound(c.v[1], -1000000, 1000000);
    *c.img = gaussBlur(*c.img, dims == 2 ? 0 : s, dims == 1 ? 0 : s);
}

void boxBlurEffect(EffectCtx &c)
{
    // The radius is rounded after scaling: 1 at a scale of 0.75 still gives 1, while a result of 0
    // leaves the picture alone.
    const int r = clampedRound(c.scale * c.v[0], 0, 1000000);
    if (r <= 0)
        return;
    *c.img = boxBlur(*c.img, r, r, clampedRound(c.v[1], 1, 5));
}

void medianEffect(EffectCtx &c)
{
    // The strength is a number of passes, scaled and then held to 1 to 10, so 2 at a scale of 0.4
    // runs one pass rather than none.
    median(*c.img, clampedRound(c.scale * c.v[0], 1, 10));
}

} // namespace ref

namespace {

const VideoEffects &effects()
{
    // Built on first use and kept for the whole run, so the row pointers taken from it stay good
    // between tests.
    static const VideoEffects list;
    return list;
}

// Random premultiplied words, some fully transparent, some opaque.
QImage noise(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // The seed is fixed, so the same size gives the same picture each time. Tests rely on that
    // when they make a picture again to check that their input wasn't written to.
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // A quarter of the pixels are clear, a quarter opaque, and the rest have a random
            // alpha.
            const uint32_t r = rng.generate(), kind = r % 4;
            const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : (r >> 8) & 255;
            // The remainder by a + 1 keeps each colour at or below alpha, as premultiplied pixels
            // need. The channels use overlapping bits of the same random word.
            auto ch = [&](int sh) { return a == 0 ? 0u : ((r >> sh) & 255) % (a + 1); };
            row[x] = (a << 24) | (ch(16) << 16) | (ch(20) << 8) | ch(24);
        }
    }
    return img;
}

QImage picture(const QString &kind, QSize size)
{
    if (kind == QLatin1String("opaque"))
        return effecttest::opaqueScene(size.width(), size.height());
    if (kind == QLatin1String("translucent"))
        return effecttest::translucentScene(size.width(), size.height());
    // Any other name gives noise.
    return noise(size.width(), size.height());
}

// Runs the registered effect on a picture passed by value. That value still shares its pixels with
// the caller's, so an effect that wrote without detaching would change the caller's picture too.
// An unknown id gives a null picture, which effectsMatch checks for.
QImage byEngine(const QString &id, const QList<double> &values, QImage img, double scale)
{
    const E *row = effects().row(effects().index(id));
    if (!row)
        return {};
    EffectCtx c;
    c.img = &img;
    c.scale = scale;
    for (qsizetype i = 0; i < row->params.size(); ++i)
        c.v[size_t(i)] = i < values.size() ? values.at(i) : row->params.at(i).def;
    row->run(c);
    return img;
}

// Fills the context from the same row and defaults as byEngine, so both forms see equal parameters
// and differ in the code they run.
QImage byReference(const QString &id, const QList<double> &values, QImage img, double scale)
{
    const E *row = effects().row(effects().index(id));
    if (!row)
        return {};
    EffectCtx c;
    c.img = &img;
    c.scale = scale;
    for (qsizetype i = 0; i < row->params.size(); ++i)
        c.v[size_t(i)] = i < values.size() ? values.at(i) : row->params.at(i).def;
    const std::map<QString, void (*)(EffectCtx &)> refs = {
        {QStringLiteral("lensBlur"), ref::lensBlur},       {QStringLiteral("channelBlur"), ref::channelBlur},
        {QStringLiteral("sharpen"), ref::sharpen},         {QStringLiteral("gaussianBlur"), ref::gaussianBlur},
        {QStringLiteral("boxBlur"), ref::boxBlurEffect},   {QStringLiteral("median"), ref::medianEffect},
        {QStringLiteral("radialBlur"), ref::radialBlur},   {QStringLiteral("directionalBlur"), ref::directionalBlur},
        {QStringLiteral("glow"), ref::glow},                {QStringLiteral("dropShadow"), ref::dropShadow},
        {QStringLiteral("posterize"), ref::posterize},    {QStringLiteral("mosaic"), ref::mosaic},
        {QStringLiteral("tilt3d"), ref::tilt3d},            {QStringLiteral("unsharpMask"), ref::unsharpMask},
    };
    // Throws for an id without a plain form, rather than calling through a null pointer.
    refs.at(id)(c);
    return img;
}

// The index of the first differing word, or -1.
qsizetype firstDifference(const QImage &a, const QImage &b)
{
    // Pictures of different sizes count as differing at word 0, so a test that expects -1 fails on
    // them too.
    if (a.size() != b.size())
        return 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (effecttest::word(a, x, y) != effecttest::word(b, x, y))
                return qsizetype(y) * a.width() + x;
    return -1;
}

// Calls add for each of three kinds of picture in four sizes, with a row name made from both.
void addPictures(const std::function<void(const QByteArray &, const QString &, QSize)> &add)
{
    // One pixel, where each neighbour is a border repeat; a width of 63 that leaves a remainder in
    // groups of four or eight; a very wide and low picture; and a regular one. Heights of 7 and 64
    // lie on both sides of the limit from which rows are split into bands.
    const QList<QSize> sizes = {{1, 1}, {63, 64}, {1921, 7}, {96, 80}};
    for (const char *kind : {"opaque", "translucent", "noise"})
        for (QSize s : sizes)
            add(QByteArray(kind) + ' ' + QByteArray::number(s.width()) + 'x' + QByteArray::number(s.height()),
                QString::fromLatin1(kind), s);
}

} // namespace

// Each test makes a picture, runs the engine's form and the plain form from the ref namespace on
// it, and compares the words. Several repeat the run while a scoped object holds back the vector
// width or fixes the number of bands, and those objects act until the end of their block.
class TestEffectReferenceH10 : public QObject
{
    Q_OBJECT

private slots:
    void boxBlurMatches_data();
    void boxBlurMatches();
    void planeBlurMatches_data();
    void planeBlurMatches();
    void medianMatches_data();
    void medianMatches();
    void effectsMatch_data();
    void effectsMatch();
    void posterizeMixedGroupsMatch();
    void warpMatches_data();
    void warpMatches();
    void distortionsStayClose_data();
    void distortionsStayClose();
    void bilinearMixMatches();
    void sampleMeanMatches();
    void samplerMatches();
    void fixedSamplerFormsMatch_data();
    void fixedSamplerFormsMatch();
};

void TestEffectReferenceH10::boxBlurMatches_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rx");
    QTest::addColumn<int>("ry");
    QTest::addColumn<int>("passes");
    QTest::addColumn<int>("bands");
    QTest::addColumn<bool>("narrow");
    // 93 and 101 make boxes of 187 and 203, whose means have no exact 16-bit reciprocal.
    const std::array<std::array<int, 3>, 9> sets = {{{1, 1, 1}, {0, 3, 2}, {5, 0, 3}, {8, 8, 3}, {40, 2, 1},
                                                     {1000000, 1000000, 1}, {62, 63, 5}, {2, 30, 3}, {93, 101, 2}}};
    // Each set runs with one and with five bands and with both vector widths, so a mismatch in one
    // combination alone shows up under its own row name.
    addPictures([&](const QByteArray &name, const QString &kind, QSize size) {
        for (const auto &s : sets)
            for (int bands : {1, 5})
                for (bool narrow : {false, true})
                    QTest::newRow(QByteArray(name + " r " + QByteArray::number(s[0]) + ',' + QByteArray::number(s[1])
                                             + " x" + QByteArray::number(s[2]) + " bands " + QByteArray::number(bands)
                                             + (narrow ? " narrow" : ""))
                                      .constData())
                        << kind << size << s[0] << s[1] << s[2] << bands << narrow;
    });
    // Many bands of a taller picture: each band's passes reach into its
    // neighbours' rows, in place and from a shared picture alike.
    for (const auto &s : std::array<std::array<int, 3>, 4>{{{12, 12, 3}, {3, 17, 5}, {25, 1, 2}, {0, 9, 4}}})
        for (int bands : {7, 16})
            QTest::newRow(QByteArray("noise 333x401 r " + QByteArray::number(s[0]) + ',' + QByteArray::number(s[1])
                                     + " x" + QByteArray::number(s[2]) + " bands " + QByteArray::number(bands))
                              .constData())
                << QStringLiteral("noise") << QSize(333, 401) << s[0] << s[1] << s[2] << bands << false;
    // Boxes wider than 4096 pixels take the plain division.
    QTest::newRow("noise 4500x3 wide box") << QStringLiteral("noise") << QSize(4500, 3) << 4500 << 2 << 2 << 3 << false;
    // The radius is limited to the 4500 rows, which makes a box of 9001.
    QTest::newRow("noise 3x4500 tall box") << QStringLiteral("noise") << QSize(3, 4500) << 1 << 4500 << 2 << 3 << false;
}

void TestEffectReferenceH10::boxBlurMatches()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(int, rx);
    QFETCH(int, ry);
    QFETCH(int, passes);
    QFETCH(int, bands);
    QFETCH(bool, narrow);
    // Declared before any blur runs and kept until the test returns, so all three calls below use
    // this number of bands.
    const afx::ScopedBandCount fixed(bands);
    std::optional<vfx::ScopedNarrowVectors> narrowed;
    if (narrow)
        narrowed.emplace();
    const QImage in = picture(kind, size);
    const QImage expected = ref::boxBlur(in, rx, ry, passes);
    // The form that returns a new picture comes first, from a source it must leave unchanged,
    // because the later calls start from the same one.
    QCOMPARE(firstDifference(vfx::boxBlur(in, rx, ry, passes), expected), qsizetype(-1));
    // This copy still shares its pixels with the input, so the in-place form has to end up with
    // pixels of its own.
    QImage inPlace = in;
    vfx::boxBlurInPlace(inPlace, rx, ry, passes);
    QCOMPARE(firstDifference(inPlace, expected), qsizetype(-1));
    // A picture of its own is blurred over its own pixels.
    QImage own = in.copy();
    vfx::boxBlurInPlace(own, rx, ry, passes);
    QCOMPARE(firstDifference(own, expected), qsizetype(-1));
}

void TestEffectReferenceH10::planeBlurMatches_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<int>("bands");
    // Each strength runs with the widest rows available and with two narrower forms, and all three
    // must give the plain form's bytes.
    QTest::addColumn<QString>("form");
    // 93.5 makes a box of 187, whose means have no exact 16-bit reciprocal;
    // 1e6 makes boxes wider than the picture.
    const QList<QPair<double, double>> strengths = {{2, 2}, {1.5, 0}, {0, 6}, {40, 3}, {93.5, 1}, {1e6, 1e6}};
    for (QSize size : {QSize(1, 1), QSize(63, 64), QSize(1921, 7), QSize(96, 80), QSize(7, 300)})
        for (const auto &st : strengths)
            for (int bands : {1, 5})
                for (const char *form : {"widest", "avx2", "narrow"})
                    QTest::addRow("%dx%d s %g,%g bands %d %s", size.width(), size.height(), st.first, st.second, bands,
                                  form)
                        << size << st.first << st.second << bands << QString::fromLatin1(form);
}

void TestEffectReferenceH10::planeBlurMatches()
{
    QFETCH(QSize, size);
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(int, bands);
    QFETCH(QString, form);
    const afx::ScopedBandCount fixed(bands);
    // "avx2" stops at AVX2 rows, "narrow" keeps the passes to 128-bit vectors.
    std::optional<fast::ScopedNarrowVectors> avx2;
    // Two separate switches share a class name: the one above belongs to the fast namespace, this
    // one to the box passes in vfx.
    std::optional<vfx::ScopedNarrowVectors> narrowed;
    if (form == QLatin1String("avx2"))
        avx2.emplace();
    if (form == QLatin1String("narrow"))
        narrowed.emplace();
    // A grey picture from noise's red bytes: each channel of its blur is the plane's.
    const QImage source = noise(size.width(), size.height());
    QImage grey(size, QImage::Format_ARGB32_Premultiplied);
    // One byte for each pixel without padding, so pixel x, y lies at y * width + x.
    std::vector<uint8_t> plane(size_t(size.width()) * size_t(size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const uint32_t v = (effecttest::word(source, x, y) >> 16) & 255;
            plane[size_t(y) * size_t(size.width()) + size_t(x)] = uint8_t(v);
            // The same byte goes into all three colours under full alpha, so the word is validly
            // premultiplied and red alone can stand for the plane.
            grey.setPixel(x, y, 0xFF000000u | (v << 16) | (v << 8) | v);
        }
    // The plain blur works on the grey picture, while the plane itself is blurred in place by the
    // next call.
    const QImage expected = ref::gaussBlur(grey, sx, sy);
    vfx::gaussBlurPlane(plane.data(), size.width(), size.width(), size.height(), sx, sy);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (plane[size_t(y) * size_t(size.width()) + size_t(x)] != ((effecttest::word(expected, x, y) >> 16) & 255))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
}

void TestEffectReferenceH10::medianMatches_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("passes");
    addPictures([&](const QByteArray &name, const QString &kind, QSize size) {
        for (int passes : {1, 3})
            QTest::newRow(QByteArray(name + " x" + QByteArray::number(passes)).constData()) << kind << size << passes;
    });
    // Narrow widths from 2 to 9 make rows that are nothing but borders, or shorter than, equal to
    // or just over a group of eight.
    for (int w = 2; w <= 9; ++w)
        QTest::newRow(QByteArray("noise " + QByteArray::number(w) + "x3").constData())
            << QStringLiteral("noise") << QSize(w, 3) << 1;
}

void TestEffectReferenceH10::medianMatches()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(int, passes);
    // Both start from the same shared pixels, and each gets its own as soon as it is written to.
    QImage fast = picture(kind, size), plain = fast;
    vfx::median(fast, passes);
    ref::median(plain, passes);
    QCOMPARE(firstDifference(fast, plain), qsizetype(-1));
}

void TestEffectReferenceH10::effectsMatch_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("scale");
    // The values fill the effect's parameters in order, and any left out keep their defaults.
    struct Case {
        const char *id;
        QList<double> values;
        double scale;
    };
    // Many cases sit on a limit: a lens radius of exactly 0.7, a streak of 2 at half scale that
    // comes to just one pixel, a box radius of 0.75 that rounds to 1, level counts outside the
    // allowed range, and shadow offsets both whole and fractional in several directions.
    const QList<Case> cases = {
        {"lensBlur", {12, 40}, 1},      {"lensBlur", {0.7, 100}, 1},    {"lensBlur", {100, 100}, 1},
        {"lensBlur", {5, 0}, 0.5},      {"lensBlur", {30, 70}, 3},      {"channelBlur", {0, 0, 10, 0}, 1},
        {"channelBlur", {4, 9, 200, 3}, 1}, {"channelBlur", {0.5, 0, 0, 200}, 2}, {"channelBlur", {0, 19, 0, 0}, 1},
        {"channelBlur", {0, 0, 0, 7}, 1},   {"channelBlur", {6, 6, 0, 2}, 1},   {"sharpen", {40}, 1},
        {"sharpen", {500}, 1},          {"sharpen", {0.1}, 1},          {"gaussianBlur", {12, 0}, 1},
        {"gaussianBlur", {500, 1}, 1},  {"gaussianBlur", {3, 2}, 0.5},  {"boxBlur", {8, 3}, 1},
        {"boxBlur", {200, 5}, 1},       {"boxBlur", {1, 1}, 0.75},      {"median", {1}, 1},
        {"median", {10}, 1},            {"median", {2}, 0.4},
        {"radialBlur", {20, 1, 0, 0}, 1}, {"radialBlur", {100, 0, 50, -50}, 1}, {"radialBlur", {3, 1, -50, 10}, 1},
        {"radialBlur", {100, 1, 0, 0}, 1}, {"directionalBlur", {0, 30}, 1}, {"directionalBlur", {37, 400}, 1},
        {"directionalBlur", {90, 1}, 1}, {"directionalBlur", {215, 15}, 2.5}, {"directionalBlur", {360, 2}, 0.5},
        {"glow", {60, 30, 100, 40, 0}, 1}, {"glow", {0, 8, 400, 200, 100}, 1}, {"glow", {35, 3, 55, 333, 40}, 2},
        {"glow", {100, 300, 0, 0, 100}, 1}, {"glow", {10, 12, 170, 40, 0}, 0.5},
        {"dropShadow", {18, 135, 20, 60, 0}, 1}, {"dropShadow", {7.3, 290, 3, 100, 1}, 1},
        {"dropShadow", {0, 0, 0, 35, 0}, 1},     {"dropShadow", {300, 45, 200, 80, 0}, 0.5},
        {"dropShadow", {4, 200, 9, 100, 0}, 2.5},
        {"dropShadow", {2.5, 180, 3, 100, 0}, 1}, {"dropShadow", {0.5, 90, 2, 80, 1}, 1},
        {"dropShadow", {1.5, 270, 1, 50, 1}, 1}, {"dropShadow", {1, 30, 2, 100, 0}, 1},
        {"dropShadow", {1, 210, 0, 100, 1}, 1}, {"posterize", {5}, 1}, {"posterize", {2}, 1},
        {"posterize", {32}, 1},  {"posterize", {7.6}, 1},  {"posterize", {-40}, 1}, {"posterize", {5000}, 1},
        {"mosaic", {40, 22, 0}, 1}, {"mosaic", {1, 1, 0}, 1}, {"mosaic", {3, 70, 0}, 1}, {"mosaic", {400, 400, 0}, 1},
        {"mosaic", {7, 5, 1}, 1},       {"tilt3d", {25, 0, 120}, 1}, {"tilt3d", {-60, 35, 40}, 1},
        {"tilt3d", {0, -85, 500}, 1},   {"tilt3d", {85, 85, 20}, 2},  {"unsharpMask", {80, 2, 0}, 1},
        {"unsharpMask", {500, 0.5, 10}, 1}, {"unsharpMask", {37, 50, 3}, 0.5},
    };
    addPictures([&](const QByteArray &name, const QString &kind, QSize size) {
        for (const Case &c : cases) {
            QByteArray row = name + ' ' + c.id;
            for (double v : c.values)
                row += ' ' + QByteArray::number(v);
            // The scale is part of the row name, since the same effect and values may appear at
            // different scales.
            row += " scale " + QByteArray::number(c.scale);
            QTest::newRow(row.constData()) << kind << size << QString::fromLatin1(c.id) << c.values << c.scale;
        }
    });
}

void TestEffectReferenceH10::effectsMatch()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QString, id);
    QFETCH(QList<double>, values);
    QFETCH(double, scale);
    const QImage in = picture(kind, size);
    const QImage fast = byEngine(id, values, in, scale);
    // Checked before comparing, because an id that the list doesn't know gives a null picture.
    QVERIFY(!fast.isNull());
    QCOMPARE(firstDifference(fast, byReference(id, values, in, scale)), qsizetype(-1));
    // The engine read the shared pixels without writing them, and a picture of
    // its own gets the same bytes in place.
    QCOMPARE(firstDifference(in, picture(kind, size)), qsizetype(-1));
    QCOMPARE(firstDifference(byEngine(id, values, in.copy(), scale), fast), qsizetype(-1));
    {
        // The baseline rows give the same bytes, and so do the box passes
        // kept to 128-bit vectors, which go down the columns in place.
        const fast::ScopedPlainVectors plainVectors;
        const vfx::ScopedNarrowVectors narrowBoxes;
        QCOMPARE(firstDifference(byEngine(id, values, in, scale), fast), qsizetype(-1));
    }
    {
        // The AVX2 rows give the same bytes where AVX-512 ones exist.
        const fast::ScopedNarrowVectors narrowVectors;
        QCOMPARE(firstDifference(byEngine(id, values, in, scale), fast), qsizetype(-1));
    }
    // These two effects run once more in a single band, in addition to the number the machine
    // gives.
    if (id == QLatin1String("lensBlur") || id == QLatin1String("radialBlur")) {
        // One band down the whole picture, whose rows pass through every
        // place of the lens blur's kept rows.
        const afx::ScopedBandCount oneBand(1);
        QCOMPARE(firstDifference(byEngine(id, values, in, scale), fast), qsizetype(-1));
    }
}

// Opaque runs broken by single translucent and clear pixels at every place in
// a group of sixteen or eight: the whole-group path and the pixel path must
// agree.
void TestEffectReferenceH10::posterizeMixedGroupsMatch()
{
    // 203 pixels are twelve groups of sixteen and 11 more, or 25 groups of eight and 3 more, so
    // each row also ends in an incomplete group.
    QImage in(203, 3, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < in.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(in.scanLine(y));
        for (int x = 0; x < in.width(); ++x) {
            // Translucent pixels come every 17 places, so their place in a group of sixteen moves
            // on by one each time, and the start differs by row. Clear ones come every 23, and the
            // rest are opaque.
            const int a = x % 17 == y ? 90 + x % 100 : x % 23 == 5 ? 0 : 255;
            row[x] = qPremultiply(qRgba((x * 37 + y) & 255, (x * 11) & 255, 255 - (x & 255), a));
        }
    }
    for (double levels : {2.0, 5.0, 32.0}) {
        // The expected picture comes from the plain form once per level count. The runs after it
        // use the shared input, a picture of its own, and then two narrower vector forms.
        const QImage expected = byReference(QStringLiteral("posterize"), {levels}, in, 1);
        QCOMPARE(firstDifference(byEngine(QStringLiteral("posterize"), {levels}, in, 1), expected), qsizetype(-1));
        QCOMPARE(firstDifference(byEngine(QStringLiteral("posterize"), {levels}, in.copy(), 1), expected), qsizetype(-1));
        {
            const fast::ScopedNarrowVectors narrow;
            QCOMPARE(firstDifference(byEngine(QStringLiteral("posterize"), {levels}, in, 1), expected), qsizetype(-1));
        }
        const fast::ScopedPlainVectors plain;
        QCOMPARE(firstDifference(byEngine(QStringLiteral("posterize"), {levels}, in, 1), expected), qsizetype(-1));
    }
}

void TestEffectReferenceH10::warpMatches_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("map");
    QTest::addColumn<bool>("clamp");
    addPictures([&](const QByteArray &name, const QString &kind, QSize size) {
        // The number picks one of the five maps that warpMatches builds.
        for (int map = 0; map < 5; ++map)
            for (bool clamp : {false, true})
                QTest::newRow(QByteArray(name + " map " + QByteArray::number(map) + (clamp ? " clamped" : "")).constData())
                    << kind << size << map << clamp;
    });
}

void TestEffectReferenceH10::warpMatches()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(int, map);
    QFETCH(bool, clamp);
    // A turn, a zoom, a shift past the border, a wave and non-finite points.
    const double cx = size.width() * 0.4, cy = size.height() * 0.6;
    using Map = std::function<void(double, double, double &, double &)>;
    const std::array<Map, 5> maps = {
        Map([&](double x, double y, double &sx, double &sy) {
            // A turn of 0.7 radians about the centre, which sends the corners to points outside
            // the picture.
            const double dx = x - cx, dy = y - cy;
            sx = std::cos(0.7) * dx - std::sin(0.7) * dy + cx, sy = std::sin(0.7) * dx + std::cos(0.7) * dy + cy;
        }),
        Map([&](double x, double y, double &sx, double &sy) { sx = cx + (x - cx) / 2.37, sy = cy + (y - cy) / 2.37; }),
        Map([&](double x, double y, double &sx, double &sy) { sx = x + size.width() * 0.8 + 0.3, sy = y - 3.75; }),
        Map([&](double x, double y, double &sx, double &sy) {
            // Rows and columns are shifted by sines of each other, so neighbouring targets read
            // from unevenly spaced points.
            sx = x + 4 * std::sin(y * 0.31), sy = y + 2.5 * std::cos(x * 0.17);
        }),
        Map([&](double x, double y, double &sx, double &sy) {
            // A third of the points have a NaN for x and a third a y of 1e300, which is finite but
            // far beyond an int. The rest leave the source point as it was given, which must be
            // the pixel itself.
            if ((int(x) + int(y)) % 3 == 0)
                sx = std::nan(""), sy = y;
            else if ((int(x) + int(y)) % 3 == 1)
                sx = x, sy = 1e300;
        }),
    };
    // The same callable goes to both warps, so a difference can only come from their sampling or
    // from how they feed the map.
    const Map &point = maps.at(size_t(map));
    QImage fast = picture(kind, size), plain = fast;
    vfx::warp(fast, point, clamp);
    ref::warp(plain, point, clamp);
    QCOMPARE(firstDifference(fast, plain), qsizetype(-1));
}

void TestEffectReferenceH10::distortionsStayClose_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("levels");
    // levels is the largest difference allowed in any one channel, and t the time handed to the
    // effect.
    struct Case {
        const char *id;
        QList<double> values;
        double t;
        int levels;
    };
    // Defaults, far turns and strong bulges and pinches, every wave shape at
    // late times (large phases), rings past the border, square and soft loupes.
    const QList<Case> cases = {
        {"twirl", {180, 40, 0, 0}, 0, 2},           {"twirl", {-1440, 100, 20, -30}, 0, 2},
        {"twirl", {45, 5, 0, 0}, 0, 2},             {"spherize", {60, 35, 0, 0}, 0, 2},
        {"spherize", {-100, 100, 10, 10}, 0, 2},    {"spherize", {100, 80, -40, 20}, 0, 2},
        {"waveWarp", {20, 160, 90, 1, 0}, 0.37, 2}, {"waveWarp", {300, 4, 33, 10, 0}, 5003.3, 2},
        {"waveWarp", {40, 50, 20, 1, 1}, 1.1, 2},   {"waveWarp", {40, 50, 200, 3, 2}, 77.7, 2},
        {"waveWarp", {12, 9, 300, 1, 3}, 2.5, 2},   {"ripple", {10, 70, 2, 0, 0, 100}, 0.6, 2},
        {"ripple", {100, 4, 10, 30, -20, 50}, 1234.5, 2}, {"ripple", {35, 600, 0, -50, 50, 100}, 0, 2},
        {"magnify", {0, 0, 22, 200, 0, 10}, 0, 2},  {"magnify", {20, -10, 50, 800, 1, 0}, 0, 2},
        {"magnify", {-45, 40, 100, 150, 0, 100}, 0, 2},
        {"turbulentDisplace", {25, 90, 1, 3}, 2.5, 2}, {"turbulentDisplace", {200, 4, 10, 6}, 1234.5, 2},
        {"turbulentDisplace", {60, 600, 0, 1}, 0, 2},  {"turbulentDisplace", {25, 90, 10, 3}, 2e6, 2},
    };
    // The same four sizes as in addPictures, with the single pixel last.
    const QList<QSize> sizes = {{96, 80}, {63, 64}, {1921, 7}, {1, 1}};
    for (const char *kind : {"opaque", "translucent", "noise"})
        for (QSize size : sizes)
            for (const Case &c : cases) {
                QByteArray row = QByteArray(kind) + ' ' + QByteArray::number(size.width()) + 'x'
                                 + QByteArray::number(size.height()) + ' ' + c.id;
                for (double v : c.values)
                    row += ' ' + QByteArray::number(v);
                row += " t " + QByteArray::number(c.t);
                QTest::newRow(row.constData()) << QString::fromLatin1(kind) << size << QString::fromLatin1(c.id)
                                               << c.values << c.t << c.levels;
            }
}

void TestEffectReferenceH10::distortionsStayClose()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QString, id);
    QFETCH(QList<double>, values);
    QFETCH(double, t);
    QFETCH(int, levels);
    const E *row = effects().row(effects().index(id));
    QVERIFY(row);
    // Without a function given, the engine's own form from the row is run. The scale isn't set
    // here, so both forms work with the context's default.
    auto run = [&](QImage img, void (*effect)(EffectCtx &)) {
        EffectCtx c;
        c.img = &img;
        c.t = t;
        // Both forms get their parameters through this one loop, the defaults included.
        for (qsizetype i = 0; i < row->params.size(); ++i)
            c.v[size_t(i)] = i < values.size() ? values.at(i) : row->params.at(i).def;
        effect ? effect(c) : row->run(c);
        return img;
    };
    const std::map<QString, void (*)(EffectCtx &)> refs = {
        {QStringLiteral("twirl"), ref::twirl},       {QStringLiteral("spherize"), ref::spherize},
        {QStringLiteral("waveWarp"), ref::waveWarp}, {QStringLiteral("ripple"), ref::ripple},
        {QStringLiteral("magnify"), ref::magnify},           {QStringLiteral("turbulentDisplace"), ref::turbulentDisplace},
    };
    const QImage in = picture(kind, size);
    const QImage fast = run(in, nullptr), plain = run(in, refs.at(id));
    QCOMPARE(fast.size(), plain.size());
    // Keeps the largest difference and the first place where it occurred, so that a failure can
    // name a pixel.
    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < fast.height(); ++y)
        for (int x = 0; x < fast.width(); ++x)
            for (int sh = 0; sh <= 24; sh += 8) {
                // The bytes go to int before subtracting, as an unsigned difference would wrap
                // round.
                const int d = std::abs(int((effecttest::word(fast, x, y) >> sh) & 255)
                                       - int((effecttest::word(plain, x, y) >> sh) & 255));
                if (d > worst)
                    worst = d, wx = x, wy = y;
            }
    if (worst > levels)
        QFAIL(qPrintable(QStringLiteral("%1 levels apart at %2, %3").arg(worst).arg(wx).arg(wy)));
    // Being close to the plain form isn't enough, since a colour could still pass its alpha by a
    // level. This is checked on its own.
    QVERIFY(effecttest::colorWithinAlpha(fast));
    // A shared picture is read, not written, and one of its own gives the same bytes.
    QCOMPARE(firstDifference(in, picture(kind, size)), qsizetype(-1));
    QCOMPARE(firstDifference(run(in.copy(), nullptr), fast), qsizetype(-1));
    // The vector rows give the bytes of the baseline ones.
    const fast::ScopedPlainVectors plainVectors;
    QCOMPARE(firstDifference(run(in, nullptr), fast), qsizetype(-1));
}

void TestEffectReferenceH10::bilinearMixMatches()
{
    // The vector mix against the channel loop in doubles, over random words
    // and fractions with the ends and halves among them.
    auto plain = [](uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, double fx, double fy) {
        // Whole positions return the first word as it is, as the plain sampler does.
        if (fx == 0 && fy == 0)
            return p00;
        const double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
        uint32_t out = 0;
        for (int sh = 24; sh >= 0; sh -= 8) {
            const double m = ((p10 >> sh) & 255) * w10 + ((p00 >> sh) & 255) * w00 + ((p01 >> sh) & 255) * w01
                             + ((p11 >> sh) & 255) * w11;
            out |= uint32_t(std::clamp(int(m + 0.5), 0, 255)) << sh;
        }
        return out;
    };
    QRandomGenerator rng(11);
    // The values next to 0 and 1 give weights that nearly vanish without being zero, and 0.5 and
    // 0.25 produce means that lie exactly on a rounding boundary.
    const std::array<double, 7> ends = {0, 0.5, 0.25, 0.75, 1 - 1e-12, 1e-12, 0.999};
    for (int n = 0; n < 200000; ++n) {
        const uint32_t p[4] = {rng.generate(), rng.generate(), rng.generate(), rng.generate()};
        // Every fifth fx and every seventh fy comes from the list, and the rest are random. At n =
        // 0 both are 0, which tests the exact corner.
        const double fx = n % 5 == 0 ? ends[size_t(n / 5) % ends.size()] : rng.generateDouble();
        const double fy = n % 7 == 0 ? ends[size_t(n / 7) % ends.size()] : rng.generateDouble();
        const uint32_t fast = mixBilinear(p[0], p[1], p[2], p[3], fx, fy);
        const uint32_t slow = plain(p[0], p[1], p[2], p[3], fx, fy);
        if (fast != slow)
            QFAIL(qPrintable(QStringLiteral("%1 %2 %3 %4 at %5, %6: %7 not %8")
                                 .arg(p[0], 0, 16).arg(p[1], 0, 16).arg(p[2], 0, 16).arg(p[3], 0, 16)
                                 .arg(fx, 0, 'g', 17).arg(fy, 0, 'g', 17).arg(fast, 0, 16).arg(slow, 0, 16)));
    }
}

void TestEffectReferenceH10::sampleMeanMatches()
{
    // Goes through each sum that n bytes can reach, for up to 256 samples. The largest is 255 *
    // 256 = 65280, which still fits the 16 bits of a lane.
    for (int n = 1; n <= 256; ++n) {
        const SampleMean mean(n);
        for (uint32_t s = 0; s <= uint32_t(255 * n); ++s) {
            // Rounds halves up: two samples that add up to 3 have a mean of 1.5, which gives 2.
            const uint32_t expected = uint32_t(double(s) / n + 0.5);
            // The same sum is put into four lanes of 16 bits, one for each channel, so the result
            // must be the expected byte repeated four times.
            const uint64_t spread = uint64_t(s) | uint64_t(s) << 16 | uint64_t(s) << 32 | uint64_t(s) << 48;
            const uint32_t word = expected * 0x01010101u;
            if (mean(spread) != word)
                QFAIL(qPrintable(QStringLiteral("%1 samples summing to %2").arg(n).arg(s)));
        }
    }
}

void TestEffectReferenceH10::samplerMatches()
{
    QRandomGenerator rng(5);
    for (const QSize size : {QSize(1, 1), QSize(2, 3), QSize(63, 64), QSize(96, 80)}) {
        const QImage img = noise(size.width(), size.height());
        for (int n = 0; n < 20000; ++n) {
            // Inside, on the border, just past it and far off.
            const double span = n % 3 == 0 ? 3.0 : 1.2;
            // With a span of 1.2 the position runs from -0.1 to 1.1 times the width, mostly
            // inside. With 3 it runs from -1 to 2 times the width.
            double x = (rng.generateDouble() * span - (span - 1) / 2) * size.width();
            double y = (rng.generateDouble() * span - (span - 1) / 2) * size.height();
            // Random doubles rarely land on whole or half positions, so some are moved there to
            // reach the exact pixel and the rounding halves.
            if (n % 11 == 0)
                x = std::floor(x);
            if (n % 13 == 0)
                y = std::floor(y) + 0.5;
            for (bool clamp : {false, true})
                if (vfx::sampleBilinear(img, x, y, clamp) != ref::sampleBilinear(img, x, y, clamp))
                    QFAIL(qPrintable(QStringLiteral("%1 x %2 at %3, %4").arg(size.width()).arg(size.height())
                                         .arg(x, 0, 'g', 17).arg(y, 0, 'g', 17)));
        }
    }
}

void TestEffectReferenceH10::fixedSamplerFormsMatch_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("clamp");
    // One and two pixels leave hardly any inside points, and the other sizes give the grouped
    // steps room.
    for (QSize size : {QSize(1, 1), QSize(2, 2), QSize(63, 64), QSize(1921, 7)})
        for (bool clamp : {false, true})
            QTest::addRow("%dx%d%s", size.width(), size.height(), clamp ? " clamped" : "") << size << clamp;
}

// The warps' fixed-point sampler in groups of eight and of four against the
// same sampler one point at a time, over points inside, on the last column
// and row, just past the border, far off and not finite.
void TestEffectReferenceH10::fixedSamplerFormsMatch()
{
    QFETCH(QSize, size);
    QFETCH(bool, clamp);
    const QImage img = noise(size.width(), size.height());
    // The picture is const and outlives the calls, so the pointer stays good. The stride is
    // counted in words, not in bytes.
    const auto *bits = reinterpret_cast<const uint32_t *>(img.constBits());
    const qsizetype stride = img.bytesPerLine() / 4;
    const int W = size.width(), H = size.height();
    QRandomGenerator rng(17);
    // 4099 is three more than a multiple of eight and of four, so each form also has to finish
    // three single points.
    constexpr int n = 4099;
    std::vector<float> xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
        const int kind = int(rng.bounded(16));
        const float u = float(rng.generateDouble()), v = float(rng.generateDouble());
        // Most groups lie inside, so the whole-group steps run; others mix in an edge case.
        float x = u * float(W - 1), y = v * float(H - 1);
        // Every ninth point may get an odd value, and since nine is one more than eight, these
        // points move through the places of a group of eight.
        if (i % 9 == 0 && kind < 8) {
            // An odd kind puts its value into x and an even one into y, where it is scaled by
            // height over width so that it lands at the like place on the other axis.
            const std::array<float, 8> odd = {float(W - 1), -1.f, float(W), -0.0009f, 1e9f,
                                              std::numeric_limits<float>::infinity(), std::nanf(""),
                                              float(W) - 0.0004f};
            (kind % 2 ? x : y) = odd[size_t(kind)] * (kind % 2 ? 1.f : float(H) / float(std::max(W, 1)));
        } else if (kind == 8) {
            // Whole positions have no fraction, so a pixel should come back without any blending.
            x = std::floor(x), y = std::floor(y);
        } else if (kind == 9) {
            // On the last pixel the neighbours to the right and below lie outside the picture,
            // which a grouped load must not read.
            x = float(W - 1), y = float(H - 1);
        }
        xs[size_t(i)] = x, ys[size_t(i)] = y;
    }
    std::vector<uint32_t> one(n), whole(n);
    // The expected words come from calls with one point each in the baseline form, where no
    // grouping can take place.
    for (int i = 0; i < n; ++i)
        sampleRowFixed(bits, stride, W, H, xs.data() + i, ys.data() + i, 1, one.data() + i, clamp, false);
    for (bool wide : {true, false}) {
        // Filled afresh before each form, so a word that the sampler leaves unwritten keeps the
        // filling, and one from the first form can't pass for a result of the second.
        std::fill(whole.begin(), whole.end(), 0xDEADBEEFu);
        sampleRowFixed(bits, stride, W, H, xs.data(), ys.data(), n, whole.data(), clamp, wide);
        for (int i = 0; i < n; ++i)
            if (whole[size_t(i)] != one[size_t(i)])
                QFAIL(qPrintable(QStringLiteral("%1 form, point %2 at %3, %4: %5 not %6")
                                     .arg(wide ? "wide" : "baseline").arg(i).arg(xs[size_t(i)], 0, 'g', 9)
                                     .arg(ys[size_t(i)], 0, 'g', 9).arg(whole[size_t(i)], 8, 16, QLatin1Char('0'))
                                     .arg(one[size_t(i)], 8, 16, QLatin1Char('0'))));
    }
}

// Runs under a core application without a GUI, so tests added here can't count on windows or
// fonts. The painting in the plain forms goes to pictures in memory.
QTEST_GUILESS_MAIN(TestEffectReferenceH10)
#include "tst_blureffectsreference.moc"
