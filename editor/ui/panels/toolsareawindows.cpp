// The tool windows of programs of their own: the Motion Kit's seam (its
// hooks into the editor's project, undo steps, selection, playhead, new
// layers and settings file) and the marketplace.
#include "editor/ui/panels/toolsarea.h"

#include "common/toolwindow.h"
#include "editor/library/marketplacewindow.h"
#include "editor/ui/library/motionkitwindow.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QWidget>

namespace editor {

void ToolsArea::openMotionKit()
{
    // The loop returns in its first round, so it raises the window found and builds a kit only
    // when there is none.
    for (MotionKitWindow *open : m_services.window->findChildren<MotionKitWindow *>(QStringLiteral("motionKit"))) {
        showToolWindow(open);
        return;
    }
    UndoArea *undo = m_services.undo;
    TimelineWidget *timeline = m_services.timeline;
    MotionKitWindow::Hooks hooks;
    hooks.project = [this] { return project(); };
    // Returns true only if the edit was accepted. A refusal by the edit gate returns before
    // anything reaches the undo area; a refusal by the timeline lock still goes through
    // commitMerged, and the status text is read after it.
    hooks.commit = [this, undo](const Project &next, const QString &what, QString *why) {
        // The kit reports the editor's refusal instead of its own success.
        if (m_host.canEdit && !m_host.canEdit()) {
            if (why && m_host.statusText)
                *why = m_host.statusText();
            return false;
        }
        // Worked out before the commit, because the comparison needs the project as it was;
        // afterwards the undo area may already hold the new one.
        const bool lockRefuses = undo->isTimelineLocked() && !undo->project().sameCut(next);
        undo->commitMerged(next, what, QStringLiteral("kit:") + what);
        if (lockRefuses && why && m_host.statusText)
            *why = m_host.statusText();
        return !lockRefuses;
    };
    hooks.selection = [timeline] { return timeline->selection(); };
    hooks.playhead = [timeline] { return timeline->playhead(); };
    hooks.addLayer = [this](int kind) {
        // addGenerator returns nothing, so the new clip is found by comparing ids: with 3 and 5
        // before and 3, 5 and 8 after, the result is 8. If no clip was added, the result is 0.
        QSet<int32_t> before;
        for (const Clip &c : project().clips)
            before.insert(c.id);
        if (m_host.addGenerator)
            m_host.addGenerator(QStringLiteral("overlay"), kind);
        for (const Clip &c : project().clips)
            if (!before.contains(c.id))
                return int(c.id);
        return 0;
    };
    hooks.select = [timeline](const QSet<int32_t> &ids) {
        timeline->setSelection(ids);
        timeline->update();
    };
    hooks.settingsFile = m_services.settings->fileName();
    auto *kit = new MotionKitWindow(std::move(hooks), m_services.window);
    kit->show();
}

void ToolsArea::openMarketplace()
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/JorvMarketplace");
    const QStringList arguments{QStringLiteral("--data-dir"), m_services.dataFolder, QStringLiteral("--for"),
                                QStringLiteral("editing"), QStringLiteral("--language"),
                                qApp->property("uiLanguage").toString()};
    // The tests run left to right and stop at the first that fails, so a non-empty variable skips
    // the separate program altogether, and a failed start falls through to the window below.
    if (qEnvironmentVariableIsEmpty("JORV_MARKETPLACE_INPROCESS") && QFileInfo(program).isExecutable()
        && QProcess::startDetached(program, arguments))
        return;
    // The marketplace inside the editor when its program is missing or does not start.
    auto *window = m_services.window->findChild<MarketplaceWindow *>(QStringLiteral("marketplace"));
    if (!window) {
        window = new MarketplaceWindow(m_services.dataFolder, m_services.window);
        // A widget with a parent would be drawn inside it; the flag makes this one a window of its
        // own while the parent still owns it. It is kept and found again by name on the next call.
        window->setWindowFlag(Qt::Window);
    }
    showToolWindow(window);
}

} // namespace editor
