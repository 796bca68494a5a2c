// What the web remote may do and see: actions by name, the studio's state,
// the sections of its "more" tab and small pictures of Program and Preview.
#include "studio/ui/links/remotearea.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/shell/mainwindow_p.h"

#include "common/smoothscale.h"
#include "studio/control/remoteparts.h"
#include "studio/control/remoteserver.h"
#include "studio/model/studiocommands.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/sound/sounddeskarea.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QtConcurrent/QtConcurrentRun>

using namespace mainwindow;

// The order of this list is a contract: remoteState publishes the channels in it, and the sound
// processing's channel select uses positions in it as its values. "master" comes first even when
// the mixer has no such row, "headphones" is left out, and a repeated key keeps its first place.
// Rows mic, headphones, mic therefore give master, mic.
QStringList mainwindow::mixerChannelKeys(const QList<QPair<QString, QString>> &mixerList)
{
    QStringList keys{QStringLiteral("master")};
    for (const auto &[key, name] : mixerList)
        if (key != QLatin1String("headphones") && !keys.contains(key))
            keys << key;
    return keys;
}

// Turns a name from a request back into the mixer's own key. Both the full key and its public id
// match, and the first hit in mixer order wins. An empty result means no such channel, which
// runRemoteAction answers with "unknown-channel".
QString mainwindow::mixerChannelNamed(const QList<QPair<QString, QString>> &mixerList, const QString &named)
{
    for (const QString &k : mixerChannelKeys(mixerList))
        if (k == named || publicCaptureId(k) == named)
            return k;
    return {};
}

RemoteArea::RemoteArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
    // The array has two slots, so Program and Preview can be encoded side by side without one
    // waiting for the other.
    m_encoder.setMaxThreadCount(int(m_remotePictures.size()));
}

void RemoteArea::connectServer(RemoteServer *server)
{
    if (!server)
        return;
    if (m_services.context)
        server->setClock(m_services.context->sharedClock());
    // These callbacks hold a bare pointer to the area, so the area must be alive whenever the
    // server calls one. They work out their answer at each call and keep nothing between calls.
    server->stateProvider = [this] { return remoteState(); };
    server->actionHandler = [this](const QString &action, const QJsonObject &body) {
        return runRemoteAction(action, body);
    };
    server->pictureProvider = [this](const QString &name) { return remotePicture(name); };
    server->languageProvider = [] { return QCoreApplication::instance()->property("uiLanguage").toString(); };
    // The hook is looked up at each request, so setNewsroomRemote may be called before or after
    // the server is connected. Until it is set, a station gets an empty object.
    server->newsroomProvider = [this](const QString &station) {
        return m_newsroomRemote.state ? m_newsroomRemote.state(station) : QJsonObject{};
    };
    connect(server, &RemoteServer::devicesChanged, this, &RemoteArea::setRemoteDeviceCount);
}

void RemoteArea::setRemoteDeviceCount(int count)
{
    // A negative count is taken as zero. On reaching zero each slot is emptied and its generation
    // moves on: a job still running then fails the generation check in encodeRemotePicture, and
    // with the encoding flag lowered the next device can start a new job at once.
    m_remoteDevices = std::max(count, 0);
    if (m_remoteDevices > 0)
        return;
    // No device is watching: keep no pictures.
    for (RemotePicture &slot : m_remotePictures)
        slot = {QImage(), QByteArray(), 0, false, slot.generation + 1};
}

void RemoteArea::keepRemotePicture(int slot, const QImage &picture)
{
    // Assigning a QImage shares its pixels, so this is cheap enough for frequent calls. Nothing is
    // encoded here; that waits until a device asks through remotePicture.
    if (m_remoteDevices > 0 && slot >= 0 && slot < int(m_remotePictures.size()))
        m_remotePictures[size_t(slot)].picture = picture;
}

namespace {

// Scaled on the calling thread alone: Qt's own smooth scale hands a large
// picture to the shared thread pool and waits for it, and with that pool
// busy with the studio's long jobs the remote's pictures stood still.
QImage remoteScaled(const QImage &picture, int width)
{
    // The height follows the picture's proportions: 1920 x 1080 at width 640 gives 360. A very
    // flat picture, such as 4000 x 2, would round to 0, so at least one row is kept. The picture
    // must not have zero width.
    const QSize size(width, std::max(1, qRound(qreal(width) * picture.height() / picture.width())));
    // An opaque picture's pixels read as premultiplied ones as they stand.
    const QImage source = picture.format() == QImage::Format_RGB32
        ? QImage(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                 QImage::Format_ARGB32_Premultiplied)
        : picture;
    // For an RGB32 picture, source borrows the pixels and does not own them, so picture has to
    // stay alive until the rows below are written.
    const SmoothScale scale(source, size);
    if (!scale.isValid())
        return picture.scaledToWidth(width, Qt::SmoothTransformation);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    scale.rows(0, size.height(), out.bits(), out.bytesPerLine());
    return out;
}

QByteArray remoteJpeg(const QImage &picture)
{
    // Pictures up to and including the limit keep their size; they are never enlarged. This runs
    // both on the caller's thread and on the encoder's threads, so it touches nothing but its
    // argument.
    const QImage small = picture.width() > RemoteArea::kRemotePictureWidth
        ? remoteScaled(picture, RemoteArea::kRemotePictureWidth)
        : picture;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPG", 70);
    return jpeg;
}

} // namespace

QByteArray RemoteArea::remotePicture(const QString &name)
{
    // The index is the slot's place in m_remotePictures, the same numbering keepRemotePicture
    // uses. Any other name gives empty bytes, as does a slot that has no picture yet.
    const int index = name == QLatin1String("program") ? 0 : name == QLatin1String("preview") ? 1 : -1;
    if (index < 0)
        return {};
    RemotePicture &slot = m_remotePictures[size_t(index)];
    if (slot.picture.isNull())
        return {};
    // However many devices ask, one JPEG per slot per interval; monotonic, so a
    // clock set back cannot keep a stale picture.
    const qint64 now = m_services.context->clock().steadyMillis();
    // The first JPEG is made within the request, since there is no older one to hand out. Later
    // ones are made in the background while the present one is returned. With madeMs at 1000, a
    // request at 1120 starts nothing and one at 1121 starts a job.
    if (slot.jpeg.isEmpty()) {
        slot.jpeg = remoteJpeg(slot.picture);
        slot.madeMs = now;
    } else if (!slot.encoding && now - slot.madeMs > kRemotePictureMs) {
        // The interval counts from the start of a job, not its end. The encoding flag keeps a slow
        // job from being joined by a second one for the same slot.
        slot.madeMs = now;
        encodeRemotePicture(index);
    }
    return slot.jpeg;
}

void RemoteArea::encodeRemotePicture(int index)
{
    RemotePicture &slot = m_remotePictures[size_t(index)];
    slot.encoding = true;
    // The picture is shared, not copied; the watcher is the area's child, so
    // nothing is delivered to an area that has gone.
    auto *watcher = new QFutureWatcher<QByteArray>(this);
    const quint64 generation = slot.generation;
    // Connected before the future is set, so the finish of even a very short job is seen.
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, index, generation] {
        RemotePicture &done = m_remotePictures[size_t(index)];
        // A different generation means the slot was emptied after this job began. Its flag is then
        // left alone too, because it may already belong to a newer job.
        if (done.generation == generation) {
            done.encoding = false;
            if (!done.picture.isNull())
                done.jpeg = watcher->result();
        }
        watcher->deleteLater();
    });
    // The job gets its own shared reference to the picture, so keepRemotePicture may replace the
    // slot's picture while the encoding runs.
    watcher->setFuture(QtConcurrent::run(&m_encoder, remoteJpeg, slot.picture));
}

// The action names are tried from top to bottom and the first match answers. An empty string means
// carried out; anything else is an error word for the remote.
QString RemoteArea::runRemoteAction(const QString &action, const QJsonObject &request)
{
    if (action == QLatin1String("preview") || action == QLatin1String("program")) {
        // A missing index, or one that is not a number, reads as -1 and is refused as a bad scene
        // instead of falling back to the first one.
        const int index = request.value(QLatin1String("index")).toInt(-1);
        if (index < 0 || index >= m_host.scenes().size())
            return QStringLiteral("bad-scene");
        if (action == QLatin1String("preview"))
            m_host.selectRow(index);
        else
            m_host.cutToRow(index);
        return {};
    }
    if (action == QLatin1String("key")) {
        const QString id = request.value(QLatin1String("id")).toString();
        QShortcut *shortcut = m_host.commandShortcuts().value(id);
        // The id must have a shortcut and also be a listed studio command, so other entries of the
        // shortcut map cannot be reached by name.
        if (!shortcut || !studioCommandIds().contains(id))
            return QStringLiteral("unknown-key");
        // Emitting the signal runs the same slots as the keyboard shortcut, so both ways lead to
        // one behaviour.
        emit shortcut->activated();
        return {};
    }
    if (action == QLatin1String("tbar")) {
        QSlider *tbar = m_host.tbar();
        if (!tbar || !tbar->isEnabled())
            return QStringLiteral("busy");
        const int value = std::clamp(request.value(QLatin1String("value")).toInt(0), 0, kTbarMax);
        {
            // The slider's own signals are held back while it is set, so the move is made once, by
            // moveTbar below, and not a second time by whatever listens to the slider.
            const QSignalBlocker block(tbar);
            tbar->setValue(value);
        }
        m_host.moveTbar(value);
        return {};
    }
    if (action == QLatin1String("fader") || action == QLatin1String("mute")) {
        // The remote knows a channel by its public id; older macros name it in full.
        const QString key = mixerChannelNamed(m_services.soundDesk->recordingChannels(),
                                              request.value(QLatin1String("key")).toString());
        if (key.isEmpty())
            return QStringLiteral("unknown-channel");
        if (action == QLatin1String("fader")) {
            // setChannelGain takes level and mute together, so the fader hands back the present
            // mute, just as the mute action hands back the present level.
            const double db = std::clamp(request.value(QLatin1String("db")).toDouble(0), kFaderMinDb, kFaderMaxDb);
            m_services.soundDesk->setChannelGain(key, db, m_services.soundDesk->channelGains().value(key).muted);
            return {};
        }
        // A channel without a stored state starts from the default gain, so muting it does not
        // shift its level. A request without "on" unmutes.
        const SoundDeskArea::ChannelState state =
            m_services.soundDesk->channelGains().value(key, SoundDeskArea::ChannelState{kDefaultGainDb, false});
        m_services.soundDesk->setChannelGain(key, state.db, request.value(QLatin1String("on")).toBool(false));
        return {};
    }
    // The PTZ cameras, the CG and playout: the windows' own remote hooks.
    if (QString answer; m_host.runToolWindowAction(action, request, &answer))
        return answer;
    // Reached only when no tool window has claimed the action, so a window's hook takes precedence
    // over this and the names that follow.
    if (action.startsWith(QLatin1String("nr."))) {
        if (!m_newsroomRemote.action)
            return QStringLiteral("unavailable");
        return m_newsroomRemote.action(request.value(QLatin1String("by")).toString(), action, request);
    }
    if (action == QLatin1String("part"))
        return remotePartAction(request);
    if (action.startsWith(QLatin1String("vcam.")))
        return m_host.runCameraAction(action, request.value(QLatin1String("value")).toInt(1));
    if (action == QLatin1String("snapshot"))
        return m_services.soundDesk->runSnapshotAction(request);
    return QStringLiteral("unknown-action");
}

QJsonObject RemoteArea::remoteState() const
{
    QJsonArray scenes;
    int program = -1;
    const QList<Scene> &all = m_host.scenes();
    const qint64 programSceneId = m_host.programSceneId();
    for (int i = 0; i < all.size(); ++i) {
        scenes.append(all[i].name);
        if (all[i].id == programSceneId)
            program = i;
    }
    // A row past the end of the list is reported as -1, the same value program has when no scene
    // carries the Program's id.
    const int previewRow = m_host.previewRow();
    const int preview = previewRow < all.size() ? previewRow : -1;

    QHash<QString, QString> names;
    const QList<QPair<QString, QString>> recordingChannels = m_services.soundDesk->recordingChannels();
    for (const auto &[key, name] : recordingChannels)
        names.insert(key, name);
    const QHash<QString, SoundDeskArea::ChannelState> gains = m_services.soundDesk->channelGains();
    const QHash<QString, float> remoteLevels = m_services.soundDesk->remoteLevels();
    QJsonArray channels;
    // Keys go out as public ids; mixerChannelNamed turns them back when a fader or mute request
    // returns.
    for (const QString &key : mixerChannelKeys(recordingChannels)) {
        const SoundDeskArea::ChannelState state = gains.value(key, SoundDeskArea::ChannelState{kDefaultGainDb, false});
        channels.append(
            QJsonObject{{QStringLiteral("key"), publicCaptureId(key)},
                        {QStringLiteral("name"),
                         key == QLatin1String("master") ? tr("Master") : names.value(key, publicCaptureId(key))},
                        {QStringLiteral("db"), state.db},
                        {QStringLiteral("muted"), state.muted},
                        {QStringLiteral("level"), double(remoteLevels.value(key, 0.0f))}});
    }
    QJsonArray keys;
    for (const StudioCommand &c : studioCommands()) {
        if (qstrcmp(c.group, kWindowsCommandGroup) == 0)
            continue;
        // A command without a button has nothing to say it is disabled, so it is reported as
        // enabled.
        const QAbstractButton *button = m_host.commandButtons().value(QLatin1String(c.id));
        keys.append(QJsonObject{{QStringLiteral("id"), QLatin1String(c.id)},
                                {QStringLiteral("label"), QCoreApplication::translate("StudioCommand", c.label)},
                                {QStringLiteral("group"), QCoreApplication::translate("StudioCommand", c.group)},
                                {QStringLiteral("enabled"), !button || button->isEnabled()}});
    }
    const QSlider *tbar = m_host.tbar();
    // Read once, so that "live" and "liveTime" in one answer agree.
    const bool live = m_host.live();
    QJsonObject state{{QStringLiteral("app"), QStringLiteral("JORV Tremola")},
                      {QStringLiteral("live"), live},
                      {QStringLiteral("liveTime"), live ? m_host.liveTimerText() : QString()},
                      {QStringLiteral("recording"), m_host.recording()},
                      {QStringLiteral("output"), m_host.outputRunning()},
                      {QStringLiteral("scenes"), scenes},
                      {QStringLiteral("program"), program},
                      {QStringLiteral("preview"), preview},
                      {QStringLiteral("transitioning"), m_host.takeRunning()},
                      {QStringLiteral("tbar"), tbar ? tbar->value() : 0},
                      {QStringLiteral("tbarEnabled"), tbar && tbar->isEnabled()},
                      {QStringLiteral("channels"), channels},
                      {QStringLiteral("keys"), keys},
                      {QStringLiteral("on"),
                       QJsonObject{{QStringLiteral("ticker"), m_host.tickerOnAir()},
                                   {QStringLiteral("title"), m_host.titleOnAir()}}},
                      {QStringLiteral("snapshots"), m_services.soundDesk->snapshotList()},
                      {QStringLiteral("parts"), remoteParts()}};
    // Called last and given the object itself, so a window can add its own fields to the finished
    // state.
    m_host.addToolWindowState(state); // the PTZ cameras, the CG and playout
    return state;
}
