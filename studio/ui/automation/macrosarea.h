#pragma once

#include "studio/ui/control/custompanels.h"
#include "studio/control/macro.h"
#include "studio/model/scene.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class ControlWindow;
class Database;
class GfxWindow;
class MacrosWindow;
class QAbstractButton;
class QJsonObject;
class QShortcut;
class QSlider;
class QWidget;
class SoundDeskArea;

// Driving the studio from outside the mouse: the control window's text
// actions (controllers, panels, the command port, tally; a value 0..127), the
// typed control commands macros are made of (an error text, empty on
// success), and the macros themselves: stored under "macros", their keys, the
// macros window and the set that runs.
class MacrosArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own; the window parents the macro keys
    // and the macros window.
    struct Services
    {
        Database *database = nullptr;
        SoundDeskArea *soundDesk = nullptr;
        QWidget *window = nullptr;
    };
    // What it needs of the studio: the scenes and the rundown's Preview row,
    // the command keys, the T-bar, the GFX window and the web remote's actions.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        std::function<void(int row)> setPreviewRow; // -1 leaves no scene in Preview
        std::function<void(int row)> cutToRow;
        std::function<const QHash<QString, QShortcut *> &()> commandShortcuts;
        std::function<const QHash<QString, QAbstractButton *> &()> commandButtons;
        std::function<QSlider *()> tbar;
        std::function<void(int value)> moveTbar;
        std::function<GfxWindow *()> gfxWindow;
        std::function<QString(const QString &action, const QJsonObject &request)> runRemoteAction;
        std::function<void(QWidget *)> openToolWindow;
        // The commands key panels offer, and the record-for-montage switch they may press.
        std::function<QList<CustomPanels::Action>()> panelActions;
        std::function<void()> editorRecording;
    };

    MacrosArea(Services services, Host host, QObject *parent = nullptr);

    // Makes the macros window and wires it to the stored list, the runner and
    // the macro keys; after the command keys, which macro keys skip.
    void build();
    // The macros window, made at start with the stored macros and kept hidden until opened.
    MacrosWindow *macrosWindow() const { return m_macrosWindow; }

    // The control window (controllers, cameras, tally, audio inputs and the
    // web remote's server), a tool window of the window; its actions run here.
    ControlWindow *makeControlWindow();
    ControlWindow *controlWindow() const { return m_controlWindow; }
    // The operator's panels of large keys, each key running one command.
    CustomPanels *makeCustomPanels();
    CustomPanels *customPanels() const { return m_customPanels; }
    // A key panel's action: "preview:<row>", "air:<row>", "editorRec" or a command of the command keys.
    void runPanelAction(const QString &action);

    void runControlAction(const QString &action, int value);
    QString runControlCommand(const MacroStep &step, int generation);
    QList<Macro> macros() const;
    void runMacro(int index);
    void stopMacros();
    // The macro at position left the list: later running macros move down with it.
    void macroRemoved(int position);
    // Older macros named a camera's channel by its full address, key and
    // passphrase included: they are stored again by its public id.
    void maskStoredChannels();
    // Stores the whole macro list under "macros" and makes their keys again.
    void saveMacros(const QList<Macro> &macros);
    // One shortcut per stored macro that has a key; again whenever the macros change.
    void rebuildMacroShortcuts();
    int macroGeneration() const { return m_macroGeneration; }
    const QSet<int> &runningMacros() const { return m_runningMacros; }
    bool tbarReversed() const { return m_tbarReversed; }

    // What a macro step can choose from: scenes in rundown order, the commands
    // outside "Windows" (without "live"), the mixer's channels and the mixer
    // snapshots as (id, shown name), and every key already in use (portable
    // text) with what it does, so a macro key can be refused.
    struct MacroChoices
    {
        QStringList scenes;
        QList<QPair<QString, QString>> commands;
        QList<QPair<QString, QString>> channels;
        QList<QPair<QString, QString>> snapshots;
        QMap<QString, QString> keys;
    };
    MacroChoices macroChoices() const;

signals:
    // A macro started (true) or ended or was stopped (false), for the macros window.
    void macroRunning(int index, bool running);
    // A "vcam." control action, for the virtual camera window.
    void virtualCameraAction(const QString &action, int value);

private:
    Services m_services;
    Host m_host;
    MacrosWindow *m_macrosWindow = nullptr;
    ControlWindow *m_controlWindow = nullptr;
    CustomPanels *m_customPanels = nullptr;
    bool m_tbarReversed = false;
    int m_macroGeneration = 0;
    QSet<int> m_runningMacros;
    // Each run's macro position by run number, so a run ends on its macro after a deletion.
    QHash<int, int> m_runs;
    int m_nextRun = 0;
    QList<QShortcut *> m_macroShortcuts;
};
