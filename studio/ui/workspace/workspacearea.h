#pragma once

#include "studio/diagnostics/resourcesampler.h"
#include "studio/model/scene.h"
#include "studio/workspace/workspacestudio.h"

#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class AudienceHub;
class BrowserControlWindow;
class CaptureHub;
class DataHub;
class Database;
class ExtraScreenWindow;
class LiveEngine;
class Newsroom;
class QMenu;
class QPoint;
class QPushButton;
class QSplitter;
class QToolButton;
class QTimer;
class QWidget;
class RemoteServer;
class SceneGrid;
class StudioContext;
class TickerWindow;
class UnattendedCommands;
class WorkspaceWindow;

// The main window's arrangement: where each section stands (at home, in a
// frame window of its own, on Screen 3 or in the workspace window), the
// window layouts and their menus, the extra screens with Screen 2's scene
// grid, the workspace window and what it reads of the studio, and the
// ticker's page on Screen 3.
class WorkspaceArea : public QObject
{
    Q_OBJECT
public:
    enum class SectionPlace { Home, Frame, Screen3, Workspace };
    // A placeable section; a tool window has no home splitter: its own window is its home.
    struct Section
    {
        QString name;
        QString title;
        QWidget *widget = nullptr;
        QSplitter *home = nullptr;
        QWidget *frame = nullptr;
        SectionPlace place = SectionPlace::Home;
    };

    // The figures of the broadcast dashboard that the other areas keep.
    struct StudioFigures
    {
        bool live = false;
        bool airClockRunning = false;
        QString airTime;
        qint64 sentFps = 0;
        qint64 sentKbps = 0;
        qint64 droppedFrames = 0;
        int fps = 0; // the broadcast's frame rate
        bool recording = false;
        qint64 recordingMs = 0;
        bool outputScreenShown = false;
        ResourceUsage resources; // the header's last sample
        QString recordFolder;    // empty: the default folder
        QHash<QString, float> levels;
        QHash<QString, QString> channelNames; // the mixer's name of each meter key
    };

    // What the area uses and does not own.
    struct Services
    {
        QWidget *window = nullptr; // parents the frames and menus; its size and keys go into the reports
        Database *database = nullptr;
        LiveEngine *engine = nullptr;
        CaptureHub *hub = nullptr;
        const StudioContext *context = nullptr; // the clock the dashboard shows
    };
    // The shell's panels and splitters, made by its layout code.
    struct Panels
    {
        QWidget *bankStrip = nullptr;
        QWidget *monitors = nullptr;
        QWidget *keysRows = nullptr;
        QWidget *scenesPanel = nullptr;
        QWidget *mixerContainer = nullptr;
        QWidget *controlPanel = nullptr;
        QWidget *sceneKeysPanel = nullptr; // its name stands for the keys row in the screens report
        QWidget *programMonitor = nullptr;
        QWidget *previewMonitor = nullptr;
        QSplitter *sections = nullptr;
        QSplitter *work = nullptr;
        QSplitter *inner = nullptr;
        QSplitter *bottom = nullptr;
        QSplitter *keysRowDivider = nullptr;
    };
    // What the area needs of the shell and the other areas.
    struct Host
    {
        std::function<const QList<QSplitter *> &()> splitters;
        std::function<QSplitter *(const QString &name)> splitter;
        std::function<bool()> rundownRisen;
        // The page of the Program and Preview rows' stack (0 the rows), -1 without it.
        std::function<int()> sceneRowsPage;
        std::function<void(bool rise)> showSceneRows;
        std::function<void(bool on)> setSceneRows;
        std::function<void(bool tiles)> setRundownGrid;
        std::function<void(QWidget *section, bool hidden)> setSectionHidden;
        std::function<void()> updateLowerSplitter;
        // Null without a ticker window.
        std::function<TickerWindow *()> tickerWindow;
        std::function<void(QWidget *window)> openToolWindow;
        std::function<bool()> windowClosing;
        std::function<void()> requestSave;
        std::function<bool(const QString &title, QString *text)> askName;
        std::function<void(QMenu *menu)> addStudioMenus;
        // The editor program, and the folder its films arrive in (false without the link).
        std::function<void()> openEditorProgram;
        std::function<bool()> hasMontageFolder;
        std::function<void()> openMontageFolder;
        std::function<void(int row)> previewRow;
        std::function<void(int row)> cutToRow;
        // The scenes, and those on Program and in Preview (null without one).
        std::function<const QList<Scene> &()> scenes;
        std::function<const Scene *()> programScene;
        std::function<const Scene *()> selectedScene;
        // What the workspace window's panels read of the studio.
        std::function<void()> refreshInputs;
        std::function<StudioFigures()> figures;
        std::function<const RemoteServer *()> remoteServer; // null without the control window
        std::function<void()> showControl;
        std::function<AudienceHub *()> audienceHub;
    };

    WorkspaceArea(Services services, Host host, QObject *parent = nullptr);
    ~WorkspaceArea() override;

    // -- sections --
    // The main window's own sections, each placeable from its context menu.
    void registerSections(const Panels &panels);
    // A tool window as a placeable section, after the main window's own.
    void addSection(const QString &name, const QString &title, QWidget *widget, SectionPlace place);
    // A tool window's section, given back its own window's flags when it comes home.
    void addToolWindowSection(const QString &name, const QString &title, QWidget *widget);
    // The widget of a section or tool window by its section name, or null.
    QWidget *sectionWidget(const QString &name) const;
    // A tool window's "Open": the ticker's window or page, a Screen 3 page brought forward, else the window.
    void openSection(const QString &name);
    // The Screen 3 page that stands for a tool window and its title, or null when it is not there.
    QWidget *screen3PageOf(const QWidget *window, QString *title) const;
    // Whether a section shows where it stands; null counts as shown.
    bool isSectionShown(QWidget *section) const;
    // The numbers the workspace charts can draw now, by name; a name without
    // a value now is absent.
    QMap<QString, double> studioValues() const;
    QMap<QString, double> chartReadings() const { return studioValues(); }
    // Lights the Parts key while one of the main window's parts is hidden, checked twice a second.
    void startSectionsLight();
    void refreshSectionsLight();
    // The Parts key's menu: the four sections, the Program and Preview rows and "Show all".
    void fillPartsMenu(QMenu *menu);
    const QList<Section> &sections() const { return m_sectionList; }
    Section *findSection(const QString &name);
    const Section *findSectionByWidget(const QWidget *widget) const;
    void placeSection(const QString &name, SectionPlace place, bool save);
    SectionPlace sectionPlace(const QString &name) const;
    SectionPlace sectionPlace(const QWidget *widget) const;
    QWidget *sectionFrame(const QString &name) const;
    bool sectionAtHome(const QWidget *section) const;
    void bringSectionHome(QWidget *widget);
    void saveSectionPlaces();
    void restoreSectionPlaces();
    // True while stored places are being restored: nothing is shown or saved.
    bool quietPlacement() const { return m_quietPlacement; }
    void addSectionPlacementMenu(QMenu *menu, const QString &name);
    QMenu *placementMenu(const QString &name);
    void showPlacementMenu(const QString &name, const QPoint &globalPosition);

    // -- window layouts: an arrangement as JSON, the Standard, Audio focus and named layouts --
    QJsonObject workspaceJson() const;
    void restoreWorkspace(const QJsonObject &layout);
    void applyStandardLayout();
    void applyBuiltinStandard();
    void applyAudioFocus();
    void saveStandardLayout();
    void saveStandardFromButton(QToolButton *button);
    QJsonObject loadWorkspaces() const;
    void saveWorkspace(const QString &name);
    void deleteWorkspace(const QString &name);
    // The Workspace button's menu, refilled as it opens; fillLayoutMenu fills any menu the same way.
    void setLayoutMenu(QMenu *menu);
    QMenu *layoutMenu() const { return m_layoutMenu; }
    void showLayoutMenu();
    void fillLayoutMenu(QMenu *menu);
    // Drags four dividers as a person would (sections5 +70, inner1 -60, monitors5 +240, bottom4 +200).
    void dragDividers();
    void dragSplitterHandle(QSplitter *splitter, int handle, int offset);

    // -- extra screens --
    // Screen 2 then Screen 3, each with the key that opens it.
    void addExtraScreen(QWidget *screen, QPushButton *key);
    QList<QWidget *> extraScreens() const { return m_extraScreens; }
    QList<QPushButton *> screenKeys() const { return m_extraScreenButtons; }
    ExtraScreenWindow *screen3() const;
    void showScreen3();
    // Under Wayland full screen on its monitor, else placed by its stored geometry.
    void showExtraScreen(QWidget *screen);
    // Opens or closes both extra screens as their keys do.
    void setExtraScreens(bool open);
    // The sections not on Screen 3 yet, made but not shown.
    QMenu *screen3Menu();
    void wireScreen3(ExtraScreenWindow *screen);
    // Screen 2's scene grid; a press on a tile's PGM button or on the tile itself (false: no such tile).
    QWidget *buildSceneGrid();
    SceneGrid *sceneGrid() const { return m_sceneGrid; }
    bool pressGridTile(int row, bool program);
    // The picture size Screen 2's engine draws its tiles at: each tile's picture area.
    QSize gridPictureSize() const { return m_gridPictureSize; }
    // The window system's name as Qt gives it ("xcb", "wayland", ...); a test may set another.
    void setWindowSystemName(const QString &name) { m_windowSystemName = name; }
    // Once after the show: the extra screens, the workspace window and the section places as stored.
    void restoreWindows();
    // The screens' open flags and geometries as stored settings.
    QList<QPair<QString, QVariant>> screenStateValues() const;
    // As the window closes: the screens close without telling their keys.
    void closeExtraScreens();
    // Before Screen 3 goes: the tool windows on it back to the main window.
    void releaseScreen3Pages();
    void deleteExtraScreens();

    // -- the ticker on Screen 3 --
    // The ticker window, or its page brought forward on Screen 3.
    void showTickerWindow();
    void setTickerOnScreen3(bool onScreen3);
    bool tickerOnScreen3() const { return m_tickerOnScreen3; }

    // -- the workspace window --
    // Fills the service record the panels ask the studio through and makes the one workspace window.
    void buildWorkspace(Newsroom *newsroom);
    WorkspaceWindow *workspaceWindow() const { return m_workspaceWindow; }
    // The broadcast dashboard's tiles now, in their order; a figure not
    // measured reads "-" or leaves its tile out.
    QList<WorkspaceStudio::Tile> dashboardTiles() const;
    // Every capture input of the scenes once, in scene and layer order, with
    // whether Program and Preview show it.
    QList<WorkspaceStudio::Input> workspaceInputs() const;
    // The web remote's address and PIN as the workspace shows them; empty
    // while the remote does not listen (the address) or is missing.
    QString workspaceRemoteAddress() const;
    QString workspaceRemotePin() const;
    // The hub the charts read the live data from.
    DataHub *dataHub() const { return m_dataHub; }
    // The page-control window of a web-page source, made on first use.
    void browserControlWindow(const QString &captureId, const QString &name);
    BrowserControlWindow *pageControlWindow() const { return m_pageControl; }
    // Before anything of the window goes: held sections come home unsaved.
    void releaseWorkspace();

    // -- the reports of the unattended runs --
    // The screens and the scenes on air; the sections, monitors, saved
    // workspaces and the Go Live key's edge.
    QString writeLayoutReport() const;
    QString writeScreensReport() const;
    // The stored section places as they stand in the settings (empty when none are stored).
    QString storedSectionPlaces() const;
    QPixmap firstScreenPicture() const;
    // The switches of an unattended run for the extra screens, Screen 2's grid and the screen reports.
    static void addScreenCommands(UnattendedCommands &commands);

private:
    // The four sections the Parts and layout menus hide and show, with their titles.
    QList<std::pair<QString, QWidget *>> hideableParts() const;
    QList<QWidget *> layoutSections() const;
    void setGridPictureSize(const QSize &size);
    QImage workspacePicture(const QString &name);
    QList<QPair<QString, QString>> workspaceSections() const;
    QWidget *takeWorkspaceSection(const QString &name);
    void giveBackWorkspaceSection(const QString &name);
    QList<QString> workspaceWidgetNames() const;
    QWidget *tickerPage() const;

    Services m_services;
    Host m_host;
    Panels m_panels;
    QList<Section> m_sectionList;
    QHash<QSplitter *, QList<QWidget *>> m_homeOrder;
    bool m_quietPlacement = true;
    QMenu *m_layoutMenu = nullptr;
    QList<QWidget *> m_extraScreens;
    QList<QPushButton *> m_extraScreenButtons;
    SceneGrid *m_sceneGrid = nullptr;
    QSize m_gridPictureSize;
    QString m_windowSystemName;
    bool m_fullScreenNoted = false; // the Wayland line is logged once
    WorkspaceWindow *m_workspaceWindow = nullptr;
    std::unique_ptr<WorkspaceWindow, void (*)(WorkspaceWindow *)> m_workspaceOwner{nullptr, nullptr};
    bool m_workspaceReleasing = false;
    QImage m_workspaceProgramPicture; // null unless the workspace window is visible
    QImage m_workspacePreviewPicture;
    QHash<const QWidget *, Qt::WindowFlags> m_toolWindowFlags;
    QTimer *m_sectionsLightTimer = nullptr;
    bool m_tickerOnScreen3 = false;
    DataHub *m_dataHub = nullptr;
    BrowserControlWindow *m_pageControl = nullptr;
};
