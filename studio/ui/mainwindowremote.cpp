// What the web remote may do and see: actions by name, the studio's state
// and small pictures of Program and Preview.
#include "studio/ui/mainwindow.h"
#include "studio/ui/mainwindow_p.h"

#include "studio/audio/audiocapture.h"
#include "studio/engine/liveengine.h"
#include "studio/graphics/cgwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocommands.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/audioconsole.h"
#include "studio/ui/audiomixerpanel.h"
#include "studio/ui/outputswindow.h"
#include "studio/ui/playoutwindow.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QListWidget>
#include <QShortcut>
#include <QSlider>
#include <QTimer>

using namespace mainwindow;

QStringList mainwindow::mixerChannelKeys(const AudioCapture &audio)
{
    QStringList keys{QStringLiteral("master")};
    for (const QString &key : audio.channelIds())
        if (key != QLatin1String("headphones") && !keys.contains(key))
            keys << key;
    return keys;
}

void MainWindow::setRemoteDeviceCount(int count)
{
    m_remoteDevices = std::max(count, 0);
    if (m_remoteDevices > 0)
        return;
    // No device is watching: keep no pictures.
    for (RemotePicture &slot : m_remotePictures)
        slot = {};
}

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
    if (slot.jpeg.isEmpty() || now - slot.madeMs > kRemotePictureMs) {
        const QImage small = slot.picture.width() > kRemotePictureWidth
            ? slot.picture.scaledToWidth(kRemotePictureWidth, Qt::SmoothTransformation)
            : slot.picture;
        slot.jpeg.clear();
        QBuffer buffer(&slot.jpeg);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "JPG", 70);
        slot.madeMs = now;
    }
    return slot.jpeg;
}

QString MainWindow::runRemoteAction(const QString &action, const QJsonObject &request)
{
    if (action == QLatin1String("preview") || action == QLatin1String("program")) {
        const int index = request.value(QLatin1String("index")).toInt(-1);
        if (index < 0 || index >= m_scenes.size())
            return QStringLiteral("bad-scene");
        if (action == QLatin1String("preview"))
            selectRow(index);
        else
            cutToRow(index);
        return {};
    }
    if (action == QLatin1String("key")) {
        const QString id = request.value(QLatin1String("id")).toString();
        QShortcut *shortcut = m_commandShortcuts.value(id);
        if (!shortcut || !studioCommandIds().contains(id))
            return QStringLiteral("unknown-key");
        emit shortcut->activated();
        return {};
    }
    if (action == QLatin1String("tbar")) {
        if (!m_panel.tbar || !m_panel.tbar->isEnabled())
            return QStringLiteral("busy");
        const int value = std::clamp(request.value(QLatin1String("value")).toInt(0), 0, kTbarMax);
        {
            const QSignalBlocker block(m_panel.tbar);
            m_panel.tbar->setValue(value);
        }
        moveTbar(value);
        return {};
    }
    if (action == QLatin1String("fader") || action == QLatin1String("mute")) {
        const QString key = request.value(QLatin1String("key")).toString();
        if (!mixerChannelKeys(*m_audio).contains(key))
            return QStringLiteral("unknown-channel");
        if (action == QLatin1String("fader")) {
            const double db = std::clamp(request.value(QLatin1String("db")).toDouble(0), kFaderMinDb, kFaderMaxDb);
            setChannelGain(key, db, m_channelGains.value(key).muted);
            return {};
        }
        ChannelState state = m_channelGains.value(key, ChannelState{kDefaultGainDb, false});
        state.muted = request.value(QLatin1String("on")).toBool(false);
        m_channelGains.insert(key, state);
        m_audio->setGain(key, state.db, state.muted);
        m_mixerPanel->setChannel(key, state.db, state.muted);
        m_console->setChannel(key, state.db, state.muted);
        requestSave();
        return {};
    }
    if (action.startsWith(QLatin1String("cg."))) {
        return m_cgWindow ? m_cgWindow->runAction(action, request) : QStringLiteral("unavailable");
    }
    if (action.startsWith(QLatin1String("po.")))
        return m_playoutWindow ? m_playoutWindow->runAction(action, request) : QStringLiteral("unavailable");
    if (action.startsWith(QLatin1String("vcam.")))
        return runCameraAction(action, request.value(QLatin1String("value")).toInt(1));
    if (action == QLatin1String("snapshot"))
        return runSnapshotAction(request);
    return QStringLiteral("unknown-action");
}

QJsonObject MainWindow::remoteState() const
{
    QJsonArray scenes;
    int program = -1;
    for (int i = 0; i < m_scenes.size(); ++i) {
        scenes.append(m_scenes[i].name);
        if (m_scenes[i].id == m_programSceneId)
            program = i;
    }
    const int preview = m_rundown->currentRow() < m_scenes.size() ? m_rundown->currentRow() : -1;

    QJsonArray channels;
    for (const QString &key : mixerChannelKeys(*m_audio)) {
        const ChannelState state = m_channelGains.value(key, ChannelState{kDefaultGainDb, false});
        channels.append(QJsonObject{{QStringLiteral("key"), key},
                                    {QStringLiteral("name"), key == QLatin1String("master") ? tr("Master") : key},
                                    {QStringLiteral("db"), state.db},
                                    {QStringLiteral("muted"), state.muted},
                                    // The meters keep no decaying remote level yet.
                                    {QStringLiteral("level"), 0}});
    }
    QJsonArray keys;
    for (const StudioCommand &c : studioCommands()) {
        if (qstrcmp(c.group, kWindowsCommandGroup) == 0)
            continue;
        const QAbstractButton *button = m_commandButtons.value(QLatin1String(c.id));
        keys.append(QJsonObject{{QStringLiteral("id"), QLatin1String(c.id)},
                                {QStringLiteral("label"), QCoreApplication::translate("StudioCommand", c.label)},
                                {QStringLiteral("group"), QCoreApplication::translate("StudioCommand", c.group)},
                                {QStringLiteral("enabled"), !button || button->isEnabled()}});
    }
    const TitlesWindow *titles = m_titlesWindow;
    const CgWindow *cg = m_cgWindow;
    const bool live = m_airState == StreamEncoder::Live;
    return {{QStringLiteral("app"), QStringLiteral("JORV Tremola")},
            {QStringLiteral("live"), live},
            {QStringLiteral("liveTime"), live ? liveTimerText() : QString()},
            {QStringLiteral("recording"), recording()},
            {QStringLiteral("output"), m_outputWindow && m_outputWindow->isRunning()},
            {QStringLiteral("scenes"), scenes},
            {QStringLiteral("program"), program},
            {QStringLiteral("preview"), preview},
            {QStringLiteral("transitioning"), m_transitionRunning},
            {QStringLiteral("tbar"), m_panel.tbar ? m_panel.tbar->value() : 0},
            {QStringLiteral("tbarEnabled"), m_panel.tbar && m_panel.tbar->isEnabled()},
            {QStringLiteral("channels"), channels},
            {QStringLiteral("keys"), keys},
            {QStringLiteral("on"),
             QJsonObject{{QStringLiteral("ticker"), m_ticker.visible},
                         {QStringLiteral("title"), titles && titles->titleSource().visible}}},
            {QStringLiteral("ptz"), QJsonObject{}},
            {QStringLiteral("cg"), cg ? cg->remoteState() : QJsonObject{}},
            {QStringLiteral("playout"), m_playoutWindow ? m_playoutWindow->remoteState() : QJsonObject{}},
            {QStringLiteral("snapshots"), snapshotList()},
            {QStringLiteral("parts"), QJsonArray{}}};
}
