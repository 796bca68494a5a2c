#pragma once

#include "studio/model/scene.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CaptureHub;
class Compositor;
class Database;
class QTimer;
class QWidget;
class StudioContext;
class Studio3DWindow;
struct CompositorHooks;
struct CompositorTables;

// The 3D studio: its one window with the services it is given, the scenes it
// makes and ties to cameras and their families, its own compositor for the Preview picture, the
// warm-up of the scenes' models before air, and the slide store's drawing
// hooks.
class Studio3DArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own; the window parents the 3D window.
    struct Services
    {
        std::shared_ptr<const StudioContext> context;
        Database *database = nullptr;
        CaptureHub *hub = nullptr;
        QWidget *window = nullptr;
    };
    // What it needs of the scene state and the shell: the scenes and the
    // Preview scene, reloading and choosing them, whether the studio may
    // change, the published compositor tables, the default video input and
    // opening a tool window.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        std::function<const Scene *()> selectedScene;
        std::function<void(qint64 keepId)> reloadScenes;
        std::function<void(int row)> selectRow;
        std::function<bool()> canChangeStudio;
        std::function<bool()> studioIdle;
        std::function<std::shared_ptr<CompositorTables>()> compositorTables;
        std::function<QString()> defaultVideoInput;
        std::function<void(QWidget *window)> openToolWindow;
    };

    Studio3DArea(Services services, Host host, QObject *parent = nullptr);

    // The compositor draws slideshow sources from the program's one slide store.
    static void installSlideHooks(CompositorHooks &hooks);
    // The one 3D studio window, made on first use with its services.
    Studio3DWindow *studio3DWindow();
    void openStudio3DWindow();
    // Deletes the window first, while its services still work, so its
    // pending edits reach the database.
    void closeStudio3DWindow();
    // What the 3D studio window's services forward to. Those that change
    // scenes return 0 while the studio may not be changed.
    QList<QPair<qint64, QString>> scenesProvider() const;
    void updateSource(const Source &source);
    qint64 addStudio3DScene(const QString &path, const QString &camera, const QStringList &people);
    // A view scene of the model's first camera, every person on the default camera; 0 for a
    // model that does not load or has no camera.
    qint64 addStudio3DSceneFromFile(const QString &path);
    int putStudioInScene(const QString &path);
    std::function<QImage()> scenePicture(const QSize &size, const QString &setupText, qint64 ms);
    qint64 addStudio3DViewScene(const QString &setupText);
    void tieScene(qint64 sceneId, const QString &path, const QString &setupText, const QStringList &devices);
    qint64 findStudio3DScene(const QString &path);
    qint64 addEmptyScene(const QString &name);
    qint64 addStudio3DScreenScene(int kind, const QString &path, const QString &name);
    // Made as a view by the studio (the stored flag alone).
    bool isStudio3DScene(qint64 sceneId) const;
    // A scene with a 3D-studio layer that was made as a view, is named after its studio, or is a child.
    bool isStudio3DScene(const Scene &scene) const;
    // The scenes' 3D families: a scene's children, kept under "studio3d/children/<id>".
    QList<qint64> studio3DChildren(qint64 parentId) const;
    void addStudio3DChild(qint64 parentId, qint64 childId);
    // The first other scene that lists this one among its children; the scene itself when none does.
    qint64 studio3DParent(qint64 sceneId) const;
    // The ids with their children and grandchildren among the scenes, without excluded.
    QList<qint64> studio3DFamily(QList<qint64> ids, qint64 excluded) const;
    // A deleted scene leaves its families and loses its made flag.
    void forgetStudio3DLinks(qint64 id);
    // Draws every 3D studio of the scenes not yet drawn on the card in this
    // run once, on the thread pool, so its first take finds it uploaded;
    // nothing while the studio may not change or without the card. Returns
    // how many models were queued.
    int prepare3DStudios();
    // Each model with its set-up drawn once at the size and thrown away;
    // returns how many pictures the card drew. Any thread but the card's.
    static int warmStudioModels(const QList<QPair<QString, QString>> &models, const QSize &size);
    // prepare3DStudios 1500 ms after the last call.
    void armStudioWarmUp();

private:
    // The new scene becomes a child of the Preview scene's 3D parent.
    void addToStudio3DFamily(qint64 sceneId);

    Services m_services;
    Host m_host;
    Studio3DWindow *m_studio3D = nullptr;
    std::shared_ptr<Compositor> m_studio3DCompositor; // the 3D window's own, drawn on the pool
    QTimer *m_studioWarmUpTimer = nullptr;
};
