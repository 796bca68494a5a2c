// The studio's commands as window-wide shortcuts: each command owns one
// shortcut, and every other part of the studio runs a command by firing it.
#include "studio/ui/mainwindow.h"
#include "studio/ui/overlaysarea.h"
#include "studio/ui/headerarea.h"
#include "studio/ui/transitionsarea.h"

#include "studio/audience/donationswindow.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocommands.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/ui/audioconsole.h"
#include "studio/ui/graphicsarea.h"
#include "studio/ui/outputswindow.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include <QAbstractButton>
#include <QCursor>
#include <QMenu>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace {

// A key press on an enabled button clicks it (a checkable one toggles); a disabled one ignores it.
void clickIfEnabled(QAbstractButton *button)
{
    if (button && button->isEnabled())
        button->click();
}

// The control panel's and the header's keys are found by their text.
QAbstractButton *buttonNamed(const QWidget *within, const QString &text)
{
    if (!within)
        return nullptr;
    // The text must match exactly, so callers pass the translated caption the button was made
    // with. The first match wins, and a caption that is not found gives null, which clickIfEnabled
    // accepts.
    for (QAbstractButton *b : within->findChildren<QAbstractButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

// Steps from the current row and wraps at both ends; -1 comes back only when there are no scenes.
int MainWindow::steppedPreviewRow(int step) const
{
    const int count = int(m_sceneState->scenes().size());
    if (count == 0)
        return -1;
    // No current row counts as the first one, so a step forward from there lands on the second
    // scene.
    const int preview = std::max(m_rundown->currentRow(), 0);
    // The remainder of a negative number is negative in C++, hence the added count. With 5 scenes,
    // row 0 and step -1 give -1, then 4; row 4 and step 1 give 5, then 0.
    return ((preview + step) % count + count) % count;
}

// Works in three stages that depend on each other: a shortcut without a key for each command, then
// the actions connected to those shortcuts, and last the keys themselves through applyShortcuts.
void MainWindow::buildShortcuts()
{
    for (const StudioCommand &c : studioCommands()) {
        auto *shortcut = new QShortcut(this);
        shortcut->setContext(Qt::WindowShortcut);
        m_commandShortcuts.insert(QLatin1String(c.id), shortcut);
    }

    // An index past the end, or a widget that is no button, gives null, and the loop below then
    // leaves that command without a button. The order of the take keys has to match the ids listed
    // here, from cut to stinger2.
    const auto key = [this](int i) { return qobject_cast<QAbstractButton *>(m_transitions->takeKeys().value(i)); };
    const std::pair<const char *, QAbstractButton *> buttons[] = {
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
    };
    for (const auto &[id, button] : buttons) {
        if (!button)
            continue;
        m_commandButtons.insert(QLatin1String(id), button);
        // The button is the receiver, so the connection ends with it and the lambda cannot run on
        // a deleted button.
        if (QShortcut *shortcut = m_commandShortcuts.value(QLatin1String(id)))
            connect(shortcut, &QShortcut::activated, button, [button] { clickIfEnabled(button); });
    }

    // The commands that do more than click a key. A command whose window is
    // not built does nothing.
    const auto on = [this](const char *id, auto action) {
        // The id must be one of studioCommands(); an unknown one gives a null sender, for which Qt
        // makes no connection and only prints a warning.
        connect(m_commandShortcuts.value(QLatin1String(id)), &QShortcut::activated, this, action);
    };
    on("previewNext", [this] {
        if (const int row = steppedPreviewRow(1); row >= 0)
            m_sceneState->selectRow(row);
    });
    on("previewPrev", [this] {
        if (const int row = steppedPreviewRow(-1); row >= 0)
            m_sceneState->selectRow(row);
    });
    on("tickerOnAir", [this] {
        // The new state is the opposite of what the source shows now, not of a flag kept here, so
        // the key stays right after the ticker was switched some other way. The title, strap, QR
        // and subtitle commands work alike.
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
    on("clockOnAir", [this] {
        // The record is changed in place first, because the save, the overlay and the live window
        // that follow all work from the settings and would otherwise still get the old value.
        m_settingsArea->record().clockOnAir = !m_settingsArea->settings().clockOnAir;
        m_settingsArea->saveSettings();
        m_overlays->rebuildOverlay();
        if (m_liveWindow)
            m_liveWindow->setSettings(m_settingsArea->settings());
    });
    // Each lambda keeps its own copy of the pointer, which stays valid because string literals
    // live as long as the program.
    for (const char *gfx : {"gfxTake", "gfxEffectOff", "gfxTitleOff", "gfxAllOff"})
        on(gfx, [this, gfx] { m_graphics->runGfxCommand(QLatin1String(gfx)); });
    // The panel is asked for at each key press rather than once here, so the commands also work
    // when the titles window appears later.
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
        if (m_newsroomWindow)
            m_newsroomWindow->takeNext();
    });
    on("storyPrev", [this] {
        if (m_newsroomWindow)
            m_newsroomWindow->takePrevious();
    });
    on("slideNext", [this] { stepSlides(1); });
    on("slidePrev", [this] { stepSlides(-1); });
    on("introStop", [this] { m_engine->stopIntro(); });
    on("liveSettings", [this] { clickIfEnabled(buttonNamed(m_header->widget(), tr("Live settings"))); });
    on("recordSettings",
       [this] { clickIfEnabled(buttonNamed(m_header->widget(), tr("Record settings"))); });
    on("outputSettings", [this] { openToolWindow(m_outputWindow); });
    on("sourcesWindow", [this] { openToolWindow(m_sourcesWindow); });
    const QList<QPair<const char *, QString>> panelKeys{{"titlesWindow", tr("Titles")},
                                                         {"introWindow", tr("Intro / Outro")},
                                                         {"calendarWindow", tr("Calendar")},
                                                         {"gfxWindow", tr("GFX")},
                                                         {"playlistWindow", tr("Playlist")},
                                                         {"tickerWindow", tr("Ticker")},
                                                         {"replayWindow", tr("Replay")}};
    // The button is searched for by its caption at the moment of the key press, so a missing or
    // disabled one simply makes the command do nothing.
    for (const auto &[id, text] : panelKeys)
        on(id, [this, text] { clickIfEnabled(buttonNamed(m_controlPanel, text)); });
    on("workspaceWindow", [this] {
        if (WorkspaceWindow *workspace = m_workspace->workspaceWindow())
            openToolWindow(workspace);
    });
    on("logoWindow", [this] {
        if (m_overlays->dialog())
            openToolWindow(m_overlays->dialog());
    });
    on("consoleWindow", [this] { openToolWindow(m_console); });
    on("donationsWindow", [this] { openToolWindow(m_donations); });

    // The scene keys: 1-9 into Preview, Ctrl+1-9 on air at once.
    for (int n = 1; n <= 9; ++n) {
        // The scene keys are not entered in m_commandShortcuts, so applyShortcuts does not touch
        // them and runCommand does not find them there; it has its own row commands instead.
        auto *preview = new QShortcut(QKeySequence(QString::number(n), QKeySequence::NativeText), this);
        connect(preview, &QShortcut::activated, this, [this, n] {
            if (m_rundown->count() >= n)
                m_sceneState->selectRow(n - 1);
        });
        auto *air = new QShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(n), QKeySequence::NativeText), this);
        connect(air, &QShortcut::activated, this, [this, n] { m_sceneState->cutToRow(n - 1); });
    }
    // Has to come last, since applyShortcuts expects a shortcut to exist for each command.
    applyShortcuts();
}

// Sets the key of every command anew from the current settings, so it can be called again after
// the user changes them; the connections stay as buildShortcuts made them.
void MainWindow::applyShortcuts()
{
    for (const StudioCommand &c : studioCommands()) {
        const QString id = QLatin1String(c.id);
        const auto user = m_settingsArea->settings().shortcuts.constFind(id);
        // A stored empty key means the user took the key away.
        const QString key =
            user != m_settingsArea->settings().shortcuts.constEnd() ? *user : QString::fromLatin1(c.defaultKey);
        m_commandShortcuts.value(id)->setKey(QKeySequence(key, QKeySequence::NativeText));
    }
}

// The result says whether the id was understood, not whether anything happened. With 3 scenes,
// "preview:99" does nothing and returns true, while "preview:x" returns false.
bool MainWindow::runCommand(const QString &id)
{
    bool isRow = false;
    if (id.startsWith(QLatin1String("preview:"))) {
        // Rows count from zero here, unlike the number keys: "preview:0" selects the scene that
        // key 1 selects. The 8 is the length of the prefix.
        const int row = id.mid(8).toInt(&isRow);
        if (isRow && row >= 0 && row < m_sceneState->scenes().size())
            m_sceneState->selectRow(row);
        return isRow;
    }
    if (id.startsWith(QLatin1String("air:"))) {
        const int row = id.mid(4).toInt(&isRow);
        if (isRow && row >= 0 && row < m_sceneState->scenes().size())
            m_sceneState->cutToRow(row);
        return isRow;
    }
    // One command both ends and begins: it stops a running montage recording, else opens the menu
    // at the mouse pointer. It counts as handled even when there is no menu.
    if (id == QLatin1String("editorRec")) {
        if (m_recordings->jobRunning(RecordingsArea::OutputJob::Montage))
            m_recordings->stopMontageRecording(true);
        else if (QMenu *menu = montageMenu())
            menu->popup(QCursor::pos());
        return true;
    }
    QShortcut *shortcut = m_commandShortcuts.value(id);
    if (!shortcut)
        return false;
    // Firing the signal runs the same connections as a key press, so a command works even when the
    // user took its key away. A disabled button still ignores it, and the result is true all the
    // same.
    emit shortcut->activated();
    return true;
}
