// Notices, the title, closing, updates and team work.
#include "editor/ui/editorwindow.h"

#include "editor/app/updater.h"
#include "editor/export/renderqueue.h"
#include "editor/model/document.h"
#include "editor/render/backgroundrender.h"
#include "editor/render/player.h"
#include "editor/team/team.h"
#include "editor/ui/colorpanel.h"
#include "editor/ui/colournodespanel.h"
#include "editor/ui/effectcontrols.h"
#include "editor/ui/grapheditor.h"
#include "editor/ui/inspectorpanel.h"
#include "editor/ui/medialibrary.h"
#include "editor/ui/mixerpage.h"
#include "editor/ui/mixerpanel.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/multicampanel.h"
#include "editor/ui/rundownpanel.h"
#include "editor/ui/subtitlepanel.h"
#include "editor/ui/threedpanel.h"
#include "editor/ui/timecode.h"
#include "editor/ui/timelinewidget.h"
#include "editor/ui/transitionspanel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace editor {

namespace {
const char kProgramVersion[] = "0.2.0";
} // namespace

// Stores the flag in the undo state and shows it in two places: a dot in the title label and a
// star in the window title. Only the last suffix is cut from the name, so "trip.v2.jorvedit" reads
// "trip.v2".
void EditorWindow::updateTitle(bool modified)
{
    m_undo->setModified(modified);
    const QString name =
        m_files->filePath().isEmpty() ? tr("Untitled") : QFileInfo(m_files->filePath()).completeBaseName();
    m_titleLabel->setText(modified ? name + QStringLiteral(" \u2022") : name);
    setWindowTitle(name + (modified ? QStringLiteral(" *") : QString()) + QStringLiteral(" \u2014 JORV Editor"));
}

// Hands the current project to the panels after a change, together with the selection where a
// panel works on selected clips. A new panel that shows project data has to be added here, or it
// keeps showing the old state.
void EditorWindow::projectChanged()
{
    // The timeline is given the address of the project, not a reference like the others, so the
    // object behind project() has to stay in place while the timeline uses it.
    m_timeline->setProject(&project());
    m_programMonitor->setProject(project());
    m_inspector->showSelection(project(), m_timeline->selection());
    m_effectControls->setProject(project(), m_timeline->selection());
    m_mixer->setProject(project());
    // The mixer page may not exist, unlike the mixer panel above, which is used without a test.
    if (m_mixerPage)
        m_mixerPage->setProject(project());
    m_colorPanel->setProject(project(), m_timeline->selection());
    m_colourNodes->setProject(project(), m_timeline->selection());
    m_graphEditor->setProject(project(), m_timeline->selection());
    m_transitions->setProject(project(), m_timeline->selection());
    m_subtitles->setProject(project());
    showSubtitlePreview();
    updateColourInfo();
    updateMulticam(true);
    m_rundown->setProject(project());
    m_threeD->setState(project(), m_timeline->selection(), m_timeline->playhead());
    m_mediaLibrary->setProject(project());
    m_backgroundRenderer->setProject(project(), m_files->projectFolder());
    m_undoButton->setEnabled(m_undo->history().undoCount() > 0);
    m_redoButton->setEnabled(m_undo->history().redoCount() > 0);
    m_formatLabel->setText(QStringLiteral("%1 \u00d7 %2   %3 fps   %4")
                               .arg(project().size.width())
                               .arg(project().size.height())
                               .arg(project().fps)
                               .arg(formatTimecode(project().endFrame(), project().fps)));
    refreshSequenceTabs();
    // Passes the present flag back in, so the title is written afresh without changing whether the
    // project counts as modified.
    updateTitle(m_undo->isModified());
}

// Both questions come before anything is stopped or deleted. A refusal at either one ignores the
// event and leaves the window, the players and the autosave as they were.
void EditorWindow::closeEvent(QCloseEvent *event)
{
    if (!m_files->askSave()) {
        event->ignore();
        return;
    }
    if (m_export->renderQueue() && m_export->renderQueue()->isRendering()) {
        const int answer = ask(tr("Render queue"),
                               tr("A film is being rendered. Quit anyway? It starts again from the beginning the next "
                                  "time JORV Editor opens."),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        // Closing the question without choosing counts as No, since only Yes lets the quit go on.
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        m_export->renderQueue()->prepareQuit();
    }
    m_programMonitor->player()->stop();
    m_sourceMonitor->player()->stop();
    // Reached only when the close is certain. Removed any earlier, a cancelled close would leave
    // the running session without its autosave.
    QFile::remove(m_files->autosavePath());
    event->accept();
}



// Makes the updater at the first call and returns the same one afterwards. The signals are
// connected inside the same block, so each is connected once however often this is called.
Updater *EditorWindow::updater()
{
    if (!m_updater) {
        m_updater = new Updater(Updater::feedUrls(), m_dataFolder + QStringLiteral("/updates"), this);
        connect(m_updater, &Updater::checkFinished, this, &EditorWindow::updateCheckFinished);
        connect(m_updater, &Updater::updateReady, this, &EditorWindow::showUpdateBanner);
        connect(m_updater, &Updater::downloadStarted, this,
                [this](const QString &version) { showStatus(tr("Downloading JORV Editor %1...").arg(version)); });
        connect(m_updater, &Updater::downloadProgress, this,
                [this](int percent) { showStatus(tr("Downloading the update: %1%").arg(percent)); });
        connect(m_updater, &Updater::downloadFailed, this, [this](const QString &version) {
            // The failed download ends the check the user asked for. Were the flag left set, a
            // later check in the background would open a box or the install question unasked.
            m_manualUpdateCheck = false;
            showStatus(tr("JORV Editor %1 could not be downloaded; it will be tried again later").arg(version));
        });
    }
    return m_updater;
}

// Speaks up only for a check the user started; the result of a background check passes silently.
// The flag serves one answer and is cleared before the box opens.
void EditorWindow::updateCheckFinished(bool reached)
{
    if (!m_manualUpdateCheck)
        return;
    m_manualUpdateCheck = false;
    if (reached)
        ask(tr("Updates"), tr("You have the latest version of JORV Editor (%1).").arg(QLatin1String(kProgramVersion)),
            QMessageBox::Ok, QMessageBox::Ok);
    else
        ask(tr("Updates"), tr("The update server could not be reached. Check the internet connection and try again."),
            QMessageBox::Ok, QMessageBox::Ok);
}

void EditorWindow::showUpdateBanner(const QString &version, const QString &)
{
    m_updateButton->setText(tr("UPDATE %1").arg(version));
    m_updateButton->setToolTip(tr("JORV Editor %1 is downloaded and checked. Click to install it").arg(version));
    m_updateButton->show();
    // Has to be set before installUpdate() below, which returns at once while no version is ready.
    m_readyVersion = version;
    showStatus(tr("JORV Editor %1 is ready to install").arg(version));
    // The user asked for this check, so the question comes at once.
    if (m_manualUpdateCheck) {
        m_manualUpdateCheck = false;
        installUpdate();
    }
}

// Comes from the banner's own check or later, and does nothing until an updater exists and has
// reported a version. The member is tested directly, because updater() would create one.
void EditorWindow::installUpdate()
{
    if (!m_updater || m_readyVersion.isEmpty())
        return;
    const QString title = tr("Update JORV Editor");
    const QString text = tr("JORV Editor %1 is ready. Install it now?").arg(m_readyVersion);
    bool yes = false;
    // With a question asker in the context the answer comes through ask(). Otherwise a box is
    // built here, as its buttons carry their own words in place of Yes and No.
    if (m_context->questionAsker()) {
        yes = ask(title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    } else {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
        QPushButton *now = box.addButton(tr("Install now"), QMessageBox::YesRole);
        box.addButton(tr("Later"), QMessageBox::NoRole);
        box.setDefaultButton(now);
        box.exec();
        // Leaving the box with Escape does not count as a click on this button, so it means later.
        yes = box.clickedButton() == now;
    }
    // The installer is started inside the condition: install() runs only after a yes, and the
    // message follows only if it returns false.
    if (yes && !m_updater->install())
        ask(title, tr("The installer could not be started."), QMessageBox::Ok, QMessageBox::Ok);
}

void EditorWindow::openBesideProgram(const QString &fileName)
{
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    // A missing file and a file that the system cannot open end in the same message.
    if (!QFileInfo::exists(path) || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        showStatus(tr("%1 is not beside the program; it comes with the installed editor").arg(fileName));
}

// Shows the message itself when the clip is null, so a caller only has to return on false.
bool EditorWindow::requireClip(const Clip *clip)
{
    if (clip)
        return true;
    showStatus(tr("Select a clip first"));
    return false;
}

// Team work needs a project that is on disk and up to date. An untitled project is saved under a
// name first, then open changes are saved; a cancelled or failed save ends the start before the
// team folder is touched.
void EditorWindow::startTeamWork()
{
    if (m_files->filePath().isEmpty() && !m_files->saveAs())
        return;
    if (m_undo->isModified() && !m_files->save())
        return;
    if (m_team->startTeam(m_files->filePath()))
        showStatus(
            tr("Team work started: you are the owner. Others join by opening this project from the shared folder."));
    else
        ask(tr("Team work"), tr("The team folder could not be made beside the project."), QMessageBox::Ok,
            QMessageBox::Ok);
}

// The flag goes to the team object unchanged, and the status line appears only if editing was
// really taken.
void EditorWindow::takeEditing(bool force)
{
    if (m_team->startEditing(force))
        showStatus(tr("You are editing; the others see your saves"));
}

void EditorWindow::letOthersEdit()
{
    if (m_undo->isModified()) {
        const int answer = ask(tr("Let others edit"), tr("Save your changes first?"),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        // A failed save keeps the editing right, so the changes can still be saved. Any answer but
        // Yes goes on to let go, with the changes left unsaved in this window.
        if (answer == QMessageBox::Yes && !m_files->save())
            return;
    }
    m_team->stopEditing();
    showStatus(tr("You let go of editing; someone else can take over"));
}

} // namespace editor
