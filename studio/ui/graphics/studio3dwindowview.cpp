// The preview picture of the 3D studio window: what lies under the mouse,
// turning and moving the camera, placing people and panels, and the marks
// drawn over the picture.
#include "studio/ui/graphics/studio3dwindow.h"

#include "common/look.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/people.h"
#include "studio/graphics/studio3d/software.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Size for a person with no entry in the sizes list. The outline and the wheel both fall back to
// it, so the first wheel step starts from the size the outline already shows.
constexpr double kPictureHeight = 2.4;
// Factor for one wheel notch. Two notches give 1.08 * 1.08 = 1.1664, and a notch back divides by
// the same factor.
constexpr double kWheelScale = 1.08;
// Degrees for each pixel, so a drag of 100 pixels turns the camera by 30 degrees.
constexpr double kTurnPerPixel = 0.3;
// Share of the distance between camera and target for each pixel: 100 pixels at distance 4 move
// the view by 1 unit.
constexpr double kPanPerPixel = 0.0025;
constexpr double kLiftPerPixel = 0.004;
const QColor kChosen(255, 170, 40);
const QColor kCamera(80, 200, 255);

// Makes list[index] valid without touching entries that exist: a list of 2 with index 4 gets three
// more values. A list that is long enough stays as it is.
template <typename T>
void padTo(QList<T> &list, int index, T value)
{
    while (list.size() <= index)
        list.append(value);
}

// Projects a quad of two triangles to picture pixels. The first triangle gives three corners and
// the last vertex of the second gives the fourth, so the corners must run around the rim or the
// polygon would cross itself.
QPolygonF corners(const std::vector<Studio3D::Triangle> &quad, const QMatrix4x4 &m, const QSize &size)
{
    if (quad.size() < 2)
        return {};
    const QVector3D points[] = {quad[0].position[0], quad[0].position[1], quad[0].position[2], quad[1].position[2]};
    QPolygonF out;
    for (const QVector3D &p : points) {
        const QVector4D c = m * QVector4D(p, 1.0f);
        // A corner at or behind the eye has no usable projection, and dividing by its w would
        // mirror it. The whole quad is given up, so it can be neither outlined nor picked.
        if (c.w() <= 0.0001f)
            return {};
        // Maps -1..1 to pixels with y turned over, as pixel rows count downward. In a picture of
        // 800 x 600, (0.5, 0.5) lands at (600, 150).
        out.append(QPointF(size.width() * (c.x() / c.w() + 1) * 0.5, size.height() * (1 - c.y() / c.w()) * 0.5));
    }
    return out;
}

} // namespace

QSize Studio3DWindow::pictureSize() const
{
    // The area inside the label's frame. The event filter subtracts the corner of the same
    // rectangle, so mouse points and projected points share one origin.
    return m_view->contentsRect().size();
}

Studio3D::View Studio3DWindow::previewView() const
{
    const auto model = previewModel();
    if (!model)
        return Studio3D::View();
    const QSize size = pictureSize();
    // A label with no height yet would divide by zero, so 16:9 stands in.
    const double aspect = size.height() > 0 ? double(size.width()) / size.height() : 16.0 / 9.0;
    return Studio3D::viewAt(*model, previewSetup(), 1, 0.5, 0.5, aspect, windowMs(), wallNow());
}

// Projects one point in the same way as corners(). A false result leaves *out untouched. A point
// beyond the picture's edge still counts as a hit, because just the depth is checked.
bool Studio3DWindow::screenPoint(const QMatrix4x4 &m, const QVector3D &p, QPointF *out) const
{
    const QVector4D c = m * QVector4D(p, 1.0f);
    if (c.w() <= 0.0001f)
        return false;
    const QSize size = pictureSize();
    *out = QPointF(size.width() * (c.x() / c.w() + 1) * 0.5, size.height() * (1 - c.y() / c.w()) * 0.5);
    return true;
}

// Sends a ray through the pixel and cuts it with the level plane y = height. *hit is written only
// on success, so callers must check the result.
bool Studio3DWindow::floorHit(const Studio3D::View &view, const QPointF &point, float height, QVector3D *hit) const
{
    const QSize size = pictureSize();
    if (size.isEmpty())
        return false;
    bool invertible = false;
    const QMatrix4x4 inverse = view.viewProjection.inverted(&invertible);
    if (!invertible)
        return false;
    // The reverse of screenPoint: pixel (600, 150) in a picture of 800 x 600 becomes (0.5, 0.5).
    const float x = float(2 * point.x() / size.width() - 1);
    const float y = float(1 - 2 * point.y() / size.height());
    // The same pixel is taken back to the near plane (-1) and the far plane (1). The two points
    // span the ray, once each is divided by its own w.
    const QVector4D n = inverse * QVector4D(x, y, -1, 1);
    const QVector4D f = inverse * QVector4D(x, y, 1, 1);
    if (n.w() == 0 || f.w() == 0)
        return false;
    const QVector3D nearPoint = n.toVector3D() / n.w();
    const QVector3D farPoint = f.toVector3D() / f.w();
    const float dy = farPoint.y() - nearPoint.y();
    // A ray that runs level never meets the plane, and the division below would blow up.
    if (std::abs(dy) < 1e-6f)
        return false;
    // Share of the way from near to far. With near y 2, far y -8 and height 0 it is -2 / -10 =
    // 0.2. Values outside 0..1 lie in front of the near plane or beyond the far one, as when the
    // mouse points above the horizon.
    const float t = (height - nearPoint.y()) / dy;
    if (t <= 0 || t > 1)
        return false;
    *hit = nearPoint + t * (farPoint - nearPoint);
    return true;
}

// Gives one place for each person as m_setup has it now. Callers change one entry and store the
// whole list back, which keeps the others where they stand.
QList<QVector3D> Studio3DWindow::peoplePlaces(const Studio3D::Model &model) const
{
    QList<QVector3D> places;
    const int people = Studio3D::peopleCount(model, m_setup);
    for (int i = 0; i < people; ++i)
        places.append(Studio3D::personPlace(model, m_setup, i));
    return places;
}

// Outline of a person or panel in picture pixels, empty when it has none. pickAt tests clicks
// against it and paintMarks draws it, so what can be clicked matches what is marked.
QPolygonF Studio3DWindow::chosenOutline(const Pick &pick, const Studio3D::View &view) const
{
    const auto model = previewModel();
    if (!model)
        return {};
    const Studio3D::Setup setup = previewSetup();
    if (pick.kind == Picked::Person && pick.index >= 0) {
        const int i = pick.index;
        // The sizes and lifts lists may be shorter than the number of people, so a missing entry
        // falls back to its default.
        const double size = i < setup.sizes.size() ? setup.sizes[i] : kPictureHeight;
        const double lift = i < setup.lifts.size() ? setup.lifts[i] : 0.0;
        const double h = 0.8 * size;
        // The factor 1000 keeps the proportions when they are cut to whole numbers. Size 2.5 gives
        // h = 2 and a picture of 720 x 2000.
        const QSize picture(int(0.36 * h * 1000), int(h * 1000));
        return corners(Studio3D::personQuad(Studio3D::personPlace(*model, setup, i), picture, h, lift, view, 0.5f, 1.0f,
                                            Studio3D::personTurn(*model, setup, i)),
                       view.viewProjection, pictureSize());
    }
    if (pick.kind == Picked::Panel && pick.index >= 0 && pick.index < setup.panels.size())
        return corners(Studio3D::panelQuad(setup.panels[pick.index], 16.0 / 9.0), view.viewProjection, pictureSize());
    return {};
}

// Finds what lies under the point. Where outlines overlap, the one whose place is nearest to the
// eye wins. People are tried first and the comparison is strict, so a person beats a panel at
// equal distance.
Studio3DWindow::Pick Studio3DWindow::pickAt(const QPointF &point) const
{
    const auto model = previewModel();
    if (!model)
        return {};
    const Studio3D::View view = previewView();
    const Studio3D::Setup setup = previewSetup();
    double best = 1e9;
    Pick result;
    const int people = Studio3D::peopleCount(*model, setup);
    for (int i = 0; i < people; ++i) {
        const double d = (view.eye - Studio3D::personPlace(*model, setup, i)).length();
        // The cheap distance test comes first, so no outline is built for something that is
        // farther than the best match.
        if (d < best && chosenOutline({Picked::Person, i}, view).containsPoint(point, Qt::OddEvenFill)) {
            best = d;
            result = {Picked::Person, i};
        }
    }
    for (int i = 0; i < setup.panels.size(); ++i) {
        const double d = (view.eye - setup.panels[i].at).length();
        if (d < best && chosenOutline({Picked::Panel, i}, view).containsPoint(point, Qt::OddEvenFill)) {
            best = d;
            result = {Picked::Panel, i};
        }
    }
    return result;
}

// Chooses what is under the mouse and starts the matching drag: empty space turns the camera, a
// person or panel is moved, or lifted when lift is set.
void Studio3DWindow::pressAt(const QPointF &point, bool lift)
{
    const Pick pick = pickAt(point);
    m_picked = pick.kind;
    m_pickedIndex = pick.index;
    m_last = point;
    m_drag = pick.kind == Picked::None ? Drag::Turn : (lift ? Drag::Lift : Drag::Move);
    // Offset from the mouse to the anchor on the screen. An anchor at (400, 300) clicked at (410,
    // 280) gives (-10, 20), which dragTo adds back so that the thing does not jump to the mouse.
    // It is cleared first, or an anchor that cannot be projected would keep the offset of an
    // earlier drag.
    m_grab = QPointF();
    if (const auto model = previewModel(); model && pick.kind != Picked::None) {
        const QVector3D anchor = pick.kind == Picked::Person ? Studio3D::personPlace(*model, m_setup, pick.index)
                                                             : m_setup.panels[pick.index].at;
        QPointF on;
        if (screenPoint(previewView().viewProjection, anchor, &on))
            m_grab = on - point;
    }
    showChosen();
    renderPreview();
}

void Studio3DWindow::dragTo(const QPointF &point)
{
    if (m_drag == Drag::Turn) {
        turnView(point.x() - m_last.x(), point.y() - m_last.y());
    } else if (m_drag == Drag::Move) {
        // Cuts the mouse ray with the level plane through the anchor, so a move keeps the height.
        // The step runs from the present place to the hit, so after being held at a bound the
        // thing meets the mouse again without lag.
        if (const auto model = previewModel()) {
            QVector3D anchor;
            bool known = false;
            if (m_picked == Picked::Person && m_pickedIndex >= 0) {
                anchor = Studio3D::personPlace(*model, m_setup, m_pickedIndex);
                known = true;
            } else if (m_picked == Picked::Panel && m_pickedIndex >= 0 && m_pickedIndex < m_setup.panels.size()) {
                anchor = m_setup.panels[m_pickedIndex].at;
                known = true;
            }
            QVector3D hit;
            if (known && floorHit(previewView(), point + m_grab, anchor.y(), &hit))
                moveChosen(QVector3D(hit.x() - anchor.x(), 0, hit.z() - anchor.z()));
        }
    } else if (m_drag == Drag::Lift) {
        // Scales with the distance to the target, counted as at least 1. Going up lowers y on the
        // screen, hence last minus new: 50 pixels up at distance 5 lift by 50 * 5 * 0.004 = 1.
        const double d = (previewView().eye - m_setup.target).length();
        moveChosen(QVector3D(0, float((m_last.y() - point.y()) * std::max(d, 1.0) * kLiftPerPixel), 0));
    }
    m_last = point;
}

void Studio3DWindow::releaseDrag()
{
    // The drag is ended before showPart runs, so code called from there no longer sees a drag
    // going on.
    const Drag was = m_drag;
    m_drag = Drag::None;
    if (was == Drag::Move || was == Drag::Lift)
        showPart();
}

// Swings the camera around the target and keeps its distance, though at least 0.3. dx turns around
// the upright axis, dy changes the elevation.
void Studio3DWindow::turnView(double dx, double dy)
{
    if (!ensureFreeCamera())
        return;
    QMatrix4x4 turn;
    turn.rotate(float(-kTurnPerPixel * dx), 0, 1, 0);
    const QVector3D offset = turn.map(m_setup.position - m_setup.target);
    const double d = std::max(double(offset.length()), 0.3);
    // The elevation is read from the offset, changed and held within -10 to 80 degrees: 20 degrees
    // and 100 pixels give 50. Stopping short of 90 keeps a level direction to build on. The inner
    // clamp protects asin from rounding just past 1.
    const double e = qDegreesToRadians(
        std::clamp(qRadiansToDegrees(std::asin(std::clamp(offset.y() / d, -1.0, 1.0))) + kTurnPerPixel * dy, -10.0,
                   80.0));
    QVector3D h(offset.x(), 0, offset.z());
    // A camera straight above or below the target has no level direction, and normalizing would
    // leave a zero vector, so +Z is taken.
    h = h.lengthSquared() < 1e-6f ? QVector3D(0, 0, 1) : h.normalized();
    // Rebuilt from level direction, elevation and distance: the cosine part goes outward and the
    // sine part upward.
    m_setup.position = m_setup.target + h * float(std::cos(e) * d) + QVector3D(0, 1, 0) * float(std::sin(e) * d);
    startApply();
    renderPreview();
}

// Shifts camera and target by the same step, so direction and distance stay as they were.
void Studio3DWindow::panView(double dx, double dy)
{
    if (!ensureFreeCamera())
        return;
    const QVector3D f = (m_setup.target - m_setup.position).normalized();
    // Level vector to the right of the view: looking along -Z gives +X. It vanishes when looking
    // straight up or down, where +X stands in.
    QVector3D r(-f.z(), 0, f.x());
    r = r.lengthSquared() < 1e-6f ? QVector3D(1, 0, 0) : r.normalized();
    const QVector3D u = QVector3D::crossProduct(r, f).normalized();
    const float k = float(kPanPerPixel * (m_setup.position - m_setup.target).length());
    // The camera goes against the mouse sideways and up when the mouse goes down, so the picture
    // seems to follow the hand.
    const QVector3D step = u * (k * float(dy)) + r * (-k * float(dx));
    m_setup.position += step;
    m_setup.target += step;
    startApply();
    renderPreview();
}

// Handles the wheel. Over a person or panel it chooses that one and changes its size, or its turn
// when turn is set; otherwise it zooms the camera.
void Studio3DWindow::scaleAt(const QPointF &point, double steps, bool turn)
{
    const Pick pick = pickAt(point);
    if (pick.kind != Picked::None && steps != 0) {
        m_picked = pick.kind;
        m_pickedIndex = pick.index;
        const double c = std::pow(kWheelScale, steps);
        const int i = pick.index;
        if (pick.kind == Picked::Panel) {
            Studio3D::Panel &panel = m_setup.panels[i];
            if (turn)
                panel.turn += 5 * steps;
            else
                panel.width = std::clamp(panel.width * c, 0.2, 30.0);
        } else if (turn) {
            // NaN marks people without a turn of their own, so filling the list up to this person
            // does not pin those before at 0 degrees.
            padTo(m_setup.turns, i, std::nan(""));
            double t = 0;
            // Starts from the angle personTurn gives for the preview, so the first step does not
            // jump. A value that is not finite counts as 0.
            if (const auto model = previewModel())
                t = Studio3D::personTurn(*model, previewSetup(), i);
            if (!std::isfinite(t))
                t = 0;
            // Keeps the angle within -180 to 180: 178 + 5 = 183 becomes -177.
            m_setup.turns[i] = std::remainder(5 * steps + t, 360.0);
        } else {
            padTo(m_setup.sizes, i, kPictureHeight);
            m_setup.sizes[i] = std::clamp(m_setup.sizes[i] * c, 0.5, 8.0);
        }
        showChosen();
        showPart();
        startApply();
        renderPreview();
        return;
    }
    zoomView(steps);
}

// Puts the person who stands nearest to the clicked floor spot there. A click whose ray misses the
// floor changes nothing.
void Studio3DWindow::placePersonAt(const QPointF &point)
{
    const auto model = previewModel();
    if (!model)
        return;
    QVector3D hit;
    if (!floorHit(previewView(), point, model->hasFloor ? model->floorY : 0.0f, &hit))
        return;
    QList<QVector3D> places = peoplePlaces(*model);
    if (places.isEmpty())
        return;
    int nearest = 0;
    for (int i = 1; i < places.size(); ++i)
        if ((places[i] - hit).length() < (places[nearest] - hit).length())
            nearest = i;
    places[nearest] = hit;
    // The whole list is stored, so the other people also get fixed places, the ones they have now.
    m_setup.places = places;
    startApply();
    renderPreview();
}

// Moves the chosen person or panel by a step and holds it inside the model's bounds. std::clamp
// needs boundsMin to be no greater than boundsMax on each axis.
void Studio3DWindow::moveChosen(const QVector3D &step)
{
    const auto model = previewModel();
    if (!model)
        return;
    const QVector3D lo = model->boundsMin;
    const QVector3D hi = model->boundsMax;
    if (m_picked == Picked::Person && m_pickedIndex >= 0) {
        const int i = m_pickedIndex;
        QList<QVector3D> places = peoplePlaces(*model);
        if (i < places.size()) {
            QVector3D &p = places[i];
            p.setX(std::clamp(p.x() + step.x(), lo.x(), hi.x()));
            p.setZ(std::clamp(p.z() + step.z(), lo.z(), hi.z()));
            m_setup.places = places;
            // A person's height is kept in lifts and not in the place. Level moves skip this, so
            // they add no entries to the list.
            if (step.y() != 0) {
                padTo(m_setup.lifts, i, 0.0);
                m_setup.lifts[i] = std::clamp(m_setup.lifts[i] + step.y(), -3.0, 5.0);
            }
        }
    } else if (m_picked == Picked::Panel && m_pickedIndex >= 0 && m_pickedIndex < m_setup.panels.size()) {
        QVector3D &p = m_setup.panels[m_pickedIndex].at;
        p += step;
        // A panel carries its height in its own position and may sink up to 1 unit below the
        // bounds.
        p = QVector3D(std::clamp(p.x(), lo.x(), hi.x()), std::clamp(p.y(), lo.y() - 1, hi.y()),
                      std::clamp(p.z(), lo.z(), hi.z()));
    }
    startApply();
    renderPreview();
}

// Sets the place in m_setup without applying or drawing; that is left to the caller. An index out
// of range changes no one's place, but the present places are still stored.
void Studio3DWindow::setPersonPlace(int person, const QVector3D &position)
{
    const auto model = previewModel();
    if (!model)
        return;
    QList<QVector3D> places = peoplePlaces(*model);
    if (person >= 0 && person < places.size())
        places[person] = position;
    m_setup.places = places;
}

void Studio3DWindow::showChosen()
{
    // Names the chosen part, such as "person:0", counted from 0 while the hint counts from 1. It
    // stays empty when nothing is chosen.
    QString key;
    if (m_picked == Picked::Person && m_pickedIndex >= 0) {
        m_viewHint->setText(tr("Chosen: person %1. Drag to move, wheel: bigger or smaller, Shift and wheel: turn, Ctrl "
                               "and drag: up or down.")
                                .arg(m_pickedIndex + 1));
        key = QStringLiteral("person:%1").arg(m_pickedIndex);
    } else if (m_picked == Picked::Panel && m_pickedIndex >= 0 && m_pickedIndex < m_setup.panels.size()) {
        QString name;
        if (m_services.listScenes)
            for (const auto &scene : m_services.listScenes())
                if (scene.first == m_setup.panels[m_pickedIndex].scene)
                    name = scene.second;
        m_viewHint->setText(tr("Chosen: scene %1. Drag to move, wheel: bigger or smaller, Shift and wheel: turn, Ctrl "
                               "and drag: up or down.")
                                .arg(name));
        key = QStringLiteral("panel:%1").arg(m_pickedIndex);
    } else {
        m_viewHint->setText(tr("Click a person or a scene in the picture to move it."));
    }
    m_removePanel->setVisible(m_picked == Picked::Panel);
    // Refills the parts only when the choice is a different one. With an empty key the part shown
    // before stays, so a click on empty space does not close it.
    if (!key.isEmpty() && key != m_partKey) {
        m_partKey = key;
        fillParts();
    }
}

// Draws on its own copy of the picture, so the caller's image stays unmarked. The marks use
// pictureSize coordinates and fit only a picture of that size.
QImage Studio3DWindow::paintMarks(QImage picture) const
{
    const auto model = previewModel();
    if (!model)
        return picture;
    const Studio3D::View view = previewView();
    const std::optional<Scene> preview = m_services.previewScene ? m_services.previewScene() : std::nullopt;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(uiFont(10, 600));
    for (int i = 0; i < m_setup.cams.size(); ++i) {
        const Studio3D::SetupCamera &cam = m_setup.cams[i];
        QPointF at;
        // Leaves out the camera of the scene in preview and cameras behind the eye.
        if ((preview && cam.scene == preview->id) || !screenPoint(view.viewProjection, cam.position, &at))
            continue;
        const QColor color = m_partKey == QStringLiteral("cam:%1").arg(i) ? kChosen : kCamera;
        QPointF aim;
        if (screenPoint(view.viewProjection, cam.target, &aim)) {
            // A quarter of the line to the target is enough to show the direction: from x 100
            // toward 500 it ends at 200.
            painter.setPen(QPen(color, 1, Qt::DotLine));
            painter.drawLine(at, at + (aim - at) / 4);
        }
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(color);
        const double x = at.x(), y = at.y();
        painter.drawRoundedRect(QRectF(x - 11, y - 7, 16, 14), 2, 2);
        painter.drawPolygon(QPolygonF{{x + 5, y - 2}, {x + 12, y - 7}, {x + 12, y + 7}, {x + 5, y + 2}});
        const QRectF label(x - 60, y + 9, 120, 18);
        // The name is drawn twice, first in black and one pixel off, so it stays readable on a
        // picture of similar color.
        painter.setPen(Qt::black);
        painter.drawText(label.translated(1, 1), Qt::AlignHCenter | Qt::AlignTop, cam.name);
        painter.setPen(color);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, cam.name);
    }
    const QPolygonF outline = chosenOutline(picked(), view);
    if (!outline.isEmpty()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kChosen, 2, Qt::DashLine));
        painter.drawPolygon(outline);
    }
    return picture;
}

// Takes mouse and wheel events from the picture label and returns true so that the label does not
// handle them too. Events of other widgets go on to QDialog.
bool Studio3DWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return QDialog::eventFilter(watched, event);
    const QPointF origin = m_view->contentsRect().topLeft();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF point = mouse->position() - origin;
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ShiftModifier)) {
            placePersonAt(point);
        } else if (mouse->button() == Qt::LeftButton) {
            pressAt(point, mouse->modifiers() & Qt::ControlModifier);
            m_view->setCursor(Qt::ClosedHandCursor);
        } else {
            // Panning needs differences alone, so the raw widget position will do and no origin is
            // subtracted.
            m_lastWhole = mouse->position().toPoint();
            m_panButton = mouse->button();
            m_drag = Drag::Pan;
            m_view->setCursor(Qt::ClosedHandCursor);
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_drag == Drag::Pan) {
            const QPoint now = mouse->position().toPoint();
            const QPoint d = now - m_lastWhole;
            m_lastWhole = now;
            panView(d.x(), d.y());
        } else if (m_drag != Drag::None) {
            dragTo(mouse->position() - origin);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        m_panButton = Qt::NoButton;
        releaseDrag();
        m_view->setCursor(Qt::OpenHandCursor);
        return true;
    }
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // One notch is 120 units, so a delta of 30 counts as 0.25 steps. With a modifier key held,
        // some platforms report the wheel as horizontal, hence the fallback to x.
        const double steps =
            wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() / 120.0 : wheel->angleDelta().x() / 120.0;
        scaleAt(wheel->position() - origin, steps, wheel->modifiers() & Qt::ShiftModifier);
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}
