// The ten quick keys above the compact mixer, and the compact mixer card.
#include "studio/ui/mainwindow.h"

#include "studio/model/studiocommands.h"

#include "common/logevent.h"
#include "common/look.h"
#include "studio/app/database.h"
#include "studio/ui/audiomixerpanel.h"
#include "studio/ui/cornerkeeper.h"
#include "studio/ui/graphicsarea.h"
#include "studio/ui/mixertoolswindow.h"
#include "studio/ui/remotearea.h"
#include "studio/ui/shortcutsarea.h"
#include "studio/ui/surroundwindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Keeps ten assignable keys in a grid of two rows and builds the mixer card beneath them. The
// state is the JSON array m_quickKeys, with an id and a label per slot and an empty object for a
// free key, loaded from the quick/keys setting. The menus change the array, and storeQuickKeys
// saves it and has the buttons made anew. A press sends the stored action through runQuickAction,
// and a timer asks isActionLit which keys to light.
constexpr int kQuickKeys = 10;
constexpr int kQuickColumns = 5;
// The lights are polled, so a key can trail the real state by about this long.
constexpr int kQuickLightMs = 300;
const QLatin1String kPreviewPrefix("preview:");
const QLatin1String kAirPrefix("air:");

// The row after a prefix; a number that does not parse reads as 0.
int rowAfter(const QString &action, QLatin1String prefix)
{
    // preview:4 gives 4, and preview:x gives 0, the first row.
    return action.mid(prefix.size()).toInt();
}

} // namespace

// Must run before buildQuickKeys and storeQuickKeys, which use the widget, layout and array set up
// here. It leaves exactly ten entries in the array, so the other methods can index it by slot
// without looking at its size.
QWidget *MainWindow::buildQuickKeyGrid()
{
    m_quickKeysWidget = new QWidget;
    m_quickKeysWidget->setObjectName(QStringLiteral("quickKeys"));
    m_quickKeysLayout = new QGridLayout(m_quickKeysWidget);
    m_quickKeysLayout->setContentsMargins(4, 4, 8, 4);
    m_quickKeysLayout->setSpacing(4);
    const QJsonDocument stored =
        QJsonDocument::fromJson(m_database->setting(QStringLiteral("quick/keys"), QString()).toString().toUtf8());
    // Missing or broken text gives an empty array, which the loops below fill with free keys. A
    // stored list of 12 loses its last two entries, and a list of 7 gains three empty ones.
    m_quickKeys = stored.isArray() ? stored.array() : QJsonArray();
    while (m_quickKeys.size() > kQuickKeys)
        m_quickKeys.removeLast();
    while (m_quickKeys.size() < kQuickKeys)
        m_quickKeys.append(QJsonObject());
    // A child of the grid, so the polling ends with it.
    auto *lights = new QTimer(m_quickKeysWidget);
    connect(lights, &QTimer::timeout, this, &MainWindow::refreshQuickKeyLights);
    lights->start(kQuickLightMs);
    buildQuickKeys();
    return m_quickKeysWidget;
}

void MainWindow::buildQuickKeys()
{
    // Deleted at once rather than later, so that no old button still sits in a cell when its
    // successor is added. A key must therefore not cause this from within its own signal.
    for (QPushButton *old : m_quickKeysWidget->findChildren<QPushButton *>())
        delete old;
    for (int i = 0; i < kQuickKeys; ++i) {
        const QJsonObject entry = m_quickKeys[i].toObject();
        const QString action = entry.value(QLatin1String("id")).toString();
        auto *key = new QPushButton(m_quickKeysWidget);
        // A press leaves the keyboard focus where it was.
        key->setFocusPolicy(Qt::NoFocus);
        key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        key->setMinimumSize(40, 24);
        key->setProperty("slot", i);
        if (action.isEmpty()) {
            key->setObjectName(QStringLiteral("quickEmpty"));
            key->setText(QStringLiteral("+"));
            key->setToolTip(tr("Empty: press to choose what this key puts on air, from GFX, Titles or any command"));
            connect(key, &QPushButton::clicked, this, [this, i, key] { showQuickKeyChooser(i, key); });
        } else {
            const QString label = entry.value(QLatin1String("label")).toString();
            // refreshQuickKeyLights looks buttons up by this name, so free keys, named quickEmpty,
            // are passed over.
            key->setObjectName(QStringLiteral("quickKey"));
            key->setProperty("action", action);
            key->setText(label);
            key->setToolTip(label + QLatin1Char('\n') + tr("Right-click: change, move or clear this key"));
            // The action is captured by value: after a change the button runs the old one until it
            // is rebuilt.
            connect(key, &QPushButton::clicked, this, [this, action] { runQuickAction(action); });
        }
        key->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(key, &QWidget::customContextMenuRequested, this,
                [this, i, key](const QPoint &at) { showQuickKeyMenu(i, key, key->mapToGlobal(at)); });
        // Slot 7 lands in row 7 / 5 = 1 and column 7 % 5 = 2.
        m_quickKeysLayout->addWidget(key, i / kQuickColumns, i % kQuickColumns);
    }
}

// To be called after each change to m_quickKeys. The whole array is written at once, but the
// buttons follow only when control is back in the event loop.
void MainWindow::storeQuickKeys()
{
    m_database->setSetting(QStringLiteral("quick/keys"),
                           QString::fromUtf8(QJsonDocument(m_quickKeys).toJson(QJsonDocument::Compact)));
    // Never inside the click or menu that caused the change.
    QTimer::singleShot(0, this, &MainWindow::buildQuickKeys);
}

// Replaces whatever the slot held. Slots count from 0 while the log names them from 1, and a slot
// out of range is ignored without a message.
void MainWindow::assignQuickKey(int slot, const QString &action, const QString &label)
{
    if (slot < 0 || slot >= kQuickKeys)
        return;
    m_quickKeys[slot] = QJsonObject{{QStringLiteral("id"), action}, {QStringLiteral("label"), label}};
    storeQuickKeys();
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("Quick key %1: %2").arg(slot + 1).arg(action));
}

// Builds the menu without showing it; once shown, it deletes itself on closing. The two moves swap
// the slot with its neighbour and do no range check of their own: disabling them at the ends is
// what keeps slot - 1 and slot + 1 within 0 to 9.
QMenu *MainWindow::quickKeyMenu(int slot, QWidget *key)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("quickKeyMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Choose what this key does..."), this, [this, slot, key] { showQuickKeyChooser(slot, key); });
    QAction *left = menu->addAction(tr("Move left"), this, [this, slot] {
        // Held as a copy, since the next line overwrites the slot. Moving slot 3 left puts its
        // entry in 2 and the entry of 2 in 3, also when one of them is empty.
        const QJsonValue moved = m_quickKeys[slot];
        m_quickKeys[slot] = m_quickKeys[slot - 1];
        m_quickKeys[slot - 1] = moved;
        storeQuickKeys();
    });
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
    // A free key has no id, so there is nothing to clear.
    clear->setEnabled(!m_quickKeys[slot].toObject().value(QLatin1String("id")).toString().isEmpty());
    return menu;
}

void MainWindow::showQuickKeyMenu(int slot, QWidget *key, const QPoint &globalPosition)
{
    quickKeyMenu(slot, key)->popup(globalPosition);
}

// Gathers the studio commands, two actions per scene and the montage recording into one list. The
// scene actions carry a row and not a scene id, so a stored preview:2 means whichever scene is
// third in the list at the time.
QList<MainWindow::PanelAction> MainWindow::panelActions() const
{
    QList<PanelAction> actions;
    for (const StudioCommand &c : studioCommands())
        actions.append({QLatin1String(c.id), QCoreApplication::translate("StudioCommand", c.label),
                        QCoreApplication::translate("StudioCommand", c.group)});
    const QString scenes = tr("Scenes");
    // Every scene into Preview first, then every scene on air.
    for (int row = 0; row < m_sceneState->scenes().size(); ++row)
        actions.append({kPreviewPrefix + QString::number(row),
                        tr("%1 into Preview").arg(m_sceneState->scenes()[row].name), scenes});
    for (int row = 0; row < m_sceneState->scenes().size(); ++row)
        actions.append(
            {kAirPrefix + QString::number(row), tr("%1 on air").arg(m_sceneState->scenes()[row].name), scenes});
    actions.append({QStringLiteral("editorRec"), tr("Record for montage"),
                    QCoreApplication::translate("StudioCommand", "On air")});
    return actions;
}

// Picking a command ends in assignQuickKey for this slot. The GFX entries are filled in by the
// graphics area, which is handed the slot for that purpose.
QMenu *MainWindow::quickKeyChooser(int slot)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("quickKeyChooser"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_graphics->fillGfxQuickKeyMenu(menu->addMenu(tr("GFX")), slot);
    QMenu *titles = menu->addMenu(tr("Titles"));
    titles->addAction(tr("Nobody in Titles yet"))->setEnabled(false);
    QMenu *commands = menu->addMenu(tr("Commands"));
    QHash<QString, QMenu *> groups; // one submenu per group, where the group first occurs
    for (const PanelAction &a : panelActions()) {
        // A reference into the hash: for a group not met before it is null, and the assignment
        // below stores the submenu for the group's later actions.
        QMenu *&group = groups[a.group];
        if (!group)
            group = commands->addMenu(a.group);
        // The id and label are copied into the lambda because the list is gone by the time an
        // entry is picked.
        group->addAction(a.label, this, [this, slot, id = a.id, label = a.label] { assignQuickKey(slot, id, label); });
    }
    return menu;
}

void MainWindow::showQuickKeyChooser(int slot, QWidget *key)
{
    quickKeyChooser(slot)->popup(key->mapToGlobal(QPoint(0, key->height())));
}

// Asks the graphics area first, where an empty optional means that the action is not one of its
// own. The scene prefixes and the recording follow, and an action that none of them knows is not
// lit.
bool MainWindow::isActionLit(const QString &action) const
{
    if (const std::optional<bool> gfx = m_graphics->gfxActionLit(action))
        return *gfx;
    if (action.startsWith(kAirPrefix)) {
        const int row = rowAfter(action, kAirPrefix);
        // The list may have become shorter since the key was assigned, so the row is checked
        // first. air:2 is lit only if there are at least three scenes and the third is on air.
        return row >= 0 && row < m_sceneState->scenes().size()
            && m_sceneState->scenes()[row].id == m_sceneState->programSceneId();
    }
    if (action.startsWith(kPreviewPrefix)) {
        const int row = rowAfter(action, kPreviewPrefix);
        const Scene *selected = m_sceneState->selectedScene();
        return selected && row >= 0 && row < m_sceneState->scenes().size()
            && m_sceneState->scenes()[row].id == selected->id;
    }
    if (action == QLatin1String("record"))
        return m_recordings->recording();
    return false;
}

// The order decides who runs the action. The graphics area returns true for what it took, actions
// beginning with cg. go to the remote area, and the rest, scene rows included, go to the shortcuts
// area.
void MainWindow::runQuickAction(const QString &action)
{
    if (m_graphics->runGfxQuickAction(action))
        return;
    if (action.startsWith(QLatin1String("cg."))) {
        m_remote->runRemoteAction(action, {});
        return;
    }
    m_shortcuts->runCommand(action);
}

// Does nothing while the grid is hidden; the first tick after it is shown again brings the lights
// up to date.
void MainWindow::refreshQuickKeyLights()
{
    if (!m_quickKeysWidget || !m_quickKeysWidget->isVisible())
        return;
    for (QPushButton *key : m_quickKeysWidget->findChildren<QPushButton *>(QStringLiteral("quickKey"))) {
        const bool lit = isActionLit(key->property("action").toString());
        // Only a difference leads to setLit. A newly built key has no such property yet, which
        // reads as false.
        if (lit != key->property("lit").toBool())
            setLit(key, lit);
    }
}

// The two corner keys are children of the card but not in its layout, so place has to position
// them by hand. It runs once here and is then handed to the event filter for later changes of the
// card.
QWidget *MainWindow::buildMixerPanel()
{
    QBoxLayout *layout = nullptr;
    QFrame *card = makeCard(tr("Audio Mixer"), &layout);
    card->setObjectName(QStringLiteral("mixerCard"));
    m_mixerPanel = new AudioMixerPanel;
    layout->addWidget(m_mixerPanel);
    // The last argument is passed as a null pointer and never dereferenced; it only carries the
    // window type that findChild searches for.
    auto cornerKey = [this, card](const char *name, const QString &text, const QString &tip, auto window) {
        auto *key = new QToolButton(card);
        key->setObjectName(QString::fromLatin1(name));
        key->setText(text);
        key->setToolTip(tip);
        key->setAutoRaise(true);
        key->setFixedHeight(16);
        key->setStyleSheet(QStringLiteral("QToolButton { padding: 0 6px; font-size: 11px; }"));
        // The tool windows are made later, with the control panel.
        connect(key, &QToolButton::clicked, this, [this, window] {
            // Searched for at each press, and a press before the window exists does nothing.
            if (QWidget *w = findChild<decltype(window)>())
                openToolWindow(w);
        });
        return key;
    };
    QToolButton *tools = cornerKey("mixerToolsKey", tr("Mixer tools"),
                                   tr("Saved mixes that follow the scene on air, the routing matrix, and the "
                                      "equalizer and compressor curves"),
                                   static_cast<MixerToolsWindow *>(nullptr));
    QToolButton *surround = cornerKey("surroundKey", tr("Surround"),
                                      tr("JORV Surround Audio: mix, hear, record and send the air in 5.1 or 7.1"),
                                      static_cast<SurroundWindow *>(nullptr));
    auto place = [card, tools, surround] {
        tools->adjustSize();
        // On a card 400 wide, a tools key of 80 goes to 400 - 80 - 6 = 314, and a surround key of
        // 70 to 314 - 70 - 2 = 242. Tools must be placed first, as surround is measured from it.
        tools->move(card->width() - tools->width() - 6, 1);
        tools->raise();
        surround->adjustSize();
        surround->move(tools->x() - surround->width() - 2, 1);
        surround->raise();
    };
    place();
    card->installEventFilter(new CornerKeeper(card, place));
    return card;
}
