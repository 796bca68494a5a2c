#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QPushButton;
class QSettings;
class QTabBar;
class QWidget;

namespace editor {

// The sizes the standard layout gives its top row (Media, Source, Program,
// Inspector) in a window of that width; narrow windows count as 1200 wide.
QList<int> standardLayoutWidths(int windowWidth);

// The window's docks: the list of them, the fixed layouts (editing, colour,
// sound), the panels that fold in the right-hand column, presets mode, the
// menus that list panels, and the saved geometry and dock state.
class LayoutsArea
{
    Q_DECLARE_TR_FUNCTIONS(editor::LayoutsArea)
public:
    static constexpr int kStateVersion = 3;

    // Not owned: the window whose docks are laid out, and its settings.
    struct Services
    {
        QMainWindow *window = nullptr;
        QSettings *settings = nullptr;
    };
    // What the layouts need of the shell: the mixer's page mode and console
    // look (on only in the sound layout), leaving the
    // 3D page's switch, the colour nodes' refresh, the notice, and the page
    // (presets 0, transitions 1) of the effects library that presets mode shows.
    struct Host
    {
        std::function<void(bool)> mixerPageMode;
        std::function<void()> leaveThreeDSwitch;
        std::function<void()> refreshColourNodes;
        std::function<void(const QString &)> showStatus;
        std::function<int()> libraryPage;
        std::function<void(int)> setLibraryPage;
        std::function<void(bool)> mixerConsoleLook;
    };
    // The docks the fixed layouts place, made by the shell with makeDock.
    struct Docks
    {
        QDockWidget *media = nullptr;
        QDockWidget *transitions = nullptr;
        QDockWidget *source = nullptr;
        QDockWidget *effects = nullptr;
        QDockWidget *presets = nullptr;
        QDockWidget *threeD = nullptr;
        QDockWidget *colour = nullptr;
        QDockWidget *colourNodes = nullptr;
        QDockWidget *flex = nullptr;
        QDockWidget *mixer = nullptr;
        QDockWidget *multicam = nullptr;
        QDockWidget *program = nullptr;
        QDockWidget *inspector = nullptr;
        QDockWidget *review = nullptr;
        QDockWidget *rundown = nullptr;
        QDockWidget *graph = nullptr;
        QDockWidget *scopes = nullptr;
        QDockWidget *reference = nullptr;
        QDockWidget *quality = nullptr;
        QDockWidget *subtitles = nullptr;
        QDockWidget *assistant = nullptr;
        QDockWidget *timeline = nullptr;
    };

    LayoutsArea(Services services, Host host);

    // A dock of the window around the widget, in the list of docks.
    QDockWidget *makeDock(QWidget *widget, const QString &title, const QString &objectName);
    // Once every dock is made: the docks by role and the fold list.
    void setDocks(const Docks &docks, const QList<QDockWidget *> &foldList);
    // The header's presets and transitions switches, which follow presets mode.
    void setLibrarySwitches(QPushButton *presets, QPushButton *transitions);
    // Keeps a dock out of the list the layouts show and hide.
    void leaveOut(QDockWidget *dock) { m_dockList.removeOne(dock); }
    const QList<QDockWidget *> &dockList() const { return m_dockList; }
    QDockWidget *dock(const QString &objectName) const;
    const QList<QDockWidget *> &foldList() const { return m_foldList; }

    void editingLayout();
    void colourLayout();
    void soundLayout();
    // The dock mixer as a console (the sound layout) or plain (every other layout).
    void setMixerConsoleLook(bool on);
    void closeEveryWindow();
    void leavePresetsMode();
    bool isPresetsMode() const { return m_presetsMode; }
    // The library page is the presets mode seen from outside.
    bool libraryPageOpen() const { return isPresetsMode(); }
    void showLibraryPage(bool show, int page);
    void updateLibraryTitle();
    void foldPanels();
    void showPanel(QDockWidget *dock);
    void setPanelFolded(QDockWidget *dock, bool folded);
    void openDock(QDockWidget *dock);
    // A dock brought forward gets the width its content asks for (within a
    // third of the window), taken from the Program monitor beside it.
    void giveRoom(QDockWidget *dock);
    void floatTab(QTabBar *tabBar, int index);
    void restoreDockWidths(const QList<QDockWidget *> &docks, int programWidth, int otherWidth);
    void fillWindowsMenu(QMenu *menu);
    void fillPanelsMenu(QMenu *menu);
    // Shown and not behind another panel's tab.
    bool inFront(QDockWidget *dock) const;
    QAction *addPanelAction(QMenu *menu, QDockWidget *dock, const QString &text);
    // Saves the window's geometry and dock state (also done when the program quits).
    void saveLayout();

private:
    void applySizes(const QList<QDockWidget *> &wide, const QList<int> &widths, const QList<QDockWidget *> &tall,
                    const QList<int> &heights);
    void resetDockWidths();
    // The monitor row's height is remembered before a dock comes forward and
    // given back after (a dock shown, folded out, floated or closed takes its
    // room from its own dock area, never below the monitors' least height).
    void rememberMonitorRow();
    void keepMonitorRow();
    // The window's size as a layout begins, given back once it is set out.
    void keepWindowSize();

    Services m_services;
    Host m_host;
    Docks m_docks;
    QList<QDockWidget *> m_dockList;
    QList<QDockWidget *> m_foldList;
    QPushButton *m_presetsSwitch = nullptr;
    QPushButton *m_transitionsSwitch = nullptr;
    bool m_presetsMode = false;
    QByteArray m_presetsState;
    int m_savedTopLeft = 4;
    int m_savedBottomLeft = 8;
    int m_monitorHeight = 0;
    QSize m_keptSize;
};

} // namespace editor
