/*
 * Lets the user aim a virtual camera over a scene with a pad, zoom keys, sliders and stored shots.
 * ViewPad draws the picture with the camera's frame and turns the mouse into wanted views, which
 * it hands to onAim. The window sends them to VirtualCamera::moveTo() for the scene chosen in the
 * box, where an id of 0 means no scene. changed() then sets a deadline for saving and calls
 * refresh(), which reads the camera back into the controls. The drawn frame follows the current
 * view, while the lit shot and the zoom keys go by the view the camera is heading for.
 */
#include "studio/ui/cameras/virtualcamerawindow.h"
#include "common/unittexts.h"

#include "common/look.h"
#include "studio/model/settingsstore.h"
#include "studio/model/studioclock.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCameraDevice>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMediaDevices>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const QString kPresetsKey = QStringLiteral("vcam/presets");
const QString kPreviewKey = QStringLiteral("vcam/preview");
const QString kSpeedKey = QStringLiteral("vcam/speed");
const QString kSmoothKey = QStringLiteral("vcam/smooth");
const QString kScenesKey = QStringLiteral("vcam/scenes");
const QColor kProgramColor(0xe8, 0x20, 0x2e);
const QColor kPreviewColor(0x14, 0xc8, 0x5a);
const QColor kInk(0x0d, 0x0d, 0x0f);
// Factor for one repeat of a held zoom key; the zoom out key uses its inverse, so one step out
// undoes one step in.
constexpr double kZoomStep = 1.02;
constexpr double kActionZoom = 1.15;
// Share of the frame's width or height that one pan action moves; runAction() divides it by the
// zoom.
constexpr double kPanStep = 0.08;
constexpr double kWheelStep = 1.12;
constexpr int kActionMs = 250;
constexpr int kAbsoluteZoomMs = 80;
constexpr int kButtonZoomMs = 60;
constexpr int kSliderZoomMs = 120;
constexpr int kPadJumpMs = 300;
constexpr int kPadDragMs = 90;
constexpr int kPadWideMs = 600;
constexpr int kPadWheelMs = 120;
// A zoom this near a limit counts as at it: the step left would not show.
constexpr double kAtLimit = 0.001;

bool sameView(const CameraView &a, const CameraView &b)
{
    return std::abs(a.zoom - b.zoom) < 0.01 && std::abs(a.x - b.x) < 0.005 && std::abs(a.y - b.y) < 0.005;
}

} // namespace

ViewPad::ViewPad(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(480, 270);
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

ViewPad::~ViewPad() = default;

// The largest 16:9 area that leaves a pixel free on each side, centred. A 640 x 480 widget has
// room for 638 x 478, so the picture is 638 x 358.875. The lower bound of 0 keeps the size of a
// tiny widget from going negative; callers test for an empty result before they divide by it.
QRectF ViewPad::pictureRect() const
{
    const QSizeF room(std::max(0, width() - 2), std::max(0, height() - 2));
    const QSizeF fitted = QSizeF(16, 9).scaled(room, Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

// The view holds the centre of the frame as fractions of the picture, and the frame's sides are
// the picture's divided by the zoom. At zoom 2 and x 0.5, the frame runs from a quarter to three
// quarters of the width.
QRectF ViewPad::frameRect() const
{
    const QRectF p = pictureRect();
    const double w = p.width() / m_view.zoom, h = p.height() / m_view.zoom;
    return QRectF(p.left() + p.width() * m_view.x - w / 2, p.top() + p.height() * m_view.y - h / 2, w, h);
}

// Turns a widget position into a view at the present zoom and reports it, clamped. An empty
// picture is refused because its width and height are divisors below.
void ViewPad::aimAt(const QPointF &point, int ms)
{
    const QRectF p = pictureRect();
    if (p.isEmpty() || !onAim)
        return;
    // The grab offset keeps the gripped point of the frame under the pointer. On a picture 800
    // wide, a pointer 600 from its left edge with a grab of 0.05 gives x = 0.75 - 0.05 = 0.70.
    const CameraView v{m_view.zoom, (point.x() - p.left()) / p.width() - m_grabX,
                       (point.y() - p.top()) / p.height() - m_grabY};
    onAim(v.clamped(), ms);
}

// A press inside the frame takes hold of it without moving it; a press outside sends the centre of
// the frame to that point. Either way a drag begins, so the button can stay down to go on aiming.
void ViewPad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QRectF p = pictureRect();
    const QPointF at = event->position();
    if (frameRect().contains(at) && !p.isEmpty()) {
        // Distance from the frame's centre to the pointer, in fractions of the picture. Without it
        // the frame would jump to centre itself on the pointer at the first move.
        m_grabX = (at.x() - p.left()) / p.width() - m_view.x;
        m_grabY = (at.y() - p.top()) / p.height() - m_view.y;
    } else {
        m_grabX = m_grabY = 0;
        aimAt(at, kPadJumpMs);
    }
    m_dragging = true;
    setCursor(Qt::ClosedHandCursor);
}

// Each move event asks for a fresh short move, so the camera glides after the pointer instead of
// jumping from one position to the next. The flag leaves out drags made with another button.
void ViewPad::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        aimAt(event->position(), kPadDragMs);
}

void ViewPad::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
}

// The first press of the double click may already have started a jump to that point; this wider
// move takes its place.
void ViewPad::mouseDoubleClickEvent(QMouseEvent *)
{
    if (onAim)
        onAim(CameraView(), kPadWideMs);
}

// A wheel notch is 120 units, so one notch multiplies the zoom by 1.12 and two by about 1.25,
// while the finer steps of a touchpad give a matching fraction. The centre is kept unless clamping
// has to shift it.
void ViewPad::wheelEvent(QWheelEvent *event)
{
    const double zoom = std::clamp(m_view.zoom * std::pow(kWheelStep, event->angleDelta().y() / 120.0),
                                   CameraView::kMinZoom, CameraView::kMaxZoom);
    if (onAim)
        onAim(CameraView{zoom, m_view.x, m_view.y}.clamped(), kPadWheelMs);
    // Accepted even without a receiver, so the wheel does not go on to the parent widget.
    event->accept();
}

// Painted from back to front: picture or waiting text, shade, frame, guide lines, zoom figure. The
// shade must come after the picture and before the frame, or it would hide the one or dim the
// other.
void ViewPad::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kInk);
    const QRectF picture = pictureRect();
    if (m_picture.isNull()) {
        p.fillRect(picture, LookColors::deep);
        p.setPen(LookColors::muted);
        p.drawText(picture, Qt::AlignCenter, VirtualCameraWindow::tr("The picture of the scene comes in a moment"));
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(picture, m_picture);
    }
    const QRectF frame = frameRect();
    // Subtracting the frame from the picture leaves the area the camera does not show, which alone
    // is darkened.
    QPainterPath outside;
    outside.addRect(picture);
    QPainterPath inside;
    inside.addRect(frame);
    p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 150));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_frameColor, 2.5, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1, Qt::DashLine));
    // Lines at one and two thirds of the frame, across and down: a frame 300 wide has them at 100
    // and 200.
    for (int i = 1; i <= 2; ++i) {
        const double x = frame.left() + frame.width() * i / 3, y = frame.top() + frame.height() * i / 3;
        p.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        p.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    p.setPen(Qt::white);
    p.setFont(uiFont(12, 700));
    p.drawText(frame.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("%1x").arg(figureText(m_view.zoom, 1)));
}

// A camera made here gets a copy of the clock before the pointer is moved into m_clock. Members
// are initialised in the order of their declaration, so m_camera has to be declared before
// m_clock.
VirtualCameraWindow::VirtualCameraWindow(SettingsStore *settings, std::shared_ptr<VirtualCamera> camera,
                                         std::shared_ptr<const StudioClock> clock, QWidget *parent)
    : QDialog(parent, Qt::Window),
      m_settings(settings),
      m_camera(camera ? std::move(camera) : std::make_shared<VirtualCamera>(clock)),
      m_clock(clock ? std::move(clock) : StudioClock::system())
{
    setObjectName(QStringLiteral("virtualCameraWindow"));
    setWindowTitle(tr("Virtual camera"));
    resize(900, 600);
    setStyleSheet(QStringLiteral("QPushButton[lit=\"true\"] { color: white; font-weight: bold; border: 2px solid "
                                 "#e8202e; background: #3a1418; }"));
    // Has to run before the first refresh(), which reads a name and a view from m_shots for every
    // shot button.
    loadShots();

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(10);

    auto *whichRow = new QHBoxLayout;
    whichRow->addWidget(new QLabel(tr("Camera of"), this));
    m_which = new QComboBox(this);
    m_which->setObjectName(QStringLiteral("vcamWhich"));
    m_which->addItem(tr("The scene on air (Program)"), 0);
    m_which->addItem(tr("The scene in Preview"), 1);
    m_which->setCurrentIndex(m_settings && m_settings->setting(kPreviewKey, false).toBool() ? 1 : 0);
    whichRow->addWidget(m_which);
    whichRow->addSpacing(12);
    m_sceneLabel = new QLabel(this);
    m_sceneLabel->setFont(uiFont(15, 600));
    whichRow->addWidget(m_sceneLabel, 1);
    box->addLayout(whichRow);
    // activated comes from the user's choice and not from setCurrentIndex(), so code that changes
    // the box has to store the setting itself, as addCameraToSet() does.
    connect(m_which, &QComboBox::activated, this, [this](int index) {
        if (m_settings)
            m_settings->setSetting(kPreviewKey, index == 1);
        refresh();
    });

    auto *flagRow = new QHBoxLayout;
    m_setOnly = new QCheckBox(tr("Only the set moves (people stay in place)"), this);
    m_setOnly->setObjectName(QStringLiteral("vcamSetOnly"));
    m_setOnly->setToolTip(tr("For a set filmed by several real cameras: each camera's scene shows its own part of "
                             "the set behind its person"));
    flagRow->addWidget(m_setOnly, 1);
    m_addCamera = new QPushButton(tr("Add a camera to this set..."), this);
    m_addCamera->setObjectName(QStringLiteral("vcamAddCamera"));
    m_addCamera->setToolTip(tr("A new scene with the same set and another real camera, which shows its own part of "
                               "the set"));
    flagRow->addWidget(m_addCamera);
    box->addLayout(flagRow);
    // toggled also fires when code sets the box, which is why refresh() blocks its signals.
    connect(m_setOnly, &QCheckBox::toggled, this, [this](bool on) {
        const qint64 target = targetScene();
        if (target == 0)
            return;
        m_camera->setOnlySetMoves(target, on);
        changed();
    });
    connect(m_addCamera, &QPushButton::clicked, this, &VirtualCameraWindow::showAddCameraMenu);

    auto *padRow = new QHBoxLayout;
    m_pad = new ViewPad(this);
    m_pad->setObjectName(QStringLiteral("vcamPad"));
    m_pad->onAim = [this](const CameraView &view, int ms) { applyView(view, ms); };
    padRow->addWidget(m_pad, 1);
    auto *zoomColumn = new QVBoxLayout;
    zoomColumn->addWidget(new QLabel(tr("Zoom"), this), 0, Qt::AlignHCenter);
    m_zoomIn = makeZoomButton(QStringLiteral("+"), kZoomStep, tr("Zoom in: hold to push in"));
    zoomColumn->addWidget(m_zoomIn, 0, Qt::AlignHCenter);
    m_zoom = new QSlider(Qt::Vertical, this);
    m_zoom->setObjectName(QStringLiteral("vcamZoom"));
    // Hundredths of the zoom: 100 is 1.00x and 400 is 4.00x.
    m_zoom->setRange(100, 400);
    zoomColumn->addWidget(m_zoom, 1, Qt::AlignHCenter);
    m_zoomOut = makeZoomButton(QStringLiteral("\u2212"), 1 / kZoomStep, tr("Zoom out: hold to pull out"));
    zoomColumn->addWidget(m_zoomOut, 0, Qt::AlignHCenter);
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    zoomColumn->addWidget(m_zoomLabel, 0, Qt::AlignHCenter);
    padRow->addLayout(zoomColumn);
    box->addLayout(padRow, 1);
    // sliderMoved comes from dragging alone, so the value that refresh() writes cannot start a
    // move.
    connect(m_zoom, &QSlider::sliderMoved, this, [this](int value) {
        const qint64 target = targetScene();
        if (target == 0)
            return;
        // Starts from the view the camera is heading for, so changing the zoom during a move does
        // not lose the place it was aimed at.
        CameraView v = m_camera->targetView(target);
        v.zoom = value / 100.0;
        m_camera->moveTo(target, v, kSliderZoomMs);
        changed();
    });

    auto *shotGrid = new QGridLayout;
    // The lit shot is the chosen one; none is while the camera is off every shot.
    auto *shots = new QButtonGroup(this);
    shots->setExclusive(false);
    for (int i = 0; i < kShots; ++i) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("vcamPreset%1").arg(i + 1));
        button->setFixedHeight(48);
        button->setCheckable(true);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        button->setToolTip(
            tr("Moves the camera to this shot. Right-click to keep the camera's view here or rename it."));
        shots->addButton(button, i);
        // Needed for the context menu of a disabled button; see eventFilter().
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, i] { goToShot(i); });
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, i, button](const QPoint &at) { showShotMenu(i, button->mapToGlobal(at)); });
        shotGrid->addWidget(button, 0, i);
        m_shotButtons.append(button);
    }
    box->addLayout(shotGrid);

    auto *speedRow = new QHBoxLayout;
    m_smooth = new QCheckBox(tr("Smooth moves"), this);
    m_smooth->setChecked(m_settings ? m_settings->setting(kSmoothKey, true).toBool() : true);
    m_smooth->setToolTip(tr("Off: the camera cuts to a shot at once"));
    speedRow->addWidget(m_smooth);
    speedRow->addWidget(new QLabel(tr("Move time"), this));
    m_speed = new QSlider(Qt::Horizontal, this);
    m_speed->setObjectName(QStringLiteral("vcamSpeed"));
    // Tenths of a second, so the range is 0.2 to 8.0 seconds; the default of 20 is 2.0 seconds.
    m_speed->setRange(2, 80);
    m_speed->setValue(m_settings ? m_settings->setting(kSpeedKey, 20).toInt() : 20);
    m_speed->setEnabled(m_smooth->isChecked());
    speedRow->addWidget(m_speed, 1);
    m_speedLabel = new QLabel(this);
    // Written by hand, because the stored value was set before valueChanged is connected. That
    // order also keeps loading from writing the setting back.
    m_speedLabel->setText(secondsText(m_speed->value() / 10.0, 1));
    speedRow->addWidget(m_speedLabel);
    speedRow->addSpacing(16);
    auto *wide = m_wide = new QPushButton(tr("Whole studio"), this);
    wide->setFixedHeight(36);
    speedRow->addWidget(wide);
    box->addLayout(speedRow);
    connect(m_smooth, &QCheckBox::toggled, this, [this](bool on) {
        if (m_settings)
            m_settings->setSetting(kSmoothKey, on);
        m_speed->setEnabled(on);
    });
    connect(m_speed, &QSlider::valueChanged, this, [this](int value) {
        if (m_settings)
            m_settings->setSetting(kSpeedKey, value);
        m_speedLabel->setText(secondsText(value / 10.0, 1));
    });
    connect(wide, &QPushButton::clicked, this, [this] { applyView(CameraView(), moveTime()); });

    auto *hint =
        new QLabel(tr("Drag the frame to aim, use the wheel or the + and \u2212 keys to zoom, double-click for "
                      "the whole studio. Titles, tickers and the clock stay in place. MIDI, panels and "
                      "Companion: the Virtual camera actions in Control."),
                   this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    box->addWidget(hint);

    // The stored views must be in the camera before the refresh() below reads it.
    loadScenes();
    // The save check runs even while the window is hidden, so a change made through an action is
    // still stored. The refresh is left out then; while visible, it makes the frame follow a move
    // that is under way.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kRefreshMs);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        saveIfDue();
        if (isVisible())
            refresh();
    });
    m_refreshTimer->start();
    refresh();
}

VirtualCameraWindow::~VirtualCameraWindow() = default;

// Each view is zoom, x and y of the centre; a y below 0.5 aims above the middle. loadShots() reads
// an entry for every index, so the list must hold at least kShots of them.
QList<VirtualCameraWindow::Shot> VirtualCameraWindow::defaultShots()
{
    return {{tr("Wide"), {1.0, 0.5, 0.5}},   {tr("Medium"), {1.5, 0.5, 0.42}}, {tr("Close-up"), {2.3, 0.5, 0.36}},
            {tr("Left"), {1.7, 0.33, 0.45}}, {tr("Right"), {1.7, 0.67, 0.45}}, {tr("Desk"), {1.35, 0.5, 0.6}}};
}

// Fills m_shots with exactly kShots entries whatever is stored. Each missing name or view falls
// back on the built-in one of the same index, so a short list, broken JSON or no settings at all
// still gives a full row of shots.
void VirtualCameraWindow::loadShots()
{
    const QList<Shot> builtIn = defaultShots();
    const QJsonArray stored = m_settings
        ? QJsonDocument::fromJson(m_settings->setting(kPresetsKey).toString().toUtf8()).array()
        : QJsonArray();
    m_shots.clear();
    for (int i = 0; i < kShots; ++i) {
        const QJsonObject o = i < stored.size() ? stored.at(i).toObject() : QJsonObject();
        const QJsonValue name = o.value(QStringLiteral("name"));
        m_shots.append({name.isString() ? name.toString() : builtIn.at(i).name,
                        CameraView::fromText(o.value(QStringLiteral("view")).toString(), builtIn.at(i).view)});
    }
}

// Stored at once, unlike the camera views, which wait for a deadline. The place in the array is
// the shot's index, so the order must not change.
void VirtualCameraWindow::saveShots()
{
    QJsonArray a;
    for (const Shot &s : std::as_const(m_shots))
        a.append(QJsonObject{{QStringLiteral("name"), s.name}, {QStringLiteral("view"), s.view.toText()}});
    if (m_settings)
        m_settings->setSetting(kPresetsKey, QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)));
    refresh();
}

void VirtualCameraWindow::saveScenes()
{
    // -1 means that nothing waits to be saved; cleared here so the timer does not write the same
    // state again.
    m_saveDueMs = -1;
    if (m_settings)
        m_settings->setSetting(kScenesKey, m_camera->savedText());
}

void VirtualCameraWindow::loadScenes()
{
    if (m_settings)
        m_camera->restore(m_settings->setting(kScenesKey).toString());
}

// Called on each timer tick. Every change moves the deadline on, so a long drag leads to one write
// after it has come to rest, not to one for each step.
void VirtualCameraWindow::saveIfDue()
{
    if (m_saveDueMs >= 0 && m_clock->steadyMillis() >= m_saveDueMs)
        saveScenes();
}

// Writes a waiting change now, whatever its deadline. The destructor saves nothing, so a change
// still waiting is kept only if this runs first.
void VirtualCameraWindow::savePending()
{
    if (m_saveDueMs >= 0)
        saveScenes();
}

// To be called after a change to the camera's state: it starts the save delay again and shows the
// result.
void VirtualCameraWindow::changed()
{
    m_saveDueMs = m_clock->steadyMillis() + kSaveDelayMs;
    refresh();
}

// The scene that the controls act on. While the box does not exist yet the answer is Program, and
// 0 tells the callers to leave the camera alone.
qint64 VirtualCameraWindow::targetScene() const
{
    return m_which && m_which->currentIndex() == 1 ? m_previewId : m_programId;
}

// The slider counts tenths of a second, so 20 gives 2000 ms. 0, with smooth moves off, makes the
// camera cut.
int VirtualCameraWindow::moveTime() const
{
    return m_smooth->isChecked() ? m_speed->value() * 100 : 0;
}

// Common way for the pad, the shots and most actions to move the camera; without a scene nothing
// moves and no save is scheduled.
void VirtualCameraWindow::applyView(const CameraView &view, int ms)
{
    const qint64 target = targetScene();
    if (target == 0)
        return;
    m_camera->moveTo(target, view, ms);
    changed();
}

// The index counts from 0, while the action counts from 1: "vcam.preset.3" arrives as 2. An ending
// that is no number arrives as -1 and is refused here.
void VirtualCameraWindow::goToShot(int index)
{
    if (index < 0 || index >= kShots)
        return;
    applyView(m_shots.at(index).view, moveTime());
}

// Keeps the view the camera is heading for, so a shot stored in the middle of a move gets its end
// and not a place on the way.
void VirtualCameraWindow::keepViewInShot(int index)
{
    if (index < 0 || index >= kShots)
        return;
    m_shots[index].view = m_camera->targetView(targetScene()).clamped();
    saveShots();
}

void VirtualCameraWindow::renameShot(int index, const QString &name)
{
    if (index < 0 || index >= kShots || name.trimmed().isEmpty())
        return;
    m_shots[index].name = name.trimmed();
    saveShots();
}

// Entry for controls outside the window. "vcam.zoom" is absolute and uses the value as a position;
// for the others any value but 0 triggers one step or move.
void VirtualCameraWindow::runAction(const QString &name, int value)
{
    const qint64 target = targetScene();
    const CameraView t = m_camera->targetView(target);
    if (name == QLatin1String("vcam.zoom")) {
        if (target == 0)
            return;
        // The scale is logarithmic, so equal steps of the control multiply the zoom by equal
        // factors: 0 gives 1x, 64 about 2.01x and 127 gives 4x. Values outside 0 to 127 are
        // brought to the nearer end.
        const int v = std::clamp(value, 0, 127);
        m_camera->moveTo(target, CameraView{std::exp(std::log(4.0) * v / 127), t.x, t.y}, kAbsoluteZoomMs);
        changed();
        return;
    }
    // Must stay below the absolute zoom, where 0 is a valid position. For the steps it means that
    // a control sending 0 on release does not act twice.
    if (value == 0)
        return;
    // Steps start from the aimed view, so quick presses add up. Pan steps shrink with the zoom:
    // 0.08 of the picture at 1x and 0.04 at 2x, the same part of the frame each time.
    if (name == QLatin1String("vcam.zoomin"))
        applyView({t.zoom * kActionZoom, t.x, t.y}, kActionMs);
    else if (name == QLatin1String("vcam.zoomout"))
        applyView({t.zoom / kActionZoom, t.x, t.y}, kActionMs);
    else if (name == QLatin1String("vcam.left"))
        applyView({t.zoom, t.x - kPanStep / t.zoom, t.y}, kActionMs);
    else if (name == QLatin1String("vcam.right"))
        applyView({t.zoom, t.x + kPanStep / t.zoom, t.y}, kActionMs);
    else if (name == QLatin1String("vcam.up"))
        applyView({t.zoom, t.x, t.y - kPanStep / t.zoom}, kActionMs);
    else if (name == QLatin1String("vcam.down"))
        applyView({t.zoom, t.x, t.y + kPanStep / t.zoom}, kActionMs);
    else if (name == QLatin1String("vcam.wide"))
        applyView(CameraView(), moveTime());
    else if (name.startsWith(QLatin1String("vcam.preset.")))
        goToShot(name.section(QLatin1Char('.'), 2).toInt() - 1);
}

void VirtualCameraWindow::setScenes(qint64 programId, const QString &programName, qint64 previewId,
                                    const QString &previewName)
{
    m_programId = programId;
    m_programName = programName;
    m_previewId = previewId;
    m_previewName = previewName;
    refresh();
}

// Pictures are kept by scene, so switching between Program and Preview can show the last one
// without waiting. While the window is hidden the picture is just stored, and refresh() hands it
// to the pad on show.
void VirtualCameraWindow::setPicture(qint64 sceneId, const QImage &picture)
{
    m_pictures.insert(sceneId, picture);
    if (sceneId == targetScene() && isVisible())
        m_pad->setPicture(picture);
}

// Has the owner make a second scene from this one with another camera, then links the two: in both
// only the set moves, and the new one takes over the present aim. An id of 0 from the hook means
// that no scene was made, and nothing changes.
void VirtualCameraWindow::addCameraToSet(qint64 sceneId, const QString &deviceId, const QString &description)
{
    if (!makeCameraScene)
        return;
    const qint64 made = makeCameraScene(sceneId, deviceId, description);
    if (made == 0)
        return;
    m_camera->setOnlySetMoves(sceneId, true);
    m_camera->setOnlySetMoves(made, true);
    // A time of 0 places the new scene's camera at once, without a move.
    m_camera->moveTo(made, m_camera->targetView(sceneId), 0);
    // Set here instead of through changed(), so that the refresh comes once, after the box has
    // been switched to Preview.
    m_saveDueMs = m_clock->steadyMillis() + kSaveDelayMs;
    m_which->setCurrentIndex(1);
    if (m_settings)
        m_settings->setSetting(kPreviewKey, true);
    refresh();
}

void VirtualCameraWindow::showAddCameraMenu()
{
    const qint64 target = targetScene();
    if (target == 0 || !makeCameraScene)
        return;
    // The target is captured when the menu opens. exec() runs its own event loop, in which the
    // scene on air or in Preview may change; the camera still goes to the set for which the menu
    // was opened.
    QMenu menu(this);
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    for (const QCameraDevice &c : cameras) {
        const QString id = QString::fromUtf8(c.id()), description = c.description();
        menu.addAction(description, this, [this, target, id, description] { addCameraToSet(target, id, description); });
    }
    if (cameras.isEmpty())
        menu.addAction(tr("No camera is connected to this computer"))->setEnabled(false);
    menu.exec(m_addCamera->mapToGlobal(m_addCamera->rect().bottomLeft()));
}

// Reached from an enabled button through its context menu signal and from a disabled one through
// eventFilter(). A cancelled name dialog changes nothing, and renameShot() refuses a blank name.
void VirtualCameraWindow::showShotMenu(int index, const QPoint &at)
{
    QMenu menu(this);
    menu.addAction(tr("Keep the current view here"), this, [this, index] { keepViewInShot(index); });
    menu.addAction(tr("Rename..."), this, [this, index] {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, tr("Shot name"), tr("Name"), QLineEdit::Normal, m_shots.at(index).name, &ok);
        if (ok)
            renameShot(index, name);
    });
    menu.exec(at);
}

QPushButton *VirtualCameraWindow::makeZoomButton(const QString &text, double factor, const QString &tip)
{
    auto *button = new QPushButton(text, this);
    button->setFixedSize(64, 44);
    button->setFont(uiFont(18, 700));
    button->setToolTip(tip);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(0);
    // While the key is held, clicked comes about 25 times a second; at 1.02 a step that is roughly
    // 1.64 times the zoom each second.
    button->setAutoRepeatInterval(40);
    connect(button, &QPushButton::clicked, this, [this, factor] {
        const qint64 target = targetScene();
        if (target == 0)
            return;
        // Builds on the aimed zoom, not the one reached so far, so repeats that come during a move
        // multiply up. The 60 ms move outlasts the 40 ms interval, which keeps the motion from
        // stopping between steps.
        CameraView v = m_camera->targetView(target);
        v.zoom *= factor;
        m_camera->moveTo(target, v, kButtonZoomMs);
        changed();
    });
    return button;
}

QColor VirtualCameraWindow::targetColor() const
{
    return m_which->currentIndex() == 1 ? kPreviewColor : kProgramColor;
}

// Copies the state of the camera and the scenes into the controls. It must not set off their
// handlers, because those call changed(), which would come back here and schedule a save.
void VirtualCameraWindow::refresh()
{
    const qint64 target = targetScene();
    const QString name = m_which->currentIndex() == 1 ? m_previewName : m_programName;
    const QColor color = targetColor();
    m_sceneLabel->setText(name.isEmpty() ? tr("No scene") : name);
    m_sceneLabel->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    {
        const QSignalBlocker blocker(m_setOnly);
        m_setOnly->setChecked(m_camera->onlySetMoves(target));
    }
    m_setOnly->setEnabled(target != 0);
    m_addCamera->setEnabled(target != 0);
    const CameraView current = m_camera->currentView(target);
    // A scene without a picture yet gives a null image, for which the pad draws its waiting text.
    m_pad->setPicture(m_pictures.value(target));
    m_pad->setView(current);
    m_pad->setFrameColor(color);
    m_pad->update();
    // While the user holds the slider it is left alone, or the view on its way would pull it from
    // under the pointer.
    if (!m_zoom->isSliderDown()) {
        const QSignalBlocker blocker(m_zoom);
        m_zoom->setValue(int(std::lround(current.zoom * 100)));
    }
    m_zoomLabel->setText(QStringLiteral("%1x").arg(figureText(current.zoom, 2)));
    // Shots are compared with the aim, so a chosen shot lights up at once and not when the camera
    // arrives.
    const CameraView aim = m_camera->targetView(target);
    for (int i = 0; i < m_shotButtons.size(); ++i) {
        QPushButton *button = m_shotButtons.at(i);
        button->setText(QStringLiteral("%1  %2").arg(i + 1).arg(m_shots.at(i).name));
        const bool lit = sameView(m_shots.at(i).view, aim);
        if (button->property("lit").toBool() != lit)
            setLit(button, lit);
        // A click toggles a checkable button by itself; this puts the checked state back in line
        // with the view.
        button->setChecked(lit);
    }
    showKeys(target, aim);
}

// Keys that cannot move the camera now are greyed, each saying why.
void VirtualCameraWindow::showKeys(qint64 target, const CameraView &aim)
{
    // An empty text means that nothing stands in the way. A missing scene comes first and applies
    // to all the keys; the zoom limits are looked at when there is a scene.
    QString none;
    if (target == 0)
        none = m_which->currentIndex() == 1 ? tr("No scene is in Preview: the camera has nothing to aim at.")
                                            : tr("No scene is on air: the camera has nothing to aim at.");
    QString closest = none, widest = none;
    if (none.isEmpty() && aim.zoom >= CameraView::kMaxZoom - kAtLimit)
        closest = tr("The camera is as close as it goes.");
    if (none.isEmpty() && aim.zoom <= CameraView::kMinZoom + kAtLimit)
        widest = tr("The camera shows the whole picture already.");
    setKeyReason(m_zoomIn, closest);
    setKeyReason(m_zoomOut, widest);
    // Shares its reason with zooming out: at the smallest zoom the whole picture is already in the
    // frame.
    setKeyReason(m_wide, widest);
    for (QPushButton *button : std::as_const(m_shotButtons))
        setKeyReason(button, none);
}

// Opens the shot menu for a disabled button, so shots can be renamed while there is no scene.
// Enabled buttons are passed on, since their own signal opens the menu and it would otherwise come
// twice. Other objects give an index of -1.
bool VirtualCameraWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A greyed button swallows its context menu request.
    const int index = int(m_shotButtons.indexOf(qobject_cast<QPushButton *>(watched)));
    if (index >= 0 && event->type() == QEvent::ContextMenu && !m_shotButtons.at(index)->isEnabled()) {
        showShotMenu(index, static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Catches up with what changed while the window was hidden, when neither the timer nor
// setPicture() updates the pad.
void VirtualCameraWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refresh();
}
