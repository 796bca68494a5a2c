// The captions' area: made once the control panel has made the hub, wired
// to the recordings and the sound desk's meter tick.
#include "studio/ui/shell/mainwindow.h"

#include "studio/captions/captionhub.h"
#include "studio/captions/captionswindow.h"
#include "studio/ui/graphics/captionsarea.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/workspacearea.h"

// Builds the captions' area, gives it its window, and then feeds it from two signals' sources: the
// recordings' start and stop, and the sound desk's tick. The recordings, sound desk, workspace and
// tool windows must exist beforehand, since they are used during this call.
CaptionsArea *MainWindow::makeCaptionsArea()
{
    CaptionsArea::Host host;
    host.channels = [this] {
        QList<QPair<QString, QString>> channels;
        for (const SoundDeskArea::MixerChannel &c : m_soundDesk->mixerChannels())
            channels.append({c.key, c.name});
        return channels;
    };
    // findChild searches the window's whole object tree at this moment and gives null if no hub is
    // in it.
    auto *area = new CaptionsArea({findChild<CaptionHub *>(), m_workspace->dataHub()}, std::move(host), this);
    area->wireWindow(m_toolWindows->made<CaptionsWindow>(QStringLiteral("captions")));
    connect(m_recordings, &RecordingsArea::recordingStarted, area, &CaptionsArea::recordingStarted);
    connect(m_recordings, &RecordingsArea::recordingStopped, area, &CaptionsArea::recordingStopped);
    // Passing area as the context ends the connection when the area is destroyed, so the captured
    // pointer is not used after that. Levels are fetched anew at each tick.
    connect(m_soundDesk, &SoundDeskArea::toolsTicked, area,
            [this, area] { area->takeLevels(m_soundDesk->currentLevels()); });
    return area;
}
