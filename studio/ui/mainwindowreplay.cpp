// The replay window's side of the main window: the sources offered as
// replay angles, and the angles kept open so their stores fill.
#include "studio/ui/mainwindow.h"

#include "studio/sources/sourceids.h"
#include "studio/ui/replaywindow.h"

void MainWindow::wireReplay(ReplayWindow *window)
{
    m_replayWindow = window;
    connect(window, &ReplayWindow::anglesChanged, this, [this] { m_sceneState->refreshInputs(); });
}

// Does two jobs in one pass: it offers the replay window every usable source of all scenes, and
// returns the capture ids the window has chosen. Without a replay window the set is empty.
QSet<QString> MainWindow::replayAngleInputs()
{
    if (!m_replayWindow)
        return {};
    static const QList<SourceKind> kAngleKinds{SourceKind::Camera, SourceKind::Screen, SourceKind::VideoFile,
                                               SourceKind::Network, SourceKind::ProgramWindow};
    QList<QPair<QString, QString>> choices;
    QSet<QString> offered;
    for (const Scene &scene : m_sceneState->scenes())
        for (const Source &s : scene.sources) {
            if (!kAngleKinds.contains(SourceKind(s.kind)))
                continue;
            const QString id = sourceCaptureId(s);
            // Sources that share a capture id are offered once, under the first scene that has
            // them: one camera in Studio and Guest appears as "Studio: Camera". Sources without a
            // capture id cannot be offered.
            if (id.isEmpty() || offered.contains(id))
                continue;
            offered.insert(id);
            choices.append({id, QStringLiteral("%1: %2").arg(scene.name, s.name)});
        }
    m_replayWindow->showAngles(choices);
    QSet<QString> wanted;
    for (const QString &id : m_replayWindow->angleSources())
        if (!id.isEmpty())
            wanted.insert(id);
    return wanted;
}
