/*
 * Ends the program in two stages: allowClose() asks, saves and hides while everything still runs,
 * and shutDown() takes the engines apart in a fixed order. A session end takes a shorter path that
 * either cancels or just saves. Work that belongs to other areas goes through the host's
 * functions, which are called without a check for empty and so must all be set.
 */
#include "studio/ui/workspace/shutdownarea.h"

#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/streamencoder.h"
#include "studio/guests/pelmo.h"
#include "studio/sources/capturehub.h"
#include "studio/workspace/workspacewindow.h"

#include <QMessageBox>
#include <QSessionManager>

ShutdownArea::ShutdownArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

bool ShutdownArea::allowClose()
{
    const bool running = m_host.recording() || m_host.isoRecording() || m_host.outputWindowRecording();
    // Answers set from outside come first, then the given answer of an unattended run; a message
    // box waits for the operator only when neither applies.
    const auto answer = [this](const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
                               QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton safe) {
        if (m_closeAnswer)
            return QMessageBox::StandardButton(m_closeAnswer(title, text));
        if (m_host.unattended())
            return safe;
        return QMessageBox::question(m_services.window, title, text, buttons, defaultButton);
    };
    if (m_host.live() || running) {
        if (answer(tr("End the broadcast?"), tr("You are live or recording. Closing the program stops it."),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, QMessageBox::Yes)
            != QMessageBox::Yes)
            return false;
    }
    // Since running was read before the first question, a recording the operator has just agreed
    // to end is not followed by an install offer.
    if (!running && m_host.airIdle() && !m_host.offerInstallOnClose(answer))
        return false;
    m_windowClosing = true;
    // Must come before the hide: saveAll() stores isVisible() as "workspace/open", so a workspace
    // hidden first would be remembered as closed.
    saveAll();
    if (WorkspaceWindow *workspace = m_host.workspaceWindow())
        workspace->hide();
    m_host.closeExtraScreens();
    return true;
}

void ShutdownArea::saveAll()
{
    if (WorkspaceWindow *workspace = m_host.workspaceWindow()) {
        m_services.database->setSetting(QStringLiteral("workspace/open"), workspace->isVisible());
        workspace->saveOnClose();
    }
    m_host.saveStores();
}

void ShutdownArea::onCommitDataRequest(QSessionManager &manager)
{
    if (m_host.live() || m_host.recording() || m_host.isoRecording()) {
        manager.cancel();
        return;
    }
    m_host.saveStores();
}

void ShutdownArea::shutDown()
{
    m_host.releaseWorkspace();
    m_host.flushSourceEdits();
    m_host.closeStudio3D();
    // Nothing below may run a sample that reads the engines as they go.
    if (m_host.waitForSample())
        note(QStringLiteral("resource sample waited"));
    m_host.shutdownRecordings();
    // The guest mix callbacks and the programme hook reach the audio engine
    // and the guest server; they go before either does.
    Pelmo::instance().setHandlers({});
    m_services.engine->setProgramHook({});
    // An encoder is noted before it stops, so if a stop hangs, the last step told names the
    // encoder. The notes further down come after their step and mean it is done.
    note(QStringLiteral("stop encoder mainEncoder"));
    m_services.mainEncoder->stop();
    for (StreamEncoder *e : m_host.extraEncoders()) {
        note(QStringLiteral("stop encoder %1").arg(e->objectName()));
        e->stop();
    }
    m_host.stopOutputEncoders([this](const QString &step) { note(step); });
    m_host.deleteSceneSender();
    note(QStringLiteral("scene sender deleted"));
    m_services.engine->shutdown();
    note(QStringLiteral("engine shut down"));
    m_host.closeScreen();
    m_services.hub->setWanted({});
    note(QStringLiteral("inputs closed"));
    m_host.releaseScreens();
}

void ShutdownArea::setShutdownObserver(std::function<void(const QString &)> observer)
{
    m_shutdownObserver = std::move(observer);
}

void ShutdownArea::note(const QString &step) const
{
    if (m_shutdownObserver)
        m_shutdownObserver(step);
}
