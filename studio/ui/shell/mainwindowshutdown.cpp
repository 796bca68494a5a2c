// Closing wired to the areas whose state it asks about and whose parts it stops.
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/shutdownarea.h"

#include "studio/ui/control/custompanels.h"
#include "studio/engine/scenesender.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/scenes/sourceseditstore.h"
#include "studio/ui/workspace/restartarea.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/updatesarea.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QCloseEvent>

// The body runs before the members and child objects are destroyed, so the shutdown area can still
// reach the other areas through the callbacks given to it in makeShutdownArea().
MainWindow::~MainWindow()
{
    m_shutdown->shutDown();
    // The pages' sound is fed from the sound server's thread into the mixer,
    // which, made first, is deleted before the hub: the feed ends here.
    m_hub->setPageSoundSources({});
}

// Only decides whether the window may close; the "quit" command's close() arrives here too. An
// ignored event leaves the window open. The shutdown itself is called from the destructor.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_shutdown->allowClose())
        event->accept();
    else
        event->ignore();
}

// Gives the shutdown area callbacks in place of the areas themselves. Each one reads its member
// when called, so an area made or replaced later is still the one reached.
ShutdownArea *MainWindow::makeShutdownArea()
{
    ShutdownArea::Host host;
    host.live = [this] { return m_onAir->airState() == StreamEncoder::Live; };
    // Not the opposite of live: in a state other than Live, Idle or Failed, both answer false.
    host.airIdle = [this] {
        return m_onAir->airState() == StreamEncoder::Idle || m_onAir->airState() == StreamEncoder::Failed;
    };
    host.recording = [this] { return m_recordings->recording(); };
    host.isoRecording = [this] { return m_recordings->jobRunning(RecordingsArea::OutputJob::Iso); };
    host.outputWindowRecording = [this] { return m_recordings->jobRunning(RecordingsArea::OutputJob::OutputWindow); };
    host.unattended = [this] { return m_restart->unattended(); };
    host.offerInstallOnClose = [this](const UpdatesArea::CloseAnswer &answer) {
        return m_updates->offerInstallOnClose(answer);
    };
    host.workspaceWindow = [this] { return m_workspace->workspaceWindow(); };
    host.saveStores = [this] {
        m_toolWindows->saveAtStop(); // first: what they hold goes into the stores below
        m_settingsArea->saveSettings();
        m_settingsArea->saveState();
        m_newsroomLink->saveNewsroom();
    };
    host.closeExtraScreens = [this] {
        m_workspace->closeExtraScreens();
        if (CustomPanels *panels = m_macros->customPanels())
            panels->closeOwnWindows(); // their marks stay, so they reopen at the next start
    };
    host.releaseWorkspace = [this] { m_workspace->releaseWorkspace(); };
    host.flushSourceEdits = [this] { m_sceneEdits->flushEdits(); };
    host.closeStudio3D = [this] { m_studio3DArea->closeStudio3DWindow(); };
    host.waitForSample = [this] { return m_header->waitForSample(); };
    host.shutdownRecordings = [this] { m_recordings->shutdown(); };
    host.extraEncoders = [this] { return m_onAir->extraEncoders(); };
    host.stopOutputEncoders = [this](const std::function<void(const QString &)> &note) {
        m_outputs->stopEncodersForShutdown(note);
    };
    // Clearing the pointer along with the delete makes a second call harmless, since deleting null
    // does nothing.
    host.deleteSceneSender = [this] {
        delete m_sceneSender;
        m_sceneSender = nullptr;
    };
    host.closeScreen = [this] { m_outputs->closeScreen(); };
    // The pages are let go before the screens are deleted, because Qt deletes a widget's children
    // with it and a page still inside would go too.
    host.releaseScreens = [this] {
        m_workspace->releaseScreen3Pages();
        m_workspace->deleteExtraScreens();
    };
    // Unlike the callbacks, these pointers are copied as they are now, so the database, engine,
    // encoder and hub must already be made.
    return new ShutdownArea({this, m_database, m_engine, m_mainEncoder, m_hub}, std::move(host), this);
}
