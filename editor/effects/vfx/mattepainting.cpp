/*
 * Paints skies and landscapes from hashed noise, with no stored pictures, and composites them with
 * a frame. A sky is made at quarter size and enlarged; paintMatte then lays a sun and three ridges
 * over it, back to front. The two tools at the end read their settings from the context and
 * replace its picture: one puts the painting behind the frame's transparent parts, the other
 * shrinks the frame and fills the space around it. Randomness comes from positions and the
 * variation number, so a frame repeats exactly, and the time moves only the clouds.
 */
#include "editor/effects/vfx/mattepainting.h"

#include "common/bands.h"
#include "common/smoothscale.h"
#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"
#include "editor/effects/vfx/bandpainter.h"
#include "editor/effects/vfx/mattes.h"
#include "editor/effects/vfx/vfxtools.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace editor::afx {

namespace {

using vfx::fast::F4;
using vfx::fast::I4;
using vfx::fast::U4;
using vfx::fast::hashUnit4;

// std::floor of each lane, for lanes well within the range of an int.
inline F4 floorLanes(F4 v)
{
    // Conversion to int truncates towards zero, so a negative fraction lands above its floor:
    // -1.25 becomes -1, which is greater, and one is taken off to give -2.
    const F4 t = __builtin_convertvector(__builtin_convertvector(v, I4), F4);
    return t > v ? t - 1.f : t;
}

// afx::valueNoise of each lane, the same float steps, for lanes well within
// the range of an int.
inline F4 noiseLanes(F4 x, F4 y)
{
    const F4 flx = floorLanes(x), fly = floorLanes(y);
    const F4 fx = x - flx, fy = y - fly;
    constexpr uint32_t P = 73856093u, Q = 19349663u;
    // The products wrap modulo 2^32, so A + P is exactly the term of the next column and B + Q
    // that of the next row. Neighbouring cells therefore hash their shared corners to the same
    // values and the noise has no seams.
    const U4 A = U4(__builtin_convertvector(flx, I4)) * P, B = U4(__builtin_convertvector(fly, I4)) * Q;
    const F4 c00 = hashUnit4(A ^ B), c10 = hashUnit4((A + P) ^ B);
    const F4 c01 = hashUnit4(A ^ (B + Q)), c11 = hashUnit4((A + P) ^ (B + Q));
    // These weights run from 0 to 1 with no slope at either end, so no crease shows where cells
    // meet.
    const F4 sx = fx * fx * (3.f - 2.f * fx), sy = fy * fy * (3.f - 2.f * fy);
    const F4 top = c00 + (c10 - c00) * sx;
    const F4 bottom = c01 + (c11 - c01) * sx;
    return top + (bottom - top) * sy;
}

// afx::fbm of four points at once, each lane taking its steps, into out;
// false, with out untouched, where a point lies so far out that an
// octave's coordinates could leave the range the lanes' steps cover.
inline bool fbmLanes(const float xs[4], const float ys[4], int octaves, float out[4])
{
    // The floats need not be aligned as a vector is, so their bytes are copied rather than the
    // pointer cast.
    F4 x, y;
    std::memcpy(&x, xs, sizeof x);
    std::memcpy(&y, ys, sizeof y);
    // Each octave doubles a coordinate and moves it less than 20: well
    // inside 2^22 for octaves up to 6 from under 2^15.
    const F4 far = F4{} + 32768.f;
    // One lane out of range refuses all four, and the caller then computes the whole group with
    // fbm.
    const auto inside = [&](F4 v) {
        const I4 ok = v < far && v > -far;
        return ok[0] && ok[1] && ok[2] && ok[3];
    };
    if (octaves > 6 || !inside(x) || !inside(y))
        return false;
    F4 sum = F4{};
    float total = 0, amplitude = 0.5f;
    for (int o = 0; o < octaves; ++o) {
        sum += noiseLanes(x, y) * amplitude;
        y = y * 2.03f + 9.7f;
        x = x * 2.03f + 17.1f;
        total += amplitude;
        amplitude *= 0.5f;
    }
    // Dividing by the summed amplitudes keeps the range of a single octave: five octaves add up to
    // 0.96875. With no octaves the result is 0 instead of a division by zero.
    const F4 n = total > 0 ? sum / total : F4{};
    std::memcpy(out, &n, sizeof n);
    return true;
}

// The order matters: sceneOf casts a number straight to it, paintMatte indexes its colour table by
// it, and the number 5 is tested directly for Alien.
enum class Scene { Mountains, City, Desert, Sea, Forest, Alien };
enum class TimeOfDay { Day, GoldenHour, Dusk, Night };
enum class Fill { CarryEdges, Mirror, MattePainting, Transparent };

// Segments across the width; a ridge has one point more, so that both sides are reached.
constexpr int kRidgePoints = 160;
// Places tried, not windows drawn: a bright place is passed over.
constexpr int kWindowTries = 400;
// Spires rise this far above their ridge, in picture heights.
constexpr double kSpireHeight = 0.18;

Scene sceneOf(int value)
{
    return value >= 0 && value <= 5 ? Scene(value) : Scene::Mountains;
}
TimeOfDay timeOf(int value)
{
    return value >= 0 && value <= 3 ? TimeOfDay(value) : TimeOfDay::Day;
}

// Stays in 0 to 1 for negative x too: -0.25 gives 0.75.
double frac(double x)
{
    return x - std::floor(x);
}

// Gives a at k = 0 and b at k = 1, and is opaque whatever the alphas of the two.
QColor mix(const QColor &a, const QColor &b, double k)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * k),
                            float(a.greenF() + (b.greenF() - a.greenF()) * k),
                            float(a.blueF() + (b.blueF() - a.blueF()) * k));
}

// The height of ridge i (0 farthest, 2 nearest) as a y in pixels from the top, so a smaller result
// is a higher peak. M is the place across from 0 to 1, and n the noise there.
double ridge(Scene scene, int i, double M, double n, int v, double H)
{
    switch (scene) {
    case Scene::Mountains:
        // Folding n about 0.5 turns smooth noise into sharp peaks. On ridge 0, n = 0.5 gives 0.42
        // - 0.264 = 0.156 of the height, while n = 0 or 1 stays at 0.42.
        return H * (0.13 * i + 0.42 - (1 - std::fabs(2 * n - 1)) * 0.22 * (1.2 - 0.2 * i));
    case Scene::City:
        // The whole part of M * (8 * i + 14) stays the same across one building, which gives it a
        // flat roof; the three ridges have 14, 22 and 30 buildings across.
        return H
            * (0.08 * i + 0.62
               - 0.28 * hash01(uint32_t(int64_t(M * (8 * i + 14))) * 31u + uint32_t(v) + 977u * uint32_t(i))
                   * (1 - 0.2 * i));
    case Scene::Desert:
        return H * (0.1 * i + 0.62 - 0.08 * std::sin(7 * M + 2 * i + v) - 0.05 * n);
    case Scene::Sea:
        // Two level lines at 0.66 and 0.68. The third ridge is land that stands highest on the
        // left and sinks by 0.35 of the height between M = 0.25 and M = 0.4.
        if (i < 2)
            return H * (0.02 * i + 0.66);
        else {
            const double S = std::clamp((M - 0.25) / 0.15, 0.0, 1.0);
            return H * (S * S * (3 - 2 * S) * 0.35 + 0.55 - 0.1 * n);
        }
    case Scene::Forest: {
        // A square wave for treetops, raised for half of each period. Teeth shrink towards the
        // viewer: 0.036, 0.024 and 0.012 of the height.
        const double T = frac(M * (40 * i + 80)) < 0.5 ? H * 0.012 * (3 - i) : 0.0;
        return H * (0.1 * i + 0.55 - 0.12 * n) - T;
    }
    case Scene::Alien: {
        // Nine spires across, each 0.08 of its period wide. Outline points lie 9 / 160 = 0.056 of
        // a period apart, so one or two points land on each spire and it comes out as a thin
        // spike.
        const double spire = frac(9 * M + i) < 0.08 ? kSpireHeight : 0.0;
        return H * (0.1 * i + 0.58 - 0.3 * n * n * n - spire);
    }
    }
    return H;
}

} // namespace

SkyPalette skyPalette(int timeOfDay, bool alien)
{
    // The other world ignores the time of day. Its night flag is false, so a caller wanting stars
    // there must ask for them.
    if (alien)
        return {QColor(70, 20, 90), QColor(230, 120, 150), QColor(255, 220, 180), false};
    switch (timeOf(timeOfDay)) {
    case TimeOfDay::GoldenHour:
        return {QColor(70, 110, 180), QColor(255, 175, 100), QColor(255, 230, 160), false};
    case TimeOfDay::Dusk:
        return {QColor(30, 30, 80), QColor(220, 100, 90), QColor(255, 160, 110), false};
    case TimeOfDay::Night:
        return {QColor(5, 10, 30), QColor(25, 40, 80), QColor(230, 235, 255), true};
    case TimeOfDay::Day:
        break;
    }
    return {QColor(50, 120, 210), QColor(185, 215, 240), QColor(255, 250, 225), false};
}

QImage paintSky(QSize size, const SkyPalette &palette, float clouds, float drift, int variation, double seconds,
                bool stars, int rows)
{
    // A quarter of each side means a sixteenth of the noise to compute. The lower limit of 1 keeps
    // tiny pictures from having an empty sky.
    const int w = std::max(1, size.width() / 4), h = std::max(1, size.height() / 4);
    QImage small(w, h, QImage::Format_ARGB32_Premultiplied);
    // The width spans 5 noise units, so a drift of 1 moves the clouds left by 0.05 / 5, or 1% of
    // the width, each second.
    const float s = float(seconds) * drift * 0.05f;
    const float v = float(variation);
    const float top[3] = {palette.top.redF(), palette.top.greenF(), palette.top.blueF()};
    const float hor[3] = {palette.horizon.redF(), palette.horizon.greenF(), palette.horizon.blueF()};
    const float K = palette.night ? 0.25f : 0.95f;
    uchar *bits = small.bits();
    const qsizetype stride = small.bytesPerLine();
    // Growing the sky reads at most two small rows from about y h / height
    // on for row y, so three more than the rows asked for cover them.
    const int painted = rows < 0 ? h : std::min(h, int(int64_t(rows) * h / std::max(size.height(), 1)) + 3);
    // The fallback at the end scales the whole small picture, so rows left unpainted must still
    // hold defined bytes.
    if (painted < h)
        std::memset(bits + stride * painted, 0, size_t(stride) * size_t(h - painted));
    inBands(painted, [&](int i0, int i1) {
        // The clouds' noise of a row, four places at a time.
        std::vector<float> noise(clouds > 0 ? size_t(w) + 4 : 0);
        for (int i = i0; i < i1; ++i) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * i);
            // The power holds the top colour further down: halfway, k is about 0.38 rather than
            // 0.5.
            const float y = float(i) / float(h), k = std::pow(y, 1.4f);
            const float noiseY = v * 0.7f + y * 9;
            // The last group can run up to three places past w, which the buffer's four spare
            // floats take in.
            for (int j = 0; clouds > 0 && j < w; j += 4) {
                float xs[4], ys[4] = {noiseY, noiseY, noiseY, noiseY};
                for (int l = 0; l < 4; ++l)
                    xs[l] = float(j + l) / float(w) * 5 + s + v * 1.3f;
                if (!fbmLanes(xs, ys, 5, noise.data() + j))
                    for (int l = 0; l < 4; ++l)
                        noise[size_t(j + l)] = fbm(xs[l], noiseY, 5);
            }
            for (int j = 0; j < w; ++j) {
                float c[3];
                for (int q = 0; q < 3; ++q)
                    c[q] = top[q] + (hor[q] - top[q]) * k;
                if (clouds > 0) {
                    const float n = noise[size_t(j)];
                    // More cloud lowers both thresholds: 0.5 gives 0.625 and 0.8, so noise of 0.7
                    // makes m about 0.43 and a cover of 0.39 at the top. The gap is 0.05 + 0.25 *
                    // clouds, so the division below never meets zero.
                    const float lo = 1 - clouds * 0.75f, hi = 1.05f - clouds * 0.5f;
                    const float m = std::clamp((n - lo) / (hi - lo), 0.f, 1.f);
                    const float cover = m * m * (3 - 2 * m) * (1 - y * 0.6f);
                    for (int q = 0; q < 3; ++q) {
                        // Mostly white with 0.3 of the horizon's tint, then dimmed by K, which
                        // makes night clouds dark.
                        const float cloud = ((hor[q] - 1) * 0.3f + 1) * K;
                        c[q] += (cloud - c[q]) * cover;
                    }
                }
                // The hash takes no time, so stars stay put while clouds drift. They are set after
                // the clouds and so show through them.
                if (stars && hash01(104729u * uint32_t(i) + 7919u * uint32_t(j) + uint32_t(variation)) > 0.992f
                    && y < 0.7f)
                    c[0] = c[1] = c[2] = 0.9f;
                // Clamped first, then cut down rather than rounded: 0.5 becomes 127. As alpha is
                // always 255, the premultiplied bytes equal the plain ones.
                const auto byte = [](float x) { return uint32_t(std::clamp(x, 0.f, 1.f) * 255.f); };
                row[j] = 0xff000000u | (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
            }
        }
    });
    // Only the rows asked for are scaled: the pages of the rest are never touched.
    if (rows >= 0 && rows < size.height() && small.size() != size) {
        const SmoothScale scale(small, size);
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        // If either could not be made, control falls through to scaling the whole sky.
        if (scale.isValid() && !out.isNull()) {
            uchar *to = out.bits();
            const qsizetype toStride = out.bytesPerLine();
            inBands(rows, [&](int y0, int y1) { scale.rows(y0, y1, to + y0 * toStride, toStride); });
            return out;
        }
    }
    return smoothScaled(small, size);
}

QImage paintMatte(QSize size, int scene, int timeOfDay, float haze, float clouds, float drift, int variation,
                  double seconds)
{
    const Scene place = sceneOf(scene);
    const TimeOfDay time = timeOf(timeOfDay);
    const SkyPalette palette = skyPalette(timeOfDay, scene == 5);
    // The sky covers every pixel opaquely, so everything painted after it leaves the picture
    // opaque.
    QImage picture = paintSky(size, palette, clouds, drift, variation, seconds, palette.night || scene == 5);
    const double W = size.width(), H = size.height();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // Variations 0 to 9 step the sun from 0.62 to 0.80 of the width, then repeat; a negative
    // remainder moves it left of 0.62.
    const int vm = variation % 10;
    const QPointF sun(W * (vm * 0.02 + 0.62), H * (time == TimeOfDay::Day ? 0.22 : 0.42));
    QRadialGradient glow(sun, 0.25 * H);
    // The same colour without alpha, so the glow's rim melts into the sky.
    QColor clear = palette.light;
    clear.setAlpha(0);
    glow.setColorAt(0, palette.light);
    glow.setColorAt(1, clear);
    p.setBrush(glow);
    p.drawEllipse(sun, 0.25 * H, 0.25 * H);
    p.setBrush(palette.light);
    p.drawEllipse(sun, 0.045 * H, 0.045 * H);
    if (place == Scene::Alien) {
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QPointF(sun.x() - 0.35 * W, sun.y() - 0.08 * H), 0.08 * H, 0.08 * H);
    }

    static const QRgb layers[6][2] = {
        {qRgb(45, 55, 70), qRgb(120, 140, 170)},   {qRgb(25, 28, 40), qRgb(80, 90, 120)},
        {qRgb(200, 140, 80), qRgb(230, 180, 130)}, {qRgb(60, 55, 50), qRgb(110, 120, 130)},
        {qRgb(25, 70, 35), qRgb(70, 120, 90)},     {qRgb(50, 20, 60), qRgb(150, 80, 140)},
    };
    QColor near = QColor::fromRgb(layers[int(place)][0]), far = QColor::fromRgb(layers[int(place)][1]);
    // Darkened before the haze is mixed in, so distant ridges still take on the horizon's colour
    // at its full brightness.
    if (time == TimeOfDay::Dusk)
        near = near.darker(160), far = far.darker(130);
    else if (time == TimeOfDay::Night)
        near = near.darker(260), far = far.darker(220);

    // Each outline is filled down to the bottom edge, so the farthest must come first. F runs 1,
    // 0.5, 0, and the haze share falls with it: at haze 0.4 the ridges take 0.34, 0.22 and 0.10 of
    // the horizon's colour.
    for (int i = 0; i < 3; ++i) {
        const double F = (2 - i) * 0.5;
        const QColor L = mix(mix(near, far, F), palette.horizon, (F * 0.6 + 0.25) * haze);
        QPainterPath outline(QPointF(0, H));
        for (int j = 0; j <= kRidgePoints; ++j) {
            const double M = double(j) / kRidgePoints;
            // Nearer ridges get more detail across, and the offsets read a different stretch of
            // noise for each ridge and variation. Time is not used, so the land stands still.
            const double n = fbm(float(M * (2.5 * i + 3) + 3.1 * variation + 11 * i), float(5 * i + variation), 4);
            outline.lineTo(j * W / kRidgePoints, ridge(place, i, M, n, variation, H));
        }
        outline.lineTo(W, H);
        outline.closeSubpath();
        p.fillPath(outline, L);
        // The water starts at 0.66, where ridge 0 of the sea lies, and covers it. It has to go in
        // before the later ridges so that the land ends up in front.
        if (place == Scene::Sea && i == 0) {
            QLinearGradient sea(QPointF(0, 0.66 * H), QPointF(0, H));
            sea.setColorAt(0, mix(QColor(40, 90, 130), palette.horizon, 0.4));
            // A factor of 100 leaves the colour as it is; 250 divides its brightness by 2.5.
            sea.setColorAt(1, QColor(20, 50, 80).darker(time == TimeOfDay::Night ? 250 : 100));
            p.fillRect(QRectF(0, 0.66 * H, W, 0.34 * H), sea);
        }
    }

    if (place == Scene::City && (time == TimeOfDay::Dusk || time == TimeOfDay::Night)) {
        const QColor lit(255, 210, 130, 220);
        // Places depend only on the variation and k, so the windows do not flicker from frame to
        // frame.
        for (uint32_t k = 0; k < uint32_t(kWindowTries); ++k) {
            const double x = hash01(uint32_t(variation) + 13 * k) * W;
            const double y = (hash01(uint32_t(variation) + 17 * k) * 0.4 + 0.55) * H;
            // Reads the picture as painted so far, earlier windows included; a try that lands on
            // the body of one finds it bright and is skipped.
            const QRgb under =
                picture.pixel(std::clamp(int(x), 0, size.width() - 1), std::clamp(int(y), 0, size.height() - 1));
            // The weights add up to 32, so the limit is a brightness of 2240 / 32 = 70 out of 255.
            if (11 * qRed(under) + 16 * qGreen(under) + 5 * qBlue(under) < 2240)
                p.fillRect(QRectF(x, y, std::max(W * 0.003, 1.0), std::max(H * 0.005, 1.0)), lit);
        }
    }
    return picture;
}

void mattePainting(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const QImage painting = paintMatte(picture.size(), int(std::lround(v[0])), int(std::lround(v[1])),
                                       float(v[2] / 100), float(v[3] / 100), float(v[4] / 100), int(v[5]), ctx.t);
    paintInBands(picture, [&](QPainter &p) {
        // Each pixel keeps its own colour and takes the painting only for its missing alpha: at
        // alpha 0.75 a quarter of the painting is added. The painting is opaque, so the result is
        // too.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        p.drawImage(0, 0, painting);
    });
}

void setExtension(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const double W = picture.width(), H = picture.height();
    const double a = v[0] / 100, blend = v[2] / 100;
    const int fillValue = int(std::lround(v[1]));
    // An unknown number leaves the surroundings clear instead of choosing the first fill.
    const Fill fill = fillValue >= 0 && fillValue <= 3 ? Fill(fillValue) : Fill::Transparent;
    // The picture is only read until the canvas takes its place.
    const QImage src = picture;
    // The offsets are percentages of the free space, with 0 centred and -50 and 50 flush with the
    // sides. For W = 1000 and a = 0.8, x is 100 at 0 and 200 at 50, where the right edge meets
    // 1000. At a = 1 there is no free space and they do nothing.
    const QRectF R(v[3] / 100 * W * (1 - a) + 0.5 * (1 - a) * W, v[4] / 100 * H * (1 - a) + 0.5 * (1 - a) * H, a * W,
                   a * H);

    QImage canvas = bands::clearedPicture(picture.size());
    // Every fill is pictures scaled upright into rectangles or drawn whole,
    // so it is painted band by band.
    switch (fill) {
    case Fill::CarryEdges: {
        // Shrinking to 32 by 18 and growing again leaves only broad patches of colour, a cheap
        // heavy blur to lie under the copies.
        const QImage thumb = src.scaled(32, 18, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .scaled(std::max(1, picture.width() / 8), std::max(1, picture.height() / 8),
                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        paintInBands(canvas, [&](QPainter &p) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(canvas.rect(), thumb);
            p.setOpacity(0.5);
            // From 2.08 times the shot down to 1.18, so the smallest copy lies on top next to the
            // shot. Each opaque copy halves what is beneath, leaving the backdrop 1/64 where all
            // six overlap.
            for (int n = 6; n >= 1; --n) {
                const QSizeF grown = R.size() * (1 + 0.18 * n);
                QRectF box(QPointF(0, 0), grown);
                box.moveCenter(R.center());
                p.drawImage(box, src);
            }
        });
        break;
    }
    case Fill::Mirror: {
        const QImage flipped[2][2] = {{src.mirrored(false, false), src.mirrored(false, true)},
                                      {src.mirrored(true, false), src.mirrored(true, true)}};
        paintInBands(canvas, [&](QPainter &p) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // Five tiles each way fill the canvas for a centred shot down to a = 0.2.
            for (int r = -2; r <= 2; ++r)
                for (int c = -2; c <= 2; ++c) {
                    // The middle place is left for the shot itself, drawn at the end.
                    if (r == 0 && c == 0)
                        continue;
                    QRectF box(QPointF(0, 0), R.size());
                    box.moveCenter(R.center() + QPointF(c * R.width(), r * R.height()));
                    // Odd columns flip left to right and odd rows top to bottom, so tiles meet
                    // along matching edges. The test is against 0 because -1 % 2 is -1, which
                    // could not serve as an index.
                    p.drawImage(box, flipped[c % 2 != 0][r % 2 != 0]);
                }
        });
        break;
    }
    case Fill::MattePainting: {
        // A fixed mountain scene by day; only the time varies, so its clouds drift while its land
        // stays the same.
        const QImage painting = paintMatte(picture.size(), 0, 0, 0.4f, 0.5f, 0.2f, 7, ctx.t);
        paintInBands(canvas, [&](QPainter &p) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(0, 0, painting);
        });
        break;
    }
    case Fill::Transparent:
        break;
    }
    // Done before the shot is drawn, so only the surroundings soften. A setting of 100 gives a
    // radius of 14 times the context's scale, and small settings still give 1.
    if (v[5] > 0 && fill != Fill::Transparent)
        canvas = blurred(canvas, std::max(1, int(v[5] / 100 * 14 * ctx.scale)));
    const QSize shotSize(int(std::lround(R.width())), int(std::lround(R.height())));
    // At least one pixel each way, so a size of 0 still yields a picture. Premultiplied, because
    // setAlpha scales the colour bytes along with the alpha.
    QImage shot = src.scaled(shotSize.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (blend > 0) {
        Matte A = alphaOf(shot);
        const int w = shot.width(), h = shot.height();
        // Measured on the canvas, not the shrunken shot, so a small shot can be fading even at its
        // middle.
        const double reach = std::min(W, H) * blend;
        inBands(h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < w; ++x) {
                    const double d = std::min({x, y, w - 1 - x, h - 1 - y});
                    // A full reach away the weight is exactly 1.
                    if (d >= reach && reach > 0)
                        continue;
                    // The weight is 0 on the outermost pixels and eases up inwards: with a reach
                    // of 100, a pixel 25 in gets 0.0625 * 2.5 = 0.16. It multiplies the shot's own
                    // alpha, so clear parts stay clear.
                    const double q = std::clamp(d / reach, 0.0, 1.0);
                    A[size_t(y) * size_t(w) + size_t(x)] *= float(q * q * (3 - 2 * q));
                }
        });
        setAlpha(shot, A);
    }
    paintInBands(canvas, [&](QPainter &p) { p.drawImage(R.topLeft(), shot); });
    picture = canvas;
}

} // namespace editor::afx
