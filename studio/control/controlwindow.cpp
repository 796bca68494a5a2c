/*
 * Keeps the settings for the remote server, the tally, the PTZ cameras and the audio inputs, and
 * hands them to the objects that act on them. The constructor loads the groups from the database,
 * where lists and groups are JSON text under a key of their own. Remote settings change in two
 * steps: setRemoteSettings and newRemotePin alter only the values in memory, and
 * applyRemoteSettings stores them and brings the server in line. Without a database the window
 * runs on defaults and stores nothing.
 */
#include "studio/control/controlwindow.h"

#include "common/logevent.h"
#include "platform/secretstore.h"
#include "studio/app/database.h"
#include "studio/control/ltcselftest.h"
#include "studio/control/remoteserver.h"

#include <QFile>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kDefaultPtzSpeed = 50;
constexpr int kPtzPositions = 8;
constexpr int kRemotePinLength = 6;
constexpr int kRemotePortMin = 1024;
constexpr int kRemotePortMax = 65535;
const QString kRemoteKey = QStringLiteral("control/remote");
constexpr int kViscaOverIpPort = 52381;
constexpr int kDefaultTallyPort = 5727;

} // namespace

ControlWindow::ControlWindow(Database *database, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_database(database),
      m_remoteServer(new RemoteServer(this))
{
    setObjectName(QStringLiteral("controlwindow"));
    setWindowTitle(tr("Control"));
    resize(640, 420);
    loadPtzCameras();
    loadAudioInputs();
    loadRemoteSettings();
    loadTally();
    // Off, the server keeps no PIN and nothing is written at start.
    QTimer::singleShot(0, this, [this] {
        if (m_remote.enabled)
            applyRemoteSettings();
    });
}

void ControlWindow::loadRemoteSettings()
{
    // A missing or unreadable setting gives an empty object, so each value below falls back to its
    // default.
    const QJsonObject stored = m_database
        ? QJsonDocument::fromJson(m_database->setting(kRemoteKey, QString()).toString().toUtf8()).object()
        : QJsonObject();
    m_remote.enabled = stored.value(QLatin1String("enabled")).toBool(false);
    // A missing port keeps the value the member already has; a stored port of 80 becomes 1024.
    m_remote.port =
        std::clamp(stored.value(QLatin1String("port")).toInt(m_remote.port), kRemotePortMin, kRemotePortMax);
    // A PIN kept in clear by older data reads as itself and is protected
    // when the setting is next written.
    m_remote.pin = platform::SecretStore::unprotectText(stored.value(QLatin1String("pin")).toString());
    // Also the case on a first start, when the stored PIN is empty. The new PIN stays in memory
    // until applyRemoteSettings writes it.
    if (m_remote.pin.size() != kRemotePinLength)
        newRemotePin();
}

// Neither stores anything nor touches the server; applyRemoteSettings has to follow for the change
// to take effect.
void ControlWindow::setRemoteSettings(bool enabled, int port)
{
    m_remote.enabled = enabled;
    m_remote.port = std::clamp(port, kRemotePortMin, kRemotePortMax);
}

void ControlWindow::newRemotePin()
{
    // The upper bound is excluded, so the result lies between 100000 and 999999 and has six digits
    // without padding. kRemotePinLength must agree with this, or loadRemoteSettings would replace
    // the PIN at every start.
    m_remote.pin = QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
}

void ControlWindow::applyRemoteSettings()
{
    if (m_database)
        m_database->setSetting(kRemoteKey,
                               QString::fromUtf8(QJsonDocument(QJsonObject{
                                                                   {QStringLiteral("enabled"), m_remote.enabled},
                                                                   {QStringLiteral("port"), m_remote.port},
                                                                   {QStringLiteral("pin"),
                                                                    platform::SecretStore::protectText(m_remote.pin)},
                                                               })
                                                     .toJson(QJsonDocument::Compact)));
    // Set before the server may start to listen, so it does not open with an earlier PIN.
    m_remoteServer->setPin(m_remote.pin);
    // Cleared on each call, so the message of an earlier failed attempt does not outlive it;
    // listen gets a pointer to the same field.
    m_remote.error.clear();
    // A server already listening on the right port is left running, so a new PIN alone does not
    // restart it. Only a stopped server or a changed port leads to listen.
    if (!m_remote.enabled)
        m_remoteServer->stop();
    else if (!m_remoteServer->isListening() || m_remoteServer->port() != m_remote.port)
        m_remoteServer->listen(m_remote.port, &m_remote.error);
}

void ControlWindow::loadTally()
{
    const QJsonObject stored =
        m_database ? QJsonDocument::fromJson(m_database->setting(QStringLiteral("control/tally"), QString()).toString().toUtf8())
                         .object()
                   : QJsonObject();
    // Applied once at start-up, so a missing setting is written with its defaults.
    applyTally(stored.value(QLatin1String("enabled")).toBool(false), stored.value(QLatin1String("host")).toString(),
               stored.value(QLatin1String("port")).toInt(kDefaultTallyPort));
}

// The trimmed host is both stored and handed to the tally, so the running configuration and the
// one loaded at the next start agree.
void ControlWindow::applyTally(bool enabled, const QString &host, int port)
{
    const QString trimmed = host.trimmed();
    if (m_database)
        m_database->setSetting(
            QStringLiteral("control/tally"),
            QString::fromUtf8(QJsonDocument(QJsonObject{{"enabled", enabled}, {"host", trimmed}, {"port", port}})
                                  .toJson(QJsonDocument::Compact)));
    m_tally.configure(enabled, trimmed, port);
}

// Names and indexes go to the tally in one call, so it is not given new names with old indexes.
void ControlWindow::followScenes(const QStringList &names, int program, int preview)
{
    m_programIndex = program;
    m_previewIndex = preview;
    m_tally.setScenes(names, program, preview);
}

void ControlWindow::loadAudioInputs()
{
    if (!m_database)
        return;
    // Text that is not a JSON array gives an empty list.
    m_audioInputList = QJsonDocument::fromJson(
                           m_database->setting(QStringLiteral("control/audioInputs"), QString()).toString().toUtf8())
                           .array();
    // An entry without an id takes its position; stored again with the next change only.
    for (int i = 0; i < m_audioInputList.size(); ++i) {
        QJsonObject entry = m_audioInputList[i].toObject();
        if (!entry.contains(QLatin1String("id"))) {
            entry.insert(QStringLiteral("id"), i);
            // toObject returned a copy, so the completed entry has to be put back into the array.
            m_audioInputList[i] = entry;
        }
    }
}

// Every change to the list ends here, since the signal is what tells others of it. It is emitted
// without a database too.
void ControlWindow::saveAudioInputs()
{
    if (m_database)
        m_database->setSetting(QStringLiteral("control/audioInputs"),
                               QString::fromUtf8(QJsonDocument(m_audioInputList).toJson(QJsonDocument::Compact)));
    emit audioInputsChanged(m_audioInputList);
}

// Gives id and device of each input in list order; the split flag is not part of the result.
QList<QPair<int, QString>> ControlWindow::audioInputs() const
{
    QList<QPair<int, QString>> inputs;
    for (const QJsonValue &v : m_audioInputList)
        inputs.append(
            {v.toObject().value(QLatin1String("id")).toInt(0), v.toObject().value(QLatin1String("device")).toString()});
    return inputs;
}

void ControlWindow::addAudioInput(const QString &device, bool split)
{
    // The stored counter keeps ids of removed inputs from being given again.
    int next = m_database ? m_database->setting(QStringLiteral("control/audioInputNext"), 0).toInt() : 0;
    // The scan covers lists without a stored counter. With ids 0 and 1 and a counter of 0, the new
    // input gets 2 and the counter becomes 3; if input 2 is then removed, the next one gets 3.
    for (const QJsonValue &v : std::as_const(m_audioInputList))
        next = std::max(next, v.toObject().value(QLatin1String("id")).toInt(0) + 1);
    // The counter is written before the input, so an interruption between the two can skip an id
    // but not give it twice.
    if (m_database)
        m_database->setSetting(QStringLiteral("control/audioInputNext"), next + 1);
    m_audioInputList.append(QJsonObject{{"id", next}, {"device", device}, {"split", split}});
    saveAudioInputs();
}

void ControlWindow::removeAudioInput(int id)
{
    for (int i = 0; i < m_audioInputList.size(); ++i) {
        if (m_audioInputList[i].toObject().value(QLatin1String("id")).toInt(0) == id) {
            m_audioInputList.removeAt(i);
            saveAudioInputs();
            // Returns at once because removeAt has shifted the later entries. An unknown id
            // reaches the end of the loop, and nothing is stored or signalled.
            return;
        }
    }
}

void ControlWindow::loadPtzCameras()
{
    if (!m_database)
        return;
    const QJsonArray stored =
        QJsonDocument::fromJson(m_database->setting(QStringLiteral("control/ptz"), QString()).toString().toUtf8())
            .array();
    // Entries are appended without clearing the list, so this may run only once, from the
    // constructor.
    for (const QJsonValue &v : stored) {
        const QJsonObject o = v.toObject();
        m_ptzCameras.append({o.value(QLatin1String("name")).toString(), o.value(QLatin1String("host")).toString(),
                             o.value(QLatin1String("port")).toInt(kViscaOverIpPort),
                             o.value(QLatin1String("protocol")).toInt(PtzCamera::ViscaOverIp)});
    }
    // From here on m_ptzCamera is -1 exactly when the list is empty; ptzAction keeps it a valid
    // index.
    m_ptzCamera = m_ptzCameras.isEmpty() ? -1 : 0; // the first camera listed is the chosen one
    if (m_ptzCamera >= 0)
        m_ptz.connectCamera(m_ptzCameras[m_ptzCamera]);
    // A stored value that is not a number reads as 0 and is raised to 1.
    m_ptzSpeed = std::clamp(m_database->setting(QStringLiteral("control/ptzSpeed"), kDefaultPtzSpeed).toInt(), 1, 100);
}

// Carries out one PTZ request and returns an empty string on success or a short error word.
// Choosing a camera comes first, as it checks its own index; the other actions go to the camera
// chosen last.
QString ControlWindow::ptzAction(const QString &action, const QJsonObject &request)
{
    if (action == QLatin1String("ptz.camera")) {
        // A missing index reads as -1 and is refused like any other outside the list.
        const int index = request.value(QLatin1String("index")).toInt(-1);
        if (index < 0 || index >= m_ptzCameras.size())
            return QStringLiteral("no-camera");
        m_ptzCamera = index;
        m_ptz.connectCamera(m_ptzCameras[index]);
        return {};
    }
    // Checked before the action's name, so without cameras even an unknown action answers
    // "no-camera".
    if (m_ptzCameras.isEmpty())
        return QStringLiteral("no-camera");
    // The request's speed moves this camera only; the window's own speed stays.
    const int speed = std::clamp(request.value(QLatin1String("speed")).toInt(m_ptzSpeed), 1, 100);
    // Reduces a request value to a direction: 7 becomes 1, and a missing value or a fraction such
    // as 0.5 becomes 0. A drive request without pan and tilt therefore passes 0 for both.
    const auto step = [&request](const char *key) {
        return std::clamp(request.value(QLatin1String(key)).toInt(0), -1, 1);
    };
    if (action == QLatin1String("ptz.drive")) {
        // Holds the kind of move, its two values and the speed; moves with a single value leave
        // the second at 0.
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
        // Positions count from 1 to 8. A missing one reads as 0 and is refused before
        // m_lastPtzMove changes.
        const int position = request.value(QLatin1String("position")).toInt(0);
        if (position < 1 || position > kPtzPositions)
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

QJsonObject ControlWindow::ptzState() const
{
    QJsonArray cameras;
    // A camera without a name is listed by its host. The order is that of m_ptzCameras, so
    // "camera" below is an index into this array, or -1 for none.
    for (const PtzCamera &c : m_ptzCameras)
        cameras.append(c.name.isEmpty() ? c.host : c.name);
    return {{QStringLiteral("cameras"), cameras},
            {QStringLiteral("camera"), m_ptzCamera},
            {QStringLiteral("speed"), m_ptzSpeed}};
}

QString ControlWindow::timecodeText(int)
{
    return QString();
}

void ControlWindow::showPage(int)
{
    // show alone would not bring an already visible window to the front, hence raise. The page
    // number has no influence.
    show();
    raise();
}

QPixmap ControlWindow::pagePicture(int)
{
    // One page for now: the window as it stands.
    ensurePolished();
    // Renders the widget into a pixmap, which works for a window that is not on screen; polishing
    // it first gives it its final style and fonts.
    return grab();
}

void ControlWindow::testCommand(const QString &command)
{
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // value returns an empty string past the end, so an empty command is harmless here and goes to
    // the log. For "ltcselftest out.txt" the report replaces the contents of out.txt; the path
    // ends at the first space.
    if (words.value(0) == QLatin1String("ltcselftest")) {
        QFile file(words.value(1));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(ltcSelfTest().join(QLatin1Char('\n')).toUtf8());
        return;
    }
    logEvent(LogLevel::Info, QStringLiteral("control"), QStringLiteral("Test command: %1").arg(command));
}
