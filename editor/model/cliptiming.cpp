// Which source frame a clip shows at a sequence frame, clip markers and timecodes.
#include "editor/model/project.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace editor {

// Maps sequence frames to source frames and back for a clip, and turns timecode text into seconds.
// sourceFrameAt moves at the constant speed or, if the clip has a ramp, by the area that
// rampIntegral sums from speedAt; sequenceFrameAt inverts this. addClipMarker stores what
// sourceFrameAt gives, so markers are held in source frames. Ramp points carry a position in the
// clip (0 to 1) in x and a speed in y, and must be ordered by x.
int64_t Clip::sourceLength() const
{
    const double frames = double(length) * speed;
    if (!(frames >= 1.0)) // also catches NaN
        return 1;
    if (frames >= 9.0e18)
        return INT64_MAX;
    return std::max<int64_t>(1, std::llround(frames));
}

// Holds the first and last speeds outside the points and interpolates between them: with points
// (0, 1) and (1, 3), t = 0.25 gives 1.5.
double Clip::speedAt(double t) const
{
    if (ramp.isEmpty())
        return speed;
    if (t <= ramp.first().x())
        return ramp.first().y();
    for (qsizetype i = 1; i < ramp.size(); ++i) {
        const QPointF& b = ramp.at(i);
        if (b.x() < t)
            continue;
        const QPointF& a = ramp.at(i - 1);
        const double span = b.x() - a.x();
        if (span <= 1e-9)
            return b.y();
        return a.y() + (b.y() - a.y()) * (t - a.x()) / span;
    }
    return ramp.last().y();
}

// Adds one trapezoid per stretch between points, so the result is the mean speed up to t times t.
// Points (0, 1) and (1, 3) give 0.75 at t = 0.5; over a 100-frame clip that is 75 source frames by
// frame 50.
double Clip::rampIntegral(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    double sum = 0;
    double b = 0;
    for (const QPointF& p : ramp) {
        if (p.x() >= t)
            break;
        const double d = std::clamp(p.x(), 0.0, 1.0);
        if (d > b) {
            sum += (speedAt(d) + speedAt(b)) * 0.5 * (d - b);
            b = d;
        }
    }
    if (t > b)
        sum += (speedAt(b) + speedAt(t)) * 0.5 * (t - b);
    return sum;
}

double Clip::sourceFrameAt(double frame) const
{
    double offset;
    if (!ramp.isEmpty() && length > 0)
        offset = rampIntegral((frame - double(start)) / double(length)) * double(length);
    else
        offset = (frame - double(start)) * speed;
    if (!reverse)
        return double(in) + offset;
    // Reverse counts back from the last source frame and stops at the in point: in = 10, length
    // 20, speed 1 gives 29 on the first frame and 10 on the last.
    return std::max(double(in) + double(sourceLength()) - 1.0 - offset, double(in));
}

int64_t Clip::sequenceFrameAt(double sourceFrame) const
{
    constexpr int kHalvings = 40;
    constexpr double kLimit = 9.0e18;
    // d is the distance played since the clip's start, in source frames, whichever way the clip
    // runs.
    double d = reverse ? double(sourceLength()) + double(in) - sourceFrame - 1.0 : sourceFrame - double(in);
    double frame;
    if (!ramp.isEmpty() && length > 0) {
        // The ramp's integral grows with t, so halving finds where it reaches d.
        double lo = 0;
        double hi = 1;
        for (int i = 0; i < kHalvings; ++i) {
            const double mid = (lo + hi) * 0.5;
            if (rampIntegral(mid) * double(length) < d)
                lo = mid;
            else
                hi = mid;
        }
        frame = double(start) + double(length) * ((lo + hi) * 0.5);
    } else {
        // An unusable speed counts as 1, which avoids dividing by zero.
        const double rate = speed > 0 && std::isfinite(speed) ? speed : 1.0;
        frame = double(start) + d / rate;
    }
    if (!std::isfinite(frame))
        frame = d < 0 ? -kLimit : kLimit;
    return std::llround(std::clamp(frame, -kLimit, kLimit));
}

bool Clip::isRetimed() const
{
    return !(speed == 1.0) || reverse || !ramp.isEmpty();
}

bool Project::addClipMarker(int32_t clipId, int64_t frame, const QString& name)
{
    const Clip* found = std::as_const(*this).clip(clipId);
    // A clip on a locked track is left alone, as by every other edit.
    const Track* t = std::as_const(*this).track(found ? found->track : 0);
    if (!found || frame < found->start || frame >= found->start + found->length || (t && t->locked))
        return false;
    Clip* c = clip(clipId);
    const double s = std::clamp(c->sourceFrameAt(double(frame)), -9.0e18, 9.0e18);
    const int64_t at = std::llround(s);
    // One marker per source frame: in a slowed clip neighbouring sequence frames can round to the
    // same one, and the newer marker then replaces the older.
    c->markers.removeIf([at](const Marker& m) { return m.frame == at; });
    c->markers.append(Marker {at, name});
    std::sort(c->markers.begin(), c->markers.end(), [](const Marker& a, const Marker& b) { return a.frame < b.frame; });
    return true;
}

double timecodeSeconds(const QString& text, double fps)
{
    QString t = text.trimmed();
    const bool dropFrame = t.contains(QLatin1Char(';'));
    t.replace(QLatin1Char(';'), QLatin1Char(':'));
    t.replace(QLatin1Char('.'), QLatin1Char(':'));
    const QStringList fields = t.split(QLatin1Char(':'));
    if (fields.size() != 4)
        return -1.0;
    int64_t v[4];
    for (int i = 0; i < 4; ++i) {
        // Plain digits only; a sign or blanks make the text no timecode.
        const QString& f = fields.at(i);
        // Nine digits at most, together with the cap on the rate below, keep the frame count
        // within 64 bits.
        if (f.isEmpty() || f.size() > 9
            || !std::all_of(f.cbegin(), f.cend(), [](QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); }))
            return -1.0;
        v[i] = f.toLongLong();
    }
    if (!(fps > 0) || !std::isfinite(fps))
        fps = 25;
    // Timecode counts in whole frames per second, so 29.97 counts as 30; the division at the end
    // uses the real rate.
    const int64_t n = std::max<int64_t>(1, int64_t(std::min(fps, 1.0e6) + 0.5));
    const int64_t minutes = v[0] * 60 + v[1];
    int64_t frames = n * (minutes * 60 + v[2]) + v[3];
    // Drop-frame skips numbers, not pictures, each minute except every tenth. At 29.97,
    // 00:10:00;00 is 18000 - 9 * 2 = 17982 frames, or 600 seconds.
    if (dropFrame)
        frames -= (minutes - minutes / 10) * (n < 50 ? 2 : 4);
    return double(frames) / fps;
}

} // namespace editor
