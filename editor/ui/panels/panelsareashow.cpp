// The panels the window shows on request: a dock by name or by its key, the review and
// rundown pages, the graph on a clip, a library folder, the tracking tools,
// the master strip's plug-in, a revealed clip, a file in the source monitor,
// the monitors' tools, the held reference and a pack kept in My effects.
#include "editor/ui/panels/panelsarea.h"

#include "common/openfailure.h"

#include "common/effectpackcontainer.h"
#include "editor/library/effectpack.h"
#include "editor/library/effectslibrary.h"
#include "editor/library/myeffects.h"
#include "editor/render/player.h"
#include "editor/ui/colour/referencepanel.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/monitorsarea.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/panels/grapheditor.h"
#include "editor/ui/panels/rundownpanel.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/shell/panelbar.h"
#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/team/reviewpanel.h"
#include "editor/ui/timeline/sequencesarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/widgets/timecode.h"

#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

namespace editor {

namespace {

// The folders of the Presets dock's own tree; other keys are searched.
bool isPresetsFolder(const QString &key)
{
    // A transition group counts by its prefix, so "tgroup:" with anything after it is a folder;
    // the other four names must match whole, upper and lower case included.
    return key == QLatin1String("designs") || key == QLatin1String("transition")
        || key == QLatin1String("jorvpresets") || key == QLatin1String("mypacks")
        || key.startsWith(QLatin1String("tgroup:"));
}

// Ids below this stand for the colour page: -(clip id * 1000 + 4) and lower.
constexpr int kColourPageIds = -3;

} // namespace

// The review, rundown and graph methods come through here and then fill their panel whether or not
// a dock was found; a window with no layouts area is treated like an unknown name.
void PanelsArea::showDock(const QString &name)
{
    if (!m_services.layouts)
        return;
    if (QDockWidget *d = m_services.layouts->dock(name)) {
        // A hidden dock cannot come to the front of its tabs, so it is shown before it is raised;
        // room is made for it last, once it stands where it will stay.
        d->show();
        m_services.layouts->showPanel(d);
        d->raise();
        m_services.layouts->giveRoom(d);
    }
}

void PanelsArea::bringForward(const QString &name)
{
    QDockWidget *d = m_services.layouts ? m_services.layouts->dock(name) : nullptr;
    if (!d)
        return;
    // Read before showDock, which raises the dock: read afterwards, a dock that had been behind
    // another would count as in front and its bar would flash. A dock without the "folded"
    // property counts as unfolded.
    const bool inFront = m_services.layouts->inFront(d) && !d->property("folded").toBool();
    showDock(name);
    QWidget *content = d->widget();
    // A scroll area only frames its panel, so the keyboard focus goes to the widget inside; one
    // with nothing inside takes the focus itself.
    if (auto *scroll = qobject_cast<QScrollArea *>(content); scroll && scroll->widget())
        content = scroll->widget();
    if (content)
        content->setFocus(Qt::ShortcutFocusReason);
    // Shown already, it would change nothing a user sees.
    if (auto *bar = qobject_cast<PanelBar *>(d->titleBarWidget()); bar && inFront)
        bar->flash();
}

void PanelsArea::showReview(int page)
{
    showDock(QStringLiteral("review"));
    if (m_panels.review)
        m_panels.review->showPage(page);
}

void PanelsArea::showRundown(int page)
{
    showDock(QStringLiteral("rundown"));
    if (m_panels.rundown)
        m_panels.rundown->showPage(page);
}

void PanelsArea::showGraph(int32_t clipId, int parameter, int keyframe, int view)
{
    showDock(QStringLiteral("graph"));
    if (GraphEditor *graph = m_panels.graphEditor) {
        // From the outside in: the clip, a parameter of it, then a keyframe of that parameter. In
        // another order a choice would fall on the clip or parameter shown before.
        graph->showClip(clipId);
        graph->selectParameter(parameter);
        graph->selectKeyframe(keyframe);
        graph->setView(view);
    }
}

void PanelsArea::showLibraryFolder(const QString &folderKey, int row)
{
    if (isPresetsFolder(folderKey)) {
        showDock(QStringLiteral("presets"));
        if (EffectsLibrary *library = m_panels.library) {
            // The folder comes first, since the row counts within the folder on show.
            library->showFolder(folderKey);
            library->selectRow(row);
        }
        return;
    }
    showDock(QStringLiteral("effects"));
    // The tab first: a key that belongs on the other tab takes its own.
    if (EffectControls *controls = m_panels.effectControls) {
        // Here the row is a tab number held to 0 or 1: 5 opens tab 1, -1 opens tab 0.
        controls->library()->setPage(std::clamp(row, 0, 1));
        controls->searchLibrary(folderKey);
    }
}

void PanelsArea::showVfxTools(int32_t clipId, qint64 frame)
{
    if (m_host.revealClip)
        m_host.revealClip(clipId, frame);
    showDock(QStringLiteral("effects"));
    // The panel is the timer's context, so the call lapses if the panel is destroyed within the
    // wait.
    if (EffectControls *controls = m_panels.effectControls)
        QTimer::singleShot(kVfxToolsRevealMs, controls, &EffectControls::revealTrackingTools);
}

QWidget *PanelsArea::openMasterPlugin()
{
    return m_panels.mixer ? m_panels.mixer->openMasterPlugin() : nullptr;
}

// Moves the playhead first and then reads the id, so an id that names nothing (0, -1, a deleted
// clip) still moves it. The monitors area, program monitor and timeline must be set by then.
void PanelsArea::revealClip(int clipId, qint64 frame)
{
    const qint64 at = std::max<qint64>(0, frame);
    m_areas.monitors->setSourceActive(false);
    // The player and the timeline both get the clamped frame, so the picture and the playhead
    // agree.
    m_panels.programMonitor->player()->seek(at);
    m_panels.timeline->setPlayhead(at, true);
    if (clipId == -2) {
        showDock(QStringLiteral("mixer"));
    } else if (clipId == -3) {
        showDock(QStringLiteral("multicam"));
    } else if (clipId < kColourPageIds) {
        // Undoes the packing of a colour page id: -7004 gives (7004 - 4) / 1000 = 7, and so does
        // every id down to -8003. -4 gives 0, which is no clip. Widened to 64 bits first, because
        // the lowest int has no positive counterpart. The colour dock is raised even if the clip
        // is gone.
        const int n = (-qint64(clipId) - 4) / 1000;
        if (n != 0 && project().clip(n))
            m_panels.timeline->setSelection({n});
        showDock(QStringLiteral("colour"));
    } else if (clipId > 0 && project().clip(clipId)) {
        m_panels.timeline->setSelection({clipId});
        showDock(QStringLiteral("effects"));
    }
}

void PanelsArea::openMediaInSource(int mediaId, qint64 frame)
{
    // The pointer is null for an id the project does not hold; such an id skips the sequence
    // branch and reaches the source monitor as null.
    const Media *media = project().mediaById(mediaId);
    if (media && media->generator == QLatin1String("sequence")) {
        m_areas.sequences->openSequence(media->sequence, frame);
        return;
    }
    m_panels.sourceMonitor->showMedia(media, project(), frame);
    m_areas.monitors->setSourceActive(true);
    m_panels.sourceDock->show();
    m_panels.sourceDock->raise();
}

void PanelsArea::showMonitorTool(const QString &word)
{
    // The illegal-level mark with the "14:9 (shoot and protect)" guide.
    constexpr int kIllegalGuides = 520;
    // These three words are also the object names of their docks, so the word is passed on as it
    // came.
    if (word == QLatin1String("scopes") || word == QLatin1String("reference") || word == QLatin1String("quality"))
        showDock(word);
    else if (word == QLatin1String("illegal"))
        m_panels.programMonitor->setGuides(kIllegalGuides);
}

void PanelsArea::holdReference()
{
    // The picture comes from the view and the timecode from the player's position at the same
    // moment, written at the project's frame rate.
    m_panels.reference->setPicture(m_panels.programMonitor->view()->picture(),
                                   formatTimecode(m_panels.programMonitor->player()->position(), project().fps));
}

bool PanelsArea::addToMyEffects(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    QByteArray bytes;
    QString why;
    // The size is asked before opening, so an oversized file is never read into memory. A missing
    // file has size 0 and goes on to fail at open, which supplies the reason.
    if (file.size() > PackContainer::kMaxPackBytes)
        why = tr("The file is too large for an effect pack.");
    else if (!file.open(QIODevice::ReadOnly))
        why = OpenFailure::reason(file, OpenFailure::Way::Read);
    else
        bytes = file.readAll();
    EffectPack pack;
    // An empty reason means the bytes were read; with a reason already set the parser is not run,
    // so the first failure is the one reported.
    if (!why.isEmpty() || !EffectPack::fromBytes(bytes, &pack, &why)) {
        m_host.showStatus(name + QStringLiteral(": ") + why);
        return false;
    }
    const std::shared_ptr<MyEffects> mine = m_services.context->myEffects();
    // With no My effects store or no folder for it, keep is not called and gives no reason, hence
    // the general message as a fallback.
    if (!mine || mine->folder().isEmpty() || !mine->keep(pack.id, path, bytes, &why)) {
        m_host.showStatus(name + QStringLiteral(": ") + (why.isEmpty() ? tr("My effects could not be written.") : why));
        return false;
    }
    // Reached once the copy is kept, so that the reload can find the new pack in the folder.
    m_panels.library->showFolder(QStringLiteral("mypacks"));
    m_panels.library->reloadPacks();
    m_host.showStatus(
        tr("%1 is in Presets under My effects: drag it onto a clip, or double-click it with the clip selected")
            .arg(pack.name));
    return true;
}

} // namespace editor
