// The Shortcuts page of the settings dialog: one key per studio command,
// chosen in the table or on the drawn keyboard; Save refuses a key given twice.
#include "studio/ui/workspace/settingsdialog.h"

#include "studio/model/studiocommands.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Keeps the chosen keys in the table's key boxes and draws the keyboard from them. A key typed
// into a box reaches the drawn keyboard through keySequenceChanged; a key clicked on the keyboard
// is joined with the shown modifiers and written into the selected row's box. Selecting a row
// sends its key the other way, to the keyboard and the modifier buttons. Clicked keys are checked
// for clashes at once, typed ones only in checkKeysAndAccept. buildShortcutsPage must run before
// the other page methods, which use its widgets.
constexpr int kKeyMask = 0x1FFFFFF; // the key code part of a combination
// Qt's modifier flags start at 0x02000000, so the mask keeps the 25 bits below them: Ctrl+3 is
// 0x04000033 and leaves 0x33, the key 3. The same value serves as the "no key" mark for the drawn
// keyboard.
constexpr int kNoKey = 0x1FFFFFF;
constexpr int kRowHeight = 30;
const QColor kKeptRowColor(120, 150, 190);

QString commandLabel(const StudioCommand &c)
{
    return QCoreApplication::translate("StudioCommand", c.label);
}

// Returns key and modifiers in one number, or 0 for an empty box. Callers test for emptiness
// themselves, so that 0 is not taken for a key. The box must not be null.
int firstCombination(const QKeySequenceEdit *box)
{
    const QKeySequence seq = box->keySequence();
    return seq.isEmpty() ? 0 : seq[0].toCombined();
}

// For hints the user reads: the platform's own notation, which on macOS differs from the portable
// one.
QString nativeText(int combination)
{
    return QKeySequence(combination).toString(QKeySequence::NativeText);
}

// The notation that does not change with platform or language, which makes it fit as the lookup
// key in checkKeysAndAccept.
QString portableText(int combination)
{
    return QKeySequence(combination).toString(QKeySequence::PortableText);
}

} // namespace

QList<KeyMapEntry> reservedStudioKeys()
{
    QList<KeyMapEntry> keys;
    for (int n = 1; n <= 9; ++n) {
        // Qt numbers the digit keys in a row from Key_0, so n = 3 gives Key_3 here and Ctrl+Key_3
        // in the next entry.
        keys.append({Qt::Key_0 + n, SettingsDialog::tr("Scene %1 into Preview").arg(n), true});
        keys.append({int(Qt::ControlModifier) | (Qt::Key_0 + n), SettingsDialog::tr("Scene %1 on air").arg(n), true});
    }
    keys.append({Qt::Key_F1, SettingsDialog::tr("Help"), true});
    return keys;
}

QString SettingsDialog::keyHint() const
{
    return m_keyHint->text();
}

// The keyboard, the table and the boxes are made in that order, and the map is filled once at the
// end, when the boxes it reads exist.
QWidget *SettingsDialog::buildShortcutsPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Show the keys with:"), page));
    m_modifierButtons = new QButtonGroup(page);
    m_modifierButtons->setExclusive(true);
    const QList<QPair<QString, int>> modifierSets{
        {tr("No modifier"), 0},
        {QStringLiteral("Ctrl"), int(Qt::ControlModifier)},
        {QStringLiteral("Shift"), int(Qt::ShiftModifier)},
        {QStringLiteral("Alt"), int(Qt::AltModifier)},
        {QStringLiteral("Ctrl+Shift"), int(Qt::ControlModifier | Qt::ShiftModifier)},
    };
    for (const auto &[text, modifiers] : modifierSets) {
        auto *button = new QPushButton(text, page);
        button->setCheckable(true);
        // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter could
        // press one of them instead of the dialog's own button.
        button->setAutoDefault(false);
        // checkModifierButton finds the button again by this property, so it has to hold the same
        // number that is passed to setModifiers.
        button->setProperty("modifiers", modifiers);
        button->setChecked(modifiers == 0);
        m_modifierButtons->addButton(button);
        row->addWidget(button);
        // The init capture is needed because C++17 does not let a lambda capture a structured
        // binding by its bare name. m_keyboardMap is created further down, but is read only when a
        // click arrives.
        connect(button, &QPushButton::clicked, this,
                [this, modifiers = modifiers] { m_keyboardMap->setModifiers(modifiers); });
    }
    row->addStretch(1);
    auto *defaults = new QPushButton(tr("Default keys"), page);
    defaults->setObjectName(QStringLiteral("defaultKeys"));
    defaults->setAutoDefault(false);
    row->addWidget(defaults);
    layout->addLayout(row);

    m_keyboardMap = new KeyboardMap(page);
    m_keyboardMap->setObjectName(QStringLiteral("keyboardMap"));
    m_keyboardMap->setMinimumHeight(250);
    layout->addWidget(m_keyboardMap, 3);

    m_keyHint = new QLabel(tr("Green keys do something; blue ones are kept by the program. Choose a function in the "
                              "list, then click a key on the keyboard or press it in the Keyboard key box."),
                           page);
    m_keyHint->setObjectName(QStringLiteral("keyHint"));
    m_keyHint->setWordWrap(true);
    m_keyHint->setStyleSheet(QStringLiteral("color: #9aa0a6;"));
    layout->addWidget(m_keyHint);

    const QList<StudioCommand> &commands = studioCommands();
    // Two rows more than there are commands, for the reserved keys at the bottom.
    m_shortcutTable = new QTableWidget(int(commands.size()) + 2, 3, page);
    m_shortcutTable->setObjectName(QStringLiteral("shortcutTable"));
    m_shortcutTable->setHorizontalHeaderLabels({tr("Group"), tr("Function"), tr("Keyboard key")});
    m_shortcutTable->verticalHeader()->hide();
    m_shortcutTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_shortcutTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_shortcutTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_shortcutTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_shortcutTable->setColumnWidth(0, 170);
    m_shortcutTable->setColumnWidth(2, 190);
    m_shortcutTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int i = 0; i < commands.size(); ++i) {
        const StudioCommand &c = commands[i];
        const QString id = QLatin1String(c.id);
        m_shortcutTable->setItem(i, 0, new QTableWidgetItem(QCoreApplication::translate("StudioCommand", c.group)));
        auto *function = new QTableWidgetItem(commandLabel(c));
        // The id ties the row to its box: showRowKey and assignClickedKey read it from column 1
        // and look the box up in m_keyBoxes.
        function->setData(Qt::UserRole, id);
        m_shortcutTable->setItem(i, 1, function);
        const auto custom = m_settings.shortcuts.constFind(id);
        // A stored entry wins even when it is empty, so a command whose key was cleared stays
        // without one; the default applies only where the settings have no entry.
        const QString key = custom != m_settings.shortcuts.constEnd() ? *custom : QString::fromLatin1(c.defaultKey);
        // The key goes in through the constructor, before the signal is connected, so filling the
        // table does not redraw the map row by row.
        auto *box = new QKeySequenceEdit(QKeySequence(key, QKeySequence::PortableText), m_shortcutTable);
        box->setObjectName(QStringLiteral("shortcut:%1").arg(id));
        box->setClearButtonEnabled(true);
        m_shortcutTable->setCellWidget(i, 2, box);
        m_keyBoxes.insert(id, box);
        connect(box, &QKeySequenceEdit::keySequenceChanged, this, [this, box](const QKeySequence &seq) {
            // One combination per command.
            if (seq.count() > 1) {
                // A sequence such as "Ctrl+A, B" is cut to Ctrl+A. Setting it emits the signal
                // again with one combination, and that second call refreshes the map, hence the
                // return.
                box->setKeySequence(QKeySequence(seq[0]));
                return;
            }
            refreshKeyboardMap();
        });
    }
    const QStringList kept[2] = {
        {tr("Kept by the program"), tr("Scenes 1-9 into Preview; with Ctrl, on air"),
         QStringLiteral("1 \u2026 9,  Ctrl+1 \u2026 9")},
        {tr("Kept by the program"), tr("Help"), QStringLiteral("F1")},
    };
    // These rows carry no id and no key box, so selecting one leaves the keyboard as it is, and a
    // key click then counts as having no function chosen.
    for (int k = 0; k < 2; ++k)
        for (int column = 0; column < 3; ++column) {
            auto *item = new QTableWidgetItem(kept[k][column]);
            item->setForeground(kKeptRowColor);
            m_shortcutTable->setItem(int(commands.size()) + k, column, item);
        }
    layout->addWidget(m_shortcutTable, 2);

    // Overwrites custom and cleared keys alike, but only in the boxes.
    connect(defaults, &QPushButton::clicked, this, [this] {
        for (const StudioCommand &c : studioCommands())
            m_keyBoxes.value(QLatin1String(c.id))
                ->setKeySequence(QKeySequence(QString::fromLatin1(c.defaultKey), QKeySequence::PortableText));
        refreshKeyboardMap();
    });
    connect(m_shortcutTable, &QTableWidget::currentCellChanged, this,
            [this](int currentRow) { showRowKey(currentRow); });
    // The buttons are matched to the map first, because assignClickedKey combines the bare key
    // with the map's modifiers.
    connect(m_keyboardMap, &KeyboardMap::keyClicked, this, [this](int key) {
        checkModifierButton(m_keyboardMap->modifiers());
        assignClickedKey(key);
    });
    refreshKeyboardMap();
    return page;
}

// Rebuilds the whole list from the boxes instead of patching it, so a cleared or changed key
// leaves no old entry behind. Commands without a key are left out.
void SettingsDialog::refreshKeyboardMap()
{
    QList<KeyMapEntry> entries = reservedStudioKeys();
    for (const StudioCommand &c : studioCommands()) {
        const QKeySequenceEdit *box = m_keyBoxes.value(QLatin1String(c.id));
        if (box && !box->keySequence().isEmpty())
            entries.append({firstCombination(box), commandLabel(c), false});
    }
    m_keyboardMap->setEntries(entries);
}

// setChecked does not emit clicked, so this moves the mark without calling setModifiers again; the
// exclusive group unchecks the former button. If no button stands for the set, such as Ctrl+Alt,
// the mark stays where it was.
void SettingsDialog::checkModifierButton(int modifiers)
{
    for (QAbstractButton *b : m_modifierButtons->buttons())
        if (b->property("modifiers").toInt() == modifiers) {
            b->setChecked(true);
            return;
        }
}

// Row -1, which the table reports when nothing is current, has no item and ends at the null test,
// as do the reserved rows.
void SettingsDialog::showRowKey(int row)
{
    const QTableWidgetItem *function = m_shortcutTable->item(row, 1);
    const QKeySequenceEdit *box = function ? m_keyBoxes.value(function->data(Qt::UserRole).toString()) : nullptr;
    if (!box)
        return;
    const int combination = firstCombination(box);
    // Ctrl+Shift+R, 0x06000052, is split into the key 0x52 here and the modifiers 0x06000000
    // below. An empty box clears the selected key and leaves the modifiers shown as they are.
    m_keyboardMap->setSelectedKey(box->keySequence().isEmpty() ? kNoKey : combination & kKeyMask);
    if (box->keySequence().isEmpty())
        return;
    const int modifiers = combination & int(Qt::KeyboardModifierMask);
    m_keyboardMap->setModifiers(modifiers);
    checkModifierButton(modifiers);
}

// Checks the combination in order: reserved, then held by a command, then free. Only a free one is
// written, and only when a row with a key box is selected; the other outcomes change just the hint
// or the selection.
void SettingsDialog::assignClickedKey(int key)
{
    // A modifier alone is not a shortcut.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt)
        return;
    const int combination = key | m_keyboardMap->modifiers();
    const QString text = nativeText(combination);
    for (const KeyMapEntry &kept : reservedStudioKeys())
        if (kept.combination == combination) {
            m_keyHint->setText(tr("%1 is kept by the program: %2.").arg(text, kept.text));
            return;
        }
    // Stays -1 while no command holds the combination. With duplicates typed into the boxes, the
    // last holder in the list is the one reported.
    int foundRow = -1;
    QString foundFunction;
    const QList<StudioCommand> &commands = studioCommands();
    for (int i = 0; i < commands.size(); ++i) {
        const QKeySequenceEdit *box = m_keyBoxes.value(QLatin1String(commands[i].id));
        if (!box->keySequence().isEmpty() && firstCombination(box) == combination) {
            foundRow = i;
            foundFunction = commandLabel(commands[i]);
        }
    }
    const int current = m_shortcutTable->currentRow();
    const QTableWidgetItem *function = m_shortcutTable->item(current, 1);
    QKeySequenceEdit *box = function ? m_keyBoxes.value(function->data(Qt::UserRole).toString()) : nullptr;
    // If the selected row already holds the key, this is skipped and the end of the method simply
    // names the function.
    if (box && current != foundRow) {
        if (foundRow < 0) {
            box->setKeySequence(QKeySequence(combination));
            refreshKeyboardMap();
            m_keyHint->setText(tr("%1 now does \"%2\".").arg(text, function->text()));
        } else {
            m_keyHint->setText(
                tr("%1 already does \"%2\". Clear it there first, or choose another key.").arg(text, foundFunction));
        }
        return;
    }
    if (foundRow < 0) {
        m_keyHint->setText(tr("%1 is free. Choose a function in the list, then click the key.").arg(text));
        return;
    }
    // With no function chosen, a click on a taken key looks it up: its row becomes current, and
    // currentCellChanged then runs showRowKey for it.
    m_shortcutTable->setCurrentCell(foundRow, 1);
    m_keyHint->setText(tr("%1: %2").arg(text, foundFunction));
}

void SettingsDialog::checkKeysAndAccept()
{
    // Maps a combination to the name of its holder. Reserved keys go in first, so a command that
    // uses F1 clashes just as two commands with one key do.
    QHash<QString, QString> holders;
    for (const KeyMapEntry &kept : reservedStudioKeys())
        holders.insert(portableText(kept.combination), kept.text);
    for (const StudioCommand &c : studioCommands()) {
        const QKeySequenceEdit *box = m_keyBoxes.value(QLatin1String(c.id));
        // Empty boxes are skipped, so several commands may go without a key.
        if (box->keySequence().isEmpty())
            continue;
        const QString text = portableText(firstCombination(box));
        const auto earlier = holders.constFind(text);
        if (earlier != holders.constEnd()) {
            const QString warning =
                tr("%1 is assigned to both \"%2\" and \"%3\".").arg(text, *earlier, commandLabel(c));
            if (m_warningSink)
                m_warningSink(warning);
            else
                QMessageBox::warning(this, tr("Shortcuts"), warning, QMessageBox::Ok);
            setPage(Shortcuts);
            // Stops at the first clash without accepting, so the dialog stays open on the
            // Shortcuts page; a further clash shows up at the next Save.
            return;
        }
        holders.insert(text, commandLabel(c));
    }
    accept();
}
