/*
 * Shows a picture of the keyboard above a searchable command list and lets the user move keys
 * between commands. Edits go to m_keys, the dialog's own copy, so cancelling leaves the caller's
 * keys as they were. A key given by button, by drop or by restoring one command's default goes
 * through assignKey, which takes it from other commands first; restoring all defaults and
 * importing write the map more directly. After an edit refreshKeeping rebuilds the list from
 * m_keys, selects the command again and repaints the picture. Rows carry the command id in
 * Qt::UserRole, which is how a selection or a drag finds its command.
 */
#include "editor/ui/help/keyboarddialog.h"

#include "common/look.h"
#include "editor/ui/help/keyboardview.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace editor {

namespace {

// The data type under which CommandList offers the id of a dragged command.
const QString kCommandMime = QStringLiteral("application/x-jorv-command");
const QString kKeySeparator = QStringLiteral("  ") + QChar(0x00B7) + QStringLiteral("  ");
// A keyboard file is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxKeyboardFile = 1 << 20;

// A command tree whose drags carry the command's id, not the item data a QTreeWidget would send by
// default.
class CommandList : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    QStringList mimeTypes() const override { return {kCommandMime}; }
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        if (items.isEmpty())
            return nullptr;
        // A group heading has no id stored, so it yields no data and cannot be dragged as a
        // command. The title goes along as plain text for targets that accept text.
        const QString id = items.first()->data(0, Qt::UserRole).toString();
        if (id.isEmpty())
            return nullptr;
        auto *data = new QMimeData;
        data->setData(kCommandMime, id.toUtf8());
        data->setText(items.first()->text(0));
        return data;
    }
};

// Records one chord at most: Qt 6.4's key field has no length limit, so
// the first chord ends the recording.
class OneChordEdit : public QKeySequenceEdit
{
public:
    using QKeySequenceEdit::QKeySequenceEdit;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        QKeySequenceEdit::keyPressEvent(e);
        const QKeySequence seq = keySequence();
        // A count of zero means no complete chord yet, for example while Ctrl alone is held, and
        // the recording goes on. Otherwise the first chord is set as the whole sequence: typing
        // Ctrl+K and then Ctrl+C gives two separate recordings, not one sequence of two.
        if (seq.count() >= 1) {
            setKeySequence(QKeySequence(seq[0]));
            emit editingFinished();
        }
    }
};

// The chooser is a static returned by reference, so setFileChoosers can replace it, and the
// replacement holds for all keyboard dialogs of the process. openChooser works the same way.
KeyboardDialog::SaveChooser &saveChooser()
{
    static KeyboardDialog::SaveChooser chooser = [](QWidget *parent, const QString &caption, const QString &name,
                                                    const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, name, filter);
    };
    return chooser;
}

KeyboardDialog::OpenChooser &openChooser()
{
    static KeyboardDialog::OpenChooser chooser = [](QWidget *parent, const QString &caption, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    };
    return chooser;
}

QString styleColor(const QColor &c)
{
    return QStringLiteral("color: %1;").arg(c.name());
}

} // namespace

// An empty function leaves the present chooser in place, so one of the two can be replaced alone.
void KeyboardDialog::setFileChoosers(SaveChooser save, OpenChooser open)
{
    if (save)
        saveChooser() = std::move(save);
    if (open)
        openChooser() = std::move(open);
}

KeyboardDialog::KeyboardDialog(const QList<KeyboardCommand> &commands, const CommandKeys &keys, QWidget *parent)
    : QDialog(parent)
    , m_commands(commands)
    , m_keys(keys)
{
    // Groups are listed in the order in which the commands first name them. The index in m_groups
    // also picks the group's colour, in the legend as well as in the list, so the two always
    // agree.
    for (const KeyboardCommand &c : m_commands)
        if (!m_groups.contains(c.group))
            m_groups.append(c.group);

    setWindowTitle(tr("Keyboard shortcuts"));
    resize(1180, 820);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *heading = new QLabel(tr("KEYBOARD"));
    heading->setFont(uiFont(16, 700, 2));
    heading->setStyleSheet(styleColor(LookColors::brass));
    header->addWidget(heading);
    header->addSpacing(16);
    auto *heldLabel = new QLabel(tr("Keys held:"));
    heldLabel->setStyleSheet(styleColor(LookColors::muted));
    header->addWidget(heldLabel);
    // The order must match the flags in the modifiersChanged handler below, which finds the
    // buttons by index.
    const QPair<const char *, Qt::KeyboardModifier> mods[] = {
        {"Ctrl", Qt::ControlModifier}, {"Shift", Qt::ShiftModifier}, {"Alt", Qt::AltModifier}};
    for (const auto &m : mods) {
        auto *b = new QToolButton;
        b->setText(QString::fromLatin1(m.first));
        b->setCheckable(true);
        b->setMinimumSize(64, 28);
        b->setFont(uiFont(12, 600));
        // Without focus, a click on a modifier button does not take the keyboard away from the
        // field in use.
        b->setFocusPolicy(Qt::NoFocus);
        const Qt::KeyboardModifier flag = m.second;
        connect(b, &QToolButton::toggled, this, [this, flag](bool on) {
            Qt::KeyboardModifiers held = m_view->heldModifiers();
            held.setFlag(flag, on);
            m_view->setHeldModifiers(held);
        });
        header->addWidget(b);
        m_modifierButtons.append(b);
    }
    header->addSpacing(12);
    auto *hint = new QLabel(tr("Click a key to see its command. Drag a command from the list onto a key to give it that key."));
    hint->setWordWrap(true);
    hint->setStyleSheet(styleColor(LookColors::muted));
    header->addWidget(hint, 1);
    layout->addLayout(header);

    m_view = new KeyboardView;
    // The view gets the addresses of the dialog's own members; after an edit it is asked to
    // repaint and is not handed the keys again.
    m_view->setCommands(&m_commands, &m_keys);
    layout->addWidget(m_view, 5);

    auto *legend = new QHBoxLayout;
    legend->setSpacing(14);
    for (int g = 0; g < m_groups.size(); ++g) {
        // The label is rich text because of the coloured square, so the group name has to be
        // escaped or characters such as & and < would be read as markup.
        auto *l = new QLabel(QStringLiteral("<span style='color:%1'>&#9632;</span> %2")
                                 .arg(groupColor(g).name(), m_groups[g].toHtmlEscaped()));
        l->setStyleSheet(styleColor(LookColors::muted));
        legend->addWidget(l);
    }
    legend->addStretch();
    layout->addLayout(legend);

    m_search = new QLineEdit;
    m_search->setPlaceholderText(tr("Search a command or a key, e.g. \"cut\" or \"Ctrl+K\""));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);

    m_list = new CommandList;
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({tr("Command"), tr("Keys")});
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->setRootIsDecorated(true);
    m_list->setDragEnabled(true);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setUniformRowHeights(true);
    layout->addWidget(m_list, 4);

    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(new QLabel(tr("New key:")));
    m_newKey = new OneChordEdit;
    m_newKey->setClearButtonEnabled(true);
    m_newKey->setMinimumWidth(180);
    keyRow->addWidget(m_newKey);
    auto addButton = [&](const QString &text) {
        auto *b = new QPushButton(text);
        // The New key field keeps the focus when one of these buttons is clicked.
        b->setFocusPolicy(Qt::NoFocus);
        keyRow->addWidget(b);
        return b;
    };
    QPushButton *set = addButton(tr("Set"));
    set->setToolTip(tr("The chosen command gets this key instead of its keys"));
    QPushButton *add = addButton(tr("Add as another key"));
    QPushButton *remove = addButton(tr("Remove its keys"));
    QPushButton *def = addButton(tr("Its default"));
    keyRow->addStretch();
    layout->addLayout(keyRow);

    m_status = new QLabel;
    m_status->setWordWrap(true);
    m_status->setMinimumHeight(20);
    layout->addWidget(m_status);

    auto *bottom = new QHBoxLayout;
    auto *importButton = new QPushButton(tr("Import..."));
    auto *exportButton = new QPushButton(tr("Export..."));
    auto *allDefault = new QPushButton(tr("All to default"));
    bottom->addWidget(importButton);
    bottom->addWidget(exportButton);
    bottom->addWidget(allDefault);
    bottom->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    // Shared by Set and Add. It does nothing without a chosen command or a recorded key. The
    // connections below copy this lambda, because the local variable is gone once the constructor
    // ends.
    auto giveKey = [this](bool addOnly) {
        const QString id = currentCommand();
        const QKeySequence key = m_newKey->keySequence();
        if (!id.isEmpty() && !key.isEmpty())
            assignKey(id, key, addOnly);
    };
    connect(set, &QPushButton::clicked, this, [giveKey] { giveKey(false); });
    connect(add, &QPushButton::clicked, this, [giveKey] { giveKey(true); });
    connect(remove, &QPushButton::clicked, this, &KeyboardDialog::removeKeys);
    connect(def, &QPushButton::clicked, this, &KeyboardDialog::restoreDefault);
    connect(allDefault, &QPushButton::clicked, this, &KeyboardDialog::restoreAllDefaults);
    connect(importButton, &QPushButton::clicked, this, &KeyboardDialog::importKeys);
    connect(exportButton, &QPushButton::clicked, this, &KeyboardDialog::exportKeys);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textChanged, this, &KeyboardDialog::rebuildList);
    // A key typed for the previous command is dropped when the selection moves, so it cannot be
    // given to the next one by mistake.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] {
        m_view->setSelectedCommand(currentCommand());
        m_newKey->clear();
    });
    connect(m_view, &KeyboardView::commandDropped, this, [this](const QString &id, const QKeySequence &key) {
        // The drag may come from another program: a made-up id would take
        // the key from a real command and give it to none.
        const bool known = std::any_of(m_commands.cbegin(), m_commands.cend(),
                                       [&id](const KeyboardCommand &c) { return c.id == id; });
        if (!known)
            return;
        // A drop adds the key and keeps the command's other keys. assignKey restores the old
        // selection, so the dropped command is selected afterwards.
        assignKey(id, key, true);
        selectCommand(id);
    });
    connect(m_view, &KeyboardView::keyClicked, this, &KeyboardDialog::showKeyInfo);
    connect(m_view, &KeyboardView::modifiersChanged, this, [this](Qt::KeyboardModifiers held) {
        const Qt::KeyboardModifier flags[] = {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier};
        for (int i = 0; i < m_modifierButtons.size(); ++i) {
            // Without the blocker, setChecked would emit toggled and call setHeldModifiers again
            // while the view is still reporting its own change.
            const QSignalBlocker block(m_modifierButtons[i]);
            m_modifierButtons[i]->setChecked(held.testFlag(flags[i]));
        }
    });
    // The first fill comes last, since it reads the search field and writes to the list, and both
    // must exist by then.
    rebuildList();
}

KeyboardDialog::~KeyboardDialog() = default;

int KeyboardDialog::groupIndex(const QString &group) const
{
    return int(m_groups.indexOf(group));
}

QString KeyboardDialog::keysShown(const QString &id) const
{
    QStringList texts;
    for (const QKeySequence &k : m_keys.value(id))
        texts.append(k.toString(QKeySequence::NativeText));
    return texts.join(kKeySeparator);
}

// Empty when no row is current or when the current row is a group heading; the callers take that
// as "no command chosen".
QString KeyboardDialog::currentCommand() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

// An id that belongs to no command is returned as it is, so a message still has something to show.
QString KeyboardDialog::titleOf(const QString &id) const
{
    for (const KeyboardCommand &c : m_commands)
        if (c.id == id)
            return c.title;
    return id;
}

// Searches the rows now in the list. A command hidden by the filter is not found, and the
// selection then stays as it is.
void KeyboardDialog::selectCommand(const QString &id)
{
    for (int g = 0; g < m_list->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = m_list->topLevelItem(g);
        for (int c = 0; c < group->childCount(); ++c) {
            QTreeWidgetItem *item = group->child(c);
            if (item->data(0, Qt::UserRole).toString() == id) {
                group->setExpanded(true);
                m_list->setCurrentItem(item);
                m_list->scrollToItem(item, QAbstractItemView::EnsureVisible);
                return;
            }
        }
    }
}

void KeyboardDialog::rebuildList()
{
    const QString filter = m_search->text().trimmed();
    // Reading the filter as a key finds other spellings too: "Shift+Ctrl+K" is the same key as the
    // "Ctrl+Shift+K" shown in the list, although the text differs. The count of exactly one below
    // keeps out an empty filter and sequences of several chords.
    const QKeySequence filterKey = QKeySequence::fromString(filter, QKeySequence::NativeText);
    m_list->clear();
    for (int g = 0; g < m_groups.size(); ++g) {
        auto *group = new QTreeWidgetItem;
        group->setText(0, m_groups[g]);
        group->setForeground(0, groupColor(g));
        group->setFont(0, uiFont(12, 700, 0.5));
        // A heading is enabled but neither selectable nor draggable, so the user can open and
        // close it without choosing it as a command.
        group->setFlags(Qt::ItemIsEnabled);
        for (const KeyboardCommand &c : m_commands) {
            if (c.group != m_groups[g])
                continue;
            const QList<QKeySequence> current = m_keys.value(c.id);
            const QString shown = keysShown(c.id);
            const bool match = filter.isEmpty() || c.title.contains(filter, Qt::CaseInsensitive)
                || shown.contains(filter, Qt::CaseInsensitive)
                || (filterKey.count() == 1 && current.contains(filterKey));
            if (!match)
                continue;
            auto *item = new QTreeWidgetItem(group);
            item->setText(0, c.title);
            item->setText(1, shown);
            item->setData(0, Qt::UserRole, c.id);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
            // Brass marks keys that differ from the default. The lists are compared in order, so
            // the same two keys the other way round count as changed too.
            if (current != c.defaultKeys)
                item->setForeground(1, LookColors::brass);
        }
        // The heading has not been handed to the tree yet, so it still belongs to this method and
        // must be deleted here.
        if (group->childCount() == 0) {
            delete group;
            continue;
        }
        m_list->addTopLevelItem(group);
        // Expanding works on an item that is already in the tree, hence after addTopLevelItem. A
        // search opens every group that has matches; without one, the first three groups are open.
        group->setExpanded(!filter.isEmpty() || g < 3);
    }
}

// The id must be read before this call, because rebuildList deletes the items it would come from.
// An empty id just leaves nothing selected again.
void KeyboardDialog::refreshKeeping(const QString &id)
{
    rebuildList();
    if (!id.isEmpty())
        selectCommand(id);
    m_view->update();
}

// Gives key to the command and takes it from the others in m_commands. Suppose Cut has Ctrl+X and
// Copy has Ctrl+C: giving Ctrl+X to Copy leaves Cut without keys, and Copy ends with Ctrl+X alone,
// or with Ctrl+C and Ctrl+X when addOnly is set. The status line names the commands that lost the
// key.
void KeyboardDialog::assignKey(const QString &id, const QKeySequence &key, bool addOnly)
{
    QStringList takenFrom;
    for (const KeyboardCommand &c : m_commands) {
        // The contains test keeps the [] below from creating empty entries for commands that have
        // none.
        if (c.id == id || !m_keys.contains(c.id))
            continue;
        if (m_keys[c.id].removeAll(key) > 0)
            takenFrom.append(c.title);
    }
    QList<QKeySequence> &own = m_keys[id];
    if (!addOnly)
        own.clear();
    // Adding a key the command already has changes nothing, so its list holds no duplicates from
    // here.
    if (!own.contains(key))
        own.append(key);
    QString text = tr("%1 now runs \"%2\".").arg(key.toString(QKeySequence::NativeText), titleOf(id));
    if (!takenFrom.isEmpty())
        text += QLatin1Char(' ') + tr("It was taken from: %1.").arg(takenFrom.join(QStringLiteral(", ")));
    m_status->setText(text);
    // Keeps the row that was selected, which for a drop may be a different command from id.
    refreshKeeping(currentCommand());
}

void KeyboardDialog::showKeyInfo(const QKeySequence &key)
{
    for (const KeyboardCommand &c : m_commands) {
        if (m_keys.value(c.id).contains(key)) {
            // The text is rich, so a key such as < or a title with & has to be escaped to show up
            // as written.
            m_status->setText(QStringLiteral("<b>%1</b>: %2").arg(key.toString(QKeySequence::NativeText).toHtmlEscaped(),
                                                                  c.title.toHtmlEscaped()));
            // The search is cleared before selecting, since a filter could hide the command's row
            // and selectCommand would not find it.
            m_search->clear();
            selectCommand(c.id);
            return;
        }
    }
    m_status->setText(tr("Nothing uses %1 yet. Choose a command and drag it onto the key, or press the key in \"New key\".")
                          .arg(key.toString(QKeySequence::NativeText)));
    // The free key is put into the New key field, so that after a click on the key, Set or Add can
    // give it to the command chosen in the list.
    m_newKey->setKeySequence(key);
}

void KeyboardDialog::removeKeys()
{
    const QString id = currentCommand();
    if (id.isEmpty())
        return;
    // The entry stays in the map with an empty list, which records that this command has no keys.
    m_keys[id].clear();
    m_status->setText(tr("\"%1\" has no keys now.").arg(titleOf(id)));
    refreshKeeping(id);
}

void KeyboardDialog::restoreDefault()
{
    const QString id = currentCommand();
    if (!id.isEmpty()) {
        // The list is emptied first because assignKey then adds the defaults one by one, in their
        // own order, so the row compares equal to its default again. Going through assignKey also
        // takes those keys back from commands that got them in the meantime.
        m_keys[id].clear();
        for (const KeyboardCommand &c : m_commands) {
            if (c.id != id)
                continue;
            for (const QKeySequence &k : c.defaultKeys)
                assignKey(id, k, true);
            break;
        }
    }
    // Needed for a command without default keys, where assignKey was not called and nothing has
    // been redrawn yet.
    refreshKeeping(id);
}

void KeyboardDialog::restoreAllDefaults()
{
    const QString id = currentCommand();
    // Each command's list is replaced whole, so earlier edits to these commands do not survive in
    // any form.
    for (const KeyboardCommand &c : m_commands)
        m_keys[c.id] = c.defaultKeys;
    m_status->setText(tr("Every command has its default keys again."));
    refreshKeeping(id);
}

void KeyboardDialog::exportKeys()
{
    const QString path = saveChooser()(this, tr("Export keyboard shortcuts"), QStringLiteral("jorv-keys.json"), tr("Keyboard shortcuts (*.json)"));
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and puts it in place on commit(). The steps are
    // chained, so if opening or writing fails, commit is not reached and a file already at that
    // path stays unchanged.
    QSaveFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(keyboardFileBytes(m_commands, m_keys)) >= 0 && file.commit();
    if (!ok) {
        QMessageBox::warning(this, windowTitle(), tr("The file could not be written."));
        return;
    }
    m_status->setText(tr("Saved to %1.").arg(QDir::toNativeSeparators(path)));
}

void KeyboardDialog::importKeys()
{
    const QString path = openChooser()(this, tr("Import keyboard shortcuts"), tr("Keyboard shortcuts (*.json)"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    QFile file(path);
    // A file that cannot be opened or is over the limit of 1048576 bytes leaves bytes empty and is
    // parsed like an empty one. The read is capped as well, in case the file grows after its size
    // was checked.
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxKeyboardFile)
        bytes = file.read(kMaxKeyboardFile);
    const QJsonObject fileKeys = keyboardFileKeys(bytes);
    // Tested before m_keys is touched, so a file without usable keys changes nothing.
    if (fileKeys.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), tr("This is not a file of JORV Editor keyboard shortcuts."));
        return;
    }
    // Read before the rebuild, which deletes the row it comes from.
    const QString keep = currentCommand();
    const int count = applyKeyboardFileKeys(m_commands, fileKeys, &m_keys);
    m_status->setText(tr("Keys of %n command(s) read.", nullptr, count));
    refreshKeeping(keep);
}

} // namespace editor
