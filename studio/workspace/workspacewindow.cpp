/*
 * Shows one of several named workspaces as a grid of panels in nested splitters, and keeps them
 * all in one JSON file. m_workspaces holds the saved form of each; m_grid, m_panelList and the
 * live widgets hold the current one. workspaceJson() copies the live state into the saved form, so
 * it has to run before the name, grid or panels change. Changes restart a timer that ends in
 * saveWorkspaces(). Widgets for the grid are first made when the window is shown or
 * loadWorkspace() is called.
 */
#include "studio/workspace/workspacewindow.h"

#include "common/keptaside.h"
#include "common/logevent.h"
#include "studio/workspace/workspacecontent.h"
#include "studio/workspace/workspacepanel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QInputDialog>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

Q_LOGGING_CATEGORY(lcWorkspace, "jorv.workspace")

namespace {

constexpr QSize kInitialSize{1280, 760};
// The wait after the last change before the file is written.
constexpr int kSaveMs = 800;
// Equal to four rows of four, the largest grid buildGrid() makes, so trimming to it cuts no live
// panel.
constexpr int kMaxPanels = 16;
// A grid outside the presets (scripted loads) is built to at most this many rows and panels a row.
constexpr int kMaxGridRows = 4;
constexpr int kMaxGridColumns = 4;
// 16 MiB, or 16,777,216 bytes.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// Pixels left free on each side: an available area of 1920×1080 gives a window of 1840×1000.
constexpr int kMonitorInset = 40;
constexpr char kDefaultGrid[] = "2|2";
const QSize kGridIconSize(30, 22);

// A failed write is said once a session; the old file stays as it was.
bool g_writeFailureLogged = false;

// Draws the grid string as small blocks in an area of 28 by 20. For "1|2" each row is 10 high: the
// first gets one block 26.5 wide, the second two blocks 12.5 wide, at x 1 and 15. The 1.5 taken
// off each block leaves the gaps. A row that is no number counts as 0 and draws nothing, so there
// is no division by zero.
QIcon gridIcon(const QString &grid)
{
    QPixmap pixmap(kGridIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QStringList rows = grid.split(QLatin1Char('|'));
    const qreal c = rows.size();
    for (int i = 0; i < rows.size(); ++i) {
        const int n = rows[i].toInt();
        for (int j = 0; j < n; ++j)
            p.fillRect(QRectF(j * (28.0 / n) + 1, i * (20.0 / c) + 1, 28.0 / n - 1.5, 20.0 / c - 1.5),
                       QColor(170, 182, 200));
    }
    return QIcon(pixmap);
}

// Sums the rows: "1|2" gives 3 and "4|4|4|4" gives 16.
int panelCount(const QString &grid)
{
    int n = 0;
    for (const QString &row : grid.split(QLatin1Char('|')))
        n += row.toInt();
    return n;
}

// A missing or wrong value gives an empty list, which buildGrid() then rejects because its length
// does not match the splitter.
QList<int> intList(const QJsonValue &value)
{
    QList<int> out;
    for (const QJsonValue &v : value.toArray())
        out.append(v.toInt());
    return out;
}

QJsonArray jsonList(const QList<int> &values)
{
    QJsonArray out;
    for (int v : values)
        out.append(v);
    return out;
}

// An entry that is no object becomes an empty one instead of being skipped, so the later panels
// keep their places in the grid.
QList<QJsonObject> objectsOf(const QJsonValue &value)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : value.toArray())
        out.append(v.toObject());
    return out;
}

// Used when the file gives no workspaces. The four keys fill the 2|2 grid in reading order:
// multiviewer and waveform above, vectorscope and dashboard below.
QJsonObject defaultWorkspace()
{
    QJsonArray panels;
    for (const char *key : {"multiviewer", "waveform", "vectorscope", "dashboard"})
        panels.append(QJsonObject{{QStringLiteral("kind"), QString::fromLatin1(key)},
                                  {QStringLiteral("settings"), QJsonObject()}});
    return {{QStringLiteral("name"), WorkspaceWindow::tr("Workspace 1")},
            {QStringLiteral("grid"), QString::fromLatin1(kDefaultGrid)},
            {QStringLiteral("panels"), panels}};
}

} // namespace

// A null widget gives a null image.
QImage widgetPicture(QWidget *widget)
{
    return widget ? widget->grab().toImage() : QImage();
}

const QStringList &WorkspaceWindow::gridPresets()
{
    static const QStringList presets = {QStringLiteral("1"),     QStringLiteral("2"),      QStringLiteral("1|1"),
                                        QStringLiteral("1|2"),   QStringLiteral("2|2"),    QStringLiteral("3|3"),
                                        QStringLiteral("3|3|3"), QStringLiteral("4|4|4|4")};
    return presets;
}

// With an empty studio record there is no data folder, so nothing is read from or written to disk.
WorkspaceWindow::WorkspaceWindow(QWidget *parent)
    : WorkspaceWindow(WorkspaceStudio{}, parent)
{
}

// Builds the head row and an empty body, then reads the saved workspaces. No panel is made here;
// that waits for the first showEvent().
WorkspaceWindow::WorkspaceWindow(WorkspaceStudio studio, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_studio(std::move(studio)),
      m_grid(QString::fromLatin1(kDefaultGrid))
{
    setObjectName(QStringLiteral("workspace"));
    setWindowTitle(tr("JORV Tremola - Workspace"));
    // Closing the workspace never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(kInitialSize);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &WorkspaceWindow::saveWorkspaces);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(4);
    head->addWidget(new QLabel(tr("Work area"), this));
    m_chooser = new QComboBox(this);
    m_chooser->setMinimumWidth(170);
    m_chooser->setToolTip(tr("Workspaces kept by name: each has its own grid and panels"));
    // activated comes from the user's choice alone, so setting the chooser's text in code does not
    // call switchTo() again.
    connect(m_chooser, &QComboBox::activated, this, [this](int index) { switchTo(m_chooser->itemText(index)); });
    head->addWidget(m_chooser);
    auto *actions = new QToolButton(this);
    actions->setText(QStringLiteral("⋯"));
    actions->setPopupMode(QToolButton::InstantPopup);
    auto *actionsMenu = new QMenu(actions);
    // Filled at each opening, because whether deleting is allowed depends on how many workspaces
    // there are at that moment.
    connect(actionsMenu, &QMenu::aboutToShow, this, [this, actionsMenu] { fillWorkspaceMenu(actionsMenu); });
    actions->setMenu(actionsMenu);
    head->addWidget(actions);
    head->addSpacing(12);
    for (const QString &preset : gridPresets()) {
        auto *button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIconSize(kGridIconSize);
        button->setIcon(gridIcon(preset));
        button->setToolTip(tr("%n panels", nullptr, panelCount(preset)));
        // markGridButtons() compares this property with m_grid to find the button to check.
        button->setProperty("grid", preset);
        connect(button, &QToolButton::clicked, this, [this, preset] { setGrid(preset); });
        head->addWidget(button);
        m_gridButtons.append(button);
    }
    head->addStretch();
    auto *monitor = new QToolButton(this);
    monitor->setText(tr("Monitor"));
    monitor->setToolTip(tr("Move the workspace to another monitor, full screen"));
    monitor->setPopupMode(QToolButton::InstantPopup);
    auto *monitorMenu = new QMenu(monitor);
    connect(monitorMenu, &QMenu::aboutToShow, this, [this, monitorMenu] { fillMonitorMenu(monitorMenu); });
    monitor->setMenu(monitorMenu);
    head->addWidget(monitor);
    auto *full = new QToolButton(this);
    full->setText(tr("Full screen"));
    full->setToolTip(tr("Full screen on this monitor (F11). Esc returns."));
    connect(full, &QToolButton::clicked, this, [this] { isFullScreen() ? showNormal() : showFullScreen(); });
    head->addWidget(full);
    layout->addLayout(head);

    m_body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body, 1);

    if (!m_studio.dataFolder.isEmpty())
        m_filePath = QDir(m_studio.dataFolder).filePath(QStringLiteral("workspaces.json"));
    // Comes last because it fills the chooser and checks the grid buttons made above.
    loadWorkspaces();
}

// Does the work of saveOnClose() if that has not run yet. An empty data folder marks it as done.
WorkspaceWindow::~WorkspaceWindow()
{
    if (!m_studio.dataFolder.isEmpty()) {
        saveWorkspaces();
        releaseAll();
        m_studio.dataFolder.clear();
    }
    // The contents are released; the panels go with their splitters.
    m_panels.clear();
}

// Both functions stand in for the modal dialogs. An empty one brings the standard dialog back.
void WorkspaceWindow::setDialogs(NameAsker asker, Confirmer confirmer)
{
    m_nameAsker = std::move(asker);
    m_confirmer = std::move(confirmer);
}

// Asks the panels in turn and stops at the first that held the widget. The content of that panel
// has changed by this, so a save is due, except while a grid is being built.
bool WorkspaceWindow::giveBack(QWidget *widget)
{
    for (WorkspacePanel *panel : std::as_const(m_panels))
        if (WorkspaceContent *content = panel->content(); content && content->letGo(widget)) {
            if (!m_building)
                m_saveTimer.start();
            return true;
        }
    return false;
}

// A second call does nothing, since the first clears the data folder.
void WorkspaceWindow::saveOnClose()
{
    if (m_studio.dataFolder.isEmpty())
        return;
    // Saving has to precede the release, because panelJson() asks the live contents for their
    // settings.
    saveWorkspaces();
    releaseAll();
    m_studio.dataFolder.clear();
}

void WorkspaceWindow::releaseAll()
{
    for (WorkspacePanel *panel : std::as_const(m_panels))
        if (WorkspaceContent *content = panel->content())
            content->release();
}

// Shows a workspace given as JSON in place of the current one, under the current name. Its grid is
// not checked against the presets; buildGrid() limits it instead. A missing grid means the
// default.
void WorkspaceWindow::loadWorkspace(const QJsonObject &workspace)
{
    m_loaded = workspace;
    // Stays set until buildGrid() ends, so contents that report a change while they are torn down
    // or made start no save.
    m_building = true;
    // Must happen before buildGrid(), which otherwise writes the state of the old panels over the
    // list just loaded.
    clearPanels();
    m_grid = workspace.value(QStringLiteral("grid")).toString(QString::fromLatin1(kDefaultGrid));
    m_panelList = objectsOf(workspace.value(QStringLiteral("panels")));
    const int index = currentIndex();
    if (index >= 0) {
        QJsonObject entry = m_workspaces.at(index).toObject();
        // The stored splitter sizes belong to the former grid, and buildGrid() would apply them
        // wherever the counts happen to match.
        entry.remove(QStringLiteral("sizes"));
        m_workspaces.replace(index, entry);
    }
    markGridButtons();
    // Set by hand because this may run before the window is first shown; showEvent() then does not
    // build the grid again.
    m_built = true;
    buildGrid();
}

// The name is the key of a workspace, so names have to be unique; askName() sees to that for names
// the user types. Gives -1 if no entry bears the current name.
int WorkspaceWindow::currentIndex() const
{
    for (int i = 0; i < m_workspaces.size(); ++i)
        if (m_workspaces.at(i).toObject().value(QStringLiteral("name")).toString() == m_currentName)
            return i;
    return -1;
}

void WorkspaceWindow::loadWorkspaces()
{
    QJsonObject root;
    QFile file(m_filePath);
    if (!m_filePath.isEmpty() && file.open(QIODevice::ReadOnly)) {
        // A file past the cap counts as broken.
        QJsonParseError error{};
        // The read is bounded as well, in case the file grows after its size was asked.
        const QJsonDocument doc = file.size() <= kMaxFileBytes ? QJsonDocument::fromJson(file.read(kMaxFileBytes + 1), &error)
                                                               : QJsonDocument();
        // Closed before it may be renamed, as some platforms refuse to rename an open file.
        file.close();
        if (doc.isObject())
            root = doc.object();
        else if (file.size() > 0)
            keepUnreadableFile();
    }
    m_workspaces = root.value(QStringLiteral("workspaces")).toArray();
    m_geometry = QByteArray::fromBase64(root.value(QStringLiteral("geometry")).toString().toLatin1());
    if (m_workspaces.isEmpty())
        m_workspaces.append(defaultWorkspace());
    m_currentName = root.value(QStringLiteral("current")).toString();
    // After this the current name is that of an entry, and the list holds at least one, so the
    // index used below is valid.
    if (currentIndex() < 0)
        m_currentName = m_workspaces.first().toObject().value(QStringLiteral("name")).toString();
    const QJsonObject current = m_workspaces.at(currentIndex()).toObject();
    const QString grid = current.value(QStringLiteral("grid")).toString();
    // Unlike loadWorkspace(), a grid from the file has to be one of the presets.
    m_grid = gridPresets().contains(grid) ? grid : QString::fromLatin1(kDefaultGrid);
    m_panelList = objectsOf(current.value(QStringLiteral("panels")));
    m_chooser->clear();
    for (const QJsonValue &w : std::as_const(m_workspaces))
        m_chooser->addItem(w.toObject().value(QStringLiteral("name")).toString());
    m_chooser->setCurrentText(m_currentName);
    markGridButtons();
    if (!m_geometry.isEmpty())
        restoreGeometry(m_geometry);
    // False when called from the constructor, which leaves the building to the first show.
    if (m_built)
        buildGrid();
}

// An unreadable file is moved aside before the next save writes the
// defaults over it, and the log says where it went.
void WorkspaceWindow::keepUnreadableFile()
{
    const QFileInfo info(m_filePath);
    // For workspaces.json the base name passed is "workspaces-unread", with "json" as the suffix.
    const QString aside = asidePath(info.absolutePath(), info.completeBaseName() + QStringLiteral("-unread"),
                                    info.suffix(), QDateTime::currentDateTime());
    if (QFile::rename(m_filePath, aside))
        logEvent(LogLevel::Warning, QStringLiteral("Workspace"),
                 tr("The workspaces file could not be read; it was kept in %1 and the workspaces start afresh.")
                     .arg(QDir::toNativeSeparators(aside)));
    else
        logEvent(LogLevel::Warning, QStringLiteral("Workspace"),
                 tr("The workspaces file %1 could not be read, nor kept aside.").arg(QDir::toNativeSeparators(m_filePath)));
}

// Writes the live panels, grid and splitter sizes into the current entry of m_workspaces; the file
// is not touched. Before the grid is built there are no panels to ask, so the list as loaded goes
// back unchanged.
void WorkspaceWindow::workspaceJson()
{
    if (m_built)
        for (int i = 0; i < m_panels.size(); ++i) {
            // The list may be shorter than the grid, as in a new workspace. It may also be longer:
            // entries past the last panel are kept, so going from 2|2 to 1 and back restores the
            // other three panels.
            while (m_panelList.size() <= i)
                m_panelList.append(QJsonObject());
            m_panelList[i] = m_panels[i]->panelJson();
        }
    while (m_panelList.size() > kMaxPanels)
        m_panelList.removeLast();
    const int index = currentIndex();
    if (index < 0)
        return;
    QJsonObject entry = m_workspaces.at(index).toObject();
    entry.insert(QStringLiteral("grid"), m_grid);
    QJsonArray panels;
    for (const QJsonObject &p : std::as_const(m_panelList))
        panels.append(p);
    entry.insert(QStringLiteral("panels"), panels);
    // While one panel is maximised the hidden ones have size 0, so the entry keeps the sizes it
    // had. A 2|2 grid stores "rows" with two heights, and "row0" and "row1" with two widths each.
    if (m_built && m_outer && !m_maximized) {
        QJsonObject sizes{{QStringLiteral("rows"), jsonList(m_outer->sizes())}};
        for (int i = 0; i < m_rows.size(); ++i)
            sizes.insert(QStringLiteral("row%1").arg(i), jsonList(m_rows[i]->sizes()));
        entry.insert(QStringLiteral("sizes"), sizes);
    }
    m_workspaces.replace(index, entry);
}

// Brings the current entry up to date and writes all workspaces. Stopping the timer drops a save
// that was waiting, since this one covers it.
void WorkspaceWindow::saveWorkspaces()
{
    m_saveTimer.stop();
    workspaceJson();
    // A hidden window keeps the last known geometry instead of overwriting it.
    if (isVisible() || m_geometry.isEmpty())
        m_geometry = saveGeometry();
    if (m_filePath.isEmpty())
        return;
    const QJsonObject root{{QStringLiteral("current"), m_currentName},
                           {QStringLiteral("workspaces"), m_workspaces},
                           {QStringLiteral("geometry"), QString::fromLatin1(m_geometry.toBase64())}};
    QSaveFile file(m_filePath);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure at any
    // step leaves the former file.
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(root).toJson()) >= 0 && file.commit();
    if (!written && !g_writeFailureLogged) {
        g_writeFailureLogged = true;
        qCWarning(lcWorkspace) << "The workspaces could not be saved to" << m_filePath << ":" << file.errorString();
    }
}

// Stores the workspace being left, then shows the named one. An unknown name, or the current one,
// changes nothing.
void WorkspaceWindow::switchTo(const QString &name)
{
    if (name == m_currentName)
        return;
    QJsonObject target;
    bool found = false;
    for (const QJsonValue &w : std::as_const(m_workspaces))
        if (w.toObject().value(QStringLiteral("name")).toString() == name) {
            target = w.toObject();
            found = true;
            break;
        }
    if (!found)
        return;
    // Has to come before m_currentName changes, or the panels on screen would be stored under the
    // new name.
    workspaceJson();
    m_currentName = name;
    m_panelList = objectsOf(target.value(QStringLiteral("panels")));
    const QString grid = target.value(QStringLiteral("grid")).toString();
    m_grid = gridPresets().contains(grid) ? grid : QString::fromLatin1(kDefaultGrid);
    // Without this, buildGrid() would take the old workspace's panels for the state of the new
    // one.
    clearPanels();
    m_chooser->setCurrentText(m_currentName);
    markGridButtons();
    if (m_built)
        buildGrid();
    scheduleSave();
}

// Changes the grid but keeps the panels: they are not cleared here, so buildGrid() reads their
// state and makes them again in the same order.
void WorkspaceWindow::setGrid(const QString &grid)
{
    if (!gridPresets().contains(grid)) {
        // A click has already toggled the checkable button, so a refused grid needs its marks put
        // right.
        markGridButtons();
        return;
    }
    workspaceJson();
    m_grid = grid;
    if (const int index = currentIndex(); index >= 0) {
        QJsonObject entry = m_workspaces.at(index).toObject();
        // Sizes of the old grid mean nothing in the new one, which starts with even splitters.
        entry.remove(QStringLiteral("sizes"));
        entry.insert(QStringLiteral("grid"), grid);
        m_workspaces.replace(index, entry);
    }
    markGridButtons();
    if (m_built)
        buildGrid();
    scheduleSave();
}

// A grid outside the presets leaves all buttons unchecked.
void WorkspaceWindow::markGridButtons()
{
    for (QToolButton *b : std::as_const(m_gridButtons))
        b->setChecked(b->property("grid").toString() == m_grid);
}

void WorkspaceWindow::clearPanels()
{
    // All contents are released while the full set of panels still stands. Deleting a panel then
    // calls release() once more from its destructor, so a content has to bear a second call.
    for (WorkspacePanel *panel : std::as_const(m_panels))
        if (WorkspaceContent *content = panel->content())
            content->release();
    // The list is emptied before the first panel is deleted, so code called during the deletion
    // finds no dangling pointers in it.
    qDeleteAll(std::exchange(m_panels, {}));
    m_maximized = nullptr;
}

// Remakes all splitters and panels from m_grid and m_panelList. Panels still alive are first read
// back into the list; a caller that brings other data has to call clearPanels() beforehand.
void WorkspaceWindow::buildGrid()
{
    m_building = true;
    for (int i = 0; i < m_panels.size(); ++i) {
        while (m_panelList.size() <= i)
            m_panelList.append(QJsonObject());
        m_panelList[i] = m_panels[i]->panelJson();
    }
    clearPanels();
    // The rows are children of m_outer and go with it, so the pointers are dropped first.
    m_rows.clear();
    delete m_outer;
    m_outer = new QSplitter(Qt::Vertical, m_body);
    m_outer->setChildrenCollapsible(false);
    m_outer->setHandleWidth(4);
    m_body->layout()->addWidget(m_outer);
    m_outer->show(); // at once, also when the window shows already

    QJsonObject sizes;
    if (const int index = currentIndex(); index >= 0)
        sizes = m_workspaces.at(index).toObject().value(QStringLiteral("sizes")).toObject();
    const QStringList rowCounts = m_grid.split(QLatin1Char('|')).mid(0, kMaxGridRows);
    int j = 0;
    for (int i = 0; i < rowCounts.size(); ++i) {
        auto *row = new QSplitter(Qt::Horizontal);
        row->setChildrenCollapsible(false);
        row->setHandleWidth(4);
        // A row of "9" gives 4 panels; a row that is no number gives none.
        const int count = std::min(rowCounts[i].toInt(), kMaxGridColumns);
        for (int k = 0; k < count; ++k) {
            auto *panel = new WorkspacePanel(&m_studio);
            // Past the end of the list this is an empty object, which gives an empty panel.
            const QJsonObject object = m_panelList.value(j);
            panel->build(kindFromKey(object.value(QStringLiteral("kind")).toString()),
                         object.value(QStringLiteral("settings")).toObject());
            // Connected after build(), so filling the panel schedules nothing.
            connect(panel, &WorkspacePanel::changed, this, &WorkspaceWindow::scheduleSave);
            connect(panel, &WorkspacePanel::maximizeRequested, this, &WorkspaceWindow::toggleMaximized);
            panel->setActive(isVisible());
            row->addWidget(panel);
            m_panels.append(panel);
            ++j;
        }
        // Widths are applied just when there is one for each panel; otherwise the splitter divides
        // the row itself.
        if (const QList<int> widths = intList(sizes.value(QStringLiteral("row%1").arg(i)));
            widths.size() == row->count())
            row->setSizes(widths);
        connect(row, &QSplitter::splitterMoved, this, &WorkspaceWindow::scheduleSave);
        m_outer->addWidget(row);
        m_rows.append(row);
    }
    if (const QList<int> heights = intList(sizes.value(QStringLiteral("rows"))); heights.size() == m_outer->count())
        m_outer->setSizes(heights);
    connect(m_outer, &QSplitter::splitterMoved, this, &WorkspaceWindow::scheduleSave);
    m_building = false;
}

// Each call restarts the single-shot timer, so a run of changes, such as dragging a splitter, ends
// in one write.
void WorkspaceWindow::scheduleSave()
{
    if (!m_building)
        m_saveTimer.start();
}

// Called again for the maximised panel, it brings the others back; called for another, it moves
// the maximised state there. Panels are hidden, not deleted, so their contents stay.
void WorkspaceWindow::toggleMaximized(WorkspacePanel *panel)
{
    if (m_maximized == panel) {
        m_maximized = nullptr;
        for (WorkspacePanel *p : std::as_const(m_panels))
            p->setVisible(true);
    } else {
        m_maximized = panel;
        for (WorkspacePanel *p : std::as_const(m_panels))
            p->setVisible(p == panel);
    }
    for (QSplitter *row : std::as_const(m_rows)) {
        bool any = false;
        // isHidden() looks at the panel's own state. isVisible() would also be false inside a
        // hidden row, and that row would not come back. With the last panel of 2|2 maximised, the
        // first row has none to show and is hidden whole.
        for (int i = 0; i < row->count(); ++i)
            any = any || !row->widget(i)->isHidden();
        row->setVisible(any);
    }
}

void WorkspaceWindow::fillWorkspaceMenu(QMenu *menu)
{
    menu->clear();
    menu->addAction(tr("New workspace..."), this, &WorkspaceWindow::newWorkspace);
    menu->addAction(tr("Copy as a new workspace..."), this, &WorkspaceWindow::copyWorkspace);
    menu->addAction(tr("Rename..."), this, &WorkspaceWindow::renameWorkspace);
    QAction *remove = menu->addAction(tr("Delete this workspace"), this, &WorkspaceWindow::deleteWorkspace);
    // One workspace has to remain, as the rest of the code counts on a current entry.
    remove->setEnabled(m_workspaces.size() > 1);
}

void WorkspaceWindow::fillMonitorMenu(QMenu *menu)
{
    menu->clear();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        QScreen *screen = screens[i];
        menu->addAction(tr("Monitor %1 (%2×%3)").arg(i + 1).arg(screen->size().width()).arg(screen->size().height()),
                        this, [this, screen = QPointer<QScreen>(screen)] {
                            if (!screen)
                                return;
                            // Full screen is left first, so that the new geometry places the
                            // window on the chosen monitor before it fills that one.
                            showNormal();
                            if (QWindow *native = windowHandle())
                                native->setScreen(screen);
                            setGeometry(screen->availableGeometry().adjusted(kMonitorInset, kMonitorInset,
                                                                             -kMonitorInset, -kMonitorInset));
                            showFullScreen();
                        });
    }
    menu->addSeparator();
    menu->addAction(tr("In a window"), this, [this] { showNormal(); });
}

// Gives the trimmed name, or an empty string if the user cancels, leaves it blank or picks one
// already taken. Callers treat empty as "do nothing".
QString WorkspaceWindow::askName(const QString &title, const QString &proposal)
{
    QString name;
    if (m_nameAsker) {
        name = m_nameAsker(title, proposal).trimmed();
    } else {
        bool ok = false;
        name = QInputDialog::getText(this, title, tr("Name:"), QLineEdit::Normal, proposal, &ok).trimmed();
        if (!ok)
            return {};
    }
    if (name.isEmpty())
        return {};
    for (const QJsonValue &w : std::as_const(m_workspaces))
        if (w.toObject().value(QStringLiteral("name")).toString() == name) {
            // Serves as a plain notice here, so its answer is not used.
            if (m_confirmer)
                m_confirmer(title, tr("A workspace with this name already exists."));
            else
                QMessageBox::information(this, title, tr("A workspace with this name already exists."));
            return {};
        }
    return name;
}

// The entry goes into the list and the chooser first, because switchTo() finds it there by name.
void WorkspaceWindow::addWorkspace(const QJsonObject &entry)
{
    m_workspaces.append(entry);
    m_chooser->addItem(entry.value(QStringLiteral("name")).toString());
    switchTo(entry.value(QStringLiteral("name")).toString());
}

void WorkspaceWindow::newWorkspace()
{
    const QString name = askName(tr("New workspace"), tr("Workspace %1").arg(m_workspaces.size() + 1));
    if (name.isEmpty())
        return;
    workspaceJson();
    // With no panels listed, buildGrid() fills the four places with empty ones.
    addWorkspace({{QStringLiteral("name"), name},
                  {QStringLiteral("grid"), QString::fromLatin1(kDefaultGrid)},
                  {QStringLiteral("panels"), QJsonArray()}});
}

void WorkspaceWindow::copyWorkspace()
{
    const QString name = askName(tr("Copy the workspace"), m_currentName + tr(" (copy)"));
    if (name.isEmpty())
        return;
    // Brings the entry up to date first, so the copy has the panels as they are now, not as last
    // saved.
    workspaceJson();
    QJsonObject entry = m_workspaces.at(currentIndex()).toObject();
    entry.insert(QStringLiteral("name"), name);
    // A studio window or another program's window is held by one panel only.
    QJsonArray panels;
    for (const QJsonValue &v : entry.value(QStringLiteral("panels")).toArray()) {
        const QString kind = v.toObject().value(QStringLiteral("kind")).toString();
        // Replaced by an empty panel rather than left out, so those after it keep their places.
        if (kind == QLatin1String("studio-window") || kind == QLatin1String("program"))
            panels.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("empty")}});
        else
            panels.append(v);
    }
    entry.insert(QStringLiteral("panels"), panels);
    addWorkspace(entry);
}

void WorkspaceWindow::renameWorkspace()
{
    const QString name = askName(tr("Rename the workspace"), m_currentName);
    if (name.isEmpty())
        return;
    // Has to run under the old name, by which currentIndex() finds the entry.
    workspaceJson();
    if (const int index = currentIndex(); index >= 0) {
        QJsonObject entry = m_workspaces.at(index).toObject();
        entry.insert(QStringLiteral("name"), name);
        m_workspaces.replace(index, entry);
    }
    m_chooser->setItemText(m_chooser->currentIndex(), name);
    // The entry, the chooser and the current name change together; if they differed,
    // currentIndex() would find nothing and the panels would no longer be stored.
    m_currentName = name;
    scheduleSave();
}

// Moves to the first other workspace and then removes the old entry, so there is a current one at
// each step. The switch also releases the old panels.
void WorkspaceWindow::deleteWorkspace()
{
    if (m_workspaces.size() < 2)
        return;
    const QString title = tr("Delete the workspace");
    const QString text = tr("Delete the workspace \"%1\"?").arg(m_currentName);
    const bool yes = m_confirmer
        ? m_confirmer(title, text)
        : QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes)
        return;
    const QString gone = m_currentName;
    for (const QJsonValue &w : std::as_const(m_workspaces))
        if (const QString name = w.toObject().value(QStringLiteral("name")).toString(); name != gone) {
            switchTo(name);
            // Needed at once, since switchTo() changes the array this loop walks.
            break;
        }
    for (int i = 0; i < m_workspaces.size(); ++i)
        if (m_workspaces.at(i).toObject().value(QStringLiteral("name")).toString() == gone) {
            m_workspaces.removeAt(i);
            break;
        }
    for (int i = 0; i < m_chooser->count(); ++i)
        if (m_chooser->itemText(i) == gone) {
            m_chooser->removeItem(i);
            break;
        }
    scheduleSave();
}

void WorkspaceWindow::setContentsActive(bool active)
{
    for (WorkspacePanel *panel : std::as_const(m_panels))
        panel->setActive(active);
}

void WorkspaceWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The grid is made at the first show, so a workspace that is not opened creates no contents.
    if (!m_built) {
        m_built = true;
        buildGrid();
    }
    setContentsActive(true);
    emit visibilityChanged(true);
}

void WorkspaceWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The window system hides a window it minimises; an own hide() of a minimised window is a hide.
    if (isMinimized() && event->spontaneous())
        return;
    setContentsActive(false);
    emit visibilityChanged(false);
}

void WorkspaceWindow::closeEvent(QCloseEvent *event)
{
    // Saved while the window still shows, so its present geometry is taken.
    saveWorkspaces();
    QWidget::closeEvent(event);
}

void WorkspaceWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F11) {
        isFullScreen() ? showNormal() : showFullScreen();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // One press undoes one step: first the maximised panel, then full screen. The key is
        // consumed even if there is nothing to undo.
        if (m_maximized)
            toggleMaximized(m_maximized);
        else if (isFullScreen())
            showNormal();
        return;
    }
    QWidget::keyPressEvent(event);
}

WorkspacePanel *WorkspaceWindow::maximizedPanel() const
{
    return m_maximized;
}
