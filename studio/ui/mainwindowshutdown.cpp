/*
 * Ends the window in two stages: the close and session handlers decide whether the program may go
 * and save its state, and the destructor then takes the running parts down. The stages keep apart
 * because a close can still be refused, while the destructor cannot turn back. Teardown goes from
 * the users of the engine to the engine itself, and then to the screen and the inputs, with a note
 * after or before the larger steps to show how far it got.
 */
#include "studio/ui/mainwindow.h"
#include "studio/ui/sceneeditsarea.h"
#include "studio/ui/headerarea.h"
#include "studio/ui/onairarea.h"

#include "studio/model/studiocontext.h"

#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/engine/streamencoder.h"
#include "studio/guests/pelmo.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/restartarea.h"
#include "studio/ui/sourceseditstore.h"
#include "studio/ui/studio3darea.h"
#include "studio/ui/updatesarea.h"
#include "studio/ui/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QMessageBox>
#include <QSessionManager>

MainWindow::~MainWindow()
{
    m_workspace->releaseWorkspace();
    m_sceneEdits->flushEdits();
    m_studio3DArea->closeStudio3DWindow();
    // Nothing below may run a sample that reads the engines as they go.
    if (m_header->waitForSample())
        note(QStringLiteral("resource sample waited"));
    m_recordings->shutdown();
    // The guest mix callbacks and the programme hook reach the audio engine
    // and the guest server; they go before either does.
    Pelmo::instance().setHandlers({});
    m_engine->setProgramHook({});
    note(QStringLiteral("stop encoder mainEncoder"));
    m_mainEncoder->stop();
    for (StreamEncoder *e : std::as_const(m_onAir->extraEncoders())) {
        note(QStringLiteral("stop encoder %1").arg(e->objectName()));
        e->stop();
    }
    m_outputs->stopEncodersForShutdown([this](const QString &step) { note(step); });
    // The sender goes while the engine is still up, and the pointer is cleared so that nothing
    // later in the teardown can follow it to a deleted object.
    delete m_sceneSender;
    m_sceneSender = nullptr;
    note(QStringLiteral("scene sender deleted"));
    m_engine->shutdown();
    note(QStringLiteral("engine shut down"));
    m_outputs->closeScreen();
    // An empty set of wanted inputs makes the hub let go of them; this waits until the encoders
    // and the engine have stopped.
    m_hub->setWanted({});
    note(QStringLiteral("inputs closed"));
    m_workspace->releaseScreen3Pages();
    m_workspace->deleteExtraScreens();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const bool running = m_recordings->recording() || m_recordings->jobRunning(RecordingsArea::OutputJob::Iso)
        || m_recordings->jobRunning(RecordingsArea::OutputJob::OutputWindow);
    // An answer comes from the first source that applies: the m_closeAnswer callback if set, then
    // the given safe answer when the restart runs unattended, and only then a message box.
    const auto answer = [this](const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
                               QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton safe) {
        if (m_closeAnswer)
            return QMessageBox::StandardButton(m_closeAnswer(title, text));
        if (m_restart->unattended())
            return safe;
        return QMessageBox::question(this, title, text, buttons, defaultButton);
    };
    if (m_onAir->airState() == StreamEncoder::Live || running) {
        // The safe answer here is Yes, so an unattended restart ends a live broadcast or recording
        // instead of waiting for someone to click.
        if (answer(tr("End the broadcast?"), tr("You are live or recording. Closing the program stops it."),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, QMessageBox::Yes)
            != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    // The update offer is made only with nothing running and the air state idle or failed. A false
    // result keeps the program open.
    if (!running && (m_onAir->airState() == StreamEncoder::Idle || m_onAir->airState() == StreamEncoder::Failed)
        && !m_updates->offerInstallOnClose(answer)) {
        event->ignore();
        return;
    }
    m_windowClosing = true;
    if (WorkspaceWindow *workspace = m_workspace->workspaceWindow()) {
        // Visibility is stored before the hide below, or the workspace window would always be
        // remembered as closed.
        m_database->setSetting(QStringLiteral("workspace/open"), workspace->isVisible());
        workspace->saveOnClose();
        workspace->hide();
    }
    m_settingsArea->saveSettings();
    m_settingsArea->saveState();
    m_workspace->closeExtraScreens();
    event->accept();
}

// The session is ending, perhaps without a closeEvent, so settings and state are saved right here.
// While live or recording the end of the session is refused instead, and nothing is saved.
void MainWindow::onCommitDataRequest(QSessionManager &manager)
{
    if (m_onAir->airState() == StreamEncoder::Live || m_recordings->recording()
        || m_recordings->jobRunning(RecordingsArea::OutputJob::Iso)) {
        manager.cancel();
        return;
    }
    m_settingsArea->saveSettings();
    m_settingsArea->saveState();
}
