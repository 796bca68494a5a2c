// Docks: the fixed layouts, folding, presets mode and the menus that list panels.
#include "editor/ui/shell/layoutsarea.h"

#include "editor/ui/shell/panelbar.h"
#include "editor/ui/widgets/panelscroll.h"

#include <QDockWidget>
#include <QEvent>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <numeric>
#include <utility>

namespace editor {

namespace {

constexpr int kMinLayoutWidth = 1200;
constexpr int kMinLayoutHeight = 700;
constexpr int kNoMaximum = 16777215;
// The monitors never get less than this height from a dock beside them.
constexpr int kLeastMonitorHeight = 240;
constexpr int kLeastInspectorWidth = 270;
// The most a dock takes from the monitor when it is brought forward.
constexpr int kMostGivenWidth = 420;
// The media column and the Presets page give a dock room down to these.
constexpr int kLeastMediaWidth = 200;
constexpr int kLeastPageWidth = 320;
// How long a window manager may take to answer the sizes a layout passes
// through, the last answer coming after the layout has given the size back.
constexpr int kHoldSizeMs = 1500;
const char *const kSizeHoldName = "layoutSizeHold";

// The least width a dock shows its panel in whole, unscrolled: the panel's
// least with the scroll area's bar and frame beside it.
int wholeWidth(const QDockWidget *dock)
{
    if (auto *scroll = qobject_cast<const QScrollArea *>(dock->widget()); scroll && scroll->widget())
        return scroll->widget()->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width()
            + 2 * scroll->frameWidth();
    return dock->minimumSizeHint().width();
}

// Gives the window the size it had back whenever it leaves it, for a while
// after a layout: under a window manager each size the window passes
// through is answered later, and an answer that comes last would keep the
// widest one. A size the window's least size does not allow is left.
class SizeHold : public QObject
{
public:
    SizeHold(QWidget *window, const QSize &size)
        : QObject(window),
          m_window(window),
          m_size(size)
    {
        setObjectName(QString::fromLatin1(kSizeHoldName));
        window->installEventFilter(this);
        QTimer::singleShot(kHoldSizeMs, this, [this] { deleteLater(); });
        giveBack();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            QTimer::singleShot(0, this, [this] { giveBack(); });
        return false;
    }

private:
    void giveBack()
    {
        const QSize least = m_window->minimumSize().expandedTo(m_window->minimumSizeHint());
        if (m_window->size() != m_size && !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            && least.width() <= m_size.width() && least.height() <= m_size.height())
            m_window->resize(m_size);
    }

    QWidget *m_window;
    QSize m_size;
};

} // namespace

QList<int> standardLayoutWidths(int windowWidth)
{
    const int w = std::max(kMinLayoutWidth, windowWidth);
    // The inspector's column, where the panels fold, keeps room for their keys' words.
    const int inspector = std::max(w * 250 / 1590, kLeastInspectorWidth);
    const int rest = w - inspector;
    return {rest * 300 / 1340, rest * 520 / 1340, rest * 520 / 1340, inspector};
}

LayoutsArea::LayoutsArea(Services services, Host host)
    : m_services(services),
      m_host(std::move(host))
{
}

void LayoutsArea::setDocks(const Docks &docks, const QList<QDockWidget *> &foldList)
{
    m_docks = docks;
    m_foldList = foldList;
    for (QDockWidget *d : foldList) {
        if (d == m_docks.program || d == m_docks.timeline)
            continue;
        QObject::connect(d, &QDockWidget::visibilityChanged, m_services.window, [this] { keepMonitorRow(); });
        QObject::connect(d, &QDockWidget::topLevelChanged, m_services.window, [this] { keepMonitorRow(); });
    }
}

void LayoutsArea::rememberMonitorRow()
{
    QDockWidget *program = m_docks.program;
    if (program && program->isVisible() && !program->isFloating() && program->height() >= kLeastMonitorHeight)
        m_monitorHeight = program->height();
}

void LayoutsArea::keepMonitorRow()
{
    // After the dock layout has settled.
    QTimer::singleShot(0, m_services.window, [this] {
        QDockWidget *program = m_docks.program;
        if (!program || !program->isVisible() || program->isFloating() || m_presetsMode)
            return;
        const int want = std::max(m_monitorHeight, kLeastMonitorHeight);
        if (program->height() >= want - 4)
            return;
        QDockWidget *timeline = m_docks.timeline;
        if (timeline && timeline->isVisible() && !timeline->isFloating()) {
            const int rest = std::max(0, timeline->height() - (want - program->height()));
            m_services.window->resizeDocks({program, timeline}, {want, rest}, Qt::Vertical);
        } else {
            m_services.window->resizeDocks({program}, {want}, Qt::Vertical);
        }
    });
}

void LayoutsArea::setLibrarySwitches(QPushButton *presets, QPushButton *transitions)
{
    m_presetsSwitch = presets;
    m_transitionsSwitch = transitions;
}

void LayoutsArea::applySizes(const QList<QDockWidget *> &wide, const QList<int> &widths,
                             const QList<QDockWidget *> &tall, const QList<int> &heights)
{
    const auto apply = [this, wide, widths, tall, heights] {
        m_services.window->resizeDocks(wide, widths, Qt::Horizontal);
        m_services.window->resizeDocks(tall, heights, Qt::Vertical);
        rememberMonitorRow();
    };
    apply();
    // Docks shown in this turn take their sizes only once laid out.
    QTimer::singleShot(0, m_services.window, apply);
}

void LayoutsArea::keepWindowSize()
{
    QMainWindow *window = m_services.window;
    if (m_keptSize.isValid() || !window->isVisible() || window->isFullScreen())
        return;
    // While a layout is set out, the docks pass through places whose least
    // widths add up to more than the window: it may grow, even out of its
    // maximised state, and gets its size and state back.
    m_keptSize = window->size();
    const bool maximized = window->isMaximized();
    QTimer::singleShot(0, window, [this, maximized] {
        const QSize size = std::exchange(m_keptSize, QSize());
        if (maximized) {
            if (!m_services.window->isMaximized() || m_services.window->size() != size) {
                m_services.window->setWindowState(m_services.window->windowState() & ~Qt::WindowMaximized);
                m_services.window->showMaximized();
            }
        } else {
            const QString hold = QString::fromLatin1(kSizeHoldName);
            for (QObject *earlier : m_services.window->findChildren<QObject *>(hold, Qt::FindDirectChildrenOnly))
                delete earlier;
            new SizeHold(m_services.window, size);
        }
    });
}

void LayoutsArea::leavePresetsMode()
{
    if (!m_presetsMode) {
        updateLibraryTitle();
        return;
    }
    keepWindowSize();
    m_presetsMode = false;
    m_services.window->setCorner(Qt::TopLeftCorner, Qt::DockWidgetArea(m_savedTopLeft));
    m_services.window->setCorner(Qt::BottomLeftCorner, Qt::DockWidgetArea(m_savedBottomLeft));
    for (QDockWidget *d : {m_docks.program, m_docks.inspector})
        d->setMinimumWidth(0);
    // Out of the layout first, so the saved state alone decides where it goes back.
    m_services.window->removeDockWidget(m_docks.presets);
    m_services.window->restoreState(m_presetsState, kStateVersion);
    m_docks.presets->hide();
    updateLibraryTitle();
    foldPanels();
}

void LayoutsArea::showLibraryPage(bool show, int page)
{
    if (show)
        m_host.setLibraryPage(page);
    if (m_presetsMode == show) {
        updateLibraryTitle();
        return;
    }
    if (!show) {
        leavePresetsMode();
        return;
    }
    keepWindowSize();
    QMainWindow *window = m_services.window;
    m_presetsState = window->saveState(kStateVersion);
    m_savedTopLeft = window->corner(Qt::TopLeftCorner);
    m_savedBottomLeft = window->corner(Qt::BottomLeftCorner);
    m_presetsMode = true;
    // The page takes the place of the decks left of the monitor; the monitor,
    // the inspector with the panels under it and the timeline stay.
    const QList<QDockWidget *> stay{m_docks.program, m_docks.inspector, m_docks.review,    m_docks.rundown,
                                    m_docks.quality, m_docks.subtitles, m_docks.assistant, m_docks.timeline};
    const int programWidth = m_docks.program->width();
    const int inspectorWidth = m_docks.inspector->width();
    int leftmost = m_docks.program->geometry().left();
    for (QDockWidget *d : std::as_const(m_dockList)) {
        if (d->isFloating() || !d->isVisible())
            continue;
        leftmost = std::min(leftmost, d->geometry().left());
        if (!stay.contains(d))
            d->hide();
    }
    constexpr int kGap = 6;
    constexpr int kLeastWidth = 400;
    // The monitor and the inspector keep their widths while the window has
    // room for the page beside them; in a narrow window they give up what the
    // page needs, so the window never has to grow.
    const int room = window->width() - 3 * kGap;
    const int held = programWidth + inspectorWidth;
    const int most = std::max(0, room - kLeastWidth);
    const double keep = held > most && held > 0 ? double(most) / held : 1.0;
    // The monitor never below the width its keys take whole.
    const QWidget *monitor = m_docks.program->widget();
    const int keys = monitor ? monitor->property("keysWidth").toInt() : 0;
    const int heldProgram = std::max(int(programWidth * keep), keys);
    const int heldInspector = std::max(0, std::min(int(inspectorWidth * keep), most - heldProgram));
    const int pageWidth = std::max(kLeastWidth, m_docks.program->geometry().left() - leftmost - kGap);
    window->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    window->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    m_docks.presets->setFloating(false);
    window->addDockWidget(Qt::LeftDockWidgetArea, m_docks.presets);
    m_docks.presets->show();
    // Held at their widths while the page is open, let go when it closes.
    m_docks.program->setMinimumWidth(heldProgram);
    m_docks.inspector->setMinimumWidth(heldInspector);
    window->resizeDocks({m_docks.presets}, {pageWidth}, Qt::Horizontal);
    updateLibraryTitle();
}

void LayoutsArea::updateLibraryTitle()
{
    m_docks.presets->setWindowTitle(m_host.libraryPage() == 1 ? tr("Transitions") : tr("Presets"));
    if (m_presetsSwitch) {
        m_presetsSwitch->setChecked(m_presetsMode && m_host.libraryPage() != 1);
        m_transitionsSwitch->setChecked(m_presetsMode && m_host.libraryPage() == 1);
    }
}

void LayoutsArea::editingLayout()
{
    keepWindowSize();
    leavePresetsMode();
    m_host.mixerPageMode(false);
    setMixerConsoleLook(false);
    m_services.window->setCorner(Qt::TopLeftCorner, Qt::TopDockWidgetArea);
    m_services.window->setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
    for (QDockWidget *d : std::as_const(m_dockList)) {
        d->setFloating(false);
        d->setMinimumWidth(0);
        d->setMaximumWidth(kNoMaximum);
        d->show();
    }
    m_services.window->addDockWidget(Qt::TopDockWidgetArea, m_docks.media);
    m_services.window->splitDockWidget(m_docks.media, m_docks.source, Qt::Horizontal);
    m_services.window->splitDockWidget(m_docks.source, m_docks.program, Qt::Horizontal);
    m_services.window->splitDockWidget(m_docks.program, m_docks.inspector, Qt::Horizontal);
    for (QDockWidget *d : {m_docks.effects, m_docks.colour, m_docks.mixer, m_docks.multicam})
        m_services.window->tabifyDockWidget(m_docks.source, d);
    m_services.window->addDockWidget(Qt::BottomDockWidgetArea, m_docks.timeline);
    m_services.window->tabifyDockWidget(m_docks.media, m_docks.transitions);
    m_services.window->splitDockWidget(m_docks.inspector, m_docks.review, Qt::Vertical);
    m_services.window->splitDockWidget(m_docks.review, m_docks.rundown, Qt::Vertical);
    m_services.window->splitDockWidget(m_docks.rundown, m_docks.quality, Qt::Vertical);
    m_services.window->splitDockWidget(m_docks.quality, m_docks.subtitles, Qt::Vertical);
    m_services.window->splitDockWidget(m_docks.subtitles, m_docks.assistant, Qt::Vertical);
    for (QDockWidget *d :
         {m_docks.graph, m_docks.scopes, m_docks.reference, m_docks.colourNodes, m_docks.flex, m_docks.threeD})
        m_services.window->tabifyDockWidget(m_docks.source, d);
    // The monitor's tab group holds what editing needs at hand, each tab named
    // whole; the mixer, the grading and the analysis panels join it when opened.
    for (QDockWidget *d : {m_docks.mixer, m_docks.multicam, m_docks.graph, m_docks.scopes, m_docks.reference,
                           m_docks.colourNodes, m_docks.flex, m_docks.threeD})
        d->hide();
    m_host.leaveThreeDSwitch();
    m_docks.source->raise();
    m_docks.media->raise();
    const QList<int> widths = standardLayoutWidths(m_services.window->width());
    applySizes({m_docks.media, m_docks.source, m_docks.program, m_docks.inspector}, widths,
               {m_docks.program, m_docks.timeline}, {500, 400});
    foldPanels();
    showPanel(m_docks.inspector);
}

void LayoutsArea::resetDockWidths()
{
    for (QDockWidget *d : std::as_const(m_dockList)) {
        d->setFloating(false);
        d->setMinimumWidth(0);
        d->setMaximumWidth(kNoMaximum);
    }
}

void LayoutsArea::colourLayout()
{
    keepWindowSize();
    leavePresetsMode();
    m_host.leaveThreeDSwitch();
    m_host.mixerPageMode(false);
    setMixerConsoleLook(false);
    m_services.window->setCorner(Qt::TopLeftCorner, Qt::TopDockWidgetArea);
    m_services.window->setCorner(Qt::TopRightCorner, Qt::TopDockWidgetArea);
    m_services.window->setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
    m_services.window->setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
    resetDockWidths();
    const QList<QDockWidget *> shown{m_docks.reference, m_docks.media,  m_docks.program, m_docks.colourNodes,
                                     m_docks.timeline,  m_docks.colour, m_docks.scopes};
    for (QDockWidget *d : std::as_const(m_dockList))
        d->setVisible(shown.contains(d));
    m_services.window->addDockWidget(Qt::TopDockWidgetArea, m_docks.reference);
    m_services.window->splitDockWidget(m_docks.reference, m_docks.program, Qt::Horizontal);
    m_services.window->splitDockWidget(m_docks.program, m_docks.colourNodes, Qt::Horizontal);
    m_services.window->tabifyDockWidget(m_docks.reference, m_docks.media);
    m_services.window->addDockWidget(Qt::BottomDockWidgetArea, m_docks.timeline);
    m_services.window->splitDockWidget(m_docks.timeline, m_docks.colour, Qt::Vertical);
    m_services.window->splitDockWidget(m_docks.colour, m_docks.scopes, Qt::Horizontal);
    m_docks.reference->raise();
    m_host.refreshColourNodes();
    const int w = std::max(kMinLayoutWidth, m_services.window->width());
    const int h = std::max(kMinLayoutHeight, m_services.window->height());
    applySizes({m_docks.reference, m_docks.program, m_docks.colourNodes, m_docks.colour, m_docks.scopes},
               {w * 24 / 100, w * 42 / 100, w * 34 / 100, w * 62 / 100, w * 38 / 100},
               {m_docks.program, m_docks.timeline, m_docks.colour}, {h * 36 / 100, h * 30 / 100, h * 34 / 100});
    foldPanels();
    m_host.showStatus(tr("Colour layout: Layouts, Standard puts every window back"));
}

void LayoutsArea::soundLayout()
{
    keepWindowSize();
    leavePresetsMode();
    m_host.leaveThreeDSwitch();
    m_host.mixerPageMode(true);
    setMixerConsoleLook(true);
    m_services.window->setCorner(Qt::TopLeftCorner, Qt::TopDockWidgetArea);
    m_services.window->setCorner(Qt::TopRightCorner, Qt::TopDockWidgetArea);
    m_services.window->setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
    m_services.window->setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
    resetDockWidths();
    const QList<QDockWidget *> shown{m_docks.media, m_docks.program, m_docks.timeline, m_docks.mixer};
    for (QDockWidget *d : std::as_const(m_dockList))
        d->setVisible(shown.contains(d));
    m_services.window->addDockWidget(Qt::TopDockWidgetArea, m_docks.program);
    m_services.window->splitDockWidget(m_docks.program, m_docks.timeline, Qt::Horizontal);
    m_services.window->tabifyDockWidget(m_docks.program, m_docks.media);
    m_docks.program->raise();
    m_services.window->addDockWidget(Qt::BottomDockWidgetArea, m_docks.mixer);
    const int w = std::max(kMinLayoutWidth, m_services.window->width());
    const int h = std::max(kMinLayoutHeight, m_services.window->height());
    applySizes({m_docks.program, m_docks.timeline}, {w * 34 / 100, w * 66 / 100}, {m_docks.program, m_docks.mixer},
               {h * 28 / 100, h * 72 / 100});
    foldPanels();
    m_host.showStatus(tr("Sound layout: Layouts, Standard puts every window back"));
}

void LayoutsArea::setMixerConsoleLook(bool on)
{
    if (m_host.mixerConsoleLook)
        m_host.mixerConsoleLook(on);
}

void LayoutsArea::closeEveryWindow()
{
    leavePresetsMode();
    for (QDockWidget *d : std::as_const(m_dockList))
        d->setVisible(d == m_docks.program || d == m_docks.timeline);
}

void LayoutsArea::foldPanels()
{
    for (QTabBar *bar : m_services.window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A tab shows its whole name; tabs beyond the bar's width are reached by its arrows.
        bar->setElideMode(Qt::ElideNone);
        bar->setUsesScrollButtons(true);
        // The window keeps a bar of one tab out of sight; Tab does not stop at one.
        bar->setFocusPolicy(bar->count() > 1 ? Qt::TabFocus : Qt::NoFocus);
        if (!bar->property("jorvFloatTab").toBool()) {
            bar->setProperty("jorvFloatTab", true);
            QObject::connect(bar, &QTabBar::tabBarDoubleClicked, m_services.window,
                             [this, bar](int index) { floatTab(bar, index); });
        }
    }
    for (QDockWidget *d : std::as_const(m_foldList)) {
        auto *bar = static_cast<PanelBar *>(d->titleBarWidget());
        const bool folded = d->property("folded").toBool();
        bar->setFoldedLook(!d->isFloating(), folded);
    }
}

bool LayoutsArea::inFront(QDockWidget *dock) const
{
    if (!dock->isVisible())
        return false;
    // The main window's tab bars name their docks by address in each tab's data.
    for (QTabBar *bar : m_services.window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible())
            continue;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabData(i).value<quintptr>() == quintptr(dock))
                return i == bar->currentIndex();
    }
    return true;
}

void LayoutsArea::setPanelFolded(QDockWidget *dock, bool folded)
{
    auto *bar = static_cast<PanelBar *>(dock->titleBarWidget());
    dock->setMaximumHeight(folded ? bar->sizeHint().height() + 2 : kNoMaximum);
    dock->setProperty("folded", folded);
    bar->setFoldedLook(true, folded);
}

void LayoutsArea::showPanel(QDockWidget *dock)
{
    if (!dock)
        return;
    rememberMonitorRow();
    dock->show();
    dock->raise();
    if (m_foldList.contains(dock)) {
        // The open one of the fold list takes the room; the others fold.
        for (QDockWidget *d : std::as_const(m_foldList))
            if (!d->isFloating())
                setPanelFolded(d, d != dock);
    }
    keepMonitorRow();
}

void LayoutsArea::openDock(QDockWidget *dock)
{
    if (!dock)
        return;
    leavePresetsMode();
    rememberMonitorRow();
    if (m_foldList.contains(dock)) {
        showPanel(dock);
    } else {
        dock->show();
        dock->raise();
    }
    if (auto *scroll = qobject_cast<QScrollArea *>(dock->widget()); scroll && scroll->widget())
        scroll->widget()->setFocus();
    keepMonitorRow();
    giveRoom(dock);
}

void LayoutsArea::giveRoom(QDockWidget *dock)
{
    // Once the dock is laid out in its place.
    QTimer::singleShot(0, m_services.window, [this, dock] {
        QMainWindow *window = m_services.window;
        if (!dock || !dock->widget() || dock->isFloating() || !dock->isVisible())
            return;
        QWidget *content = dock->widget();
        int need = content->sizeHint().width();
        // The least a panel shows its work in (the effect controls' names, values and keyframe lane).
        int least = content->property("leastWidth").toInt();
        if (auto *scroll = qobject_cast<QScrollArea *>(content); scroll && scroll->widget()) {
            const int edge = scroll->verticalScrollBar()->sizeHint().width() + 2 * scroll->frameWidth();
            need = scroll->widget()->sizeHint().width() + edge;
            if (const int inner = scroll->widget()->property("leastWidth").toInt(); inner > 0)
                least = inner + edge;
        }
        // At most a share of the window, but never less than the panel's least.
        int more = std::max(std::min({need, kMostGivenWidth, window->width() / 3}), least) - dock->width();
        // The media column the new dock's arrival squeezed below what it shows
        // whole (a key at its edge, a bar to scroll to it) gets that back
        // from the monitors first.
        QList<QDockWidget *> squeezed;
        QList<int> owed;
        for (QDockWidget *column : {m_docks.media, m_docks.transitions}) {
            if (!column || column == dock || !column->isVisible() || column->isFloating()
                || column->visibleRegion().isEmpty() || column->width() >= wholeWidth(column))
                continue;
            squeezed << column;
            owed << wholeWidth(column) - column->width();
        }
        const int allOwed = std::accumulate(owed.cbegin(), owed.cend(), 0);
        more = std::max(more, 0) + allOwed;
        // The monitors beside it give the room, Program first, each down to
        // the width its keys take whole, then the media column or the Presets
        // page down to their least; all sizes in one call, so the row's width
        // stays and each lands exactly.
        QList<QDockWidget *> docks;
        QList<int> widths;
        int given = 0;
        for (QDockWidget *monitor :
             {m_docks.program, m_docks.source, m_docks.media, m_docks.transitions, m_docks.presets}) {
            if (more <= 0 || !monitor || monitor == dock || !monitor->isVisible() || monitor->isFloating()
                || monitor->visibleRegion().isEmpty())
                continue;
            const QRect d = dock->geometry();
            const QRect m = monitor->geometry();
            if (d.right() >= m.left() && d.left() <= m.right())
                continue;
            const bool media = monitor == m_docks.media || monitor == m_docks.transitions;
            if (squeezed.contains(monitor))
                continue;
            const int keys = monitor == m_docks.presets ? kLeastPageWidth
                : media                                 ? std::max(kLeastMediaWidth, wholeWidth(monitor))
                : monitor->widget()                     ? monitor->widget()->property("keysWidth").toInt()
                                                        : 0;
            const int give = std::min(more, monitor->width() - std::max(keys, monitor->minimumSizeHint().width()));
            if (give <= 0)
                continue;
            docks << monitor;
            widths << monitor->width() - give;
            given += give;
            more -= give;
        }
        // What was owed goes back first; the new dock has the rest.
        const int back = std::min(given, allOwed);
        given -= back;
        for (int i = 0, left = back; i < squeezed.size() && left > 0; ++i) {
            docks << squeezed[i];
            widths << squeezed[i]->width() + std::min(left, owed[i]);
            left -= owed[i];
        }
        // Beside the Presets page, a panel the row cannot give its least
        // takes the page's place as a tab of it, with the page's width.
        QDockWidget *page = m_docks.presets;
        if (m_presetsMode && dock->width() + given < least && page && page != dock && page->isVisible()
            && !page->isFloating()) {
            const int width = std::max(page->width() + dock->width(), least);
            window->tabifyDockWidget(page, dock);
            dock->show();
            dock->raise();
            window->resizeDocks({dock}, {width}, Qt::Horizontal);
            return;
        }
        // Elsewhere the media column beside it joins its tabs and leaves it
        // the column's width.
        QDockWidget *media = m_docks.media;
        if (!m_presetsMode && dock->width() + given < least && media && media != dock && !media->isFloating()
            && !window->tabifiedDockWidgets(dock).contains(media)) {
            const QDockWidget *shown = media->isVisible() ? media : m_docks.transitions;
            if (shown && shown->isVisible() && !shown->visibleRegion().isEmpty()) {
                const int width = std::max(shown->width() + dock->width(), least);
                for (QDockWidget *d : {m_docks.media, m_docks.transitions})
                    if (d && d != dock && !d->isFloating() && d->toggleViewAction()->isChecked())
                        window->tabifyDockWidget(dock, d);
                dock->show();
                dock->raise();
                window->resizeDocks({dock}, {width}, Qt::Horizontal);
                return;
            }
        }
        if (docks.isEmpty())
            return;
        docks << dock;
        widths << dock->width() + given;
        window->resizeDocks(docks, widths, Qt::Horizontal);
    });
}

void LayoutsArea::floatTab(QTabBar *tabBar, int index)
{
    if (index < 0)
        return;
    const QString title = tabBar->tabText(index);
    for (QDockWidget *d : std::as_const(m_dockList)) {
        if (d->windowTitle() == title) {
            d->setFloating(true);
            return;
        }
    }
}

void LayoutsArea::restoreDockWidths(const QList<QDockWidget *> &docks, int programWidth, int otherWidth)
{
    QList<int> widths;
    for (QDockWidget *d : docks) {
        d->setMinimumWidth(0);
        d->setMaximumWidth(kNoMaximum);
        widths.append(d == m_docks.program ? programWidth : otherWidth);
    }
    m_services.window->resizeDocks(docks, widths, Qt::Horizontal);
}

void LayoutsArea::fillWindowsMenu(QMenu *menu)
{
    menu->clear();
    for (QDockWidget *d : std::as_const(m_dockList))
        menu->addAction(d->toggleViewAction());
    menu->addSeparator();
    menu->addAction(tr("Put every window back in its place"), m_services.window, [this] { editingLayout(); });
}

void LayoutsArea::fillPanelsMenu(QMenu *menu)
{
    menu->clear();
    for (QDockWidget *d : std::as_const(m_dockList)) {
        if (d == m_docks.program || d == m_docks.timeline)
            continue;
        QAction *a = menu->addAction(d->windowTitle());
        a->setCheckable(true);
        // A panel behind another's tab is ticked off: choosing it brings it forward.
        a->setChecked(inFront(d));
        QObject::connect(a, &QAction::toggled, m_services.window, [this, d](bool on) {
            if (on)
                openDock(d);
            else
                d->hide();
        });
    }
    menu->addSeparator();
    menu->addAction(tr("Close every window"), m_services.window, [this] { closeEveryWindow(); });
    menu->addAction(tr("Put every window back in its place"), m_services.window, [this] { editingLayout(); });
}

QAction *LayoutsArea::addPanelAction(QMenu *menu, QDockWidget *dock, const QString &text)
{
    QAction *a = menu->addAction(text, m_services.window, [this, dock] { openDock(dock); });
    a->setObjectName(QStringLiteral("menu:open:") + dock->objectName());
    return a;
}

QDockWidget *LayoutsArea::makeDock(QWidget *widget, const QString &title, const QString &objectName)
{
    auto *dock = new QDockWidget(title, m_services.window);
    dock->setObjectName(objectName);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                      | QDockWidget::DockWidgetFloatable);
    dock->setTitleBarWidget(new PanelBar(dock));
    m_dockList.append(dock);
    const auto later = [this] { QTimer::singleShot(0, m_services.window, [this] { foldPanels(); }); };
    QObject::connect(dock, &QDockWidget::topLevelChanged, m_services.window, later);
    QObject::connect(dock, &QDockWidget::dockLocationChanged, m_services.window, later);
    QObject::connect(dock, &QDockWidget::visibilityChanged, m_services.window, later);
    // Ticked in the Windows menu, a panel gets its room as when it is opened.
    QObject::connect(dock->toggleViewAction(), &QAction::triggered, m_services.window, [this, dock](bool on) {
        if (on)
            giveRoom(dock);
    });
    // A panel that lays itself out in any room it gets (a monitor letterboxes
    // its picture) is never scrolled: its dock is never narrower than it.
    if (widget->property("fitsItsDock").toBool()) {
        dock->setWidget(widget);
        return dock;
    }
    auto *scroll = new PanelScroll;
    scroll->setObjectName(QStringLiteral("panelScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->horizontalScrollBar()->setObjectName(QStringLiteral("panelSlide"));
    scroll->verticalScrollBar()->setObjectName(QStringLiteral("panelSlide"));
    scroll->setWidget(widget);
    dock->setWidget(scroll);
    return dock;
}

QDockWidget *LayoutsArea::dock(const QString &objectName) const
{
    if (m_docks.presets && m_docks.presets->objectName() == objectName)
        return m_docks.presets;
    for (QDockWidget *d : m_dockList)
        if (d->objectName() == objectName)
            return d;
    return nullptr;
}

void LayoutsArea::saveLayout()
{
    leavePresetsMode();
    m_services.settings->setValue(QStringLiteral("window/geometry"), m_services.window->saveGeometry());
    m_services.settings->setValue(QStringLiteral("window/panels"), m_services.window->saveState(kStateVersion));
    m_services.settings->sync();
}

} // namespace editor
