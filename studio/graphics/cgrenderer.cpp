/*
 * Paints whole pages. paintCgSource looks up the parsed page by its JSON text and calls paint,
 * which draws flat or, for an AR page on air, draws into an image and projects it onto the quad
 * from arQuad. paintFlat works in a 1920 x 1080 space and derives each object's progress from now,
 * takenAt and offAt, so no animation state is kept between frames.
 */
#include "studio/graphics/cgpage.h"

#include "studio/graphics/cgtextcache.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <mutex>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPageCacheLimit = 8; // emptied when it holds more

double easeOut(double t)
{
    // Clamping holds times before the start at 0 and after the end at 1. Halfway through, the
    // result is already 0.875.
    t = std::clamp(t, 0.0, 1.0);
    return 1 - std::pow(1 - t, 3);
}

// Durations below 2 count as 1, which avoids a division by zero and ends the entrance after 1 ms.
double ratio(double num, double duration) { return num / (duration < 2 ? 1 : duration); }

struct PageCache
{
    std::mutex mutex;
    QHash<QString, CgPage> pages;
};

PageCache &pageCache()
{
    static PageCache cache;
    return cache;
}

// The thread's picture for AR pages, kept while its size holds.
QImage &arImage(const QSize &size)
{
    thread_local QImage image;
    if (image.size() != size)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    return image;
}

// m runs from 0, out of view or not yet shown, to 1, in place, and falls back on the way out, so
// an exit is the entrance in reverse. It changes the painter's opacity, transform or clip, which
// the caller must save and restore.
void applyEntrance(QPainter *p, CgEntrance entrance, const QRectF &r, double m, double shadowD)
{
    switch (entrance) {
    case CgEntrance::Cut:
        break;
    case CgEntrance::Fade:
        p->setOpacity(p->opacity() * m);
        break;
    case CgEntrance::SlideUp:
        p->translate(0, 140 * (1 - m));
        p->setOpacity(p->opacity() * m);
        break;
    case CgEntrance::SlideLeft:
        p->translate(-(r.right() + 60) * (1 - m), 0);
        break;
    case CgEntrance::Wipe:
        // The clip grows from the left. The extra 40 and shadowD on both sides keep strokes and
        // shadows from being cut at m = 1.
        p->setClipRect(QRectF(r.left() - 40 - shadowD, -1080, (r.width() + 80 + 2 * shadowD) * m, 3240),
                       Qt::IntersectClip);
        break;
    case CgEntrance::Zoom:
        p->translate(r.center());
        p->scale(0.7 + 0.3 * m, 0.7 + 0.3 * m);
        p->translate(-r.center());
        p->setOpacity(p->opacity() * m);
        break;
    case CgEntrance::SlideRight:
        p->translate((1920 - r.left() + 60) * (1 - m), 0);
        break;
    case CgEntrance::SlideDown:
        p->translate(0, -(r.bottom() + 60) * (1 - m));
        break;
    case CgEntrance::Pop: {
        const double s = 0.6 + 0.4 * m + 0.08 * std::sin(m * kPi);
        p->translate(r.center());
        p->scale(s, s);
        p->translate(-r.center());
        p->setOpacity(p->opacity() * std::min(1.0, 1.6 * m));
        break;
    }
    }
}

} // namespace

QList<QPointF> CgPage::arQuad(const QRectF &rect) const
{
    const double tilt = std::clamp(arTilt, 0.0, 88.0) * kPi / 180;
    const double turn = std::clamp(arTurn, -80.0, 80.0) * kPi / 180;
    const double W = rect.width(), H = rect.height();
    // In units of the page width, with y upwards: 0.5625 is 9 / 16. The order, from top left
    // clockwise, must match the source quad in paint.
    const QPointF corners[4] = {{-0.5, 0.5625}, {0.5, 0.5625}, {0.5, 0}, {-0.5, 0}};
    QList<QPointF> out;
    for (const QPointF &c : corners) {
        const double x = c.x(), y = c.y();
        // Perspective shrinks what lies further away. With no tilt or turn s is 1: in a 1920 x
        // 1080 rect, arX 0.5, arY 0.9 and arSize 0.5 give x from 480 to 1440 and y from 432 to
        // 972.
        const double depth = y * std::sin(tilt) * std::cos(turn) - x * std::sin(turn) + 1.8;
        const double s = 1.8 / std::max(depth, 0.2);
        const double X = rect.left() + W * (arX + arSize * s * (x * std::cos(turn) + y * std::sin(tilt) * std::sin(turn)));
        const double Y = rect.top() + H * arY - W * arSize * s * y * std::cos(tilt);
        out.append(QPointF(X, Y));
    }
    return out;
}

void CgPage::paint(QPainter *painter, const QRectF &rect, qint64 now) const
{
    if (!ar || takenAt == 0 || rect.width() < 2) {
        paintFlat(painter, rect, now);
        return;
    }
    const QSize size(std::max(2, int(std::lround(rect.width()))), std::max(2, int(std::lround(rect.height()))));
    QImage &image = arImage(size);
    // The image is reused by the thread and still holds the last frame.
    image.fill(Qt::transparent);
    {
        QPainter ip(&image);
        paintFlat(&ip, QRectF(0, 0, size.width(), size.height()), now);
    }
    const QList<QPointF> quad = arQuad(rect);
    QTransform t;
    if (!QTransform::quadToQuad(QPolygonF({QPointF(0, 0), QPointF(size.width(), 0),
                                    QPointF(size.width(), size.height()), QPointF(0, size.height())}),
            QPolygonF(quad), t))
        return;
    painter->save();
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    painter->setClipRect(rect, Qt::IntersectClip);
    // Combined with the painter's own transform, so a caller's offset or scale still applies.
    painter->setTransform(t, true);
    painter->drawImage(QPointF(0, 0), image);
    painter->restore();
}

void CgPage::paintFlat(QPainter *p, const QRectF &rect, qint64 now) const
{
    p->save();
    p->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p->translate(rect.topLeft());
    const double sx = rect.width() / 1920, sy = rect.height() / 1080;
    p->scale(sx, sy);
    const QTransform base = p->worldTransform();
    cgSetTargetScale(base.m11(), base.m22());
    p->setClipRect(QRectF(0, 0, 1920, 1080), Qt::ReplaceClip);

    qint64 off = offAt;
    // A manual offAt wins. Otherwise autoOff = 6 on a page taken at 10000 sets the off time to
    // 16000 once now gets there.
    if (off == 0 && takenAt != 0 && autoOff >= 1 && now >= takenAt + autoOff * 1000ll)
        off = takenAt + autoOff * 1000ll;
    const int n = int(objects.size());
    const int step = cascadeStep();
    const CgEntrance ent = CgEntrance(entrance);

    QRectF group;
    if (together)
        for (const CgObject &o : objects)
            group = group.isNull() ? o.rect : group.united(o.rect);

    if (dim > 0) {
        double f = 1;
        bool show = true;
        if (takenAt != 0 && ent == CgEntrance::Cut) {
            show = !(off != 0 && now >= off);
        } else if (takenAt != 0) {
            f = easeOut(ratio(now - takenAt, entranceMs));
            if (off != 0) {
                // Lasts longer than one object's exit so that the dimming outlives the staggered
                // ones: 500 ms, 5 objects and a step of 60 give 800 ms, while the last object is
                // gone at 740.
                const double u = std::clamp(ratio(now - off, entranceMs + std::min(n, 10) * step), 0.0, 1.0);
                f *= std::pow(1 - u, 3);
            }
            show = f > 0.001;
        }
        if (show)
            p->fillRect(QRectF(0, 0, 1920, 1080), QColor(0, 0, 0, int(std::lround(std::min(dim, 100) * 255 / 100.0 * f))));
    }

    for (int i = 0; i < n; ++i) {
        const CgObject &o = objects.at(i);
        double m = 1;
        if (takenAt != 0 && ent == CgEntrance::Cut) {
            if (off != 0 && now >= off)
                continue;
        } else if (takenAt != 0) {
            // Objects come in by index and leave in reverse. With 4 objects and a step of 60,
            // object 3 enters 180 ms after object 0 but leaves first. From index 10 on the delay
            // no longer grows.
            m = easeOut(ratio(now - std::min(i, 10) * step - takenAt, entranceMs));
            if (off != 0) {
                const double u = std::clamp(
                    ratio(now - (std::min(n - 1, 10) - std::min(i, 10)) * step - off, entranceMs), 0.0, 1.0);
                // Multiplying lets an object taken off during its entrance leave from where it is,
                // without a jump.
                m *= std::pow(1 - u, 3);
            }
            if (m <= 0.001)
                continue;
        }
        p->save();
        applyEntrance(p, ent, together ? group : o.rect, m, o.shadowD);
        paintCgObject(p, o, now, takenAt);
        p->restore();
    }
    p->restore();
}

void paintCgSource(QPainter *painter, const QString &text, const QRectF &rect, qint64 now)
{
    CgPage page;
    {
        PageCache &cache = pageCache();
        std::lock_guard lock(cache.mutex);
        auto it = cache.pages.constFind(text);
        if (it == cache.pages.constEnd()) {
            // The check comes before the insert, so the cache can hold nine pages.
            if (cache.pages.size() > kPageCacheLimit)
                cache.pages.clear();
            it = cache.pages.insert(text, CgPage::fromJsonText(text));
        }
        // Copied under the lock, since another thread may clear the cache while this page is being
        // painted.
        page = *it;
    }
    page.paint(painter, rect, now);
}

int cgPageCacheCount()
{
    PageCache &cache = pageCache();
    std::lock_guard lock(cache.mutex);
    return int(cache.pages.size());
}
