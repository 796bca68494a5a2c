// The PTZ cameras page: the camera list, driving by hand and from the web
// remote, positions and the joystick.
#include "studio/ui/control/controlwindow.h"

#include "studio/app/database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kViscaOverIpPort = 52381;
constexpr int kViscaOverUdpPort = 1259;
constexpr int kPanasonicPort = 80;
constexpr int kDefaultSpeed = 50;
constexpr int kJoystickMs = 50;
constexpr int kPositions = 8;
const QString kPtzSpeedKey = QStringLiteral("control/ptzSpeed");
const QString kJoystickKey = QStringLiteral("control/joystick");

// Any value that is not one of the two named protocols gets the port of VISCA over UDP.
int defaultPort(int protocol)
{
    return protocol == PtzCamera::ViscaOverIp  ? kViscaOverIpPort
        : protocol == PtzCamera::PanasonicHttp ? kPanasonicPort
                                               : kViscaOverUdpPort;
}

// One key of the drive pad: pan is -1 for left and 1 for right, tilt is 1 for up and -1 for down.
// Row and column place it in a three by three grid whose middle stays empty.
struct DriveArrow
{
    const char *text;
    int pan;
    int tilt;
    int row;
    int column;
};

constexpr DriveArrow kArrows[] = {
    {"↖", -1, 1, 0, 0}, {"↑", 0, 1, 0, 1},   {"↗", 1, 1, 0, 2},  {"←", -1, 0, 1, 0},
    {"→", 1, 0, 1, 2},  {"↙", -1, -1, 2, 0}, {"↓", 0, -1, 2, 1}, {"↘", 1, -1, 2, 2},
};

} // namespace

// Widgets get their stored values before their signals are connected, so building the page neither
// writes settings back nor sends anything to a camera. loadPtzCameras() fills the camera box and
// needs this page to exist.
QWidget *ControlWindow::buildPtzPage()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(28);

    auto *left = new QVBoxLayout;
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_w.ptzCamera = new QComboBox;
    m_w.ptzName = new QLineEdit;
    m_w.ptzHost = new QLineEdit;
    m_w.ptzHost->setPlaceholderText(QStringLiteral("192.168.1.60"));
    m_w.ptzPort = new QSpinBox;
    m_w.ptzPort->setRange(1, 65535);
    m_w.ptzPort->setValue(kViscaOverIpPort);
    m_w.ptzProtocol = new QComboBox;
    m_w.ptzProtocol->addItem(tr("VISCA over IP"), PtzCamera::ViscaOverIp);
    m_w.ptzProtocol->addItem(tr("VISCA over UDP"), PtzCamera::ViscaOverUdp);
    m_w.ptzProtocol->addItem(tr("Panasonic (HTTP)"), PtzCamera::PanasonicHttp);
    form->addRow(tr("Camera"), m_w.ptzCamera);
    form->addRow(tr("Name"), m_w.ptzName);
    form->addRow(tr("Address"), m_w.ptzHost);
    form->addRow(tr("Port"), m_w.ptzPort);
    form->addRow(tr("Protocol"), m_w.ptzProtocol);
    left->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(tr("Add camera"));
    auto *remove = new QPushButton(tr("Delete"));
    m_w.ptzDelete = remove;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    left->addLayout(buttons);
    m_w.joystick = new QCheckBox(tr("Control with a USB joystick"));
    m_w.joystick->setChecked(m_database && m_database->setting(kJoystickKey, false).toBool());
    left->addWidget(m_w.joystick);
    left->addStretch();
    layout->addLayout(left, 2);

    auto *right = new QVBoxLayout;
    right->setSpacing(12);
    auto *driveRow = new QHBoxLayout;
    auto *pad = new QGridLayout;
    pad->setSpacing(4);
    for (const DriveArrow &arrow : kArrows) {
        auto *button = new QPushButton(QString::fromUtf8(arrow.text));
        button->setFixedSize(64, 54);
        pad->addWidget(button, arrow.row, arrow.column);
        connectDriveButton(button, arrow.pan, arrow.tilt, 0);
        // ptzKeys gathers the controls that are useless without a camera address. A new control
        // that sends to the camera belongs here too, or showPtzKeys() will not grey it.
        m_w.ptzKeys << button;
    }
    driveRow->addLayout(pad);
    driveRow->addSpacing(16);
    auto *lens = new QVBoxLayout;
    auto *zoomIn = new QPushButton(tr("Zoom in"));
    auto *zoomOut = new QPushButton(tr("Zoom out"));
    auto *focus = new QPushButton(tr("Auto focus"));
    // Starts pressed in, and as toggled is connected further down, this sends no focus command.
    focus->setCheckable(true);
    focus->setChecked(true);
    for (QPushButton *b : {zoomIn, zoomOut, focus}) {
        b->setFixedHeight(54);
        lens->addWidget(b);
        m_w.ptzKeys << b;
    }
    connectDriveButton(zoomIn, 0, 0, 1);
    connectDriveButton(zoomOut, 0, 0, -1);
    connect(focus, &QPushButton::toggled, this, [this](bool on) { m_ptz.focus(on); });
    driveRow->addLayout(lens, 1);
    right->addLayout(driveRow);

    auto *speedRow = new QHBoxLayout;
    m_w.ptzSpeed = new QSlider(Qt::Horizontal);
    m_w.ptzSpeed->setRange(1, 100);
    m_w.ptzSpeed->setValue(m_database ? m_database->setting(kPtzSpeedKey, kDefaultSpeed).toInt() : kDefaultSpeed);
    speedRow->addWidget(new QLabel(tr("Speed")));
    speedRow->addWidget(m_w.ptzSpeed, 1);
    right->addLayout(speedRow);
    right->addWidget(new QLabel(tr("Positions")));
    auto *positions = new QGridLayout;
    positions->setSpacing(4);
    for (int n = 1; n <= kPositions; ++n) {
        auto *button = new QPushButton(QString::number(n));
        button->setFixedHeight(44);
        // Four keys to a row: position 4 lands in row 0, column 3, and position 5 in row 1, column
        // 0.
        positions->addWidget(button, (n - 1) / 4, (n - 1) % 4);
        connect(button, &QPushButton::clicked, this, [this, n] { pressPtzPosition(n); });
        m_w.ptzKeys << button;
    }
    right->addLayout(positions);
    m_w.ptzSave = new QCheckBox(tr("Save the current view to the position I press"));
    right->addWidget(m_w.ptzSave);
    m_w.ptzKeys << m_w.ptzSave;
    right->addStretch();
    layout->addLayout(right, 3);

    // This signal also comes when code changes the row, which is how adding, deleting and the web
    // remote's choice of camera reach showPtzCamera().
    connect(m_w.ptzCamera, &QComboBox::currentIndexChanged, this, &ControlWindow::showPtzCamera);
    // editingFinished comes from the user's editing and not from setText() or setValue(), so
    // filling the fields for another camera does not save them again.
    connect(m_w.ptzName, &QLineEdit::editingFinished, this, &ControlWindow::updatePtzCamera);
    connect(m_w.ptzHost, &QLineEdit::editingFinished, this, &ControlWindow::updatePtzCamera);
    connect(m_w.ptzPort, &QSpinBox::editingFinished, this, &ControlWindow::updatePtzCamera);
    connect(m_w.ptzProtocol, &QComboBox::activated, this, [this] {
        // The port is changed before updatePtzCamera() reads it, so the new protocol is stored
        // with its usual port. A port typed by hand is replaced when a protocol is chosen.
        m_w.ptzPort->setValue(defaultPort(m_w.ptzProtocol->currentData().toInt()));
        updatePtzCamera();
    });
    connect(add, &QPushButton::clicked, this, &ControlWindow::addPtzCamera);
    connect(remove, &QPushButton::clicked, this, &ControlWindow::removePtzCamera);
    // The speed is stored when the handle is let go, which spares the database a write for each
    // step of the drag.
    connect(m_w.ptzSpeed, &QSlider::sliderReleased, this, [this] {
        if (m_database)
            m_database->setSetting(kPtzSpeedKey, m_w.ptzSpeed->value());
    });
    m_joystickTimer.setInterval(kJoystickMs);
    connect(&m_joystickTimer, &QTimer::timeout, this, &ControlWindow::pollJoystick);
    connect(m_w.joystick, &QCheckBox::toggled, this, [this](bool on) {
        if (m_database)
            m_database->setSetting(kJoystickKey, on);
        if (on)
            m_joystickTimer.start();
        else
            m_joystickTimer.stop();
    });
    // The box was ticked from the settings before its signal was connected, so the timer has to be
    // started here by hand.
    if (m_w.joystick->isChecked())
        m_joystickTimer.start();
    return page;
}

int ControlWindow::ptzSpeed() const
{
    return m_w.ptzSpeed->value();
}

void ControlWindow::loadPtzCameras()
{
    // The first addItem() selects row 0 and would run showPtzCamera() in the middle of loading.
    // The flag holds that back, and one call after the loop shows and connects the chosen camera.
    m_ptzLoading = true;
    for (const QJsonValue &v : storedArray(QStringLiteral("control/ptz"))) {
        const QJsonObject o = v.toObject();
        // An entry without a port or protocol falls back to VISCA over IP and its port.
        m_ptzCameras.append({o.value(QLatin1String("name")).toString(), o.value(QLatin1String("host")).toString(),
                             o.value(QLatin1String("port")).toInt(kViscaOverIpPort),
                             o.value(QLatin1String("protocol")).toInt(PtzCamera::ViscaOverIp)});
        m_w.ptzCamera->addItem(m_ptzCameras.last().name);
    }
    m_ptzLoading = false;
    showPtzCamera();
}

void ControlWindow::showPtzCamera()
{
    if (m_ptzLoading)
        return;
    const int index = m_w.ptzCamera->currentIndex();
    // With no camera the index is -1, and a default PtzCamera empties the form and goes to the
    // controller in place of the last one.
    const PtzCamera camera = index >= 0 && index < m_ptzCameras.size() ? m_ptzCameras[index] : PtzCamera{};
    // Raised while the form is filled, so updatePtzCamera() cannot take half of one camera and
    // half of another for an edit.
    m_ptzLoading = true;
    m_w.ptzName->setText(camera.name);
    m_w.ptzHost->setText(camera.host);
    m_w.ptzPort->setValue(camera.port);
    m_w.ptzProtocol->setCurrentIndex(std::max(0, m_w.ptzProtocol->findData(camera.protocol)));
    m_ptzLoading = false;
    m_ptz.connectCamera(camera);
    showPtzKeys(camera);
}

// One text decides both things: empty means the keys work, anything else greys them and becomes
// their tooltip.
void ControlWindow::showPtzKeys(const PtzCamera &camera)
{
    // The controller sends nothing without an address: the keys that would move nothing are greyed and say why.
    const QString why = !camera.host.isEmpty() ? QString()
        : m_ptzCameras.isEmpty()               ? tr("Add a camera first")
                                               : tr("Type the camera's address first");
    for (QAbstractButton *key : std::as_const(m_w.ptzKeys)) {
        key->setEnabled(why.isEmpty());
        key->setToolTip(why);
    }
    // Delete depends on the list alone, so a camera that has no address yet can still be removed.
    m_w.ptzDelete->setEnabled(!m_ptzCameras.isEmpty());
    m_w.ptzDelete->setToolTip(m_ptzCameras.isEmpty() ? tr("No camera to delete") : QString());
}

void ControlWindow::updatePtzCamera()
{
    const int index = m_w.ptzCamera->currentIndex();
    if (m_ptzLoading || index < 0 || index >= m_ptzCameras.size())
        return;
    // A reference, so the edits below land in the list itself, and savePtz() runs after all four
    // fields are set.
    PtzCamera &camera = m_ptzCameras[index];
    camera.name = m_w.ptzName->text().trimmed();
    camera.host = m_w.ptzHost->text().trimmed();
    camera.port = m_w.ptzPort->value();
    camera.protocol = m_w.ptzProtocol->currentData().toInt();
    // Changing the text of a row leaves the current index alone, so this does not set off
    // showPtzCamera().
    m_w.ptzCamera->setItemText(index, camera.name);
    savePtz();
    m_ptz.connectCamera(camera);
    showPtzKeys(camera);
}

// The new camera has no address, so its keys stay grey until one is typed and updatePtzCamera()
// runs.
void ControlWindow::addPtzCamera()
{
    const PtzCamera camera{tr("Camera %1").arg(m_ptzCameras.size() + 1), QString(), kViscaOverIpPort,
                           PtzCamera::ViscaOverIp};
    // The list grows before the box does, because a change of row makes showPtzCamera() read
    // m_ptzCameras at that index. With two cameras present the new one is "Camera 3" at index 2.
    m_ptzCameras.append(camera);
    m_w.ptzCamera->addItem(camera.name);
    m_w.ptzCamera->setCurrentIndex(int(m_ptzCameras.size()) - 1);
    savePtz();
}

void ControlWindow::removePtzCamera()
{
    const int index = m_w.ptzCamera->currentIndex();
    if (index < 0 || index >= m_ptzCameras.size())
        return;
    // The list shrinks before the box: removeItem() can change the current row, and
    // showPtzCamera() then looks up the new number in a list that already matches.
    m_ptzCameras.removeAt(index);
    m_w.ptzCamera->removeItem(index);
    savePtz();
}

// The camera moves for as long as the button is held: pressing starts the movement and releasing
// sends the stop. A zoom of 0 marks a pan and tilt key; any other value makes it a lens key, and
// pan and tilt are ignored.
void ControlWindow::connectDriveButton(QAbstractButton *button, int pan, int tilt, int zoom)
{
    connect(button, &QAbstractButton::pressed, this, [this, pan, tilt, zoom] {
        if (zoom == 0)
            m_ptz.drive(pan, tilt, ptzSpeed());
        else
            m_ptz.zoom(zoom, ptzSpeed());
    });
    connect(button, &QAbstractButton::released, this, [this, zoom] {
        if (zoom == 0)
            m_ptz.drive(0, 0, ptzSpeed());
        else
            m_ptz.zoom(0, 0);
    });
}

void ControlWindow::pressPtzPosition(int n)
{
    if (m_w.ptzSave->isChecked()) {
        m_ptz.storePosition(n);
        // Saving holds for one press only, so the next press recalls a position instead of
        // overwriting it.
        m_w.ptzSave->setChecked(false);
    } else {
        m_ptz.recallPosition(n);
    }
}

// Runs on every tick of the timer, but sends only when the stick enters another zone, so holding
// it still does not repeat the same command every 50 ms.
void ControlWindow::pollJoystick()
{
    int x = 0, y = 0, r = 0;
    if (!m_joystick.read(&x, &y, &r))
        return;
    const int pan = platform::joystickZone(x);
    const int tilt = -platform::joystickZone(y); // pushing forward tilts up
    const int zoom = platform::joystickZone(r);
    // Pan and tilt go out in one drive command, so a change in either sends both. Zoom is a
    // command of its own and is compared apart.
    if (pan != m_joyPan || tilt != m_joyTilt) {
        m_joyPan = pan;
        m_joyTilt = tilt;
        m_ptz.drive(pan, tilt, ptzSpeed());
    }
    if (zoom != m_joyZoom) {
        m_joyZoom = zoom;
        m_ptz.zoom(zoom, ptzSpeed());
    }
}

// Carries out one request of the web remote and returns an empty string on success, or a short
// error word. The form and the remote share the chosen camera, which is the current row of
// ptzCamera.
QString ControlWindow::ptzAction(const QString &action, const QJsonObject &request)
{
    if (action == QLatin1String("ptz.camera")) {
        // Handled before the address test, so a camera without an address can still be chosen. A
        // missing index becomes -1 and is refused.
        const int index = request.value(QLatin1String("index")).toInt(-1);
        if (index < 0 || index >= m_ptzCameras.size())
            return QStringLiteral("no-camera");
        // The change of row runs showPtzCamera(), which connects the controller to the camera.
        m_w.ptzCamera->setCurrentIndex(index);
        return {};
    }
    if (m_ptzCameras.isEmpty())
        return QStringLiteral("no-camera");
    // Without an address nothing reaches the camera: never answer as if it moved.
    const int chosen = m_w.ptzCamera->currentIndex();
    if (action.startsWith(QLatin1String("ptz.")) && chosen >= 0 && chosen < m_ptzCameras.size()
        && m_ptzCameras[chosen].host.isEmpty())
        return QStringLiteral("no-address");
    // The request's speed moves this camera only; the slider stays.
    const int speed = std::clamp(request.value(QLatin1String("speed")).toInt(ptzSpeed()), 1, 100);
    // Reads a direction as -1, 0 or 1, so 5 becomes 1. A missing key is 0, which makes a drive
    // request without pan and tilt a stop.
    const auto step = [&request](const char *key) {
        return std::clamp(request.value(QLatin1String(key)).toInt(0), -1, 1);
    };
    if (action == QLatin1String("ptz.drive")) {
        m_lastPtzMove = {QStringLiteral("drive"), step("pan"), step("tilt"), speed};
        m_ptz.drive(m_lastPtzMove.a, m_lastPtzMove.b, speed);
        return {};
    }
    if (action == QLatin1String("ptz.zoom")) {
        m_lastPtzMove = {QStringLiteral("zoom"), step("direction"), 0, speed};
        m_ptz.zoom(m_lastPtzMove.a, speed);
        return {};
    }
    if (action == QLatin1String("ptz.recall")) {
        const int position = request.value(QLatin1String("position")).toInt(0);
        // A position is refused, not clamped, since pulling 9 in to 8 would move the camera to a
        // view nobody asked for. A missing position reads as 0 and is refused too.
        if (position < 1 || position > kPositions)
            return QStringLiteral("bad-position");
        m_lastPtzMove = {QStringLiteral("recall"), position, 0, speed};
        m_ptz.recallPosition(position);
        return {};
    }
    if (action == QLatin1String("ptz.focus")) {
        m_lastPtzMove = {QStringLiteral("focus"), 1, 0, speed};
        m_ptz.focus(true);
        return {};
    }
    return QStringLiteral("unknown-action");
}

// The place of a name in the list is the index that "ptz.camera" takes back, so the order must
// stay that of m_ptzCameras. A camera without a name goes by its address, and the current index is
// -1 when there is none.
QJsonObject ControlWindow::ptzState() const
{
    QJsonArray cameras;
    for (const PtzCamera &c : m_ptzCameras)
        cameras.append(c.name.isEmpty() ? c.host : c.name);
    return {{QStringLiteral("cameras"), cameras},
            {QStringLiteral("camera"), m_w.ptzCamera->currentIndex()},
            {QStringLiteral("speed"), ptzSpeed()}};
}
