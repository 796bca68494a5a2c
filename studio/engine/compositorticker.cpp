/*
 * Turns a ticker's JSON text into a look and back, and paints the bar behind the running text.
 * paintTickerFrame measures the label, fills a DesignCanvas with geometry, colours and a default
 * lane, sets the painter's font, pen and brush, then calls one design function from a table. The
 * design paints at once and may move the lane's ends or replace the shine path; the lane is
 * rounded to whole pixels only afterwards. Nothing is kept between calls, so movement comes from t
 * alone.
 */
#include "studio/engine/compositorticker.h"

#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Leaves into alone when the key is missing, is not a string or names no colour, so the caller's
// default survives.
void readColor(const QJsonObject &o, const char *name, QColor &into)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isString() && QColor::isValidColorName(v.toString()))
        into = QColor::fromString(v.toString());
}

void readInt(const QJsonObject &o, const char *name, int &into)
{
    const QJsonValue v = o.value(QLatin1String(name));
    // Fractions are cut off; numbers beyond int are held at its ends rather
    // than converted out of range.
    if (v.isDouble())
        into = int(std::clamp(v.toDouble(), double(std::numeric_limits<int>::min()),
                              double(std::numeric_limits<int>::max())));
}

} // namespace

TickerLook TickerLook::fromJson(const QString &json)
{
    TickerLook look;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject())
        return look;
    const QJsonObject o = doc.object();
    if (o.contains(QLatin1String("label")))
        look.label = o.value(QLatin1String("label")).toString();
    readColor(o, "background", look.background);
    readColor(o, "background2", look.background2);
    readColor(o, "labelColor", look.labelColor);
    readInt(o, "speed", look.speed);
    readInt(o, "entrance", look.entrance);
    readInt(o, "entranceMs", look.entranceMs);
    readInt(o, "design", look.design);
    // A number such as 1 is not a boolean and leaves shine at its default.
    if (o.value(QLatin1String("shine")).isBool())
        look.shine = o.value(QLatin1String("shine")).toBool();
    return look;
}

QString TickerLook::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("label"), label);
    // HexArgb keeps the alpha that a plain name() would drop, and readColor takes this form back.
    o.insert(QLatin1String("background"), background.name(QColor::HexArgb));
    o.insert(QLatin1String("background2"), background2.name(QColor::HexArgb));
    o.insert(QLatin1String("labelColor"), labelColor.name(QColor::HexArgb));
    o.insert(QLatin1String("speed"), speed);
    o.insert(QLatin1String("entrance"), entrance);
    o.insert(QLatin1String("entranceMs"), entranceMs);
    o.insert(QLatin1String("shine"), shine);
    o.insert(QLatin1String("design"), design);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

namespace {

// What every frame design draws with: the layer's edges, the label's box and
// colours, and the lane the design leaves for the running text.
struct DesignCanvas
{
    // Filled by position in paintTickerFrame, so the order of these members must match the list
    // there.
    QPainter &p;
    const TickerLook &look;
    qint64 t;
    QRectF r;
    double L, T, h, B, R, mid;
    bool hasLabel;
    double Q; // the label box's width
    QColor accent, ink;
    QLinearGradient body;
    QRectF labelBox;
    TickerFrame frame;
    double X, N; // the lane's left and right

    void rule(double y, double th, const QColor &c) { p.fillRect(QRectF(L, y, r.width(), th), c); }
    void writeLabel(const QColor &c, const QRectF &box)
    {
        if (!hasLabel)
            return;
        p.setPen(c);
        p.drawText(box, Qt::AlignCenter, look.label);
        // Back to no pen, so that polygons drawn after the label get no outline.
        p.setPen(Qt::NoPen);
    }
};

void paintClassic(DesignCanvas &d)
{
    d.p.fillRect(d.r, d.body);
    d.rule(d.T, std::max(d.h / 16, 1.0), d.accent);
    if (d.hasLabel) {
        d.p.drawPolygon(QPolygonF({QPointF(d.L, d.T), QPointF(d.L + d.Q + 0.35 * d.h, d.T), QPointF(d.L + d.Q, d.B),
                                   QPointF(d.L, d.B)}));
        d.writeLabel(d.ink, d.labelBox);
        // The label's slanted edge reaches 0.35 h past Q at the top. At h 80 that is 28 pixels,
        // and the lane starts at 42, clear of the corner.
        d.X = d.L + d.Q + 1.5 * 0.35 * d.h;
    }
}

void paintBlock(DesignCanvas &d)
{
    d.p.fillRect(d.r, d.look.background);
    d.p.fillRect(d.labelBox, d.accent);
    d.writeLabel(d.ink, d.labelBox);
}

void paintRuled(DesignCanvas &d)
{
    d.p.fillRect(d.r, d.body);
    const double e = std::max(d.h / 24, 1.0);
    d.rule(d.T, e, d.accent);
    d.rule(d.B - e, e, d.accent);
    if (d.hasLabel) {
        d.writeLabel(d.accent, d.labelBox);
        d.p.fillRect(QRectF(d.L + d.Q, d.T + 0.22 * d.h, e, 0.56 * d.h), d.accent);
    }
}

void paintGlass(DesignCanvas &d)
{
    d.p.fillRect(d.r, d.body);
    d.rule(d.T, std::max(d.h / 40, 1.0), QColor(255, 255, 255, 60));
    d.p.fillRect(QRectF(d.L, d.T, 0.125 * d.h, d.h), d.accent);
    d.writeLabel(d.accent, QRectF(d.L + 0.125 * d.h, d.T, d.Q, d.h));
    d.X += 0.125 * d.h;
}

void paintCapsule(DesignCanvas &d)
{
    const double g = 0.1 * d.h;
    const QRectF inner = d.r.adjusted(g, g, -g, -g);
    const double radius = inner.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(inner, radius, radius);
    // Replaces the full rectangle, so that the shine keeps to the rounded body.
    d.frame.shine = capsule;
    d.p.fillPath(capsule, d.body);
    if (d.hasLabel) {
        QPainterPath box;
        const QRectF lb(inner.left(), inner.top(), d.Q, inner.height());
        box.addRoundedRect(lb, radius, radius);
        d.p.fillPath(box, d.accent);
        d.writeLabel(d.ink, lb);
        d.X = inner.left() + d.Q + 0.25 * d.h;
    } else {
        d.X = inner.left() + radius;
    }
    // Text ends where the round cap begins: at h 80 the inset is 8 and the radius 32, so 40 pixels
    // before the right edge.
    d.N = inner.right() - radius;
}

void paintChevron(DesignCanvas &d)
{
    const double L = d.L, T = d.T, B = d.B, Q = d.Q, mid = d.mid;
    d.p.fillRect(d.r, d.body);
    const double s = 0.38 * d.h;
    // Drawn with or without a label; at Q 0 just the point remains at the left edge.
    d.p.drawPolygon(QPolygonF({QPointF(L, T), QPointF(L + Q, T), QPointF(L + Q + s, mid), QPointF(L + Q, B), QPointF(L, B)}));
    const double x0 = L + Q + 0.16 * d.h, x1 = x0 + 0.2 * d.h;
    QColor faint = d.accent;
    faint.setAlpha(130);
    d.p.setBrush(faint);
    d.p.drawPolygon(QPolygonF({QPointF(x0, T), QPointF(x1, T), QPointF(x1 + s, mid), QPointF(x1, B), QPointF(x0, B),
                               QPointF(x0 + s, mid)}));
    d.p.setBrush(d.accent);
    d.writeLabel(d.ink, d.labelBox);
    // At h 100 the faint arrow's tip lies 74 past Q (16 + 20 + 38), and the lane starts 25 after
    // it.
    d.X = x1 + s + 0.25 * d.h;
}

void paintBreaking(DesignCanvas &d)
{
    d.p.fillRect(d.r, d.body);
    const double th = std::max(d.h / 14, 1.0);
    d.rule(d.T, th, Qt::white);
    d.rule(d.B - th, th, Qt::white);
    QColor pulse = d.accent;
    // Opacity swings between 0.82 and 1 about every 1.9 seconds, and is 1 when t is 0.
    pulse.setAlphaF(float(std::cos(d.t / 300.0) * 0.09 + 0.91));
    d.p.fillRect(d.labelBox, pulse);
    d.writeLabel(d.look.background.lightness() < 129 ? d.look.background : QColor(Qt::black), d.labelBox);
}

void paintMinimal(DesignCanvas &d)
{
    QLinearGradient fade(d.r.topLeft(), d.r.bottomLeft());
    QColor clear = d.look.background;
    clear.setAlpha(0);
    fade.setColorAt(0, clear);
    fade.setColorAt(0.45, d.look.background);
    fade.setColorAt(1, d.look.background2);
    d.p.fillRect(d.r, fade);
    const double v = std::max(d.h / 16, 2.0);
    d.rule(d.B - v, v, d.accent);
    d.writeLabel(d.accent, d.labelBox);
    d.frame.shine = QPainterPath();
}

void paintAngled(DesignCanvas &d)
{
    const double L = d.L, T = d.T, B = d.B, R = d.R, Q = d.Q;
    const double u = 0.45 * d.h;
    QPainterPath shape;
    shape.addPolygon(QPolygonF({QPointF(L + u, T), QPointF(R, T), QPointF(R - u, B), QPointF(L, B)}));
    shape.closeSubpath();
    d.frame.shine = shape;
    d.p.fillPath(shape, d.body);
    if (d.hasLabel) {
        d.p.drawPolygon(QPolygonF({QPointF(L + u, T), QPointF(L + u + Q, T), QPointF(L + Q, B), QPointF(L, B)}));
        // The patch leans by u from top to bottom, so the text box is shifted by half of that to
        // sit centred on it.
        d.writeLabel(d.ink, QRectF(L + u / 2, T, Q, d.h));
    }
    // Each end is taken at the corner that reaches furthest inwards, top left and bottom right. At
    // h 100 the lane runs from L + Q + 70 to R - 45.
    d.X = L + u + Q + 0.25 * d.h;
    d.N = R - u;
}

void paintGold(DesignCanvas &d)
{
    d.p.fillRect(d.r, d.body);
    const double c = std::max(d.h / 20, 1.0);
    d.rule(d.T, c, d.accent);
    d.rule(d.B - c, c, d.accent);
    if (d.hasLabel) {
        const QRectF box = d.labelBox.adjusted(0.14 * d.h, 0.2 * d.h, -0.14 * d.h, -0.2 * d.h);
        // The outline needs a pen and no brush; restoring brings back the accent brush and no pen
        // that paintTickerFrame set.
        d.p.save();
        d.p.setPen(QPen(d.accent, c, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        d.p.setBrush(Qt::NoBrush);
        d.p.drawRect(box);
        d.p.restore();
        d.writeLabel(d.accent, box);
    }
}

// The frame designs by their number in the look; an unknown number is Classic.
constexpr void (*kDesigns[])(DesignCanvas &) = {
    paintClassic, paintBlock, paintRuled, paintGlass, paintCapsule,
    paintChevron, paintBreaking, paintMinimal, paintAngled, paintGold,
};
// Taken from the table, so a design added there passes the range check without another change.
constexpr int kDesignCount = int(std::size(kDesigns));

} // namespace

// Leaves its font, pen and brush set on the painter, so a caller that needs its own saves them
// first, as paintTickerSample does. look.shine is not consulted here: the returned path does not
// depend on it.
TickerFrame paintTickerFrame(QPainter &p, const TickerLook &look, const QRect &rect, const QFont &font, qint64 t)
{
    const QRectF r(rect);
    const double L = r.left(), T = r.top(), h = r.height();
    const bool hasLabel = !look.label.isEmpty();
    // The added h is half a bar height of padding on each side: a label 200 wide at h 80 gives a
    // box of 280.
    const double Q = hasLabel ? QFontMetricsF(font).horizontalAdvance(look.label) + h : 0;
    const QColor accent = look.labelColor;
    DesignCanvas d{p, look, t, r, L, T, h, T + h, L + r.width(), T + h / 2, hasLabel, Q, accent,
                   accent.lightness() <= 128 ? QColor(Qt::white) : QColor(Qt::black),
                   QLinearGradient(r.topLeft(), r.bottomLeft()), QRectF(L, T, Q, h), TickerFrame(),
                   L + Q + 0.25 * h, L + r.width()};
    d.body.setColorAt(0, look.background);
    d.body.setColorAt(1, look.background2);

    p.setFont(font);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    // The whole bar is the default shine area, set before the design runs so that the design can
    // replace it.
    d.frame.shine.addRect(r);
    kDesigns[look.design >= 0 && look.design < kDesignCount ? look.design : 0](d);
    // The width is the difference of the rounded ends, so the right edge lands on the rounded N:
    // from 10.4 to 99.6 gives left 10 and width 90.
    d.frame.lane = QRect(qRound(d.X), rect.top(), qRound(d.N) - qRound(d.X), rect.height());
    return d.frame;
}

void paintTickerSample(QPainter &painter, const TickerLook &look, const QRect &rect, const QString &text, const QColor &color)
{
    painter.save();
    QFont font = painter.font();
    font.setBold(true);
    // A bar one pixel high would give size 0, which QFont does not accept.
    font.setPixelSize(std::max(1, rect.height() / 2));
    const TickerFrame frame = paintTickerFrame(painter, look, rect, font, 0);
    // Intersecting keeps a clip the caller has already set; text longer than the lane is cut at
    // its end.
    painter.setClipRect(frame.lane, Qt::IntersectClip);
    painter.setPen(color);
    painter.drawText(frame.lane, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}
