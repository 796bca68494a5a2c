#include "editor/graphics/titles/designlayers.h"

#include "editor/graphics/titles/pathparts.h"
#include "editor/graphics/titles/softblur.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Effect pictures beyond this many pixels a side are left out.
constexpr double kMaxPicture = 8000.0;
constexpr int kMaxBlur = 200;
constexpr int kMaxExtrudeCopies = 160;
constexpr double kMinGroupOpacity = 0.002;

double fraction(double v)
{
    return std::clamp(v, 0.0, 100.0) / 100.0;
}

QColor withAlpha(QColor c, double k)
{
    c.setAlphaF(float(std::clamp(c.alphaF() * k, 0.0, 1.0)));
    return c;
}

// The bounds grown by a margin and snapped outwards to whole pixels; empty when too large.
QRect pictureArea(const QRectF &bounds, double margin)
{
    const QRectF grown = bounds.adjusted(-margin, -margin, margin, margin);
    if (!grown.isValid() || grown.width() > kMaxPicture || grown.height() > kMaxPicture)
        return {};
    const int left = int(std::floor(grown.left()));
    const int top = int(std::floor(grown.top()));
    const int right = int(std::ceil(grown.right()));
    const int bottom = int(std::ceil(grown.bottom()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

SoftShape softShape(const QPainterPath &outline, const QColor &colour, double radius, double spread)
{
    SoftShape out;
    const QRect area = pictureArea(outline.boundingRect(), 3 * radius + spread + 2);
    if (area.isEmpty())
        return out;
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-area.topLeft());
        fillInParts(p, outline, colour);
        if (spread > 0.05)
            strokeInParts(p, outline, QPen(colour, 2 * spread, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    out.picture = softBlurred(picture, std::clamp(int(std::lround(radius)), 0, kMaxBlur));
    out.corner = area.topLeft();
    return out;
}

void paintDesignLayers(QPainter &painter, const TextDesign &design, const QList<GlyphGroup> &groups, double size,
                       const FormulaVars &variables, bool flatExtrude)
{
    for (const TextDesign::Layer &layer : design.layers) {
        if (!layer.on || layer.kind == QLatin1String("warp") || layer.kind == QLatin1String("letters"))
            continue;
        for (const GlyphGroup &g : groups) {
            if (g.opacity <= kMinGroupOpacity)
                continue;
            painter.save();
            painter.setOpacity(painter.opacity() * g.opacity);
            paintDesignLayer(painter, layer, g.outline, size, variables, flatExtrude);
            painter.restore();
        }
    }
}

void paintDesignLayer(QPainter &painter, const TextDesign::Layer &layer, const QPainterPath &outline, double size,
                      const FormulaVars &variables, bool flatExtrude)
{
    const QRectF bounds = outline.boundingRect();
    if (bounds.isEmpty())
        return;
    const auto value = [&](const char *key) { return TextDesign::layerValue(layer, QLatin1String(key), variables); };
    const double u = size / 100.0;
    const QString &kind = layer.kind;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    if (kind == QLatin1String("fill")) {
        fillInParts(painter, outline, withAlpha(layer.color, fraction(value("opacity"))));
    } else if (kind == QLatin1String("gradient")) {
        const double a = value("angle") * M_PI / 180.0;
        const double h = std::abs(bounds.height() / 2 * std::sin(a)) + std::abs(bounds.width() / 2 * std::cos(a));
        const QPointF d(h * std::cos(a), h * std::sin(a));
        const double k = fraction(value("opacity"));
        QLinearGradient g(bounds.center() - d, bounds.center() + d);
        g.setColorAt(0, withAlpha(layer.color, k));
        g.setColorAt(1, withAlpha(layer.color2, k));
        fillInParts(painter, outline, g);
    } else if (kind == QLatin1String("stroke")) {
        const double d = u * std::clamp(value("width"), 0.0, 200.0);
        if (d >= 0.05) {
            const int position = int(std::clamp<double>(std::round(value("position")), 0, 2));
            const QColor c = withAlpha(layer.color, fraction(value("opacity")));
            const QPen pen(c, position == 0 ? d : 2 * d, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            if (position == 1) {
                const double m = 2 * d + 4;
                strokeOutsideInParts(painter, outline, pen, bounds.adjusted(-m, -m, m, m));
            } else if (position == 2) {
                clippedInParts(painter, outline, 2 * d + 1,
                               [&](const QPainterPath &part) { painter.strokePath(part, pen); });
            } else {
                strokeInParts(painter, outline, pen);
            }
        }
    } else if (kind == QLatin1String("shadow")) {
        const SoftShape s = softShape(outline, withAlpha(layer.color, fraction(value("opacity"))),
                                      u * std::clamp(value("blur"), 0.0, 200.0), 0);
        if (!s.picture.isNull())
            painter.drawImage(s.corner + QPointF(value("dx") * u, value("dy") * u), s.picture);
    } else if (kind == QLatin1String("glow")) {
        const double r = u * std::clamp(value("size"), 0.0, 200.0);
        double k = std::clamp(value("strength"), 0.0, 400.0) / 100.0;
        if (k > 0.001) {
            const SoftShape s = softShape(outline, layer.color, r, 0.3 * r);
            const double base = painter.opacity();
            for (; k > 0.001 && !s.picture.isNull(); k -= 1.0) {
                painter.setOpacity(std::min(k, 1.0) * base);
                painter.drawImage(s.corner, s.picture);
            }
        }
    } else if (kind == QLatin1String("inner")) {
        const double b = std::clamp(value("blur"), 0.0, 100.0);
        const QPointF offset(value("dx") * u, value("dy") * u);
        const double m = std::abs(offset.x()) + 3 * u * b + std::abs(offset.y()) + 2;
        const QRect area = pictureArea(bounds, m);
        if (!area.isEmpty()) {
            QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(withAlpha(layer.color, fraction(value("opacity"))));
            {
                QPainter p(&picture);
                p.setRenderHint(QPainter::Antialiasing);
                p.setCompositionMode(QPainter::CompositionMode_Clear);
                p.translate(-area.topLeft());
                fillInParts(p, outline.translated(offset), Qt::black);
            }
            picture = softBlurred(picture, std::clamp(int(std::lround(u * b)), 0, kMaxBlur));
            painter.setClipPath(outline, Qt::IntersectClip);
            painter.drawImage(area.topLeft(), picture);
        }
    } else if (kind == QLatin1String("bevel")) {
        const double w = u * std::clamp(value("size"), 0.0, 100.0);
        const double soft = u * std::clamp(value("softness"), 0.0, 100.0);
        const QRect area = w >= 0.05 ? pictureArea(bounds, 2 * w + 3 * soft + 2) : QRect();
        if (!area.isEmpty()) {
            QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            {
                QPainter p(&picture);
                p.setRenderHint(QPainter::Antialiasing);
                p.translate(-area.topLeft());
                strokeInParts(p, outline.translated(-w / 2, -w / 2),
                              QPen(withAlpha(layer.color2, fraction(value("shade"))), w, Qt::SolidLine, Qt::RoundCap,
                                   Qt::RoundJoin));
                strokeInParts(p, outline.translated(w / 2, w / 2),
                              QPen(withAlpha(layer.color, fraction(value("light"))), w, Qt::SolidLine, Qt::RoundCap,
                                   Qt::RoundJoin));
            }
            if (soft >= 1.0)
                picture = softBlurred(picture, std::clamp(int(std::lround(soft)), 0, kMaxBlur));
            painter.setClipPath(outline, Qt::IntersectClip);
            painter.drawImage(area.topLeft(), picture);
        }
    } else if (kind == QLatin1String("extrude") && flatExtrude) {
        const double d = u * std::clamp(value("depth"), 0.0, 400.0);
        if (d >= 0.5) {
            const double a = value("angle") * M_PI / 180.0;
            const int n = std::clamp(int(std::ceil(d)), 1, kMaxExtrudeCopies);
            for (int j = n; j >= 1; --j) {
                const double s = double(j) / n;
                fillInParts(painter, outline.translated(d * std::cos(a) * s, d * std::sin(a) * s),
                            mix(layer.color, layer.color2, s));
            }
        }
    }
    painter.restore();
}

} // namespace editor
