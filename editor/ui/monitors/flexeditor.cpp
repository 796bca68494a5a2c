/*
 * Turns mouse input over the picture into changes of one clip's warp lattice and paints that
 * lattice on top. setClip() hands in the project, the clip and the playhead; a press then starts
 * either a point drag or a selection box, applyDrag() recomputes the shape from where the drag
 * began, and mouseRelease() ends it. Each step of a drag is written into the object's own project
 * and sent out through changed() under one merge key. Mouse positions are in view coordinates and
 * pass through PictureMapping, while lattice points stay in picture coordinates. Nearly all input
 * depends on isActive(); only mouseRelease() finishes a running action without asking it.
 */
#include "editor/ui/monitors/flexeditor.h"

#include "editor/effects/flexwarp.h"
#include "editor/ui/monitors/picturemapping.h"
#include "editor/ui/monitors/transformhandles.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor {

namespace {

// Compared with distances taken after toView(), so the reach is the same on the view at any zoom.
constexpr double kPickReach = 8;
constexpr int kLatticeMin = 2;
constexpr int kLatticeMax = 12;
constexpr int kLineSamples = 48;
const QColor kOrange(245, 166, 35);
const QColor kLight(236, 237, 240);

// setClip(), isShown() and paintOver() all read cols and rows through this, so an index splits
// into the same row and column everywhere. The lower bound of 2 also keeps count - 1 in
// paintOver() from being 0.
int latticeSide(int n)
{
    return std::clamp(n, kLatticeMin, kLatticeMax);
}

QPen pen(const QColor &c, double width, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(QBrush(c), width, style, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

FlexEditor::FlexEditor(QObject *parent)
    : QObject(parent)
{
}

// Gives the share of a drag that a neighbour takes: 1 on the point itself, 0 from the radius on,
// and a smooth fall between them. At distance 5 with radius 10, q is 0.75 and the share 0.5625.
double FlexEditor::softFalloff(double distance, double radius)
{
    if (distance <= 1e-9)
        return 1;
    // Stands before the division, which a radius of 0 would break.
    if (radius <= 0 || distance >= radius)
        return 0;
    const double q = 1 - (distance / radius) * (distance / radius);
    return q * q;
}

void FlexEditor::setEditing(bool on)
{
    if (on == m_editing)
        return;
    m_editing = on;
    // Switching in the middle of a drag has to let go of the held merge key. Steps already sent
    // stay in the project.
    endDrag();
    emit editingChanged(on);
    emit repaint();
}

void FlexEditor::setClip(const Project &project, int clipId, int64_t playhead)
{
    // During a drag or a box the incoming project is dropped, not queued. A drag sends changed()
    // as it goes, and a project handed back in reply would pull the shape away from under
    // m_pressPoints.
    if (m_dragging || m_boxing)
        return;
    if (clipId != m_clip)
        m_selection.clear();
    m_project = project;
    m_clip = clipId;
    m_playhead = playhead;
    // A lattice that got smaller leaves selected indices with no point behind them: going from 5
    // by 5 to 3 by 3, those from 9 on are removed.
    if (const Clip *c = clip()) {
        const int count = latticeSide(c->fx->flex.cols) * latticeSide(c->fx->flex.rows);
        for (auto it = m_selection.begin(); it != m_selection.end();)
            it = *it >= count ? m_selection.erase(it) : std::next(it);
    }
    emit repaint();
}

const Clip *FlexEditor::clip() const
{
    return m_clip ? m_project.clip(m_clip) : nullptr;
}

// The clip covers start up to, but not including, start + length. Callers rely on a true result to
// use clip() without a null test.
bool FlexEditor::isActive() const
{
    const Clip *c = clip();
    return m_editing && c && c->fx->flex.on && !c->fx->flex.box.isEmpty() && m_playhead >= c->start
        && m_playhead < c->start + c->length;
}

// Lattice shapes are stored by source frame, not timeline frame, so the playhead is converted
// before each read or write.
int64_t FlexEditor::keyFrame() const
{
    const Clip *c = clip();
    return c ? clampedSourceFrame(*c, m_playhead) : 0;
}

// Needs a clip, as there is no null test. With a cage only the rim is shown: in a lattice 4 wide
// and 3 high, index 5 is row 1, column 1 and hidden, while index 7 is row 1, column 3 and shown.
bool FlexEditor::isShown(int index) const
{
    const FlexWarp &w = clip()->fx->flex;
    if (!w.cage)
        return true;
    const int cols = latticeSide(w.cols), rows = latticeSide(w.rows);
    const int row = index / cols, col = index % cols;
    return row == 0 || col == 0 || row == rows - 1 || col == cols - 1;
}

// The working copy comes first during a drag, so painting and hit tests follow the mouse and not
// the stored shape.
QPolygonF FlexEditor::currentPoints() const
{
    if (m_dragging)
        return m_working;
    const Clip *c = clip();
    return c ? c->fx->flex.pointsAt(double(keyFrame())) : QPolygonF();
}

QPointF FlexEditor::pointOnView(int index, const QRectF &r) const
{
    const QPolygonF points = currentPoints();
    if (index < 0 || index >= points.size())
        return {};
    return PictureMapping(m_project, clip(), m_playhead, r).toView(points.at(index));
}

// Finds the nearest shown point within reach, or -1. On equal distances the later index wins,
// which is also the one paintOver() draws on top.
int FlexEditor::pointAt(QPointF pos, const QRectF &r) const
{
    if (!clip())
        return -1;
    const PictureMapping map(m_project, clip(), m_playhead, r);
    const QPolygonF points = currentPoints();
    int best = -1;
    double least = kPickReach;
    for (int i = 0; i < points.size(); ++i) {
        if (!isShown(i))
            continue;
        const QPointF v = map.toView(points[i]);
        const double d = std::hypot(v.x() - pos.x(), v.y() - pos.y());
        if (d <= least) {
            least = d;
            best = i;
        }
    }
    return best;
}

QList<int> FlexEditor::selectedPoints() const
{
    QList<int> out(m_selection.cbegin(), m_selection.cend());
    std::sort(out.begin(), out.end());
    return out;
}

// m_drags stays the same from press to release, so all steps of one drag share a key: flexDrag0,
// then flexDrag1 for the next drag.
QString FlexEditor::mergeKey() const
{
    return QStringLiteral("flexDrag%1").arg(m_drags);
}

void FlexEditor::endDrag()
{
    // Asked before the flag is cleared, so the release signal goes out for a drag that held a key
    // and not for a box.
    if (m_dragging)
        emit dragHeld(QString());
    m_dragging = false;
    m_boxing = false;
    m_dragged = -1;
}

bool FlexEditor::mousePress(QPointF pos, const QRectF &r, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!isActive() || button != Qt::LeftButton)
        return false;
    m_last = m_boxStart = pos;
    const PictureMapping map(m_project, clip(), m_playhead, r);
    map.fromView(pos, &m_pressPicture);
    const int hit = pointAt(pos, r);
    if (hit < 0) {
        m_boxing = true;
        m_boxAdds = modifiers.testFlag(Qt::ShiftModifier);
        emit repaint();
        return true;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        // Shift on a selected point takes it out and starts no drag. The last selected point is
        // kept instead, and the press goes on to drag it.
        if (m_selection.contains(hit) && m_selection.size() > 1) {
            m_selection.remove(hit);
            emit repaint();
            return true;
        }
        m_selection.insert(hit);
    } else if (!m_selection.contains(hit)) {
        m_selection = {hit};
    }
    // The shape at the press is the base for each later step and the one keyPress() goes back to.
    m_pressPoints = currentPoints();
    m_working = m_pressPoints;
    m_dragged = hit;
    m_dragging = true;
    m_emitted = false;
    emit dragHeld(mergeKey());
    emit repaint();
    return true;
}

bool FlexEditor::applyDrag(QPointF pos, const QRectF &r)
{
    if (!isActive())
        return false;
    m_last = pos;
    if (m_boxing) {
        emit repaint();
        return true;
    }
    const FlexWarp &warp = clip()->fx->flex;
    if (!m_dragging) {
        // With no button down, the soft circle still follows the mouse in paintOver(), so a plain
        // move has to repaint. It returns false all the same, as the move was not used up.
        if (warp.soft > 0)
            emit repaint();
        return false;
    }
    const PictureMapping map(m_project, clip(), m_playhead, r);
    QPointF picture;
    if (!map.fromView(pos, &picture))
        return true;
    const QPointF delta = picture - m_pressPicture;
    const double radius = warp.soft;
    // Each step starts again from the press shape with the full delta. Adding to the previous step
    // would apply the falloff over and over and make the result depend on the number of move
    // events.
    m_working = m_pressPoints;
    for (int i = 0; i < m_working.size(); ++i) {
        if (!isShown(i))
            continue;
        double weight = 0;
        if (m_selection.contains(i)) {
            weight = 1;
        } else if (radius > 0) {
            // A neighbour is weighed by its distance to the nearest selected point, measured in
            // the press shape so that weights don't shift as points move. With nothing selected
            // the distance stays huge and the weight is 0.
            double t = std::numeric_limits<double>::max();
            for (int s : m_selection)
                if (s < m_pressPoints.size())
                    t = std::min(t,
                                 std::hypot(m_pressPoints[i].x() - m_pressPoints[s].x(),
                                            m_pressPoints[i].y() - m_pressPoints[s].y()));
            weight = softFalloff(t, radius);
        }
        m_working[i] = m_pressPoints[i] + weight * delta;
    }
    Project copy = m_project;
    if (Clip *c = copy.clip(m_clip)) {
        FlexWarp &w = c->fx->flex;
        const QList<QPointF> none;
        w.lattice.setShapeAt(keyFrame(), m_working, w.lattice.keyed, &none);
        m_project = copy;
        // Tells keyPress() that a step went out and has to be taken back.
        m_emitted = true;
        emit changed(m_project, QCoreApplication::translate("editor::FlexEditor", "Bend with Flex warp"), mergeKey());
    }
    emit repaint();
    return true;
}

bool FlexEditor::mouseRelease(QPointF pos, const QRectF &r)
{
    if (m_boxing) {
        m_boxing = false;
        const QRectF box = QRectF(m_boxStart, pos).normalized();
        if (!m_boxAdds)
            m_selection.clear();
        const QPolygonF points = currentPoints();
        const PictureMapping map(m_project, clip(), m_playhead, r);
        for (int i = 0; i < points.size(); ++i) {
            const QPointF v = map.toView(points[i]);
            // Comparing with the edges included lets a box with no width or height still take
            // points on its line, which QRectF::contains() refuses for an empty rectangle.
            if (isShown(i) && v.x() >= box.left() && v.x() <= box.right() && v.y() >= box.top()
                && v.y() <= box.bottom())
                m_selection.insert(i);
        }
        emit repaint();
        return true;
    }
    if (!m_dragging)
        return false;
    // The last step keeps the drag's key, so the whole drag stays one step.
    if (pos != m_last)
        applyDrag(pos, r);
    endDrag();
    // Goes up only here, since the last applyDrag() and endDrag() still belong to the old key.
    ++m_drags;
    emit repaint();
    return true;
}

bool FlexEditor::mouseDoubleClick(QPointF pos, const QRectF &r)
{
    if (!isActive())
        return false;
    const int hit = pointAt(pos, r);
    if (hit < 0)
        return false;
    Project copy = m_project;
    Clip *c = copy.clip(m_clip);
    FlexWarp &w = c->fx->flex;
    QPolygonF points = w.pointsAt(double(keyFrame()));
    const QPolygonF rest = w.restPoints();
    // A point already at rest sends no change, yet the double click counts as handled.
    if (hit < points.size() && hit < rest.size() && points[hit] != rest[hit]) {
        points[hit] = rest[hit];
        const QList<QPointF> none;
        w.lattice.setShapeAt(keyFrame(), points, w.lattice.keyed, &none);
        m_project = copy;
        emit changed(m_project, QCoreApplication::translate("editor::FlexEditor", "Flex warp point back"), QString());
        emit repaint();
    }
    return true;
}

bool FlexEditor::keyPress()
{
    if (!isActive() || (m_selection.isEmpty() && !m_dragging && !m_boxing))
        return false;
    if (m_dragging) {
        // The drag's step is taken back whole, so nothing of it stays.
        const QString key = mergeKey();
        // Puts the press shape back into the own project first; dragDropped() then tells listeners
        // to do the same, but only if a step was ever sent.
        if (Clip *c = m_project.clip(m_clip)) {
            const QList<QPointF> none;
            c->fx->flex.lattice.setShapeAt(keyFrame(), m_pressPoints, c->fx->flex.lattice.keyed, &none);
        }
        if (m_emitted)
            emit dragDropped(key);
        ++m_drags;
    }
    endDrag();
    m_selection.clear();
    emit repaint();
    return true;
}

void FlexEditor::paintOver(QPainter &p, const QRectF &r)
{
    if (!isActive())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const FlexWarp &warp = clip()->fx->flex;
    const int cols = latticeSide(warp.cols), rows = latticeSide(warp.rows);
    const PictureMapping map(m_project, clip(), m_playhead, r);
    const QPolygonF points = currentPoints();
    auto line = [&](bool across, int index, int count) {
        QPolygonF out;
        const double fixed = double(index) / (count - 1);
        for (int k = 0; k <= kLineSamples; ++k) {
            const double run = double(k) / kLineSamples;
            out << map.toView(across ? flexLatticeAt(warp, points, run, fixed)
                                     : flexLatticeAt(warp, points, fixed, run));
        }
        return out;
    };
    QList<QPolygonF> outer;
    QList<QPolygonF> inner;
    // With a cage the lines between the rims go into the faint dotted group; without one, all
    // lines count as outer.
    for (int i = 0; i < rows; ++i)
        (warp.cage && i != 0 && i != rows - 1 ? inner : outer) << line(true, i, rows);
    for (int j = 0; j < cols; ++j)
        (warp.cage && j != 0 && j != cols - 1 ? inner : outer) << line(false, j, cols);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(255, 255, 255, 55), 1, Qt::DotLine));
    for (const QPolygonF &l : inner)
        p.drawPolyline(l);
    // A wide dark pass below a thin light one keeps the lines visible on bright and dark pictures
    // alike.
    p.setPen(pen(QColor(0, 0, 0, 140), 3));
    for (const QPolygonF &l : outer)
        p.drawPolyline(l);
    p.setPen(pen(QColor(236, 237, 240, 210), 1.2));
    for (const QPolygonF &l : outer)
        p.drawPolyline(l);
    if (warp.soft > 0) {
        // NaN stands for no centre. The circle sits on the dragged point, or at the mouse when
        // that is within reach of a point.
        QPointF centre(std::numeric_limits<double>::quiet_NaN(), 0);
        if (m_dragging && m_dragged >= 0 && m_dragged < points.size())
            centre = map.toView(points[m_dragged]);
        else if (pointAt(m_last, r) >= 0)
            centre = m_last;
        if (!std::isnan(centre.x())) {
            const double radius = map.lengthScale() * warp.soft;
            p.setBrush(QColor(245, 166, 35, 22));
            p.setPen(pen(QColor(245, 166, 35, 200), 1.2, Qt::DashLine));
            p.drawEllipse(centre, radius, radius);
        }
    }
    for (int i = 0; i < points.size(); ++i) {
        if (!isShown(i))
            continue;
        const bool selected = m_selection.contains(i);
        const double half = selected ? 4.5 : 3.5;
        p.setPen(pen(QColor(0, 0, 0, 170), 1));
        p.setBrush(selected ? kOrange : kLight);
        p.drawRect(QRectF(map.toView(points[i]) - QPointF(half, half), QSizeF(2 * half, 2 * half)));
    }
    if (m_boxing) {
        p.setBrush(QColor(245, 166, 35, 30));
        p.setPen(pen(QColor(245, 166, 35, 220), 1, Qt::DashLine));
        p.drawRect(QRectF(m_boxStart, m_last).normalized());
    }
    p.restore();
}

} // namespace editor
