#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDockWidget;
class QMainWindow;
class QPushButton;

namespace editor {

class CommandsArea;
class EditorContext;
class LayoutsArea;
class MixerPage;
class MixerPanel;
class MonitorPanel;
class ThreeDPanel;
class UndoArea;

// The two workspaces that take over the window: the 3D page (its dock
// beside the program, the effect controls and the timeline, and the dock
// state to go back to) and the audio mixer page, a window of its own with
// the main window's transport keys; and the wiring every mixer shares.
class PagesArea : public QObject
{
    Q_OBJECT
public:
    // Not owned: the window whose docks the 3D page lays out, the areas it
    // uses, the panels and docks it shows (made by the shell) and the
    // header's 3D key.
    struct Services
    {
        QMainWindow *window = nullptr;
        UndoArea *undo = nullptr;
        LayoutsArea *layouts = nullptr;
        CommandsArea *commands = nullptr;
        ThreeDPanel *threeD = nullptr;
        MonitorPanel *program = nullptr;
        QDockWidget *threeDDock = nullptr;
        QDockWidget *programDock = nullptr;
        QDockWidget *effectsDock = nullptr;
        QDockWidget *timelineDock = nullptr;
        QPushButton *threeDKey = nullptr;
        std::shared_ptr<const EditorContext> context;
    };
    // What it needs of the shell: the timeline's selection and playhead,
    // notices, and the plug-in folders a mixer lists and adds.
    struct Host
    {
        std::function<QSet<int32_t>()> selection;
        std::function<qint64()> playhead;
        std::function<void(const QString &)> showStatus;
        std::function<QStringList()> vst3Folders;
        std::function<void(const QString &)> addVst3Folder;
    };

    PagesArea(Services services, Host host, QObject *parent = nullptr);

    void showThreeDPage(bool on);
    void setThreeDWorkspace(bool on) { showThreeDPage(on); }
    bool threeDDocksShown() const;
    // Whether the 3D workspace is on.
    bool threeDOn() const { return m_threeDMode; }
    // The 3D key let go when a fixed layout replaces the page.
    void leaveThreeDSwitch();
    void showMixerPage(int track, int bus);
    void openMixerPage(int track, int bus) { showMixerPage(track, bus); }
    QWidget *mixerPage() const;
    MixerPage *mixerPageWindow() const { return m_mixerPage; }
    // The open mixer page follows the project.
    void showProject();
    // A mixer's edits, measurement, live loudness and plug-in folders.
    void connectMixer(MixerPanel *panel);
    // The film's loudness behind a cancellable progress dialog, shown on
    // every mixer; with normalise the master is set towards the target with
    // a -1 dBTP ceiling. "The timeline is empty" for an empty sequence.
    void measureLoudness(bool normalise, double targetLufs);

private:
    Services m_services;
    Host m_host;
    MixerPage *m_mixerPage = nullptr;
    // Every connected mixer shows the film's measured loudness.
    QList<QPointer<MixerPanel>> m_mixers;
    bool m_threeDMode = false;
    QByteArray m_threeDState;
    bool m_headerToggleMode = false;
};

} // namespace editor
