#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Database;
class EffectsDialog;
class LiveEngine;
class PlaylistWindow;
class QImage;
class QListWidget;
class QMenu;
class QPoint;
class QTabBar;
class QToolButton;
class QWidget;
class RundownDelegate;
class SceneThumbnail;
class StudioContext;
class ThumbnailStrip;
struct Scene;

// The name of the drawn set of a scene's first virtual-studio layer; empty when it has none.
QString virtualSetNameOf(const Scene &scene);

// The scene bank and the rundown: the eight live thumbnails with their keys
// and recording marks, the rundown's card with its keys, rows or tiles (one
// picture a second per scene), filter tabs and scene menus.
class RundownArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own; the shell lays out the bank.
    struct Services
    {
        std::shared_ptr<const StudioContext> context;
        LiveEngine *engine = nullptr;
        Database *database = nullptr;
        QWidget *window = nullptr; // parents the scene dialogs
    };
    // What it needs of the shell and the other areas: the scene list and its
    // Program and Preview, the takes, the scene recordings, the camera
    // windows that show a scene's picture, the windows and scenes its menus
    // open and add, and the views beside the rundown that follow the scenes.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        std::function<qint64()> programSceneId;
        std::function<const Scene *()> selectedScene;
        std::function<void(int row)> previewRow;
        std::function<void(int row)> cutToRow;
        std::function<void(int row)> startSceneRecording;
        std::function<bool()> anySceneRecording;
        std::function<bool(qint64 sceneId)> sceneRecording;
        std::function<void(qint64 sceneId, const QImage &picture)> showCameraPicture;
        std::function<void(qint64 keepId)> reloadScenes;
        // A scene made without being asked for (the one a guest needs) goes to Preview, not on air.
        std::function<void(qint64 sceneId)> receiveScene;
        std::function<bool(const QString &title, const QString &question)> confirmDelete;
        std::function<void(bool ask)> deleteScenes;
        // The current row changed, or the rows were dragged into a new order.
        std::function<void()> previewChanged;
        std::function<void()> rundownReordered;
        // The sources window on a page: 0 the layers, 3 the effects.
        std::function<void(int page)> openSourcesPage;
        std::function<void()> addWeatherScene;
        std::function<void()> openVirtualStudio;
        std::function<void(const QString &studio)> openVirtualStudioSet;
        std::function<void(qint64 layerId)> openWeatherSettings;
        std::function<void()> openMeetingWindow;
        std::function<void(const QString &preset)> addSourcePreset;
        std::function<void(const QString &path)> addStudio3DScene;
        std::function<void()> openStudio3DWindow;
        std::function<PlaylistWindow *()> playlist;
        std::function<void(QWidget *window)> openToolWindow;
        std::function<void(const QString &text, int ms)> showStatus;
        std::function<EffectsDialog *()> effectsDialog;
        // The scene keys, the scene grid, the camera scenes and the monitors' captions.
        std::function<void(const QStringList &names, int programRow, int previewRow)> showSceneViews;
    };

    RundownArea(Services services, Host host, QObject *parent = nullptr);

    // The bank of thumbnails, made once; the shell places it.
    ThumbnailStrip *buildSceneBank(int count);
    ThumbnailStrip *bankStrip() const { return m_bank; }
    QList<SceneThumbnail *> sceneThumbnails() const { return m_sceneThumbnails; }
    // The rundown whose rows carry the tiles.
    void setRundown(QListWidget *rundown) { m_rundown = rundown; }
    // The rundown's card around the list the shell made: tabs, keys and the
    // list or tiles switch in its corner, in the stored view.
    QWidget *buildScenesPanel(QListWidget *rundown);
    RundownDelegate *rundownDelegate() const { return m_rundownDelegate; }
    void setRundownGrid(bool tiles);
    // The rows' names and on-air marks from the scenes, then every view of them.
    void refreshRundownRows();
    // The thumbnails, the rundown pictures and the views beside follow the
    // scene list and the tallies.
    void refreshSceneViews();
    // The context menu of a rundown row (-1: no scene) at a screen position.
    void showSceneMenu(int row, const QPoint &globalPosition);
    // The scene menu's 3D scenes: the 3D studio window's studios, then "All 3D studios...".
    void fill3DSceneMenu(QMenu *menu);
    // The rundown's ready-made scenes: weather, drawn studio, meeting and video-call guest; made, not shown.
    QMenu *specialScenesMenu();
    // A double-clicked rundown row: the scene's weather or drawn-studio window, else its sources.
    void openSceneSettings(int row);
    // Chooses an effects look by its stored name for the selected scene, as the preset box would.
    void chooseEffectsPreset(const QString &preset);
    // The thumbnails follow the scene list and the tallies.
    void showSceneTallies(int programRow, int previewRow);
    // Keeps at most one picture a second per scene as its rundown tile.
    void updateSceneTile(qint64 sceneId, const QImage &picture);
    QPixmap sceneTile(qint64 sceneId) const;
    // The recording marks of the thumbnails from the running scene recordings.
    void refreshRecordingClocks();

    // The rundown's filter tabs: 1 scenes, 2 weather, 3 virtual studio, 4 video call, 5 3D studio.
    static constexpr int kCategoryScenes = 1;
    static constexpr int kCategoryWeather = 2;
    static constexpr int kCategoryVirtualStudio = 3;
    static constexpr int kCategoryVideoCall = 4;
    static constexpr int kCategory3D = 5;
    int sceneCategory(const Scene &scene) const;
    // The tabs, made once on the rundown's card on the stored page.
    QTabBar *buildRundownPages(QWidget *card);
    // Names the tabs with their counts and shows only the current tab's scenes.
    void filterRundown();
    void fitRundownPages();
    QTabBar *rundownPages() const { return m_rundownPages; }

    // The dialogs of deleting and renaming; tests answer them.
    void setSceneDialogs(std::function<bool(const QString &title, const QString &question)> ask,
                         std::function<void(const QString &title, const QString &text)> inform,
                         std::function<bool(const QString &title, QString *text)> name);
    bool askSceneQuestion(const QString &title, const QString &question);
    void informScene(const QString &title, const QString &text);
    bool askSceneName(const QString &title, QString *text);
    // Asks for a name and adds an empty scene, selected.
    void newScene();
    void renameScene();

private:
    // The scene menu's entries for the windows that edit a scene's weather board and drawn set.
    void addSceneSettingsEntries(QMenu *menu, const Scene &scene);

    Services m_services;
    Host m_host;
    QListWidget *m_rundown = nullptr;
    RundownDelegate *m_rundownDelegate = nullptr;
    QToolButton *m_rundownViewButton = nullptr;
    QTabBar *m_rundownPages = nullptr;
    // Each page's name with its count, and without: the counts go where the bar is too narrow for them.
    QStringList m_pageTexts;
    QStringList m_pageNames;
    ThumbnailStrip *m_bank = nullptr;
    QList<SceneThumbnail *> m_sceneThumbnails;
    struct SceneTile
    {
        QPixmap picture;
        qint64 atMs = 0;
    };
    QHash<qint64, SceneTile> m_sceneTiles;
    QHash<qint64, qint64> m_sceneRecordingStart; // steady ms a scene recording was first shown
    std::function<bool(const QString &, const QString &)> m_askScene;
    std::function<void(const QString &, const QString &)> m_informScene;
    std::function<bool(const QString &, QString *)> m_askSceneName;
};
