/*
 * Lets the operator edit the list of macros and asks for them to be run. The window works on its
 * own copy, m_macros, where the position in the list identifies a macro in the selection, the
 * running marks and the signals. Selecting a macro fills the name, key and step rows; an edit is
 * written straight into the copy and announced with changed(). Running is only requested by
 * signal, and the red marks follow what setRunning() reports back. Code that alters the number or
 * order of macros has to call refresh(), so that the list, the run buttons and the steps match the
 * copy again.
 */
#include "studio/ui/automation/macroswindow.h"
#include "common/headertitles.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kRunColumns = 4;
constexpr int kRunButtonHeight = 40;
// Given to a step added after others; the first step of a macro starts with no wait.
constexpr int kNewStepWaitMs = 500;
constexpr int kStepRowHeight = 34;

QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false); // Return in the window never runs a macro by chance
    return b;
}

// Keys are stored as portable text and shown as native text, so conversions from the stored form
// go through here.
QKeySequence keyOf(const QString &portable)
{
    return QKeySequence::fromString(portable, QKeySequence::PortableText);
}

} // namespace

// The widgets are all made before the signals are connected, and refresh() comes last, because it
// reaches the list, the fields, the steps table, the summary and the run grid.
MacrosWindow::MacrosWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("macrosWindow"));
    setWindowTitle(tr("Macros"));
    resize(1120, 640);

    m_list = new QListWidget(this);
    m_list->setFixedWidth(240);
    QPushButton *add = plainButton(tr("+ New macro"), this);
    QPushButton *remove = plainButton(tr("Delete"), this);
    auto *left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addWidget(add);
    left->addWidget(remove);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("macroName"));
    m_name->setPlaceholderText(tr("Name of the macro, for example: Guest"));
    m_key = new QKeySequenceEdit(this);
    m_key->setObjectName(QStringLiteral("macroKey"));
    m_key->setToolTip(tr("Press the key that runs this macro. Keys that already do something else are refused."));
    m_noKey = plainButton(tr("No key"), this);
    m_run = plainButton(tr("Run"), this);
    m_run->setMinimumWidth(110);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(tr("Name"), this), 0, 0);
    fields->addWidget(m_name, 0, 1, 1, 3);
    fields->addWidget(new QLabel(tr("Keyboard key"), this), 1, 0);
    fields->addWidget(m_key, 1, 1, 1, 2);
    fields->addWidget(m_noKey, 1, 3);
    fields->addWidget(m_run, 0, 4, 2, 1);
    fields->setColumnStretch(1, 1);

    m_steps = new QTableWidget(0, 5, this);
    m_steps->setObjectName(QStringLiteral("macroSteps"));
    m_steps->setHorizontalHeaderLabels({tr("Wait before"), tr("Action"), tr("What"), tr("Level"), QString()});
    m_steps->verticalHeader()->setDefaultSectionSize(kStepRowHeight);
    m_steps->setSelectionMode(QAbstractItemView::NoSelection);
    m_steps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *heading = m_steps->horizontalHeader();
    heading->setSectionResizeMode(2, QHeaderView::Stretch);
    // Column 2 stretches, so its 0 is a placeholder that the loop below skips.
    const int widths[] = {96, 160, 0, 190, 96};
    for (int c : {0, 1, 3, 4}) {
        heading->setSectionResizeMode(c, QHeaderView::Fixed);
        m_steps->setColumnWidth(c, widths[c]);
    }
    keepHeaderTitlesWhole(heading);
    QPushButton *addStep = plainButton(tr("+ Step"), this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("macroSummary"));
    m_summary->setWordWrap(true);
    QPalette dim = m_summary->palette();
    dim.setColor(QPalette::WindowText, dim.color(QPalette::PlaceholderText));
    m_summary->setPalette(dim);
    auto *under = new QHBoxLayout;
    under->addWidget(addStep);
    under->addWidget(m_summary, 1);

    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(m_steps, 1);
    right->addLayout(under);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);

    auto *sidebar = new QFrame(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    m_runGrid = new QGridLayout(sidebar);
    m_runGrid->setContentsMargins(8, 8, 8, 8);
    m_runGrid->setSpacing(6);

    auto *outer = new QVBoxLayout(this);
    outer->addLayout(columns, 1);
    outer->addWidget(new QLabel(tr("<b>Macro keys</b>: one press runs the whole macro"), this));
    outer->addWidget(sidebar);

    connect(m_list, &QListWidget::currentRowChanged, this, &MacrosWindow::showMacro);
    connect(add, &QPushButton::clicked, this, [this] {
        Macro macro;
        // The number is the new count, so a name can come up twice: after deleting the first of
        // three macros, the next one is "Macro 3" again. Nothing here finds a macro by its name.
        macro.name = tr("Macro %1").arg(m_macros.size() + 1);
        m_macros.append(macro);
        refresh();
        // refresh() puts the old selection back, so the new macro is selected after it.
        m_list->setCurrentRow(int(m_macros.size()) - 1);
        m_name->setFocus();
        m_name->selectAll();
        emit changed();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = selected();
        if (row < 0 || m_running.contains(row))
            return; // a running macro stays
        m_macros.removeAt(row);
        // The marks stay on the macros that run, which move up by one.
        QSet<int> moved;
        // With 1 and 3 running, deleting 2 leaves the marks on 1 and 2. The deleted row is not in
        // the set, as checked above.
        for (int r : std::as_const(m_running))
            moved.insert(r > row ? r - 1 : r);
        m_running = moved;
        refresh();
        m_list->setCurrentRow(std::min(row, int(m_macros.size()) - 1));
        // Sent before changed(), so a listener that tracks running macros by position can shift
        // them before it handles the new list.
        emit macroRemoved(row);
        emit changed();
    });
    // textEdited comes from typing only, not from the setText() in showMacro().
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &name) {
        const int row = selected();
        if (row < 0 || m_loading)
            return;
        m_macros[row].name = name;
        m_list->item(row)->setText(name);
        rebuildRunButtons();
        emit changed();
    });
    connect(m_key, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence &key) {
        if (key.count() > 1) { // one combination only
            // Ctrl+K followed by Ctrl+S is cut back to Ctrl+K. The blocker keeps this correction
            // from calling the handler again.
            const QSignalBlocker quiet(m_key);
            m_key->setKeySequence(QKeySequence(key[0]));
        }
    });
    connect(m_key, &QKeySequenceEdit::editingFinished, this, &MacrosWindow::checkKey);
    connect(m_noKey, &QPushButton::clicked, this, [this] {
        // Clearing from code does not send editingFinished, so the check that stores the empty key
        // is called directly.
        m_key->clear();
        checkKey();
    });
    connect(m_run, &QPushButton::clicked, this, [this] {
        if (const int row = selected(); row >= 0)
            emit runRequested(row);
    });
    connect(addStep, &QPushButton::clicked, this, [this] {
        const int row = selected();
        if (row < 0)
            return;
        MacroStep step;
        step.kind = int(MacroStepKind::SceneOnAir);
        step.waitMs = m_macros[row].steps.isEmpty() ? 0 : kNewStepWaitMs;
        m_macros[row].steps.append(step);
        // Before changed(), because building the row gives the new step the first scene offered;
        // listeners then see it with a scene already chosen.
        fillSteps();
        emit changed();
    });
    refresh();
}

// The list and m_macros can differ for a moment, between a change to the macros and the refresh()
// after it. A row beyond the macros therefore counts as no selection, and callers have to handle
// -1.
int MacrosWindow::selected() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_macros.size() ? row : -1;
}

// Replaces the whole copy and selects the first macro. No changed() is sent, so loading the list
// does not look like an edit.
void MacrosWindow::setScenes(const QList<Macro> &macros)
{
    m_macros = macros;
    refresh();
    m_list->setCurrentRow(m_macros.isEmpty() ? -1 : 0);
    showMacro(selected());
}

// Appending leaves the positions of the other macros, and so the running marks, as they were.
void MacrosWindow::addMacro(const Macro &macro)
{
    m_macros.append(macro);
    refresh();
    m_list->setCurrentRow(int(m_macros.size()) - 1);
    emit changed();
}

// The position must be the macro's current one. Rebuilding the buttons also enables or disables
// "Stop all macros".
void MacrosWindow::setRunning(int position, bool running)
{
    if (running)
        m_running.insert(position);
    else
        m_running.remove(position);
    rebuildRunButtons();
    m_run->setText(m_running.contains(selected()) ? tr("Running...") : tr("Run"));
}

void MacrosWindow::showEvent(QShowEvent *event)
{
    // Fetched before showMacro(), since the step rows copy the choices into their lists as they
    // are built.
    if (choiceSource)
        m_choices = choiceSource(); // scenes, commands and keys may have changed since
    showMacro(selected());
    QDialog::showEvent(event);
}

void MacrosWindow::refresh()
{
    // Read before the list is cleared, which loses the current row. If the last of three macros
    // was deleted, row 2 becomes min(2, 1) = 1; with no macros left it is -1.
    const int row = m_list->currentRow();
    {
        // Without this, clearing and refilling would call showMacro() for passing rows. It is
        // called once below instead.
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        for (const Macro &m : std::as_const(m_macros))
            m_list->addItem(m.name);
        m_list->setCurrentRow(std::min(row, int(m_macros.size()) - 1));
    }
    rebuildRunButtons();
    showMacro(selected());
}

// Shows one macro, or empties and disables the fields for a position outside the list. m_loading
// is raised while they are filled, and the name and key handlers return early on it, so a load is
// not stored as an edit.
void MacrosWindow::showMacro(int position)
{
    const bool valid = position >= 0 && position < m_macros.size();
    m_loading = true;
    for (QWidget *w : std::initializer_list<QWidget *>{m_name, m_key, m_noKey, m_run, m_steps})
        w->setEnabled(valid);
    m_name->setText(valid ? m_macros[position].name : QString());
    m_key->setKeySequence(valid ? keyOf(m_macros[position].key) : QKeySequence());
    m_run->setText(valid && m_running.contains(position) ? tr("Running...") : tr("Run"));
    m_loading = false;
    fillSteps();
}

void MacrosWindow::fillSteps()
{
    const int row = selected();
    // Going through zero drops the old rows together with their widgets, whose handlers were bound
    // to the macro and steps shown before.
    m_steps->setRowCount(0);
    m_steps->setRowCount(row < 0 ? 0 : int(m_macros[row].steps.size()));
    for (int r = 0; r < m_steps->rowCount(); ++r)
        buildStepRow(r);
    showSummary();
}

void MacrosWindow::showSummary()
{
    const int row = selected();
    if (row < 0) {
        m_summary->setText(m_macros.isEmpty() ? tr("Press \"+ New macro\" to make the first one.") : QString());
        return;
    }
    const Macro &m = m_macros[row];
    if (m.steps.isEmpty()) {
        m_summary->setText(
            tr("Press \"+ Step\" to add what the macro does. Each step waits its time after the one before it."));
        return;
    }
    // tr() fills in %n and picks the plural form, then arg() fills in the time. A total of 4500 ms
    // reads 4.5, with the decimal sign of the user's locale.
    m_summary->setText(
        tr("%n step(s), %1 s in all. Each step waits its time after the one before it.", nullptr, int(m.steps.size()))
            .arg(QLocale().toString(m.totalMs() / 1000.0, 'f', 1)));
}

// Called after a step was edited in place. The row number is not needed, because the summary
// covers the whole macro. The rows are not rebuilt, so the editor in use stays alive and keeps the
// focus.
void MacrosWindow::stepChanged(int)
{
    if (selected() < 0)
        return;
    showSummary();
    emit changed();
}

// Stores the entered key for the selected macro, or refuses it and puts the old one back. Keys
// taken elsewhere are looked up first, then the other macros' keys. The macro's own row is
// skipped, so entering its present key again is accepted.
void MacrosWindow::checkKey()
{
    const int row = selected();
    if (row < 0 || m_loading)
        return;
    const QKeySequence entered = m_key->keySequence();
    // Portable text of a single combination, the form in which takenKeys and the macros' own keys
    // are compared.
    const QString k = entered.isEmpty() ? QString() : QKeySequence(entered[0]).toString(QKeySequence::PortableText);
    QString what = k.isEmpty() ? QString() : m_choices.takenKeys.value(k);
    if (what.isEmpty() && !k.isEmpty())
        for (int i = 0; i < m_macros.size(); ++i)
            if (i != row && keyOf(m_macros[i].key).toString(QKeySequence::PortableText) == k)
                what = tr("the macro \"%1\"").arg(m_macros[i].name);
    // An empty key is accepted too and removes the macro's key.
    if (k.isEmpty() || what.isEmpty()) {
        m_macros[row].key = k;
        rebuildRunButtons();
        // Also renews the summary, which may still show the refusal of an earlier key.
        fillSteps();
        emit changed();
        return;
    }
    // This stays in the summary line until the summary is next written, for example after a step
    // is edited.
    m_summary->setText(tr("%1 already does something else: %2. Choose another key.")
                           .arg(keyOf(k).toString(QKeySequence::NativeText), what));
    const QSignalBlocker quiet(m_key);
    m_key->setKeySequence(keyOf(m_macros[row].key));
}

void MacrosWindow::rebuildRunButtons()
{
    // A run button may be the sender of the change that rebuilds them.
    for (QPushButton *b : std::as_const(m_runButtons)) {
        // The old button leaves the grid at once but is freed only when control is back in the
        // event loop. Detaching it also keeps its object name from standing in the sidebar beside
        // the new button of the same name.
        m_runGrid->removeWidget(b);
        b->hide();
        b->setParent(nullptr);
        b->deleteLater();
    }
    m_runButtons.clear();
    QWidget *sidebar = m_runGrid->parentWidget();
    const auto place = [this](QPushButton *b, int i) {
        b->setMinimumHeight(kRunButtonHeight);
        // Fills the grid row by row: with four columns, button 5 goes to row 1, column 1.
        m_runGrid->addWidget(b, i / kRunColumns, i % kRunColumns);
        m_runButtons.append(b);
    };
    for (int i = 0; i < m_macros.size(); ++i) {
        const Macro &m = m_macros[i];
        const QKeySequence key = keyOf(m.key);
        auto *b =
            plainButton(key.isEmpty() ? m.name
                                      : QStringLiteral("%1   [%2]").arg(m.name, key.toString(QKeySequence::NativeText)),
                        sidebar);
        b->setObjectName(QStringLiteral("runMacro%1").arg(i));
        b->setToolTip(tr("Runs \"%1\": %n step(s)", nullptr, int(m.steps.size())).arg(m.name));
        if (m_running.contains(i))
            b->setStyleSheet(QStringLiteral("background-color: #c62828; color: white; font-weight: bold;"));
        // The position is fixed when the button is made, so the buttons have to be rebuilt
        // whenever macros are added or removed; refresh() does that.
        connect(b, &QPushButton::clicked, this, [this, i] { emit runRequested(i); });
        place(b, i);
    }
    auto *stop = plainButton(tr("Stop all macros"), sidebar);
    stop->setObjectName(QStringLiteral("stopAllMacros"));
    stop->setEnabled(!m_running.isEmpty());
    connect(stop, &QPushButton::clicked, this, &MacrosWindow::stopRequested);
    // Takes the place after the last macro: with four macros it starts the second row.
    place(stop, int(m_macros.size()));
}
