/*
 * Keeps a list of named key panels, shows the current one as a grid under a tab bar, and lets any
 * of them also stand in a window of its own. A panel is known by its index, which is shared by
 * m_panels, the tabs and m_ownWindows, so the three must stay in step when a panel is added or
 * deleted. An edit changes m_panels, then saves through the owner's saver, then refills the grids
 * from m_panels; the widgets hold no state of their own. A key press runs the other way, from the
 * button through runKey to the owner's runner. The owner sets the callbacks before restore() is
 * called.
 */
#include "studio/ui/control/custompanels.h"

#include "common/toolwindow.h"
#include "studio/ui/control/ownwindow.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Given to a "cut" key by keyOf, and where the colour dialog starts for a key that has no colour.
const QString kCutColor = QStringLiteral("#c62828");
constexpr int kDefaultColumns = 4;
constexpr int kKeyHeight = 64;
constexpr int kLightText = 150; // HSL lightness above which a key's words are dark
constexpr int kPressedDarker = 140;
constexpr int kOwnMinWidth = 320;
constexpr int kOwnColumnWidth = 150;
constexpr int kOwnHeight = 300;
constexpr quint32 kGeometryMagic = 0x1D9D0CB; // how the toolkit's saved geometries begin

// 0 gives 1 and 12 gives 8. fillGrid divides by the column count, so a panel must never hold 0.
int keptColumns(int columns)
{
    return std::clamp(columns, 1, CustomPanels::kMaxColumns);
}

// The label stays empty, so fillGrid shows the command's own label for such a key.
CustomPanels::Key keyOf(const QString &action)
{
    return {QString(), action, action == QLatin1String("cut") ? kCutColor : QString()};
}

// The frame a saved geometry holds: the toolkit pulls a window whose screen is
// gone just inside the nearest edge, so where it stood is read from the bytes.
std::optional<QRect> savedFrame(const QByteArray &geometry)
{
    // Reads the leading fields in the order they were written: magic, two version numbers, then
    // the frame. The stream version is pinned so that QRect is read in the same layout whatever Qt
    // the program is built with.
    QDataStream in(geometry);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    in >> magic >> major >> minor >> frame;
    // Bytes that are too short set the stream's status, and foreign bytes fail the magic; both
    // give no frame, and the window then stays where restoreGeometry put it.
    if (in.status() != QDataStream::Ok || magic != kGeometryMagic)
        return std::nullopt;
    return frame;
}

} // namespace

CustomPanels::CustomPanels(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("customPanels"));
    setWindowTitle(tr("My panels"));
    resize(760, 520);

    const auto button = [this](const QString &text) {
        auto *b = new QPushButton(text, this);
        // In a QDialog an auto-default button is pressed by Enter; none of these should act on a
        // stray Enter.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *add = button(tr("New panel"));
    QPushButton *rename = button(tr("Rename"));
    QPushButton *remove = button(tr("Delete"));
    m_columns = new QSpinBox(this);
    m_columns->setObjectName(QStringLiteral("panelColumns"));
    m_columns->setRange(1, kMaxColumns);
    m_columns->setPrefix(tr("Columns: "));
    QPushButton *own = button(tr("Own window"));
    own->setToolTip(tr("Puts this panel in a window of its own, which can stand on any screen; it opens there again "
                       "when the studio starts"));
    m_editKeys = button(tr("Edit keys"));
    m_editKeys->setCheckable(true);
    m_editKeys->setToolTip(tr("While on, a key opens its settings instead of running; the last key adds a new one"));

    auto *top = new QHBoxLayout;
    top->addWidget(add);
    top->addWidget(rename);
    top->addWidget(remove);
    top->addStretch(1);
    top->addWidget(m_columns);
    top->addWidget(own);
    top->addWidget(m_editKeys);

    m_tabs = new QTabBar(this);
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    m_gridHost = new QWidget(this);
    m_grid = new QGridLayout(m_gridHost);
    m_grid->setSpacing(8);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_hint = new QLabel(this);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: #9aa0aa;"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tabs);
    layout->addWidget(m_gridHost, 1);
    layout->addWidget(m_hint);

    // Picking a tab only redraws. rebuild() blocks this signal while it remakes the tabs and calls
    // refresh() itself once.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { refresh(); });
    connect(add, &QPushButton::clicked, this, &CustomPanels::askNewPanel);
    connect(rename, &QPushButton::clicked, this, &CustomPanels::askRename);
    connect(remove, &QPushButton::clicked, this, &CustomPanels::askDelete);
    // The new count goes to the panel first, because both refresh() and refreshOwnWindow() lay out
    // their grids from m_panels. An unchanged count returns early and saves nothing.
    connect(m_columns, &QSpinBox::valueChanged, this, [this](int columns) {
        const int p = current();
        if (!isPanel(p) || m_panels[p].columns == columns)
            return;
        m_panels[p].columns = columns;
        save();
        refresh();
        refreshOwnWindow(p);
    });
    connect(own, &QPushButton::clicked, this, [this] { openOwnWindow(current()); });
    connect(m_editKeys, &QPushButton::toggled, this, [this](bool on) {
        m_edit = on;
        refresh();
    });
    // The callbacks are set only after construction, so nothing is loaded here; this first call
    // shows the hint for an empty list.
    refresh();
}

// The own windows are children of this dialog's parent, not of the dialog, so they would outlive
// it with callbacks that point to it. Both callbacks are cleared before the delete, and the
// QPointer is null for a window that is already gone.
CustomPanels::~CustomPanels()
{
    for (const QPointer<OwnWindow> &own : std::as_const(m_ownWindows))
        if (own) {
            own->moved = nullptr;
            own->closed = nullptr;
            delete own.data();
        }
}

// The tab index is the panel index, since rebuild() adds one tab per panel in order. It is -1 when
// there are no tabs, which isPanel() rejects.
int CustomPanels::current() const
{
    return m_tabs->currentIndex();
}

// m_ownWindows grows only as far as the highest panel that was opened, so it may be shorter than
// m_panels and the index is checked against its own size.
OwnWindow *CustomPanels::ownWindow(int panel) const
{
    return panel >= 0 && panel < m_ownWindows.size() ? m_ownWindows[panel].data() : nullptr;
}

void CustomPanels::newPanel()
{
    if (m_panels.isEmpty()) {
        Panel first{tr("Panel %1").arg(1), kDefaultColumns, {}, false, {}};
        for (const char *action : {"cut", "fade", "ftb", "record"})
            first.keys.append(keyOf(QLatin1String(action)));
        m_panels.append(first);
        save();
        rebuild();
    }
    showToolWindow(this);
}

// The tabs are rebuilt before the windows open. Opening one changes its panel's mark and saves,
// but does not change the number of panels, so the loop's indexes hold.
void CustomPanels::restore()
{
    load();
    rebuild();
    for (int i = 0; i < m_panels.size(); ++i)
        if (m_panels[i].own)
            openOwnWindow(i);
}

// Replaces the list and leaves the widgets alone; restore() calls rebuild() afterwards. With no
// loader, or with text that is not a JSON object, the list ends up empty. Absent fields read as an
// empty string, false or an empty list.
void CustomPanels::load()
{
    m_panels.clear();
    const QJsonDocument doc = QJsonDocument::fromJson(loader ? loader().toUtf8() : QByteArray());
    for (const QJsonValue &v : doc.object().value(QStringLiteral("panels")).toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonValue columns = o.value(QStringLiteral("columns"));
        Panel p;
        p.name = o.value(QStringLiteral("name")).toString();
        // Only a whole number counts: 12 becomes 8 and 0 becomes 1, while 2.5, the text "3" or a
        // missing value give 4. The clamp is done on the double, before the cast, so a huge number
        // cannot overflow int.
        p.columns = columns.isDouble() && columns.toDouble() == std::floor(columns.toDouble())
            ? int(std::clamp(columns.toDouble(), 1.0, double(kMaxColumns)))
            : kDefaultColumns;
        p.own = o.value(QStringLiteral("own")).toBool();
        p.geometry = QByteArray::fromBase64(o.value(QStringLiteral("geometry")).toString().toLatin1());
        for (const QJsonValue &k : o.value(QStringLiteral("keys")).toArray()) {
            const QJsonObject key = k.toObject();
            p.keys.append({key.value(QStringLiteral("label")).toString(),
                           key.value(QStringLiteral("action")).toString(),
                           key.value(QStringLiteral("color")).toString()});
        }
        m_panels.append(p);
    }
}

// Writes every panel as one compact JSON document with the field names load() reads, so a field
// added to one must be added to the other. The geometry is binary and goes in as base64 text.
// Without a saver the text is built and dropped.
void CustomPanels::save()
{
    QJsonArray panels;
    for (const Panel &p : std::as_const(m_panels)) {
        QJsonArray keys;
        for (const Key &k : p.keys)
            keys.append(QJsonObject{{QStringLiteral("label"), k.label},
                                    {QStringLiteral("action"), k.action},
                                    {QStringLiteral("color"), k.color}});
        panels.append(QJsonObject{{QStringLiteral("name"), p.name},
                                  {QStringLiteral("columns"), p.columns},
                                  {QStringLiteral("own"), p.own},
                                  {QStringLiteral("geometry"), QString::fromLatin1(p.geometry.toBase64())},
                                  {QStringLiteral("keys"), keys}});
    }
    if (saver)
        saver(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("panels"), panels}}).toJson(QJsonDocument::Compact)));
}

void CustomPanels::addPanel(const QString &name, int columns, const QStringList &actions)
{
    Panel p{name, keptColumns(columns), {}, false, {}};
    for (const QString &action : actions)
        p.keys.append(keyOf(action));
    m_panels.append(p);
    save();
    rebuild();
    // rebuild() keeps the former tab selected, so the new last one is chosen afterwards; the
    // change of tab then refreshes the grid.
    m_tabs->setCurrentIndex(int(m_panels.size()) - 1);
}

// Both indexes are checked, since they come from a button's captured values or from an outside
// caller.
void CustomPanels::runKey(int panel, int key)
{
    if (!runner || !isPanel(panel) || key < 0 || key >= m_panels[panel].keys.size())
        return;
    runner(m_panels[panel].keys[key].action);
}

void CustomPanels::showOwnWindow(int panel)
{
    openOwnWindow(panel);
}

// Asks the owner for the list on each call, so a label changed there shows at the next refill.
// fillGrid calls this once per key for the tooltip, and again when the key has no words of its
// own.
QString CustomPanels::actionName(const QString &action) const
{
    if (actions)
        for (const Action &a : actions())
            if (a.id == action)
                return a.label;
    return action.isEmpty() ? tr("(nothing)") : action;
}

// The sheet is built from the parsed colour's #rrggbb name, so stored text never reaches it
// unparsed. For "#c62828" the lightness is (198 + 40) / 2 = 119, not above 150, so the words are
// white. The pressed shade has its brightness divided by 1.4.
QString CustomPanels::keyStyle(const QString &color)
{
    if (!QColor::isValidColorName(color))
        return {};
    const QColor c = QColor::fromString(color);
    return QStringLiteral("QPushButton { background-color: %1; color: %2; font-weight: bold; } "
                          "QPushButton:pressed { background-color: %3; }")
        .arg(c.name(), c.lightness() > kLightText ? QStringLiteral("#101010") : QStringLiteral("#ffffff"),
             c.darker(kPressedDarker).name());
}

// Remakes the tabs from m_panels, for when panels are added, removed or renamed. Removing and
// adding tabs moves the current index step by step, and each move would refresh against a
// half-built bar, so signals are blocked until the end.
void CustomPanels::rebuild()
{
    const int previous = m_tabs->currentIndex();
    {
        const QSignalBlocker quiet(m_tabs);
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
        for (const Panel &p : std::as_const(m_panels))
            m_tabs->addTab(p.name);
        // With tab 2 selected and only two panels left, tab 1 is chosen. With no tab before, the
        // first one is.
        if (m_tabs->count() > 0)
            m_tabs->setCurrentIndex(previous < 0 ? 0 : std::min(previous, m_tabs->count() - 1));
    }
    refresh();
}

// Redraws the dialog's own grid, column box and hint from the current panel. The own windows are
// not touched; callers that change a panel also call refreshOwnWindow().
void CustomPanels::refresh()
{
    const int p = current();
    fillGrid(m_grid, p, m_edit, m_gridHost);
    if (isPanel(p)) {
        // Showing the panel's stored count is not an edit, so the box's signal is held back.
        const QSignalBlocker quiet(m_columns);
        m_columns->setValue(m_panels[p].columns);
    }
    if (m_panels.isEmpty())
        m_hint->setText(tr("Make a panel with \"New panel\", then add keys with \"Edit keys\"."));
    else if (m_edit)
        m_hint->setText(tr("Press a key to change what it does, its words and its colour; \"+\" adds a key."));
    else
        m_hint->setText(tr("Each key does what its keyboard key does. \"Own window\" puts the panel on any screen."));
}

// Does nothing for a panel without an open window, so callers need not check first. Edit mode is
// off here whatever m_edit says: keys in an own window always run.
void CustomPanels::refreshOwnWindow(int panel)
{
    OwnWindow *own = ownWindow(panel);
    if (!own || !isPanel(panel))
        return;
    own->setWindowTitle(m_panels[panel].name);
    fillGrid(own->grid(), panel, false, own);
}

// Empties the grid and builds it anew from the panel, for the dialog and the own windows alike. A
// panel index that does not exist leaves the grid empty.
void CustomPanels::fillGrid(QGridLayout *grid, int panel, bool edit, QWidget *parent)
{
    // A key may be the sender of the change that refills its grid.
    while (QLayoutItem *item = grid->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The deletion waits for the event loop, so the old button is hidden now and does not
            // show among the new ones until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // A QGridLayout does not forget columns it once had. After going from 8 to 4 columns, columns
    // 4 to 7 would keep their stretch and take half the width.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnStretch(c, 0);
    if (!isPanel(panel))
        return;
    const Panel &p = m_panels[panel];
    const int keys = int(p.keys.size());
    // The extra place is the "+" key, at index keys. It is left out when the panel already holds
    // kMaxKeys.
    const int count = keys + (edit && keys < kMaxKeys ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        auto *b = new QPushButton(parent);
        b->setObjectName(QStringLiteral("panelKey"));
        b->setMinimumHeight(kKeyHeight);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        if (i == keys) {
            b->setText(QStringLiteral("+"));
            b->setToolTip(tr("Add a key"));
        } else {
            const Key &k = p.keys[i];
            b->setText(k.label.isEmpty() ? actionName(k.action) : k.label);
            b->setToolTip(actionName(k.action));
            b->setStyleSheet(keyStyle(k.color));
        }
        // The button keeps indexes, not a pointer to its key, so a grid must be refilled whenever
        // keys or panels before it move. Outside edit mode there is no button at index keys, so
        // the second test matters only for "+".
        connect(b, &QPushButton::clicked, this, [this, panel, i, edit, keys] {
            if (edit || i == keys)
                editKey(panel, i);
            else
                runKey(panel, i);
        });
        // With 4 columns, key 5 goes to row 1, column 1.
        grid->addWidget(b, i / p.columns, i % p.columns);
    }
    for (int c = 0; c < p.columns; ++c)
        grid->setColumnStretch(c, 1);
}

// Works on copies while the dialog runs and writes to the panel only after it is accepted. The
// lambdas hold references to local variables, which is sound because the dialog lives on the stack
// of this same call.
void CustomPanels::editKey(int panel, int key)
{
    if (!isPanel(panel))
        return;
    const bool existing = key >= 0 && key < m_panels[panel].keys.size();
    // A copy, not a reference: the list may change while the dialog's event loop runs.
    const Key was = existing ? m_panels[panel].keys[key] : Key{};

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("keyEditor"));
    dialog.setWindowTitle(existing ? tr("Key") : tr("New key"));
    auto *command = new QComboBox(&dialog);
    command->setObjectName(QStringLiteral("keyCommand"));
    QString group;
    for (const Action &a : actions ? actions() : QList<Action>{}) {
        // A separator goes in where the group changes, never before the first entry. This needs
        // the owner to offer its actions sorted by group; a group that returns later would get a
        // second section.
        if (a.group != group && command->count() > 0)
            command->insertSeparator(command->count());
        group = a.group;
        command->addItem(QStringLiteral("%1 \u2014 %2").arg(a.group, a.label), a.id);
    }
    const int chosen = command->findData(was.action);
    command->setCurrentIndex(chosen >= 0 ? chosen : 0);
    auto *words = new QLineEdit(was.label, &dialog);
    words->setObjectName(QStringLiteral("keyWords"));
    words->setPlaceholderText(tr("The name of the command"));

    QString color = was.color;
    auto *colorKey = new QPushButton(&dialog);
    colorKey->setObjectName(QStringLiteral("keyColor"));
    colorKey->setAutoDefault(false);
    colorKey->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *plain = new QPushButton(tr("Plain"), &dialog);
    plain->setObjectName(QStringLiteral("keyPlain"));
    plain->setAutoDefault(false);
    const auto showColor = [colorKey, &color, this] {
        colorKey->setText(color.isEmpty() ? tr("Plain") : color);
        colorKey->setStyleSheet(keyStyle(color));
    };
    showColor();
    connect(colorKey, &QPushButton::clicked, &dialog, [&dialog, &color, &showColor, this] {
        const QColor picked = QColorDialog::getColor(color.isEmpty() ? QColor(kCutColor) : QColor::fromString(color),
                                                     &dialog, tr("Key colour"));
        if (picked.isValid()) {
            color = picked.name();
            showColor();
        }
    });
    connect(plain, &QPushButton::clicked, &dialog, [&color, &showColor] {
        color.clear();
        showColor();
    });
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(colorKey, 1);
    colorRow->addWidget(plain);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    bool removal = false;
    if (existing) {
        QPushButton *drop = buttons->addButton(tr("Remove the key"), QDialogButtonBox::DestructiveRole);
        drop->setObjectName(QStringLiteral("keyRemove"));
        // Removal closes the dialog as accepted too, so the flag is what tells it apart from OK.
        connect(drop, &QPushButton::clicked, &dialog, [&removal, &dialog] {
            removal = true;
            dialog.accept();
        });
    }
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto *form = new QFormLayout(&dialog);
    form->addRow(tr("Command"), command);
    form->addRow(tr("Words on the key"), words);
    form->addRow(tr("Colour"), colorRow);
    form->addRow(buttons);

    // exec() runs an event loop in which panels may go, so the panel is looked up again, and the
    // key is too just below.
    if (dialog.exec() != QDialog::Accepted || !isPanel(panel))
        return;
    QList<Key> &keys = m_panels[panel].keys;
    const bool stillThere = existing && key < keys.size();
    if (removal) {
        if (stillThere)
            keys.removeAt(key);
    } else {
        // Words made only of spaces become empty, and the key then shows its command's label. With
        // no commands offered, the action is empty.
        const Key edited{words->text().trimmed(), command->count() > 0 ? command->currentData().toString() : QString(),
                         color};
        if (stillThere)
            keys[key] = edited;
        else
            keys.append(edited);
    }
    save();
    refresh();
    refreshOwnWindow(panel);
}

void CustomPanels::openOwnWindow(int panel)
{
    if (!isPanel(panel))
        return;
    // Opening panel 2 first makes the list three long, with null entries for panels 0 and 1.
    if (m_ownWindows.size() <= panel)
        m_ownWindows.resize(panel + 1);
    // A panel has at most one own window; a live one is used again. The entry is null once its
    // window has closed.
    if (OwnWindow *live = m_ownWindows[panel]) {
        showToolWindow(live);
        return;
    }
    auto *own = new OwnWindow(parentWidget());
    // Stored before refreshOwnWindow() runs, which finds the window through this list.
    m_ownWindows[panel] = own;
    Panel &p = m_panels[panel];
    p.own = true;
    refreshOwnWindow(panel);

    // No callback is set yet, so the moves and resizes made here are not saved over the stored
    // geometry. Without a usable one the width follows the columns: 4 give 600, and 2 would give
    // 300 but get the least width, 320.
    if (p.geometry.isEmpty() || !own->restoreGeometry(p.geometry)) {
        own->resize(std::max(kOwnMinWidth, kOwnColumnWidth * p.columns), kOwnHeight);
    } else if (const std::optional<QRect> frame = savedFrame(p.geometry);
               frame && !QGuiApplication::screenAt(frame->center())) {
        // The saved frame's centre lies on no present screen, so the window is centred on the
        // primary one instead of staying at the edge it was pulled to.
        if (QScreen *primary = QGuiApplication::primaryScreen()) {
            QRect placed = own->frameGeometry();
            placed.moveCenter(primary->availableGeometry().center());
            own->move(placed.topLeft());
        }
    }
    // Looked up at each call rather than captured: after panel 0 is deleted, the window of panel 2
    // stands at index 1. A window no longer in the list gives -1, which isPanel() rejects.
    const auto position = [this, own] { return int(m_ownWindows.indexOf(QPointer<OwnWindow>(own))); };
    own->moved = [this, own, position] {
        const int at = position();
        if (!isPanel(at))
            return;
        m_panels[at].geometry = own->saveGeometry();
        save();
    };
    // Runs when the window is closed while the studio goes on. Clearing the mark keeps it from
    // reopening at the next start, while its place is kept for the next time it is opened.
    own->closed = [this, own, position] {
        const int at = position();
        if (!isPanel(at))
            return;
        m_panels[at].own = false;
        m_panels[at].geometry = own->saveGeometry();
        m_ownWindows[at] = nullptr;
        save();
    };
    save();
    own->show();
}

void CustomPanels::closeOwnWindows()
{
    for (const QPointer<OwnWindow> &own : std::as_const(m_ownWindows))
        if (own) {
            // With closed unset, closing leaves the panel's own mark true, which is what lets
            // restore() open it again.
            own->moved = nullptr;
            own->closed = nullptr;
            own->close();
            own->deleteLater();
        }
    m_ownWindows.clear();
}

// A cancelled dialog and a blank name both leave the list as it is.
void CustomPanels::askNewPanel()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("New panel"), tr("Name of the panel:"), QLineEdit::Normal,
                                               tr("Panel %1").arg(m_panels.size() + 1), &ok)
                             .trimmed();
    if (!ok || name.isEmpty())
        return;
    m_panels.append({name, kDefaultColumns, {}, false, {}});
    save();
    rebuild();
    m_tabs->setCurrentIndex(int(m_panels.size()) - 1);
    // Turns edit mode on through the button's toggled signal, so the empty panel at once shows its
    // "+" key.
    m_editKeys->setChecked(true);
}

void CustomPanels::askRename()
{
    const int p = current();
    if (!isPanel(p))
        return;
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, tr("Rename"), tr("Name of the panel:"), QLineEdit::Normal, m_panels[p].name, &ok)
            .trimmed();
    // The panel is checked again because the dialog ran an event loop.
    if (!ok || name.isEmpty() || !isPanel(p))
        return;
    m_panels[p].name = name;
    save();
    rebuild();
    refreshOwnWindow(p);
}

void CustomPanels::askDelete()
{
    const int p = current();
    if (!isPanel(p))
        return;
    if (QMessageBox::question(this, tr("Delete"), tr("Delete the panel \"%1\"?").arg(m_panels[p].name),
                              QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes
        || !isPanel(p))
        return;
    // The window goes first, and its entry is removed together with the panel's so the two lists
    // keep the same indexes. closed is unset beforehand so that tearing the window down cannot
    // write to the panel.
    if (p < m_ownWindows.size()) {
        if (OwnWindow *own = m_ownWindows[p]) {
            own->closed = nullptr;
            delete own;
        }
        m_ownWindows.removeAt(p);
    }
    m_panels.removeAt(p);
    save();
    rebuild();
    // Panels after the deleted one moved down by one, but the keys in their windows still hold the
    // old index. Refilling gives them the new one; otherwise they would run the next panel's keys.
    for (int later = p; later < m_ownWindows.size(); ++later)
        if (m_ownWindows[later])
            refreshOwnWindow(later);
}
