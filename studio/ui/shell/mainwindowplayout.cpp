// The playout window's side of the main window: the hub's video sources as
// its hooks, and its clip over Program.
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/sources/capturehub.h"
#include "studio/ui/content/playoutwindow.h"

void MainWindow::wirePlayout(PlayoutWindow *window)
{
    m_playoutWindow = window;
    PlayoutPlayer::VideoHooks hooks;
    // The hub is read at each call: the window may be built before it.
    hooks.videoState = [this](const QString &id) {
        if (!m_hub)
            return PlayoutPlayer::VideoState{};
        const VideoPlayState s = m_hub->videoState(id);
        return PlayoutPlayer::VideoState{s.present, s.playing, s.position, s.duration, s.end};
    };
    hooks.playVideo = [this](const QString &id) {
        if (m_hub)
            m_hub->playVideo(id);
    };
    hooks.pauseVideo = [this](const QString &id) {
        if (m_hub)
            m_hub->pauseVideo(id);
    };
    hooks.seekVideo = [this](const QString &id, qint64 ms) {
        if (m_hub)
            m_hub->seekVideo(id, ms);
    };
    hooks.setVideoLoop = [this](const QString &id, bool loop) {
        if (m_hub)
            m_hub->setVideoLoop(id, loop);
    };
    window->setHooks(std::move(hooks));
    connect(&window->player(), &PlayoutPlayer::asRun, this, &MainWindow::addAsRunEntry);
    connect(window, &PlayoutWindow::changed, this, [this] {
        m_overlays->rebuildOverlay();
        m_sceneState->refreshInputs();
    });
}
