// What the studio's commands do: the keys on screen they click and the
// windows and actions they reach; the shortcuts area owns the shortcuts.
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/onair/commandmenuarea.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/audience/donationswindow.h"
#include "studio/engine/liveengine.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocommands.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/outputswindow.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/workspace/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace {

// The control panel's and the header's keys are found by their text.
QAbstractButton *buttonNamed(const QWidget *within, const QString &text)
{
    // Without a container there is nothing to search, so the answer is the same null as for a text
    // no key bears.
    if (!within)
        return nullptr;
    // The search goes through nested widgets too and compares the whole text as shown, in the
    // current language. The caller must therefore pass the same translated string the key was made
    // with; if two keys share it, the first one found wins.
    for (QAbstractButton *b : within->findChildren<QAbstractButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

// Works in two parts: a table ties ids to keys that are simply clicked, then the other ids are
// connected to actions of their own. The keys in the table are fetched right now, so the
// transitions and header areas must have built theirs before this runs. The actions look their
// windows up at each press, so those windows may be made later.
void MainWindow::buildShortcuts()
{
    // The index is a position in takeKeys(), so the numbers in the table below must follow that
    // list's order. value() gives null past the end: with three keys in the list, key(3) is null
    // instead of an invalid read.
    const auto key = [this](int i) { return qobject_cast<QAbstractButton *>(m_transitions->takeKeys().value(i)); };
    m_shortcuts->build({
        {"cut", key(0)},
        {"fade", key(1)},
        {"move", key(2)},
        {"stinger1", key(3)},
        {"stinger2", key(4)},
        {"transition", m_transitions->libraryKey(0)},
        {"transition2", m_transitions->libraryKey(1)},
        {"transition3", m_transitions->libraryKey(2)},
        {"ftb", m_transitions->fadeBlackKey()},
        {"live", m_header->goLiveKey()},
        {"record", m_header->recordKey()},
    });

    // The commands that do more than click a key. A command whose window is
    // not built does nothing.
    const auto on = [this](const char *id, auto action) {
        // The main window is the context object, so the connections end with it and no action runs
        // on a destroyed window.
        connect(m_shortcuts->commandShortcut(QLatin1String(id)), &QShortcut::activated, this, action);
    };
    // As the window's own close key: what is on air or recording is asked about first.
    on("quit", [this] { close(); });
    // A negative row means there is nowhere to step, and the selection then stays as it is. The
    // argument is the direction, 1 forward and -1 back.
    on("previewNext", [this] {
        if (const int row = m_shortcuts->steppedPreviewRow(1); row >= 0)
            m_sceneState->selectRow(row);
    });
    on("previewPrev", [this] {
        if (const int row = m_shortcuts->steppedPreviewRow(-1); row >= 0)
            m_sceneState->selectRow(row);
    });
    // The on-air keys keep no state here: each press reads the current flag and sets its opposite.
    // A ticker put on air from its own window is therefore taken off by the next press.
    on("tickerOnAir", [this] {
        if (TickerWindow *ticker = m_graphics->tickerWindow())
            ticker->setOnAir(!ticker->source().visible);
    });
    on("titleOnAir", [this] {
        if (TitlesWindow *titles = m_graphics->titlesWindow())
            titles->setTitleOnAir(!titles->titleSource().visible);
    });
    on("strapOnAir", [this] {
        if (TitlesWindow *titles = m_graphics->titlesWindow())
            titles->setStrapOnAir(!titles->strapSource().visible);
    });
    on("qrOnAir", [this] {
        if (TitlesWindow *titles = m_graphics->titlesWindow())
            titles->setQrOnAir(!titles->qrSource().visible);
    });
    // The clock's flag lives in the settings, not in a window, so it is flipped and saved there
    // first; the overlay and the live window are refreshed only after that.
    on("clockOnAir", [this] {
        m_settingsArea->record().clockOnAir = !m_settingsArea->settings().clockOnAir;
        m_settingsArea->saveSettings();
        m_overlays->rebuildOverlay();
        m_onAir->refreshLiveWindow();
    });
    // The pointer is captured by value. It points to a string literal, which lasts for the whole
    // run, while the loop variable itself is gone when the key is pressed.
    for (const char *gfx : {"gfxTake", "gfxEffectOff", "gfxTitleOff", "gfxAllOff"})
        on(gfx, [this, gfx] { m_graphics->runGfxCommand(QLatin1String(gfx)); });
    // The subtitles panel belongs to the titles window, so it is missing whenever that window is.
    // The three subtitle commands copy this lookup and repeat it at each press.
    const auto subtitles = [this]() -> SubtitlesPanel * {
        return m_graphics->titlesWindow() ? m_graphics->titlesWindow()->subtitlesPanel() : nullptr;
    };
    on("subtitlesOnAir", [subtitles] {
        if (SubtitlesPanel *panel = subtitles())
            panel->setOnAir(!panel->isOnAir());
    });
    on("subtitleNext", [subtitles] {
        if (SubtitlesPanel *panel = subtitles())
            panel->next();
    });
    on("subtitleClear", [subtitles] {
        if (SubtitlesPanel *panel = subtitles())
            panel->clear();
    });
    on("storyNext", [this] {
        if (NewsroomWindow *newsroom = m_newsroomLink->newsroomWindow())
            newsroom->takeNext();
    });
    on("storyPrev", [this] {
        if (NewsroomWindow *newsroom = m_newsroomLink->newsroomWindow())
            newsroom->takePrevious();
    });
    on("slideNext", [this] { m_commandMenu->stepSlides(1); });
    on("slidePrev", [this] { m_commandMenu->stepSlides(-1); });
    on("introStop", [this] { m_engine->stopIntro(); });
    // "header" is the translation's disambiguation, not a text on screen. It has to match the one
    // used where the key is made, or a translated key might not be found.
    on("liveSettings", [this] { ShortcutsArea::clickIfEnabled(buttonNamed(m_header->widget(), tr("Live settings", "header"))); });
    on("recordSettings",
       [this] { ShortcutsArea::clickIfEnabled(buttonNamed(m_header->widget(), tr("Record settings", "header"))); });
    on("outputSettings", [this] { openToolWindow(m_outputs->outputWindow()); });
    on("sourcesWindow", [this] { openToolWindow(m_sourcesWindow); });
    // These texts must equal the labels on the control panel's keys: "gfxWindow" finds the key
    // that buildControlPanel() labels tr("GFX"). Changing a label in one place only breaks the
    // command without any compile error.
    const QList<QPair<const char *, QString>> panelKeys{{"titlesWindow", tr("Titles")},
                                                         {"introWindow", tr("Intro / Outro")},
                                                         {"calendarWindow", tr("Calendar")},
                                                         {"gfxWindow", tr("GFX")},
                                                         {"playlistWindow", tr("Playlist")},
                                                         {"tickerWindow", tr("Ticker")},
                                                         {"replayWindow", tr("Replay")}};
    // The text is copied into each action because the list ends with this method. The key is
    // searched for at the press, so it need not exist yet.
    for (const auto &[id, text] : panelKeys)
        on(id, [this, text] { ShortcutsArea::clickIfEnabled(buttonNamed(m_controlPanel, text)); });
    on("workspaceWindow", [this] {
        if (WorkspaceWindow *workspace = m_workspace->workspaceWindow())
            openToolWindow(workspace);
    });
    on("logoWindow", [this] {
        if (m_overlays->dialog())
            openToolWindow(m_overlays->dialog());
    });
    on("consoleWindow", [this] { openToolWindow(m_soundDesk->console()); });
    on("donationsWindow", [this] { openToolWindow(m_donations); });
}
