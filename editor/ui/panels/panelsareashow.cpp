// The panels the window shows on request: a dock by name, the review and
// rundown pages, the graph on a clip, a library folder, the tracking tools
// and the master strip's plug-in.
#include "editor/ui/panels/panelsarea.h"

#include "editor/library/effectslibrary.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/panels/grapheditor.h"
#include "editor/ui/panels/rundownpanel.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/team/reviewpanel.h"

#include <QDockWidget>
#include <QTimer>

#include <algorithm>

namespace editor {

namespace {

// The folders of the Presets dock's own tree; other keys are searched.
bool isPresetsFolder(const QString &key)
{
    return key == QLatin1String("designs") || key == QLatin1String("transition")
        || key == QLatin1String("jorvpresets") || key == QLatin1String("mypacks")
        || key.startsWith(QLatin1String("tgroup:"));
}

} // namespace

void PanelsArea::showDock(const QString &name)
{
    if (!m_services.layouts)
        return;
    if (QDockWidget *d = m_services.layouts->dock(name)) {
        d->show();
        m_services.layouts->showPanel(d);
        d->raise();
    }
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
            library->showFolder(folderKey);
            library->selectRow(row);
        }
        return;
    }
    showDock(QStringLiteral("effects"));
    // The tab first: a key that belongs on the other tab takes its own.
    if (EffectControls *controls = m_panels.effectControls) {
        controls->library()->setPage(std::clamp(row, 0, 1));
        controls->searchLibrary(folderKey);
    }
}

void PanelsArea::showVfxTools(int32_t clipId, qint64 frame)
{
    if (m_host.revealClip)
        m_host.revealClip(clipId, frame);
    showDock(QStringLiteral("effects"));
    if (EffectControls *controls = m_panels.effectControls)
        QTimer::singleShot(kVfxToolsRevealMs, controls, &EffectControls::revealTrackingTools);
}

QWidget *PanelsArea::openMasterPlugin()
{
    return m_panels.mixer ? m_panels.mixer->openMasterPlugin() : nullptr;
}

} // namespace editor
