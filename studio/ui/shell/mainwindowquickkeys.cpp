// The quick keys' area wired to the shell, and the compact mixer card.
#include "studio/ui/control/quickkeysarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "common/look.h"
#include "studio/ui/links/remotearea.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/scenes/cornerkeeper.h"
#include "studio/ui/sound/audioinputsarea.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/mixertoolswindow.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/sound/surroundwindow.h"

#include <QFrame>
#include <QMenu>
#include <QToolButton>

// Builds the mixer card with its two device menus and two small corner keys, and makes the quick
// keys' area with its links to the window. The sound desk and the audio inputs area must exist
// before the card is built, since the panel comes from one and the menus are tied to both. The
// corner keys sit outside the card's layout and are placed by hand. The quick keys reach the other
// areas through lambdas that look them up at each call.
QWidget *MainWindow::buildMixerPanel()
{
    QBoxLayout *layout = nullptr;
    QFrame *card = makeCard(tr("Audio Mixer"), &layout);
    card->setObjectName(QStringLiteral("mixerCard"));
    AudioMixerPanel *panel = m_soundDesk->makeMixerPanel();
    layout->addWidget(panel);
    // Both device menus are filled afresh each time they open: devices come and go.
    panel->headphonesMenu = new QMenu(panel);
    // The sound desk is the connection's context, so the lambda is no longer called once the desk
    // is destroyed. The menu pointer is copied into the lambda, which therefore does not read the
    // panel again.
    connect(panel->headphonesMenu, &QMenu::aboutToShow, m_soundDesk,
            [this, menu = panel->headphonesMenu] { m_soundDesk->fillHeadphonesMenu(menu); });
    auto *inputsMenu = new QMenu(panel);
    inputsMenu->setObjectName(QStringLiteral("inputsMenu"));
    connect(inputsMenu, &QMenu::aboutToShow, m_audioInputs,
            [this, inputsMenu] { m_audioInputs->fillAudioInputMenu(inputsMenu); });
    panel->setInputsMenu(inputsMenu);
    // The last argument is a typed null pointer: only its type is used, to tell findChild which
    // window class to look for. It is never dereferenced.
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
            // A click does nothing while no window of that class exists.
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
    // Works from the right edge inwards. On a card 400 wide with keys 80 and 70 wide, the tools
    // key goes to x = 400 - 80 - 6 = 314 and the surround key to 314 - 70 - 2 = 242. The tools key
    // must be moved first, as the other is measured from it.
    auto place = [card, tools, surround] {
        tools->adjustSize();
        tools->move(card->width() - tools->width() - 6, 1);
        tools->raise();
        surround->adjustSize();
        surround->move(tools->x() - surround->width() - 2, 1);
        surround->raise();
    };
    place();
    // The keeper gets the same function as the call above, so the keys are placed by one rule.
    card->installEventFilter(new CornerKeeper(card, place));
    return card;
}

QuickKeysArea *MainWindow::makeQuickKeysArea()
{
    QuickKeysArea::Host host;
    // The return type is spelled out because a lambda without it would return a copy of the whole
    // list.
    host.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    host.programSceneId = [this] { return m_sceneState->programSceneId(); };
    host.selectedScene = [this] { return m_sceneState->selectedScene(); };
    host.recording = [this] { return m_recordings->recording(); };
    host.fillGfxMenu = [this](QMenu *menu, int slot) { m_graphics->fillGfxQuickKeyMenu(menu, slot); };
    host.runGfxAction = [this](const QString &action) { return m_graphics->runGfxQuickAction(action); };
    host.gfxActionLit = [this](const QString &action) { return m_graphics->gfxActionLit(action); };
    host.titlesWindow = [this] { return m_graphics->titlesWindow(); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.runRemoteAction = [this](const QString &action) { m_remote->runRemoteAction(action, {}); };
    host.runCommand = [this](const QString &action) { m_shortcuts->runCommand(action); };
    return new QuickKeysArea({this, m_database}, std::move(host), this);
}
