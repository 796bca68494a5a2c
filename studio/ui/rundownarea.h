#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>

class Database;
class LiveEngine;
class QImage;
class QListWidget;
class QTabBar;
class QWidget;
class SceneThumbnail;
class StudioContext;
class ThumbnailStrip;
struct Scene;

// The scene bank and the rundown's pictures: the eight live thumbnails with
// their keys and recording marks, one tile a second per scene for the
// rundown's rows, and the rundown's filter tabs.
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
    // Program and Preview, the takes, the scene recordings and the camera
    // windows that show a scene's picture.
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
        std::function<bool(const QString &title, const QString &question)> confirmDelete;
    };

    RundownArea(Services services, Host host, QObject *parent = nullptr);

    // The bank of thumbnails, made once; the shell places it.
    ThumbnailStrip *buildSceneBank(int count);
    ThumbnailStrip *bankStrip() const { return m_bank; }
    QList<SceneThumbnail *> sceneThumbnails() const { return m_sceneThumbnails; }
    // The rundown whose rows carry the tiles.
    void setRundown(QListWidget *rundown) { m_rundown = rundown; }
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
    Services m_services;
    Host m_host;
    QListWidget *m_rundown = nullptr;
    QTabBar *m_rundownPages = nullptr;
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
