#include "editor/effects/drawingreplay.h"

#include "editor/model/project.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace editor::drawing {

namespace {

constexpr double kTimeSlack = 0.000001;
constexpr double kWhole = 1e9;
constexpr double kPictureWidth = 1920;
constexpr double kAspect = 0.5625;

const char *const kToolKeys[] = {"pen", "marker", "highlighter", "neon", "line", "arrow", "rectangle", "ellipse"};
const char *const kToolNames[] = {
    QT_TRANSLATE_NOOP("editor::Drawing", "Pen"),       QT_TRANSLATE_NOOP("editor::Drawing", "Marker pen"),
    QT_TRANSLATE_NOOP("editor::Drawing", "Highlighter"), QT_TRANSLATE_NOOP("editor::Drawing", "Neon"),
    QT_TRANSLATE_NOOP("editor::Drawing", "Line"),      QT_TRANSLATE_NOOP("editor::Drawing", "Arrow"),
    QT_TRANSLATE_NOOP("editor::Drawing", "Rectangle"), QT_TRANSLATE_NOOP("editor::Drawing", "Ellipse"),
    QT_TRANSLATE_NOOP("editor::Drawing", "Eraser")};

bool isShape(Tool t)
{
    return t == Tool::Line || t == Tool::Arrow || t == Tool::Rectangle || t == Tool::Ellipse;
}

QColor times(QColor c, double alpha)
{
    c.setAlphaF(float(std::clamp(c.alphaF() * alpha, 0.0, 1.0)));
    return c;
}

QPen pen(const QColor &c, double width, Qt::PenCapStyle cap = Qt::RoundCap, Qt::PenJoinStyle join = Qt::RoundJoin)
{
    return QPen(QBrush(c), width, Qt::SolidLine, cap, join);
}

double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    auto scaled = [](QPointF q) { return QPointF(q.x(), q.y() * kAspect); };
    p = scaled(p);
    a = scaled(a);
    b = scaled(b);
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

} // namespace

Stroke strokeOf(const DrawStroke &stored)
{
    Stroke s;
    const QString tool = stored.value(QLatin1String("tool")).toString();
    for (int i = 0; i < 8; ++i)
        if (tool == QLatin1String(kToolKeys[i]))
            s.tool = Tool(i);
    const QColor c(stored.value(QLatin1String("colour")).toString());
    if (c.isValid())
        s.colour = c;
    s.width = std::clamp(stored.value(QLatin1String("width")).toDouble(8), 0.5, 400.0);
    s.at = std::max(stored.value(QLatin1String("at")).toDouble(0), 0.0);
    const QJsonArray p = stored.value(QLatin1String("p")).toArray();
    s.points.reserve(p.size() / 3);
    s.times.reserve(p.size() / 3);
    double latest = 0;
    for (qsizetype i = 0; i + 2 < p.size(); i += 3) {
        s.points.append(QPointF(p.at(i).toDouble(), p.at(i + 1).toDouble()));
        latest = std::max(latest, p.at(i + 2).toDouble());
        s.times.append(latest);
    }
    return s;
}

QString toolName(int tool)
{
    if (tool < 0 || tool > 8)
        return {};
    return QCoreApplication::translate("editor::Drawing", kToolNames[tool]);
}

QPolygonF shapeOutline(Tool tool, QPointF a, QPointF b)
{
    if (tool == Tool::Rectangle)
        return {a, QPointF(b.x(), a.y()), b, QPointF(a.x(), b.y()), a};
    if (tool == Tool::Ellipse) {
        QPolygonF out;
        const QPointF c = (a + b) / 2;
        const double rx = std::abs(b.x() - a.x()) / 2, ry = std::abs(b.y() - a.y()) / 2;
        for (int k = 0; k <= 72; ++k) {
            const double angle = (k * 5.0 - 90) * M_PI / 180;
            out.append(c + QPointF(rx * std::cos(angle), ry * std::sin(angle)));
        }
        return out;
    }
    return {a, b};
}

QPolygonF polylinePrefix(const QPolygonF &line, double g)
{
    if (g >= 1 || line.size() < 2)
        return line;
    double total = 0;
    for (qsizetype i = 1; i < line.size(); ++i)
        total += QLineF(line.at(i - 1), line.at(i)).length();
    double remaining = std::max(g, 0.0) * total;
    QPolygonF out {line.first()};
    for (qsizetype i = 1; i < line.size() && remaining > 0; ++i) {
        const double len = QLineF(line.at(i - 1), line.at(i)).length();
        if (len <= remaining) {
            out.append(line.at(i));
            remaining -= len;
        } else {
            out.append(line.at(i - 1) + (line.at(i) - line.at(i - 1)) * (remaining / len));
            break;
        }
    }
    return out;
}

void paintStroke(QPainter &painter, const Stroke &s, double t, QSizeF size, double scale)
{
    if (s.points.isEmpty() || t < 0)
        return;
    const double H = s.width * scale;
    const double last = s.times.isEmpty() ? 0 : s.times.last();
    const double g = last <= kTimeSlack ? 1 : std::clamp(t / last, 0.0, 1.0);
    auto px = [&](QPointF q) { return QPointF(q.x() * size.width(), q.y() * size.height()); };
    QPainterPath path;
    QPointF a, b;
    if (isShape(s.tool)) {
        a = px(s.points.first());
        b = px(s.points.last());
        const QPolygonF line = polylinePrefix(shapeOutline(s.tool, a, b), g);
        path.moveTo(line.first());
        for (qsizetype i = 1; i < line.size(); ++i)
            path.lineTo(line.at(i));
    } else {
        QPolygonF visible {px(s.points.first())};
        for (qsizetype i = 1; i < s.points.size(); ++i) {
            const double ti = i < s.times.size() ? s.times.at(i) : 0;
            if (ti <= t) {
                visible.append(px(s.points.at(i)));
                continue;
            }
            const double tp = i - 1 < s.times.size() ? s.times.at(i - 1) : 0;
            const double u = ti > tp ? std::clamp((t - tp) / (ti - tp), 0.0, 1.0) : 1.0;
            visible.append(px(s.points.at(i - 1) + (s.points.at(i) - s.points.at(i - 1)) * u));
            break;
        }
        path.moveTo(visible.first());
        const qsizetype n = visible.size();
        if (n == 1) {
            path.lineTo(visible.first() + QPointF(0.01, 0));
        } else if (n == 2) {
            path.lineTo(visible.at(1));
        } else {
            for (qsizetype j = 1; j <= n - 2; ++j)
                path.quadTo(visible.at(j), (visible.at(j) + visible.at(j + 1)) / 2);
            path.lineTo(visible.last());
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    auto layer = [&](const QPen &p) {
        painter.setPen(p);
        painter.drawPath(path);
    };
    const QColor &c = s.colour;
    switch (s.tool) {
    case Tool::Marker:
        layer(pen(times(c, 0.92), std::max(1.6 * H, 0.5)));
        break;
    case Tool::Highlighter:
        layer(pen(times(c, 0.4), std::max(3 * H, 0.5), Qt::SquareCap, Qt::BevelJoin));
        break;
    case Tool::Neon:
        layer(pen(times(c, 0.1), std::max(5 * H, 0.5)));
        layer(pen(times(c, 0.22), std::max(3 * H, 0.5)));
        layer(pen(c, std::max(1.3 * H, 0.5)));
        layer(pen(QColor(255, 255, 255, int(std::lround(0.85 * 255))), std::max(0.45 * H, 0.5)));
        break;
    case Tool::Eraser:
        break;
    default:
        layer(pen(c, std::max(H, 0.5)));
        break;
    }
    if (s.tool == Tool::Arrow) {
        const double L = QLineF(a, b).length();
        if (L > 1 && g > 0) {
            const QPointF u = (b - a) / L, n(-u.y(), u.x());
            const QPointF tip = a + (b - a) * g;
            const double h = std::max(12 * scale, 3.2 * H);
            const QPointF base = tip - u * h;
            QPolygonF head {tip + u * H / 2, base + 0.6 * h * n, base - 0.6 * h * n};
            painter.setPen(pen(c, H / 2));
            painter.setBrush(c);
            painter.drawPolygon(head, Qt::OddEvenFill);
        }
    }
    painter.restore();
}

void paint(QImage &picture, const Clip &clip, double frame, int fps, double scale)
{
    const Drawing &d = clip.fx.drawing;
    if (d.strokes.isEmpty() || picture.isNull())
        return;
    const int f = std::max(fps, 1);
    const double T = clip.sourceFrameAt(frame) / f;
    double opacity = 1;
    if (d.fadeOut > 0) {
        opacity = std::clamp((double(clip.start + clip.length) - frame) / (d.fadeOut * f), 0.0, 1.0);
        if (opacity <= 0)
            return;
    }
    // Fading: the strokes are painted whole and the drawing is laid on at the
    // opacity, so where strokes cross they fade as one picture.
    QImage faded;
    if (opacity < 1) {
        faded = QImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
    }
    {
        QPainter painter(opacity < 1 ? &faded : &picture);
        const QSizeF size = picture.size();
        for (const DrawStroke &stored : d.strokes) {
            const Stroke s = strokeOf(stored);
            if (s.at > T + kTimeSlack)
                continue;
            paintStroke(painter, s, d.asDrawn ? (T - s.at) * d.speed : kWhole, size, scale);
        }
    }
    if (opacity < 1) {
        QPainter painter(&picture);
        painter.setOpacity(opacity);
        painter.drawImage(0, 0, faded);
    }
}

QList<int> hitStrokes(const QList<DrawStroke> &strokes, QPointF at, double radius, double time)
{
    QList<int> out;
    for (int i = 0; i < strokes.size(); ++i) {
        const Stroke s = strokeOf(strokes.at(i));
        if (s.at > time + kTimeSlack || s.points.isEmpty())
            continue;
        const QPolygonF line = isShape(s.tool) ? shapeOutline(s.tool, s.points.first(), s.points.last()) : s.points;
        const double e = s.width / kPictureWidth * (s.tool == Tool::Highlighter ? 1.5 : 0.5);
        double best;
        if (line.size() == 1) {
            best = std::hypot(line.first().x() - at.x(), (line.first().y() - at.y()) * kAspect);
        } else {
            best = 1e300;
            for (qsizetype k = 1; k < line.size(); ++k)
                best = std::min(best, segmentDistance(at, line.at(k - 1), line.at(k)));
        }
        if (best <= radius + e)
            out.append(i);
    }
    return out;
}

} // namespace editor::drawing
