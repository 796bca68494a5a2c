#include "studio/ui/mainwindow.h"

#include "studio/model/studiocontext.h"

#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/engine/streamencoder.h"
#include "studio/guests/pelmo.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/sourceseditstore.h"
#include "studio/ui/updatesarea.h"
#include "studio/workspace/workspacewindow.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QMessageBox>
#include <QSessionManager>
#include <QtConcurrent/QtConcurrentRun>

namespace {

void stopEncoders(const QList<OutputConfig> &outputs, const std::function<void(const QString &)> &note)
{
    QList<StreamEncoder *> done;
    for (const OutputConfig &c : outputs) {
        if (!c.encoder || done.contains(c.encoder))
            continue;
        done.append(c.encoder);
        note(QStringLiteral("stop encoder %1").arg(c.encoder->objectName()));
        c.encoder->stop();
    }
}

} // namespace

MainWindow::~MainWindow()
{
    releaseWorkspace();
    m_sourceEdits->flush();
    closeStudio3DWindow();
    // Nothing below may run a sample that reads the engines as they go.
    if (m_resourceWatcher.isRunning()) {
        m_resourceWatcher.waitForFinished();
        note(QStringLiteral("resource sample waited"));
    }
    // The engine lets go of every output before any encoder stops, so no
    // tick hands a picture to an encoder that is going.
    m_closing = true;
    setEngineOutputs({});
    stopRecording();
    const QList<qint64> recorded = m_sceneRecordings.keys();
    for (qint64 id : recorded)
        stopSceneRecording(id);
    stopMontageRecording(false);
    stopIso();
    // The guest mix callbacks and the programme hook reach the audio engine
    // and the guest server; they go before either does.
    Pelmo::instance().setHandlers({});
    m_engine->setProgramHook({});
    note(QStringLiteral("stop encoder mainEncoder"));
    m_mainEncoder->stop();
    for (StreamEncoder *e : std::as_const(m_extraEncoders)) {
        note(QStringLiteral("stop encoder %1").arg(e->objectName()));
        e->stop();
    }
    for (StreamEncoder *e : std::as_const(m_outputEncoders)) {
        disconnect(e, nullptr, this, nullptr);
        note(QStringLiteral("stop encoder %1").arg(e->objectName()));
        e->stop();
    }
    delete m_sceneSender;
    m_sceneSender = nullptr;
    note(QStringLiteral("scene sender deleted"));
    m_engine->shutdown();
    note(QStringLiteral("engine shut down"));
    delete m_programScreen;
    m_programScreen = nullptr;
    m_hub->setWanted({});
    note(QStringLiteral("inputs closed"));
    releaseScreen3Pages();
    qDeleteAll(m_extraScreens);
    m_extraScreens.clear();
}

void MainWindow::adoptJob(OutputJob job, const QList<OutputConfig> &outputs, qint64 sceneId)
{
    if (job == OutputJob::SceneRecording) {
        for (const OutputConfig &c : outputs)
            if (c.encoder)
                m_sceneRecordings.insert(sceneId, c.encoder);
        updateEngineOutputs(); // rebuilds the scene-recording outputs
        refreshInputs();
        return;
    }
    if (job == OutputJob::Iso && m_jobOutputs[size_t(job)].isEmpty() && !outputs.isEmpty()) {
        // A new ISO recording: its cut list starts with the scene on air.
        m_isoCuts = {{0, m_programSceneId}};
        m_isoClock.start();
    }
    m_jobOutputs[size_t(job)] += outputs;
    updateEngineOutputs();
    refreshInputs();
    updateBusyState();
}

bool MainWindow::stopJobOutputs(OutputJob job)
{
    QList<OutputConfig> &list = m_jobOutputs[size_t(job)];
    if (list.isEmpty())
        return false;
    const QList<OutputConfig> stopped = list;
    list.clear();
    updateEngineOutputs();
    stopEncoders(stopped, [this](const QString &s) { note(s); });
    return true;
}

void MainWindow::updateBusyState()
{
    const int encoder = m_mainEncoder->state();
    const bool now = !m_jobOutputs[size_t(OutputJob::Recording)].isEmpty()
        || !m_jobOutputs[size_t(OutputJob::Iso)].isEmpty() || !m_jobOutputs[size_t(OutputJob::OutputWindow)].isEmpty()
        || (encoder != StreamEncoder::Idle && encoder != StreamEncoder::Failed);
    // The moment the studio stops being busy is stamped too, on the steady
    // clock so a change of the computer's time moves nothing; 0 means never.
    if (now || m_busy)
        m_lastBusyMs = std::max<qint64>(1, m_context->clock().steadyMillis());
    m_busy = now;
    m_updates->setLive(now);
    if (!m_closing)
        m_updates->showUpdateState();
    updateAudioActivity();
}

void MainWindow::setResourceSampler(std::function<ResourceUsage()> sampler)
{
    m_sampler = std::move(sampler);
}

void MainWindow::sampleResources()
{
    if (m_resourceWatcher.isRunning() || !m_sampler)
        return;
    m_resourceWatcher.setFuture(QtConcurrent::run(m_sampler));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const bool running = recording() || !m_jobOutputs[size_t(OutputJob::Iso)].isEmpty()
        || !m_jobOutputs[size_t(OutputJob::OutputWindow)].isEmpty();
    const auto answer = [this](const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
                               QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton safe) {
        if (m_closeAnswer)
            return QMessageBox::StandardButton(m_closeAnswer(title, text));
        if (m_unattended)
            return safe;
        return QMessageBox::question(this, title, text, buttons, defaultButton);
    };
    if (m_airState == StreamEncoder::Live || running) {
        if (answer(tr("End the broadcast?"), tr("You are live or recording. Closing the program stops it."),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, QMessageBox::Yes)
            != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    if (!running && (m_airState == StreamEncoder::Idle || m_airState == StreamEncoder::Failed)
        && !m_updates->offerInstallOnClose(answer)) {
        event->ignore();
        return;
    }
    m_windowClosing = true;
    if (m_workspaceWindow) {
        m_database->setSetting(QStringLiteral("workspace/open"), m_workspaceWindow->isVisible());
        m_workspaceWindow->saveOnClose();
        m_workspaceWindow->hide();
    }
    saveSettings();
    saveState();
    for (QWidget *screen : std::as_const(m_extraScreens))
        if (screen) {
            screen->blockSignals(true);
            screen->close();
        }
    event->accept();
}

void MainWindow::onCommitDataRequest(QSessionManager &manager)
{
    if (m_airState == StreamEncoder::Live || recording() || !m_jobOutputs[size_t(OutputJob::Iso)].isEmpty()) {
        manager.cancel();
        return;
    }
    saveSettings();
    saveState();
}
