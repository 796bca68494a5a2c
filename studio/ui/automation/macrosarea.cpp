// Driving the studio from outside the mouse: the control window's text
// actions (controllers, panels, the command port, tally), the typed control
// commands macros are made of, and running and stopping macros.
#include "studio/ui/automation/macrosarea.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/shell/mainwindow_p.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/ui/control/custompanels.h"
#include "studio/ui/automation/macroswindow.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxsections.h"
#include "studio/model/studiocommands.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/sound/sounddeskarea.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QShortcut>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace mainwindow;

namespace {

// Full travel of a lever or fader as runControlAction() receives it; 0 is the other end.
constexpr int kLeverMax = 127;
// Puts the end of a macro a little after its last step or glide, so it is not reported finished
// while that step is still due.
constexpr int kMacroEndSlackMs = 60;

// The number after the prefix; a word that is not a number reads as 0.
int numberAfter(const QString &action, qsizetype prefixLength)
{
    return action.mid(prefixLength).toInt();
}

} // namespace

MacrosArea::MacrosArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

// The main window is the parent of the new window, and its text actions all go through
// runControlAction().
ControlWindow *MacrosArea::makeControlWindow()
{
    m_controlWindow = new ControlWindow(m_services.database, m_services.window);
    connect(m_controlWindow, &ControlWindow::actionTriggered, this, &MacrosArea::runControlAction);
    return m_controlWindow;
}

// The panels reach storage and the studio only through the callbacks set here. Without a database
// they load an empty text and saving does nothing.
CustomPanels *MacrosArea::makeCustomPanels()
{
    m_customPanels = new CustomPanels(m_services.window);
    const QString stored = QStringLiteral("ui/panels");
    m_customPanels->loader = [this, stored] {
        return m_services.database ? m_services.database->setting(stored, QString()).toString() : QString();
    };
    m_customPanels->saver = [this, stored](const QString &text) {
        if (m_services.database)
            m_services.database->setSetting(stored, text);
    };
    m_customPanels->runner = [this](const QString &action) { runPanelAction(action); };
    if (m_host.panelActions)
        m_customPanels->actions = m_host.panelActions;
    return m_customPanels;
}

// Rows count from 0 here, so "preview:2" is the third scene, whereas the "scene.preview." actions
// of runControlAction() count from 1.
void MacrosArea::runPanelAction(const QString &action)
{
    // A scene position into Preview or on air, else the command's own key.
    const auto row = [&action](int from, bool *ok) { return action.mid(from).toInt(ok); };
    bool ok = false;
    if (action.startsWith(QLatin1String("preview:"))) {
        const int n = row(8, &ok);
        // A word that is not a number, or a row outside the scene list, is dropped. The return
        // keeps it from being looked up as a command.
        if (ok && n >= 0 && n < m_host.scenes().size())
            m_host.setPreviewRow(n);
        return;
    }
    if (action.startsWith(QLatin1String("air:"))) {
        const int n = row(4, &ok);
        if (ok && n >= 0 && n < m_host.scenes().size())
            m_host.cutToRow(n);
        return;
    }
    if (action == QLatin1String("editorRec")) {
        if (m_host.editorRecording)
            m_host.editorRecording();
        return;
    }
    // Emitting the signal runs whatever is connected to the key, as if it had been pressed. An
    // unknown action finds no shortcut and does nothing.
    if (QShortcut *shortcut = m_host.commandShortcuts().value(action))
        emit shortcut->activated();
}

// The prefixes are tried in turn and each branch returns, so only an action that matches none of
// them is looked up among the command buttons and keys.
void MacrosArea::runControlAction(const QString &action, int value)
{
    if (action == QLatin1String("tbar")) {
        QSlider *tbar = m_host.tbar();
        if (!tbar || !tbar->isEnabled())
            return;
        // Multiplying before dividing keeps the ends exact: 127 gives kTbarMax, or 0 when
        // reversed, and 0 gives the opposite end.
        const int p = ((m_tbarReversed ? kLeverMax - value : value) * kTbarMax) / kLeverMax;
        {
            // The slider only has to show the position; with its signals blocked, the move is
            // carried out once, by moveTbar() below.
            const QSignalBlocker quiet(tbar);
            tbar->setValue(p);
        }
        // After a full pull the lever rests at 127. Reversed, that position reads as 0, so the
        // next transition starts from where the hand already is.
        if (p >= kTbarMax)
            m_tbarReversed = !m_tbarReversed; // the next pull comes from the other end
        m_host.moveTbar(p);
        return;
    }
    if (action == QLatin1String("fader.master") || action == QLatin1String("fader.microphone")) {
        // Drops "fader." and leaves the channel key, "master" or "microphone".
        const QString key = action.mid(6);
        // The travel is linear in dB: 0 gives kFaderMinDb and 127 gives kFaderMaxDb. The mute
        // state is read back and passed on, so moving a fader does not unmute the channel.
        m_services.soundDesk->setChannelGain(key, double(value) * (kFaderMaxDb - kFaderMinDb) / kLeverMax + kFaderMinDb,
                                             m_services.soundDesk->channelGains().value(key).muted);
        return;
    }
    if (action.startsWith(QLatin1String("vcam."))) {
        emit virtualCameraAction(action, value); // the virtual camera window carries it out
        return;
    }
    if (action.startsWith(QLatin1String("macro."))) {
        // A value of 0 does not start anything. Macros count from 1 in the action, so "macro.1" is
        // index 0; "macro.x" reads as 0 and becomes -1, which runMacro() ignores.
        if (value > 0)
            runMacro(numberAfter(action, 6) - 1);
        return;
    }
    if (action.startsWith(QLatin1String("scene.preview."))) {
        const int n = numberAfter(action, 14);
        if (n <= int(m_host.scenes().size()))
            m_host.setPreviewRow(n - 1); // 0 or less leaves no scene in Preview
        return;
    }
    if (action.startsWith(QLatin1String("scene.program."))) {
        const int n = numberAfter(action, 14);
        // The action counts scenes from 1 and rows count from 0, so "scene.program.3" cuts to row
        // 2. A number past the last scene is ignored.
        if (n <= int(m_host.scenes().size()))
            m_host.cutToRow(n - 1);
        return;
    }
    // The button comes first because its enabled state tells whether the command is possible now;
    // a disabled one swallows the action.
    if (QAbstractButton *button = m_host.commandButtons().value(action)) {
        if (button->isEnabled())
            button->click();
        return;
    }
    // A command without a button runs through its key, as the remote's keys do.
    if (QShortcut *shortcut = m_host.commandShortcuts().value(action); shortcut && studioCommandIds().contains(action))
        emit shortcut->activated();
}

// Carries out one macro step. An empty result means it was done, otherwise the text is the reason,
// which runMacro() logs before the macro goes on. The generation is only handed to a fader glide.
QString MacrosArea::runControlCommand(const MacroStep &step, int generation)
{
    // Compares names exactly and takes the first match, so of two scenes with one name the upper
    // is used.
    const auto rowNamed = [this](const QString &name) {
        const QList<Scene> &scenes = m_host.scenes();
        for (qsizetype i = 0; i < scenes.size(); ++i)
            if (scenes[i].name == name)
                return int(i);
        return -1;
    };
    switch (MacroStepKind(step.kind)) {
    case MacroStepKind::SceneToPreview:
    case MacroStepKind::SceneOnAir: {
        const int row = rowNamed(step.text);
        if (row < 0)
            return QStringLiteral("no scene named %1").arg(step.text);
        if (MacroStepKind(step.kind) == MacroStepKind::SceneToPreview)
            m_host.setPreviewRow(row);
        else
            m_host.cutToRow(row);
        return {};
    }
    case MacroStepKind::PressKey: {
        QShortcut *shortcut = m_host.commandShortcuts().value(step.text);
        // "live" is refused here even though it may have a shortcut, so a stored macro cannot
        // press it. macroChoices() leaves it out of the list in the same way.
        if (!shortcut || !studioCommandIds().contains(step.text) || step.text == QLatin1String("live"))
            return QStringLiteral("unknown key %1").arg(step.text);
        emit shortcut->activated();
        return {};
    }
    case MacroStepKind::GfxOnAir: {
        const int type = int(step.value);
        GfxWindow *gfx = m_host.gfxWindow();
        // A type is accepted only if the section computed for it really lists it, which rejects
        // numbers that belong to no graphic.
        if (!gfx || !gfxTypesOfSection(gfxSectionOf(type)).contains(type))
            return QStringLiteral("unknown graphic %1").arg(type);
        gfx->takeItem(type);
        return {};
    }
    case MacroStepKind::GfxOff: {
        GfxWindow *gfx = m_host.gfxWindow();
        if (!gfx)
            return QStringLiteral("no GFX");
        // A negative value clears all graphics; 0 and above name a single type.
        if (step.value < 0)
            gfx->allOff();
        else
            gfx->takeOff(int(step.value));
        return {};
    }
    case MacroStepKind::Fader: {
        // The step stores a channel's public id, so the real mixer key is looked up when the step
        // runs. A channel that is not found fails the step.
        const QString key = mixerChannelNamed(m_services.soundDesk->recordingChannels(), step.text);
        if (key.isEmpty())
            return QStringLiteral("no mixer channel %1").arg(step.text);
        // Stored values can lie outside the fader's range, so both the jump and the glide aim at
        // the clamped level.
        const double target = std::clamp(step.value, kFaderMinDb, kFaderMaxDb);
        if (step.seconds <= 0) {
            m_services.soundDesk->setChannelGain(key, target, m_services.soundDesk->channelGains().value(key).muted);
            return {};
        }
        // The glide takes milliseconds: a step of 1.5 seconds passes 1500. The call does not hold
        // up the steps that follow.
        m_services.soundDesk->glideChannel(key, target, step.seconds * 1000, generation);
        return {};
    }
    // Above 0 mutes and anything else unmutes. The reply of the remote action is returned as this
    // step's result.
    case MacroStepKind::Mute:
        return m_host.runRemoteAction(QStringLiteral("mute"),
                                      {{QStringLiteral("key"), step.text}, {QStringLiteral("on"), step.value > 0}});
    case MacroStepKind::Snapshot:
        return m_host.runRemoteAction(QStringLiteral("snapshot"), {{QStringLiteral("name"), step.text}});
    }
    // Reached when the stored kind matches none of the cases.
    return QStringLiteral("unknown step");
}

// Reads the list from the database on every call. A macro's position in it is the index used for
// running, stopping and shortcuts. Missing or unreadable text gives an empty list.
QList<Macro> MacrosArea::macros() const
{
    QList<Macro> list;
    const QJsonArray stored =
        QJsonDocument::fromJson(m_services.database->setting(QStringLiteral("macros"), QString()).toString().toUtf8())
            .array();
    for (const QJsonValue &v : stored)
        list.append(macroFromJson(v.toObject()));
    return list;
}

// Sets a timer for every step at the start instead of chaining them. A macro that is already
// running is not started a second time, but different macros may overlap.
void MacrosArea::runMacro(int index)
{
    const QList<Macro> all = macros();
    if (index < 0 || index >= all.size() || m_runningMacros.contains(index))
        return;
    const Macro macro = all[index]; // later edits do not change this run
    m_runningMacros.insert(index);
    // The run number stays fixed while the macro's index may shift through macroRemoved(), so the
    // end timer looks up the index by run.
    const int run = m_nextRun++;
    m_runs.insert(run, index);
    emit macroRunning(index, true);
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("Macro: %1").arg(macro.name));
    // Each timer keeps this value, and stopMacros() raises the counter, so timers still waiting
    // find a mismatch and do nothing.
    const int generation = m_macroGeneration;
    int at = 0;
    int end = 0;
    for (const MacroStep &step : macro.steps) {
        // Waits add up: steps with waits of 0, 500 and 200 ms fire at 0, 500 and 700.
        at += step.waitMs;
        const int glide = MacroStepKind(step.kind) == MacroStepKind::Fader ? int(step.seconds * 1000) : 0;
        // A glide extends the macro's end but not the next step's start. A 2 second glide begun at
        // 500, with the last step at 700, ends at 2500, and the macro is reported finished at
        // 2560.
        end = std::max(end, at + glide);
        // The step and name are captured by value, since the local macro is gone when the timer
        // fires. With this object as context, the timer dies with it.
        QTimer::singleShot(at, Qt::PreciseTimer, this, [this, step, generation, name = macro.name] {
            if (generation != m_macroGeneration)
                return;
            const QString error = runControlCommand(step, generation);
            if (!error.isEmpty())
                logEvent(LogLevel::Warning, QStringLiteral("studio"), QStringLiteral("Macro %1: %2").arg(name, error));
        });
    }
    QTimer::singleShot(std::max(at, end) + kMacroEndSlackMs, this, [this, run, generation] {
        if (generation != m_macroGeneration || !m_runs.contains(run))
            return;
        // The index as it is now, after any removals during the run, so the signal names the right
        // position.
        const int now = m_runs.take(run);
        m_runningMacros.remove(now);
        emit macroRunning(now, false);
    });
}

// Steps already carried out stay as they are; only those still waiting are dropped. A macro
// started afterwards gets the new generation and runs normally.
void MacrosArea::stopMacros()
{
    ++m_macroGeneration;
    m_runs.clear();
    // The set is emptied before the signals go out, so a receiver that asks or starts a macro
    // again finds none marked as running.
    const QSet<int> running = std::exchange(m_runningMacros, {});
    for (int index : running)
        emit macroRunning(index, false);
    if (!running.isEmpty())
        logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("Macros stopped"));
}

// Macros after the removed one move up a place: with position 1 removed, a run of index 3 becomes
// index 2. The set is then rebuilt from the runs, which keeps the two in agreement.
void MacrosArea::macroRemoved(int position)
{
    m_runningMacros.clear();
    for (auto it = m_runs.begin(); it != m_runs.end(); ++it) {
        if (it.value() > position)
            --it.value();
        m_runningMacros.insert(it.value());
    }
}

// Replaces the whole stored list. The shortcuts follow, because both the keys and the positions
// they point to may have changed.
void MacrosArea::saveMacros(const QList<Macro> &list)
{
    QJsonArray stored;
    for (const Macro &m : list)
        stored.append(macroToJson(m));
    m_services.database->setSetting(QStringLiteral("macros"), QJsonDocument(stored).toJson(QJsonDocument::Compact));
    rebuildMacroShortcuts();
}

// Gathers what a macro step can refer to, together with the keys already in use, from the studio's
// present state.
MacrosArea::MacroChoices MacrosArea::macroChoices() const
{
    MacroChoices choices;
    for (const Scene &scene : m_host.scenes())
        choices.scenes << scene.name;
    const QStringList pressable = studioCommandIds();
    for (const StudioCommand &c : studioCommands()) {
        const QString id = QLatin1String(c.id);
        const QString label = QCoreApplication::translate("StudioCommand", c.label);
        // The same rule runControlCommand() applies, so a key offered here is also accepted when
        // the step runs. The key table below still includes the commands left out.
        if (pressable.contains(id) && id != QLatin1String("live"))
            choices.commands.append({id, label});
        // The key in use: the user's when set, else the table's.
        if (const QShortcut *shortcut = m_host.commandShortcuts().value(id); shortcut && !shortcut->key().isEmpty())
            choices.keys.insert(shortcut->key().toString(QKeySequence::PortableText), label);
    }
    for (const SoundDeskArea::MixerChannel &c : m_services.soundDesk->mixerChannels())
        choices.channels.append({publicCaptureId(c.key), c.name}); // stored with the macro
    // A snapshot is known by its name alone, so the name is both the stored value and the label.
    for (const QJsonValue &name : m_services.soundDesk->snapshotList())
        choices.snapshots.append({name.toString(), name.toString()});
    // These keys are entered by hand beside the command table: 3 puts scene 3 into Preview and
    // Ctrl+3 puts it on air.
    for (int n = 1; n <= 9; ++n) {
        choices.keys.insert(QString::number(n), tr("Scene %1 to Preview").arg(n));
        choices.keys.insert(QStringLiteral("Ctrl+%1").arg(n), tr("Scene %1 on air").arg(n));
    }
    choices.keys.insert(QStringLiteral("F1"), tr("Information"));
    return choices;
}

// Starts from nothing each time. Keys in use are skipped because Qt treats two active shortcuts
// with one key as ambiguous and then activates neither in the usual way.
void MacrosArea::rebuildMacroShortcuts()
{
    qDeleteAll(m_macroShortcuts);
    m_macroShortcuts.clear();
    // A command always keeps its key, and of two macros with one key the earlier answers.
    QSet<QString> taken;
    for (const QShortcut *command : m_host.commandShortcuts())
        if (!command->key().isEmpty())
            taken.insert(command->key().toString(QKeySequence::PortableText));
    const QList<Macro> all = macros();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QKeySequence key = QKeySequence::fromString(all[i].key, QKeySequence::PortableText);
        // Going through QKeySequence gives one spelling for a key, so "ctrl+m" and "Ctrl+M" are
        // recognised as the same.
        const QString text = key.toString(QKeySequence::PortableText);
        if (key.isEmpty() || taken.contains(text))
            continue;
        taken.insert(text);
        auto *shortcut = new QShortcut(key, m_services.window);
        shortcut->setContext(Qt::WindowShortcut);
        // The shortcut remembers a position, not a macro, so it is right only until the list
        // changes; saveMacros() rebuilds for that reason.
        connect(shortcut, &QShortcut::activated, this, [this, i] { runMacro(int(i)); });
        m_macroShortcuts.append(shortcut);
    }
}

// Replaces channel names in stored fader and mute steps by their public ids. The text of other
// steps, such as scene names and keys, is left alone.
void MacrosArea::maskStoredChannels()
{
    QList<Macro> list = macros();
    bool masked = false;
    for (Macro &m : list)
        for (MacroStep &step : m.steps)
            if (const auto kind = MacroStepKind(step.kind); kind == MacroStepKind::Fader || kind == MacroStepKind::Mute)
                if (const QString shown = publicCaptureId(step.text); shown != step.text) {
                    step.text = shown;
                    masked = true;
                }
    // Nothing is written when every step already has its public id, which is the case on later
    // starts.
    if (masked)
        saveMacros(list);
}

// Stored channels are masked first, so the list given to the window already holds public ids.
void MacrosArea::build()
{
    maskStoredChannels();
    m_macrosWindow = new MacrosWindow(m_services.window);
    // Called when the window wants its choices, so they reflect the scenes, channels and keys of
    // that moment.
    m_macrosWindow->choiceSource = [this] {
        const MacroChoices mine = macroChoices();
        MacrosWindow::Choices choices;
        for (const QString &name : mine.scenes)
            choices.scenes.append({name, name});
        choices.keys = mine.commands;
        choices.channels = mine.channels;
        choices.snapshots = mine.snapshots;
        choices.takenKeys = mine.keys;
        return choices;
    };
    // Filled before the connections below, so nothing emitted while loading is saved back.
    m_macrosWindow->setScenes(macros());
    connect(m_macrosWindow, &MacrosWindow::macroRemoved, this, &MacrosArea::macroRemoved);
    connect(m_macrosWindow, &MacrosWindow::changed, this, [this] { saveMacros(m_macrosWindow->macros()); });
    connect(m_macrosWindow, &MacrosWindow::runRequested, this, &MacrosArea::runMacro);
    connect(m_macrosWindow, &MacrosWindow::stopRequested, this, &MacrosArea::stopMacros);
    // Closes the loop: the window asks for a run and learns from this signal when it starts and
    // ends, also for runs begun by a key or a controller.
    connect(this, &MacrosArea::macroRunning, m_macrosWindow, &MacrosWindow::setRunning);
    if (QShortcut *open = m_host.commandShortcuts().value(QStringLiteral("macrosWindow")))
        connect(open, &QShortcut::activated, this, [this] { m_host.openToolWindow(m_macrosWindow); });
    // Needed even after the masking above, which rebuilds the shortcuts only if it had something
    // to save.
    rebuildMacroShortcuts();
}
