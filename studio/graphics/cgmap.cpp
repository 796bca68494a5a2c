/*
 * Draws a map object in layers: background, grid, coasts, routes, pins with labels, then the
 * credit, so later layers cover earlier ones. The object's text is first parsed into pins, which
 * steer both the camera move and the drawing. Positions go through the map's projection and then
 * one transform built from the current view. No animation state is kept between calls; progress is
 * worked out afresh from elapsed and takenAt.
 */
#include "studio/graphics/cgcharts.h"

#include "common/fontfallback.h"
#include "studio/graphics/cgpage.h"
#include "studio/graphics/weathermap.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>
#include <QRegularExpression>

#include <cmath>

namespace {

// Replaces the elapsed time when takenAt is 0: 2^40 ms lies far beyond the delays used below, so
// the clamped progress values reach 1 and the map shows finished.
constexpr qint64 kForever = qint64(1) << 40;

struct Pin
{
    // `to` may be read only while `route` is true.
    CgPlace place, to;
    bool route = false;
};

QPointF arcPoint(const QPointF &a, const QPointF &ctrl, const QPointF &b, double s)
{
    return (1 - s) * (1 - s) * a + 2 * (1 - s) * s * ctrl + s * s * b;
}

QPointF controlOf(const QPointF &a, const QPointF &b)
{
    const QPointF mid = (a + b) / 2;
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    // Coinciding ends have no direction, and the division below would be by zero.
    if (len <= 0)
        return mid;
    // Screen y grows downwards, so a negative y points up. From (0,0) to (100,0) the normal (0,1)
    // is flipped, the control point is (50,-28) and the arc peaks 14 above the chord, half the
    // control's offset.
    QPointF normal(-d.y() / len, d.x() / len);
    if (normal.y() > 0)
        normal = -normal; // always the upper side
    return mid + normal * 0.28 * len;
}

} // namespace

void paintCgMap(QPainter *p, const CgObject &o, qint64 elapsed, qint64 takenAt)
{
    const auto map = WeatherMap::byName(o.path.isEmpty() ? QStringLiteral("world") : o.path);
    const QRectF r = o.rect;
    p->save();
    p->setClipRect(r, Qt::IntersectClip);
    p->setPen(Qt::NoPen);
    p->setBrush(o.fill2);
    p->drawRoundedRect(r, o.corner, o.corner);
    // An unknown map leaves just the background; the restore must still balance the save above.
    if (!map) {
        p->restore();
        return;
    }
    const qint64 t = takenAt ? elapsed : kForever;
    static const QRegularExpression sep(QStringLiteral("[\n;]"));
    // The leftmost match wins, so in "Paris->Yerevan" it starts at the hyphen and takes "->"
    // whole, leaving no hyphen on the name.
    static const QRegularExpression arrow(QStringLiteral("\\s*(?:>|->|→)\\s*"));
    QList<Pin> pins;
    for (const QString &line : o.text.split(sep, Qt::SkipEmptyParts)) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(arrow);
        Pin pin;
        // An unknown first place drops the line; an unknown destination still leaves a plain pin.
        // Parts after the second are ignored.
        if (!findCgPlace(map.get(), parts.value(0), &pin.place))
            continue;
        pin.route = parts.size() > 1 && findCgPlace(map.get(), parts.value(1), &pin.to);
        pins.append(pin);
    }

    const QRectF whole = map->projectedBounds();
    QRectF view = whole;
    if (o.zoom && !pins.isEmpty()) {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Pin &pin : pins) {
            for (const CgPlace *pl : {&pin.place, pin.route ? &pin.to : nullptr}) {
                if (!pl)
                    continue;
                const QPointF pt = map->project(pl->latitude, pl->longitude);
                x0 = std::min(x0, pt.x());
                y0 = std::min(y0, pt.y());
                x1 = std::max(x1, pt.x());
                y1 = std::max(y1, pt.y());
            }
        }
        const QRectF box(QPointF(x0, y0), QPointF(x1, y1));
        const QPointF centre = box.center();
        // The floor of a sixth of the map gives a single pin, whose box has no size, a usable
        // view.
        double w = std::max(box.width() * 1.5, whole.width() / 6);
        double h = std::max(box.height() * 1.5, whole.height() / 6);
        const double aspect = r.width() / std::max(r.height(), 1.0);
        if (w / h < aspect)
            w = h * aspect;
        else
            h = w / aspect;
        w = std::min(w, whole.width());
        h = std::min(h, whole.height());
        const QRectF target(centre.x() - w / 2, centre.y() - h / 2, w, h);
        // Holds for 300 ms, then moves for 2400 ms with a slow start and end: at t = 900 z is 0.25
        // and eases to 0.0625, at t = 2100 it is 0.75 and eases to 0.9375.
        double z = std::clamp((t - 300) / 2400.0, 0.0, 1.0);
        z = z < 0.5 ? 4 * z * z * z : 1 - std::pow(2 - 2 * z, 3) / 2;
        view = QRectF(whole.left() + (target.left() - whole.left()) * z, whole.top() + (target.top() - whole.top()) * z,
                      whole.width() + (target.width() - whole.width()) * z,
                      whole.height() + (target.height() - whole.height()) * z);
    }
    // The larger ratio makes the view cover the rect: a 400 x 400 view in 1600 x 800 gets k = 4,
    // and the clip cuts off the surplus height.
    const double k = std::max(r.height() / view.height(), r.width() / view.width());
    QTransform mt;
    // QTransform applies the last call first: the view centre moves to the origin, is scaled, then
    // lands on the rect's centre.
    mt.translate(r.center().x(), r.center().y());
    mt.scale(k, k);
    mt.translate(-view.center().x(), -view.center().y());

    p->setPen(QPen(QColor(o.ink.red(), o.ink.green(), o.ink.blue(), 26), 1.2));
    p->setBrush(Qt::NoBrush);
    const QRectF &box = map->box;
    // Starts at the first multiple of the grid inside the box: left -25 with grid 10 gives -20.
    for (double lon = std::ceil(box.left() / map->grid) * map->grid; lon <= box.right(); lon += map->grid) {
        const double x = mt.map(map->project(box.top(), lon)).x();
        p->drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
    for (double lat = std::ceil(box.top() / map->grid) * map->grid; lat <= box.bottom(); lat += map->grid) {
        const double y = mt.map(map->project(lat, box.left())).y();
        p->drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    QPen coast;
    if (o.strokeW > 0) {
        // Paths are mapped before drawing, so k does not scale the pen. Above k = 120 the line
        // gets thinner: width 2 at k = 240 is drawn as 1.
        coast = QPen(o.stroke, o.strokeW / std::max(k / 120, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    } else {
        QColor c = o.fill.lighter(150);
        c.setAlpha(120);
        coast = QPen(c, 1);
    }
    p->setPen(coast);
    p->setBrush(o.fill);
    p->drawPath(mt.map(map->land));
    p->drawPath(mt.map(map->focus));
    // Water takes the background colour and is drawn last, so it looks cut out of the land.
    p->setBrush(o.fill2);
    p->drawPath(mt.map(map->water));

    const QFont label = designFont(o.font, std::max(8.0, double(std::lround(0.55 * o.size))), o.bold ? 700 : 400, o.italic);
    const double pin = std::max(0.2 * o.size, 5.0);
    const qint64 first = o.zoom ? 2400 : 300;
    // Pins start 450 ms apart and take 900 ms each, so neighbours overlap by half. With zoom, pin
    // 1 at t = 3300 is at (3300 - 2400 - 450) / 900 = 0.5.
    const auto coming = [&](int i) { return std::clamp((t - first - 450.0 * i) / 900.0, 0.0, 1.0); };
    for (int i = 0; i < pins.size(); ++i) {
        const double c = coming(i);
        if (c <= 0 || !pins[i].route)
            continue;
        const QPointF a = mt.map(map->project(pins[i].place.latitude, pins[i].place.longitude));
        const QPointF b = mt.map(map->project(pins[i].to.latitude, pins[i].to.longitude));
        const QPointF ctrl = controlOf(a, b);
        QPolygonF poly;
        for (int s = 0; s <= 48 && s / 48.0 <= c; ++s)
            poly << arcPoint(a, ctrl, b, s / 48.0);
        // Adds the exact tip, so the route grows smoothly instead of in steps of 1/48.
        if (c < 1)
            poly << arcPoint(a, ctrl, b, c);
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(QColor(o.ink.red(), o.ink.green(), o.ink.blue(), 80), 1.1 * pin, Qt::SolidLine, Qt::RoundCap));
        p->drawPolyline(poly);
        p->setPen(QPen(o.ink, 0.45 * pin, Qt::DashLine, Qt::RoundCap));
        p->drawPolyline(poly);
        if (c >= 1 && takenAt) {
            const double delay = first + 450.0 * i;
            // The light sets out once its route is complete and repeats every 1800 ms. For route 0
            // without zoom that is from t = 1200; at t = 3900 it is halfway on its second run.
            const double f = std::fmod(std::max(0.0, (t - delay - 900) / 1800.0), 1.0);
            const QPointF g = arcPoint(a, ctrl, b, f);
            QRadialGradient glow(g, 2.4 * pin);
            glow.setColorAt(0, QColor(255, 255, 255, 230));
            glow.setColorAt(1, QColor(o.ink.red(), o.ink.green(), o.ink.blue(), 0));
            p->setPen(Qt::NoPen);
            p->setBrush(glow);
            p->drawEllipse(g, 2.4 * pin, 2.4 * pin);
        }
    }
    const QFontMetricsF fm(label);
    for (int i = 0; i < pins.size(); ++i) {
        const double c = coming(i);
        if (c <= 0)
            continue;
        const double rest = std::pow(1 - c, 3);
        for (const CgPlace *pl : {&pins[i].place, pins[i].route ? &pins[i].to : nullptr}) {
            if (!pl)
                continue;
            const QPointF P = mt.map(map->project(pl->latitude, pl->longitude));
            if (takenAt) {
                // The ring restarts every 1600 ms; at q = 0.5 it has 2.5 times the pin's radius
                // and alpha 100.
                const double q = std::fmod(std::max(0.0, (t - first - 450.0 * i) / 1600.0), 1.0);
                p->setBrush(Qt::NoBrush);
                p->setPen(QPen(QColor(o.ink.red(), o.ink.green(), o.ink.blue(),
                                      std::clamp(int(std::lround((1 - q) * 200)), 0, 255)),
                               2));
                p->drawEllipse(P, (1 + 3 * q) * pin, (1 + 3 * q) * pin);
            }
            p->setPen(QPen(Qt::white, std::max(0.3 * pin, 1.5)));
            p->setBrush(o.ink);
            p->drawEllipse(P, (1 - rest) * pin, (1 - rest) * pin);
            const QString name = o.caps ? pl->name.toUpper() : pl->name;
            if (name.isEmpty())
                continue;
            const double fh = fm.height();
            const QRectF box(P.x() + 1.6 * pin, P.y() - 0.65 * fh, fm.horizontalAdvance(name) + 0.6 * fh, 1.3 * fh);
            p->save();
            // Multiplies the opacity already set, so a fade applied by the caller still holds for
            // the label.
            p->setOpacity(p->opacity() * (1 - rest));
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(8, 12, 20, 210));
            p->drawRoundedRect(box, 0.2 * fh, 0.2 * fh);
            p->setFont(label);
            p->setPen(Qt::white);
            p->drawText(box, Qt::AlignCenter, name);
            p->restore();
        }
    }
    if (!map->credit.isEmpty()) {
        QFont cf = label;
        cf.setPixelSize(std::max(8, int(std::lround(0.32 * o.size))));
        cf.setWeight(QFont::Normal);
        p->setFont(cf);
        p->setPen(QColor(255, 255, 255, 150));
        p->drawText(r.adjusted(0, 0, -0.3 * o.size, -0.15 * o.size), Qt::AlignRight | Qt::AlignBottom, map->credit);
    }
    p->restore();
}
