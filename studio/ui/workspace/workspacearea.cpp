// Where the main window's sections stand, the window layouts, the extra
// screens, the ticker's page on Screen 3, and the workspace window with what
// its panels read of the studio.
#include "studio/ui/workspace/workspacearea.h"
#include "common/unittexts.h"

#include "common/boundedread.h"
#include "common/logevent.h"
#include "common/look.h"
#include "common/toolwindow.h"
#include "studio/app/database.h"
#include "studio/app/unattendedrun.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/datahub.h"
#include "studio/control/remoteserver.h"
#include "studio/engine/livedestination.h"
#include "studio/engine/liveengine.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/browsercontrolwindow.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/scenes/scenegrid.h"
#include "studio/ui/widgets/clocktext.h"
#include "studio/ui/widgets/resourcegauge.h"
#include "studio/ui/widgets/scenethumbnail.h"
#include "studio/ui/workspace/extrascreenwindow.h"
#include "common/windowplacement.h"
#include "studio/ui/workspace/windowlayout.h"
#include "studio/workspace/workspacewindow.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The least size a fresh frame window opens with, not a limit on later resizing: a section 900
// wide and 250 high gets a frame of 900 by 300.
constexpr QSize kFrameMinimum{480, 300};
// The wait before restoreWorkspace sets the dividers a second time.
constexpr int kSettleMs = 400;
constexpr int kRowsOffAfterMs = 150;
// Counted from the end of the 150 ms wait above, so the second division in applyBuiltinStandard
// comes about 400 ms after the call.
constexpr int kRedivideAfterMs = 250;
constexpr int kCheckMarkMs = 1500;
constexpr int kSectionsLightMs = 500;
constexpr int kSetterMs = 500;
constexpr int kGridClickMs = 1800;
// An input whose last frame is older than this counts as without signal on the dashboard; exactly
// 2000 ms still counts as working.
constexpr qint64 kInputSilentMs = 2000;
// Keeps zero away from log10. It equals -120 dB, so levels between it and the charts' floor still
// pass the test and are then clamped.
constexpr double kSilentLevel = 0.000001;
constexpr double kSilentDbfs = -90.0; // the charts' floor
constexpr qint64 kBytesPerGb = qint64(1) << 30;

// A linear meter level in dBFS for the charts, never below the silent floor.
double levelDbfs(double level)
{
    // Full scale 1.0 gives 0 dBFS and 0.5 gives about -6. A level of 0.00001 would give -100 and
    // is raised to -90.
    return level > kSilentLevel ? std::max(kSilentDbfs, 20.0 * std::log10(level)) : kSilentDbfs;
}

// A live-data text as a chart number: "12,5 %" reads 12.5; false for "n/a".
bool dataNumber(const QString &text, double *value)
{
    // Only the text before the first space is parsed, so "48 kHz" reads 48. The target is written
    // even when parsing fails, so a caller may use it only after true.
    QString t = text.trimmed();
    t.remove(QLatin1Char('%'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *value = t.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    return ok && std::isfinite(*value);
}

// The state of a load figure: 0 not measured, 3 above 90 %, 2 above 75 %, else 1.
int loadState(double percent)
{
    // The limits themselves belong to the lower state: exactly 90 gives 2 and exactly 75 gives 1.
    // A measured 0 gives 1, because only a negative figure means not measured.
    return percent < 0 ? 0 : percent > 90 ? 3 : percent > 75 ? 2 : 1;
}

// Below 5 GB an alarm, below 20 GB a warning.
int freeSpaceState(double gb)
{
    // Exactly 5 GB is already a warning and no longer an alarm, and exactly 20 GB is normal.
    if (gb < 5)
        return 3;
    return gb < 20 ? 2 : 1;
}

// Uses the same 0 to 3 scale as loadState, with the peak in dBFS: -0.5 gives 3, -4 gives 2 and -20
// gives 1.
int peakState(double db)
{
    if (db > -1)
        return 3;
    if (db > -6)
        return 2;
    // dashboardTiles passes -100 for silence, which falls below this limit and gives the neutral
    // state 0.
    return db > -99 ? 1 : 0;
}

QString loadText(double percent)
{
    // The text is rounded but the state is not: 90.4 reads "90 %" here while loadState already
    // gives 3.
    return percent < 0 ? QStringLiteral("-") : QStringLiteral("%1 %").arg(std::lround(percent));
}

// Every capture id of a scene's layers, shown or not.
QSet<QString> sceneIds(const Scene *scene)
{
    // A null scene gives an empty set, so workspaceInputs marks no input as belonging to it.
    QSet<QString> ids;
    if (scene)
        for (const Source &s : scene->sources)
            if (const QString id = sourceCaptureId(s); !id.isEmpty())
                ids.insert(id);
    return ids;
}

QJsonObject objectFromText(const QVariant &value)
{
    // Empty text, broken JSON and a JSON array all end as an empty object, which the callers treat
    // as nothing saved.
    const QJsonDocument doc = QJsonDocument::fromJson(value.toByteArray());
    return doc.isObject() ? doc.object() : QJsonObject();
}

QString compactText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The ticker stays with its own window; no panel may hold it.
const QString kTickerSection = QStringLiteral("ticker");

// Closing a section's frame window brings the section home.
class FrameCloseWatcher : public QObject
{
public:
    // The parent is also the context of the delayed call, so a callback still waiting when the
    // parent dies is dropped.
    FrameCloseWatcher(QObject *parent, std::function<void()> closed)
        : QObject(parent),
          m_closed(std::move(closed))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The callback moves the section out of the frame and hides the frame, so it waits for the
        // next turn of the event loop, after the close event has been handled. Hiding a widget
        // sends no Close event, so the callback does not start itself again.
        if (event->type() == QEvent::Close)
            QTimer::singleShot(0, parent(), m_closed);
        // The event is never swallowed, so the frame closes in the usual way.
        return false;
    }

private:
    std::function<void()> m_closed;
};

// The area of the run's studio window; without one a switch has nothing to do.
WorkspaceArea *areaOf(UnattendedRun &run)
{
    // Only direct children are searched, so the area must have the studio window itself as its
    // parent to be found.
    return run.window() ? run.window()->findChild<WorkspaceArea *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool setExtraScreensSwitch(UnattendedRun &run, QString *)
{
    // Any value but "1", an empty one included, closes the screens.
    if (WorkspaceArea *area = areaOf(run))
        area->setExtraScreens(run.value(QStringLiteral("set-extra-screens")).trimmed() == QLatin1String("1"));
    return true;
}

bool gridClick(UnattendedRun &run, QString *why)
{
    WorkspaceArea *area = areaOf(run);
    if (!area)
        return true;
    const QString value = run.value(QStringLiteral("grid-click"));
    bool isRow = false;
    // The row counts from 0, as an index into the grid's tiles. "2:p" presses the PGM button of
    // the third tile and "2:v" the middle of its picture.
    const int row = value.section(QLatin1Char(':'), 0, 0).trimmed().toInt(&isRow);
    // Only the row is checked for form. Whatever stands after the colon, if it is not "p", counts
    // as a press on the picture.
    if (!isRow) {
        if (why)
            *why = QStringLiteral("A grid click is written as <row>:p or <row>:v.");
        return false;
    }
    // A row outside Screen 2's grid, or no Screen 2, presses nothing.
    area->pressGridTile(row, value.section(QLatin1Char(':'), 1).trimmed() == QLatin1String("p"));
    return true;
}

// The layout report, then the first extra screen beside it as "<report>.png".
bool layoutReportSwitch(UnattendedRun &run, QString *why)
{
    WorkspaceArea *area = areaOf(run);
    if (!area)
        return true;
    const QString path = run.value(QStringLiteral("layout-report"));
    // The text comes first, so a picture that cannot be saved still leaves the report on disk.
    if (!writeUnattendedText(path, area->writeLayoutReport(), why))
        return false;
    const QList<QWidget *> screens = area->extraScreens();
    // Without an extra screen the text alone is a complete result.
    if (screens.isEmpty() || !screens.first())
        return true;
    const QString picture = path + QStringLiteral(".png");
    if (screens.first()->grab().save(picture, "PNG"))
        return true;
    if (why)
        *why = QStringLiteral("Could not write %1").arg(picture);
    return false;
}

bool screensReportSwitch(UnattendedRun &run, QString *why)
{
    WorkspaceArea *area = areaOf(run);
    // Without an area the call counts as done and no file is written.
    return !area
        || writeUnattendedText(run.value(QStringLiteral("extra-screens-report")), area->writeScreensReport(), why);
}

} // namespace

// The data hub is made here and owned by the area, so it exists before a panel or chart asks for
// its values.
WorkspaceArea::WorkspaceArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
    m_dataHub = new DataHub(m_services.database, this);
    // With a context the hub takes the studio's shared clock; without one it keeps whatever clock
    // it was made with.
    if (m_services.context)
        m_dataHub->setClock(m_services.context->sharedClock());
}

WorkspaceArea::~WorkspaceArea() = default;

// Call this once the panels stand in their splitters and before any of them moves: the order
// recorded at the end is what placeSection later uses to find a returning section's position.
void WorkspaceArea::registerSections(const Panels &panels)
{
    m_panels = panels;
    // The first column is the key under which a section's place and frame geometry are stored, so
    // changing a name loses what users saved under it. The last column is the splitter the section
    // returns to.
    const struct
    {
        const char *name;
        QString title;
        QWidget *widget;
        QSplitter *home;
    } table[] = {{"bank", tr("Scene pictures"), m_panels.bankStrip, m_panels.sections},
                 {"monitors", tr("Monitors"), m_panels.monitors, m_panels.inner},
                 {"keys", tr("Scene keys"), m_panels.keysRows, m_panels.inner},
                 {"rundown", tr("Rundown"), m_panels.scenesPanel, m_panels.bottom},
                 {"mixer", tr("Audio mixer"), m_panels.mixerContainer, m_panels.bottom},
                 {"system", tr("System"), m_panels.controlPanel, m_panels.work}};
    for (const auto &row : table) {
        Section section;
        section.name = QString::fromLatin1(row.name);
        section.title = row.title;
        section.widget = row.widget;
        section.home = row.home;
        m_sectionList.append(section);
        row.widget->setContextMenuPolicy(Qt::CustomContextMenu);
        // Name and widget are captured by value, because the loop's local section is gone by the
        // time a menu is asked for.
        connect(row.widget, &QWidget::customContextMenuRequested, this,
                [this, name = section.name, widget = row.widget](const QPoint &at) {
                    showPlacementMenu(name, widget->mapToGlobal(at));
                });
    }
    // All children of each splitter are recorded, not only the registered sections, so
    // unregistered neighbours also count when a section goes back between them.
    for (QSplitter *s : m_host.splitters()) {
        QList<QWidget *> order;
        for (int i = 0; i < s->count(); ++i)
            order.append(s->widget(i));
        m_homeOrder.insert(s, order);
    }
}

// Sets no home splitter, and that is how the other methods tell a tool window from a docked
// section.
void WorkspaceArea::addSection(const QString &name, const QString &title, QWidget *widget, SectionPlace place)
{
    Section section;
    section.name = name;
    section.title = title;
    section.widget = widget;
    section.place = place;
    m_sectionList.append(section);
}

void WorkspaceArea::addToolWindowSection(const QString &name, const QString &title, QWidget *widget)
{
    // The flags it goes back to from Screen 3 or the workspace are those of its own window.
    makeOwnWindow(widget);
    // The ticker may have been moved to Screen 3 before its section is registered, so its entry
    // starts from the flag and the two records agree.
    addSection(name, title, widget,
               name == kTickerSection && m_tickerOnScreen3 ? SectionPlace::Screen3 : SectionPlace::Home);
    // The flags are read after the widget has been made a window of its own. placeSection and
    // releaseScreen3Pages give them back after the widget has been embedded as a plain child.
    m_toolWindowFlags.insert(widget, widget->windowFlags());
}

QWidget *WorkspaceArea::sectionWidget(const QString &name) const
{
    for (const Section &s : m_sectionList)
        if (s.name == name)
            return s.widget;
    return nullptr;
}

void WorkspaceArea::openSection(const QString &name)
{
    // The ticker's place is kept by its own flag and its page moves apart from its window, so it
    // takes a separate path.
    if (name == kTickerSection) {
        showTickerWindow();
        return;
    }
    // The section already stands there, so placeSection moves and saves nothing. It only brings
    // the page to the front and shows Screen 3.
    if (sectionPlace(name) == SectionPlace::Screen3)
        placeSection(name, SectionPlace::Screen3, true);
    else
        m_host.openToolWindow(sectionWidget(name));
}

// Answers whether a tool window's content stands on Screen 3 at the moment: the page if so, else
// null. The title must point to a string, and it may be filled in even when the answer is null.
QWidget *WorkspaceArea::screen3PageOf(const QWidget *window, QString *title) const
{
    if (TickerWindow *ticker = m_host.tickerWindow(); ticker && window == ticker) {
        *title = tr("Ticker");
        // The ticker is asked for by its window but answered with its panel, since only the panel
        // moves to Screen 3.
        return m_tickerOnScreen3 ? ticker->panel() : nullptr;
    }
    const Section *section = findSectionByWidget(window);
    if (!section || section->place != SectionPlace::Screen3)
        return nullptr;
    *title = section->title;
    return section->widget;
}

bool WorkspaceArea::isSectionShown(QWidget *section) const
{
    // A missing panel counts as shown, so it cannot light the parts button.
    if (!section)
        return true;
    const Section *placed = findSectionByWidget(section);
    if (placed && placed->place == SectionPlace::Screen3)
        return screen3() && screen3()->isVisible();
    // In its frame window it shows only while the frame does.
    if (placed && placed->place == SectionPlace::Frame)
        return placed->frame && placed->frame->isVisible() && !placed->frame->isMinimized();
    // isHidden tells whether the section itself was hidden. isVisible would also turn false when
    // the main window is hidden, and each part would then seem switched off. The keys section also
    // counts as shown while the rundown is risen, although it is hidden then.
    return !section->isHidden() || (section == m_panels.keysRows && m_host.rundownRisen());
}

// The light is polled rather than tied to every place that can hide a section, so a change shows
// within half a second. The timer is made here, so call this once.
void WorkspaceArea::startSectionsLight()
{
    m_sectionsLightTimer = new QTimer(this);
    m_sectionsLightTimer->setInterval(kSectionsLightMs);
    connect(m_sectionsLightTimer, &QTimer::timeout, this, &WorkspaceArea::refreshSectionsLight);
    m_sectionsLightTimer->start();
}

// The parts button is lit when at least one of the four parts, or the Program and Preview rows,
// cannot be seen.
void WorkspaceArea::refreshSectionsLight()
{
    bool hidden = m_host.sceneRowsPage() > 0; // the Program and Preview rows are off
    for (QWidget *section : {m_panels.bankStrip, m_panels.keysRows, m_panels.scenesPanel, m_panels.mixerContainer})
        hidden = hidden || !isSectionShown(section);
    auto *parts = m_services.window->findChild<QPushButton *>(QStringLiteral("partsButton"));
    // The last state is read back from the button's own property, so an unchanged state costs no
    // restyling and no new tooltip on each tick.
    if (!parts || parts->property("lit").toBool() == hidden)
        return;
    setLit(parts, hidden);
    parts->setToolTip(hidden ? tr("Some part of the main window is hidden. Open to bring it back.")
                             : tr("Show or hide the parts of the main window: scene pictures, scene keys, scene "
                                  "list, audio mixer"));
}

// The pointer leads into the section list itself, so adding a section may make it invalid. Don't
// keep it across addSection.
WorkspaceArea::Section *WorkspaceArea::findSection(const QString &name)
{
    for (Section &s : m_sectionList)
        if (s.name == name)
            return &s;
    return nullptr;
}

const WorkspaceArea::Section *WorkspaceArea::findSectionByWidget(const QWidget *widget) const
{
    for (const Section &s : m_sectionList)
        if (s.widget == widget)
            return &s;
    return nullptr;
}

// A widget that is not registered counts as being at home, so callers can ask about any widget
// without checking first.
WorkspaceArea::SectionPlace WorkspaceArea::sectionPlace(const QWidget *widget) const
{
    const Section *s = findSectionByWidget(widget);
    return s ? s->place : SectionPlace::Home;
}

WorkspaceArea::SectionPlace WorkspaceArea::sectionPlace(const QString &name) const
{
    for (const Section &s : m_sectionList)
        if (s.name == name)
            return s.place;
    return SectionPlace::Home;
}

// Null until the section is first taken out. The frame is kept when the section goes home, so a
// frame here does not prove that the section is in it; the place tells that.
QWidget *WorkspaceArea::sectionFrame(const QString &name) const
{
    for (const Section &s : m_sectionList)
        if (s.name == name)
            return s.frame;
    return nullptr;
}

bool WorkspaceArea::sectionAtHome(const QWidget *section) const
{
    return sectionPlace(section) == SectionPlace::Home;
}

// Does nothing for a section already at home or not registered. Otherwise the move is saved at
// once, like one made from a menu.
void WorkspaceArea::bringSectionHome(QWidget *widget)
{
    if (const Section *s = findSectionByWidget(widget); s && s->place != SectionPlace::Home)
        placeSection(s->name, SectionPlace::Home, true);
}

// The first extra screen is Screen 2, so Screen 3 is the second in the list. The cast is
// unchecked: the second widget given to addExtraScreen must be an ExtraScreenWindow.
ExtraScreenWindow *WorkspaceArea::screen3() const
{
    return m_extraScreens.size() > 1 ? static_cast<ExtraScreenWindow *>(m_extraScreens[1]) : nullptr;
}

// The key is checked as well as the window opened, so the key's state agrees with what stands on
// the desk.
void WorkspaceArea::showScreen3()
{
    if (m_extraScreenButtons.size() > 1)
        m_extraScreenButtons[1]->setChecked(true);
    if (ExtraScreenWindow *screen = screen3())
        m_host.openToolWindow(screen);
}

// A move has two halves: the section is first taken out of its old place, then put in the new one,
// and only then is the new place noted. The old half needs the old value, so the place must not be
// changed earlier. With m_quietPlacement set, no window is brought to the front.
void WorkspaceArea::placeSection(const QString &name, SectionPlace place, bool save)
{
    // The ticker's page moves between its own window and Screen 3 only.
    if (name == kTickerSection) {
        // Every place but Screen 3 means the ticker's own window. The save flag is not passed on,
        // as setTickerOnScreen3 saves by itself unless the placement is quiet.
        setTickerOnScreen3(place == SectionPlace::Screen3);
        return;
    }
    Section *section = findSection(name);
    if (!section)
        return;
    QWidget *widget = section->widget;
    // A tool window has no frame window: its own window is its home.
    const bool toolWindow = !section->home;
    if (toolWindow && place == SectionPlace::Frame)
        place = SectionPlace::Home;
    // While the rundown is risen, the keys and the mixer are rearranged by the host, so that
    // arrangement is ended before either of them moves.
    if (m_host.rundownRisen() && (widget == m_panels.keysRows || widget == m_panels.mixerContainer)) {
        m_host.showSceneRows(false);
        // The rows are set again on the next turn of the event loop, when the section already
        // stands in its new place. The page is read then, not now.
        QTimer::singleShot(0, this, [this] { m_host.showSceneRows(m_host.sceneRowsPage() == 1); });
    }
    ExtraScreenWindow *screen = screen3();
    // Choosing the place a section already has only brings its window forward. It returns before
    // the save, as nothing changed.
    if (section->place == place) {
        if (place == SectionPlace::Screen3 && !m_quietPlacement && screen) {
            screen->showPage(widget);
            showScreen3();
        } else if (place == SectionPlace::Frame && section->frame) {
            showToolWindow(section->frame);
        }
        return;
    }

    if (section->place == SectionPlace::Frame && section->frame) {
        section->frame->layout()->removeWidget(widget);
        // Without a parent the section is hidden and no longer tied to the frame until the second
        // half gives it a new parent.
        widget->setParent(nullptr);
        // The frame is hidden and not deleted, so it keeps its size and position for the next time
        // and saveSectionPlaces can still read them.
        section->frame->hide();
    } else if (section->place == SectionPlace::Screen3 && screen) {
        screen->removePage(widget);
    } else if (section->place == SectionPlace::Workspace && m_workspaceWindow) {
        // During releaseWorkspace the window pointer is already null, so a section given back then
        // does not call into the window being deleted.
        m_workspaceWindow->giveBack(widget);
    } else if (section->place == SectionPlace::Home && toolWindow) {
        widget->hide();
    }

    switch (place) {
    case SectionPlace::Frame: {
        // Each section gets its frame the first time it is taken out and uses it again afterwards.
        if (!section->frame) {
            auto *frame = new QWidget(m_services.window, Qt::Window);
            // A frame left open or closed last must not decide whether the application quits.
            frame->setAttribute(Qt::WA_QuitOnClose, false);
            frame->setWindowTitle(tr("JORV Tremola - %1").arg(section->title));
            frame->setObjectName(section->name);
            auto *layout = new QVBoxLayout(frame);
            layout->setContentsMargins(4, 4, 4, 4);
            frame->resize(std::max(kFrameMinimum.width(), widget->width()),
                          std::max(kFrameMinimum.height(), widget->height()));
            // Closing the frame by its title bar goes through the same move as the menu entry "In
            // the main window", and is saved too.
            frame->installEventFilter(
                new FrameCloseWatcher(this, [this, name] { placeSection(name, SectionPlace::Home, true); }));
            // The geometry is kept as base64 text under the section's name. The first time there
            // is none, and the bytes are empty.
            const QByteArray geometry = QByteArray::fromBase64(
                m_services.database->setting(QStringLiteral("layout/frame/") + section->name, QString())
                    .toString()
                    .toLatin1());
            restoreWindowOnScreens(frame, geometry, m_services.window->frameGeometry());
            section->frame = frame;
        }
        // Adding the widget to the layout also makes it a child of the frame. It was hidden when
        // it lost its old parent, so it has to be shown again.
        section->frame->layout()->addWidget(widget);
        widget->show();
        if (!m_quietPlacement)
            showToolWindow(section->frame);
        break;
    }
    case SectionPlace::Screen3:
        if (!screen)
            return;
        // A widget with window flags would stay a window of its own instead of becoming a page.
        // Changing the flags hides it, hence the show() after it is added.
        if (toolWindow)
            widget->setWindowFlags(Qt::Widget);
        screen->addPage(widget, section->title);
        widget->show();
        if (!m_quietPlacement)
            showScreen3();
        break;
    case SectionPlace::Home: {
        if (toolWindow) {
            // Parent and flags are set in one call, which turns the widget back into a window of
            // its own and leaves it hidden. Qt::Window stands in when no flags were recorded.
            widget->setParent(m_services.window, m_toolWindowFlags.value(widget, Qt::Window));
            // While places are restored, the workspace is released or the studio closes, the
            // window goes home without popping up.
            if (!m_quietPlacement && !m_workspaceReleasing && !m_host.windowClosing())
                showToolWindow(widget);
            break;
        }
        // The position is the number of earlier siblings that stand in the splitter right now.
        // With the order A, B, C and B away, C counts only A and returns at index 1; when B comes
        // back it also gets index 1 and lands between them.
        const QList<QWidget *> order = m_homeOrder.value(section->home);
        int index = 0;
        for (QWidget *w : order) {
            if (w == widget)
                break;
            // A sibling that is away gives -1 here and is not counted.
            if (section->home->indexOf(w) >= 0)
                ++index;
        }
        section->home->insertWidget(index, widget);
        widget->show();
        break;
    }
    // Only frees the widget, hidden and without a parent. The workspace puts it into a panel after
    // takeWorkspaceSection has handed it over.
    case SectionPlace::Workspace:
        widget->hide();
        widget->setParent(nullptr);
        if (toolWindow)
            widget->setWindowFlags(Qt::Widget);
        break;
    }
    section->place = place;
    // Comes after the place is noted, so the host sees the new place when it asks sectionAtHome or
    // sectionPlace.
    m_host.updateLowerSplitter();
    if (save)
        saveSectionPlaces();
}

// Only frames and Screen 3 are written. A section at home or in the workspace has no entry, so a
// missing name means no stored place.
void WorkspaceArea::saveSectionPlaces()
{
    // A save in the middle of a restore would replace the stored list with one that is only half
    // applied.
    if (m_quietPlacement)
        return;
    QJsonObject places;
    for (const Section &s : std::as_const(m_sectionList)) {
        if (s.place == SectionPlace::Frame)
            places.insert(s.name, QStringLiteral("window"));
        else if (s.place == SectionPlace::Screen3)
            places.insert(s.name, QStringLiteral("screen3"));
        // Geometry is saved for each frame that was ever made, also when its section is at home
        // now, so it opens in the same spot next time.
        if (s.frame)
            m_services.database->setSetting(QStringLiteral("layout/frame/") + s.name,
                                            QString::fromLatin1(s.frame->saveGeometry().toBase64()));
    }
    m_services.database->setSetting(QStringLiteral("layout/places"),
                                    QString::fromUtf8(QJsonDocument(places).toJson(QJsonDocument::Compact)));
}

QString WorkspaceArea::storedSectionPlaces() const
{
    return m_services.database->setting(QStringLiteral("layout/places"), QString()).toString();
}

// Each stored place goes through placeSection without saving or raising windows. Names that no
// longer belong to a section are ignored there. Screen 3 must already have been added, as pages
// are put on it here.
void WorkspaceArea::restoreSectionPlaces()
{
    const QJsonObject places = QJsonDocument::fromJson(storedSectionPlaces().toUtf8()).object();
    // Stays set through the whole loop and the ticker's move, so none of them writes places or
    // brings a window to the front.
    m_quietPlacement = true;
    for (auto it = places.begin(); it != places.end(); ++it)
        placeSection(it.key(),
                     it.value().toString() == QLatin1String("window") ? SectionPlace::Frame : SectionPlace::Screen3,
                     false);
    // Older studios kept the ticker's place in a key of its own.
    if (!places.contains(QLatin1String("ticker"))
        && m_services.database->setting(QStringLiteral("ticker/onScreen3"), false).toBool())
        setTickerOnScreen3(true);
    // Cleared before the frames are shown, so moves the user makes from here on are saved again.
    m_quietPlacement = false;
    // A frame restored quietly is shown once the window is up.
    for (const Section &s : std::as_const(m_sectionList))
        if (s.place == SectionPlace::Frame && s.frame)
            s.frame->show();
}

// With an empty name each section gets a submenu of its own; with a name that section's entries go
// straight into the given menu.
void WorkspaceArea::addSectionPlacementMenu(QMenu *menu, const QString &name)
{
    for (const Section &s : std::as_const(m_sectionList)) {
        if (!name.isEmpty() && s.name != name)
            continue;
        QMenu *target = name.isEmpty() ? menu->addMenu(s.title) : menu;
        // The group is exclusive, so one place at most is ticked. A section standing in the
        // workspace matches no entry, and none is ticked.
        auto *group = new QActionGroup(target);
        QList<std::pair<QString, SectionPlace>> entries;
        // A docked section can also have a frame window. A tool window already is a window, so it
        // gets an entry to open it instead.
        if (s.home) {
            entries = {{tr("In the main window"), SectionPlace::Home},
                       {tr("Take out into a separate window"), SectionPlace::Frame},
                       {tr("On Screen 3"), SectionPlace::Screen3}};
        } else {
            target->addAction(tr("Open"), this, [this, sectionName = s.name] { openSection(sectionName); });
            target->addSeparator();
            entries = {{tr("In its own window"), SectionPlace::Home}, {tr("On Screen 3"), SectionPlace::Screen3}};
        }
        for (const auto &[text, place] : entries) {
            QAction *a = target->addAction(text);
            a->setCheckable(true);
            a->setChecked(s.place == place);
            group->addAction(a);
            // triggered also comes when the ticked entry is chosen again, and placeSection then
            // brings the frame or Screen 3 to the front.
            connect(a, &QAction::triggered, this,
                    [this, sectionName = s.name, place = place] { placeSection(sectionName, place, true); });
        }
    }
}

QMenu *WorkspaceArea::placementMenu(const QString &name)
{
    auto *menu = new QMenu(m_services.window);
    menu->setObjectName(QStringLiteral("placementMenu"));
    // The menu deletes itself once closed, so a caller may pop it up but must not keep the pointer
    // afterwards.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The section's title stands on top as a disabled entry and serves as a heading.
    for (const Section &s : std::as_const(m_sectionList))
        if (s.name == name)
            menu->addAction(s.title)->setEnabled(false);
    addSectionPlacementMenu(menu, name);
    return menu;
}

void WorkspaceArea::showPlacementMenu(const QString &name, const QPoint &globalPosition)
{
    // popup returns at once, so the menu outlives this call and is freed by its delete-on-close
    // attribute.
    placementMenu(name)->popup(globalPosition);
}

// Must run before deleteExtraScreens, or the tool windows shown as pages would be deleted together
// with Screen 3. The noted place is left as it is, so a later save still says Screen 3.
void WorkspaceArea::releaseScreen3Pages()
{
    ExtraScreenWindow *screen = screen3();
    if (!screen)
        return;
    // A tool window on Screen 3 goes back, hidden, to the main window, which
    // deletes it with its other windows; others may keep pointers to it.
    for (const Section &s : std::as_const(m_sectionList)) {
        // Docked sections are left alone, and so is the ticker's page, which belongs to the ticker
        // window.
        if (s.home || s.place != SectionPlace::Screen3 || !screen->hasPage(s.widget)
            || (tickerPage() && s.widget == tickerPage()))
            continue;
        screen->removePage(s.widget);
        s.widget->setParent(m_services.window, m_toolWindowFlags.value(s.widget, Qt::Window));
    }
}

// The grid is made without a parent, so the caller has to put it into a layout or window that will
// own it.
QWidget *WorkspaceArea::buildSceneGrid()
{
    m_sceneGrid = new SceneGrid;
    connect(m_sceneGrid, &SceneGrid::previewRequested, this, [this](int index) { m_host.previewRow(index); });
    connect(m_sceneGrid, &SceneGrid::programRequested, this, [this](int row) { m_host.cutToRow(row); });
    // Pictures go round in a loop: the engine sends one for a tile, and the tile reports back
    // after painting it. Without this connection the engine would not learn that a tile has been
    // painted.
    connect(m_sceneGrid, &SceneGrid::tilePainted, m_services.engine, &LiveEngine::releaseGridTile);
    connect(m_services.engine, &LiveEngine::gridFrameReady, m_sceneGrid, &SceneGrid::setTilePicture);
    // Pictures made at the tiles' size: the GUI thread blits them instead of scaling each one.
    connect(m_sceneGrid, &SceneGrid::pictureSizeChanged, this, &WorkspaceArea::setGridPictureSize);
    return m_sceneGrid;
}

void WorkspaceArea::setGridPictureSize(const QSize &size)
{
    m_gridPictureSize = size;
    m_services.engine->setGridPictureSize(size);
}

void WorkspaceArea::wireScreen3(ExtraScreenWindow *screen)
{
    connect(screen, &ExtraScreenWindow::pageReturnRequested, this, [this](QWidget *page) {
        // The ticker's page is handled first, because its window must take the page back itself.
        if (tickerPage() && page == tickerPage())
            setTickerOnScreen3(false);
        else if (const Section *s = findSectionByWidget(page))
            placeSection(s->name, SectionPlace::Home, true);
    });
    connect(screen, &ExtraScreenWindow::pageShown, this, [this](QWidget *) { showScreen3(); });
    connect(screen, &ExtraScreenWindow::addMenuRequested, this, [this](const QPoint &at) { screen3Menu()->popup(at); });
}

// Lists only sections that are not on Screen 3 yet. The ticker may be among them, as placeSection
// sends it its own way.
QMenu *WorkspaceArea::screen3Menu()
{
    auto *menu = new QMenu(m_services.window);
    menu->setObjectName(QStringLiteral("screen3Menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Section &s : std::as_const(m_sectionList))
        if (s.place != SectionPlace::Screen3)
            menu->addAction(s.title, this, [this, name = s.name] { placeSection(name, SectionPlace::Screen3, true); });
    return menu;
}

void WorkspaceArea::showExtraScreen(QWidget *screen)
{
    // A name set in m_windowSystemName goes before Qt's own platform name and so decides which
    // branch runs.
    const QString system = m_windowSystemName.isEmpty() ? QGuiApplication::platformName() : m_windowSystemName;
    // The prefix test also covers platform names such as "wayland-egl".
    if (!system.startsWith(QLatin1String("wayland"))) {
        m_host.openToolWindow(screen); // its stored geometry places it on its monitor
        return;
    }
    // Wayland lets no program place its windows: full screen on the monitor of
    // its stored place, where the compositor allows it.
    if (!m_fullScreenNoted) {
        m_fullScreenNoted = true;
        logEvent(LogLevel::Info, QStringLiteral("studio"),
                 tr("Wayland does not let a program place its windows: each extra screen opens full screen on its "
                    "monitor where the compositor allows it, else where the compositor puts it."));
    }
    // The monitor is the one under the middle of the window's geometry. If no monitor lies there,
    // the window keeps the one it has.
    if (QScreen *monitor = QGuiApplication::screenAt(screen->geometry().center()))
        screen->setScreen(monitor);
    screen->showFullScreen();
    screen->raise();
    screen->activateWindow();
}

bool WorkspaceArea::pressGridTile(int row, bool program)
{
    // The row is checked against the tiles that exist now, and before the grid is built nothing is
    // pressed.
    if (!m_sceneGrid || row < 0 || row >= m_sceneGrid->tiles().size())
        return false;
    // One left-button press, as a person's, at the PGM button or the middle of the tile.
    SceneThumbnail *tile = m_sceneGrid->tiles()[row];
    const QPoint at = program ? tile->programButtonRect().center() : tile->rect().center();
    // Only a press is sent and no release, so this works for actions the tile takes on the press.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), tile->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so an event on the stack is enough. True means the
    // press was delivered, not that the tile acted on it.
    QCoreApplication::sendEvent(tile, &press);
    return true;
}

// Screen and key share an index in the two lists, so they must be added together and in order:
// first Screen 2, then Screen 3.
void WorkspaceArea::addExtraScreen(QWidget *screen, QPushButton *key)
{
    m_extraScreens.append(screen);
    m_extraScreenButtons.append(key);
}

// Index 0 is stored as screen 2, hence the i + 2 in the keys. Geometry is restored before a key is
// checked, so a screen opens in its old position. Sections come last, when the windows they may
// stand on are ready.
void WorkspaceArea::restoreWindows()
{
    for (int i = 0; i < m_extraScreens.size(); ++i) {
        const QByteArray geometry = QByteArray::fromBase64(
            m_services.database->setting(QStringLiteral("layout/screen%1Geometry").arg(i + 2), QString())
                .toString()
                .toLatin1());
        if (!geometry.isEmpty())
            m_extraScreens[i]->restoreGeometry(geometry);
        if (m_services.database->setting(QStringLiteral("layout/screen%1Open").arg(i + 2), false).toBool())
            m_extraScreenButtons[i]->setChecked(true);
    }
    if (m_workspaceWindow && m_services.database->setting(QStringLiteral("workspace/open"), false).toBool())
        m_workspaceWindow->show();
    restoreSectionPlaces();
}

// Returns the values instead of writing them, so the caller can store them together with others.
// The keys must match those read in restoreWindows.
QList<QPair<QString, QVariant>> WorkspaceArea::screenStateValues() const
{
    QList<QPair<QString, QVariant>> values;
    for (int i = 0; i < m_extraScreens.size(); ++i) {
        QWidget *screen = m_extraScreens[i];
        if (!screen)
            continue;
        values.append({QStringLiteral("layout/screen%1Open").arg(i + 2), screen->isVisible()});
        values.append({QStringLiteral("layout/screen%1Geometry").arg(i + 2),
                       QString::fromLatin1(screen->saveGeometry().toBase64())});
    }
    return values;
}

void WorkspaceArea::closeExtraScreens()
{
    for (QWidget *screen : std::as_const(m_extraScreens))
        if (screen) {
            // With the signals blocked, nothing connected to the screen takes this close for one
            // by the user. They stay blocked afterwards.
            screen->blockSignals(true);
            screen->close();
        }
}

// With the list empty screen3() gives null, so later moves find no Screen 3 instead of a deleted
// window. The keys are not touched.
void WorkspaceArea::deleteExtraScreens()
{
    qDeleteAll(m_extraScreens);
    m_extraScreens.clear();
}

void WorkspaceArea::setExtraScreens(bool open)
{
    // Clicked as from their keys, so each window opens or closes the usual way.
    for (QPushButton *key : std::as_const(m_extraScreenButtons))
        if (key->isChecked() != open)
            key->click();
}

// Gives one line for each extra screen with its visibility as 1 or 0, then the names of the
// Program and Preview scenes, left empty where there is none.
QString WorkspaceArea::writeLayoutReport() const
{
    QString report;
    for (const QWidget *screen : m_extraScreens)
        report += QStringLiteral("%1 visible=%2\n").arg(screen->windowTitle()).arg(screen->isVisible() ? 1 : 0);
    const Scene *program = m_host.programScene();
    const Scene *preview = m_host.selectedScene();
    // Both names go in with one arg call, so a scene name that itself holds "%2" is not replaced.
    report += QStringLiteral("program=%1 preview=%2\n")
                  .arg(program ? program->name : QString(), preview ? preview->name : QString());
    return report;
}

QString WorkspaceArea::writeScreensReport() const
{
    QString report;
    // The keys' rows are measured but reported under the name of the panel around them.
    const std::pair<QString, const QWidget *> sections[] = {{m_panels.bankStrip->objectName(), m_panels.bankStrip},
                                                            {m_panels.sceneKeysPanel->objectName(), m_panels.keysRows},
                                                            {m_panels.scenesPanel->objectName(), m_panels.scenesPanel},
                                                            {m_panels.mixerContainer->objectName(),
                                                             m_panels.mixerContainer}};
    for (const auto &[name, w] : sections)
        report += QStringLiteral("%1 visible=%2 %3x%4\n")
                      .arg(name)
                      .arg(w->isVisible() ? 1 : 0)
                      .arg(w->width())
                      .arg(w->height());
    report += QStringLiteral("program %1x%2 preview %3x%4\n")
                  .arg(m_panels.programMonitor->width())
                  .arg(m_panels.programMonitor->height())
                  .arg(m_panels.previewMonitor->width())
                  .arg(m_panels.previewMonitor->height());
    // The "Go Live" key belongs to the header; without one its edge reads as 0.
    QWidget *window = m_services.window;
    const auto *live = window->findChild<QWidget *>(QStringLiteral("goLive"));
    // Takes the right edge of the key in the window's coordinates: a key at x 900 and 120 wide
    // gives 1020, to be compared with the window width printed after it.
    const int edge = live ? live->mapTo(window, QPoint(live->width(), 0)).x() : 0;
    report += QStringLiteral("saved=%1 live=%2,%3\n")
                  .arg(loadWorkspaces().keys().join(QLatin1Char(',')))
                  .arg(edge)
                  .arg(window->width());
    return report;
}

QPixmap WorkspaceArea::firstScreenPicture() const
{
    // Without an extra screen the picture is null, which a caller can test with isNull().
    return m_extraScreens.isEmpty() ? QPixmap() : m_extraScreens.first()->grab();
}

// These are the sections whose hidden state a layout stores, each under its object name. The
// monitors and the system panel are not among them.
QList<QWidget *> WorkspaceArea::layoutSections() const
{
    return {m_panels.bankStrip, m_panels.keysRows, m_panels.scenesPanel, m_panels.mixerContainer};
}

// One object holds everything: each splitter's state under its object name, beside the keys
// "hidden", "screens" and "rows". No splitter may therefore bear one of those three names. Which
// window a section stands in is not part of a layout.
QJsonObject WorkspaceArea::workspaceJson() const
{
    QJsonObject layout;
    for (QSplitter *s : m_host.splitters())
        layout.insert(s->objectName(), QString::fromLatin1(s->saveState().toBase64()));
    QJsonArray hidden;
    // The keys section is also hidden while the rundown is risen. That is not the user's choice,
    // so it is not stored as hidden.
    for (const QWidget *section : layoutSections())
        if (section->isHidden() && !(section == m_panels.keysRows && m_host.rundownRisen()))
            hidden.append(section->objectName());
    layout.insert(QStringLiteral("hidden"), hidden);
    QJsonArray screens;
    for (const QWidget *screen : m_extraScreens)
        screens.append(
            QJsonObject{{QStringLiteral("open"), screen->isVisible()},
                        {QStringLiteral("geometry"), QString::fromLatin1(screen->saveGeometry().toBase64())}});
    layout.insert(QStringLiteral("screens"), screens);
    // Page 0 or below means that the Program and Preview rows are on, as in fillPartsMenu and
    // refreshSectionsLight.
    layout.insert(QStringLiteral("rows"), m_host.sceneRowsPage() <= 0);
    return layout;
}

// Sections are hidden or shown and the rows switched before the dividers are set, as each of these
// changes how a splitter shares out its space.
void WorkspaceArea::restoreWorkspace(const QJsonObject &layout)
{
    const QJsonArray hidden = layout.value(QLatin1String("hidden")).toArray();
    for (QWidget *section : layoutSections())
        m_host.setSectionHidden(section, hidden.contains(section->objectName()));
    // A layout saved without this key leaves the rows as they are.
    if (layout.contains(QLatin1String("rows")))
        m_host.setSceneRows(layout.value(QLatin1String("rows")).toBool());
    auto restoreDividers = [this](const QJsonObject &from) {
        for (QSplitter *s : m_host.splitters()) {
            // A splitter the layout does not know gives empty bytes and keeps its present sizes.
            const QByteArray state = QByteArray::fromBase64(from.value(s->objectName()).toString().toLatin1());
            if (!state.isEmpty())
                s->restoreState(state);
        }
    };
    restoreDividers(layout);
    // Hiding parts and switching rows can go on changing sizes after this call, so the same state
    // is set again once the window has settled. The layout is captured by value, as the caller's
    // object may be gone by then.
    QTimer::singleShot(kSettleMs, this, [restoreDividers, layout] { restoreDividers(layout); });
    const QJsonArray screens = layout.value(QLatin1String("screens")).toArray();
    // Stops at the shorter list, so a layout made with more or fewer extra screens can still be
    // used.
    for (int j = 0; j < screens.size() && j < m_extraScreens.size(); ++j) {
        const QJsonObject screen = screens[j].toObject();
        m_extraScreens[j]->restoreGeometry(
            QByteArray::fromBase64(screen.value(QLatin1String("geometry")).toString().toLatin1()));
        if (j < m_extraScreenButtons.size())
            m_extraScreenButtons[j]->setChecked(screen.value(QLatin1String("open")).toBool());
    }
    m_host.requestSave();
}

void WorkspaceArea::applyStandardLayout()
{
    // Unreadable text also comes back empty here, so it leads to the built-in arrangement.
    const QJsonObject saved =
        objectFromText(m_services.database->setting(QStringLiteral("layout/standardSaved"), QByteArray()));
    if (saved.isEmpty())
        applyBuiltinStandard();
    else
        restoreWorkspace(saved);
}

// Sections are brought home and shown before any sizes are set, because a splitter shares its
// space only among the widgets that stand in it.
void WorkspaceArea::applyBuiltinStandard()
{
    m_host.showSceneRows(false);
    for (QWidget *section : layoutSections()) {
        bringSectionHome(section);
        m_host.setSectionHidden(section, false);
    }
    // The sizes are worked out from the present widths and heights, so the result fits the window
    // as it is. A splitter that does not exist counts as width 0.
    const windowlayout::BuiltinSizes sizes =
        windowlayout::builtinStandard(m_panels.sections->height(), m_panels.work->width(),
                                      m_host.splitter(QStringLiteral("monitors5"))
                                          ? m_host.splitter(QStringLiteral("monitors5"))->width()
                                          : 0,
                                      m_panels.bottom->width(),
                                      m_panels.keysRowDivider ? m_panels.keysRowDivider->width() : 0);
    m_panels.sections->setSizes(sizes.sections);
    m_panels.inner->setSizes(sizes.inner);
    m_panels.work->setSizes(sizes.work);
    if (QSplitter *monitors = m_host.splitter(QStringLiteral("monitors5")))
        monitors->setSizes(sizes.monitors);
    m_panels.bottom->setSizes(sizes.bottom);
    m_host.setRundownGrid(true);
    if (m_panels.keysRowDivider)
        m_panels.keysRowDivider->setSizes(sizes.keysRow);
    // The rows go off only after the first sizes have taken effect. That changes the heights
    // again, so the inner splitter is divided once more, from the sizes it has at that moment.
    QTimer::singleShot(kRowsOffAfterMs, this, [this] {
        m_host.setSceneRows(false);
        QTimer::singleShot(kRedivideAfterMs, this, [this] {
            m_panels.inner->setSizes(windowlayout::redividedInner(m_panels.inner->sizes(), m_host.rundownRisen()));
        });
    });
}

void WorkspaceArea::applyAudioFocus()
{
    // The pictures are only hidden and not brought home, so a strip in another place keeps that
    // place.
    m_host.setSectionHidden(m_panels.bankStrip, true);
    for (QWidget *section : {m_panels.keysRows, m_panels.scenesPanel, m_panels.mixerContainer}) {
        bringSectionHome(section);
        m_host.setSectionHidden(section, false);
    }
    const windowlayout::AudioFocusSizes sizes =
        windowlayout::audioFocus(m_panels.sections->height(), m_panels.bottom->width());
    // The work and monitor splitters are left alone, so only the division of height and the bottom
    // row change.
    m_panels.sections->setSizes(sizes.sections);
    m_panels.inner->setSizes(sizes.inner);
    m_panels.bottom->setSizes(sizes.bottom);
}

void WorkspaceArea::saveStandardLayout()
{
    m_services.database->setSetting(QStringLiteral("layout/standardSaved"), compactText(workspaceJson()).toUtf8());
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("Standard layout saved from the window"));
    // Fills the menu again without opening it, so that "Standard as it came" appears now that a
    // saved standard exists.
    showLayoutMenu();
}

void WorkspaceArea::saveStandardFromButton(QToolButton *button)
{
    m_services.database->setSetting(QStringLiteral("layout/standardSaved"), compactText(workspaceJson()).toUtf8());
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("Standard layout saved from the window"));
    const QIcon icon = button->icon();
    button->setIcon(QIcon());
    button->setText(QString(QChar(0x2713)));
    // The button is the context of the timer, so if it is deleted within these 1.5 seconds the
    // code that touches it does not run.
    QTimer::singleShot(kCheckMarkMs, button, [button, icon] {
        button->setText(QString());
        button->setIcon(icon);
    });
}

QJsonObject WorkspaceArea::loadWorkspaces() const
{
    // Holds one object with a layout under each workspace name. Nothing stored, or text that
    // cannot be read, counts as no workspaces.
    return objectFromText(m_services.database->setting(QStringLiteral("workspaces"), QByteArray()));
}

void WorkspaceArea::saveWorkspace(const QString &name)
{
    QJsonObject all = loadWorkspaces();
    // An existing workspace of the same name is replaced. The whole collection is then written
    // back, as all of them share one setting.
    all.insert(name, workspaceJson());
    m_services.database->setSetting(QStringLiteral("workspaces"), compactText(all).toUtf8());
}

void WorkspaceArea::deleteWorkspace(const QString &name)
{
    QJsonObject all = loadWorkspaces();
    // Removing a name that is not there changes nothing.
    all.remove(name);
    m_services.database->setSetting(QStringLiteral("workspaces"), compactText(all).toUtf8());
}

void WorkspaceArea::setLayoutMenu(QMenu *menu)
{
    m_layoutMenu = menu;
    // The menu is filled each time just before it opens, so its ticks and workspace names match
    // the state at that moment.
    connect(m_layoutMenu, &QMenu::aboutToShow, this, &WorkspaceArea::showLayoutMenu);
}

void WorkspaceArea::showLayoutMenu()
{
    // Only fills the menu. saveStandardLayout can run before a menu has been set, and then nothing
    // happens.
    if (m_layoutMenu)
        fillLayoutMenu(m_layoutMenu);
}

void WorkspaceArea::fillLayoutMenu(QMenu *menu)
{
    menu->clear();
    menu->addAction(tr("Standard"), this, &WorkspaceArea::applyStandardLayout);
    menu->addAction(tr("Save this window as Standard"), this, &WorkspaceArea::saveStandardLayout);
    // Offered only while a saved standard exists. Choosing it stores empty bytes, which
    // applyStandardLayout reads as no saved standard.
    if (!m_services.database->setting(QStringLiteral("layout/standardSaved"), QByteArray()).toByteArray().isEmpty())
        menu->addAction(tr("Standard as it came"), this, [this] {
            m_services.database->setSetting(QStringLiteral("layout/standardSaved"), QByteArray());
            applyBuiltinStandard();
            showLayoutMenu();
        });
    menu->addAction(tr("Audio focus"), this, &WorkspaceArea::applyAudioFocus);
    const QJsonObject saved = loadWorkspaces();
    if (!saved.isEmpty()) {
        menu->addSeparator();
        // Each entry carries its layout by value from the moment the menu was filled, so choosing
        // it does not read the database again.
        for (auto it = saved.begin(); it != saved.end(); ++it)
            menu->addAction(it.key(), this, [this, layout = it.value().toObject()] { restoreWorkspace(layout); });
    }
    menu->addSeparator();
    menu->addAction(tr("Save current as..."), this, [this] {
        QString name;
        // A cancelled question or a name made only of spaces saves nothing.
        if (m_host.askName(tr("Save workspace"), &name) && !name.trimmed().isEmpty())
            saveWorkspace(name.trimmed());
    });
    if (!saved.isEmpty()) {
        QMenu *remove = menu->addMenu(tr("Delete"));
        for (auto it = saved.begin(); it != saved.end(); ++it)
            remove->addAction(it.key(), this, [this, name = it.key()] { deleteWorkspace(name); });
    }
    menu->addSeparator();
    for (const auto &[title, section] : hideableParts()) {
        QAction *a = menu->addAction(title);
        a->setCheckable(true);
        const bool shown = !section->isHidden() || (section == m_panels.keysRows && m_host.rundownRisen());
        // The tick is set before the signal is connected, so filling the menu does not itself show
        // or hide a part. A part on Screen 3 is ticked only while that screen is visible.
        a->setChecked(shown
                      && (sectionPlace(section) != SectionPlace::Screen3 || (screen3() && screen3()->isVisible())));
        connect(a, &QAction::toggled, this, [this, section = section](bool on) {
            // Here a part comes home only when it is switched on, while the parts menu brings it
            // home in both cases.
            if (on)
                bringSectionHome(section);
            m_host.setSectionHidden(section, !on);
        });
    }
    menu->addSeparator();
    // The empty name asks for a submenu for every section.
    addSectionPlacementMenu(menu->addMenu(tr("Windows and panels: where each one is")), QString());
    menu->addSeparator();
    m_host.addStudioMenus(menu);
    menu->addSeparator();
    menu->addAction(tr("Open JORV Editor"), this, [this] { m_host.openEditorProgram(); });
    QAction *montages =
        menu->addAction(tr("Folder of montages from JORV Editor"), this, [this] { m_host.openMontageFolder(); });
    montages->setEnabled(m_host.hasMontageFolder());
}

void WorkspaceArea::dragSplitterHandle(QSplitter *splitter, int handle, int offset)
{
    // A splitter with n widgets has its usable handles at 1 to n - 1, as Qt keeps handle 0 hidden.
    // A missing splitter is skipped too, so dragDividers need not check.
    if (!splitter || handle < 1 || handle >= splitter->count())
        return;
    QSplitterHandle *h = splitter->handle(handle);
    const QPoint c(h->width() / 2, h->height() / 2);
    const QPoint g = h->mapToGlobal(c);
    // The handles of a vertical splitter move up and down, so the offset goes to y there and to x
    // otherwise.
    const QPoint by = splitter->orientation() == Qt::Vertical ? QPoint(0, offset) : QPoint(offset, 0);
    // Sent as a person's drag: press, move with the button held, release.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(c), QPointF(g), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h, &press);
    // The handle works out its new position from the global point, so only that one is shifted.
    // For a move the button field is empty, and the held button stands in the list of pressed
    // ones.
    QMouseEvent move(QEvent::MouseMove, QPointF(c), QPointF(g + by), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(c), QPointF(g + by), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(h, &release);
}

// The offsets are in pixels, positive towards the right or bottom: -60 moves a divider left or up.
// Limits such as a widget's minimum size still apply, as with a real drag.
void WorkspaceArea::dragDividers()
{
    dragSplitterHandle(m_host.splitter(QStringLiteral("sections5")), 1, 70);
    dragSplitterHandle(m_host.splitter(QStringLiteral("inner1")), 2, -60);
    dragSplitterHandle(m_host.splitter(QStringLiteral("monitors5")), 1, 240);
    dragSplitterHandle(m_host.splitter(QStringLiteral("bottom4")), 1, 200);
}

QWidget *WorkspaceArea::tickerPage() const
{
    TickerWindow *ticker = m_host.tickerWindow();
    return ticker ? ticker->panel() : nullptr;
}

void WorkspaceArea::showTickerWindow()
{
    TickerWindow *ticker = m_host.tickerWindow();
    if (!ticker)
        return;
    ExtraScreenWindow *screen = screen3();
    // If Screen 3 is gone, the ticker falls back to its own window even though the flag still says
    // otherwise.
    if (!m_tickerOnScreen3 || !screen) {
        m_host.openToolWindow(ticker);
        return;
    }
    screen->showPage(ticker->panel());
    showScreen3();
}

// Without a ticker, without Screen 3 or without a change nothing happens, not even a save.
void WorkspaceArea::setTickerOnScreen3(bool onScreen3)
{
    TickerWindow *ticker = m_host.tickerWindow();
    ExtraScreenWindow *screen = screen3();
    if (!ticker || !screen || onScreen3 == m_tickerOnScreen3)
        return;
    m_tickerOnScreen3 = onScreen3;
    // The ticker's place is held twice, in the flag and in its section entry. Both change here, as
    // the menus and saveSectionPlaces read the entry.
    if (Section *section = findSection(kTickerSection))
        section->place = onScreen3 ? SectionPlace::Screen3 : SectionPlace::Home;
    ticker->showPlacement(onScreen3);
    QWidget *page = ticker->panel();
    if (onScreen3) {
        // The window is hidden before its page leaves it, so it is not seen empty.
        ticker->hide();
        screen->addPage(page, tr("Ticker"));
        page->show();
    } else {
        // The page must have left Screen 3 before the ticker window puts it back.
        screen->removePage(page);
        ticker->takePageBack();
    }
    // During a restore the page is moved but nothing is written and no window is opened.
    if (m_quietPlacement)
        return;
    saveSectionPlaces();
    showTickerWindow();
}

// The workspace window reads the studio only through the functions collected here. They hold a
// pointer to this area, so the window must be gone before the area is; releaseWorkspace sees to
// that.
void WorkspaceArea::buildWorkspace(Newsroom *newsroom)
{
    WorkspaceStudio studio;
    studio.inputs = [this] { return workspaceInputs(); };
    studio.remoteAddress = [this] { return workspaceRemoteAddress(); };
    studio.remotePin = [this] { return workspaceRemotePin(); };
    studio.openControl = m_host.showControl;
    studio.widgetNames = [this] { return workspaceWidgetNames(); };
    // The widget's page is served by the audience page, started when a panel asks.
    studio.widgetAddress = [this](const QString &name) {
        // Without an audience hub, or if its page cannot be started, the panel gets an empty
        // address.
        AudienceHub *audience = m_host.audienceHub ? m_host.audienceHub() : nullptr;
        if (!audience || !audience->startAudiencePage())
            return QString();
        return audience->widgetUrl(name);
    };
    studio.tiles = [this] { return dashboardTiles(); };
    studio.readings = [this] { return chartReadings(); };
    studio.newsroom = newsroom;
    studio.picture = [this](const QString &name) { return workspacePicture(name); };
    studio.windows = [this] { return workspaceSections(); };
    studio.takeWindow = [this](const QString &name) { return takeWorkspaceSection(name); };
    studio.returnWindow = [this](const QString &name) { giveBackWorkspaceSection(name); };
    studio.dataFolder = m_services.database->folder();

    // The window has no parent, so this owner alone deletes it. The plain pointer beside it is
    // what the other methods test, and it can be cleared before the window dies.
    m_workspaceOwner = {new WorkspaceWindow(std::move(studio)), [](WorkspaceWindow *w) { delete w; }};
    m_workspaceWindow = m_workspaceOwner.get();
    // A window without a parent does not inherit the main window's style sheet, so it is given a
    // copy.
    m_workspaceWindow->setStyleSheet(m_services.window->styleSheet());
    connect(m_services.engine, &LiveEngine::programFrameReady, this, [this](const QImage &frame) {
        // Frames are kept only while someone can see them. QImage shares its pixels, so keeping
        // the newest one does not copy the picture.
        if (m_workspaceWindow && m_workspaceWindow->isVisible())
            m_workspaceProgramPicture = frame;
    });
    connect(m_services.engine, &LiveEngine::previewFrameReady, this, [this](const QImage &frame) {
        if (m_workspaceWindow && m_workspaceWindow->isVisible())
            m_workspacePreviewPicture = frame;
    });
    // No picture is held while the workspace is closed.
    connect(m_workspaceWindow, &WorkspaceWindow::visibilityChanged, this, [this](bool shown) {
        if (shown)
            return;
        m_workspaceProgramPicture = QImage();
        m_workspacePreviewPicture = QImage();
    });
}

// The order matters. The flag is set first, so sections given back neither pop up nor save their
// place. The state is saved while the window is whole, and the pointer is cleared before deletion,
// so nothing calls into a dying window.
void WorkspaceArea::releaseWorkspace()
{
    if (!m_workspaceOwner)
        return;
    m_workspaceReleasing = true;
    m_workspaceOwner->saveOnClose();
    m_workspaceWindow = nullptr;
    m_workspaceOwner.reset();
    m_workspaceReleasing = false;
}

QImage WorkspaceArea::workspacePicture(const QString &name)
{
    if (name == QLatin1String("program"))
        return m_workspaceProgramPicture;
    if (name == QLatin1String("preview"))
        return m_workspacePreviewPicture;
    // Panels know an input by its public id, while the hub needs the full one. The scenes are
    // searched for the layer whose public id matches, and the first match decides.
    for (const Scene &scene : m_host.scenes())
        for (const Source &s : scene.sources)
            if (const QString id = sourceCaptureId(s); !id.isEmpty() && publicCaptureId(id) == name)
                return m_services.hub->sourcePicture(id);
    // A name that no layer in the scenes has is handed to the hub as it stands.
    return m_services.hub->sourcePicture(name);
}

QList<QPair<QString, QString>> WorkspaceArea::workspaceSections() const
{
    QList<QPair<QString, QString>> sections;
    // The ticker stays out of this list, and takeWorkspaceSection refuses it as well.
    for (const Section &s : std::as_const(m_sectionList))
        if (s.name != kTickerSection)
            sections.append({s.name, s.title});
    return sections;
}

QWidget *WorkspaceArea::takeWorkspaceSection(const QString &name)
{
    const Section *section = name == kTickerSection ? nullptr : findSection(name);
    if (!section)
        return nullptr;
    // The save drops an older "window" or "screen3" entry, as a section in the workspace is not
    // written to the stored places.
    placeSection(name, SectionPlace::Workspace, true);
    // The place is read again after the move, so the caller gets a widget only if it was really
    // freed for the workspace.
    return section->place == SectionPlace::Workspace ? section->widget : nullptr;
}

void WorkspaceArea::giveBackWorkspaceSection(const QString &name)
{
    const Section *section = findSection(name);
    // A section that has meanwhile gone elsewhere, for example by its placement menu, must not be
    // pulled home from there.
    if (!section || section->place != SectionPlace::Workspace)
        return;
    // While the studio closes the section keeps its place in the workspace for the next start.
    placeSection(name, SectionPlace::Home, !m_host.windowClosing() && !m_workspaceReleasing);
}

QList<QString> WorkspaceArea::workspaceWidgetNames() const
{
    // The audience page's own widgets first; the folder's pages follow them.
    QList<QString> names = AudienceHub::builtInWidgets();
    const AudienceHub *audience = m_host.audienceHub ? m_host.audienceHub() : nullptr;
    // Without an audience hub, or while its folder is not set, the "widgets" folder beside the
    // database is used.
    const QString folder = audience && !audience->widgetsFolder().isEmpty()
        ? audience->widgetsFolder()
        : QDir(m_services.database->folder()).filePath(QStringLiteral("widgets"));
    const QFileInfoList pages = folderFiles(folder, {QStringLiteral("*.html")});
    for (const QFileInfo &page : pages)
        if (!names.contains(page.completeBaseName()))
            names.append(page.completeBaseName());
    return names;
}

void WorkspaceArea::browserControlWindow(const QString &captureId, const QString &name)
{
    // One window serves all pages: it is made at the first use and afterwards pointed at another
    // capture id.
    if (!m_pageControl) {
        m_pageControl = new BrowserControlWindow(m_services.hub, m_services.window);
        m_pageControl->setObjectName(QStringLiteral("browserControlWindow"));
        // Closed, it lets the page go when no scene wants it.
        connect(m_pageControl, &QDialog::finished, this, [this] { m_host.refreshInputs(); });
    }
    m_pageControl->openFor(captureId, name);
    m_host.openToolWindow(m_pageControl);
    m_host.refreshInputs();
}

// The third value of a tile is its state on the scale of loadState: 0 neutral, 1 good, 2 warning,
// 3 alarm. "ON AIR" and a running recording also use 3, so there it marks something active and not
// a fault.
QList<WorkspaceStudio::Tile> WorkspaceArea::dashboardTiles() const
{
    // The figures are taken once, so all tiles built from them describe the same moment.
    const StudioFigures f = m_host.figures();
    QList<WorkspaceStudio::Tile> tiles;
    if (f.live)
        tiles.append({tr("Broadcast"), f.airClockRunning ? tr("ON AIR %1").arg(f.airTime) : tr("ON AIR"), 3});
    else
        tiles.append({tr("Broadcast"), tr("Off air"), 0});
    if (f.recording)
        tiles.append({tr("Recording"), elapsedClockText(f.recordingMs), 3});
    else
        tiles.append({tr("Recording"), tr("No"), 0});
    // The programme's own window on a screen; network outputs have their own rows elsewhere.
    tiles.append({tr("Output"), f.outputScreenShown ? tr("On") : tr("Off"), f.outputScreenShown ? 1 : 0});
    if (f.live) {
        // Up to two frames a second of lag is accepted. At 30 fps, 28 sent is good, since 30 is
        // not below 30, and 27 is a warning.
        tiles.append(
            {tr("Stream"), tr("%1 fps \u00b7 %2 kbps").arg(f.sentFps).arg(f.sentKbps), f.sentFps + 2 < f.fps ? 2 : 1});
        tiles.append({tr("Dropped frames"), QString::number(f.droppedFrames), f.droppedFrames == 0 ? 1 : 2});
    }
    // The same figures as the header's gauges.
    const ResourceUsage &sample = f.resources;
    const GaugeReading cpu = cpuReading(sample, QThread::idealThreadCount());
    // A negative fraction means not measured and is passed on as -1, which loadText turns into "-"
    // and loadState into 0.
    const double processor = cpu.fraction < 0 ? -1 : cpu.fraction * 100.0;
    tiles.append({tr("Processor"), loadText(processor), loadState(processor)});
    const GaugeReading gpu = gpuReading(sample);
    const double graphics = gpu.fraction < 0 ? -1 : gpu.fraction * 100.0;
    tiles.append({tr("Graphics card"), loadText(graphics), loadState(graphics)});
    // The total is the divisor below, so without it there is no tile. The figure is the studio's
    // own share: 1600 MB of 16000 gives 10 %.
    if (sample.systemMemoryTotalMb > 0) {
        const double memory =
            sample.processMemoryMb < 0 ? -1 : sample.processMemoryMb * 100.0 / sample.systemMemoryTotalMb;
        tiles.append({tr("Memory"), loadText(memory), loadState(memory)});
    }
    // The volume is that of the recording folder, or of the default one if none is chosen. One
    // that is not mounted or not ready gives no tile.
    const QStorageInfo volume(f.recordFolder.isEmpty() ? defaultRecordFolder() : f.recordFolder);
    if (volume.isValid() && volume.isReady()) {
        const double gb = double(volume.bytesAvailable()) / double(kBytesPerGb);
        // Below 10 GB one decimal is shown, as small changes matter there.
        tiles.append({tr("Free for recording"), tr("%1 GB").arg(figureText(gb, gb < 10 ? 1 : 0)), freeSpaceState(gb)});
    }
    const QStringList open = m_services.hub->openIds();
    int silent = 0;
    for (const QString &id : open) {
        const qint64 age = m_services.hub->msSinceLastFrame(id);
        // A negative age counts as without signal too, just like one above the limit.
        if (age < 0 || age > kInputSilentMs)
            ++silent;
    }
    // A single silent input is enough to turn the whole tile to alarm.
    if (silent > 0)
        tiles.append({tr("Inputs"), tr("%1 of %2 without signal").arg(silent).arg(open.size()), 3});
    else
        tiles.append({tr("Inputs"), tr("%n working", nullptr, int(open.size())), open.isEmpty() ? 0 : 1});
    float peak = 0;
    for (const float level : f.levels)
        peak = std::max(peak, level);
    // A peak of 0.5 gives about -6.02 dBFS and stays good, 0.6 gives about -4.4 and warns, and
    // 0.95 gives about -0.4 and alarms. Silence gets -100, which peakState reads as neutral.
    const double peakDb = peak > kSilentLevel ? 20.0 * std::log10(peak) : -100.0;
    tiles.append({tr("Sound peak"), peak > kSilentLevel ? tr("%1 dBFS").arg(figureText(peakDb, 1)) : tr("Silence"),
                  peakState(peakDb)});
    if (const RemoteServer *remote = m_host.remoteServer(); remote && remote->isListening())
        tiles.append({tr("Remote"), tr("%n connected", nullptr, remote->deviceCount()), 1});
    tiles.append({tr("Time"), m_services.context->clock().localNow().toString(QStringLiteral("HH:mm:ss")), 0});
    return tiles;
}

QString WorkspaceArea::workspaceRemoteAddress() const
{
    const RemoteServer *remote = m_host.remoteServer();
    if (!remote || !remote->isListening())
        return {};
    // The loopback address is enough here, as the workspace runs on the same machine as the
    // server. The port is read on each call.
    return QStringLiteral("http://127.0.0.1:%1/").arg(remote->port());
}

QString WorkspaceArea::workspaceRemotePin() const
{
    // Unlike the address, the PIN is given whether or not the server is listening.
    const RemoteServer *remote = m_host.remoteServer();
    return remote ? remote->pin() : QString();
}

// Each capture id is listed once, however many layers use it. The first layer met gives the name,
// and an input is marked for Program or Preview if a layer of that scene uses it, hidden or not.
QList<WorkspaceStudio::Input> WorkspaceArea::workspaceInputs() const
{
    const QSet<QString> program = sceneIds(m_host.programScene());
    const QSet<QString> preview = sceneIds(m_host.selectedScene());
    QList<WorkspaceStudio::Input> inputs;
    QSet<QString> listed;
    for (const Scene &scene : m_host.scenes())
        for (const Source &s : scene.sources) { // hidden layers too
            // The full id is used for comparing and for finding repeats; only the public one
            // leaves this method.
            const QString id = sourceCaptureId(s);
            if (id.isEmpty() || listed.contains(id))
                continue;
            listed.insert(id);
            // Panels keep and show the public id: no stream key or passphrase.
            inputs.append({publicCaptureId(id), s.name.isEmpty() ? publicCaptureId(id) : s.name, program.contains(id),
                           preview.contains(id)});
        }
    return inputs;
}

void WorkspaceArea::addScreenCommands(UnattendedCommands &commands)
{
    using C = UnattendedCommand;
    // The screens open at 500 ms and the grid click comes at 1800 ms, which leaves Screen 2 time
    // to be there when its tile is pressed.
    commands.add({.option = QStringLiteral("set-extra-screens"), .atMs = kSetterMs, .act = setExtraScreensSwitch});
    commands.add({.option = QStringLiteral("grid-click"), .atMs = kGridClickMs, .act = gridClick});
    // The layout report goes with a screenshot, whose run ends by itself.
    commands.add(
        {.option = QStringLiteral("layout-report"), .endStep = C::EndStep::Reports, .atEnd = layoutReportSwitch});
    // This report ends the run itself, while the layout report above leaves that to the
    // screenshot.
    commands.add({.option = QStringLiteral("extra-screens-report"),
                  .endsRun = true,
                  .endStep = C::EndStep::Reports,
                  .atEnd = screensReportSwitch});
}

QList<std::pair<QString, QWidget *>> WorkspaceArea::hideableParts() const
{
    return {{tr("Scene pictures"), m_panels.bankStrip},
            {tr("Scene keys"), m_panels.keysRows},
            {tr("Scene list"), m_panels.scenesPanel},
            {tr("Audio mixer"), m_panels.mixerContainer}};
}

void WorkspaceArea::fillPartsMenu(QMenu *menu)
{
    menu->clear();
    for (const auto &[title, section] : hideableParts()) {
        QAction *a = menu->addAction(title);
        a->setCheckable(true);
        // Ticked before the signal is connected, so building the menu moves no section.
        a->setChecked(isSectionShown(section));
        // A section in a window of its own comes home before it is shown or hidden.
        connect(a, &QAction::toggled, this, [this, section = section](bool on) {
            bringSectionHome(section);
            m_host.setSectionHidden(section, !on);
        });
    }
    QAction *rows = menu->addAction(tr("Program and Preview rows"));
    rows->setCheckable(true);
    rows->setChecked(m_host.sceneRowsPage() <= 0);
    // The rows stand in the scene keys' place: with that part hidden or away, switching them shows nothing.
    rows->setEnabled(isSectionShown(m_panels.keysRows));
    connect(rows, &QAction::toggled, this, [this](bool on) { m_host.setSceneRows(on); });
    menu->addSeparator();
    menu->addAction(tr("Show all"), this, [this] {
        // Each section comes home first, since one on Screen 3 or in a frame would otherwise be
        // shown there and stay missing from the main window.
        for (QWidget *section : {m_panels.bankStrip, m_panels.keysRows, m_panels.scenesPanel, m_panels.mixerContainer}) {
            bringSectionHome(section);
            m_host.setSectionHidden(section, false);
        }
        m_host.setSceneRows(true);
    });
}

// Gives the charts one number for each name, written as a group, a point and the item. A figure
// that is not measured is left out rather than given as 0, so a chart does not show a false drop.
QMap<QString, double> WorkspaceArea::studioValues() const
{
    QMap<QString, double> values;
    const StudioFigures f = m_host.figures();
    const ResourceUsage &sample = f.resources;
    if (sample.processCpu >= 0)
        values.insert(tr("Studio.Processor %"), sample.processCpu);
    if (sample.processGpu >= 0)
        values.insert(tr("Studio.Graphics card %"), sample.processGpu);
    if (sample.processMemoryMb >= 0)
        values.insert(tr("Studio.Memory MB"), sample.processMemoryMb);
    // The stream figures exist only while live, so their names vanish from the map when the
    // broadcast ends.
    if (f.live) {
        values.insert(tr("Studio.Stream kbps"), double(f.sentKbps));
        values.insert(tr("Studio.Stream fps"), double(f.sentFps));
        values.insert(tr("Studio.Dropped frames"), double(f.droppedFrames));
    }
    // Each meter of the last tick under the mixer's name for it, else its key.
    for (auto it = f.levels.cbegin(); it != f.levels.cend(); ++it) {
        const QString name = f.channelNames.value(it.key());
        values.insert(tr("Sound.%1 dBFS").arg(name.isEmpty() ? it.key() : name), levelDbfs(it.value()));
    }
    // Every option of the poll, open or not, so a chart can be set up before it opens.
    if (const AudienceHub *audience = m_host.audienceHub()) {
        const QStringList options = audience->pollOptions();
        const QList<int> votes = audience->pollVotes();
        for (int i = 0; i < options.size(); ++i)
            values.insert(tr("Poll.%1").arg(options[i]), double(votes.value(i, 0)));
    }
    if (const DataHub *hub = dataHub()) {
        const QMap<QString, QString> data = hub->values();
        // Live data may be any text, so only entries that dataNumber can read become chart values;
        // "n/a" is skipped.
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            if (double number = 0; dataNumber(it.value(), &number)) {
                QString name = it.key();
                // A key written as "{wind}" appears to the charts as "Data.wind".
                name.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
                values.insert(QStringLiteral("Data.") + name, number);
            }
    }
    return values;
}
