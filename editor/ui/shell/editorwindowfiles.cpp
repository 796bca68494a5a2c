// Notices, the title, closing and team work.
#include "editor/ui/shell/editorwindow.h"

#include "common/effectpackcontainer.h"
#include "editor/app/updater.h"
#include "editor/export/renderqueue.h"
#include "editor/library/effectpack.h"
#include "editor/library/effectslibrary.h"
#include "editor/library/myeffects.h"
#include "editor/model/document.h"
#include "editor/model/editorcontext.h"
#include "editor/render/backgroundrender.h"
#include "editor/render/player.h"
#include "editor/team/team.h"
#include "editor/ui/colour/colorpanel.h"
#include "editor/ui/colour/colournodespanel.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/transitionspanel.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/panels/grapheditor.h"
#include "editor/ui/panels/inspectorpanel.h"
#include "editor/ui/panels/rundownpanel.h"
#include "editor/ui/panels/subtitlepanel.h"
#include "editor/ui/panels/threedpanel.h"
#include "editor/ui/sound/mixerpage.h"
#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/team/reviewpanel.h"
#include "editor/ui/timeline/medialibrary.h"
#include "editor/ui/timeline/multicampanel.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/widgets/timecode.h"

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

// Stores the flag in the undo area, then shows it twice: for a file Trip.v2.jorvedit with changes,
// the bar reads "Trip.v2 •" and the window title "Trip.v2 * — JORV Editor". Only the last suffix
// is dropped from the name.
void EditorWindow::updateTitle(bool modified)
{
    m_undo->setModified(modified);
    const QString name =
        m_files->filePath().isEmpty() ? tr("Untitled") : QFileInfo(m_files->filePath()).completeBaseName();
    m_bars->showTitle(modified ? name + QStringLiteral(" \u2022") : name);
    setWindowTitle(name + (modified ? QStringLiteral(" *") : QString()) + QStringLiteral(" \u2014 JORV Editor"));
    // A film saved under a new name is one the team can start on at once.
    if (m_panels && m_panels->review())
        m_panels->review()->setProject(project(), m_files->filePath());
}

// Hands the undo area's current project to the panels and bars one after another. It changes
// nothing in the project, so it can run after any change of it.
void EditorWindow::projectChanged()
{
    // The timeline goes first because the calls below read the selection and the playhead back
    // from it. Further down, they would be given what the timeline held for the previous project.
    // It takes the address of the undo area's project rather than a reference.
    m_panels->timeline()->setProject(&project());
    m_panels->programMonitor()->setProject(project());
    m_panels->inspector()->showSelection(project(), m_panels->timeline()->selection());
    m_panels->effectControls()->setProject(project(), m_panels->timeline()->selection());
    m_panels->mixer()->setProject(project());
    m_pages->showProject();
    m_panels->colorPanel()->setProject(project(), m_panels->timeline()->selection());
    m_panels->colourNodes()->setProject(project(), m_panels->timeline()->selection());
    m_panels->graphEditor()->setProject(project(), m_panels->timeline()->selection());
    m_panels->transitions()->setProject(project(), m_panels->timeline()->selection());
    m_panels->subtitles()->setProject(project());
    m_panels->review()->setProject(project(), m_files->filePath());
    m_panels->showSubtitlePreview();
    m_panels->updateColourInfo();
    m_clipEdits->updateMulticam(true);
    m_panels->rundown()->setProject(project());
    m_panels->threeD()->setState(project(), m_panels->timeline()->selection(), m_panels->timeline()->playhead());
    m_panels->mediaLibrary()->setProject(project());
    m_panels->backgroundRenderer()->setProject(project(), m_files->projectFolder());
    m_bars->showProject();
    // Passes the flag back as it stands: a refresh neither marks the project as changed nor as
    // saved.
    updateTitle(m_undo->isModified());
}

// Takes one of two ways out. When the system ends the session no question is asked; otherwise the
// user may stop the closing at the save question or at the render question, and an ignored event
// keeps the window open.
void EditorWindow::closeEvent(QCloseEvent *event)
{
    if (m_files->endedBySystem()) {
        // Nobody is there to answer: the recovery copy keeps what is unsaved.
        if (m_export->renderQueue())
            m_export->renderQueue()->prepareQuit();
        m_panels->programMonitor()->player()->stop();
        m_panels->sourceMonitor()->player()->stop();
        // The autosave goes only when nothing is unsaved, since no save question was asked on this
        // path and the file may hold the only copy of the changes.
        if (!m_undo->isModified())
            QFile::remove(m_files->autosavePath());
        event->accept();
        return;
    }
    if (!m_files->askSave()) {
        event->ignore();
        return;
    }
    // Asked after the save question and only while a render is running. Any answer but Yes keeps
    // the window open, so dismissing the box does not quit.
    if (m_export->renderQueue() && m_export->renderQueue()->isRendering()) {
        const int answer = ask(tr("Render queue"),
                               tr("A film is being rendered. Quit anyway? It starts again from the beginning the next "
                                  "time JORV Editor opens."),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        // Called once the user has agreed, as a refusal above must leave the running render as it
        // was.
        m_export->renderQueue()->prepareQuit();
    }
    m_panels->programMonitor()->player()->stop();
    m_panels->sourceMonitor()->player()->stop();
    // Reached only after askSave let the closing go on, so here the autosave is removed even if
    // the project still counts as modified.
    QFile::remove(m_files->autosavePath());
    event->accept();
}

} // namespace editor
