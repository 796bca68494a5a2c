/*
 * Takes the project to films on disk: queued renders, a small watermarked review copy, GIFs and
 * the dialogs that set them up. The render queue and its window are made on first need and then
 * kept, so code that touches the queue first goes through restoreRenderQueue. Work runs on after a
 * method returns; its outcome comes back through signals, which end in a status line, a tray
 * notice or a message. The project is read through the undo area, and the host supplies status,
 * questions, selection and the stop of playback. The last used folder is shared through the
 * settings.
 */
#include "editor/ui/export/exportarea.h"

#include "common/outsidetext.h"
#include "common/toolwindow.h"
#include "editor/export/containerformat.h"
#include "editor/export/exportdialog.h"
#include "editor/export/exporter.h"
#include "editor/export/exportpreset.h"
#include "editor/export/exportprofiles.h"
#include "editor/export/gifdialog.h"
#include "editor/export/renderdialog.h"
#include "editor/export/renderqueue.h"
#include "editor/export/renderqueuewindow.h"
#include "editor/export/videotools.h"
#include "editor/model/document.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/undoarea.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>

namespace editor {

namespace {

// How long the tray message asks to stay up, in milliseconds; the platform may choose its own
// time.
constexpr int kNoticeMs = 8000;

// A film path no file and no queued film has yet: "name.mp4", else
// "name (2).mp4", so adding a project never replaces a film already there.
QString freeFilmPath(const QString &folder, const QString &base, const QString &suffix, const QSet<QString> &taken)
{
    // Ends at the first free name. With "trip.mp4" on disk and "trip (2).mp4" in taken, n reaches
    // 3 and "trip (3).mp4" is returned.
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
        const QString path = folder + QLatin1Char('/') + name + QLatin1Char('.') + suffix;
        // exists() follows links and says no for a link whose target is gone, so links are asked
        // about separately; otherwise such a name would count as free.
        if (!taken.contains(path) && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

} // namespace

ExportArea::ExportArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_host(std::move(host))
{
}

// Fetched from the undo area at each call, so there is no second copy here that could fall behind
// an edit or an undo.
const Project &ExportArea::project() const
{
    return m_services.undo->project();
}

// Also serves as "make sure there is a queue": the first call builds and connects it, later calls
// skip that block and go straight to the check for interrupted films.
void ExportArea::restoreRenderQueue()
{
    if (!m_renderQueue) {
        m_renderQueue =
            new RenderQueue(m_services.dataFolder + QStringLiteral("/render-queue.json"), m_services.window);
        ExportServices services;
        services.context = m_services.context;
        services.mediaFolder = m_services.files->projectFolder();
        m_renderQueue->setServices(services);
        connect(m_renderQueue, &RenderQueue::jobFinished, this, &ExportArea::renderFinished);
        connect(m_renderQueue, &RenderQueue::allDone, this, &ExportArea::renderQueueDone);
        connect(m_renderQueue, &RenderQueue::saveFailed, this, [this](const QString &why) {
            m_host.showStatus(
                tr("The render queue could not be saved; its films are lost when JORV Editor closes: %1").arg(why));
        });
    }
    const int interrupted = m_renderQueue->interruptedCount();
    if (interrupted <= 0)
        return;
    // The count is passed apart from the text so that a translation can pick its plural form for
    // %n.
    m_host.showStatus(tr("%n interrupted film(s) are rendered again", nullptr, interrupted));
    // Asked, not started by itself: a film that brought the program down
    // would otherwise do so again at every start.
    QTimer::singleShot(kRenderRestartMs, this, [this, interrupted] {
        // The queue may have been started during the delay, for instance by addProjectFiles; then
        // there is nothing left to ask.
        if (!m_renderQueue || m_renderQueue->isRunning())
            return;
        const int answer =
            m_host.ask(tr("Render queue"),
                       tr("%n film(s) were interrupted when JORV Editor last closed. Render them again now?", nullptr,
                          interrupted),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            m_renderQueue->start();
    });
}

// Runs once per finished job. Success gives one status line; failure also puts the reason into the
// status tip, as the line itself names only the film.
void ExportArea::renderFinished(const QString &id, bool ok, const QString &message)
{
    // The queue window's switch: no notices while it is off.
    if (!m_services.settings->value(QStringLiteral("render/notify"), true).toBool())
        return;
    // The job is looked up by id and may not be found; the notice then goes out with an empty name
    // instead of failing.
    const RenderQueue::Job *job = m_renderQueue ? m_renderQueue->job(id) : nullptr;
    const QString name = job ? QFileInfo(job->settings.path).fileName() : QString();
    if (ok) {
        m_host.showStatus(tr("Rendered: %1").arg(name));
        return;
    }
    m_host.showStatus(tr("Render failed: %1").arg(name));
    // The reason stays at hand under the notice.
    m_host.setStatusTip(name + QLatin1Char('\n') + message);
}

// Finds the right parent before showing the window, since a window outside a modal dialog's family
// gets no input while that dialog is open.
void ExportArea::showRenderQueue()
{
    restoreRenderQueue();
    if (!m_renderQueueWindow) {
        m_renderQueueWindow = new RenderQueueWindow(m_renderQueue, *m_services.settings, m_services.window);
        m_renderQueueWindow->addProjectFiles = [this] { addProjectFiles(); };
    }
    // Over a modal dialog (the Export dialog) the queue window goes with that
    // dialog, which would otherwise shut it out of every click and key; it
    // comes back to the main window when the dialog closes.
    QWidget *modal = QApplication::activeModalWidget();
    // The queue window can itself be the active modal widget; the second test keeps it from
    // becoming its own parent.
    QWidget *owner = modal && modal != m_renderQueueWindow ? modal : m_services.window;
    if (m_renderQueueWindow->parentWidget() != owner) {
        // The flags are handed over because setParent without them would turn the window into a
        // plain child embedded in its owner. setParent also hides the widget, which the
        // showToolWindow call at the end makes good.
        m_renderQueueWindow->setParent(owner, m_renderQueueWindow->windowFlags());
        if (auto *dialog = qobject_cast<QDialog *>(owner)) {
            // Dialogs made here delete themselves on close and take their children along, so the
            // queue window has to be moved back to the main window while the dialog still exists.
            connect(dialog, &QDialog::finished, this, [this, dialog] {
                // The window may have moved to another owner since this was connected; then this
                // dialog's end must not touch it.
                if (m_renderQueueWindow && m_renderQueueWindow->parentWidget() == dialog) {
                    // Read before setParent, which hides the widget. A queue window the user has
                    // closed in the meantime stays closed.
                    const bool shown = m_renderQueueWindow->isVisible();
                    m_renderQueueWindow->setParent(m_services.window, m_renderQueueWindow->windowFlags());
                    if (shown)
                        showToolWindow(m_renderQueueWindow);
                }
            });
        }
    }
    showToolWindow(m_renderQueueWindow);
}

// Null until showRenderQueue has made the window.
RenderQueueWindow *ExportArea::renderQueueWindow() const
{
    return m_renderQueueWindow.data();
}

// One format is asked for and used for all chosen projects; each readable one becomes a job of its
// own. Cancelling either question returns before any job is added.
void ExportArea::addProjectFiles()
{
    restoreRenderQueue();
    QWidget *parent = m_renderQueueWindow ? static_cast<QWidget *>(m_renderQueueWindow) : m_services.window;
    const QString caption = tr("Add project files...");
    const QString folder = m_services.settings->value(QStringLiteral("lastFolder")).toString();
    const QString filter = tr("JORV Editor projects (*.jorvedit)");
    // A chooser set in the context takes the place of the Qt dialog. The item and message
    // questions below follow the same pattern.
    const QStringList files = m_services.context->openFilesChooser()
        ? m_services.context->openFilesChooser()(parent, caption, folder, filter, true)
        : QFileDialog::getOpenFileNames(parent, caption, folder, filter);
    if (files.isEmpty())
        return;

    // The user's profiles come before the built-in presets. The item texts are built in this same
    // order, so an index into one list is valid for the other.
    const QList<ExportPreset> presets = loadExportProfiles(*m_services.settings) + exportPresets();
    QStringList items;
    // Stays at the first entry when the last used preset is no longer in the list.
    int current = 0;
    const QString last =
        m_services.settings->value(QStringLiteral("export/lastPreset"), QStringLiteral("yt-1080")).toString();
    for (int i = 0; i < presets.size(); ++i) {
        items << presets.at(i).group + QStringLiteral(" \u00B7 ") + presets.at(i).name;
        if (presets.at(i).id == last)
            current = i;
    }
    const QString label = tr("Format of the films");
    int chosen = -1;
    if (m_services.context->itemAsker()) {
        chosen = m_services.context->itemAsker()(parent, caption, label, items, current);
    } else {
        bool ok = false;
        const QString text = QInputDialog::getItem(parent, caption, label, items, current, false, &ok);
        // The Qt dialog returns a text, not an index, so it is looked up again; -1 stands for
        // cancelled, as it does for the asker above.
        chosen = ok ? qMax(0, items.indexOf(text)) : -1;
    }
    // Also catches an index past the end from an asker, which the at() calls below would not
    // survive.
    if (chosen < 0 || chosen >= presets.size())
        return;
    // The answer is a text: of two presets shown alike, the first is meant.
    const ExportPreset &preset = presets.at(qMax(0, items.indexOf(items.at(chosen))));

    // Films still waiting in the queue have no file on disk yet, so their paths must be gathered
    // here for freeFilmPath to avoid them.
    QSet<QString> taken;
    for (const RenderJob &j : m_renderQueue->jobs())
        taken.insert(j.settings.path);
    QStringList failures;
    for (const QString &file : files) {
        const QFileInfo info(file);
        Project project;
        QString error;
        QFile f(file);
        // The tests run left to right and stop at the first failure, so endFrame is asked only of
        // a project that was read. A project ending before frame 1 has nothing to render and
        // counts as a failure too.
        if (!f.open(QIODevice::ReadOnly) || !readProjectDocument(f.readAll(), project, error)
            || project.endFrame() < 1) {
            failures << info.fileName();
            continue;
        }
        EncodeSettings settings = presetSettings(preset, project);
        // Settings may leave the codec empty and only say hevc or not; outputSuffix gets a
        // definite name in either case.
        const QString codec = settings.codec.isEmpty()
            ? (settings.hevc ? QStringLiteral("hevc") : QStringLiteral("h264"))
            : settings.codec;
        const QString base = info.completeBaseName();
        // The film lands beside its project file. Only the last suffix is cut, so
        // "trip.v2.jorvedit" gives the base "trip.v2".
        settings.path = freeFilmPath(info.absolutePath(), base, outputSuffix(preset.container, codec), taken);
        // Noted at once, so that a later file in this same loop cannot be given the same path.
        taken.insert(settings.path);
        settings.metadata.insert(QStringLiteral("title"), base);
        settings.background = true;
        RenderJob job;
        job.name = base;
        job.format = preset.name;
        // The job carries the whole project as text, so later changes to the project file do not
        // reach a film already queued.
        job.project = project.writeDocument();
        job.settings = settings;
        m_renderQueue->addJob(job);
    }
    // Told in one message after the loop; the readable files are in the queue by then.
    if (!failures.isEmpty()) {
        const QString text = tr("These files were not added because they are unreadable or empty:") + QLatin1Char('\n')
            + failures.join(QLatin1Char('\n'));
        if (m_services.context->questionAsker())
            m_services.context->questionAsker()(parent, caption, text, QMessageBox::Ok, QMessageBox::Ok);
        else
            outsideTextMessage(parent, QMessageBox::Warning, caption, text);
    }
    m_renderQueue->start();
}

// Obeys the same switch as renderFinished. The text is kept in m_lastNotice even where the system
// has no tray.
void ExportArea::notifyRender(const QString &title, const QString &text, bool failure)
{
    if (!m_services.settings->value(QStringLiteral("render/notify"), true).toBool())
        return;
    m_lastNotice = title + QLatin1Char('\n') + text;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!m_tray) {
            m_tray = new QSystemTrayIcon(m_services.window->windowIcon(), m_services.window);
            m_tray->setToolTip(QStringLiteral("JORV Editor"));
        }
        // Qt shows no message from a tray icon that is hidden, so show() has to come first.
        m_tray->show();
        m_tray->showMessage(title, text, failure ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information, kNoticeMs);
    }
    // Done with or without a tray, so the main window still draws attention where no message can
    // be shown.
    QApplication::alert(m_services.window);
    if (failure)
        QApplication::beep();
}

// A single failed film is enough to make the notice a warning with a beep.
void ExportArea::renderQueueDone(int ready, int failed)
{
    notifyRender(tr("Render queue finished"), tr("%1 ready, %2 failed").arg(ready).arg(failed), failed > 0);
}

// Fits the frame into 960 x 540, keeping its shape, with even sides. 1920 x 1080 becomes 960 x
// 540; 1080 x 1920 scales to 303 x 540 and ends as 302 x 540.
QSize ExportArea::reviewCopySize(QSize frame)
{
    constexpr QSize kBox(960, 540);
    if (frame.width() < 2 || frame.height() < 2)
        return kBox;
    // Frames already inside the box keep their size; they are never enlarged.
    const QSize fitted = frame.width() <= kBox.width() && frame.height() <= kBox.height()
        ? frame
        : frame.scaled(kBox, Qt::KeepAspectRatio);
    // Clearing the lowest bit rounds down to even, which video with halved colour planes needs. A
    // very flat frame such as 4000 x 2 scales to a height of 0, which the lower limit lifts to 2.
    return QSize(std::max(2, fitted.width() & ~1), std::max(2, fitted.height() & ~1));
}

QString ExportArea::lastExportFolder() const
{
    return m_services.settings
        ->value(QStringLiteral("lastExportFolder"), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation))
        .toString();
}

QString ExportArea::projectBaseName() const
{
    return m_services.files->filePath().isEmpty() ? tr("Untitled")
                                                  : QFileInfo(m_services.files->filePath()).completeBaseName();
}

// Only sets the export going; reviewCopyFinished cleans up and reports. Everything that can be
// refused or cancelled comes before the exporter is made, so an early return leaves nothing to
// undo.
void ExportArea::makeReviewCopy(const QString &versionLabel)
{
    if (project().clips.isEmpty()) {
        m_host.showStatus(tr("The timeline is empty"));
        return;
    }
    // The exporter's pointer doubles as the busy mark: one review copy at a time, until
    // reviewCopyFinished clears it.
    if (m_reviewExporter)
        return;
    m_host.stopPlayback();
    const QString folder = lastExportFolder();
    const QString name = projectBaseName();
    const QString proposal =
        folder + QLatin1Char('/') + name + QLatin1Char(' ') + versionLabel + QStringLiteral(".mp4");
    const QString caption = tr("Review copy");
    const QString filter = tr("MP4 video (*.mp4)");
    QString path = m_services.context->saveFileChooser()
        ? m_services.context->saveFileChooser()(m_services.window, caption, proposal, filter)
        : QFileDialog::getSaveFileName(m_services.window, caption, proposal, filter);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".mp4");
    m_services.settings->setValue(QStringLiteral("lastExportFolder"), QFileInfo(path).absolutePath());

    EncodeSettings settings;
    settings.path = path;
    settings.size = reviewCopySize(project().size);
    // Whole frames per second, at least 1: 29.97 becomes 30 and 23.976 becomes 24.
    settings.fps = std::max(1, int(std::lround(project().fps)));
    settings.container = QStringLiteral("mp4");
    settings.videoKbps = 2500;
    settings.audioKbps = 128;
    // The lower right corner says what the copy is.
    settings.watermarkText = name + QStringLiteral(" \u00b7 ") + versionLabel;
    settings.watermarkPosition = 8;
    settings.watermarkOpacity = 80;
    // Kept as members because the finished signal brings only success and a message, while the
    // report names the file and the label.
    m_reviewPath = path;
    m_reviewLabel = versionLabel;
    m_reviewExporter = new Exporter(m_services.window);
    ExportServices services;
    services.context = m_services.context;
    services.mediaFolder = m_services.files->projectFolder();
    m_reviewExporter->setServices(services);
    m_reviewProgress = new QProgressDialog(tr("Making the review copy..."), tr("Cancel"), 0, 1000, m_services.window);
    m_reviewProgress->setWindowModality(Qt::WindowModal);
    m_reviewProgress->setMinimumDuration(300);
    // By default the dialog resets and hides itself on reaching its maximum. Both are switched off
    // so that it stays until the exporter reports its end, which may come after the last progress
    // step.
    m_reviewProgress->setAutoClose(false);
    m_reviewProgress->setAutoReset(false);
    // Cancel only asks the exporter to stop; nothing is torn down here.
    connect(m_reviewProgress, &QProgressDialog::canceled, m_reviewExporter, &Exporter::cancel);
    connect(m_reviewExporter, &Exporter::progress, m_reviewProgress, [this](qint64 done, qint64 total) {
        // The bar runs in thousandths: 450 of 1800 gives 250. A total of 0 is skipped, as it would
        // be a division by zero.
        if (m_reviewProgress && total > 0)
            m_reviewProgress->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
    });
    // Connected before start(), so an export that ends at once is still heard.
    connect(m_reviewExporter, &Exporter::finished, this, &ExportArea::reviewCopyFinished);
    m_reviewExporter->start(project(), settings);
}

void ExportArea::reviewCopyFinished(bool ok, const QString &message)
{
    if (m_reviewProgress) {
        m_reviewProgress->close();
        m_reviewProgress->deleteLater();
        m_reviewProgress = nullptr;
    }
    if (m_reviewExporter) {
        // This runs inside the exporter's own signal, so it may not be deleted on the spot;
        // deleteLater waits for the event loop. Clearing the pointer allows the next review copy.
        m_reviewExporter->deleteLater();
        m_reviewExporter = nullptr;
    }
    if (ok) {
        m_host.log(tr("Made a review copy (%1)").arg(m_reviewLabel));
        m_host.showStatus(tr("Review copy ready: %1").arg(QDir::toNativeSeparators(m_reviewPath)));
    } else {
        m_host.ask(tr("Review copy"), message, QMessageBox::Ok, QMessageBox::Ok);
    }
}

void ExportArea::openRenderDialog(const QString &presetId)
{
    if (project().clips.isEmpty()) {
        m_host.showStatus(tr("The timeline is empty"));
        return;
    }
    const QString folder = lastExportFolder();
    const QString name = projectBaseName();
    RenderDialog *dialog = makeRenderDialog(name, folder + QLatin1Char('/') + name + QStringLiteral(".mp4"));
    if (!presetId.isEmpty())
        dialog->selectPreset(presetId);
    // open() returns at once, so the folder is saved when the dialog ends. finished comes for
    // cancel as well as accept, so a folder picked in a cancelled dialog is remembered too.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        const QString file = QDir::fromNativeSeparators(dialog->fileName());
        if (!file.isEmpty())
            m_services.settings->setValue(QStringLiteral("lastExportFolder"), QFileInfo(file).absolutePath());
    });
    dialog->open();
}

// Takes "preset:page": "yt-1080:2" selects yt-1080 and shows tab 2. Without a colon the page part
// is empty, which toInt reads as 0.
void ExportArea::openDemoExportDialog(const QString &presetAndPage)
{
    RenderDialog *dialog = makeRenderDialog(QStringLiteral("Demo"), QDir::homePath() + QStringLiteral("/Demo.mp4"));
    if (!presetAndPage.isEmpty())
        dialog->selectPreset(presetAndPage.section(QLatin1Char(':'), 0, 0));
    dialog->showTab(presetAndPage.section(QLatin1Char(':'), 1).toInt());
    dialog->open();
}

RenderDialog *ExportArea::makeRenderDialog(const QString &filmName, const QString &output)
{
    m_host.stopPlayback();
    // Asked first because restoreRenderQueue on an existing queue would announce its interrupted
    // films again.
    if (!m_renderQueue)
        restoreRenderQueue();
    auto *dialog = new RenderDialog(project(), filmName, QDir::toNativeSeparators(output), m_services.settings,
                                    m_renderQueue, m_services.window);
    ExportServices services;
    services.context = m_services.context;
    services.mediaFolder = m_services.files->projectFolder();
    dialog->setServices(services);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The render dialog is still the active modal widget if it queues while open, and
    // showRenderQueue then hangs the queue window on it.
    connect(dialog, &RenderDialog::queued, this, [this] { showRenderQueue(); });
    connect(dialog, &RenderDialog::videoToolMade, this, [this](const QString &file) {
        QString why;
        // An empty result means the tool was not added, and the reason in why is shown instead.
        const QString added = VideoTools(m_services.context->scriptEffectsFolder()).add(file, &why);
        m_host.showStatus(added.isEmpty() ? why : tr("Video tool added: %1").arg(VideoTools::displayName(added)));
    });
    return dialog;
}

void ExportArea::openExportDialog()
{
    if (project().clips.isEmpty()) {
        m_host.showStatus(tr("The timeline is empty"));
        return;
    }
    m_host.stopPlayback();
    const QString name = m_services.files->filePath().isEmpty()
        ? tr("Untitled")
        : QFileInfo(m_services.files->filePath()).completeBaseName();
    auto *dialog = new ExportDialog(project(), name, m_services.window);
    ExportServices services;
    services.context = m_services.context;
    services.mediaFolder = m_services.files->projectFolder();
    dialog->setServices(services);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's closing text goes to the status line whether the export succeeded or not, hence
    // the unnamed flag.
    connect(dialog, &ExportDialog::finished, this,
            [this](bool, const QString &message) { m_host.showStatus(message); });
    m_exportDialog = dialog;
    dialog->open();
}

// The cast passes null through, so callers must be ready for null when no export dialog is there.
ExportDialog *ExportArea::exportDialog() const
{
    return qobject_cast<ExportDialog *>(m_exportDialog.data());
}

GifDialog *ExportArea::gifDialog() const
{
    return qobject_cast<GifDialog *>(m_gifDialog.data());
}

void ExportArea::makeGif()
{
    if (project().clips.isEmpty()) {
        m_host.showStatus(tr("The timeline is empty"));
        return;
    }
    m_host.stopPlayback();
    const QString folder = lastExportFolder();
    const QString name = projectBaseName();
    QSet<int> selected;
    for (int32_t id : m_host.selection())
        selected.insert(id);
    auto *dialog = new GifDialog(project(), selected,
                                 QDir::toNativeSeparators(folder + QLatin1Char('/') + name + QStringLiteral(".gif")),
                                 m_services.window);
    dialog->setContext(m_services.context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Tied to accepted, not finished, so a cancelled dialog reports nothing. The path is read from
    // the dialog at that moment because the user may have changed the proposal.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        m_host.showStatus(tr("GIF made: %1").arg(QDir::toNativeSeparators(dialog->suggestedPath())));
    });
    m_gifDialog = dialog;
    dialog->open();
}

} // namespace editor
