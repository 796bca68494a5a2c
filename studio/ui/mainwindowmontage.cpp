// The editor link: the editor started on a recording for montage, and the
// finished film back into the "JORV Editor" scene.
#include "studio/ui/mainwindow.h"
#include "studio/ui/sceneeditsarea.h"

#include "studio/app/database.h"
#include "studio/app/datafolder.h"
#include "studio/app/editorlink.h"
#include "studio/ui/restartarea.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

// Links the studio and the editor in both directions. A menu action with data starts a montage
// recording with that number, and one without data just opens the editor. A finished film comes
// back through attachEditorLink to acceptMontage, which puts it into a scene kept for it. The ids
// of that scene and its source are kept in the database settings, so the next film can replace the
// last one.
void MainWindow::onMontageChoice(QAction *action)
{
    if (!action->data().isValid()) {
        openEditorProgram();
        return;
    }
    m_recordings->startMontageRecording(action->data().toLongLong());
}

// An empty m_editorProgram falls back to editorExecutable(). The editor runs detached, so it stays
// open when the studio closes. False means it was not started and the user has been told.
bool MainWindow::openEditorProgram(const QString &project)
{
    const QString program = m_editorProgram.isEmpty() ? editorExecutable() : m_editorProgram;
    const QStringList arguments = project.isEmpty() ? QStringList() : QStringList{project};
    if (QFileInfo::exists(program) && QProcess::startDetached(program, arguments, QString()))
        return true;
    m_restart->inform(tr("JORV Editor"),
                      tr("JORV Editor was not found in %1. Reinstall JORV Tremola to add it.")
                          .arg(QDir::toNativeSeparators(QFileInfo(program).absolutePath())));
    return false;
}

// Three cases: with scene and source both found, the source gets the new name and file; with the
// source gone, a new one goes into the same scene; with the scene gone, both are made anew and
// their ids stored.
void MainWindow::acceptMontage(const QString &title, const QString &file)
{
    Database &db = *m_database;
    const qint64 sceneId = db.setting(QStringLiteral("editor/scene"), 0).toLongLong();
    const auto scene = std::find_if(m_sceneState->scenes().cbegin(), m_sceneState->scenes().cend(),
                                    [sceneId](const Scene &s) { return s.id == sceneId; });
    qint64 target = sceneId;
    bool replaced = false;
    if (scene != m_sceneState->scenes().cend()) {
        const qint64 sourceId = db.setting(QStringLiteral("editor/source"), 0).toLongLong();
        for (auto it = scene->sources.crbegin(); it != scene->sources.crend(); ++it)
            if (it->id == sourceId) {
                // A copy of the whole source, so its place and other settings survive the change
                // of film.
                Source source = *it;
                source.name = title;
                source.path = file;
                db.updateSource(source);
                replaced = true;
                break;
            }
    } else {
        target = db.addScene(tr("JORV Editor"));
        db.setSetting(QStringLiteral("editor/scene"), target);
    }
    if (!replaced) {
        Source source;
        source.kind = int(SourceKind::VideoFile);
        source.name = title;
        source.rect = QRectF(0, 0, 1, 1);
        source.visible = true;
        source.color = Qt::white;
        source.path = file;
        source.fontPct = 8;
        db.setSetting(QStringLiteral("editor/source"), db.addSource(target, source));
    }
    // Comes after the database writes, so the reload can take in the new film.
    m_sceneState->reloadScenes(target);
    m_sceneEdits->refreshScenePanels(-1);
    showStatus(tr("Montage \"%1\" arrived from JORV Editor: it is in the JORV Editor scene, in Preview.").arg(title),
               15000);
}

void MainWindow::attachEditorLink(EditorLink *link)
{
    if (link)
        connect(link, &EditorLink::montageArrived, this,
                [this](const QString &title, const QString &video, const QDateTime &) { acceptMontage(title, video); });
}
