#include "editor/graphics/titles/pathparts.h"

#include "editor/graphics/titles/columnpaint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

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
    double top = 0;
    double bottom = 0;
};

// Whether device pixels of the box, widened by the safety margin, may lie in the area.
bool meets(double left, double right, double top, double bottom, const NeededArea &area)
{
    return !(std::ceil(right + kSafety) < area.left || std::floor(left - kSafety) >= area.right
             || std::ceil(bottom + kSafety) < area.top || std::floor(top - kSafety) >= area.bottom);
}

struct Part
{
    QPainterPath path;
    double left = 0;
    double right = 0;
};

// Splits the path into groups of contours whose device columns, widened by
// `reach` and the safety margin, do not meet. False when it cannot or need not
// be split (one group, a perspective, coordinates the engine clips itself):
// draw it whole. Otherwise `out` gets the groups, only those reaching `needed`
// when given, each with its columns.
bool splitParts(const QPainterPath &path, const QTransform &device, double reach,
                const std::optional<NeededArea> &needed, std::vector<Part> &out)
{
    const int count = path.elementCount();
    if (count < 2 || device.type() == QTransform::TxProject)
        return false;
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
                return false;
            contours.push_back(Contour{k, end, box.left() - kSafety, box.right() + kSafety, box.top(), box.bottom()});
        }
        k = end;
    }
    if (contours.size() < 2)
        return false;
    std::vector<int> order(contours.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = int(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return contours[size_t(a)].left < contours[size_t(b)].left; });
    struct Group
    {
        std::vector<int> members;
        double left = 0;
        double right = 0;
        double top = 0;
        double bottom = 0;
    };
    std::vector<Group> groups;
    for (const int k : order) {
        const Contour &c = contours[size_t(k)];
        if (groups.empty() || std::floor(c.left) > std::ceil(groups.back().right)) {
            groups.push_back(Group{{k}, c.left, c.right, c.top, c.bottom});
        } else {
            Group &g = groups.back();
            g.members.push_back(k);
            g.right = std::max(g.right, c.right);
            g.top = std::min(g.top, c.top);
            g.bottom = std::max(g.bottom, c.bottom);
        }
    }
    if (groups.size() < 2)
        return false;
    out.clear();
    out.reserve(groups.size());
    for (Group &group : groups) {
        // A group whose widened box misses the needed area touches none of its pixels.
        if (needed && !meets(group.left, group.right, group.top, group.bottom, *needed))
            continue;
        std::sort(group.members.begin(), group.members.end());
        QPainterPath part;
        part.setFillRule(path.fillRule());
        for (const int k : group.members) {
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
        out.push_back(Part{std::move(part), group.left, group.right});
    }
    return true;
}

// Whether ink within the box (user units) may reach the needed area at all.
bool boxMayReach(const QRectF &userBox, const QTransform &device, const std::optional<NeededArea> &needed)
{
    if (!needed || device.type() == QTransform::TxProject)
        return true;
    const QRectF box = device.mapRect(userBox);
    if (!std::isfinite(box.left()) || !std::isfinite(box.right()) || !std::isfinite(box.top())
        || !std::isfinite(box.bottom()))
        return true;
    return meets(box.left(), box.right(), box.top(), box.bottom(), *needed);
}

// Whether a path drawn whole may reach the needed columns at all.
bool mayReach(const QPainterPath &path, const QTransform &device, double reach, const std::optional<NeededArea> &needed)
{
    return path.isEmpty()
        || boxMayReach(path.controlPointRect().adjusted(-reach, -reach, reach, reach), device, needed);
}

} // namespace

std::vector<int> widestFirst(const std::vector<QPainterPath> &parts)
{
    std::vector<double> widths;
    widths.reserve(parts.size());
    for (const QPainterPath &part : parts)
        widths.push_back(part.controlPointRect().width());
    std::vector<int> order(parts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return widths[size_t(a)] > widths[size_t(b)]; });
    return order;
}

std::vector<int> columnGaps(const QPainterPath &path, const QTransform &device)
{
    std::vector<Part> parts;
    std::vector<int> gaps;
    if (!splitParts(path, device, 0, std::nullopt, parts))
        return gaps;
    for (size_t k = 0; k + 1 < parts.size(); ++k)
        gaps.push_back(int(std::lround((std::ceil(parts[k].right) + std::floor(parts[k + 1].left)) / 2)));
    return gaps;
}

std::vector<QPainterPath> pathParts(const QPainterPath &path, const QTransform &device, double reach)
{
    std::vector<Part> parts;
    if (!splitParts(path, device, reach, std::nullopt, parts))
        return {};
    std::vector<QPainterPath> out;
    out.reserve(parts.size());
    for (Part &p : parts)
        out.push_back(std::move(p.path));
    return out;
}

bool mayReachNeeded(const QPainter &painter, const QRectF &box)
{
    return boxMayReach(box, painter.combinedTransform(), neededArea(painter));
}

void fillInParts(QPainter &painter, const QPainterPath &path, const QBrush &brush)
{
    const std::optional<NeededArea> needed = neededArea(painter);
    const QTransform device = painter.combinedTransform();
    std::vector<Part> parts;
    if (!splitParts(path, device, 0, needed, parts)) {
        if (mayReach(path, device, 0, needed))
            painter.fillPath(path, brush);
        return;
    }
    for (const Part &part : parts)
        painter.fillPath(part.path, brush);
}

void strokeInParts(QPainter &painter, const QPainterPath &path, const QPen &pen)
{
    const std::optional<NeededArea> needed = neededArea(painter);
    const QTransform device = painter.combinedTransform();
    const double miter =
        pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin ? std::max(pen.miterLimit(), 1.0) : 1.0;
    const double reach = pen.widthF() * miter + 1;
    std::vector<Part> parts;
    if (pen.isCosmetic() || pen.style() != Qt::SolidLine || !splitParts(path, device, reach, needed, parts)) {
        if (pen.isCosmetic() || pen.style() != Qt::SolidLine || mayReach(path, device, reach, needed))
            painter.strokePath(path, pen);
        return;
    }
    for (const Part &part : parts)
        painter.strokePath(part.path, pen);
}

namespace {

// The groups clippedInParts clips to one at a time (those reaching the area
// this thread needs); none when the clip is to be drawn whole.
std::optional<std::vector<QPainterPath>> clipGroups(const QPainter &painter, const QPainterPath &clip, double reach)
{
    const std::optional<NeededArea> needed = neededArea(painter);
    const QTransform device = painter.combinedTransform();
    std::vector<Part> parts;
    if (!splitParts(clip, device, reach, needed, parts))
        return std::nullopt;
    // A clip the raster engine finds to be one rectangle (a path of one
    // rectangle, or spans of equal ends in every row) is taken as whole pixels
    // without its soft edges; within the whole outline the same contours keep
    // them. A group of straight lines alone (the stem of an "l") is joined to a
    // neighbour, so that its clip has two shapes side by side.
    std::vector<QPainterPath> clips;
    bool straight = false;
    for (const Part &part : parts) {
        bool lines = true;
        for (int k = 0; k < part.path.elementCount() && lines; ++k)
            lines = !part.path.elementAt(k).isCurveTo();
        if (!clips.empty() && (straight || lines)) {
            clips.back().addPath(part.path);
            straight = false;
        } else {
            clips.push_back(part.path);
            straight = lines;
        }
    }
    return clips;
}

} // namespace

void drawClipped(QPainter &painter, const QPainterPath &clip, const std::function<void(QPainter &)> &draw)
{
    painter.save();
    painter.setClipPath(clip, Qt::IntersectClip);
    draw(painter);
    painter.restore();
}

std::optional<std::vector<QPainterPath>> clipApartGroups(const QPainter &painter, const QPainterPath &clip)
{
    return clipGroups(painter, clip, 0);
}

void clippedInParts(QPainter &painter, const QPainterPath &clip, double reach,
                    const std::function<void(const QPainterPath &part)> &draw)
{
    const std::optional<std::vector<QPainterPath>> groups = clipGroups(painter, clip, reach);
    if (!groups) {
        if (mayReach(clip, painter.combinedTransform(), reach, neededArea(painter)))
            drawClipped(painter, clip, [&](QPainter &) { draw(clip); });
        return;
    }
    for (const QPainterPath &group : *groups)
        drawClipped(painter, group, [&](QPainter &) { draw(group); });
}

void clippedApart(QPainter &painter, const QPainterPath &clip, const std::function<void(QPainter &)> &draw)
{
    const std::optional<std::vector<QPainterPath>> groups = clipGroups(painter, clip, 0);
    if (!groups) {
        if (mayReach(clip, painter.combinedTransform(), 0, neededArea(painter)))
            drawClipped(painter, clip, draw);
        return;
    }
    const std::vector<int> order = widestFirst(*groups);
    paintApart(painter, int(groups->size()),
               [&](QPainter &p, int k) { drawClipped(p, (*groups)[size_t(order[size_t(k)])], draw); });
}

void strokeOutsideInParts(QPainter &painter, const QPainterPath &path, const QPen &pen, const QRectF &area)
{
    const std::optional<NeededArea> needed = neededArea(painter);
    const QTransform device = painter.combinedTransform();
    const double reach = pen.widthF() + 1;
    const auto whole = [&] {
        if (!pen.isCosmetic() && pen.style() == Qt::SolidLine && !mayReach(path, device, reach, needed))
            return;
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
    if (device.type() > QTransform::TxTranslate || pen.isCosmetic() || pen.style() != Qt::SolidLine) {
        whole();
        return;
    }
    std::vector<Part> parts;
    if (!splitParts(path, device, reach, needed, parts)) {
        whole();
        return;
    }
    // Within a group's columns the area counts only as its inside, whatever its
    // left and right edges, so a band of it reaching past the pen does as well.
    for (const Part &part : parts) {
        const QRectF box = part.path.controlPointRect();
        QPainterPath outside = part.path;
        outside.setFillRule(Qt::OddEvenFill);
        const double left = std::max(area.left(), box.left() - reach - 4);
        const double right = std::min(area.right(), box.right() + reach + 4);
        outside.addRect(QRectF(QPointF(left, area.top()), QPointF(right, area.bottom())));
        painter.save();
        painter.setClipPath(outside, Qt::IntersectClip);
        painter.strokePath(part.path, pen);
        painter.restore();
    }
}

} // namespace editor
