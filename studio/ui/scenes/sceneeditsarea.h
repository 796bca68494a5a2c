#pragma once

#include "studio/model/scene.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <functional>

class CaptureHub;
class Database;
class EffectsDialog;
class LiveEngine;
class PreviewWidget;
class QDragEnterEvent;
class QDropEvent;
class QListWidget;
class QUrl;
class QWidget;
class SceneStateArea;
class SourcesEditStore;
class SourcesWindow;

// Editing the layers of the Preview scene and deleting scenes: the sources
// window's edits, drags on the monitors, the scene's sound tracks, the order
// of its layers, files dropped on the window and the questions of a delete.
class SceneEditsArea : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSceneSoundTracks = 6;

    // What the area uses and does not own.
    struct Services
    {
        Database *database = nullptr;
        CaptureHub *hub = nullptr;
        LiveEngine *engine = nullptr;
        SceneStateArea *sceneState = nullptr;
    };
    // The widgets the shell lays out, handed over once they exist.
    struct Widgets
    {
        QListWidget *rundown = nullptr;
        SourcesWindow *sourcesWindow = nullptr;
        EffectsDialog *effectsDialog = nullptr;
        PreviewWidget *previewMonitor = nullptr;
        PreviewWidget *programMonitor = nullptr;
    };
    // What it needs of the shell and the other areas.
    struct Host
    {
        std::function<int()> videoHeight; // the stored picture height, for the places' shapes
        std::function<QList<Source>()> overlaySources;
        // The 3D studio's scenes made from these, the ids first; excluded never joins.
        std::function<QList<qint64>(QList<qint64> ids, qint64 excluded)> studio3DFamily;
        std::function<void(qint64 sceneId)> forgetStudio3DLinks;
        std::function<void(const QString &title, const QString &text)> informScene;
        std::function<bool(const QString &title, const QString &question)> askSceneQuestion;
        // A due delayed save of the settings written now, before scenes go.
        std::function<void()> saveDueSettings;
        std::function<void(const QString &studio)> openVirtualStudioSet;
        std::function<void()> openStudio3DWindow;
        std::function<void(qint64 sourceId)> openWeatherSettings;
        std::function<void(const QList<QUrl> &urls)> addDroppedFiles;
    };

    SceneEditsArea(Services services, Host host, QObject *parent = nullptr);

    // Connects the sources window and the monitors to the edits.
    void wire(Widgets widgets);

    void replaceSelectedSource(int index, const Source &source);
    void onPreviewItemMoved(int index, const QRectF &rect, bool finished);
    // A monitor item clicked: its layer is selected in the sources window.
    void onMonitorItemSelected(int index);
    void refreshMonitorItems();
    // The effects dialog and the sources window show the Preview scene; a
    // source row of -1 keeps the sources window's position.
    void refreshScenePanels(int sourceRow);
    void onSourceDeleteRequested(int index);
    // Puts a sound on one of the Preview scene's sound tracks; an empty
    // path clears the track.
    void onSceneAudioChosen(int track, int kind, const QString &path, const QString &name);
    // Moves a layer of the Preview scene by delta places in its drawing order (kept in range).
    void moveSource(int index, int delta);
    // A weather source edited in its window: its board path is stored.
    void onWeatherSourceChanged(qint64 sourceId, const QString &path);
    // Winds a scene's playing media back and takes it to air (the calendar).
    void restartSceneMedia(qint64 sceneId, bool withTransition);
    // The sources window's settings key of a layer opens the window that edits it.
    void openLayerSettings(int index);
    // Deletes the selected scenes, keeping the one on air and at least one.
    void deleteScenes(bool ask);
    // Asks before scenes are deleted; true when the operator chose to delete.
    static bool confirmDelete(QWidget *parent, const QString &title, const QString &question);
    // The sources window with its page list on that row, not shown.
    QPixmap grabSourcesPage(int page);
    // Writes the source edits a burst still holds back.
    void flushEdits();

    // The window's drag and drop: local files become layers of the Preview scene.
    void dragEnter(QDragEnterEvent *event);
    void drop(QDropEvent *event);

private:
    Services m_services;
    Host m_host;
    Widgets m_widgets;
    SourcesEditStore *m_sourceEdits = nullptr; // source edits stored once per burst
    QList<QPair<int, int>> m_subItems;         // monitor items past the layers: (layer, place)
};
