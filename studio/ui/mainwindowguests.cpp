// The guest menu and the guest poll, the meeting's scenes, new shots of a
// drawn set, and the broadcast calendar's events when they fall due.
#include "studio/ui/mainwindow.h"
#include "studio/ui/contentarea.h"
#include "studio/ui/onairarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/engine/virtualset.h"
#include "studio/guests/pelmo.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/mastercontrolwindow.h"
#include "studio/ui/meetingstreamwindow.h"
#include "studio/ui/toolwindowsarea.h"

#include <QDateTime>
#include <QMenu>

namespace {

constexpr int kGuestSlots = 8;
constexpr int kMeetingMessageMs = 10000;
constexpr int kCalendarMessageMs = 60000;
constexpr char kMeetingStreamName[] = "zoom";

} // namespace

QMenu *MainWindow::guestMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(tr("Add a guest to the scene")), &QAction::triggered, this,
            [this] { m_content->addSourcePreset(QStringLiteral("videocall")); });
    menu->addSeparator();
    QSet<int> used;
    for (const Scene &scene : m_sceneState->scenes())
        for (const Source &s : scene.sources)
            if (s.kind == int(SourceKind::Network))
                if (const int slot = guestSlotOf(s.path))
                    used.insert(slot);
    for (int slot = 1; slot <= kGuestSlots; ++slot) {
        if (!used.contains(slot))
            continue;
        const bool connected =
            m_videoCallProvider.connected ? m_videoCallProvider.connected(slot) : Pelmo::instance().isConnected(slot);
        connect(menu->addAction(tr("Guest %1 (%2): link").arg(slot).arg(connected ? tr("connected") : tr("waiting"))),
                &QAction::triggered, this, [this, slot] { openVideoCall(slot); });
    }
    return menu;
}

void MainWindow::onMeetingStreamRequested(int port)
{
    addZoomStreamScene(port, QLatin1String(kMeetingStreamName));
}

void MainWindow::addZoomStreamScene(int port, const QString &key)
{
    // The listener waits under the key the meeting's host was given, so a
    // stream sent with another key is not taken.
    Source stream;
    stream.kind = int(SourceKind::Network);
    stream.name = QStringLiteral("Zoom live stream");
    stream.path = zoomListenerAddress(port, key);
    const qint64 sceneId = m_database->addScene(tr("Zoom meeting"));
    if (sceneId <= 0) {
        showStatus(tr("The meeting's scene could not be made."), kMeetingMessageMs);
        return;
    }
    m_database->addSource(sceneId, stream);
    m_sceneState->reloadScenes(sceneId);
    m_sceneState->refreshInputs();
    showStatus(tr("Waiting for the Zoom stream on port %1.").arg(port), kMeetingMessageMs);
}

void MainWindow::refreshGuestState()
{
    const bool active = Pelmo::instance().anyGuest();
    if (active == m_guestActive)
        return;
    m_guestActive = active;
    m_soundDesk->updateAudioActivity();
}

QString shotBaseName(const QList<Scene> &scenes, const VirtualSet &set, const QString &fallback)
{
    for (const Scene &scene : scenes) {
        const auto first = std::find_if(scene.sources.begin(), scene.sources.end(),
                                        [](const Source &s) { return s.kind == int(SourceKind::VirtualStudio); });
        if (first == scene.sources.end() || VirtualSet::fromJson(first->path).studio != set.studio)
            continue;
        const qsizetype cut = scene.name.lastIndexOf(QStringLiteral(" - "));
        return cut > 0 ? scene.name.left(cut) : scene.name;
    }
    return fallback;
}

qint64 MainWindow::onAddShotRequested(const VirtualSet &set, const QString &camera, const QString &key, int shot)
{
    const qint64 id =
        addVirtualStudioShot(shotBaseName(m_sceneState->scenes(), set, tr("Studio")), set, camera, key, shot);
    if (id > 0)
        m_sceneState->reloadScenes(id);
    return id;
}

void MainWindow::runCalendarEvent(const CalendarEvent &event)
{
    if (auto *master = m_toolWindows->made<MasterControlWindow>(QStringLiteral("masterControl")))
        master->addLogEntry(tr("Calendar: %1").arg(event.text));
    const StreamEncoder::State air = m_onAir->airState();
    switch (event.kind) {
    case CalendarEvent::Kind::GoLive:
        if (air != StreamEncoder::Connecting && air != StreamEncoder::Live)
            m_onAir->goLive();
        break;
    case CalendarEvent::Kind::EndBroadcast:
        if (air != StreamEncoder::Idle && air != StreamEncoder::Failed)
            m_onAir->markStopping();
        break;
    case CalendarEvent::Kind::SceneOnAir: {
        const qint64 sceneId = event.value.toLongLong();
        if (sceneId > 0 && sceneId != m_sceneState->programSceneId()
            && std::any_of(m_sceneState->scenes().cbegin(), m_sceneState->scenes().cend(),
                           [sceneId](const Scene &s) { return s.id == sceneId; }))
            restartSceneMedia(sceneId, true);
        break;
    }
    case CalendarEvent::Kind::StartRecording:
        if (!m_recordings->recording())
            m_recordings->startRecording();
        break;
    case CalendarEvent::Kind::StopRecording:
        m_recordings->stopRecording();
        break;
    case CalendarEvent::Kind::PlayIntro:
    case CalendarEvent::Kind::StartPlaylist:
    case CalendarEvent::Kind::StopPlaylist:
        // Run by the intro and playlist windows when they take their events.
        emit calendarEventForwarded(event.kind, event.value);
        break;
    case CalendarEvent::Kind::Reminder:
        break;
    }
    QString text = event.text;
    if (!event.note.isEmpty())
        text += QStringLiteral(" (%1)").arg(event.note);
    showStatus(tr("Calendar, %1: %2").arg(m_context->clock().localNow().toString(QStringLiteral("HH:mm")), text),
               kCalendarMessageMs);
}
