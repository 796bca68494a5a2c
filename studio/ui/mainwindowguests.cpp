// The broadcast calendar's events when they fall due.
#include "studio/ui/mainwindow.h"
#include "studio/ui/sceneeditsarea.h"
#include "studio/ui/onairarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/mastercontrolwindow.h"
#include "studio/ui/toolwindowsarea.h"

#include <QDateTime>

namespace {

constexpr int kCalendarMessageMs = 60000;

} // namespace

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
            m_sceneEdits->restartSceneMedia(sceneId, true);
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
