// What the web remote may do and see: actions by name, the studio's state
// and small pictures of Program and Preview.
#include "studio/ui/mainwindow.h"
#include "studio/ui/transitionsarea.h"
#include "studio/ui/overlaysarea.h"
#include "studio/ui/onairarea.h"
#include "studio/ui/mainwindow_p.h"

#include "studio/audio/audiocapture.h"
#include "studio/control/controlwindow.h"
#include "studio/control/remoteparts.h"
#include "studio/control/remoteserver.h"
#include "studio/engine/liveengine.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocommands.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/audioconsole.h"
#include "studio/ui/audiomixerpanel.h"
#include "studio/ui/graphicsarea.h"
#include "studio/ui/macrosarea.h"
#include "studio/ui/outputswindow.h"
#include "studio/ui/toolwindowsarea.h"
#include "studio/ui/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTimer>

using namespace mainwindow;

// Builds the one list of mixer channels the remote knows: "master" first, then the mixer's own
// order, without "headphones" and without repeats. remoteState publishes these keys and
// runRemoteAction accepts only these, so a change here alters both what is shown and what may be
// changed. For example mic, headphones, mic gives master, mic.
QStringList mainwindow::mixerChannelKeys(const QList<QPair<QString, QString>> &mixerList)
{
    QStringList keys{QStringLiteral("master")};
    for (const auto &[key, name] : mixerList)
        if (key != QLatin1String("headphones") && !keys.contains(key))
            keys << key;
    return keys;
}

// Gives the remote server its callbacks into this window. With no control window or no server
// nothing is connected. The callbacks hold a bare this, so the server must not call them once the
// window is gone.
void MainWindow::connectRemote()
{
    RemoteServer *server = m_controlWindow ? m_controlWindow->remoteServer() : nullptr;
    if (!server)
        return;
    server->stateProvider = [this] { return remoteState(); };
    server->actionHandler = [this](const QString &action, const QJsonObject &body) {
        return runRemoteAction(action, body);
    };
    server->pictureProvider = [this](const QString &name) { return remotePicture(name); };
    server->languageProvider = [] { return QCoreApplication::instance()->property("uiLanguage").toString(); };
    // The newsroom hook is looked up on each call, not here, so it may be set after this method
    // has run. Until then the answer is an empty object.
    server->newsroomProvider = [this](const QString &station) {
        return m_newsroomRemote.state ? m_newsroomRemote.state(station) : QJsonObject{};
    };
    connect(server, &RemoteServer::devicesChanged, this, &MainWindow::setRemoteDeviceCount);
}

// Turns the keeping of pictures on and off. A count below zero is taken as zero; at zero both
// slots are emptied, JPEG included, and keepRemotePicture ignores new pictures until a device is
// back.
void MainWindow::setRemoteDeviceCount(int count)
{
    m_remoteDevices = std::max(count, 0);
    if (m_remoteDevices > 0)
        return;
    // No device is watching: keep no pictures.
    for (RemotePicture &slot : m_remotePictures)
        slot = {};
}

// Stores the latest picture only; scaling and JPEG work wait until a device asks in remotePicture.
// Slot 0 is Program and slot 1 is Preview, as remotePicture maps the names. The old JPEG is left
// in place, so it is still served until its interval is over.
void MainWindow::keepRemotePicture(int slot, const QImage &picture)
{
    if (m_remoteDevices > 0 && slot >= 0 && slot < int(m_remotePictures.size()))
        m_remotePictures[size_t(slot)].picture = picture;
}

// Answers with the JPEG of Program or Preview, made on demand and then shared by later requests.
// An unknown name, or a slot that has no picture yet, gives an empty array.
QByteArray MainWindow::remotePicture(const QString &name)
{
    const int index = name == QLatin1String("program") ? 0 : name == QLatin1String("preview") ? 1 : -1;
    if (index < 0)
        return {};
    RemotePicture &slot = m_remotePictures[size_t(index)];
    if (slot.picture.isNull())
        return {};
    // However many devices ask, one JPEG per slot per interval; monotonic, so a
    // clock set back cannot keep a stale picture.
    const qint64 now = m_context->clock().steadyMillis();
    // An empty JPEG means the first request or one after the slot was reset; madeMs says nothing
    // then, so the emptiness is tested first.
    if (slot.jpeg.isEmpty() || now - slot.madeMs > kRemotePictureMs) {
        // Only wider pictures are scaled, with their proportions kept; a small one is sent as it
        // is and never enlarged.
        const QImage small = slot.picture.width() > kRemotePictureWidth
            ? slot.picture.scaledToWidth(kRemotePictureWidth, Qt::SmoothTransformation)
            : slot.picture;
        // QBuffer opened with WriteOnly writes over the bytes already there and does not shorten
        // the array. Without the clear, a new JPEG shorter than the last would keep the old one's
        // tail. If nothing can be saved the array stays empty, and the next request tries again.
        slot.jpeg.clear();
        QBuffer buffer(&slot.jpeg);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "JPG", 70);
        slot.madeMs = now;
    }
    return slot.jpeg;
}

// Runs one action by name and returns an empty string or a short error code. The fixed names are
// tested first, then the tool windows' hooks, then the prefixed names and the rest, so a fixed
// name wins over a hook that knows the same one.
QString MainWindow::runRemoteAction(const QString &action, const QJsonObject &request)
{
    if (action == QLatin1String("preview") || action == QLatin1String("program")) {
        // A missing index, or one that is not a number, reads as -1 and is refused as bad-scene. A
        // default of 0 would put the first scene on air instead.
        const int index = request.value(QLatin1String("index")).toInt(-1);
        if (index < 0 || index >= m_sceneState->scenes().size())
            return QStringLiteral("bad-scene");
        if (action == QLatin1String("preview"))
            m_sceneState->selectRow(index);
        else
            m_sceneState->cutToRow(index);
        return {};
    }
    if (action == QLatin1String("key")) {
        const QString id = request.value(QLatin1String("id")).toString();
        QShortcut *shortcut = m_commandShortcuts.value(id);
        // The id must have a shortcut and also be a studio command; either one missing refuses the
        // request.
        if (!shortcut || !studioCommandIds().contains(id))
            return QStringLiteral("unknown-key");
        // Emitting the shortcut's own signal runs whatever is connected to the key on the
        // keyboard, so both ways in share one path.
        emit shortcut->activated();
        return {};
    }
    if (action == QLatin1String("tbar")) {
        QSlider *tbar = m_transitions->tbar();
        // A missing or disabled T-bar cannot be moved from here either; the remote is told it is
        // busy.
        if (!tbar || !tbar->isEnabled())
            return QStringLiteral("busy");
        const int value = std::clamp(request.value(QLatin1String("value")).toInt(0), 0, kTbarMax);
        {
            // With the slider's signals blocked, setting its value does not reach its own
            // handlers. The transition is then moved once, by the moveTbar call below.
            const QSignalBlocker block(tbar);
            tbar->setValue(value);
        }
        m_transitions->moveTbar(value);
        return {};
    }
    if (action == QLatin1String("fader") || action == QLatin1String("mute")) {
        const QString key = request.value(QLatin1String("key")).toString();
        if (!mixerChannelKeys(m_soundDesk->recordingChannels()).contains(key))
            return QStringLiteral("unknown-channel");
        if (action == QLatin1String("fader")) {
            // A missing level reads as 0 dB, and any level is held between kFaderMinDb and
            // kFaderMaxDb.
            const double db = std::clamp(request.value(QLatin1String("db")).toDouble(0), kFaderMinDb, kFaderMaxDb);
            // Gain and mute are set in one call, so the current mute state is read and passed
            // back; a fader move must not unmute a channel.
            m_soundDesk->setChannelGain(key, db, m_soundDesk->channelGains().value(key).muted);
            return {};
        }
        // A channel with no stored state yet counts as kDefaultGainDb and not muted, the same
        // fallback remoteState shows.
        const SoundDeskArea::ChannelState state =
            m_soundDesk->channelGains().value(key, SoundDeskArea::ChannelState{kDefaultGainDb, false});
        // "on" is the wanted mute state and not a toggle, so a request sent twice ends in the same
        // state. A missing "on" reads as false.
        m_soundDesk->setDeskChannel(key, state.db, request.value(QLatin1String("on")).toBool(false));
        return {};
    }
    // The PTZ cameras, the CG and playout: the windows' own remote hooks.
    if (QString answer; m_toolWindows->runRemoteAction(action, request, &answer))
        return answer;
    // The newsroom hook gets the full name, "nr." included, with the "by" text ahead of it. Before
    // the hook is set, every such action is answered with unavailable.
    if (action.startsWith(QLatin1String("nr."))) {
        if (!m_newsroomRemote.action)
            return QStringLiteral("unavailable");
        return m_newsroomRemote.action(request.value(QLatin1String("by")).toString(), action, request);
    }
    if (action == QLatin1String("part"))
        return remotePartAction(request);
    // A camera action without a value runs with 1.
    if (action.startsWith(QLatin1String("vcam.")))
        return runCameraAction(action, request.value(QLatin1String("value")).toInt(1));
    if (action == QLatin1String("snapshot"))
        return m_soundDesk->runSnapshotAction(request);
    return QStringLiteral("unknown-action");
}

// Builds the whole state afresh on each call and changes nothing. The program and preview numbers
// are positions in the scenes array, and the preview and program actions take that same index
// back.
QJsonObject MainWindow::remoteState() const
{
    QJsonArray scenes;
    // Stays -1 when no scene in the list has the Program id.
    int program = -1;
    for (int i = 0; i < m_sceneState->scenes().size(); ++i) {
        scenes.append(m_sceneState->scenes()[i].name);
        if (m_sceneState->scenes()[i].id == m_sceneState->programSceneId())
            program = i;
    }
    // No current row is already -1 and passes through; a row past the end of the scene list is
    // turned into -1 too, so the remote never gets an index without a scene.
    const int preview = m_rundown->currentRow() < m_sceneState->scenes().size() ? m_rundown->currentRow() : -1;

    QHash<QString, QString> names;
    const QList<QPair<QString, QString>> recordingChannels = m_soundDesk->recordingChannels();
    for (const auto &[key, name] : recordingChannels)
        names.insert(key, name);
    const QHash<QString, SoundDeskArea::ChannelState> gains = m_soundDesk->channelGains();
    const QHash<QString, float> remoteLevels = m_soundDesk->remoteLevels();
    QJsonArray channels;
    // Goes by the same keys the fader and mute actions accept. A channel without a stored state,
    // level or name falls back to the default gain, silence and its own key.
    for (const QString &key : mixerChannelKeys(recordingChannels)) {
        const SoundDeskArea::ChannelState state = gains.value(key, SoundDeskArea::ChannelState{kDefaultGainDb, false});
        channels.append(
            QJsonObject{{QStringLiteral("key"), key},
                        {QStringLiteral("name"), key == QLatin1String("master") ? tr("Master") : names.value(key, key)},
                        {QStringLiteral("db"), state.db},
                        {QStringLiteral("muted"), state.muted},
                        {QStringLiteral("level"), double(remoteLevels.value(key, 0.0f))}});
    }
    QJsonArray keys;
    for (const StudioCommand &c : studioCommands()) {
        // Commands that belong to windows are not offered as remote keys. The groups are C
        // strings, so their text is compared; == would compare addresses.
        if (qstrcmp(c.group, kWindowsCommandGroup) == 0)
            continue;
        // A command without a button has nothing that could disable it, so it is reported as
        // enabled.
        const QAbstractButton *button = m_commandButtons.value(QLatin1String(c.id));
        keys.append(QJsonObject{{QStringLiteral("id"), QLatin1String(c.id)},
                                {QStringLiteral("label"), QCoreApplication::translate("StudioCommand", c.label)},
                                {QStringLiteral("group"), QCoreApplication::translate("StudioCommand", c.group)},
                                {QStringLiteral("enabled"), !button || button->isEnabled()}});
    }
    // The titles window may not exist; the title then counts as off.
    const TitlesWindow *titles = m_graphics->titlesWindow();
    const bool live = m_onAir->airState() == StreamEncoder::Live;
    QJsonObject state{{QStringLiteral("app"), QStringLiteral("JORV Tremola")},
                      {QStringLiteral("live"), live},
                      {QStringLiteral("liveTime"), live ? m_onAir->liveTimerText() : QString()},
                      {QStringLiteral("recording"), m_recordings->recording()},
                      {QStringLiteral("output"), m_outputWindow && m_outputWindow->isRunning()},
                      {QStringLiteral("scenes"), scenes},
                      {QStringLiteral("program"), program},
                      {QStringLiteral("preview"), preview},
                      {QStringLiteral("transitioning"), m_sceneState->takeRunning()},
                      {QStringLiteral("tbar"), m_transitions->tbar() ? m_transitions->tbar()->value() : 0},
                      {QStringLiteral("tbarEnabled"), m_transitions->tbar() && m_transitions->tbar()->isEnabled()},
                      {QStringLiteral("channels"), channels},
                      {QStringLiteral("keys"), keys},
                      {QStringLiteral("on"),
                       QJsonObject{{QStringLiteral("ticker"), m_overlays->ticker().visible},
                                   {QStringLiteral("title"), titles && titles->titleSource().visible}}},
                      {QStringLiteral("snapshots"), m_soundDesk->snapshotList()},
                      {QStringLiteral("parts"), remoteParts()}};
    m_toolWindows->addRemoteState(state); // the PTZ cameras, the CG and playout
    return state;
}

// -- remote parts --

// One section of the "more" tab: its controls (none: the part is left out)
// and what a use of one of them does. A section joins with one row below.
struct MainWindow::RemotePartKind
{
    // Sent to the remote with the part and matched against "section" when a control is used. It
    // has to be unique, as remotePartAction stops at the first match.
    const char *id;
    const char *owner;
    const char *title; // translated in the main window's context
    // No value leaves the part out altogether; an empty array still shows the part, without
    // controls.
    std::optional<QJsonArray> (MainWindow::*items)() const;
    // Gets the id of the used control and its value. Both parts below work with the id alone.
    QString (MainWindow::*act)(const QString &control, const QJsonValue &value);
};

// The list is built once, so it holds the titles untranslated; QT_TR_NOOP only marks them for the
// translators and remoteParts calls tr() each time. The order here is the order of the parts in
// the state.
const QList<MainWindow::RemotePartKind> &MainWindow::remotePartKinds()
{
    static const QList<RemotePartKind> kinds = {
        {"screens", "replay", QT_TR_NOOP("Screens"), &MainWindow::screensPartItems, &MainWindow::screensPartAction},
        {"macros", "director", QT_TR_NOOP("Macros"), &MainWindow::macrosPartItems, &MainWindow::macrosPartAction},
    };
    return kinds;
}

QJsonArray MainWindow::remoteParts() const
{
    QJsonArray parts;
    for (const RemotePartKind &kind : remotePartKinds())
        if (const std::optional<QJsonArray> items = (this->*kind.items)())
            parts.append(remotePart(QLatin1String(kind.id), QLatin1String(kind.owner), tr(kind.title), *items));
    return parts;
}

// Finds the part by its section name and leaves the rest to that part's own function. Only an
// unknown section gives an error here; the two parts answer an unknown control with an empty
// string.
QString MainWindow::remotePartAction(const QJsonObject &request)
{
    const QString section = request.value(QLatin1String("section")).toString();
    for (const RemotePartKind &kind : remotePartKinds())
        if (section == QLatin1String(kind.id))
            return (this->*kind.act)(request.value(QLatin1String("id")).toString(),
                                     request.value(QLatin1String("value")));
    return QStringLiteral("unknown-part");
}

std::optional<QJsonArray> MainWindow::screensPartItems() const
{
    QJsonArray items;
    // Both keys are read by position, 0 for screen2 and 1 for screen3, so the pair is offered only
    // when both exist. screensPartAction makes the same test before it uses them.
    if (m_workspace->screenKeys().size() >= 2) {
        items.append(remoteKey(QStringLiteral("screen2"), tr("SCREEN 2 (MULTIVIEW)"),
                               m_workspace->screenKeys()[0]->isChecked(), RemoteKeyColour::Green));
        items.append(remoteKey(QStringLiteral("screen3"), tr("SCREEN 3"), m_workspace->screenKeys()[1]->isChecked(),
                               RemoteKeyColour::Green));
    }
    if (m_workspace->workspaceWindow())
        items.append(remoteKey(QStringLiteral("workspace"), tr("WORKSPACE"),
                               m_workspace->workspaceWindow()->isVisible(), RemoteKeyColour::Green));
    return items; // shown even without keys
}

QString MainWindow::screensPartAction(const QString &id, const QJsonValue &)
{
    // click() acts like a press on the real key: it toggles a checkable key, runs its handlers and
    // does nothing while the key is disabled.
    if ((id == QLatin1String("screen2") || id == QLatin1String("screen3")) && m_workspace->screenKeys().size() >= 2) {
        m_workspace->screenKeys()[id == QLatin1String("screen2") ? 0 : 1]->click(); // switches that screen on or off
    } else if (id == QLatin1String("workspace") && m_workspace->workspaceWindow()) {
        if (m_workspace->workspaceWindow()->isVisible())
            m_workspace->workspaceWindow()->hide();
        else
            openToolWindow(m_workspace->workspaceWindow());
    }
    return {};
}

// Offers one key per macro, named by its position: the first is m0, the third m2. The key is lit
// while that position is among the running macros. With no macros the part is left out, stop key
// included.
std::optional<QJsonArray> MainWindow::macrosPartItems() const
{
    const QList<Macro> all = m_macros->macros();
    if (all.isEmpty())
        return std::nullopt;
    QJsonArray items;
    for (qsizetype j = 0; j < all.size(); ++j)
        items.append(remoteKey(QStringLiteral("m%1").arg(j), all[j].name.toUpper(),
                               m_macros->runningMacros().contains(int(j)), RemoteKeyColour::Red));
    items.append(remoteKey(QStringLiteral("stop"), tr("STOP ALL MACROS"), false, RemoteKeyColour::Brass));
    return items;
}

QString MainWindow::macrosPartAction(const QString &id, const QJsonValue &)
{
    if (id == QLatin1String("stop"))
        m_macros->stopMacros();
    else if (id.startsWith(QLatin1Char('m')))
        m_macros->runMacro(id.mid(1).toInt()); // not a number reads as 0
    return {};
}
