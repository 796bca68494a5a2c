// The open and import dialogs. Import reads the files on a worker thread,
// so that a slow disk never stalls playback; the media enter the project
// back on the GUI thread, as one step.
#include "editor/ui/editorwindow.h"

#include "editor/render/mediareader.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace editor {

// An empty list means that the user cancelled, in single and in several mode alike, so callers
// test only isEmpty().
QStringList EditorWindow::chooseFiles(const QString &caption, const QString &folder, const QString &filter,
                                      bool several)
{
    // A chooser set in the context takes the place of Qt's dialogs. It gets the several flag too
    // and must keep to it itself, since its list is returned as it comes.
    if (m_context && m_context->openFilesChooser())
        return m_context->openFilesChooser()(this, caption, folder, filter, several);
    if (several)
        return QFileDialog::getOpenFileNames(this, caption, folder, filter);
    const QString one = QFileDialog::getOpenFileName(this, caption, folder, filter);
    // Qt gives an empty string on cancel. Wrapped as it is, it would make a list of one empty path
    // and pass the callers' isEmpty() test.
    return one.isEmpty() ? QStringList() : QStringList{one};
}

QString EditorWindow::importFilters()
{
    const QString video = QStringLiteral("*.mp4 *.mov *.mkv *.avi *.webm *.mxf *.m4v *.mts *.ts");
    const QString sound = QStringLiteral("*.wav *.mp3 *.aac *.m4a *.flac *.ogg *.opus");
    const QString pictures = QStringLiteral("*.png *.jpg *.jpeg *.bmp *.tif *.tiff *.webp");
    const QString own = QStringLiteral("*.jorvedit *.jvbps *.jvcode *.jvpxf *.jvscene");
    // The first entry joins the four pattern lists used singly below it, so a new extension is
    // added in one place. QFileDialog expects the entries parted by two semicolons.
    return QStringList{tr("Everything JORV Editor opens") + QStringLiteral(" (%1 %2 %3 %4)").arg(video, sound, pictures, own),
                       tr("Video") + QStringLiteral(" (%1)").arg(video),
                       tr("Sound") + QStringLiteral(" (%1)").arg(sound),
                       tr("Pictures") + QStringLiteral(" (%1)").arg(pictures),
                       tr("JORV files: projects, text designs, design code, effect packs") + QStringLiteral(" (%1)").arg(own),
                       tr("All files") + QStringLiteral(" (*)")}
        .join(QStringLiteral(";;"));
}

void EditorWindow::openProjectDialog()
{
    // Asked before the chooser opens, as the project that is open now gives way to the chosen one.
    if (!m_files->askSave())
        return;
    const QStringList chosen =
        chooseFiles(tr("Open project"), m_settings.value(QStringLiteral("lastProjectFolder")).toString(),
                    tr("JORV files: projects, text designs, design code, effect packs")
                        + QStringLiteral(" (*.jorvedit *.jvbps *.jvcode *.jvpxf *.jvscene);;JORV Editor (*.jorvedit)"),
                    false);
    if (!chosen.isEmpty())
        m_files->openProject(chosen.constFirst());
}

void EditorWindow::importMediaDialog()
{
    const QString start = m_settings
                              .value(QStringLiteral("lastMediaFolder"),
                                     QStandardPaths::writableLocation(QStandardPaths::MoviesLocation))
                              .toString();
    const QStringList chosen = chooseFiles(tr("Import media"), start, importFilters(), true);
    if (!chosen.isEmpty())
        importInBackground(chosen);
}

void EditorWindow::importInBackground(const QStringList &paths)
{
    auto *watcher = new QFutureWatcher<QList<MediaInfo>>(this);
    ++m_importsRunning;
    // Connected before setFuture(), so that even a very short import cannot finish unheard. With
    // the window as context the handler runs on its thread, where the running count is also
    // raised, so the count needs no lock.
    connect(watcher, &QFutureWatcher<QList<MediaInfo>>::finished, this, [this, watcher, paths] {
        const QList<MediaInfo> infos = watcher->result();
        watcher->deleteLater();
        --m_importsRunning;
        addProbedMedia(paths, infos);
    });
    // The worker holds its own copy of the paths and touches no member of the window. It appends
    // one entry for each path in the same order, so infos[2] belongs to paths[2] when both lists
    // reach addProbedMedia().
    watcher->setFuture(QtConcurrent::run([paths] {
        QList<MediaInfo> infos;
        infos.reserve(paths.size());
        for (const QString &path : paths)
            infos.append(openMediaFile(path));
        return infos;
    }));
}

} // namespace editor
