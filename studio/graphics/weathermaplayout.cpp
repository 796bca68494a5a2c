// The map layout of the weather board: every city at once on its map.
#include "studio/graphics/weatherboard.h"
#include "studio/graphics/weatherlayers.h"
#include "studio/graphics/weathermap.h"
#include "studio/graphics/weatherpainters.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Draws the weather board's map in two parts: a ground that stands still for the day, and a dot
// and label for each city found on the map. The cities' places are worked out before anything is
// painted, so that the ground can go on around them while they are drawn. Where the painter allows
// kept pictures, the ground and the still part of each label come from the layer cache; otherwise
// the same functions draw straight on the painter. Ground and dots take their scale from one
// transform, which is what keeps a dot on its spot of the land.
constexpr double kLabelStepMs = 150;
// The fade lasts three steps, so up to three labels come in at once. At t = 600 the first two
// cities are at 1, the third at (600 - 300) / 450 = 0.67, the fourth at 0.33 and the fifth at 0.
constexpr double kLabelFadeMs = 450;

// A city's label without its moving symbol, which overlaps nothing of it.
void labelStill(QPainter &p, const WeatherBoard &board, const WeatherBoard::City &city, const QRectF &box, double D)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(6, 14, 26, 215));
    p.drawRoundedRect(box, D * 0.14, D * 0.14);
    p.fillRect(QRectF(box.left(), box.top() + D * 0.12, std::max(D * 0.05, 2.0), D * 0.76), board.accent);
    drawFittedText(p, QRectF(box.left() + D * 0.15, box.top() + D * 0.04, box.width() - D * 0.2, D * 0.36),
                   city.name.trimmed().toUpper(), D * 0.3, true, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    const QFont numbers = weatherFont(p, D * 0.4, true);
    const auto number = [&](double x, int value, const QColor &fill) {
        const QRectF r(box.left() + x, box.top() + D * 0.43, D * 0.62, D * 0.46);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 0.18 * r.height(), 0.18 * r.height());
        p.setFont(numbers);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString::number(value));
    };
    number(D * 0.724, city.low, QColor(46, 108, 216));
    // The second number ends at 1.404 D + 0.62 D = 2.024 D. The narrowest box paintMap makes is
    // 2.164 D wide, so both numbers fit however short the name is.
    number(D * 1.404, city.high, QColor(224, 74, 47));
}

// Used both to draw the symbol and to reserve its pixels in paintMap, so the two cannot drift
// apart. It ends at 0.672 D, just before the first number at 0.724 D.
QRectF labelIconRect(const QRectF &box, double D)
{
    return QRectF(box.left() + D * 0.1, box.top() + D * 0.38, D * 0.572, D * 0.572);
}

void label(QPainter &p, const WeatherBoard &board, const WeatherBoard::City &city, const QRectF &box, double D,
           qint64 t)
{
    QPoint origin;
    if (weatherlayers::onPixels(p, QRectF(), &origin)) {
        // Kept at quarter pixels: a label that has come in stands still.
        const QPointF device = box.topLeft() + QPointF(origin);
        // floor rather than a cast keeps the fraction positive left of or above the device's edge:
        // -0.3 gives -1 and 0.7, not 0 and -0.3.
        const QPoint whole(int(std::floor(device.x())), int(std::floor(device.y())));
        // 10.6 becomes whole pixel 10 and quarter 2, so the label is drawn at 10.5. Each position
        // has 4 x 4 possible pictures per label.
        const int fx = int((device.x() - whole.x()) * 4), fy = int((device.y() - whole.y()) * 4);
        // Everything labelStill draws from has to be in the key, or an old picture would be shown
        // after a change. The box's height is left out because it equals D, and the condition
        // because its symbol is not in the picture.
        const QByteArray key = "label " + QByteArray::number(box.width(), 'f', 3) + ' ' + QByteArray::number(D, 'f', 3)
            + ' ' + QByteArray::number(fx) + ' ' + QByteArray::number(fy) + ' ' + QByteArray::number(city.low) + ' '
            + QByteArray::number(city.high) + ' ' + QByteArray::number(board.accent.rgba()) + ' '
            + (city.name + QLatin1Char('\n') + p.font().key()).toUtf8();
        // The two extra pixels take the quarter-pixel shift of up to 0.75 and the soft edge.
        const QSize size(int(std::ceil(box.width())) + 2, int(std::ceil(box.height())) + 2);
        const weatherlayers::Layer still = weatherlayers::cached(key, size, [&](QPainter &q) {
            q.setRenderHints(p.renderHints());
            q.setFont(p.font());
            labelStill(q, board, city, QRectF(QPointF(fx / 4.0, fy / 4.0), box.size()), D);
        });
        weatherlayers::blit(p, whole, still);
    } else {
        labelStill(p, board, city, box, D);
    }
    // Drawn on both paths, over the label, because it changes with t and cannot be kept.
    paintWeatherIcon(p, labelIconRect(box, D), city.condition, t);
}

QTransform mapTransform(const WeatherMap &map, const QRectF &rect)
{
    const double W = rect.width(), H = rect.height();
    const QRectF A(rect.left() + W * 0.035, rect.top() + H * 0.17, W * 0.62, H * 0.79);
    const QRectF B = map.projectedBounds();
    // The smaller ratio fits the whole map without distortion. With an area of 1190 x 853 and
    // bounds of 10 x 8 the scale is min(106.6, 119) = 106.6. Both sides of the bounds are divisors
    // and must be above zero.
    const double s = std::min(A.height() / B.height(), A.width() / B.width());
    return QTransform(s, 0, 0, s, A.center().x() - B.center().x() * s, A.center().y() - B.center().y() * s);
}

// Everything but the cities: the ground, the map, the heading and the date.
void paintMapGround(QPainter &p, const WeatherBoard &board, const QRectF &rect, const WeatherMap *map)
{
    const double W = rect.width(), H = rect.height(), left = rect.left(), top = rect.top();
    const bool overPicture = board.background == int(WeatherBackground::OverPicture);
    const QColor &accent = board.accent;
    if (!overPicture) {
        QLinearGradient g(rect.topLeft(), rect.bottomRight());
        const bool dark = board.background == int(WeatherBackground::DarkStudio);
        g.setColorAt(0, dark ? QColor(8, 14, 24) : QColor(7, 26, 48));
        g.setColorAt(1, dark ? QColor(20, 31, 46) : QColor(15, 51, 85));
        p.fillRect(rect, g);
    }
    // The same area as in mapTransform; the two must be changed together, or the credit and the
    // divider no longer line up with the map.
    const QRectF A(left + W * 0.035, top + H * 0.17, W * 0.62, H * 0.79);
    if (map) {
        const QTransform mt = mapTransform(*map, rect);
        const double d = A.right() + W * 0.04;
        p.save();
        p.setClipRect(QRectF(left, top, d - left, H), Qt::IntersectClip);
        if (!overPicture) {
            p.setPen(QPen(QColor(120, 170, 220, 28), std::max(H * 0.0012, 1.0)));
            // The spacing is a divisor and the step of both loops, so it must be above zero. A
            // west edge of 43.4 with a spacing of 0.5 starts at ceil(86.8) * 0.5 = 43.5, the first
            // multiple inside the box.
            const double g = map->grid;
            const QRectF &box = map->box;
            for (double lon = std::ceil(box.left() / g) * g; lon <= box.right(); lon += g) {
                // One point gives the whole line, which relies on a projection where meridians are
                // upright and parallels level.
                const double x = mt.map(map->project(box.top(), lon)).x();
                p.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
            }
            for (double lat = std::ceil(box.top() / g) * g; lat <= box.bottom(); lat += g) {
                const double y = mt.map(map->project(lat, box.left())).y();
                p.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
            }
        }
        p.setPen(QPen(QColor(110, 140, 175, 120), std::max(H * 0.0014, 1.0)));
        p.setBrush(overPicture ? QColor(20, 30, 44, 170) : QColor(22, 38, 58));
        p.drawPath(mt.map(map->land));
        const QPainterPath focus = mt.map(map->focus);
        p.setBrush(Qt::NoBrush);
        // Widest stroke first: the three faint strokes overlap towards the outline, so the glow is
        // strongest there and thins outwards.
        for (int n = 3; n >= 1; --n) {
            p.setPen(QPen(QColor(accent.red(), accent.green(), accent.blue(), 22), H * 0.006 * n, Qt::SolidLine,
                          Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(focus);
        }
        const QRectF fb = focus.boundingRect();
        QLinearGradient fg(fb.topLeft(), fb.bottomRight());
        fg.setColorAt(0, QColor(42, 127, 158));
        fg.setColorAt(1, QColor(26, 82, 116));
        p.setBrush(fg);
        p.setPen(
            QPen(QColor(235, 245, 255, 230), std::max(H * 0.0028, 1.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(focus);
        // Water goes on last so that lakes cover both the land and the focus area.
        p.setBrush(QColor(11, 44, 82));
        p.setPen(QPen(QColor(150, 200, 240, 160), std::max(H * 0.0015, 1.0)));
        p.drawPath(mt.map(map->water));
        // The clip ends at d, so it must be lifted before the divider is drawn there, or half of
        // the line would be cut off.
        p.restore();
        if (!map->credit.isEmpty())
            drawFittedText(p, QRectF(A.left(), top + H * 0.962, A.width(), H * 0.03), map->credit, H * 0.016, false,
                           QColor(255, 255, 255, 150), Qt::AlignRight | Qt::AlignVCenter);
        p.setPen(QPen(QColor(accent.red(), accent.green(), accent.blue(), 150), std::max(H * 0.0025, 1.0)));
        p.drawLine(QPointF(d, top + H * 0.17), QPointF(d, top + H * 0.96));
    }
    const double h = H * 0.065;
    // The badge is as wide as its heading needs, so its returned rectangle decides where the
    // subtitle starts.
    const QRectF badge = paintWeatherHeadingBadge(p, board, QPointF(left + W * 0.035, top + H * 0.05), h);
    QString subtitle = board.dateText();
    if (map)
        subtitle = map->localName().toUpper() + QStringLiteral("  \u00B7  ") + subtitle;
    drawFittedText(p, QRectF(badge.right() + h * 0.4, badge.top(), W * 0.6, h), subtitle, h * 0.46, true,
                   QColor(255, 255, 255, 230), Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

void WeatherBoard::paintMap(QPainter &p, const QRectF &rect, qint64 t) const
{
    // Holding the shared pointer keeps the map alive for this frame even if the cache drops it.
    // With a null map the ground is still painted, without outlines or cities.
    const std::shared_ptr<const WeatherMap> map = WeatherMap::byName(this->map);
    const double H = rect.height();
    p.save();
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QPoint origin;
    const bool kept = weatherlayers::onPixels(p, rect, &origin);
    // A kept ground over the whole picture is cut by nothing: it goes on unclipped, by hand on all cores, and
    // only the cities are clipped (a clip changes how the engine draws lines).
    const bool clipCities = kept && weatherlayers::coversDevice(p, rect);
    if (!clipCities)
        p.setClipRect(rect, Qt::IntersectClip);
    // The cities' places, known before the ground goes on so that they are drawn while it does.
    struct Mark
    {
        // Points into the board's own list, which must not change while the marks are in use.
        const City *city;
        QPointF at;
        QRectF box;
        double e;
    };
    std::vector<Mark> marks;
    const double D = H * 0.07, r = H * 0.007, pen = std::max(H * 0.0022, 1.0);
    if (map) {
        const QTransform mt = mapTransform(*map, rect);
        // The same size and weight as the name in labelStill, so that the width measured here is
        // the width drawn there.
        const QFontMetricsF nameFont(weatherFont(p, D * 0.3, true));
        QList<QRectF> placed;
        int k = 0;
        for (const City &city : cities) {
            const auto place = std::find_if(map->cities.begin(), map->cities.end(), [&](const WeatherMap::City &c) {
                return WeatherMap::nameMatches(c, city.name);
            });
            if (place == map->cities.end())
                continue;
            // k counts the cities found on the map, so an unknown name leaves no pause in the
            // sequence.
            const double a = std::clamp((double(t) - kLabelStepMs * k) / kLabelFadeMs, 0.0, 1.0);
            ++k;
            // Cities that have not started take no room. They all come later in the list, so a
            // label already placed does not move when the next one appears.
            if (a <= 0)
                continue;
            const double e = 1 - std::pow(1 - a, 3);
            const QPointF P = mt.map(map->project(place->latitude, place->longitude));
            const double S = std::max(D * 0.624 + D * 0.1 + 2 * D * 0.62 + D * 0.2,
                                      nameFont.horizontalAdvance(city.name.trimmed().toUpper()) + D * 0.3);
            // In order of preference: right, left, above and below the dot, each a radius clear of
            // its edge.
            const QRectF candidates[] = {
                QRectF(P.x() + 2 * r, P.y() - D / 2, S, D),
                QRectF(P.x() - 2 * r - S, P.y() - D / 2, S, D),
                QRectF(P.x() - S / 2, P.y() - 2 * r - D, S, D),
                QRectF(P.x() - S / 2, P.y() + 2 * r, S, D),
            };
            const double grow = H * 0.004;
            // Kept when no candidate is free, even if it overlaps a label or leaves the picture.
            QRectF taken = candidates[0];
            for (const QRectF &c : candidates) {
                const QRectF grown = c.adjusted(-grow, -grow, grow, grow);
                if (rect.contains(c) && std::none_of(placed.begin(), placed.end(), [&](const QRectF &o) {
                        return o.intersects(grown);
                    })) {
                    taken = c;
                    break;
                }
            }
            // The resting place is recorded, not the sliding one, so that the choice stays the
            // same throughout the fade.
            placed.append(taken);
            marks.push_back({&city, P, taken.translated(0, (1 - e) * D * 0.4), e});
        }
    }
    const auto paintMarks = [&] {
        p.save();
        if (clipCities)
            p.setClipRect(rect, Qt::IntersectClip);
        for (const Mark &mark : marks) {
            p.save();
            p.setOpacity(p.opacity() * mark.e);
            p.setPen(QPen(Qt::white, pen));
            p.setBrush(accent);
            p.drawEllipse(mark.at, r, r);
            label(p, *this, *mark.city, mark.box, D, t);
            p.restore();
        }
        p.restore();
    };
    if (kept) {
        // The ground changes with the board's looks and the day only.
        QByteArray key = "map " + QByteArray::number(rect.width()) + ' ' + QByteArray::number(rect.height()) + ' '
            + QByteArray::number(background) + ' ' + QByteArray::number(accent.rgba()) + ' '
            + (headingText() + QLatin1Char('\n') + dateText() + QLatin1Char('\n') + p.font().key()).toUtf8();
        // The pointer tells a reloaded map from the earlier one of the same id, and the local name
        // follows the interface language.
        if (map)
            key += ' ' + QByteArray::number(quintptr(map.get())) + ' ' + map->id.toUtf8() + ' '
                + map->localName().toUtf8();
        // Drawn from (0, 0), so one picture serves the board wherever it stands.
        const weatherlayers::Layer ground = weatherlayers::cached(key, rect.size().toSize(), [&](QPainter &q) {
            q.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            q.setFont(p.font());
            paintMapGround(q, *this, QRectF(QPointF(0, 0), rect.size()), map.get());
        });
        // Every pixel a city may touch: its dot, its label's kept picture and its symbol.
        const QPointF toDevice = QPointF(origin) - rect.topLeft();
        QList<QRect> holes;
        for (const Mark &mark : marks) {
            const double dot = r + pen + 2;
            holes.append(
                QRectF(mark.at - QPointF(dot, dot), QSizeF(2 * dot, 2 * dot)).translated(toDevice).toAlignedRect());
            // More room right and below, because the kept label picture starts at the whole pixel
            // before the box and is up to three pixels longer than it.
            holes.append(mark.box.adjusted(-2, -2, 4, 4).translated(toDevice).toAlignedRect());
            holes.append(weatherIconBounds(labelIconRect(mark.box, D)).translated(toDevice).toAlignedRect());
        }
        weatherlayers::blitAllAround(p, {{origin, ground}}, holes, paintMarks);
    } else {
        paintMapGround(p, *this, rect, map.get());
        paintMarks();
    }
    p.restore();
}
