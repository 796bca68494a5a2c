// The master control view's providers, and the programme overlay's area
// wired to the shell.
#include "studio/ui/mainwindow.h"
#include "studio/ui/onairarea.h"
#include "studio/ui/overlaysarea.h"

#include "studio/engine/ui/livewindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/graphicsarea.h"
#include "studio/ui/mastercontrolwindow.h"
#include "studio/ui/schedulewindow.h"

#include <QListWidget>
#include <QPushButton>

// Joins two parts of the studio to this window's state through structs of lambdas.
// wireMasterControl fills the providers from which master control reads scenes, air state and the
// next event, and the two through which it changes scenes; makeOverlaysArea fills the host that
// the overlays area calls back into. The lambdas capture this and read the members when they run,
// so a window made later is still found, and none of them may be called once the MainWindow is
// gone.
void MainWindow::wireMasterControl(MasterControlWindow *window)
{
    m_masterControl = window;
    MasterControlWindow::Providers p;
    p.sceneList = [this] {
        QList<MasterControlWindow::SceneItem> items;
        for (const Scene &s : m_sceneState->scenes())
            items.append({s.id, s.name});
        return items;
    };
    p.programSceneId = [this] {
        const Scene *s = m_sceneState->programScene();
        // With no scene on air the id is 0, which stands for none; Preview below follows the same
        // rule.
        return s ? s->id : qint64(0);
    };
    p.previewSceneId = [this] {
        const Scene *s = m_sceneState->selectedScene();
        return s ? s->id : qint64(0);
    };
    p.isLive = [this] { return m_onAir->airState() == StreamEncoder::Live; };
    p.isRecording = [this] { return m_recordings->recording(); };
    p.airTime = [this] { return m_onAir->airState() == StreamEncoder::Live ? m_onAir->liveTimerText() : QString(); };
    // The calendar is wired after master control is made: looked up on each refresh.
    p.nextEvent = [this](QDateTime *when, QString *text) {
        // m_schedule wins when it is set, otherwise a calendar among this window's children is
        // used. With neither, the result is false and when and text stay untouched.
        const ScheduleWindow *calendar = m_schedule ? m_schedule : findChild<ScheduleWindow *>();
        return calendar && calendar->nextEvent(when, text);
    };
    // Goes through the selection of the rundown list, while putOnAir calls the scene state
    // directly. Both take a row, not the scene id that the providers above return.
    p.putInPreview = [this](int row) { m_rundown->setCurrentRow(row); };
    p.putOnAir = [this](int row) { m_sceneState->cutToRow(row); };
    window->setProviders(std::move(p));
    window->setClock(m_context->sharedClock());
    window->setStatusSink([this](const QString &text) { showStatus(text, 8000); });
}

OverlaysArea *MainWindow::makeOverlaysArea()
{
    OverlaysArea::Host host;
    host.addGraphics = [this](OverlayInputs *in) {
        m_graphics->fillOverlayInputs(*in);
    };
    host.subtitlesPanel = [this] { return m_graphics->titlesWindow() ? m_graphics->titlesWindow()->subtitlesPanel() : nullptr; };
    host.playoutWindow = [this] { return m_playoutWindow; };
    host.tickerWindow = [this] { return m_graphics->tickerWindow(); };
    // Found by object name, so renaming the button makes this return null.
    host.tickerKey = [this] { return findChild<QPushButton *>(QStringLiteral("tickerKey")); };
    host.publishTables = [this] { m_sceneState->publishCompositorTables(); };
    host.refreshMonitorItems = [this] { refreshMonitorItems(); };
    host.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    host.openFile = [this](const QString &title, const QString &filter) { return askOpenFile(title, filter); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    // Both flags go into the record before the save, so one save carries the pair.
    host.storeClockFlags = [this](bool onAir, bool date) {
        m_settingsArea->record().clockOnAir = onAir;
        m_settingsArea->record().clockDate = date;
        m_settingsArea->saveSettings();
    };
    host.showSettings = [this] {
        if (m_liveWindow)
            m_liveWindow->setSettings(m_settingsArea->settings());
    };
    return new OverlaysArea({this, m_context.get(), m_database, m_engine}, std::move(host), this);
}
