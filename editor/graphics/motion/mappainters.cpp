/*
 * Draws one frame of a map journey: a tilted city, a route growing across it, a vehicle at the
 * route's head, then a pin, a label and a card. drawMaps is the way in; it derives the motion from
 * the frame's time and length and takes the city and path from lookJourney, which keeps them per
 * thread. One eased fraction moves the line's end, the vehicle, the camera's focus and the card's
 * numbers together. Ground, route, dot and pin are painted under the camera; vehicle, label and
 * card follow in frame coordinates.
 */
#include "editor/graphics/motion/mappainters.h"

#include "editor/graphics/motion/calloutpieces.h"
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "common/onepassfill.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace editor {

namespace {

// The positions in a MapStyle row, so the order must match the columns of mapThemes. The last two
// hold kind numbers, not colours.
enum Theme { kBackground, kBlock, kMinorStreet, kMajorStreet, kWater, kPark, kAccent, kRouteStyle, kVehicle };

// These are kind numbers drawVehicle switches on; journey picks the path's shape by them too, so a
// renumbering has to reach both.
constexpr int kBoat = 7;
constexpr int kFlight = 3;
const QColor kHighlight(235, 64, 80);

QColor themeColour(const MapStyle &theme, Theme which)
{
    return QColor::fromRgba(theme[std::size_t(which)]);
}

// Flat at both ends: 0.25 gives 0.0625 * 2.5 = 0.156. There is no clamp, so x must already lie in
// 0..1.
double smooth(double x)
{
    return x * x * (3 - 2 * x);
}

QPen squarePen(const QColor &colour, double width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Text outline with its left end at x and its ink band centred on y.
void leftText(QPainter &p, const QString &text, const QFont &font, double x, double y, const QColor &colour)
{
    if (text.isEmpty())
        return;
    const QFontMetricsF m(font);
    fillText(p, text, font, QPointF(x + m.horizontalAdvance(text) / 2, y), colour);
}

// The path comes out with the tilt already applied, so it is drawn under the camera alone; only
// the city itself is painted through layout.tilt.
QPainterPath journey(const CityGrid &layout, int vehicle, int seed)
{
    const QTransform &tilt = layout.tilt;
    QPainterPath path;
    if (vehicle == kBoat) {
        constexpr int kSteps = 60;
        for (int i = 0; i <= kSteps; ++i) {
            const QPointF at = tilt.map(layout.river.pointAtPercent(0.18 + 0.62 * i / kSteps));
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
    } else if (vehicle == kFlight) {
        const QPointF from = tilt.map(QPointF(330, 720)), to = tilt.map(QPointF(1270, 280));
        path.moveTo(from);
        // The control point is moved up and left of the chord's middle. A quadratic curve goes
        // half way to it, so the arc's middle is off the chord's by (-60, -165).
        path.quadTo((from + to) / 2 + QPointF(-120, -330), to);
    } else {
        const QPolygonF corners = tilt.map(streetRoute(layout, seed));
        path.addPolygon(corners);
    }
    return path;
}

// A look's city and journey, the same on every frame. Made once per thread:
// a path works out its bounds lazily, so one is not read on several threads.
struct Journey
{
    CityGrid layout;
    QPainterPath path;
    QPolygonF whole; // routeLine of the whole path
    QRectF bounds;
};

Journey makeJourney(int look, int vehicle)
{
    Journey j;
    j.layout = buildMapLayout(look + 3);
    j.path = journey(j.layout, vehicle, look + 3);
    j.whole = routeLine(j.path, 1);
    j.bounds = j.path.boundingRect();
    return j;
}

// The reference for a look in 0..7 lasts as long as the thread; for another look it holds only
// until the next such call overwrites it. The look alone is the key, so a look must come with the
// same vehicle each time, as it does from drawMaps.
const Journey &lookJourney(int look, int vehicle)
{
    thread_local std::array<std::optional<Journey>, 8> made;
    thread_local Journey other;
    if (look < 0 || look >= int(made.size())) {
        other = makeJourney(look, vehicle);
        return other;
    }
    std::optional<Journey> &j = made[std::size_t(look)];
    if (!j)
        j = makeJourney(look, vehicle);
    return *j;
}

void infoCard(const Ctx &c, QPainter &p, const QColor &route, double u, const QString &origin,
              const QString &destination, const QString &distance, const QString &time)
{
    const double w = c.width, h = c.height;
    // Cubic ease-out from time 0.6 to 1.1: at 0.85 the clamped value is 0.5 and in is 1 - 0.125 =
    // 0.875. The card then still sits 0.05 * 0.125 of the height below its place.
    const double in = 1 - std::pow(1 - clamp01(2 * (c.t - 0.6)), 3);
    if (!(in > 0))
        return;
    const QRectF card(0.035 * w, 0.8 * h + 0.05 * h * (1 - in), 0.24 * w, 0.15 * h);
    const double l = card.left(), t0 = card.top();
    p.save();
    p.setOpacity(p.opacity() * in);
    p.setPen(QPen(QColor(255, 255, 255, 30), c.scale));
    p.setBrush(QColor(12, 16, 26, 225));
    p.drawRoundedRect(card, 0.014 * h, 0.014 * h);
    const QFont small = condensedFont(c, 0.018 * h, false);
    const QFont big = condensedFont(c, 0.03 * h, true);
    p.setPen(Qt::NoPen);
    p.setBrush(route);
    p.drawEllipse(QPointF(l + 0.03 * h, t0 + 0.035 * h), 0.009 * h, 0.009 * h);
    leftText(p, origin + QStringLiteral("  \u2192"), small, l + 0.05 * h, t0 + 0.035 * h, QColor(200, 205, 215));
    leftText(p, destination, big, l + 0.03 * h, t0 + 0.075 * h, Qt::white);
    leftText(p, countUpText(distance, u) + QStringLiteral("  \u00b7  ") + countUpText(time, u), small, l + 0.03 * h,
             t0 + 0.11 * h, route);
    const QRectF track(l + 0.03 * h, card.bottom() - 0.022 * h, card.width() - 0.06 * h, 0.006 * h);
    const double r = track.height() / 2;
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(track, r, r);
    p.setBrush(route);
    p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * u, track.height())), r, r);
    p.restore();
}

} // namespace

const std::array<MapStyle, 8> &mapThemes()
{
    static const std::array<MapStyle, 8> rows = {{
        {0xff131a2e, 0xff1a2340, 0xff2a3557, 0xff3a4870, 0xff0e2a4a, 0xff16322e, 0xff3ff2d0, 0, 0},
        {0xffe9dfc6, 0xfff1e8d2, 0xffd6c7a3, 0xffc9a86a, 0xff9fc3cf, 0xffc3d3a0, 0xffd7263d, 1, 1},
        {0xff1b3f8f, 0xff21479b, 0xff4c6fc0, 0xff7d9be0, 0xff15336f, 0xff1f4d84, 0xffffffff, 2, 2},
        {0xff2a1745, 0xff331d52, 0xff4b2f73, 0xff6a4699, 0xff1d1238, 0xff2f2550, 0xffffa23a, 3, 3},
        {0xff0f3a35, 0xff13453f, 0xff1f6158, 0xff2d8174, 0xff0b2b33, 0xff1a5440, 0xfff4d03f, 4, 4},
        {0xff26272b, 0xff2e2f34, 0xff44464d, 0xff5d6069, 0xff1d2733, 0xff2b3a30, 0xffe8b04a, 5, 5},
        {0xfff3f4f6, 0xfffafafb, 0xffdadde3, 0xffc2c7d0, 0xffbfdcf2, 0xffd3ead2, 0xffff3d8b, 6, 6},
        {0xff0c1220, 0xff111a2c, 0xff1f2a42, 0xff2b3a5a, 0xff12395e, 0xff16322e, 0xff5fd1ff, 7, 7},
    }};
    return rows;
}

// Paints from the bottom up: ground, blocks, river, minor streets, major streets, so the streets
// cross over the water. The tilt is combined with the transform the painter already has.
void drawMapBase(QPainter &painter, const CityGrid &layout, const MapStyle &theme, double seed)
{
    QPainter &p = painter;
    p.save();
    p.setTransform(layout.tilt, true);
    // A close camera leaves most of the city off the picture: what lies wholly
    // outside the device (with a margin for the smoothed edges) is skipped,
    // and a ground that covers the whole device is filled as the device's
    // rectangle; both draw nothing different.
    const QTransform toDevice = p.combinedTransform();
    // The longest a map unit along either axis becomes in device pixels; it turns a pen width into
    // a margin. A reach of 1.5 gives a 9 wide street 9 * 1.5 + 2 = 15.5 pixels.
    const double reach =
        std::max(std::hypot(toDevice.m11(), toDevice.m12()), std::hypot(toDevice.m21(), toDevice.m22()));
    const QRectF device = p.device() ? QRectF(0, 0, p.device()->width(), p.device()->height()) : QRectF();
    const QRectF ground(-400, -400, 2400, 1800);
    bool covered = false;
    if (!device.isEmpty() && toDevice.isInvertible() && toDevice.isAffine()) {
        // The ground is convex, so it covers the device when the device's corners, mapped back
        // into map units, lie inside it. A singular transform has no usable inverse, hence the
        // test above.
        const QPolygonF corners = toDevice.inverted().map(QPolygonF(device.adjusted(-2, -2, 2, 2)));
        covered = std::all_of(corners.begin(), corners.end(), [&](const QPointF &q) { return ground.contains(q); });
    }
    if (covered) {
        p.save();
        p.resetTransform();
        p.fillRect(device, themeColour(theme, kBackground));
        p.restore();
    } else {
        p.fillRect(ground, themeColour(theme, kBackground));
    }
    p.setPen(Qt::NoPen);
    const auto visible = [&](const QRectF &r, double margin) {
        return device.isEmpty() || toDevice.mapRect(r).adjusted(-margin, -margin, margin, margin).intersects(device);
    };
    const QList<double> &xs = layout.columns, &ys = layout.rows;
    for (qsizetype i = 0; i + 1 < xs.size(); ++i) {
        for (qsizetype k = 0; k + 1 < ys.size(); ++k) {
            // An inset of 7 on each side leaves a 14 wide gap for the street: columns at 100 and
            // 200 give a block from 107 to 193.
            const QRectF block(xs.at(i) + 7, ys.at(k) + 7, xs.at(i + 1) - xs.at(i) - 14, ys.at(k + 1) - ys.at(k) - 14);
            if (!visible(block, 2))
                continue;
            // The hash uses the block's indices and the seed, so a park stays a park from frame to
            // frame, whichever blocks are skipped.
            const bool park = hash01(17.3 * double(k) + 31.7 * double(i) + seed) > 0.9;
            p.setBrush(themeColour(theme, park ? kPark : kBlock));
            drawRoundedRectOnePass(p, block, 4, 4);
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(themeColour(theme, kWater)), 70, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    drawPathOnePass(p, layout.river);
    for (const bool major : {false, true}) {
        const double width = major ? 9 : 5;
        const double margin = width * reach + 2;
        p.setPen(squarePen(themeColour(theme, major ? kMajorStreet : kMinorStreet), width));
        QList<QLineF> streets;
        for (qsizetype i = 0; i < xs.size(); ++i) {
            // Columns 1, 5, 9 and so on are major, as are rows 2, 6, 10. Comparing with major puts
            // a street in exactly one pass. The rectangle has no width; the margin gives it the
            // extent that intersects needs.
            if ((i % 4 == 1) == major && visible(QRectF(xs.at(i), -400, 0, 1800), margin))
                streets.append(QLineF(QPointF(xs.at(i), -400), QPointF(xs.at(i), 1400)));
        }
        for (qsizetype j = 0; j < ys.size(); ++j) {
            if ((j % 4 == 2) == major && visible(QRectF(-400, ys.at(j), 2400, 0), margin))
                streets.append(QLineF(QPointF(-400, ys.at(j)), QPointF(2000, ys.at(j))));
        }
        drawLinesOnePass(p, streets);
    }
    p.restore();
}

// Half of "2,4 km" is "1,2 km", and 0.4 of "9 min" is 3.6, shown without decimals as "4 min". Text
// without a digit comes back unchanged.
QString countUpText(const QString &text, double fraction)
{
    static const QRegularExpression kNumber(QStringLiteral("([0-9]+(?:[.,][0-9]+)?)"));
    const QRegularExpressionMatch match = kNumber.match(text);
    if (!match.hasMatch())
        return text;
    const QString number = match.captured(1);
    const qsizetype separator = number.indexOf(QRegularExpression(QStringLiteral("[.,]")));
    const int decimals = separator < 0 ? 0 : int(number.size() - separator - 1);
    const bool comma = number.contains(QLatin1Char(','));
    QString shown = QString(number).replace(QLatin1Char(','), QLatin1Char('.'));
    shown = QString::number(shown.toDouble() * clamp01(fraction), 'f', decimals);
    if (comma)
        shown.replace(QLatin1Char('.'), QLatin1Char(','));
    return text.left(match.capturedStart(1)) + shown + text.mid(match.capturedEnd(1));
}

void drawMaps(Ctx &c, int look)
{
    QPainter &p = *c.painter;
    const double t = c.t, w = c.width, h = c.height;
    const MapStyle &theme = mapThemes().at(std::size_t(std::clamp(look, 0, 7)));
    const QColor route = c.colour.isValid() ? c.colour : themeColour(theme, kAccent);
    const int vehicle = int(theme[kVehicle]);
    const Journey &j = lookJourney(look, vehicle);
    const CityGrid &layout = j.layout;
    const QPainterPath &path = j.path;

    // The journey ends 2 before c.length but no earlier than 2, so o - 1 is at least 1 as a
    // divisor. With a length of 8, o is 6 and time 3.5 gives (3.5 - 1) / 5 = 0.5.
    const double o = std::max(c.length - 2, 2.0);
    const double u = easeInOutCubic((t - 1) / (o - 1));
    const double in = clamp01(t - 0.6);
    const double out = clamp01(t - (o - 0.2));
    // The camera closes in on the vehicle from 0.6 to 1.6 and lets go from o - 0.2 to o + 0.8;
    // with o at 6 that is 5.8 to 6.8.
    const double follow = (1 - smooth(out)) * smooth(in);

    // The margin also keeps both divisors below at 280 or more, even for a flat path.
    const QRectF bounds = j.bounds.adjusted(-140, -140, 140, 140);
    const double fit = std::min(h / bounds.height(), w / bounds.width());
    const double settle = std::pow(1 - clamp01(t / 1.2), 3);
    const double zoom = (1 + 0.08 * settle) * (1 + 0.6 * follow) * fit;
    const QPointF at = path.pointAtPercent(u);
    const QPointF focus = bounds.center() + (at - bounds.center()) * follow;
    // Points go through these calls from last to first: the focus moves to the origin, the picture
    // is scaled, and the origin lands on the frame's centre.
    QTransform camera;
    camera.translate(c.cx(), c.cy());
    camera.scale(zoom, zoom);
    camera.translate(-focus.x(), -focus.y());

    p.save();
    p.setTransform(camera, true);
    drawMapBase(p, layout, theme, 9.0 * look);
    // Dividing by the zoom beyond the fit keeps line widths steady on the frame: at 1.6 times the
    // fit, unit is 1.7 / 1.6 = 1.06.
    const double unit = 1.7 / std::max(zoom / fit, 0.2);
    drawRouteLine(p, j.whole, theme, fadeColour(route, 0.12), 0.8 * unit, t);
    drawRouteLine(p, clamp01(u) == 1 ? j.whole : routeLine(path, u), theme, route, unit, t);
    // Gated on the phase: the back ease is a rounding speck above 0 at its start.
    const double dotPhase = (t - 0.4) / 0.4;
    if (dotPhase > 0) {
        const double r = 8 * unit * easeOutBack(dotPhase);
        p.setPen(squarePen(Qt::white, 3 * unit));
        p.setBrush(route);
        p.drawEllipse(path.pointAtPercent(0), r, r);
    }
    // The pin starts 0.1 before the vehicle arrives and takes 0.45; the label below grows by the
    // same value.
    const double pinPhase = (t - o + 0.1) / 0.45;
    const double pin = pinPhase > 0 ? easeOutBack(pinPhase) : 0;
    drawMapPin(p, path.pointAtPercent(1), 26 * unit, kHighlight, pin);
    p.restore();

    // The vehicle, label and card keep their size on the frame.
    if (t > 0.7) {
        // Path angles run counterclockwise and the painter turns clockwise, hence the sign. The
        // camera has no rotation, so the angle holds on the frame too.
        const double angle = -path.angleAtPercent(std::clamp(u, 0.001, 0.999));
        drawVehicle(p, vehicle, camera.map(at), angle, 0.048 * h, vehicle == kBoat ? kHighlight : route, t);
    }
    const QString origin = c.line(0, QStringLiteral("Republic Square"));
    const QString destination = c.line(1, QStringLiteral("Cascade"));
    const QString distance = c.line(2, QStringLiteral("2.4 km"));
    const QString time = c.line(3, QStringLiteral("9 min"));
    if (pin > 0) {
        const QFont f = condensedFont(c, 0.026 * h, true);
        const QPointF end = camera.map(path.pointAtPercent(1));
        const double width = 0.03 * w + QFontMetricsF(f).horizontalAdvance(destination);
        const QRectF pill(end.x() - width / 2, end.y() - 0.18 * h, width, 0.046 * h);
        p.save();
        p.translate(pill.center());
        p.scale(pin, pin);
        p.translate(-pill.center());
        drawPanel(p, pill, kHighlight, Qt::transparent, 0);
        fillText(p, destination, f, pill.center(), Qt::white);
        p.restore();
    }
    infoCard(c, p, route, u, origin, destination, distance, time);
}

} // namespace editor
