// The broadcast designer and a new programme from a template.
#include "editor/ui/shell/editorwindow.h"

#include "editor/app/keyboardshortcuts.h"
#include "editor/app/updater.h"
#include "editor/export/proxymaker.h"
#include "editor/export/studiolink.h"
#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/graphics/broadcast/programmetemplates.h"
#include "editor/model/document.h"
#include "editor/render/player.h"
#include "editor/team/team.h"
#include "editor/ui/colour/referencepanel.h"
#include "editor/ui/library/broadcastdesigner.h"
#include "editor/ui/library/generatedarea.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/programoutputwindow.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/panels/programmetemplatedialog.h"
#include "editor/ui/panels/threedpanel.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/sound/mixerpage.h"
#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/widgets/timecode.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace editor {

// Fills the designer from the selected graphic, runs it, and acts on its result: 2 adds a new
// clip, 3 rewrites the selected one, and anything else leaves the project alone.
void EditorWindow::addBroadcastGraphic(int kind, double seconds)
{
    const Project &p = project();
    // At least 1, because the clip's length is divided by it below: 150 frames at 25 a second give
    // 6 seconds.
    const int fps = std::max(p.fps, 1);
    BroadcastDesigner designer(QDir(m_dataFolder).filePath(QStringLiteral("broadcast-templates.json")),
                               m_panels->programMonitor()->view()->picture(), fps, m_context, this);
    // The last selected broadcast graphic in timeline order.
    const Clip *selected = nullptr;
    for (const Clip &c : std::as_const(p.clips)) {
        const Media *m = p.mediaById(c.media);
        if (m && m->generator == QLatin1String("broadcast") && m_panels->timeline()->selection().contains(c.id))
            selected = &c;
    }
    designer.setApplyEnabled(selected);
    // The id is kept because the dialog runs its own event loop, in which the project may be
    // replaced and the pointer left dangling.
    const int selectedId = selected ? selected->id : 0;
    if (selected) {
        DesignerTemplate t;
        t.name = broadcastKindName(selected->fx->overlay);
        t.kind = selected->fx->overlay;
        t.colour = selected->fx->overlayColor;
        t.font = selected->fx->font;
        t.text = selected->fx->text;
        t.seconds = double(selected->length) / fps;
        designer.loadFromClip(t);
    }
    // Comes after loadFromClip, so a requested kind has the last word over the selected clip's
    // values.
    if (kind >= 0)
        designer.startWithKind(kind, seconds);
    const int result = designer.exec();
    const DesignerTemplate chosen = designer.currentTemplate();
    if (result == 2) {
        // Set before addGenerator, so that the chosen design is already waiting when the clip is
        // made.
        m_generated->setPendingBroadcast(chosen);
        m_generated->addGenerator(QStringLiteral("broadcast"), chosen.kind);
    } else if (result == 3 && selectedId != 0) {
        Project next = project();
        // Looked up again by id in the fresh copy; if the clip is gone, nothing is committed.
        // Kind, colour, font and text are written, while the clip keeps its place and length.
        Clip *c = next.clip(selectedId);
        if (!c)
            return;
        c->fx->overlay = chosen.kind;
        c->fx->overlayColor = chosen.colour;
        c->fx->font = chosen.font;
        c->fx->text = chosen.text;
        m_undo->commit(next,
                       tr("Graphic from the designer") + QStringLiteral(": ")
                           + (chosen.name.isEmpty() ? broadcastKindName(chosen.kind) : chosen.name));
    }
}

// Builds the programme in a copy of the project and commits it as one step. Guides of 0 or more
// are set first and stay even if the dialog is then cancelled; the default of -1 leaves them as
// they are.
void EditorWindow::newProgramme(int templateIndex, int guides)
{
    if (guides >= 0)
        m_panels->programMonitor()->setGuides(guides);
    constexpr int kDirectSpotSeconds = 30;
    Project next = project();
    QString name;
    int index = templateIndex;
    int spot = kDirectSpotSeconds;
    bool intoRundown = true;
    // A given index skips the dialog and uses an empty name, 30-second spots and the rundown.
    if (index < 0) {
        ProgrammeTemplateDialog dialog(next.fps, !next.rundown.items.isEmpty(), this);
        if (dialog.exec() != QDialog::Accepted || dialog.templateIndex() < 0)
            return;
        index = dialog.templateIndex();
        name = dialog.sequenceName();
        spot = dialog.spotSeconds();
        intoRundown = dialog.putInRundown();
    }
    m_panels->programMonitor()->player()->stop();
    addProgrammeFromTemplate(next, index, name, spot, intoRundown);
    // Read after the template has altered the copy. A negative mark becomes 0, while a mark at 75
    // stays 75.
    const qint64 at = std::max<qint64>(0, next.markIn);
    m_undo->commit(next, tr("New programme: %1").arg(next.sequenceName));
    // Only the dialog path moves the monitor and the playhead to the start, and it does so after
    // the commit, when the new project is the current one.
    if (templateIndex < 0) {
        m_panels->programMonitor()->player()->seek(at);
        m_panels->timeline()->setPlayhead(at, true);
    }
    m_panels->showRundown(0);
}

} // namespace editor
