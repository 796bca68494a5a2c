// What the diagnostics window learns from the main window: the studio check's
// three lines and the lip-sync corrections of its video-signal page.
#include "studio/ui/mainwindow.h"
#include "studio/ui/onairarea.h"

#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/streamencoder.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/audioconsole.h"
#include "studio/ui/workspacearea.h"

#include <QAbstractButton>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kCustomServerPlatform = 1; // its address may carry the key
constexpr int kAlertMessageMs = 15000;

} // namespace

// Worked out afresh on each call from the current settings and scenes. The lines come in a fixed
// order: destinations, microphone, scenes.
QList<MainWindow::StudioCheck> MainWindow::studioChecks() const
{
    QList<StudioCheck> checks;
    int on = 0;
    int keyless = 0;
    // Destinations that are switched off count for nothing, so a missing key there raises no
    // warning.
    for (const LiveDestination &d : m_settingsArea->settings().destinations) {
        if (!d.enabled)
            continue;
        ++on;
        // A key made only of spaces counts as missing. With two destinations on and one such key,
        // the line reads 1 of 2.
        if (d.key.trimmed().isEmpty() && d.platform != kCustomServerPlatform)
            ++keyless;
    }
    // Nothing switched on has to be tested first; keyless is 0 then too, and the last branch would
    // report 0 destinations as ready.
    if (on == 0)
        checks.append({tr("Live destinations"), StudioCheck::Level::Warning, tr("No destination is switched on."),
                       tr("Switch one on in Live settings before going live.")});
    else if (keyless > 0)
        checks.append({tr("Live destinations"), StudioCheck::Level::Warning,
                       tr("%1 of %2 destinations have no stream key.").arg(keyless).arg(on),
                       tr("Paste the stream key in Live settings.")});
    else
        checks.append(
            {tr("Live destinations"), StudioCheck::Level::Good, tr("%n destination(s) ready.", nullptr, on), {}});

    // The microphone line is information only: it is Good even when the microphone is off. An
    // empty device name stands for the system's own choice.
    const QString mic = !m_settingsArea->settings().micOn ? tr("Off.")
        : m_settingsArea->settings().micDevice.isEmpty()  ? tr("On, the system microphone.")
                                                          : tr("On.");
    checks.append({tr("Microphone"), StudioCheck::Level::Good, mic, {}});

    const auto empty = std::count_if(m_sceneState->scenes().cbegin(), m_sceneState->scenes().cend(),
                                     [](const Scene &s) { return s.sources.isEmpty(); });
    // No scenes at all is tested before the empty count, which is 0 in that case and would
    // otherwise pass as Good. Five scenes with two empty ones give a Warning.
    const StudioCheck::Level level = m_sceneState->scenes().isEmpty() ? StudioCheck::Level::Problem
        : empty > 0                                                   ? StudioCheck::Level::Warning
                                                                      : StudioCheck::Level::Good;
    checks.append({tr("Scenes"), level,
                   tr("%1 scenes, %2 of them empty.").arg(m_sceneState->scenes().size()).arg(empty),
                   empty > 0 ? tr("An empty scene shows black on air.") : QString()});
    return checks;
}

// Most values are pulled: the window calls these functions when it needs an answer, and each reads
// the current state through this window. Alerts and monitor pictures come by signal instead.
void MainWindow::wireDiagnostics(DiagnosticsWindow *window)
{
    window->setClock(m_context->sharedClock());
    window->inputList = [this] {
        QList<DiagnosticsWindow::Input> inputs;
        for (const WorkspaceStudio::Input &i : workspaceInputs())
            inputs.append({i.captureId, i.name, i.onProgram, i.onPreview});
        return inputs;
    };
    window->inputSignals = [this] { return m_hub->inputStatus(); };
    window->recordFolder = [this] { return m_settingsArea->settings().recordFolder; };
    window->recordKbps = [this] { return m_settingsArea->settings().recordKbps; };
    // Only the Live state counts as on air; every other state of the stream answers false.
    window->isOnAir = [this] { return m_onAir->airState() == StreamEncoder::Live; };
    window->isRecording = [this] { return m_recordings->recording(); };
    window->studioChecks = [this] {
        QList<DiagnosticsWindow::Check> checks;
        // The level crosses over as a plain number, so changing the order of the Level values
        // changes what the window receives.
        for (const StudioCheck &c : studioChecks())
            checks.append({c.name, int(c.level), c.text, c.advice});
        return checks;
    };
    window->openScreen2 = [this] {
        // With no screen keys there is nothing to open. If the first key is already checked,
        // setting it again emits no toggle and leaves things as they are.
        if (!m_workspace->screenKeys().isEmpty())
            m_workspace->screenKeys().first()->setChecked(true); // its toggle opens the window
    };
    window->sourcePicture = [this](const QString &id) { return m_hub->sourcePicture(id); };
    // A channel with no measured level yet reads as 0 instead of failing.
    window->channelLevel = [this](const QString &key) { return m_soundDesk->currentLevels().value(key, 0.0F); };
    window->nudgeSyncDelay = [this](const QString &key, int deltaMs) { m_soundDesk->nudgeSyncDelay(key, deltaMs); };

    // Alerts also show in the main window's status line, for 15 seconds.
    connect(window, &DiagnosticsWindow::alerted, this,
            [this](const QString &text) { showStatus(text, kAlertMessageMs); });
    connect(window, &DiagnosticsWindow::unseenChanged, this, [this](int count) {
        // The key is made after the window; it shows on air while alerts wait.
        if (auto *key = findChild<QPushButton *>(QStringLiteral("statsKey")))
            key->setStyleSheet(count > 0 ? QStringLiteral("background-color: #c62828; color: white; font-weight: bold;")
                                         : QString());
    });
    // The engine's frames go straight to the window's slots, without passing through this class.
    connect(m_engine, &LiveEngine::programFrameReady, window, &DiagnosticsWindow::setProgramPicture);
    connect(m_engine, &LiveEngine::previewFrameReady, window, &DiagnosticsWindow::setPreviewPicture);
}
