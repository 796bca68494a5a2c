/*
 * Shows a project's rundown as an editable table and the segments of the current sequence as a
 * list, and turns what the user does there into changed copies of the project. The panel works on
 * its own copy, m_project, which setProject replaces before both tabs are rebuilt from it. An edit
 * never writes to that copy: it goes into a fresh copy that is emitted with changed, so the edit
 * takes hold here only when the receiver hands the project back through setProject. Rebuilding the
 * table raises the same cell signals as typing, and m_refreshing tells the two apart. Positions
 * and lengths are counted in frames and become text through the project's frame rate.
 */
#include "editor/ui/panels/rundownpanel.h"

#include "common/flowlayout.h"
#include "common/look.h"
#include "common/outsidetext.h"
#include "editor/catalog/namedicons.h"
#include "editor/graphics/broadcast/rundown.h"
#include "editor/graphics/broadcast/rundownfiles.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/widgets/timecode.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTime>
#include <QTreeWidget>

#include <algorithm>

namespace editor {

namespace {

// Red marks too long or too late, blue marks too short. The difference column and the summary line
// use both; the back-time column uses only the red.
const QColor kOver(232, 80, 80);
const QColor kUnder(90, 170, 255);
constexpr int kColumns = 9;

// The order must match the header labels set in buildRundownTab, and the number of entries must
// equal kColumns, because these values are used directly as table column indexes.
enum Column { Number, Story, Type, Planned, Edited, Difference, Starts, BackTime, Notes };

// Folds a name for comparison: outer blanks go, inner runs of blanks become one and case is
// ignored, so "  Top   Story " and "top story" give the same key. Use it on both sides of a
// comparison and not for display.
QString key(const QString &text)
{
    return text.simplified().toCaseFolded();
}

// Makes a table cell with its flags set from scratch. A new QTableWidgetItem is editable by
// default, so the computed columns would accept typing if the flags were not replaced. The caller
// hands the item to setItem, which makes the table its owner.
QTableWidgetItem *cell(const QString &text, bool editable, bool centred)
{
    auto *item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (centred)
        item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

// The button has no parent until a layout that belongs to a widget takes it in. An empty icon name
// leaves it with text only.
QPushButton *makePanelButton(const QString &text, const QString &tooltip, const QString &iconName)
{
    auto *b = new QPushButton(text);
    b->setToolTip(tooltip);
    if (!iconName.isEmpty())
        b->setIcon(namedIcon(iconName));
    // Tab can reach the button, but a click does not move the keyboard focus to it.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// The object name is the same for every label made here, so it serves to style them as a group,
// not to find a single one.
QLabel *makeStatusLabel(const QString &text)
{
    auto *l = new QLabel(text);
    l->setObjectName(QStringLiteral("status"));
    l->setWordWrap(true);
    return l;
}

// Both tabs must be built before the two refresh calls, since these write straight into the table,
// the fields, the tree and the buttons without checking for null. The order of the tabs counts as
// well: segmentsToRundown shows the rundown by index 0.
RundownPanel::RundownPanel(QWidget *parent)
    : QWidget(parent)
{
    m_tabs = new QTabWidget;
    m_tabs->addTab(buildRundownTab(), tr("Rundown"));
    m_tabs->addTab(buildSegmentsTab(), tr("Segments"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    refreshTable();
    refreshSegments();
}

RundownPanel::~RundownPanel() = default;

// Gives the folder last stored by rememberFolder, or an empty string when there are no settings or
// nothing has been stored yet. Both methods must use the same settings key.
QString RundownPanel::rundownFolder() const
{
    return m_settings ? m_settings->value(QStringLiteral("rundown/folder")).toString() : QString();
}

// Takes the path of a file and stores the folder that holds it. Without settings it does nothing,
// and the dialogs then get no remembered folder.
void RundownPanel::rememberFolder(const QString &path)
{
    if (m_settings)
        m_settings->setValue(QStringLiteral("rundown/folder"), QFileInfo(path).absolutePath());
}

// Builds the widgets first and connects them at the end, so no slot can run while a member it uses
// is still null; updateButtons, for example, needs the remove, up and down buttons. The returned
// tab has no parent until the tab widget takes it.
QWidget *RundownPanel::buildRundownTab()
{
    auto *tab = new QWidget;
    auto *v = new QVBoxLayout(tab);
    v->setContentsMargins(4, 4, 4, 4);
    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("rundownTitle"));
    m_title->setPlaceholderText(tr("Programme"));
    m_onAir = new QLineEdit;
    m_onAir->setObjectName(QStringLiteral("rundownOnAir"));
    m_onAir->setPlaceholderText(tr("On air HH:MM:SS"));
    m_onAir->setToolTip(tr("When the programme goes on air: the stories then show the clock time they start, and "
                           "the back-time when they must start."));
    m_onAir->setMaximumWidth(120);
    m_length = new QLineEdit;
    m_length->setObjectName(QStringLiteral("rundownLength"));
    m_length->setPlaceholderText(tr("Length M:SS"));
    m_length->setToolTip(tr("How long the programme must run; empty: the planned total."));
    m_length->setMaximumWidth(110);
    auto *fields = new QHBoxLayout;
    fields->addWidget(m_title, 1);
    fields->addWidget(m_onAir);
    fields->addWidget(m_length);
    v->addLayout(fields);

    m_table = new QTableWidget(0, kColumns);
    m_table->setObjectName(QStringLiteral("rundownTable"));
    m_table->setHorizontalHeaderLabels({tr("#"), tr("Story"), tr("Type"), tr("Planned"), tr("Edited"), tr("+/-"),
                                        tr("Starts"), tr("Back time"), tr("Notes")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    for (int c = 0; c < kColumns; ++c)
        m_table->horizontalHeader()->setSectionResizeMode(c,
                                                          c == Story || c == Notes ? QHeaderView::Stretch
                                                                                   : QHeaderView::ResizeToContents);
    m_table->setToolTip(tr("Double-click the story, type, planned length or notes to change them; double-click a time "
                           "to go to the story."));
    v->addWidget(m_table, 1);
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("rundownSummary"));
    m_summary->setFont(uiFont(13, 600));
    m_summary->setWordWrap(true);
    v->addWidget(m_summary);

    auto *add = makePanelButton(tr("New story"), tr("Add a story after the selected one"));
    add->setObjectName(QStringLiteral("newStory"));
    m_remove = makePanelButton(tr("Remove"), tr("Remove the selected story from the rundown"));
    m_remove->setObjectName(QStringLiteral("removeStory"));
    m_up = makePanelButton(QStringLiteral("\u2191"), tr("Move the story earlier"));
    m_up->setObjectName(QStringLiteral("storyUp"));
    m_down = makePanelButton(QStringLiteral("\u2193"), tr("Move the story later"));
    m_down->setObjectName(QStringLiteral("storyDown"));
    auto *import = makePanelButton(tr("Import..."),
                                   tr("Read a rundown: CSV or TSV from a spreadsheet or newsroom system, or MOS XML"),
                                   QStringLiteral("import"));
    import->setObjectName(QStringLiteral("importRundown"));
    auto *exportButton =
        makePanelButton(tr("Export..."),
                        tr("Write the rundown with planned and edited times, over/under and back-timing as CSV"),
                        QStringLiteral("export"));
    exportButton->setObjectName(QStringLiteral("exportRundown"));
    auto *buildButton =
        makePanelButton(tr("Build"), tr("Lay the rundown out on the timeline"), QStringLiteral("montage"));
    buildButton->setObjectName(QStringLiteral("buildRundown"));
    // The menu is the button's child and goes with it. Its two actions differ only in the flag
    // they pass to build.
    auto *menu = new QMenu(buildButton);
    connect(menu->addAction(tr("One sequence, a marker and a placeholder for each story")), &QAction::triggered, this,
            [this] { build(false); });
    connect(menu->addAction(tr("A sequence of its own for each story")), &QAction::triggered, this,
            [this] { build(true); });
    buildButton->setMenu(menu);
    auto *templ =
        makePanelButton(tr("Template..."), tr("A new sequence laid out as a news package, programme, commercial..."),
                        QStringLiteral("preset"));
    templ->setObjectName(QStringLiteral("rundownTemplate"));
    auto *buttons = new FlowLayout;
    buttons->setSpacing(3);
    for (QPushButton *b : {add, m_remove, m_up, m_down})
        buttons->addWidget(b);
    for (QPushButton *b : {import, exportButton, buildButton, templ})
        buttons->addWidget(b);
    v->addLayout(buttons);

    connect(m_title, &QLineEdit::editingFinished, this, &RundownPanel::titleEdited);
    connect(m_onAir, &QLineEdit::editingFinished, this, &RundownPanel::onAirEdited);
    connect(m_length, &QLineEdit::editingFinished, this, &RundownPanel::lengthEdited);
    connect(m_table, &QTableWidget::cellChanged, this, &RundownPanel::cellChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &RundownPanel::updateButtons);
    // A double-click on an editable column already opens the cell editor through the edit
    // triggers, so only the computed columns jump to the story. A column made editable in
    // refreshTable must be added to this test too, or a double-click would edit and seek at once.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column != Story && column != Type && column != Planned && column != Notes)
            goToStory(row);
    });
    connect(add, &QPushButton::clicked, this, &RundownPanel::newStory);
    connect(m_remove, &QPushButton::clicked, this, &RundownPanel::removeStory);
    connect(m_up, &QPushButton::clicked, this, [this] { moveStory(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveStory(1); });
    connect(import, &QPushButton::clicked, this, &RundownPanel::importFile);
    connect(exportButton, &QPushButton::clicked, this, &RundownPanel::exportFile);
    connect(templ, &QPushButton::clicked, this, &RundownPanel::templateRequested);
    return tab;
}

QWidget *RundownPanel::buildSegmentsTab()
{
    auto *tab = new QWidget;
    auto *v = new QVBoxLayout(tab);
    v->setContentsMargins(4, 4, 4, 4);
    m_segmentsHelp = makeStatusLabel(tr("Markers (M) divide the sequence into segments: each runs from its marker to "
                                        "the next, the last to the Out mark or the end."));
    v->addWidget(m_segmentsHelp);
    m_segments = new QTreeWidget;
    m_segments->setObjectName(QStringLiteral("segmentTree"));
    m_segments->setRootIsDecorated(false);
    m_segments->setHeaderLabels({tr("Segment"), tr("Starts"), tr("Length"), tr("Ends")});
    m_segments->header()->setStretchLastSection(false);
    m_segments->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    v->addWidget(m_segments, 1);
    auto *goTo = makePanelButton(tr("Go to"), tr("Move the playhead to the start of the segment"));
    goTo->setObjectName(QStringLiteral("segmentGoTo"));
    auto *mark =
        makePanelButton(tr("Mark In/Out"), tr("Set In and Out around the segment (for export or a three-point edit)"));
    mark->setObjectName(QStringLiteral("segmentMark"));
    auto *ripple =
        makePanelButton(tr("Ripple delete"), tr("Take the segment out of every unlocked track and close the gap"));
    ripple->setObjectName(QStringLiteral("segmentRipple"));
    auto *copy = makePanelButton(tr("To a sequence"), tr("Copy the segment into a sequence of its own"));
    copy->setObjectName(QStringLiteral("segmentCopy"));
    auto *toRundown = makePanelButton(tr("To the rundown"),
                                      tr("Put the segments in the rundown as stories, with their "
                                         "lengths as planned"));
    toRundown->setObjectName(QStringLiteral("segmentsToRundown"));
    // These buttons act on the selected segment and are switched on and off with the selection.
    // The button that fills the rundown is left out because it takes all segments and needs none
    // selected.
    m_segmentButtons = {goTo, mark, ripple, copy};
    auto *buttons = new FlowLayout;
    buttons->setSpacing(3);
    for (QPushButton *b : {goTo, mark, ripple, copy, toRundown})
        buttons->addWidget(b);
    v->addLayout(buttons);
    connect(m_segments, &QTreeWidget::itemSelectionChanged, this, [this] {
        for (QPushButton *b : m_segmentButtons)
            b->setEnabled(selectedSegment() >= 0);
    });
    connect(m_segments, &QTreeWidget::itemDoubleClicked, this, [this] { segmentGoTo(); });
    connect(goTo, &QPushButton::clicked, this, &RundownPanel::segmentGoTo);
    connect(mark, &QPushButton::clicked, this, &RundownPanel::segmentMark);
    connect(ripple, &QPushButton::clicked, this, &RundownPanel::segmentRippleDelete);
    connect(copy, &QPushButton::clicked, this, &RundownPanel::segmentToSequence);
    connect(toRundown, &QPushButton::clicked, this, &RundownPanel::segmentsToRundown);
    return tab;
}

// Takes over a new project and rebuilds both tabs. The comparison of the rundowns has to come
// before the assignment, as afterwards the two would always be equal.
void RundownPanel::setProject(const Project &project)
{
    const bool same = project.rundown == m_project.rundown;
    QWidget *focus = QApplication::focusWidget();
    // A focused widget inside the table, other than the table itself, means that a cell editor is
    // open. Rebuilding the rows would then take away what the user is typing, so the table is left
    // alone as long as the rundown is unchanged. A rundown that did change is shown even during an
    // edit.
    const bool editing = focus && focus != m_table && m_table->isAncestorOf(focus);
    m_project = project;
    if (!(same && editing))
        refreshTable();
    refreshSegments();
}

// Indexes out of range go to the nearest tab: with two tabs, -1 shows the first and 5 the second.
void RundownPanel::showTab(int index)
{
    m_tabs->setCurrentIndex(std::clamp(index, 0, m_tabs->count() - 1));
}

int RundownPanel::page() const
{
    return m_tabs->currentIndex();
}

// Rebuilds the whole rundown tab from m_project: fields, rows, selection, summary and buttons. It
// is also the way to throw away rejected input, since cellChanged calls it to put the stored
// values back.
void RundownPanel::refreshTable()
{
    // Each setItem below emits cellChanged. Without this flag, filling the table would be taken
    // for typing and start edits while the rows are only half built.
    m_refreshing = true;
    // A frame rate of zero or less is raised to 1, so that the conversions between frames and time
    // always get a positive rate.
    const int fps = std::max(m_project.fps, 1);
    const Rundown &r = m_project.rundown;
    const RundownTimings timings = rundownTimings(m_project);
    // An empty clock text for offset 0 means the rundown gives no time of day. The start and
    // back-time columns then show offsets from the beginning of the programme, and the header and
    // summary follow the same choice.
    const bool hasClock = !rundownClock(r, 0, fps).isEmpty();
    auto at = [&](qint64 offset) { return hasClock ? rundownClock(r, offset, fps) : rundownDuration(offset, fps); };
    // A field that has the focus keeps its text, so a refresh caused by something else does not
    // overwrite a half-typed entry. The same holds for the two fields below.
    if (!m_title->hasFocus())
        m_title->setText(r.title);
    if (!m_onAir->hasFocus())
        m_onAir->setText(r.onAir);
    // A target below one frame counts as not set and leaves the field empty, which matches
    // lengthEdited storing 0 for an empty field.
    if (!m_length->hasFocus())
        m_length->setText(r.target >= 1 ? rundownDuration(r.target, fps) : QString());
    m_table->horizontalHeaderItem(Starts)->setText(hasClock ? tr("On air") : tr("Starts"));
    // The selection is kept by row number, not by story. After a story is inserted or moved, the
    // same row may hold another one, which is why newStory and moveStory select their row again
    // themselves.
    const int selected = m_table->currentRow();
    m_table->setRowCount(int(r.items.size()));
    for (int i = 0; i < r.items.size(); ++i) {
        const RundownItem &s = r.items.at(i);
        // The timings are read by the same index as the stories, so rundownTimings has to return
        // one entry for each item, in the same order.
        const StoryTiming &t = timings.stories.at(i);
        // A negative edited length stands for a story with nothing edited. Zero is a real length
        // and still gets a difference.
        const bool edited = t.edited >= 0;
        m_table->setItem(i, Number, cell(QString::number(i + 1), false, true));
        m_table->setItem(i, Story, cell(s.slug, true, false));
        m_table->setItem(i, Type, cell(s.kind, true, true));
        m_table->setItem(i, Planned, cell(rundownDuration(t.planned, fps), true, true));
        QTableWidgetItem *e = cell(edited ? rundownDuration(t.edited, fps) : QStringLiteral("\u2014"), false, true);
        const QString quoted = QLatin1Char('"') + s.slug + QLatin1Char('"');
        e->setToolTip(edited ? QString(tr("Edited: the segment that starts at the marker ") + quoted)
                             : QString(tr("Nothing edited yet: no marker named ") + quoted + tr(" in the sequence")));
        m_table->setItem(i, Edited, e);
        // Positive means the edit runs longer than planned. At 25 frames a second, 1625 edited
        // against 1500 planned gives 125, five seconds over, shown in red; 1450 gives -50, two
        // seconds under, shown in blue.
        const qint64 diff = edited ? t.edited - t.planned : 0;
        QTableWidgetItem *d = cell(edited ? rundownDuration(diff, fps, true) : QString(), false, true);
        if (edited && diff > 0)
            d->setForeground(kOver);
        else if (edited && diff < 0)
            d->setForeground(kUnder);
        m_table->setItem(i, Difference, d);
        m_table->setItem(i, Starts, cell(at(t.start), false, true));
        QTableWidgetItem *b = cell(at(t.backTime), false, true);
        // The back-time is the latest start that still lets the programme end on target. If it
        // lies before the computed start, the story comes too late: a start at frame 3000 with a
        // back-time of 2750 is 250 frames late and turns red.
        if (t.backTime < t.start)
            b->setForeground(kOver);
        m_table->setItem(i, BackTime, b);
        m_table->setItem(i, Notes, cell(s.notes, true, false));
    }
    if (selected >= 0 && selected < m_table->rowCount())
        m_table->selectRow(selected);
    QColor colour = LookColors::text;
    if (r.items.isEmpty()) {
        m_summary->setText(tr("No stories yet: import a rundown, add stories or start from a template."));
    } else {
        // usedTotal takes the edited length where there is one and the planned length elsewhere,
        // as the summary text says. With a target of 4500 frames and 4400 used, this is -100,
        // which is negated below so that "Under by" is followed by a positive length.
        const qint64 over = timings.usedTotal - timings.target;
        QString text = tr("Planned %1  \u00b7  Edited and planned %2  \u00b7  Target %3")
                           .arg(rundownDuration(timings.plannedTotal, fps), rundownDuration(timings.usedTotal, fps),
                                rundownDuration(timings.target, fps))
            + QStringLiteral("  \u00b7  ");
        if (over >= 1)
            text += tr("Over by %1").arg(rundownDuration(over, fps));
        else if (over < 0)
            text += tr("Under by %1").arg(rundownDuration(-over, fps));
        else
            text += tr("On time");
        if (hasClock)
            text += QStringLiteral("  \u00b7  ") + tr("Off air %1").arg(rundownClock(r, timings.usedTotal, fps));
        m_summary->setText(text);
        colour = over >= 1 ? kOver : over < 0 ? kUnder : colour;
    }
    m_summary->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    updateButtons();
    m_refreshing = false;
}

// Asks for the selection and not just the current row, because a table can keep a current cell
// with nothing selected. In a table of three rows, row 0 cannot move up and row 2 cannot move
// down.
void RundownPanel::updateButtons()
{
    const int row = m_table->selectionModel()->hasSelection() ? m_table->currentRow() : -1;
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < m_table->rowCount() - 1);
}

// The common path for edits that touch only the rundown: it copies the project, lets the callback
// alter the copy's rundown and emits the copy. When the result equals the present rundown nothing
// is emitted, so leaving a cell with its old value causes no change. The callback runs before this
// method returns, so it may capture local variables by reference.
void RundownPanel::editRundown(const std::function<void(Rundown &)> &change, const QString &what)
{
    Project next = m_project;
    change(next.rundown);
    if (next.rundown == m_project.rundown)
        return;
    emit changed(next, what, QString());
}

void RundownPanel::titleEdited()
{
    const QString text = m_title->text().trimmed();
    if (text == m_project.rundown.title)
        return;
    editRundown([&](Rundown &r) { r.title = text; }, tr("Rundown title"));
}

// Accepts a time with or without seconds and stores it in one form: "6:05" fails the first
// pattern, fits the second and becomes "06:05:00". An empty field clears the on-air time. Text
// that fits neither pattern is reported and the stored time is put back.
void RundownPanel::onAirEdited()
{
    QString text = m_onAir->text().trimmed();
    if (!text.isEmpty()) {
        QTime time = QTime::fromString(text, QStringLiteral("H:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(text, QStringLiteral("H:mm"));
        if (!time.isValid()) {
            emit message(tr("Type the on-air time as HH:MM:SS"));
            m_onAir->setText(m_project.rundown.onAir);
            return;
        }
        text = time.toString(QStringLiteral("HH:mm:ss"));
    }
    // Compared only after the text has been brought into its stored form, so typing "6:05" over
    // "06:05:00" is not a change.
    if (text == m_project.rundown.onAir)
        return;
    editRundown([&](Rundown &r) { r.onAir = text; }, tr("On-air time"));
}

// An empty field means 0, no length of its own, in which case the planned total serves as the
// target. A negative result from the parser marks text it could not read; this is reported and the
// stored target stays as it was.
void RundownPanel::lengthEdited()
{
    const QString text = m_length->text().trimmed();
    const qint64 target = text.isEmpty() ? 0 : parseRundownLength(text, std::max(m_project.fps, 1));
    if (target < 0) {
        emit message(tr("Type the length as M:SS"));
        return;
    }
    if (target == m_project.rundown.target)
        return;
    editRundown([&](Rundown &r) { r.target = target; }, tr("Programme length"));
}

// Runs after a cell's content changes, whether by typing or by refreshTable, and lets only typing
// through. The row is checked against the project and not the table, since the project's list is
// what gets indexed below.
void RundownPanel::cellChanged(int row, int column)
{
    if (m_refreshing || row < 0 || row >= m_project.rundown.items.size())
        return;
    const QString text = m_table->item(row, column) ? m_table->item(row, column)->text().trimmed() : QString();
    switch (column) {
    case Story:
        // A story needs a name, because goToStory finds its marker by it. An empty one is refused
        // and the rebuild brings the old name back.
        if (text.isEmpty()) {
            refreshTable();
            return;
        }
        editRundown([&](Rundown &r) { r.items[row].slug = text; }, tr("Story name"));
        return;
    case Type:
        // Types are stored in capitals, so "pkg" and "PKG" end up as the same type.
        editRundown([&](Rundown &r) { r.items[row].kind = text.toUpper(); }, tr("Story type"));
        return;
    case Planned: {
        const qint64 planned = parseRundownLength(text, std::max(m_project.fps, 1));
        if (planned < 0) {
            emit message(tr("Type the length as M:SS"));
            refreshTable();
            return;
        }
        editRundown([&](Rundown &r) { r.items[row].planned = planned; }, tr("Planned length"));
        return;
    }
    case Notes:
        editRundown([&](Rundown &r) { r.items[row].notes = text; }, tr("Story notes"));
        return;
    default:
        refreshTable();
        return;
    }
}

// Inserts after the selected story, or at the end when none is selected. With four stories and row
// 1 selected the new one goes to index 2 and is named "Story 5", after the count and not the
// position.
void RundownPanel::newStory()
{
    const int count = int(m_project.rundown.items.size());
    const int selected = m_table->selectionModel()->hasSelection() ? m_table->currentRow() : -1;
    const int at = selected >= 0 ? std::min(selected + 1, count) : count;
    RundownItem story;
    story.slug = tr("Story %1").arg(count + 1);
    story.kind = QStringLiteral("PKG");
    // One minute in frames, for instance 1500 at 25 frames a second.
    story.planned = qint64(std::max(m_project.fps, 1)) * 60;
    editRundown([&](Rundown &r) { r.items.insert(at, story); }, tr("Add a story"));
    // The new row is in the table only if the receiver of changed has already handed the project
    // back through setProject during the emit. A connection that delivers later would leave this
    // selecting a row of the old table, or none when the index lies past its end.
    m_table->selectRow(at);
}

void RundownPanel::removeStory()
{
    const int row = m_table->selectionModel()->hasSelection() ? m_table->currentRow() : -1;
    if (row < 0 || row >= m_project.rundown.items.size())
        return;
    editRundown([&](Rundown &r) { r.items.removeAt(row); }, tr("Remove a story"));
}

// Moves the selected story by delta rows, -1 for earlier and 1 for later, and does nothing when
// that would leave the list. The selection then follows the story, under the same condition as in
// newStory.
void RundownPanel::moveStory(int delta)
{
    const int row = m_table->selectionModel()->hasSelection() ? m_table->currentRow() : -1;
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= m_project.rundown.items.size())
        return;
    editRundown([&](Rundown &r) { r.items.move(row, target); }, tr("Move a story"));
    m_table->selectRow(target);
}

// Looks for the segment that bears the story's name and asks for a seek to its start. If several
// segments share the name, the first one in the list wins.
void RundownPanel::goToStory(int row)
{
    if (row < 0 || row >= m_project.rundown.items.size())
        return;
    const RundownItem &story = m_project.rundown.items.at(row);
    // Sequence 0 means the story is tied to no sequence of its own, so the search takes the one
    // that is current.
    const int sequence = story.sequence != 0 ? story.sequence : m_project.sequenceId;
    for (const Segment &s : sequenceSegments(m_project, sequence))
        if (key(s.name) == key(story.slug)) {
            emit seekRequested(sequence, s.start);
            return;
        }
    // A story with its own sequence can still be reached without a matching marker, by going to
    // the start of that sequence.
    if (story.sequence != 0) {
        emit seekRequested(story.sequence, 0);
        return;
    }
    emit message(tr("No marker named ") + QLatin1Char('"') + story.slug + QLatin1Char('"')
                 + tr(": add one where the story starts, or build the rundown"));
}

// Laying out changes sequences as well as the rundown, so it works on a copy of the whole project
// and emits it directly instead of going through editRundown.
void RundownPanel::build(bool perStory)
{
    if (m_project.rundown.items.isEmpty()) {
        emit message(tr("The rundown is empty"));
        return;
    }
    Project next = m_project;
    layOutRundown(next, perStory);
    emit changed(next, perStory ? tr("A sequence for each story") : tr("Rundown on the timeline"), QString());
}

// A question asker from the context takes precedence over the real message box, so the dialog can
// be replaced from outside. No is the default button; callers replace stories only on an explicit
// Yes.
int RundownPanel::ask(const QString &title, const QString &text)
{
    if (m_context && m_context->questionAsker())
        return m_context->questionAsker()(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return outsideTextMessage(this, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No);
}

void RundownPanel::warn(const QString &title, const QString &text)
{
    if (m_context && m_context->questionAsker())
        m_context->questionAsker()(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
    else
        outsideTextMessage(this, QMessageBox::Warning, title, text);
}

// An empty path means the dialog was cancelled. The whole project goes to the writer, because the
// edited lengths and timings come from the sequences and not from the rundown alone.
void RundownPanel::exportFile()
{
    if (m_project.rundown.items.isEmpty()) {
        emit message(tr("The rundown is empty"));
        return;
    }
    const QString title = tr("Export the rundown");
    const QString name = m_project.rundown.title.isEmpty() ? tr("Rundown") : m_project.rundown.title;
    const QString suggested = rundownFolder() + QLatin1Char('/') + name + QStringLiteral(".csv");
    const QString filter = tr("CSV (*.csv)");
    QString path = m_context && m_context->saveFileChooser()
        ? m_context->saveFileChooser()(this, title, suggested, filter)
        : QFileDialog::getSaveFileName(this, title, suggested, filter);
    if (path.isEmpty())
        return;
    // The ending is added and does not replace another one: "news.txt" becomes "news.txt.csv",
    // while "news.CSV" stays as it is.
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    // Remembered before the file is written, so the next dialog opens in this folder even if the
    // writing fails.
    rememberFolder(path);
    QString error;
    if (writeRundownCsv(path, m_project, error))
        emit message(tr("Rundown written: %1").arg(QFileInfo(path).fileName()));
    else
        warn(title, error);
}

// The file is read into a separate rundown before the user is asked about replacing stories. A
// file that cannot be read therefore ends with a warning and never leads to the question, and the
// present rundown stays untouched.
void RundownPanel::importFile()
{
    const QString title = tr("Import a rundown");
    const QString filter = tr("Rundowns (*.csv *.tsv *.txt *.xml *.mos);;All files (*)");
    const QStringList paths = m_context && m_context->openFilesChooser()
        ? m_context->openFilesChooser()(this, title, rundownFolder(), filter, false)
        : QStringList{QFileDialog::getOpenFileName(this, title, rundownFolder(), filter)};
    // A cancelled dialog gives either an empty list or a list with one empty string; value(0)
    // turns both into an empty path.
    const QString path = paths.value(0);
    if (path.isEmpty())
        return;
    rememberFolder(path);
    // Starts from the present rundown, so whatever the reader does not set keeps its current
    // value.
    Rundown read = m_project.rundown;
    QString error;
    if (!readRundownFile(path, std::max(m_project.fps, 1), read, error)) {
        warn(title, error);
        return;
    }
    const int count = int(m_project.rundown.items.size());
    if (count > 0
        && ask(title, tr("Replace the %n story(ies) of the rundown with the imported ones?", "", count))
            != QMessageBox::Yes)
        return;
    editRundown([&](Rundown &r) { r = read; }, title);
    emit message(tr("%n story(ies) imported. Build lays them out on the timeline.", "", int(read.items.size())));
}

// Fills the list in the order sequenceSegments returns. The other segment methods compute the same
// list again and pick from it by row number, so the rows must not be sorted or filtered here.
void RundownPanel::refreshSegments()
{
    const int fps = std::max(m_project.fps, 1);
    const QList<Segment> segments = sequenceSegments(m_project, m_project.sequenceId);
    // Has to be read before clear() below, which removes the selection along with the items.
    const int selected = selectedSegment();
    // Clearing and selecting again would otherwise run the selection handler in the middle of the
    // rebuild. As that handler stays silent, the buttons are updated by hand at the end.
    const QSignalBlocker blocker(m_segments);
    m_segments->clear();
    for (const Segment &s : segments) {
        auto *item = new QTreeWidgetItem(
            {s.name, formatTimecode(s.start, fps), rundownDuration(s.end - s.start, fps), formatTimecode(s.end, fps)});
        for (int c = 1; c < 4; ++c)
            item->setTextAlignment(c, Qt::AlignCenter);
        m_segments->addTopLevelItem(item);
    }
    if (selected >= 0 && selected < m_segments->topLevelItemCount())
        m_segments->topLevelItem(selected)->setSelected(true);
    m_segmentsHelp->setVisible(segments.isEmpty());
    for (QPushButton *b : m_segmentButtons)
        b->setEnabled(selectedSegment() >= 0);
}

// Returns the row of the selected segment, or -1 for none. Callers also check it against a freshly
// computed list before using it.
int RundownPanel::selectedSegment() const
{
    const QList<QTreeWidgetItem *> items = m_segments->selectedItems();
    return items.isEmpty() ? -1 : m_segments->indexOfTopLevelItem(items.first());
}

void RundownPanel::segmentGoTo()
{
    const QList<Segment> segments = sequenceSegments(m_project, m_project.sequenceId);
    const int i = selectedSegment();
    if (i >= 0 && i < segments.size())
        emit seekRequested(m_project.sequenceId, segments.at(i).start);
}

void RundownPanel::segmentMark()
{
    const QList<Segment> segments = sequenceSegments(m_project, m_project.sequenceId);
    const int i = selectedSegment();
    if (i < 0 || i >= segments.size())
        return;
    Project next = m_project;
    next.markIn = segments.at(i).start;
    next.markOut = segments.at(i).end;
    emit changed(next, tr("In and Out around %1").arg(segments.at(i).name), QString());
}

// Removes the segment's range from a copy of the project and adjusts the Out mark to the shorter
// sequence. A segment without length is ignored, as there is nothing to take out.
void RundownPanel::segmentRippleDelete()
{
    const QList<Segment> segments = sequenceSegments(m_project, m_project.sequenceId);
    const int i = selectedSegment();
    if (i < 0 || i >= segments.size() || segments.at(i).end <= segments.at(i).start)
        return;
    const Segment s = segments.at(i);
    Project next = m_project;
    next.removeRange(s.start, s.end);
    // For a segment from 100 to 200, an Out mark at 250 moves back to 150 and one at 200 goes to
    // 100. A mark inside the segment, say at 150, falls to its start at 100, and one at or before
    // 100 stays where it is.
    if (next.markOut >= s.end)
        next.markOut -= s.end - s.start;
    else if (next.markOut > s.start)
        next.markOut = s.start;
    emit changed(next, tr("Ripple delete %1").arg(s.name), QString());
}

void RundownPanel::segmentToSequence()
{
    const QList<Segment> segments = sequenceSegments(m_project, m_project.sequenceId);
    const int i = selectedSegment();
    if (i < 0 || i >= segments.size() || segments.at(i).end <= segments.at(i).start)
        return;
    const Segment s = segments.at(i);
    Project next = m_project;
    // The namespace is spelled out because the plain name would find this method instead of the
    // free function. A result of 0 means failure; the copy is then dropped and nothing is emitted.
    if (editor::segmentToSequence(next, s.start, s.end, s.name) == 0) {
        emit message(tr("The segment could not be copied."));
        return;
    }
    emit changed(next, tr("Segment to a sequence: %1").arg(s.name), QString());
}

// Makes one story of each segment, with the segment's present length as its planned length. It
// asks first only when there are stories to lose.
void RundownPanel::segmentsToRundown()
{
    const QList<Segment> segments = sequenceSegments(m_project, m_project.sequenceId);
    if (segments.isEmpty())
        return;
    if (!m_project.rundown.items.isEmpty()
        && ask(tr("Rundown"),
               tr("Replace the stories of the rundown with the %n segment(s)?", "", int(segments.size())))
            != QMessageBox::Yes)
        return;
    const int sequence = m_project.sequenceId;
    const QString name = m_project.sequenceName;
    editRundown(
        [&](Rundown &r) {
            r.items.clear();
            for (const Segment &s : segments) {
                RundownItem story;
                story.slug = s.name;
                story.planned = s.end - s.start;
                // Ties the story to the sequence it came from, so goToStory still finds its marker
                // there when another sequence is current.
                story.sequence = sequence;
                r.items.append(story);
            }
            // A title that was already typed is kept; only an empty one takes the name of the
            // sequence.
            if (r.title.isEmpty())
                r.title = name;
        },
        tr("Segments to the rundown"));
    showTab(0);
}

} // namespace editor
