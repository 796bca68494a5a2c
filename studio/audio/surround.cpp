/*
 * Turns a channel's place in the surround field into speaker gains for 5.1 and 7.1, and stores
 * that place as JSON. A pinned speaker takes the signal directly; otherwise surroundGains makes a
 * direction and a distance of the position, panDirection pans each side between two neighbouring
 * speakers, and the distance blends that with an even spread. Names, angles and gains share one
 * speaker index, so their orders must stay in step.
 */
#include "studio/audio/surround.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// A missing, non-numeric or non-finite value gives the fallback, while a number out of range moves
// to the nearer bound: a stored w of 200 reads as 180, not 30.
double readClamped(const QJsonObject &o, const char *key, double lo, double hi, double fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return fallback;
    return std::clamp(d, lo, hi);
}

double wrap360(double a)
{
    // fmod keeps the sign of its argument, so -110 stays negative here and becomes 250.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

// Constant-power pan of one direction between the two nearest speakers.
void panDirection(double degrees, int channels, float *gains)
{
    struct Spk { int index; double angle; };
    std::vector<Spk> ring;
    for (int i = 0; i < channels; ++i) {
        const double a = surroundSpeakerAngle(channels, i);
        // The LFE's NaN angle must stay out of the ring: it has no direction, and NaN would break
        // the order std::sort needs.
        if (!std::isnan(a))
            ring.push_back({i, wrap360(a)});
    }
    std::sort(ring.begin(), ring.end(), [](const Spk &a, const Spk &b) { return a.angle < b.angle; });
    const double phi = wrap360(degrees);
    for (size_t k = 0; k < ring.size(); ++k) {
        const Spk &a = ring[k];
        const Spk &b = ring[(k + 1) % ring.size()];
        double span = b.angle - a.angle;
        double off = phi - a.angle;
        // The last speaker pairs with the first across the front. In 5.1 the ring is 0, 30, 110,
        // 250, 330, so the pair 330 and 0 has a span of -330, which becomes 30.
        if (span <= 0)
            span += 360.0;
        if (off < 0)
            off += 360.0;
        if (off <= span) {
            // Halfway between two speakers t is a quarter of pi and both gains are about 0.707, so
            // the squares still add up to 1.
            const double t = off / span * std::numbers::pi / 2;
            gains[a.index] += float(std::cos(t));
            gains[b.index] += float(std::sin(t));
            return;
        }
    }
}

} // namespace

SurroundPan SurroundPan::fromJson(const QJsonObject &object)
{
    SurroundPan p;
    p.x = readClamped(object, "x", -1, 1, 0);
    p.y = readClamped(object, "y", -1, 1, 1);
    p.w = readClamped(object, "w", 0, 180, 30);
    p.l = readClamped(object, "l", 0, 1, 0);
    p.s = int(readClamped(object, "s", -1, 7, -1));
    return p;
}

QJsonObject SurroundPan::toJson() const
{
    return QJsonObject{{QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("w"), w},
                       {QStringLiteral("l"), l}, {QStringLiteral("s"), s}};
}

bool isSurroundChannelCount(int channels)
{
    return channels == 6 || channels == 8;
}

QStringList surroundChannelNames(int channels)
{
    if (channels == 8)
        return {"L", "R", "C", "LFE", "Lb", "Rb", "Ls", "Rs"};
    return {"L", "R", "C", "LFE", "Ls", "Rs"};
}

double surroundSpeakerAngle(int channels, int index)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    static const double five[] = {-30, 30, 0, nan, -110, 110};
    static const double seven[] = {-30, 30, 0, nan, -150, 150, -90, 90};
    if (channels == 8)
        return index >= 0 && index < 8 ? seven[index] : nan;
    return index >= 0 && index < 6 ? five[index] : nan;
}

SurroundGains surroundDefaultGains()
{
    SurroundGains g;
    g.g[0][0] = 1.f;
    g.g[1][1] = 1.f;
    return g;
}

SurroundGains surroundGains(const SurroundPan &pan, int channels)
{
    SurroundGains out;
    const int n = isSurroundChannelCount(channels) ? channels : 6;
    constexpr int kLfe = 3;
    // A pin outside the layout, such as speaker 7 in 5.1, falls through to the free position.
    if (pan.s >= 0 && pan.s < n) {
        out.g[0][pan.s] = out.g[1][pan.s] = float(std::sqrt(0.5));
        return out;
    }
    // With x as the first argument the angle runs clockwise from the front: x 1, y 0 gives 90.
    const double dir = std::atan2(pan.x, pan.y) * 180.0 / std::numbers::pi;
    const double dist = std::min(1.0, std::hypot(pan.x, pan.y));
    // At the centre the distance is 0 and each speaker but the LFE gets this share: 1/sqrt(5),
    // about 0.447, in 5.1.
    const double even = 1.0 / std::sqrt(double(n - 1));
    for (int side = 0; side < 2; ++side) {
        float directed[8] = {};
        panDirection(dir + (side == 0 ? -pan.w : pan.w), n, directed);
        for (int i = 0; i < n; ++i) {
            if (i == kLfe)
                continue;
            out.g[side][i] = float(dist * directed[i] + (1.0 - dist) * even);
        }
        out.g[side][kLfe] = float(pan.l * std::sqrt(0.5));
    }
    return out;
}
