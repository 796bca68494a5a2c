// The render queue window and rendering whole project files in the queue.
#include "editor/ui/editorwindow.h"

#include "editor/export/containerformat.h"
#include "editor/export/exportpreset.h"
#include "editor/export/exportprofiles.h"
#include "editor/export/renderqueue.h"
#include "editor/export/renderqueuewindow.h"
#include "editor/model/document.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QSet>

namespace editor {

namespace {

// A film path no file and no queued film has yet: "name.mp4", else
// "name (2).mp4", so adding a project never replaces a film already there.
QString freeFilmPath(const QString &folder, const QString &base, const QString &suffix, const QSet<QString> &taken)
{
    // Counts up until a path is free; the first try has no number, so a taken "news.mp4" leads to
    // "news (2).mp4". The symbolic link test is needed besides exists(), which follows links and
    // reports a dangling one as absent.
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
        const QString path = folder + QLatin1Char('/') + name + QLatin1Char('.') + suffix;
        if (!taken.contains(path) && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

} // namespace

// The queue is restored first because the window is built around m_renderQueue. The window is made
// on the first call and reused afterwards, with its add button's work routed back to
// addProjectFiles.
void EditorWindow::showRenderQueue()
{
    restoreRenderQueue();
    if (!m_renderQueueWindow) {
        m_renderQueueWindow = new RenderQueueWindow(m_renderQueue, m_settings, this);
        m_renderQueueWindow->addProjectFiles = [this] { addProjectFiles(); };
    }
    m_renderQueueWindow->show();
    m_renderQueueWindow->raise();
    m_renderQueueWindow->activateWindow();
}

// Asks for project files and one format for them all, then queues a film per readable file and
// starts the queue. Cancelling either question adds nothing.
void EditorWindow::addProjectFiles()
{
    restoreRenderQueue();
    QWidget *parent = m_renderQueueWindow ? static_cast<QWidget *>(m_renderQueueWindow) : this;
    const QString caption = tr("Add project files...");
    const QString folder = m_settings.value(QStringLiteral("lastFolder")).toString();
    const QString filter = tr("JORV Editor projects (*.jorvedit)");
    const QStringList files = m_context->openFilesChooser()
                                  ? m_context->openFilesChooser()(parent, caption, folder, filter, true)
                                  : QFileDialog::getOpenFileNames(parent, caption, folder, filter);
    if (files.isEmpty())
        return;

    // Profiles from the settings come before the presets of exportPresets. The items are filled in
    // the same order, so an index into one list is valid in the other.
    const QList<ExportPreset> presets = loadExportProfiles(m_settings) + exportPresets();
    QStringList items;
    // Stays 0 when the last used preset is no longer in the list, so the first one is preselected.
    int current = 0;
    const QString last = m_settings.value(QStringLiteral("export/lastPreset"), QStringLiteral("yt-1080")).toString();
    for (int i = 0; i < presets.size(); ++i) {
        items << presets.at(i).group + QStringLiteral(" \u00B7 ") + presets.at(i).name;
        if (presets.at(i).id == last)
            current = i;
    }
    const QString label = tr("Format of the films");
    // -1 means cancelled. The asker of m_context answers with an index, while the Qt dialog
    // answers with a text that has to be looked up again.
    int chosen = -1;
    if (m_context->itemAsker()) {
        chosen = m_context->itemAsker()(parent, caption, label, items, current);
    } else {
        bool ok = false;
        const QString text = QInputDialog::getItem(parent, caption, label, items, current, false, &ok);
        chosen = ok ? qMax(0, items.indexOf(text)) : -1;
    }
    if (chosen < 0 || chosen >= presets.size())
        return;
    // The answer is a text: of two presets shown alike, the first is meant.
    const ExportPreset &preset = presets.at(qMax(0, items.indexOf(items.at(chosen))));

    // Paths of all the jobs in the queue count as taken, whatever their state, since a waiting
    // film has no file on disk yet.
    QSet<QString> taken;
    for (const RenderJob &j : m_renderQueue->jobs())
        taken.insert(j.settings.path);
    QStringList failures;
    for (const QString &file : files) {
        const QFileInfo info(file);
        Project project;
        QString error;
        QFile f(file);
        // The tests run in order and stop at the first failure: the file opens, its content
        // parses, and the project has at least one frame. A failing file is noted by name and the
        // others go on.
        if (!f.open(QIODevice::ReadOnly) || !readProjectDocument(f.readAll(), project, error)
            || project.endFrame() < 1) {
            failures << info.fileName();
            continue;
        }
        EncodeSettings settings = presetSettings(preset, project);
        // An empty codec leaves the choice to the hevc flag. The name is worked out here because
        // the file suffix depends on container and codec together.
        const QString codec = settings.codec.isEmpty()
                                  ? (settings.hevc ? QStringLiteral("hevc") : QStringLiteral("h264"))
                                  : settings.codec;
        // Drops just the last suffix: "news.v2.jorvedit" gives "news.v2". It names the film, the
        // job and the title in the metadata.
        const QString base = info.completeBaseName();
        settings.path = freeFilmPath(info.absolutePath(), base, outputSuffix(preset.container, codec), taken);
        // Entered at once, so a later file of this same round cannot be given the same path.
        taken.insert(settings.path);
        settings.metadata.insert(QStringLiteral("title"), base);
        settings.background = true;
        RenderJob job;
        job.name = base;
        job.format = preset.name;
        // The job carries the project written out as it was read now, not the path of its file.
        job.project = project.writeDocument();
        job.settings = settings;
        m_renderQueue->addJob(job);
    }
    if (!failures.isEmpty()) {
        const QString text = tr("These files were not added because they are unreadable or empty:") + QLatin1Char('\n')
                             + failures.join(QLatin1Char('\n'));
        if (m_context->questionAsker())
            m_context->questionAsker()(parent, caption, text, QMessageBox::Ok, QMessageBox::Ok);
        else
            QMessageBox::warning(parent, caption, text, QMessageBox::Ok);
    }
    // Reached even when no file could be added, so jobs that were already waiting may start as
    // well.
    m_renderQueue->start();
}

} // namespace editor
