#include "editor/graphics/titles/pathparts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Past this the raster engine clips outlines itself, which a group may not need.
constexpr double kPlainRange = 16000.0;
constexpr double kSafety = 2.0;

struct Contour
{
    int first = 0;
    int end = 0;
    double left = 0;
    double right = 0;
};

} // namespace

std::vector<QPainterPath> pathParts(const QPainterPath &path, const QTransform &device, double reach)
{
    const int count = path.elementCount();
    if (count < 2 || device.type() == QTransform::TxProject)
        return {};
    std::vector<Contour> contours;
    for (int k = 0; k < count;) {
        int end = k + 1;
        while (end < count && !path.elementAt(end).isMoveTo())
            ++end;
        if (end - k > 1) {
            double left = path.elementAt(k).x;
            double right = left;
            double top = path.elementAt(k).y;
            double bottom = top;
            for (int j = k + 1; j < end; ++j) {
                const QPainterPath::Element e = path.elementAt(j);
                left = std::min(left, e.x);
                right = std::max(right, e.x);
                top = std::min(top, e.y);
                bottom = std::max(bottom, e.y);
            }
            const QRectF box = device.mapRect(
                QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-reach, -reach, reach, reach));
            if (!std::isfinite(box.left()) || !std::isfinite(box.right()) || !std::isfinite(box.top())
                || !std::isfinite(box.bottom()) || std::abs(box.left()) > kPlainRange
                || std::abs(box.right()) > kPlainRange || std::abs(box.top()) > kPlainRange
                || std::abs(box.bottom()) > kPlainRange)
                return {};
            contours.push_back(Contour{k, end, box.left() - kSafety, box.right() + kSafety});
        }
        k = end;
    }
    if (contours.size() < 2)
        return {};
    std::vector<int> order(contours.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = int(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return contours[size_t(a)].left < contours[size_t(b)].left; });
    std::vector<std::vector<int>> groups;
    double right = 0;
    for (const int k : order) {
        const Contour &c = contours[size_t(k)];
        if (groups.empty() || std::floor(c.left) > std::ceil(right)) {
            groups.push_back({k});
            right = c.right;
        } else {
            groups.back().push_back(k);
            right = std::max(right, c.right);
        }
    }
    if (groups.size() < 2)
        return {};
    std::vector<QPainterPath> parts;
    parts.reserve(groups.size());
    for (std::vector<int> &group : groups) {
        std::sort(group.begin(), group.end());
        QPainterPath part;
        part.setFillRule(path.fillRule());
        for (const int k : group) {
            const Contour &c = contours[size_t(k)];
            for (int j = c.first; j < c.end; ++j) {
                const QPainterPath::Element e = path.elementAt(j);
                if (e.isMoveTo()) {
                    part.moveTo(e.x, e.y);
                } else if (e.isLineTo()) {
                    part.lineTo(e.x, e.y);
                } else if (e.isCurveTo() && j + 2 < c.end) {
                    const QPainterPath::Element c2 = path.elementAt(j + 1);
                    const QPainterPath::Element to = path.elementAt(j + 2);
                    part.cubicTo(e.x, e.y, c2.x, c2.y, to.x, to.y);
                    j += 2;
                }
            }
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

void fillInParts(QPainter &painter, const QPainterPath &path, const QBrush &brush)
{
    const std::vector<QPainterPath> parts = pathParts(path, painter.combinedTransform(), 0);
    if (parts.empty()) {
        painter.fillPath(path, brush);
        return;
    }
    for (const QPainterPath &part : parts)
        painter.fillPath(part, brush);
}

void strokeInParts(QPainter &painter, const QPainterPath &path, const QPen &pen)
{
    if (pen.isCosmetic() || pen.style() != Qt::SolidLine) {
        painter.strokePath(path, pen);
        return;
    }
    const double miter =
        pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin ? std::max(pen.miterLimit(), 1.0) : 1.0;
    const std::vector<QPainterPath> parts = pathParts(path, painter.combinedTransform(), pen.widthF() * miter + 1);
    if (parts.empty()) {
        painter.strokePath(path, pen);
        return;
    }
    for (const QPainterPath &part : parts)
        painter.strokePath(part, pen);
}

void clippedInParts(QPainter &painter, const QPainterPath &clip, double reach,
                    const std::function<void(const QPainterPath &part)> &draw)
{
    const std::vector<QPainterPath> parts = pathParts(clip, painter.combinedTransform(), reach);
    if (parts.empty()) {
        painter.save();
        painter.setClipPath(clip, Qt::IntersectClip);
        draw(clip);
        painter.restore();
        return;
    }
    for (const QPainterPath &part : parts) {
        painter.save();
        painter.setClipPath(part, Qt::IntersectClip);
        draw(part);
        painter.restore();
    }
}

void strokeOutsideInParts(QPainter &painter, const QPainterPath &path, const QPen &pen, const QRectF &area)
{
    const auto whole = [&] {
        QPainterPath outside = path;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(area);
        painter.save();
        painter.setClipPath(outside, Qt::IntersectClip);
        painter.strokePath(path, pen);
        painter.restore();
    };
    // Only an unscaled painter keeps each group's own band of the area as
    // wide as its pen needs in pixels.
    const QTransform device = painter.combinedTransform();
    if (device.type() > QTransform::TxTranslate || pen.isCosmetic() || pen.style() != Qt::SolidLine) {
        whole();
        return;
    }
    const double reach = pen.widthF() + 1;
    const std::vector<QPainterPath> parts = pathParts(path, device, reach);
    if (parts.empty()) {
        whole();
        return;
    }
    // Within a group's columns the area counts only as its inside, whatever its
    // left and right edges, so a band of it reaching past the pen does as well.
    for (const QPainterPath &part : parts) {
        const QRectF box = part.controlPointRect();
        QPainterPath outside = part;
        outside.setFillRule(Qt::OddEvenFill);
        const double left = std::max(area.left(), box.left() - reach - 4);
        const double right = std::min(area.right(), box.right() + reach + 4);
        outside.addRect(QRectF(QPointF(left, area.top()), QPointF(right, area.bottom())));
        painter.save();
        painter.setClipPath(outside, Qt::IntersectClip);
        painter.strokePath(part, pen);
        painter.restore();
    }
}

} // namespace editor
