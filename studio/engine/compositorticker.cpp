#include "studio/engine/compositorticker.h"

#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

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
    if (o.value(QLatin1String("shine")).isBool())
        look.shine = o.value(QLatin1String("shine")).toBool();
    return look;
}

TickerFrame paintTickerFrame(QPainter &p, const TickerLook &look, const QRect &rect, const QFont &font, qint64 t)
{
    const QRectF r(rect);
    const double L = r.left(), T = r.top(), h = r.height(), B = T + h, R = L + r.width();
    const double mid = T + h / 2;
    const bool hasLabel = !look.label.isEmpty();
    const double Q = hasLabel ? QFontMetricsF(font).horizontalAdvance(look.label) + h : 0;
    const QColor accent = look.labelColor;
    const QColor ink = accent.lightness() <= 128 ? Qt::white : Qt::black;
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0, look.background);
    body.setColorAt(1, look.background2);

    p.setFont(font);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    TickerFrame frame;
    frame.shine.addRect(r);
    const QRectF labelBox(L, T, Q, h);
    const auto rule = [&](double y, double th, const QColor &c) { p.fillRect(QRectF(L, y, r.width(), th), c); };
    const auto writeLabel = [&](const QColor &c, const QRectF &box) {
        if (!hasLabel)
            return;
        p.setPen(c);
        p.drawText(box, Qt::AlignCenter, look.label);
        p.setPen(Qt::NoPen);
    };
    double X = L + Q + 0.25 * h;
    double N = R;

    switch (look.design) {
    case 1: // Block
        p.fillRect(r, look.background);
        p.fillRect(labelBox, accent);
        writeLabel(ink, labelBox);
        break;
    case 2: { // Ruled
        p.fillRect(r, body);
        const double e = std::max(h / 24, 1.0);
        rule(T, e, accent);
        rule(B - e, e, accent);
        if (hasLabel) {
            writeLabel(accent, labelBox);
            p.fillRect(QRectF(L + Q, T + 0.22 * h, e, 0.56 * h), accent);
        }
        break;
    }
    case 3: // Glass
        p.fillRect(r, body);
        rule(T, std::max(h / 40, 1.0), QColor(255, 255, 255, 60));
        p.fillRect(QRectF(L, T, 0.125 * h, h), accent);
        writeLabel(accent, QRectF(L + 0.125 * h, T, Q, h));
        X += 0.125 * h;
        break;
    case 4: { // Capsule
        const double g = 0.1 * h;
        const QRectF inner = r.adjusted(g, g, -g, -g);
        const double radius = inner.height() / 2;
        QPainterPath capsule;
        capsule.addRoundedRect(inner, radius, radius);
        frame.shine = capsule;
        p.fillPath(capsule, body);
        if (hasLabel) {
            QPainterPath box;
            const QRectF lb(inner.left(), inner.top(), Q, inner.height());
            box.addRoundedRect(lb, radius, radius);
            p.fillPath(box, accent);
            writeLabel(ink, lb);
            X = inner.left() + Q + 0.25 * h;
        } else {
            X = inner.left() + radius;
        }
        N = inner.right() - radius;
        break;
    }
    case 5: { // Chevron
        p.fillRect(r, body);
        const double s = 0.38 * h;
        p.drawPolygon(QPolygonF({QPointF(L, T), QPointF(L + Q, T), QPointF(L + Q + s, mid), QPointF(L + Q, B), QPointF(L, B)}));
        const double x0 = L + Q + 0.16 * h, x1 = x0 + 0.2 * h;
        QColor faint = accent;
        faint.setAlpha(130);
        p.setBrush(faint);
        p.drawPolygon(QPolygonF({QPointF(x0, T), QPointF(x1, T), QPointF(x1 + s, mid), QPointF(x1, B), QPointF(x0, B), QPointF(x0 + s, mid)}));
        p.setBrush(accent);
        writeLabel(ink, labelBox);
        X = x1 + s + 0.25 * h;
        break;
    }
    case 6: { // Breaking
        p.fillRect(r, body);
        const double th = std::max(h / 14, 1.0);
        rule(T, th, Qt::white);
        rule(B - th, th, Qt::white);
        QColor pulse = accent;
        pulse.setAlphaF(float(std::cos(t / 300.0) * 0.09 + 0.91));
        p.fillRect(labelBox, pulse);
        writeLabel(look.background.lightness() < 129 ? look.background : QColor(Qt::black), labelBox);
        break;
    }
    case 7: { // Minimal
        QLinearGradient fade(r.topLeft(), r.bottomLeft());
        QColor clear = look.background;
        clear.setAlpha(0);
        fade.setColorAt(0, clear);
        fade.setColorAt(0.45, look.background);
        fade.setColorAt(1, look.background2);
        p.fillRect(r, fade);
        const double v = std::max(h / 16, 2.0);
        rule(B - v, v, accent);
        writeLabel(accent, labelBox);
        frame.shine = QPainterPath();
        break;
    }
    case 8: { // Angled
        const double u = 0.45 * h;
        QPainterPath shape;
        shape.addPolygon(QPolygonF({QPointF(L + u, T), QPointF(R, T), QPointF(R - u, B), QPointF(L, B)}));
        shape.closeSubpath();
        frame.shine = shape;
        p.fillPath(shape, body);
        if (hasLabel) {
            p.drawPolygon(QPolygonF({QPointF(L + u, T), QPointF(L + u + Q, T), QPointF(L + Q, B), QPointF(L, B)}));
            writeLabel(ink, QRectF(L + u / 2, T, Q, h));
        }
        X = L + u + Q + 0.25 * h;
        N = R - u;
        break;
    }
    case 9: { // Gold
        p.fillRect(r, body);
        const double c = std::max(h / 20, 1.0);
        rule(T, c, accent);
        rule(B - c, c, accent);
        if (hasLabel) {
            const QRectF box = labelBox.adjusted(0.14 * h, 0.2 * h, -0.14 * h, -0.2 * h);
            p.save();
            p.setPen(QPen(accent, c, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box);
            p.restore();
            writeLabel(accent, box);
        }
        break;
    }
    default: // Classic
        p.fillRect(r, body);
        rule(T, std::max(h / 16, 1.0), accent);
        if (hasLabel) {
            p.drawPolygon(QPolygonF({QPointF(L, T), QPointF(L + Q + 0.35 * h, T), QPointF(L + Q, B), QPointF(L, B)}));
            writeLabel(ink, labelBox);
            X = L + Q + 1.5 * 0.35 * h;
        }
        break;
    }
    frame.lane = QRect(qRound(X), rect.top(), qRound(N) - qRound(X), rect.height());
    return frame;
}

void paintTickerSample(QPainter &painter, const TickerLook &look, const QRect &rect, const QString &text, const QColor &color)
{
    painter.save();
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(std::max(1, rect.height() / 2));
    const TickerFrame frame = paintTickerFrame(painter, look, rect, font, 0);
    painter.setClipRect(frame.lane, Qt::IntersectClip);
    painter.setPen(color);
    painter.drawText(frame.lane, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}
