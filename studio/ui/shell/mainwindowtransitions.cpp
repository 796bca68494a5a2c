// The transitions panel wired to the window: the takes it asks for, the
// sound that follows them and the clocks it shows.
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/settingsarea.h"

#include "studio/app/database.h"
#include "studio/model/studiocontext.h"

TransitionsArea *MainWindow::makeTransitionsArea()
{
    TransitionsArea::Host host;
    host.selectedScene = [this] { return m_sceneState->selectedScene(); };
    host.programSceneId = [this] { return m_sceneState->programSceneId(); };
    host.takeRunning = [this] { return m_sceneState->takeRunning(); };
    host.canTake = [this](const QString &transition) { return m_sceneState->canTake(transition); };
    host.takeWithTransition = [this](int kind, int durationMs, int stingerSlot) {
        return m_sceneState->takeWithTransition(kind, durationMs, stingerSlot);
    };
    host.cutToProgram = [this] { return m_sceneState->cutToProgram(); };
    // The sound of a source that enters or leaves with the take fades with it.
    host.followTakeSound = [this](double audioMix) { m_sceneState->fadeTakeSound(audioMix); };
    host.saveSettings = [this] { m_settingsArea->saveSettings(); };
    host.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    host.airClockRunning = [this] { return m_onAir->airClockRunning(); };
    host.liveTimerText = [this] { return m_onAir->liveTimerText(); };
    host.airInfo = [this] { return m_header->airInfo(); };
    return new TransitionsArea({m_context.get(), m_database, m_engine, this}, std::move(host), this);
}
