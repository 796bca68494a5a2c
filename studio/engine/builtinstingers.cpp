#include "studio/engine/builtinstingers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGold(245, 166, 35);
const QColor kSlate(58, 64, 78);
const QColor kDark(18, 20, 26);
const QColor kLight(236, 232, 222);

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

double smooth(double x)
{
    return (3.0 - 2.0 * x) * x * x;
}

void paintBrassBands(QPainter &p, const QSize &size, double t)
{
    const double w = size.width(), h = size.height();
    const double s = 0.45 * h;
    const double span = w + 2 * s;
    const QColor colors[3] = {kGold, kSlate, kDark};
    for (int i = 0; i < 3; ++i) {
        const double lead = smooth(clamp01((t - 0.06 * i) / 0.42)) * span;
        const double trail = smooth(clamp01((t - 0.5 - (0.12 - 0.06 * i)) / 0.38)) * span;
        if (trail < lead) {
            p.setBrush(colors[i]);
            p.drawPolygon(QPolygonF({QPointF(trail - s, h), QPointF(trail, 0), QPointF(lead, 0), QPointF(lead - s, h)}));
        }
    }
}

void paintRisingPanels(QPainter &p, const QSize &size, double t)
{
    const double w = size.width(), h = size.height();
    const double pw = w / 5;
    for (int i = 0; i < 5; ++i) {
        const double a = clamp01((t - 0.035 * i) / 0.36);
        const double b = clamp01((t - 0.54 - 0.035 * i) / 0.3);
        const double y = (1 - smooth(a)) * h - smooth(b) * h;
        p.fillRect(QRectF(i * pw - 0.5, y, pw + 1, h), i % 2 ? kSlate : kDark);
        p.fillRect(QRectF(i * pw - 0.5, y, pw + 1, 0.012 * h), kGold);
    }
}

void paintRing(QPainter &p, const QSize &size, double t)
{
    const double w = size.width(), h = size.height();
    const QPointF c(w / 2, h / 2);
    const double rmax = std::hypot(w, h) / 2 + 4;
    const double outer = smooth(clamp01(t / 0.46)) * rmax;
    const double inner = smooth(clamp01((t - 0.54) / 0.46)) * rmax;
    if (inner >= outer)
        return;
    QPainterPath ring;
    ring.addEllipse(c, outer, outer);
    if (inner > 0)
        ring.addEllipse(c, inner, inner);
    ring.setFillRule(Qt::OddEvenFill);
    p.fillPath(ring, kDark);
    const double pw = std::max(0.018 * h, 4.0);
    p.setPen(QPen(kGold, pw));
    p.setBrush(Qt::NoBrush);
    if (t < 0.5)
        p.drawEllipse(c, outer - pw / 2, outer - pw / 2);
    else if (inner > 0)
        p.drawEllipse(c, inner + pw / 2, inner + pw / 2);
    p.setPen(Qt::NoPen);
}

void paintShutter(QPainter &p, const QSize &size, double t)
{
    const double w = size.width(), h = size.height();
    const double slat = h / 8;
    const double a = t < 0.5 ? smooth(clamp01(t / 0.46)) : 1 - smooth(clamp01((t - 0.54) / 0.46));
    for (int i = 0; i < 8; ++i) {
        const double b = clamp01(1.25 * a - 0.25 * (i % 2));
        const double sh = smooth(b) * slat + 0.5;
        p.fillRect(QRectF(0, i * slat, w, sh), i % 2 ? kSlate : kDark);
        if (sh > 2)
            p.fillRect(QRectF(0, i * slat + sh - 2, w, 2), kGold);
    }
}

void paintLightSweep(QPainter &p, const QSize &size, double t)
{
    const double w = size.width(), h = size.height();
    const double e = 0.18 * w;
    QColor clear = kLight;
    clear.setAlpha(0);
    double x;
    if (t < 0.5) {
        const double s = smooth(clamp01(t / 0.46));
        x = (1 - s) * (e + w) - e;
        QLinearGradient g(QPointF(x - e, 0), QPointF(x, 0));
        g.setColorAt(0, clear);
        g.setColorAt(1, kLight);
        p.fillRect(QRectF(x - e, 0, e, h), g);
        p.fillRect(QRectF(x, 0, w - x + 1, h), kLight);
    } else {
        const double s = smooth(clamp01((t - 0.54) / 0.46));
        x = (1 - s) * (e + w) - e;
        p.fillRect(QRectF(-1, 0, x + 1, h), kLight);
        QLinearGradient g(QPointF(x, 0), QPointF(x + e, 0));
        g.setColorAt(0, kLight);
        g.setColorAt(1, clear);
        p.fillRect(QRectF(x, 0, e, h), g);
    }
    p.fillRect(QRectF(x, 0, std::max(0.004 * w, 3.0), h), kGold);
}

struct Stinger
{
    const char *name;
    int durationMs;
    void (*paint)(QPainter &, const QSize &, double);
};

constexpr Stinger kStingers[5] = {
    {"Brass bands", 1200, paintBrassBands},
    {"Rising panels", 1300, paintRisingPanels},
    {"Ring", 1100, paintRing},
    {"Shutter", 1000, paintShutter},
    {"Light sweep", 1100, paintLightSweep},
};

const Stinger &row(int index)
{
    return kStingers[std::clamp(index, 0, 4)];
}

} // namespace

int stingerCount()
{
    return 5;
}

int stingerDuration(int index)
{
    return row(index).durationMs;
}

const char *stingerName(int index)
{
    return row(index).name;
}

void paintStinger(QPainter &painter, const QSize &size, int index, double progress)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    row(index).paint(painter, size, clamp01(progress));
    painter.restore();
}
