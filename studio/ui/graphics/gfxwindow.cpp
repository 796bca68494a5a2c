/*
 * Lets the user choose, edit and put on air one graphic per section. Choosing a design in a list
 * or changing tab ends in showType, which brings tab, list and editor into line while m_loading
 * silences their signals. The on-air state is kept in m_air, apart from the stored items; each
 * change to it arms the leave timer again, refreshes the display and emits changed. Edits to
 * stored items are written to the database after a delay, or at once when the window hides, closes
 * or is destroyed.
 */
#include "studio/ui/graphics/gfxwindow.h"

#include "studio/app/database.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/graphics/gfxpreview.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kItemsKey = QStringLiteral("gfx/items");
const QString kSportKey = QStringLiteral("gfx/sport");
// The least widths of the sections' lists and of the settings beside them.
constexpr int kSectionsWidth = 420;
constexpr int kSettingsWidth = 560;

// One sport button: the name is a translation key, translated only when the button is built, and
// the number is what setSportFamily receives.
struct FamilyButton
{
    const char *name;
    int family;
};

// In grid order, five per row.
constexpr FamilyButton kFamilyButtons[] = {
    {QT_TRANSLATE_NOOP("Gfx", "Football"), 0},   {QT_TRANSLATE_NOOP("Gfx", "Basketball"), 1},
    {QT_TRANSLATE_NOOP("Gfx", "Tennis"), 2},     {QT_TRANSLATE_NOOP("Gfx", "Ice hockey"), 4},
    {QT_TRANSLATE_NOOP("Gfx", "Volleyball"), 3}, {QT_TRANSLATE_NOOP("Gfx", "Handball"), 7},
    {QT_TRANSLATE_NOOP("Gfx", "eSports"), 8},    {QT_TRANSLATE_NOOP("Gfx", "Table tennis"), 9},
    {QT_TRANSLATE_NOOP("Gfx", "Fights"), 5},     {QT_TRANSLATE_NOOP("Gfx", "More sports"), 6},
};

// The inverse of kGfxSectionTabOrder: from a section number to its tab position, or -1 for a
// section without a tab.
int tabOfSection(int section)
{
    for (int i = 0; i < kGfxSectionCount; ++i)
        if (kGfxSectionTabOrder[size_t(i)] == section)
            return i;
    return -1;
}

} // namespace

QIcon gfxItemIcon(const GfxItem &item)
{
    return QIcon(QPixmap::fromImage(gfxItemPicture(item)));
}

GfxWindow::GfxWindow(Database *database, QWidget *parent)
    : QDialog(parent),
      m_database(database),
      m_clock(StudioClock::system())
{
    setObjectName(QStringLiteral("gfxwindow"));
    setWindowTitle(tr("GFX"));
    resize(1240, 800);
    if (m_database)
        m_items = GfxItemStore::fromDocument(m_database->setting(kItemsKey, QByteArray()).toByteArray());

    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &GfxWindow::flushItems);
    m_leaveTimer = new QTimer(this);
    m_leaveTimer->setSingleShot(true);
    // A coarse timer may be 5 percent off, which is half a second on a graphic that leaves after
    // ten; the precise type avoids that.
    m_leaveTimer->setTimerType(Qt::PreciseTimer);
    connect(m_leaveTimer, &QTimer::timeout, this, &GfxWindow::leaveDue);

    buildLayout();
    const int family = m_database ? m_database->setting(kSportKey, 0).toInt() : 0;
    // A stored number outside the ten families is brought to the nearest one, so 12 becomes 9.
    setSportFamily(std::clamp(family, 0, 9));
    showType(17);
    // Comes last because it needs the labels and buttons from buildLayout and the type that
    // showType has made current.
    refreshOnAirDisplay();
}

GfxWindow::~GfxWindow()
{
    // Writes edits whose delay has not run out, so the database must still exist when the window
    // is destroyed.
    flushItems();
}

void GfxWindow::setContext(std::shared_ptr<const StudioContext> context)
{
    m_clock = context ? context->sharedClock() : StudioClock::system();
    m_preview->setClock(m_clock);
    // The running delay was worked out from the earlier clock, so it is computed again with the
    // new one.
    armLeaveTimer();
}

// Wall-clock time, which can jump when the system time is set; the on-air deadlines use steadyNow
// instead.
qint64 GfxWindow::epochNow() const
{
    return m_clock->localNow().toMSecsSinceEpoch();
}

qint64 GfxWindow::steadyNow() const
{
    return m_clock->steadyMillis();
}

void GfxWindow::buildLayout()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("gfxTabs"));
    m_tabs->setUsesScrollButtons(true);
    // The tab bar's own scroll arrows are shrunk to nothing, as the two corner buttons take their
    // place.
    m_tabs->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::scroller { width: 0px; } QTabBar QToolButton { width: 0px; border: none; }"));
    auto *corner = new QWidget(m_tabs);
    auto *cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(4, 0, 0, 0);
    cornerLayout->setSpacing(4);
    auto step = [this, corner, cornerLayout](const QString &text, const QString &tip, const char *name, int by) {
        auto *b = new QPushButton(text, corner);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setFixedSize(40, 30);
        // In a dialog a push button is auto-default, so Enter could press it; this is turned off
        // for the buttons built here.
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("QPushButton { font-size: 15px; font-weight: bold; color: #f2ba32; }"));
        connect(b, &QPushButton::clicked, this, [this, by] {
            const int n = m_tabs->count();
            // Wraps at both ends: with 5 tabs, stepping back from 0 gives (0 - 1 + 5) % 5 = 4. The
            // check on n avoids a modulo by zero.
            if (n > 0)
                m_tabs->setCurrentIndex((m_tabs->currentIndex() + by + n) % n);
        });
        cornerLayout->addWidget(b);
    };
    step(QString(QChar(0x25C0)), tr("Previous section"), "gfxPreviousSection", -1);
    step(QString(QChar(0x25B6)), tr("Next section: more sections lie to the right"), "gfxNextSection", 1);
    m_tabs->setCornerWidget(corner, Qt::TopRightCorner);

    // Every entry starts with a plain picture, since drawing all designs at once would slow the
    // opening; ensureIcons replaces them section by section.
    QPixmap placeholder(256, 144);
    placeholder.fill(QColor(30, 33, 38));
    const QIcon blank(placeholder);
    for (int section : kGfxSectionTabOrder) {
        auto *list = new QListWidget;
        list->setObjectName(QStringLiteral("gfxList%1").arg(section));
        list->setViewMode(QListView::IconMode);
        list->setIconSize(QSize(192, 108));
        list->setGridSize(QSize(208, 142));
        list->setResizeMode(QListView::Adjust);
        list->setMovement(QListView::Static);
        list->setWordWrap(true);
        for (int type : gfxTypesOfSection(section)) {
            auto *entry = new QListWidgetItem(blank, gfxTemplateName(type), list);
            // The type number travels with the entry; a row number would not do, as rows follow
            // the section's own order.
            entry->setData(Qt::UserRole, type);
        }
        connect(list, &QListWidget::currentItemChanged, this, [this, section](QListWidgetItem *current) {
            // While showType is selecting rows itself, m_loading keeps this from calling back into
            // it.
            if (current && !m_loading)
                designChosen(section, current->data(Qt::UserRole).toInt());
        });
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem *entry) { takeItem(entry->data(Qt::UserRole).toInt()); });
        // The lists are stored by section number, not by tab position, and so are the status
        // labels and take-off buttons below.
        m_designLists[size_t(section)] = list;
        QWidget *page = list;
        // This section's page holds the sport buttons above its list; the other sections use the
        // list itself as their page.
        if (section == 8) {
            page = new QWidget;
            auto *v = new QVBoxLayout(page);
            v->setContentsMargins(0, 4, 0, 0);
            auto *grid = new QGridLayout;
            grid->setSpacing(4);
            auto *group = new QButtonGroup(page);
            group->setExclusive(true);
            int j = 0;
            for (const FamilyButton &f : kFamilyButtons) {
                auto *b = new QPushButton(QCoreApplication::translate("Gfx", f.name), page);
                b->setObjectName(QStringLiteral("gfxFamily%1").arg(f.family));
                b->setCheckable(true);
                b->setAutoDefault(false);
                b->setFixedHeight(32);
                b->setProperty("family", f.family);
                b->setStyleSheet(QStringLiteral("QPushButton { font-weight: bold; } QPushButton:checked { "
                                                "background-color: #c62828; color: white; }"));
                group->addButton(b);
                m_familyButtons.append(b);
                // Five buttons to a row: the eighth, j = 7, lands in row 1, column 2.
                grid->addWidget(b, j / 5, j % 5);
                ++j;
                // clicked reports only presses, not a check set by the program, so restoring the
                // stored family does not also choose a design.
                connect(b, &QPushButton::clicked, this, [this, family = f.family] {
                    setSportFamily(family);
                    QListWidget *sport = m_designLists[8];
                    // Chooses the first design still visible for the sport, which brings it into
                    // the editor through the list's own signal.
                    for (int r = 0; r < sport->count(); ++r)
                        if (!sport->item(r)->isHidden()) {
                            sport->setCurrentRow(r);
                            break;
                        }
                });
            }
            v->addLayout(grid);
            v->addWidget(list, 1);
        }
        m_tabs->addTab(page, gfxCategoryName(section));
    }
    // Connected only after all tabs are in, because adding the first one already emits
    // currentChanged, before the preview and the editor exist.
    connect(m_tabs, &QTabWidget::currentChanged, this, &GfxWindow::tabChanged);

    m_preview = new GfxPreview;
    m_titleLabel = new QLabel;
    m_titleLabel->setObjectName(QStringLiteral("gfxTitle"));
    m_titleLabel->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    QWidget *form = buildEditorForm();

    m_onAirButton = new QPushButton;
    m_onAirButton->setObjectName(QStringLiteral("gfxOnAir"));
    m_onAirButton->setFixedHeight(46);
    m_onAirButton->setAutoDefault(false);
    connect(m_onAirButton, &QPushButton::clicked, this, &GfxWindow::toggleChosen);

    auto *table = new QGridLayout;
    table->setVerticalSpacing(2);
    // Rows follow the tab order, so the table reads like the tabs, while the button's function
    // holds the section number s.
    for (int k = 0; k < kGfxSectionCount; ++k) {
        const int s = kGfxSectionTabOrder[size_t(k)];
        auto *name = new QLabel(gfxCategoryName(s));
        name->setStyleSheet(QStringLiteral("color: #9aa0a6;"));
        table->addWidget(name, k, 0);
        m_statusLabels[size_t(s)] = new QLabel;
        m_statusLabels[size_t(s)]->setObjectName(QStringLiteral("gfxStatus%1").arg(s));
        table->addWidget(m_statusLabels[size_t(s)], k, 1);
        auto *off = new QPushButton(tr("Take off"));
        off->setObjectName(QStringLiteral("gfxTakeOff%1").arg(s));
        off->setAutoDefault(false);
        off->setFixedHeight(24);
        connect(off, &QPushButton::clicked, this, [this, s] { takeOff(s); });
        m_takeOffButtons[size_t(s)] = off;
        table->addWidget(off, k, 2);
    }
    table->setColumnStretch(1, 1);
    auto *allOffButton = new QPushButton(tr("All GFX off"));
    allOffButton->setObjectName(QStringLiteral("gfxAllOff"));
    allOffButton->setAutoDefault(false);
    connect(allOffButton, &QPushButton::clicked, this, &GfxWindow::allOff);
    table->addWidget(allOffButton, kGfxSectionCount, 2);

    auto *help = new QLabel(tr("One graphic of each section can be on air at the same time, and none covers another: "
                               "titles, tickers and social keep to the bottom, the scoreboard to the top left, the "
                               "timer to the top right and text to the right side. Double-click a graphic to put it "
                               "on air."));
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: #9aa0a6;"));

    // The design's settings scroll under the preview: a long form neither
    // lengthens the window past the screen nor widens it.
    auto *settings = new QWidget;
    auto *below = new QVBoxLayout(settings);
    below->setContentsMargins(0, 0, 0, 0);
    below->addWidget(form);
    below->addWidget(m_logoBox);
    below->addWidget(m_scoreBox);
    below->addWidget(m_onAirButton);
    below->addLayout(table);
    below->addWidget(help);
    below->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("gfxSettings"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The settings widget follows the width of the scroll area, so the form fills it rather than
    // staying at its own preferred size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(settings);
    auto *right = new QVBoxLayout;
    right->addWidget(m_preview, 2);
    right->addWidget(m_titleLabel);
    right->addWidget(scroll, 3);
    // One width for the sections and one for the settings, whatever the
    // section or design asks, so the section arrows keep their places.
    m_tabs->setMinimumWidth(std::max(kSectionsWidth, m_tabs->minimumSizeHint().width()));
    // Ignored drops the size hint of the content, which would otherwise change the split from one
    // design to another; the minimum width still holds.
    m_tabs->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    scroll->setMinimumWidth(kSettingsWidth);
    scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_tabs, 5);
    layout->addLayout(right, 6);
}

void GfxWindow::tabChanged(int index)
{
    // The index is -1 when no tab is current.
    if (index < 0 || index >= kGfxSectionCount)
        return;
    const int s = kGfxSectionTabOrder[size_t(index)];
    ensureIcons(s);
    if (m_loading)
        return; // showType chooses the design in the new tab itself
    QListWidget *list = m_designLists[size_t(s)];
    // A tab seen before returns to its last design. Otherwise row 0 is selected, and the list's
    // signal leads to showType through designChosen.
    if (list->currentItem())
        showType(list->currentItem()->data(Qt::UserRole).toInt());
    else if (list->count() > 0)
        list->setCurrentRow(0);
}

// The section is not needed, as showType works it out from the type.
void GfxWindow::designChosen(int, int type)
{
    showType(type);
}

void GfxWindow::showType(int type)
{
    m_currentType = type;
    // Raised before the tab and the row change, since both emit signals that would call showType
    // again in the middle of this run. It is lowered before loadEditor, and nothing in between may
    // return early.
    m_loading = true;
    const int s = gfxSectionOf(type);
    const int tab = tabOfSection(s);
    // A type whose section has no tab leaves the current tab as it is.
    if (tab >= 0 && m_tabs->currentIndex() != tab)
        m_tabs->setCurrentIndex(tab);
    if (gfxIsSection(s)) {
        ensureIcons(s);
        QListWidget *list = m_designLists[size_t(s)];
        for (int r = 0; r < list->count(); ++r)
            if (list->item(r)->data(Qt::UserRole).toInt() == type)
                list->setCurrentRow(r);
    }
    m_loading = false;
    loadEditor();
}

void GfxWindow::selectType(int type)
{
    showType(gfxSelectableType(type));
}

GfxItem &GfxWindow::storedItem(int type)
{
    // This is a reference into the store, so a change made through it takes effect at once in
    // memory but reaches the database only after saveItems.
    return m_items.item(type);
}

void GfxWindow::ensureIcons(int section)
{
    if (!gfxIsSection(section) || m_iconsDone[size_t(section)])
        return;
    // Each section is drawn once, on first showing; later edits are brought to the list by
    // setIconOf.
    m_iconsDone[size_t(section)] = true;
    QListWidget *list = m_designLists[size_t(section)];
    for (int r = 0; r < list->count(); ++r) {
        QListWidgetItem *entry = list->item(r);
        entry->setIcon(gfxItemIcon(storedItem(entry->data(Qt::UserRole).toInt())));
    }
}

void GfxWindow::setIconOf(int type)
{
    const int s = gfxSectionOf(type);
    if (!gfxIsSection(s))
        return;
    QListWidget *list = m_designLists[size_t(s)];
    // The picture is drawn once before the loop and shared by each row that has this type.
    const QIcon icon = gfxItemIcon(storedItem(type));
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->data(Qt::UserRole).toInt() == type)
            list->item(r)->setIcon(icon);
}

// -- on air --

void GfxWindow::takeItem(int type)
{
    if (!gfxIsValidType(type))
        return;
    // When m_air reports no change, the timer and the display stay as they are and no signal goes
    // out.
    if (!m_air.take(storedItem(type), steadyNow()))
        return;
    // The new graphic may have to leave sooner than the one the timer is waiting for.
    armLeaveTimer();
    refreshOnAirDisplay();
    emit changed();
}

void GfxWindow::takeOff(int section)
{
    if (!m_air.takeOff(section))
        return;
    // The timer may have been waiting for the graphic just removed.
    armLeaveTimer();
    refreshOnAirDisplay();
    emit changed();
}

void GfxWindow::allOff()
{
    // The display is refreshed in either case, but changed is emitted only when something really
    // was on air.
    const bool any = m_air.allOff();
    armLeaveTimer();
    refreshOnAirDisplay();
    if (any)
        emit changed();
}

void GfxWindow::toggleChosen()
{
    toggleType(m_currentType);
}

void GfxWindow::toggleType(int type)
{
    if (!gfxIsValidType(type))
        return;
    // The test is on the type, not the section: when another design of the same section is on air,
    // this one is taken rather than the section cleared.
    if (m_air.isOnAirType(type))
        takeOff(gfxSectionOf(type));
    else
        takeItem(type);
}

void GfxWindow::takeItemWithTexts(int type, const QString &text1, const QString &text2, const QString &text3)
{
    if (!gfxIsValidType(type))
        return;
    // The item goes on air first, because the texts are set on what the section has on air. They
    // go to m_air and not through storedItem. Listeners can receive changed twice, once for the
    // take and once for the texts.
    takeItem(type);
    if (m_air.setTexts(gfxSectionOf(type), text1, text2, text3))
        emit changed();
}

void GfxWindow::leaveDue()
{
    const QList<int> gone = m_air.expire(steadyNow());
    // Armed before the early return: if the timer fired and nothing was due yet, the later
    // deadline would otherwise never be met.
    armLeaveTimer();
    if (gone.isEmpty())
        return;
    refreshOnAirDisplay();
    emit changed();
}

void GfxWindow::armLeaveTimer()
{
    const std::optional<qint64> due = m_air.nextDeadline();
    if (!due) {
        m_leaveTimer->stop();
        return;
    }
    // The delay runs from now to the nearest deadline: 12000 due at 9500 gives 2500 ms. An overdue
    // one gives 0 and fires at the next turn of the event loop. The cap of one day, 86400000 ms,
    // fits an int; for a later deadline leaveDue finds nothing to remove and arms the timer again.
    m_leaveTimer->start(int(std::clamp<qint64>(*due - steadyNow(), 0, 24 * 3600 * 1000)));
}

Source GfxWindow::overlaySource(int section) const
{
    Source s;
    s.id = gfxOverlaySourceId(section);
    s.kind = int(SourceKind::Gfx);
    s.name = gfxSectionSourceName(section);
    s.rect = QRectF(0, 0, 1, 1);
    // A source is returned for a section with nothing on air as well, only marked invisible.
    s.visible = m_air.isOnAir(section);
    // The path carries the graphic's JSON, not the name of a file.
    s.path = m_air.item(section).toJson();
    s.fontPct = 8;
    return s;
}

void GfxWindow::refreshOnAirDisplay()
{
    // Everything is read again from m_air, so callers must change m_air before they call this.
    for (int s = 0; s < kGfxSectionCount; ++s) {
        QLabel *label = m_statusLabels[size_t(s)];
        if (m_air.isOnAir(s)) {
            label->setText(QString(QChar(0x25CF)) + QLatin1Char(' ') + gfxTemplateName(m_air.item(s).type));
            label->setStyleSheet(QStringLiteral("color: #ef5350; font-weight: bold;"));
        } else {
            label->setText(tr("Nothing"));
            label->setStyleSheet(QStringLiteral("color: #9aa0a6;"));
        }
        m_takeOffButtons[size_t(s)]->setEnabled(m_air.isOnAir(s));
    }
    // The large button follows the design in the editor: it offers "On air" even while another
    // design of the same section is on air.
    if (m_air.isOnAirType(m_currentType)) {
        m_onAirButton->setText(tr("Take off air"));
        m_onAirButton->setStyleSheet(
            QStringLiteral("background-color: #3a3d42; color: white; font-weight: bold; font-size: 15px;"));
    } else {
        m_onAirButton->setText(tr("On air"));
        m_onAirButton->setStyleSheet(
            QStringLiteral("background-color: #c62828; color: white; font-weight: bold; font-size: 15px;"));
    }
}

// -- stored items --

void GfxWindow::saveItems()
{
    m_unsaved = true;
    // Starting a running timer restarts it, so a run of quick edits is written once, kSaveDelayMs
    // after the last.
    m_saveTimer->start();
}

bool GfxWindow::savePending() const
{
    return m_unsaved;
}

void GfxWindow::flushItems()
{
    // Closing, hiding and destroying the window can each call this in turn; after the first write
    // the others return here.
    if (!m_unsaved)
        return;
    // Cleared even without a database, in which case the edits stay in memory only.
    m_unsaved = false;
    m_saveTimer->stop();
    if (!m_database)
        return;
    // Up to 442 items: one statement inside one transaction.
    QSqlDatabase db = m_database->connection();
    // When no transaction can be started, for instance because one is already open, the setting is
    // still written, but the commit is left to whoever opened it.
    const bool inTransaction = db.isOpen() && db.transaction();
    m_database->setSetting(kItemsKey, m_items.toDocument());
    if (inTransaction)
        db.commit();
}

void GfxWindow::closeEvent(QCloseEvent *event)
{
    flushItems();
    QDialog::closeEvent(event);
}

void GfxWindow::hideEvent(QHideEvent *event)
{
    // A dialog can be hidden without being closed, so the edits are written here as well.
    flushItems();
    QDialog::hideEvent(event);
}
