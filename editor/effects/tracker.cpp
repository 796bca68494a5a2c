#include "editor/effects/tracker.h"

#include "editor/model/project.h"
#include "editor/render/mediareader.h"
#include "editor/render/placement.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>

namespace editor {

namespace {

constexpr double kWorkingWidth = 640;
constexpr int kMinWorkingSide = 16;
constexpr int kMinPatch = 8;
constexpr int kDriftLevels = 18; // mean grey difference per sample at which a template is renewed
constexpr int kNoScore = -1;

QString text(const char *s)
{
    return QCoreApplication::translate("editor::Tracking", s);
}

QString readFailed(qint64 frame)
{
    return QCoreApplication::translate("editor::Tracking", "Tracking stopped at frame %1: the file could not be read.")
        .arg(frame);
}

// The sum of absolute differences of a's block at pa and b's block at pb,
// on every step-th row and column; kNoScore when either block leaves its
// picture. Once a row starts at or above bound the sum is given up (it
// cannot win) and returned as it stands.
int score(const QImage &a, QPoint pa, const QImage &b, QPoint pb, QSize size, int step, int bound)
{
    const QRect inside(QPoint(0, 0), b.size());
    if (!inside.contains(QRect(pb, size)) || !QRect(QPoint(0, 0), a.size()).contains(QRect(pa, size)))
        return kNoScore;
    int sum = 0;
    for (int y = 0; y < size.height(); y += step) {
        if (sum >= bound)
            return sum;
        const uchar *ra = a.constScanLine(pa.y() + y) + pa.x();
        const uchar *rb = b.constScanLine(pb.y() + y) + pb.x();
        for (int x = 0; x < size.width(); x += step)
            sum += std::abs(int(ra[x]) - int(rb[x]));
    }
    return sum;
}

struct Search
{
    int best = kNoScore;
    QPoint offset;

    void consider(int s, QPoint at)
    {
        if (s != kNoScore && (best == kNoScore || s < best)) {
            best = s;
            offset = at;
        }
    }
    int bound() const { return best == kNoScore ? INT_MAX : best; }
};

// The coarse grid of every second offset within radius, then the nine around its winner.
QPoint blockSearch(const QImage &previous, const QImage &next, QPoint at, QSize size, int radius, int step)
{
    Search coarse;
    for (int dy = -radius; dy <= radius; dy += 2)
        for (int dx = -radius; dx <= radius; dx += 2)
            coarse.consider(score(previous, at, next, at + QPoint(dx, dy), size, step, coarse.bound()), {dx, dy});
    Search fine;
    const QPoint c = coarse.offset;
    for (int dy = c.y() - 1; dy <= c.y() + 1; ++dy)
        for (int dx = c.x() - 1; dx <= c.x() + 1; ++dx)
            fine.consider(score(previous, at, next, at + QPoint(dx, dy), size, step, fine.bound()), {dx, dy});
    return fine.best == kNoScore ? c : fine.offset;
}

// The sub-pixel offset of the minimum from three scores, within half a pixel;
// 0 without both sides or a valley. Sums of absolute differences rise in a V
// about their minimum, so the V through the three (equal slopes either side)
// is fitted: a parabola's vertex would pull towards the whole pixel.
double subPixel(int minus, int centre, int plus)
{
    if (minus == kNoScore || plus == kNoScore || centre == kNoScore)
        return 0;
    const double m = minus, c = centre, p = plus;
    if (m - 2 * c + p <= 0)
        return 0;
    const double rise = m > p ? m - c : p - c;
    return rise > 0 ? std::clamp(0.5 * (m - p) / rise, -0.5, 0.5) : 0.0;
}

// Greyscale working frames of one file at one size; a frame the file does not hold is null.
class FrameSource
{
public:
    bool open(const QString &path) { return m_reader.open(path, false); }

    QImage frame(qint64 n, int fps, QSize size)
    {
        const int64_t target = n * 1000000 / fps;
        QImage picture = m_reader.picture(target, size);
        if (picture.isNull())
            return {};
        // Past the end of what the file holds the reader repeats its last frame.
        // A file slower than the project repeats frames by right; only a gap
        // longer than one of its own frames (and one of the project's) is missing.
        const int64_t period = std::max<int64_t>(1000000 / fps, m_reader.frameUs());
        if (target - m_reader.pictureTimeUs() > period + period / 2)
            return {};
        if (picture.size() != size)
            picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return picture.convertToFormat(QImage::Format_Grayscale8);
    }

private:
    MediaReader m_reader;
};

struct Patch
{
    double x = 0, y = 0, x0 = 0, y0 = 0;
    QSize size;
    int radius = 24;
    int step = 1;
    QImage templ;
    // Where the patch sits within the template, which starts on a whole pixel.
    QPointF templOffset;
    QPointF centre; // of the given part, in picture coordinates
};

QPoint rounded(double x, double y)
{
    return {int(std::lround(x)), int(std::lround(y))};
}

} // namespace

TrackSource trackSource(const Project &project, const Clip &clip)
{
    TrackSource s;
    const Media *media = project.mediaById(clip.media);
    if (media) {
        s.mediaPath = media->path;
        s.movingFile = media->generator.isEmpty() && !media->still;
    }
    s.fps = std::max(project.fps, 1);
    s.natural = clipSourceSize(project, clip);
    s.first = clip.in;
    s.last = clip.in + clip.sourceLength() - 1;
    return s;
}

QList<QMap<qint64, QPointF>> followPart(TrackSource source, QList<QRectF> parts, qint64 fromFrame, int direction,
                                        TrackProgress progress, QString *why)
{
    const auto fail = [why](const QString &message) {
        if (why)
            *why = message;
        return QList<QMap<qint64, QPointF>>{};
    };
    if (!source.movingFile || source.mediaPath.isEmpty())
        return fail(text("Only moving pictures from a file can be tracked."));
    FrameSource frames;
    if (!frames.open(source.mediaPath))
        return fail(text("The file could not be opened."));
    const int fps = std::max(source.fps, 1);
    const qint64 start = std::clamp(fromFrame, source.first, std::max(source.first, source.last));
    const qint64 end = direction > 0 ? std::max(source.first, source.last) : source.first;
    const int total = int(std::llabs(end - start));
    const double W = source.natural.width(), H = source.natural.height();
    const double s = std::min(kWorkingWidth / std::max(W, 1.0), 1.0);
    const QSize working(std::max(kMinWorkingSide, int(std::lround(W * s))),
                        std::max(kMinWorkingSide, int(std::lround(H * s))));
    const QRect workingRect(QPoint(0, 0), working);

    QList<Patch> patches;
    for (const QRectF &part : std::as_const(parts)) {
        Patch p;
        p.x = p.x0 = (part.left() + W / 2) * s;
        p.y = p.y0 = (part.top() + H / 2) * s;
        p.size = QSize(int(std::lround(part.width() * s)), int(std::lround(part.height() * s)));
        p.radius = std::max(24, int(0.4 * std::max(p.size.width(), p.size.height())));
        p.step = std::max(1, std::min(p.size.width(), p.size.height()) / 32);
        p.centre = part.center();
        if (p.size.width() < kMinPatch || p.size.height() < kMinPatch
            || !workingRect.contains(QRect(rounded(p.x, p.y), p.size)))
            return fail(text("A part to track is too small or outside the picture."));
        patches.append(p);
    }
    QImage previous = frames.frame(start, fps, working);
    if (previous.isNull())
        return fail(text("The file could not be read."));
    QList<QMap<qint64, QPointF>> result;
    for (Patch &p : patches) {
        const QPoint origin = rounded(p.x, p.y);
        p.templ = previous.copy(QRect(origin, p.size));
        p.templOffset = QPointF(p.x - origin.x(), p.y - origin.y());
        result.append(QMap<qint64, QPointF>{{start, p.centre}});
    }
    const int forward = direction > 0 ? 1 : -1;
    qint64 frame = start;
    for (int i = 1; i <= total; ++i) {
        if (progress && !progress(i, total))
            break;
        frame += forward;
        const QImage next = frames.frame(frame, fps, working);
        if (next.isNull()) {
            // What was followed so far is kept; the message says where it ended.
            if (why)
                *why = readFailed(frame);
            break;
        }
        for (int k = 0; k < patches.size(); ++k) {
            Patch &p = patches[k];
            const QPoint at = rounded(p.x, p.y);
            if (workingRect.contains(QRect(at, p.size))) {
                const QPoint b = blockSearch(previous, next, at, p.size, p.radius, p.step);
                const auto full = [&](QPoint o) { return score(previous, at, next, at + o, p.size, p.step, INT_MAX); };
                const int s0 = full(b);
                const double fy = subPixel(full(b + QPoint(0, -1)), s0, full(b + QPoint(0, 1)));
                const double fx = subPixel(full(b + QPoint(-1, 0)), s0, full(b + QPoint(1, 0)));
                p.x += b.x() + fx;
                p.y += b.y() + fy;

                // Snapped to the template while it still matches; renewed when it no longer does.
                const QPoint r2 = rounded(p.x, p.y);
                const auto templateScore = [&](QPoint o) {
                    return score(p.templ, QPoint(0, 0), next, r2 + o, p.size, p.step, INT_MAX);
                };
                Search drift;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        drift.consider(templateScore({dx, dy}), {dx, dy});
                const qint64 samples =
                    qint64((p.size.width() + p.step - 1) / p.step) * ((p.size.height() + p.step - 1) / p.step);
                if (drift.best == kNoScore || qint64(drift.best) >= kDriftLevels * samples) {
                    p.templ = next.copy(QRect(r2, p.size));
                    p.templOffset = QPointF(p.x - r2.x(), p.y - r2.y());
                } else {
                    const QPoint t = drift.offset;
                    const double tx =
                        subPixel(templateScore(t + QPoint(-1, 0)), drift.best, templateScore(t + QPoint(1, 0)));
                    const double ty =
                        subPixel(templateScore(t + QPoint(0, -1)), drift.best, templateScore(t + QPoint(0, 1)));
                    p.x = r2.x() + t.x() + tx + p.templOffset.x();
                    p.y = r2.y() + t.y() + ty + p.templOffset.y();
                }
            }
            result[k].insert(frame, p.centre + QPointF((p.x - p.x0) / s, (p.y - p.y0) / s));
        }
        previous = next;
    }
    return result;
}

QMap<qint64, QPointF> followMaskBlock(TrackSource source, QPolygonF shape, qint64 start, int step,
                                      TrackProgress progress, QString *why)
{
    const auto fail = [why](const QString &message) {
        if (why)
            *why = message;
        return QMap<qint64, QPointF>{};
    };
    if (!source.movingFile || source.mediaPath.isEmpty())
        return fail(text("Only moving pictures from a file can be tracked."));
    FrameSource frames;
    if (!frames.open(source.mediaPath))
        return fail(text("The file could not be opened."));
    const int fps = std::max(source.fps, 1);
    const double W = source.natural.width(), H = source.natural.height();
    const double s = std::min(kWorkingWidth / std::max(W, 1.0), 1.0);
    const QSize working(std::max(kMinWorkingSide, int(W * s)), std::max(kMinWorkingSide, int(H * s)));
    const qint64 last = std::max(source.first, source.last);
    start = std::clamp(start, source.first, last);
    const QRectF box = shape.boundingRect().translated(W / 2, H / 2);
    QRect r = QRectF(box.left() * s, box.top() * s, box.width() * s, box.height() * s)
                  .toAlignedRect()
                  .intersected(QRect(QPoint(0, 0), working));
    if (r.width() < kMinPatch || r.height() < kMinPatch)
        return fail(text("The mask is too small or outside the picture."));
    QImage previous = frames.frame(start, fps, working);
    if (previous.isNull())
        return fail(text("The file could not be read."));
    const qint64 end = step > 0 ? last : source.first;
    const int total = int(std::llabs(end - start));
    const int radius = std::max(8, int(0.25 * std::max(r.width(), r.height())));
    const int k = std::max(1, std::min(r.width(), r.height()) / 40);
    QMap<qint64, QPointF> offsets{{start, QPointF(0, 0)}};
    QPoint moved(0, 0);
    qint64 frame = start;
    for (int i = 1; i <= total; ++i) {
        if (progress && !progress(i, total))
            break;
        frame += step > 0 ? 1 : -1;
        const QImage next = frames.frame(frame, fps, working);
        if (next.isNull()) {
            if (why)
                *why = readFailed(frame);
            break;
        }
        const QPoint b = blockSearch(previous, next, r.topLeft(), r.size(), radius, k);
        r.translate(b);
        moved += b;
        offsets.insert(frame, QPointF(moved.x() / s, moved.y() / s));
        previous = next;
    }
    return offsets;
}

} // namespace editor
