/*
 * Turns mouse, wheel and arrow-key input into relative steering steps and paints a rough horizon
 * and floor grid for the pose. Input does not write the pose: it goes out through steered, and the
 * picture follows once the pose has been set from outside and the widget repainted. Press, move
 * and release share the last position, the dragging flag and the kind of drag, which press settles
 * for the whole drag.
 */
#include "editor/ui/threed/camerapad.h"

#include "common/look.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

const QColor kAccent(245, 166, 35);
// Degrees for each pixel dragged: 100 pixels turn the camera by 25.
constexpr double kTurnPerPixel = 0.25;
constexpr double kMovePerPixel = 2;
constexpr double kWheelForward = 60;
// A factor for each wheel notch, not an amount, so steps multiply.
constexpr double kWheelZoom = 1.06;
constexpr double kKeyTurn = 2;
constexpr double kKeyForward = 40;
constexpr double kDegrees = 3.14159265358979323846 / 180;

QPoint rounded(QPointF p)
{
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}

// The fallback is used when the look has no valid colour under the token.
QColor lookColour(const char *token, QColor fallback)
{
    const QColor c(lookTokenValue(QString::fromLatin1(token)));
    return c.isValid() ? c : fallback;
}

QPen linePen(QColor colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

CameraPad::CameraPad(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(170);
    // The arrow keys reach the pad just while it has the focus, which it can take by click, tab or
    // wheel.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setToolTip(tr("Drag to turn the camera, right-drag (or Shift and drag) to move it, the wheel to go forward or "
                  "back, Ctrl and the wheel to zoom. The arrow keys turn it and go forward"));
}

QSize CameraPad::sizeHint() const
{
    return QSize(320, 210);
}

void CameraPad::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    m_last = rounded(event->position());
    // Decided once here, so letting go of Shift halfway does not turn a move into a turn.
    m_moveMode = event->button() == Qt::RightButton || (event->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
    setCursor(Qt::ClosedHandCursor);
}

void CameraPad::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
}

void CameraPad::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint p = rounded(event->position());
    // dy counts upwards, against the widget's own y.
    const double dx = p.x() - m_last.x(), dy = m_last.y() - p.y();
    // Each event sends just the way since the one before, so the steps of a drag add up to its
    // whole length.
    m_last = p;
    // Moving goes against the drag, so the scene follows the hand: 10 pixels right and 5 up send
    // -20 across and 10 down.
    if (m_moveMode)
        emit steered(0, 0, -kMovePerPixel * dx, kMovePerPixel * dy, 0, 1);
    else
        emit steered(kTurnPerPixel * dx, kTurnPerPixel * dy, 0, 0, 0, 1);
}

void CameraPad::wheelEvent(QWheelEvent *event)
{
    // An ordinary wheel notch is 120 units; finer devices send parts of it, so 60 goes forward by
    // 30.
    const double steps = event->angleDelta().y() / 120.0;
    // The power makes notches combine: two at once give 1.06 * 1.06, and one back undoes one
    // forward.
    if (event->modifiers() & Qt::ControlModifier)
        emit steered(0, 0, 0, 0, 0, std::pow(kWheelZoom, steps));
    else
        emit steered(0, 0, 0, 0, kWheelForward * steps, 1);
    event->accept();
}

void CameraPad::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        emit steered(-kKeyTurn, 0, 0, 0, 0, 1);
        break;
    case Qt::Key_Right:
        emit steered(kKeyTurn, 0, 0, 0, 0, 1);
        break;
    case Qt::Key_Up:
        emit steered(0, 0, 0, 0, kKeyForward, 1);
        break;
    case Qt::Key_Down:
        emit steered(0, 0, 0, 0, -kKeyForward, 1);
        break;
    default:
        // Other keys go to the base class, so that they can travel on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CameraPad::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect R = rect();
    const double W = R.width(), H = R.height();
    const QPointF C = QRectF(R).center();
    p.fillRect(R, QColor(10, 11, 14));

    p.save();
    p.setClipRect(R);
    p.translate(C);
    // The world turns against the camera's roll. Up to restore, the origin is the pad's middle.
    p.rotate(-pose.roll);
    // The focal length in pixels: at height 200 and zoom 100 it is 180. Zoom below 10 counts as
    // 10, so the scene does not shrink to nothing.
    const double f = 0.9 * H * std::max(pose.zoom / 100, 0.1);
    // Height of the horizon, positive downwards: looking up pushes it down. The angle stops at 80
    // because the tangent runs away towards 90.
    const double h = std::tan(std::clamp(pose.tilt, -80.0, 80.0) * kDegrees) * f;
    QLinearGradient sky(QPointF(0, -H), QPointF(0, h));
    sky.setColorAt(0, QColor(18, 22, 30));
    sky.setColorAt(1, QColor(34, 40, 52));
    p.fillRect(QRectF(-2 * W, -2 * H, 4 * W, 2 * H + h), sky);
    p.fillRect(QRectF(-2 * W, h, 4 * W, 3 * H), QColor(20, 19, 17));
    // The point the floor lines run to; turning right moves it left.
    const double v = -std::tan(std::clamp(pose.pan, -80.0, 80.0) * kDegrees) * f;
    QColor grid = kAccent;
    grid.setAlpha(90);
    p.setPen(linePen(grid, 1));
    for (int k = -1440; k <= 1440; k += 120)
        p.drawLine(QPointF(v, h), QPointF(v + (k - 0.4 * pose.x) * f / 300 * 6, h + 3 * H));
    // The cross lines slide as z changes and repeat after 240 units of z, when the remainder is
    // back at 0 and each line has taken its neighbour's place.
    const double q = std::fmod(0.25 * pose.z, 60.0);
    for (int l = 1; l <= 29; ++l) {
        // Lines fade by 5 each, from 135 down to 20 at the 24th.
        grid.setAlpha(std::max(135 - 5 * (l - 1), 20));
        p.setPen(linePen(grid, 1));
        const double yl = h + (0.05 * pose.y + 60) * f / (60.0 * l - q + 20);
        p.drawLine(QPointF(-2 * W, yl), QPointF(2 * W, yl));
    }
    p.setPen(linePen(kAccent, 1.5));
    p.drawLine(QPointF(-2 * W, h), QPointF(2 * W, h));
    p.restore();

    p.setPen(linePen(QColor(255, 255, 255, 120), 1));
    p.drawLine(QPointF(C.x() - 9, C.y()), QPointF(C.x() + 9, C.y()));
    p.drawLine(QPointF(C.x(), C.y() - 9), QPointF(C.x(), C.y() + 9));

    // The largest 16:9 frame that leaves 12 pixels at each side: a pad of 320 by 210 gets 296 by
    // 166.5.
    const double gw = std::min((H - 24) * 16 / 9, W - 24), gh = gw * 9 / 16;
    QPen dashed(QColor(255, 255, 255, 60), 1, Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    QRectF guide(0, 0, gw, gh);
    guide.moveCenter(C);
    p.drawRect(guide);

    const auto n = [](double value) { return QString::number(std::lround(value)); };
    p.setPen(lookColour("@muted", QColor(141, 145, 155)));
    p.setFont(uiFont(10, 500));
    p.drawText(QRectF(R).adjusted(8, 4, -8, -4), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("X %1  Y %2  Z %3   %4° %5° %6°   %7%")
                   .arg(n(pose.x), n(pose.y), n(pose.z), n(pose.tilt), n(pose.pan), n(pose.roll), n(pose.zoom)));
    // The border shows the keyboard focus. The half pixel puts its line onto whole pixels.
    p.setPen(hasFocus() ? kAccent : lookColour("@line", QColor(42, 44, 50)));
    p.drawRect(QRectF(R).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace editor
