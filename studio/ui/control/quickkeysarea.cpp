/*
 * Builds a grid of ten quick keys, each holding one action id and a label, and keeps them as a
 * JSON array in the "quick/keys" setting. buildQuickKeyGrid() comes first: it makes the widget and
 * layout and fills m_quickKeys, which the other methods index by slot. A press on a filled key
 * goes through runQuickAction(), which picks the handler by the id's prefix; an empty key opens
 * the chooser. The chooser and the right-click menu change m_quickKeys and end in
 * storeQuickKeys(), which saves and queues a rebuild of the buttons. A timer asks isActionLit()
 * which keys should be lit.
 */
#include "studio/ui/control/quickkeysarea.h"

#include "common/logevent.h"
#include "common/look.h"
#include "studio/app/database.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocommands.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

namespace {

constexpr int kQuickKeys = 10;
constexpr int kQuickColumns = 5;
constexpr int kQuickLightMs = 300;
const QLatin1String kPreviewPrefix("preview:");
const QLatin1String kAirPrefix("air:");
const QLatin1String kTitlePrefix("title:");
constexpr int kGoneFromTitlesMs = 8000;

// The row after a prefix; a number that does not parse reads as 0.
int rowAfter(const QString &action, QLatin1String prefix)
{
    // "air:3" with the prefix "air:" gives 3.
    return action.mid(prefix.size()).toInt();
}

// A key whose label is shortened at its end to the room it has: its
// beginning says which key it is, where a centred label cut at both sides
// would show only its middle.
class QuickKey : public QPushButton
{
public:
    using QPushButton::QPushButton;
    void setLabel(const QString &label)
    {
        m_label = label;
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        fit();
    }
    void showEvent(QShowEvent *event) override
    {
        QPushButton::showEvent(event);
        fit();
    }

private:
    // Until the key is shown it has no room of its own: the whole label.
    void fit()
    {
        if (!isVisible()) {
            setText(m_label);
            return;
        }
        // The room is what the current style leaves inside the button's frame, so it is asked for
        // on each fit. It may come out negative on a very small key, hence the floor of 0.
        QStyleOptionButton option;
        initStyleOption(&option);
        const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
        setText(fontMetrics().elidedText(m_label, Qt::ElideRight, std::max(room, 0)));
    }

    // The whole label. The button's text may be a shortened form, so each fit starts from this,
    // and a key made wider gets its words back.
    QString m_label;
};

} // namespace

QuickKeysArea::QuickKeysArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

QWidget *QuickKeysArea::buildQuickKeyGrid()
{
    m_quickKeysWidget = new QWidget;
    m_quickKeysWidget->setObjectName(QStringLiteral("quickKeys"));
    m_quickKeysLayout = new QGridLayout(m_quickKeysWidget);
    m_quickKeysLayout->setContentsMargins(4, 4, 8, 4);
    m_quickKeysLayout->setSpacing(4);
    const QJsonDocument stored = QJsonDocument::fromJson(
        m_services.database->setting(QStringLiteral("quick/keys"), QString()).toString().toUtf8());
    // Anything stored that is not an array counts as empty. The list is then cut or padded to ten,
    // so slots 0 to 9 can be indexed without further checks: three stored keys are followed by
    // seven empty objects.
    m_quickKeys = stored.isArray() ? stored.array() : QJsonArray();
    while (m_quickKeys.size() > kQuickKeys)
        m_quickKeys.removeLast();
    while (m_quickKeys.size() < kQuickKeys)
        m_quickKeys.append(QJsonObject());
    // A child of the widget, so the timer ends with it.
    auto *lights = new QTimer(m_quickKeysWidget);
    connect(lights, &QTimer::timeout, this, &QuickKeysArea::refreshQuickKeyLights);
    lights->start(kQuickLightMs);
    buildQuickKeys();
    return m_quickKeysWidget;
}

// Deletes the buttons at once, so it must not run from within a signal of one of them;
// storeQuickKeys() queues it for that reason.
void QuickKeysArea::buildQuickKeys()
{
    for (QPushButton *old : m_quickKeysWidget->findChildren<QPushButton *>())
        delete old;
    for (int i = 0; i < kQuickKeys; ++i) {
        const QJsonObject entry = m_quickKeys[i].toObject();
        const QString action = entry.value(QLatin1String("id")).toString();
        auto *key = new QuickKey(m_quickKeysWidget);
        key->setFocusPolicy(Qt::NoFocus);
        key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        key->setMinimumSize(40, 24);
        key->setProperty("slot", i);
        if (action.isEmpty()) {
            key->setObjectName(QStringLiteral("quickEmpty"));
            key->setLabel(QStringLiteral("+"));
            key->setToolTip(tr("Empty: press to choose what this key puts on air, from GFX, Titles or any command"));
            connect(key, &QPushButton::clicked, this, [this, i, key] { showQuickKeyChooser(i, key); });
        } else {
            const QString label = entry.value(QLatin1String("label")).toString();
            // refreshQuickKeyLights() finds the keys by this name and reads the "action" property,
            // so empty keys are never lit.
            key->setObjectName(QStringLiteral("quickKey"));
            key->setProperty("action", action);
            key->setLabel(label);
            key->setToolTip(label + QLatin1Char('\n') + tr("Right-click: change, move or clear this key"));
            connect(key, &QPushButton::clicked, this, [this, action] { runQuickAction(action); });
        }
        key->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(key, &QWidget::customContextMenuRequested, this,
                [this, i, key](const QPoint &at) { showQuickKeyMenu(i, key, key->mapToGlobal(at)); });
        // Slot 7 goes to row 1, column 2.
        m_quickKeysLayout->addWidget(key, i / kQuickColumns, i % kQuickColumns);
    }
}

// Saves the whole array at once; the buttons follow when control is back in the event loop.
void QuickKeysArea::storeQuickKeys()
{
    m_services.database->setSetting(QStringLiteral("quick/keys"),
                                    QString::fromUtf8(QJsonDocument(m_quickKeys).toJson(QJsonDocument::Compact)));
    // Never inside the click or menu that caused the change.
    QTimer::singleShot(0, this, &QuickKeysArea::buildQuickKeys);
}

// An out-of-range slot is ignored. The log counts keys from 1, so slot 0 is logged as key 1.
void QuickKeysArea::assignQuickKey(int slot, const QString &action, const QString &label)
{
    if (slot < 0 || slot >= kQuickKeys)
        return;
    m_quickKeys[slot] = QJsonObject{{QStringLiteral("id"), action}, {QStringLiteral("label"), label}};
    storeQuickKeys();
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("Quick key %1: %2").arg(slot + 1).arg(action));
}

QMenu *QuickKeysArea::quickKeyMenu(int slot, QWidget *key)
{
    auto *menu = new QMenu(m_services.window);
    menu->setObjectName(QStringLiteral("quickKeyMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Choose what this key does..."), this, [this, slot, key] { showQuickKeyChooser(slot, key); });
    QAction *left = menu->addAction(tr("Move left"), this, [this, slot] {
        // Copied as a value before the overwrite, since indexing the array gives a reference to
        // the entry and not the entry itself.
        const QJsonValue moved = m_quickKeys[slot];
        m_quickKeys[slot] = m_quickKeys[slot - 1];
        m_quickKeys[slot - 1] = moved;
        storeQuickKeys();
    });
    // The handler above reads slot - 1 without a check, so slot 0 must not be able to trigger it.
    // The same holds for the last slot and "Move right".
    left->setEnabled(slot > 0);
    QAction *right = menu->addAction(tr("Move right"), this, [this, slot] {
        const QJsonValue moved = m_quickKeys[slot];
        m_quickKeys[slot] = m_quickKeys[slot + 1];
        m_quickKeys[slot + 1] = moved;
        storeQuickKeys();
    });
    right->setEnabled(slot < kQuickKeys - 1);
    menu->addSeparator();
    QAction *clear = menu->addAction(tr("Clear this key"), this, [this, slot] {
        m_quickKeys[slot] = QJsonObject();
        storeQuickKeys();
    });
    clear->setEnabled(!m_quickKeys[slot].toObject().value(QLatin1String("id")).toString().isEmpty());
    return menu;
}

void QuickKeysArea::showQuickKeyMenu(int slot, QWidget *key, const QPoint &globalPosition)
{
    quickKeyMenu(slot, key)->popup(globalPosition);
}

// Lists what the "Commands" menu offers: the studio's commands, two actions for each scene, and
// the montage recording. Labels and groups are translated here, so they can be shown as they are.
QList<QuickKeysArea::PanelAction> QuickKeysArea::panelActions() const
{
    QList<PanelAction> actions;
    for (const StudioCommand &c : studioCommands())
        actions.append({QLatin1String(c.id), QCoreApplication::translate("StudioCommand", c.label),
                        QCoreApplication::translate("StudioCommand", c.group)});
    const QString scenes = tr("Scenes");
    const QList<Scene> &list = m_host.scenes();
    // Every scene into Preview first, then every scene on air.
    for (int row = 0; row < list.size(); ++row)
        actions.append({kPreviewPrefix + QString::number(row), tr("%1 into Preview").arg(list[row].name), scenes});
    for (int row = 0; row < list.size(); ++row)
        actions.append({kAirPrefix + QString::number(row), tr("%1 on air").arg(list[row].name), scenes});
    actions.append({QStringLiteral("editorRec"), tr("Record for montage"),
                    QCoreApplication::translate("StudioCommand", "On air")});
    return actions;
}

QMenu *QuickKeysArea::quickKeyChooser(int slot)
{
    auto *menu = new QMenu(m_services.window);
    menu->setObjectName(QStringLiteral("quickKeyChooser"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_host.fillGfxMenu(menu->addMenu(tr("GFX")), slot);
    fillTitlesMenu(menu->addMenu(tr("Titles")), slot);
    QMenu *commands = menu->addMenu(tr("Commands"));
    QHash<QString, QMenu *> groups; // one submenu per group, where the group first occurs
    for (const PanelAction &a : panelActions()) {
        // A reference into the hash, so the menu made below is remembered for the group. The last
        // action thus joins the other commands if their group has the same translated name, even
        // though scenes come in between.
        QMenu *&group = groups[a.group];
        if (!group)
            group = commands->addMenu(a.group);
        // The id and label are copied into the handler, because the list being walked is gone when
        // the menu is used.
        group->addAction(a.label, this, [this, slot, id = a.id, label = a.label] { assignQuickKey(slot, id, label); });
    }
    return menu;
}

void QuickKeysArea::fillTitlesMenu(QMenu *menu, int slot)
{
    const TitlesWindow *titles = m_host.titlesWindow();
    const QStringList names = titles ? titles->names() : QStringList();
    // The key stores the name and not a position, so it still finds the person after the list is
    // reordered.
    for (const QString &name : names)
        menu->addAction(name, this, [this, slot, name] { assignQuickKey(slot, kTitlePrefix + name, name); });
    if (names.isEmpty())
        menu->addAction(tr("Nobody in Titles yet"))->setEnabled(false);
}

// Works as a toggle: pressing the key of the person now shown takes the title off air, and any
// other press takes that person. A name no longer listed gives only a status message.
void QuickKeysArea::runTitleAction(const QString &name)
{
    TitlesWindow *titles = m_host.titlesWindow();
    const int index = titles ? titles->indexOfPerson(name) : -1;
    if (index < 0) {
        m_host.showStatus(tr("%1 is no longer in Titles.").arg(name), kGoneFromTitlesMs);
        return;
    }
    if (titleActionLit(name))
        titles->setTitleOnAir(false);
    else
        titles->takePerson(index);
    // Shows the result now instead of at the next tick, up to 300 ms later.
    refreshQuickKeyLights();
}

bool QuickKeysArea::titleActionLit(const QString &name) const
{
    const TitlesWindow *titles = m_host.titlesWindow();
    if (!titles || !titles->titleSource().visible)
        return false;
    const int index = titles->indexOfPerson(name);
    // A negative index means the name is not listed; it must not count as lit, whatever current()
    // holds.
    return index >= 0 && index == titles->current();
}

void QuickKeysArea::showQuickKeyChooser(int slot, QWidget *key)
{
    // Opens at the key's lower left corner and waits until it is closed; the menu then deletes
    // itself.
    quickKeyChooser(slot)->exec(key->mapToGlobal(QPoint(0, key->height())));
}

bool QuickKeysArea::isActionLit(const QString &action) const
{
    // The host answers first: a value settles the matter, lit or not, and no value means the
    // action is not one of its graphics.
    if (const std::optional<bool> gfx = m_host.gfxActionLit(action))
        return *gfx;
    if (action.startsWith(kTitlePrefix))
        return titleActionLit(action.mid(kTitlePrefix.size()));
    const QList<Scene> &scenes = m_host.scenes();
    if (action.startsWith(kAirPrefix)) {
        const int row = rowAfter(action, kAirPrefix);
        // The list may have become shorter since the key was stored, so the row is checked before
        // use. "air:5" with four scenes is simply dark.
        return row >= 0 && row < scenes.size() && scenes[row].id == m_host.programSceneId();
    }
    if (action.startsWith(kPreviewPrefix)) {
        const int row = rowAfter(action, kPreviewPrefix);
        const Scene *selected = m_host.selectedScene();
        return selected && row >= 0 && row < scenes.size() && scenes[row].id == selected->id;
    }
    // Among the plain commands only this one has a state to show.
    if (action == QLatin1String("record"))
        return m_host.recording();
    return false;
}

// The order matters: the host's graphics get the first chance and end the search by returning
// true. Titles and "cg." ids follow by prefix, and whatever is left, the scene ids included, goes
// to runCommand() unchanged.
void QuickKeysArea::runQuickAction(const QString &action)
{
    if (m_host.runGfxAction(action))
        return;
    if (action.startsWith(kTitlePrefix)) {
        runTitleAction(action.mid(kTitlePrefix.size()));
        return;
    }
    if (action.startsWith(QLatin1String("cg."))) {
        m_host.runRemoteAction(action);
        return;
    }
    m_host.runCommand(action);
}

void QuickKeysArea::refreshQuickKeyLights()
{
    // Nothing is worked out while the grid is hidden or not yet built; the timer keeps running and
    // catches up once it shows.
    if (!m_quickKeysWidget || !m_quickKeysWidget->isVisible())
        return;
    for (QPushButton *key : m_quickKeysWidget->findChildren<QPushButton *>(QStringLiteral("quickKey"))) {
        const bool lit = isActionLit(key->property("action").toString());
        // Only a change reaches setLit(), so the steady ticks leave the other keys alone. A newly
        // built key has no "lit" property, which reads as false, so it is lit at the next tick if
        // it should be.
        if (lit != key->property("lit").toBool())
            setLit(key, lit);
    }
}
