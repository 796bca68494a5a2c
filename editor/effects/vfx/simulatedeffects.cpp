/*
 * Draws particles, a shattering picture and weather over a frame. Nothing is carried from frame to
 * frame: each position is worked out from ctx.t and from hashes of an index, so frames can be
 * drawn in any order and come out the same. The one thing kept is the cache of shard outlines in
 * shardsFor, which destructionSim reads and a mutex guards. Changing a hash key or the order of
 * the items therefore changes the look of existing results.
 */
#include "editor/effects/vfx/vfxtools.h"

#include "editor/effects/afx.h"
#include "editor/effects/vfx/bandpainter.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace editor::afx {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Seconds a particle lives, by kind.
constexpr double kParticleLife[] = {1.4, 3.5, 7.0, 3.0, 4.0, 5.0, 6.0};
// Fixed, so that every frame of an effect breaks the picture along the same lines.
constexpr int kShardSeed = 11;
constexpr int kShardCacheLimit = 16;

// The order must match kParticleLife and the tool's first value, as one index picks from both.
enum class ParticleLook { Sparks, Embers, Dust, MagicDust, Bubbles, Confetti, Leaves };

QPen plainPen(const QColor &colour, double width, Qt::PenCapStyle cap)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, cap, Qt::BevelJoin);
}

// One clipping of a cell to the half-plane nearer seed k than seed i.
QPolygonF nearerHalf(const QPolygonF &cell, QPointF k, QPointF i)
{
    // n points from k to i and m lies halfway, so side is negative for points nearer k and 0 on
    // the dividing line. Two seeds at the same place make n zero, and the cell is kept whole.
    const QPointF m = (k + i) / 2, n = i - k;
    const auto side = [&](QPointF p) { return (p.x() - m.x()) * n.x() + (p.y() - m.y()) * n.y(); };
    QPolygonF out;
    for (qsizetype j = 0; j < cell.size(); ++j) {
        const QPointF p = cell.at(j), q = cell.at((j + 1) % cell.size());
        const double cp = side(p), cq = side(q);
        if (cp <= 0)
            out.append(p);
        // An edge that changes sides adds its crossing point: side values of -3 and 1 put it 3 / 4
        // of the way from p to q. The test for cp != cq keeps the divisor from being 0.
        if ((cp < 0) != (cq < 0) && cp != cq)
            out.append(p + (q - p) * (cp / (cp - cq)));
    }
    return out;
}

} // namespace

// Particle number index is born at index / rate seconds and lives for the kind's lifetime. Only
// the numbers that can be alive now are visited, and each one's place follows directly from its
// age.
void particleSim(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const double t = ctx.t, sigma = ctx.scale;
    const double W = picture.width(), H = picture.height();
    const int kindIndex = std::clamp(int(std::lround(v[0])), 0, 6);
    const auto kind = ParticleLook(kindIndex);
    const double rate = std::max(v[1], 1.0), size = v[2] * sigma, speed = v[3] / 40, g = v[4] / 100, w = v[5] / 100;
    const double life = kParticleLife[kindIndex];

    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    if (kind == ParticleLook::Sparks || kind == ParticleLook::Embers || kind == ParticleLook::MagicDust)
        p.setCompositionMode(QPainter::CompositionMode_Plus);
    // At t = 10 with 20 particles a second and a life of 1.4 seconds, this runs from 172 to 200.
    // The age test below drops those at the ends that are not alive.
    const double first = std::max(0.0, std::floor((t - life) * rate)), last = std::floor(t * rate);
    for (double index = first; index <= last; ++index) {
        const double a = t - index / rate;
        if (a < 0 || a > life)
            continue;
        // Fades in over the first quarter second and out over the last 30 percent of the life:
        // with a life of 4 seconds, from 2.8 on.
        const double fade = std::min({1.0, 4 * a, (life - a) / (0.3 * life)});
        const uint32_t m = uint32_t(int64_t(index)) * 0x85EBCA77u;
        // Each n gives the particle another fixed number. Reusing an n ties two traits together:
        // 512 sets both size and brightness of a leaf, so larger leaves are brighter.
        const auto h = [m](uint32_t n) { return double(hash01(m + n)); };
        double r = (h(512) + 0.5) * size;
        double x = 0, y = 0, vx = 0, vy = 0, spin = 0;
        QColor colour;
        switch (kind) {
        case ParticleLook::Sparks: {
            // Up is -90 degrees because y grows downwards; the spread is up to 35 degrees to
            // either side.
            const double theta = ((h(108) - 0.5) * 70 - 90) * kPi / 180;
            const double F = (h(209) * 0.6 + 0.6) * H * speed;
            x = std::cos(theta) * F * a + W * 0.5 + H * w * 0.15 * a * a;
            y = std::sin(theta) * F * a + H * 0.92 + H * 0.5 * (g + 0.9) * a * a;
            colour = QColor::fromHsvF(float(h(310) * 0.06 + 0.08), float(a * 0.6 / life + 0.2), 1.f);
            // vx and vy serve only to aim and size the streak drawn further down; the other kinds
            // leave them at 0.
            vx = H * w * 0.3 + std::cos(theta) * F;
            vy = (g + 0.9) * H * a + std::sin(theta) * F;
            break;
        }
        case ParticleLook::Embers:
            x = std::sin(2 * a + h(209) * 6) * 18 * sigma + (h(108) * 0.6 + 0.2) * W + H * w * 0.2 * a;
            y = H * 0.98 - (h(310) + 0.6) * H * 0.18 * speed * a + g * 0.5 * H * 0.05 * a * a;
            colour = QColor::fromHsvF(float(h(411) * 0.05 + 0.05), 0.9f, 1.f);
            r *= 0.6;
            break;
        case ParticleLook::Dust:
            x = std::fmod(h(108) * W + (w * 0.2 + 0.02) * W * a * speed + W, W);
            y = std::sin(h(310) * 6 + a) * 12 * sigma + h(209) * H + H * g * 0.02 * a;
            colour = QColor(235, 220, 190);
            r *= 0.5;
            break;
        case ParticleLook::MagicDust: {
            // The angle grows with age while the distance from the middle grows too, so the
            // particles spiral outwards.
            const double phi = h(108) * 2 * kPi + 1.6 * a;
            const double E = (a * 0.3 / life + 0.05) * H * speed;
            x = std::cos(phi) * E + W * 0.5 + H * w * 0.1 * a;
            y = std::sin(phi) * E * 0.7 + H * 0.5 + H * g * 0.05 * a * a;
            // The time shifts the hue of all particles together, one round in ten seconds; fmod
            // keeps it in the range fromHsvF takes.
            colour = QColor::fromHsvF(float(std::fmod(t * 0.1 + h(209), 1.0)), 0.5f, 1.f);
            break;
        }
        case ParticleLook::Bubbles:
            x = std::sin(h(209) * 6 + 3 * a) * 14 * sigma + h(108) * W + H * w * 0.15 * a;
            y = H * 1.05 - (h(310) + 0.6) * H * 0.25 * speed * a + H * g * 0.03 * a * a;
            r *= 1.8;
            break;
        case ParticleLook::Confetti:
            x = std::sin(h(209) * 6 + 3 * a) * 25 * sigma + h(108) * W + H * w * 0.25 * a;
            y = H * 0.2 * speed * a - H * 0.05 + (g * 0.2 + 0.05) * 0.5 * H * a * a;
            colour = QColor::fromHsvF(float(h(310)), 0.75f, 1.f);
            spin = (h(411) * 300 + 200) * a;
            break;
        case ParticleLook::Leaves:
            x = std::sin(1.6 * a + h(209) * 6) * 45 * sigma + h(108) * W + H * w * 0.3 * a;
            y = H * 0.13 * speed * a - H * 0.05 + (g * 0.1 + 0.02) * 0.5 * H * a * a;
            colour = QColor::fromHsvF(float(h(310) * 0.09 + 0.04), 0.85f, float(h(512) * 0.35 + 0.6));
            r *= 1.6;
            spin = (h(411) * 140 + 90) * a;
            break;
        }

        // Bubbles set no colour above, so they are drawn here with fixed ones and must skip the
        // shared brush below.
        if (kind == ParticleLook::Bubbles) {
            p.setBrush(Qt::NoBrush);
            p.setPen(plainPen(QColor(200, 230, 255, int(fade * 180)), std::max(sigma * 1.2, 1.0), Qt::SquareCap));
            p.drawEllipse(QPointF(x, y), r, r);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, int(fade * 200)));
            p.drawEllipse(QPointF(x - 0.35 * r, y - 0.35 * r), 0.22 * r, 0.22 * r);
            continue;
        }
        colour.setAlphaF(float((kind == ParticleLook::Dust ? 0.55 : 0.9) * fade));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        switch (kind) {
        case ParticleLook::Sparks: {
            // The lower bound on unit avoids a division by 0 for a spark at rest. The streak
            // covers 0.02 seconds of travel, up to a cap: 1000 pixels a second give 20 pixels.
            const double speedNow = std::hypot(vx, vy), unit = std::max(speedNow, 1e-6);
            const double length = std::min(0.02 * speedNow, 40 * sigma);
            p.setPen(plainPen(colour, std::max(0.5 * r, 1.0), Qt::RoundCap));
            p.drawLine(QPointF(x, y), QPointF(x - vx / unit * length, y - vy / unit * length));
            break;
        }
        case ParticleLook::Confetti: {
            // The height follows the cosine of twice the turning angle, so the piece seems to
            // tumble: at 45 degrees it is edge-on, and the added 0.5 leaves a thin line.
            const double e = std::fabs(std::cos(spin * kPi / 90));
            p.save();
            p.translate(x, y);
            p.rotate(spin);
            p.drawRect(QRectF(-r, -0.5 * r * e, 2 * r, e * r + 0.5));
            p.restore();
            break;
        }
        case ParticleLook::Leaves:
            p.save();
            p.translate(x, y);
            p.rotate(spin);
            p.drawEllipse(QPointF(0, 0), 1.4 * r, 0.6 * r);
            p.restore();
            break;
        // Embers, dust and magic dust are soft discs that fade to clear at twice their radius.
        default: {
            QRadialGradient glow(QPointF(x, y), 2 * r);
            QColor clear = colour;
            clear.setAlpha(0);
            glow.setColorAt(0, colour);
            glow.setColorAt(1, clear);
            p.setBrush(glow);
            p.drawEllipse(QPointF(x, y), 2 * r, 2 * r);
            break;
        }
        }
    }
}

// Splits a picture of this size into one cell per seed point, each holding what lies nearer to its
// seed than to any other. The result depends on the arguments alone, which is why they make up the
// cache key.
ShardSet shardsFor(int pieces, QSize size, int seed)
{
    static QMutex lock;
    static QHash<QString, ShardSet> cache;
    const QString key = QStringLiteral("%1/%2x%3/%4").arg(pieces).arg(size.width()).arg(size.height()).arg(seed);
    // Held while the shards are built as well, so a second caller with the same key waits and then
    // finds the finished set.
    const QMutexLocker locker(&lock);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    // The whole cache is dropped once it holds more than the limit, so at most 17 sets are kept at
    // a time.
    if (cache.size() > kShardCacheLimit)
        cache.clear();
    const double W = size.width(), H = size.height();
    QList<QPointF> seeds;
    seeds.reserve(std::max(pieces, 0));
    for (int i = 0; i < pieces; ++i) {
        const double angle = 2 * kPi * hash01(uint32_t(seed + 7 * i));
        // The power 0.7 crowds the seeds towards the middle, making the pieces there smaller. Some
        // seeds may fall outside the picture; their cells are still cut to it.
        const double rho = std::pow(double(hash01(uint32_t(seed + 1 + 13 * i))), 0.7) * 0.75;
        seeds.append(QPointF(W * (std::cos(angle) * rho * 0.75 + 0.5), H * (std::sin(angle) * rho * 0.75 + 0.5)));
    }
    auto shards = std::make_shared<QList<Shard>>();
    for (qsizetype k = 0; k < seeds.size(); ++k) {
        // Starts from the whole picture and is cut once against each other seed. The work grows
        // with the square of the count: 200 pieces need up to 39800 cuts, hence the cache.
        QPolygonF cell{QPointF(0, 0), QPointF(W, 0), QPointF(W, H), QPointF(0, H), QPointF(0, 0)};
        for (qsizetype i = 0; i < seeds.size() && cell.size() > 2; ++i)
            if (i != k)
                cell = nearerHalf(cell, seeds.at(k), seeds.at(i));
        // Fewer than three points enclose no area, so such a seed yields no shard and the set can
        // be smaller than pieces.
        if (cell.size() <= 2)
            continue;
        QPointF sum(0, 0);
        for (const QPointF &pt : cell)
            sum += pt;
        // The centre is the mean of the outline's points, not of its area; destructionSim turns
        // the shard about it.
        shards->append({cell, sum / double(cell.size())});
    }
    ShardSet set = std::move(shards);
    cache.insert(key, set);
    return set;
}

// Until the start time in v[0] the picture is left as it is. After that it is cleared and each
// shard is painted back at the place its flight has reached.
void destructionSim(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const double e = ctx.t - v[0];
    if (!(e > 0))
        return;
    const int pieces = std::clamp(int(std::lround(v[1])), 4, 200);
    const double f = v[2] / 100, G = v[3];
    const double W = picture.width(), H = picture.height();
    const double px = (v[4] / 100 + 0.5) * W, py = (v[5] / 100 + 0.5) * H;
    const ShardSet shards = shardsFor(pieces, picture.size(), kShardSeed);

    // The copy must be taken before the fill, since the shards are cut from it.
    const QImage whole = picture.copy();
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double D = std::hypot(W, H), reach = D * f * 0.9;
    uint32_t k = 0;
    for (const Shard &shard : *shards) {
        // Counting from 1 keeps the two hash keys below apart; at 0 both would be 0.
        ++k;
        const double cx = shard.centre.x(), cy = shard.centre.y();
        // At least one pixel, so that a shard centred on the burst point does not divide by 0.
        const double d = std::max(std::hypot(cx - px, cy - py), 1.0);
        // Slows the distant shards: the divisor is about 0.8 next to the burst and 2.1 half a
        // diagonal away.
        const double n = std::sqrt(d / D * 8 + 0.6);
        // The break travels outwards, taking a quarter second per diagonal. A shard half a
        // diagonal away starts 0.125 seconds late, and until then s = 0 leaves it in place.
        const double s = std::max(e - d / D * 0.25, 0.0);
        const double u = hash01(3 * k), w = hash01(5 * k);
        const double x = cx + ((cx - px) / d * reach / n) * s;
        // A random upward push, the flight away from the burst, and a fall that grows with the
        // square of the time.
        const double y = cy + (-f * D * 0.12 * u + (cy - py) / d * reach / n) * s + (G / 100) * 0.5 * D * 1.2 * s * s;
        p.save();
        p.translate(x, y);
        p.rotate((w - 0.5) * 720 * f * s);
        // Last of three steps that turn the shard about its own centre. The clip and the picture
        // can then both use the original coordinates, and the clip must be set after them so that
        // it moves along.
        p.translate(-cx, -cy);
        QPainterPath outline;
        outline.addPolygon(shard.outline);
        outline.closeSubpath();
        p.setClipPath(outline, Qt::ReplaceClip);
        p.drawImage(QPointF(0, 0), whole);
        p.restore();
    }
}

// Paints from back to front: darkened picture, haze, falling drops, then lightning. Kinds 0 and 1
// fall as streaks, 2, 3 and 5 as drops, and 4 has haze alone.
void weatherSim(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const double t = ctx.t, sigma = ctx.scale;
    const int W = picture.width(), H = picture.height();
    const int kind = int(std::lround(v[0]));
    const double b = v[1] / 100, w = v[2] / 100, lambda = v[3] / 100;

    double fog = v[5] / 100;
    if (kind == 3)
        fog = std::max(fog, 0.35);
    // Kind 4 has no drops, so the amount thickens its haze instead: 50 percent gives at least
    // 0.65.
    if (kind == 4)
        fog = std::max(fog, b * 0.5 + 0.4);
    QImage hazeOver;
    if (fog > 0) {
        // The haze is worked out at a sixth of the size each way and scaled up, 320 by 180 for
        // 1920 by 1080, which saves most of the noise calls. Tiny pictures still get one pixel.
        int fw = W / 6, fh = H / 6;
        fw = fw < 2 ? 1 : fw;
        fh = fh < 2 ? 1 : fh;
        QImage haze(fw, fh, QImage::Format_ARGB32_Premultiplied);
        uchar *hazeBits = haze.bits();
        const qsizetype hazeStride = haze.bytesPerLine();
        inBands(fh, [&](int i0, int i1) {
            for (int i = i0; i < i1; ++i) {
                auto *row = reinterpret_cast<uint32_t *>(hazeBits + hazeStride * i);
                for (int j = 0; j < fw; ++j) {
                    const double n = fbm(float(j * 0.05 + (w * 0.3 + 0.15) * t), float(i * 0.08), 4);
                    // The first factor runs from a half at the top to nearly 1 at the bottom, so
                    // the haze thickens downwards.
                    const double level = std::clamp((i * 0.5 / fh + 0.5) * (n * 0.9 + 0.35) * fog, 0.0, 1.0);
                    const uint32_t a = uint32_t(level * 220);
                    // Each colour is multiplied by a / 255, as the premultiplied format requires.
                    row[j] = (a << 24) | ((205 * a / 255) << 16) | ((210 * a / 255) << 8) | (215 * a / 255);
                }
            }
        });
        hazeOver = smoothScaled(haze, QSize(W, H));
    }
    // The darker sky and the haze change each pixel by itself, so they are
    // painted band by band.
    if (v[4] > 0 || !hazeOver.isNull())
        paintInBands(picture, [&](QPainter &band) {
            if (v[4] > 0) {
                // SourceAtop keeps the picture's alpha, so transparent places are not darkened.
                band.setCompositionMode(QPainter::CompositionMode_SourceAtop);
                band.fillRect(picture.rect(), QColor(20, 25, 35, int(v[4] / 100 * 140)));
                band.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            if (!hazeOver.isNull()) {
                band.setRenderHint(QPainter::Antialiasing);
                band.drawImage(QRect(0, 0, W, H), hazeOver);
            }
        });
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    struct Fall
    {
        double count, rate, drift;
    };
    const Fall falls[] = {{800, 1.6, 0.35},  {1400, 1.6, 0.35}, {700, 0.22, 0.25},
                          {1600, 0.55, 0.6}, {0, 0, 0},         {500, 2.2, 0.25}};
    // Guards the table lookup; any other kind draws no drops.
    if (kind >= 0 && kind < 6) {
        const Fall &fall = falls[kind];
        const int count = int(fall.count * b);
        const double drift = w * fall.drift, c = fall.rate;
        const bool streak = kind == 0 || kind == 1, sways = kind == 2 || kind == 3;
        uint32_t s = 18;
        const double band = 1.4 * W;
        for (int i = 0; i < count; ++i, s -= 0x61C8864Fu) {
            const double A = hash01(s + 2), B = hash01(s), C = hash01(s + 1), F = hash01(s - 1);
            // Stands for nearness: a drop with a larger q falls faster, is larger and is more
            // opaque.
            const double q = A * 0.6 + 0.4;
            // Each drop loops for ever over 1.15 picture heights, from 0.075 above the top to
            // 0.075 below the bottom, so its jump back is out of sight.
            const double y = (std::fmod((B * 0.6 + 0.7) * c * q * t + C, 1.15) - 0.075) * H;
            // fmod keeps the sign of its input, so the band is added and the remainder taken again
            // to handle leftward wind. With W = 1000, -100 becomes 1300 and then x = 1100, just
            // off the right edge.
            double x =
                std::fmod(std::fmod((F * 1.4 - 0.2) * W + (y / H) * drift * W * 0.6 + drift * t * W * 0.1 * q, band)
                              + band,
                          band)
                - 0.2 * W;
            if (sways)
                x += std::sin(C * 20 + t * 1.5) * 10 * sigma * q;
            if (streak) {
                p.setBrush(Qt::NoBrush);
                p.setPen(
                    plainPen(QColor(210, 220, 235, int(q * 90 + 70)), std::max(sigma * 1.3 * q, 0.8), Qt::SquareCap));
                const double L = H * 0.045 * q * (kind == 1 ? 1.4 : 1.0);
                // The tail points up and against the drift, back along the way the drop came.
                p.drawLine(QPointF(x, y), QPointF(x - L * drift * 0.8, y - L));
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(245, 248, 255, int(q * 100 + 150)));
                const double rho = (kind == 5 ? 2.0 : 2.6) * sigma * (q + 0.6) * (kind == 3 ? 0.8 : 1.0);
                p.drawEllipse(QPointF(x, y), rho, kind == 5 ? 1.6 * rho : rho);
            }
        }
    }

    if (lambda > 0) {
        // Time is cut into half-second slots, and the slot's number alone decides whether it has a
        // flash, so all frames of a slot agree.
        const double slot = std::floor(2 * t);
        const uint32_t k = uint32_t(int64_t(slot));
        if (hash01(k * 7919 + 3) < lambda * 0.5) {
            const double phase = 2 * t - slot;
            // Full strength at the start and again from 0.14 to 0.2 makes the flash strike twice.
            const double flicker = phase < 0.08 || (phase > 0.14 && phase < 0.2) ? 1.0 : 0.5;
            // Gone after a quarter of the slot, 0.125 seconds. At phase 0.1 it is 0.6 * 0.5 = 0.3.
            const double beta = std::max(1 - 4 * phase, 0.0) * flicker;
            if (beta > 0) {
                p.setPen(Qt::NoPen);
                p.fillRect(picture.rect(), QColor(220, 225, 255, int(beta * 120)));
                // Keyed by the slot, so the bolt keeps its shape while it fades. It goes down 14
                // steps to 0.6 of the height, each step starting from the last point.
                QPolygonF bolt{QPointF((hash01(k * 31) * 0.6 + 0.2) * W, 0)};
                for (uint32_t i = 1; i <= 14; ++i)
                    bolt.append(QPointF(bolt.last().x() + (hash01(k * 101 + i) - 0.5) * W * 0.06, H * 0.6 * i / 14));
                p.setBrush(Qt::NoBrush);
                // The wide bluish stroke goes first, as a glow under the thin white core.
                p.setPen(plainPen(QColor(200, 210, 255, int(beta * 160)), sigma * 8, Qt::SquareCap));
                p.drawPolyline(bolt);
                p.setPen(plainPen(QColor(255, 255, 255, int(beta * 255)), sigma * 2.2, Qt::SquareCap));
                p.drawPolyline(bolt);
            }
        }
    }
}

} // namespace editor::afx
