// Docks: the fixed layouts, folding, presets mode and the menus that list panels.
#include "editor/ui/editorwindow.h"

#include "editor/library/effectslibrary.h"
#include "editor/ui/colournodespanel.h"
#include "editor/ui/mixerpanel.h"
#include "editor/ui/panelbar.h"
#include "editor/ui/timelinewidget.h"

#include <QDockWidget>
#include <QPushButton>
#include <QMenu>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace editor {

namespace {

// Lower bounds for the sums that share out the window, not limits on the window itself.
constexpr int kMinLayoutWidth = 1200;
constexpr int kMinLayoutHeight = 700;
// Qt's own largest widget size; setting it lifts an earlier maximum.
constexpr int kNoMaximum = 16777215;

} // namespace

// Shares the width among media, source, program and inspector. At 1590 they get 300, 520, 520 and
// 250; a window of 1000 is counted as 1200 and gives 226, 392, 392 and 188. The product comes
// before the division, as 300 / 1590 alone would be 0 in whole numbers.
QList<int> standardLayoutWidths(int windowWidth)
{
    const int w = std::max(kMinLayoutWidth, windowWidth);
    return {w * 300 / 1590, w * 520 / 1590, w * 520 / 1590, w * 250 / 1590};
}

// Each dock takes the size at the same position in the list beside it, so the lists have to match
// in length and order.
void EditorWindow::applySizes(const QList<QDockWidget *> &wide, const QList<int> &widths,
                              const QList<QDockWidget *> &tall, const QList<int> &heights)
{
    // The lists are captured by value, because the second run comes after this method has
    // returned.
    const auto apply = [this, wide, widths, tall, heights] {
        resizeDocks(wide, widths, Qt::Horizontal);
        resizeDocks(tall, heights, Qt::Vertical);
    };
    apply();
    // Docks shown in this turn take their sizes only once laid out.
    QTimer::singleShot(0, this, apply);
}

// Puts back the arrangement that showLibraryPage() saved. Outside presets mode it only refreshes
// the title, so the layouts can call it unasked. They call it first, since restoring the old state
// later would undo their work.
void EditorWindow::leavePresetsMode()
{
    if (!m_presetsMode) {
        updateLibraryTitle();
        return;
    }
    m_presetsMode = false;
    setCorner(Qt::TopLeftCorner, Qt::DockWidgetArea(m_savedTopLeft));
    setCorner(Qt::BottomLeftCorner, Qt::DockWidgetArea(m_savedBottomLeft));
    restoreState(m_presetsState, kStateVersion);
    m_presetsDock->hide();
    updateLibraryTitle();
    // Restoring can bring back tab groups, whose bars need their settings and the double-click
    // again.
    foldPanels();
}

// The page is set before the mode is compared, so a call while the library is already open just
// turns the page.
void EditorWindow::showLibraryPage(bool show, int page)
{
    if (show)
        m_library->setPage(page);
    if (m_presetsMode == show) {
        updateLibraryTitle();
        return;
    }
    if (!show) {
        leavePresetsMode();
        return;
    }
    // Saved while the docks are still visible. Taken after the loop below, the state would bring
    // back a window with its docks hidden.
    m_presetsState = saveState(kStateVersion);
    m_savedTopLeft = corner(Qt::TopLeftCorner);
    m_savedBottomLeft = corner(Qt::BottomLeftCorner);
    m_presetsMode = true;
    for (QDockWidget *d : std::as_const(m_dockList))
        d->hide();
    // With both left corners the presets dock runs the full height of the window.
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, m_presetsDock);
    m_presetsDock->show();
    updateLibraryTitle();
}

void EditorWindow::updateLibraryTitle()
{
    m_presetsDock->setWindowTitle(m_library->page() == 1 ? tr("Transitions") : tr("Presets"));
    // The first switch stands for both: once it exists, the second is used without a test. At most
    // one of them is checked, and neither outside presets mode.
    if (m_presetsSwitch) {
        m_presetsSwitch->setChecked(m_presetsMode && m_library->page() != 1);
        m_transitionsSwitch->setChecked(m_presetsMode && m_library->page() == 1);
    }
}

// Rebuilds the full arrangement from any state: docks are freed and shown, then placed from the
// media dock outwards. Each split or tab needs its first dock to be in place already, so the order
// of these calls is part of the layout.
void EditorWindow::editingLayout()
{
    leavePresetsMode();
    m_mixer->setPageMode(false);
    // The corners go to the top and bottom areas, so both rows reach the left edge of the window.
    setCorner(Qt::TopLeftCorner, Qt::TopDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
    for (QDockWidget *d : std::as_const(m_dockList)) {
        d->setFloating(false);
        d->setMinimumWidth(0);
        d->setMaximumWidth(kNoMaximum);
        d->show();
    }
    addDockWidget(Qt::TopDockWidgetArea, m_mediaDock);
    splitDockWidget(m_mediaDock, m_sourceDock, Qt::Horizontal);
    splitDockWidget(m_sourceDock, m_programDock, Qt::Horizontal);
    splitDockWidget(m_programDock, m_inspectorDock, Qt::Horizontal);
    for (QDockWidget *d : {m_effectsDock, m_colourDock, m_mixerDock, m_multicamDock})
        tabifyDockWidget(m_sourceDock, d);
    addDockWidget(Qt::BottomDockWidgetArea, m_timelineDock);
    tabifyDockWidget(m_mediaDock, m_transitionsDock);
    splitDockWidget(m_inspectorDock, m_reviewDock, Qt::Vertical);
    splitDockWidget(m_reviewDock, m_rundownDock, Qt::Vertical);
    splitDockWidget(m_rundownDock, m_qualityDock, Qt::Vertical);
    splitDockWidget(m_qualityDock, m_subtitlesDock, Qt::Vertical);
    splitDockWidget(m_subtitlesDock, m_assistantDock, Qt::Vertical);
    for (QDockWidget *d : {m_graphDock, m_scopesDock, m_referenceDock, m_colourNodesDock, m_flexDock, m_threeDDock})
        tabifyDockWidget(m_sourceDock, d);
    // Hidden only after they were made tabs, so that they come back beside the source monitor when
    // opened.
    for (QDockWidget *d : {m_colourNodesDock, m_flexDock, m_threeDDock})
        d->hide();
    if (m_headerToggle)
        m_headerToggle->setChecked(false);
    m_headerToggleMode = false;
    // Brings these two to the front of the tab groups that were just filled.
    m_sourceDock->raise();
    m_mediaDock->raise();
    const QList<int> widths = standardLayoutWidths(width());
    applySizes({m_mediaDock, m_sourceDock, m_programDock, m_inspectorDock}, widths, {m_programDock, m_timelineDock},
               {500, 400});
    foldPanels();
    // Comes after the sizes are set. If the inspector is in the fold list, the docked others of
    // that list fold and leave it the room.
    showPanel(m_inspectorDock);
}

void EditorWindow::standardLayout()
{
    closeEveryWindow();
}

// Docks the floating windows again and lifts the width limits, which would otherwise hold against
// the sizes a layout asks for. Which docks are visible does not change.
void EditorWindow::resetDockWidths()
{
    for (QDockWidget *d : std::as_const(m_dockList)) {
        d->setFloating(false);
        d->setMinimumWidth(0);
        d->setMaximumWidth(kNoMaximum);
    }
}

// Reference, program and nodes stand in the top row, the timeline below them, and colour beside
// scopes at the bottom. The media dock is a tab behind the reference.
void EditorWindow::colourLayout()
{
    leavePresetsMode();
    if (m_headerToggle)
        m_headerToggle->setChecked(false);
    m_headerToggleMode = false;
    m_mixer->setPageMode(false);
    setCorner(Qt::TopLeftCorner, Qt::TopDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::TopDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
    resetDockWidths();
    const QList<QDockWidget *> shown{m_referenceDock, m_mediaDock,  m_programDock, m_colourNodesDock,
                                     m_timelineDock,  m_colourDock, m_scopesDock};
    // Decides on every dock in the list, so windows left over from another layout disappear.
    for (QDockWidget *d : std::as_const(m_dockList))
        d->setVisible(shown.contains(d));
    addDockWidget(Qt::TopDockWidgetArea, m_referenceDock);
    splitDockWidget(m_referenceDock, m_programDock, Qt::Horizontal);
    splitDockWidget(m_programDock, m_colourNodesDock, Qt::Horizontal);
    tabifyDockWidget(m_referenceDock, m_mediaDock);
    addDockWidget(Qt::BottomDockWidgetArea, m_timelineDock);
    splitDockWidget(m_timelineDock, m_colourDock, Qt::Vertical);
    splitDockWidget(m_colourDock, m_scopesDock, Qt::Horizontal);
    m_referenceDock->raise();
    m_colourNodes->setProject(project(), m_timeline->selection());
    const int w = std::max(kMinLayoutWidth, width());
    const int h = std::max(kMinLayoutHeight, height());
    // Two rows share the width, so the first three parts make 100 percent and the last two make
    // 100 again. A window of 1600 by 1000 gives 384, 672 and 544 above, 992 and 608 below, with
    // heights of 420, 200 and 380.
    applySizes({m_referenceDock, m_programDock, m_colourNodesDock, m_colourDock, m_scopesDock},
               {w * 24 / 100, w * 42 / 100, w * 34 / 100, w * 62 / 100, w * 38 / 100},
               {m_programDock, m_timelineDock, m_colourDock}, {h * 42 / 100, h * 20 / 100, h * 38 / 100});
    foldPanels();
    showStatus(tr("Colour layout: Layouts, Standard puts every window back"));
}

void EditorWindow::soundLayout()
{
    leavePresetsMode();
    if (m_headerToggle)
        m_headerToggle->setChecked(false);
    m_headerToggleMode = false;
    // The other two layouts switch page mode off again, so it does not outlast this one.
    m_mixer->setPageMode(true);
    setCorner(Qt::TopLeftCorner, Qt::TopDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::TopDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
    resetDockWidths();
    const QList<QDockWidget *> shown{m_mediaDock, m_programDock, m_timelineDock, m_mixerDock};
    for (QDockWidget *d : std::as_const(m_dockList))
        d->setVisible(shown.contains(d));
    // The program monitor stands left of the timeline, with media as a tab behind it, and the
    // mixer fills the row below. At a height of 1000 the mixer asks for 720.
    addDockWidget(Qt::TopDockWidgetArea, m_programDock);
    splitDockWidget(m_programDock, m_timelineDock, Qt::Horizontal);
    tabifyDockWidget(m_programDock, m_mediaDock);
    m_programDock->raise();
    addDockWidget(Qt::BottomDockWidgetArea, m_mixerDock);
    const int w = std::max(kMinLayoutWidth, width());
    const int h = std::max(kMinLayoutHeight, height());
    applySizes({m_programDock, m_timelineDock}, {w * 34 / 100, w * 66 / 100}, {m_programDock, m_mixerDock},
               {h * 28 / 100, h * 72 / 100});
    foldPanels();
    showStatus(tr("Sound layout: Layouts, Standard puts every window back"));
}

// Changes visibility only, except when it first has to leave presets mode. The program monitor and
// the timeline stay, or come back if they were hidden.
void EditorWindow::closeEveryWindow()
{
    leavePresetsMode();
    for (QDockWidget *d : std::as_const(m_dockList))
        d->setVisible(d == m_programDock || d == m_timelineDock);
}

// Run again after each new arrangement, as Qt may have made new tab bars for it. It also brings
// the title bars of the fold list in line with their stored state.
void EditorWindow::foldPanels()
{
    // Qt makes the tab bars of docks direct children of the main window. Looking no deeper leaves
    // the tab bars inside the panels alone.
    for (QTabBar *bar : findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        bar->setElideMode(Qt::ElideRight);
        bar->setUsesScrollButtons(true);
        // The property marks a bar that is already connected. Without it each run would add a
        // connection, and one double-click would call floatTab() several times.
        if (!bar->property("jorvFloatTab").toBool()) {
            bar->setProperty("jorvFloatTab", true);
            connect(bar, &QTabBar::tabBarDoubleClicked, this, [this, bar](int index) { floatTab(bar, index); });
        }
    }
    for (QDockWidget *d : std::as_const(m_foldList)) {
        // The cast is unchecked, so a dock may join the fold list only with a PanelBar as its
        // title bar.
        auto *bar = static_cast<PanelBar *>(d->titleBarWidget());
        const bool folded = d->property("folded").toBool();
        bar->setFoldedLook(!d->isFloating(), folded);
    }
}

// Folding caps the height at the title bar plus 2, so a bar of 24 leaves 26. The property keeps
// the state for foldPanels() to read.
void EditorWindow::setPanelFolded(QDockWidget *dock, bool folded)
{
    auto *bar = static_cast<PanelBar *>(dock->titleBarWidget());
    dock->setMaximumHeight(folded ? bar->sizeHint().height() + 2 : kNoMaximum);
    dock->setProperty("folded", folded);
    bar->setFoldedLook(true, folded);
}

void EditorWindow::showPanel(QDockWidget *dock)
{
    if (!dock)
        return;
    dock->show();
    dock->raise();
    // At most one docked panel of the list stays open. Floating ones take no room from the others
    // and keep their state.
    if (m_foldList.contains(dock)) {
        // The open one of the fold list takes the room; the others fold.
        for (QDockWidget *d : std::as_const(m_foldList))
            if (!d->isFloating())
                setPanelFolded(d, d != dock);
    }
}

void EditorWindow::openDock(QDockWidget *dock)
{
    if (!dock)
        return;
    // Has to come before the dock is shown: leaving presets mode restores the saved arrangement,
    // which could hide the dock again.
    leavePresetsMode();
    if (m_foldList.contains(dock)) {
        showPanel(dock);
    } else {
        dock->show();
        dock->raise();
    }
    // The focus goes to the panel inside the scroll area, so the keyboard reaches it at once.
    // Docks without a scroll area get no focus here.
    if (auto *scroll = qobject_cast<QScrollArea *>(dock->widget()); scroll && scroll->widget())
        scroll->widget()->setFocus();
}

void EditorWindow::floatTab(QTabBar *tabBar, int index)
{
    // Qt reports -1 for a double-click beside the tabs.
    if (index < 0)
        return;
    const QString title = tabBar->tabText(index);
    for (QDockWidget *d : std::as_const(m_dockList)) {
        // A tab gives only its text, so the dock is found by its title. Titles have to differ, as
        // the first match is taken.
        if (d->windowTitle() == title) {
            d->setFloating(true);
            return;
        }
    }
}

void EditorWindow::restoreDockWidths(const QList<QDockWidget *> &docks, int programWidth, int otherWidth)
{
    QList<int> widths;
    for (QDockWidget *d : docks) {
        // The limits go first, because resizeDocks() cannot pass a dock's minimum or maximum.
        d->setMinimumWidth(0);
        d->setMaximumWidth(kNoMaximum);
        widths.append(d == m_programDock ? programWidth : otherWidth);
    }
    resizeDocks(docks, widths, Qt::Horizontal);
}

void EditorWindow::fillWindowsMenu(QMenu *menu)
{
    menu->clear();
    for (QDockWidget *d : std::as_const(m_dockList))
        menu->addAction(d->toggleViewAction());
    menu->addSeparator();
    menu->addAction(tr("Put every window back in its place"), this, &EditorWindow::editingLayout);
}

// Unlike the windows menu this one makes its own actions, so that ticking a panel goes through
// openDock(), which leaves presets mode and unfolds the panel.
void EditorWindow::fillPanelsMenu(QMenu *menu)
{
    menu->clear();
    for (QDockWidget *d : std::as_const(m_dockList)) {
        // The two docks that closeEveryWindow() keeps are not offered for closing.
        if (d == m_programDock || d == m_timelineDock)
            continue;
        QAction *a = menu->addAction(d->windowTitle());
        a->setCheckable(true);
        // Set before the signal is connected, otherwise filling the menu would itself open the
        // docks.
        a->setChecked(d->isVisible());
        connect(a, &QAction::toggled, this, [this, d](bool on) {
            if (on)
                openDock(d);
            else
                d->hide();
        });
    }
    menu->addSeparator();
    menu->addAction(tr("Close every window"), this, &EditorWindow::closeEveryWindow);
    menu->addAction(tr("Put every window back in its place"), this, &EditorWindow::editingLayout);
}

QAction *EditorWindow::addPanelAction(QMenu *menu, QDockWidget *dock, const QString &text)
{
    QAction *a = menu->addAction(text, this, [this, dock] { openDock(dock); });
    // The action's name is built from the dock's, so the dock needs its object name before this
    // call.
    a->setObjectName(QStringLiteral("menu:open:") + dock->objectName());
    return a;
}

} // namespace editor
