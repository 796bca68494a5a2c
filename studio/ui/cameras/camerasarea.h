#pragma once

#include "studio/model/scene.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CaptureHub;
class Database;
class QShortcut;
class QWidget;
class ServerWindow;
class StudioContext;
class VirtualCamera;
class VirtualCameraWindow;
struct CompositorHooks;

// The virtual camera and the camera server: their windows, the camera scenes
// they add, the network cameras added to the Preview scene and the studio
// commands that move the virtual camera.
class CamerasArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own; the window parents the camera windows.
    struct Services
    {
        StudioContext *context = nullptr; // the area fills in the virtual camera
        Database *database = nullptr;
        CaptureHub *hub = nullptr;
        QWidget *window = nullptr;
    };
    // What it needs of the scene state and the shell: the scenes, Program and
    // Preview, reloading and choosing them, whether the studio may change,
    // the status line and the tool windows.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        std::function<const Scene *()> selectedScene;
        std::function<qint64()> programSceneId;
        std::function<int()> previewRow;
        std::function<void(qint64 keepId)> reloadScenes;
        std::function<void(int row)> selectRow;
        std::function<void(int sourceRow)> refreshScenePanels;
        std::function<bool()> canChangeStudio;
        std::function<void(const QString &text, int ms)> showStatus;
        std::function<void(QWidget *window)> openToolWindow;
        // The sources window on its first page, opened.
        std::function<void()> openSourcesWindow;
        // The layout keys show what the settings hold, once the camera window is made.
        std::function<void()> showStoredLayouts;
    };

    CamerasArea(Services services, Host host, QObject *parent = nullptr);

    // At start-up: the camera window, the stored layouts on their keys, the
    // server window and the camera commands on the command keys given.
    void buildWindows(const QHash<QString, QShortcut *> &shortcuts);
    // Built at start-up whether shown or not: it restores every scene's view.
    void buildVirtualCameraWindow();
    static void installCameraHooks(const StudioContext &context, CompositorHooks &hooks);

    VirtualCameraWindow *virtualCameraWindow() const { return m_virtualCameraWindow; }
    ServerWindow *serverWindow() const { return m_serverWindow; }
    // The studio's one virtual camera, which the camera window moves.
    std::shared_ptr<VirtualCamera> virtualCamera() const;
    // The camera window follows Program and Preview and shows the pictures of its scenes.
    void updateCameraScenes();
    void showCameraPicture(qint64 sceneId, const QImage &picture);
    // A new scene of the same set with another camera; 0 when refused.
    qint64 makeCameraScene(qint64 sceneId, const QString &device, const QString &description);
    // A "vcam." control action with its value (a press is 1, a release 0); empty when run.
    QString runCameraAction(const QString &action, int value);
    // Adds a network layer to the scene in Preview; false with the reason when there is none.
    bool addAddressCamera(const QString &name, const QString &address, QString *why);
    // An IP camera typed in the server window: like addAddressCamera, but
    // refused while the studio may not change, and logged for the server.
    bool addIpCamera(const QString &name, const QString &address, QString *why);

private:
    void buildServerWindow();
    // The studio commands of the virtual camera, on the command keys that exist.
    void connectShortcuts(const QHash<QString, QShortcut *> &shortcuts);

    Services m_services;
    Host m_host;
    VirtualCameraWindow *m_virtualCameraWindow = nullptr;
    ServerWindow *m_serverWindow = nullptr;
};
