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
class ChromaKeyWindow;
class Database;
class LiveEngine;
class QWidget;
class StudioContext;
class VirtualStudioWindow;
struct VirtualSet;

// The drawn virtual studio: its editor window and the presenter's key window,
// the shot scenes a set makes, the set's edits on air at once and stored
// after a burst, and the live Preview picture in the editor.
class VirtualStudioArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own; the window parents the editor.
    struct Services
    {
        std::shared_ptr<const StudioContext> context; // the clock of the delayed store
        Database *database = nullptr;
        CaptureHub *hub = nullptr;
        LiveEngine *engine = nullptr; // its Preview pictures reach the editor
        QWidget *window = nullptr;
    };
    // What it needs of the scene state and the shell: the scenes (changed
    // in place by an edit), Preview, reloading and choosing scenes, the
    // engine's copy of them, the scene panels, the status line, the content
    // notices and opening a tool window.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        std::function<QList<Scene> &()> editScenes;
        std::function<const Scene *()> selectedScene;
        std::function<void(qint64 keepId)> reloadScenes;
        std::function<void(int row)> selectRow;
        std::function<void()> syncEngineScenes;
        std::function<void(int sourceRow)> refreshScenePanels;
        std::function<void(const QString &text, int ms)> showStatus;
        std::function<void(bool warning, const QString &title, const QString &text)> tell;
        std::function<void(QWidget *window)> openToolWindow;
    };

    VirtualStudioArea(Services services, Host host, QObject *parent = nullptr);

    // The drawn-studio editor on a scene of a studio, or on a new studio for 0 (made on first use).
    VirtualStudioWindow *openVirtualStudio(qint64 sceneId);
    VirtualStudioWindow *virtualStudioWindow() const { return m_virtualStudioWindow; }
    // The key settings of the studio's presenter, null until first asked for.
    ChromaKeyWindow *studioKeyWindow() const { return m_studioKeyWindow; }
    // The editor with a new default set.
    void newVirtualStudioSet();
    // The editor on the set named studio; nothing when no scene uses it.
    void openVirtualStudioSet(const QString &studio);
    // Selects the first scene holding a layer of that set's shot; nothing when none does.
    void selectStudioShotScene(const QString &studio, int shot);
    // A scene of one camera shot of a drawn virtual set, the presenter keyed in; its id, 0 when refused.
    qint64 addVirtualStudioShot(const QString &setName, const VirtualSet &set, const QString &cameraPath,
                                const QString &keyText, int shot);
    // A new shot of a drawn set, named after the first scene of that set; its id.
    qint64 onAddShotRequested(const VirtualSet &set, const QString &camera, const QString &key, int shot);
    // The shots of a new set, each a scene, the first in Preview.
    void createVirtualStudio(const QString &name, const VirtualSet &set, const QString &camera, const QString &key,
                             const QList<int> &shots);
    // An edit of the set in every scene of it: on air at once, stored once the edits settle.
    void changeVirtualStudio(const VirtualSet &set, const QString &camera, const QString &key);
    // The settled edits into the database in one transaction.
    void storeStudioEdits();
    bool studioEditsPending() const { return m_studioStoreDueMs >= 0; }
    // The name of the first drawn set of a scene, empty when it holds none.
    static QString setNameOf(const Scene &scene);

signals:
    // The editor's 3D studio key.
    void studio3DRequested();

private:
    void wireVirtualStudioWindow();
    void showStudioPreviewPicture(const QImage &picture);
    void openStudioKeySettings(const QString &camera, const QString &key);

    Services m_services;
    Host m_host;
    VirtualStudioWindow *m_virtualStudioWindow = nullptr;
    ChromaKeyWindow *m_studioKeyWindow = nullptr;
    QHash<qint64, Source> m_pendingStudioSources; // edited layers not yet in the database
    qint64 m_studioStoreDueMs = -1;
};

// The base of a new shot's scene name: the first scene of the same set up to its last " - ".
QString shotBaseName(const QList<Scene> &scenes, const VirtualSet &set, const QString &fallback);
