#pragma once

#include "studio/app/effectpacks.h"
#include "studio/model/scene.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Database;
class EffectPacksWindow;
class QUrl;
class QWidget;
class StudioContext;

// Content added to the scenes from outside the rundown: effect packs put on
// the scene in Preview (and the marketplace they come from), presentations
// turned into slideshows in the background, and files dropped on the window.
class ContentArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own.
    struct Services
    {
        StudioContext *context = nullptr; // the effect packs' folder is set on it when it has none
        Database *database = nullptr;
        QWidget *windowParent = nullptr; // the effect packs window is a child of the main window
    };
    // The scene state and the shell's notices; the scene list is changed in place.
    struct Host
    {
        std::function<QList<Scene> &()> scenes;
        std::function<const Scene *()> selectedScene;
        std::function<bool()> canChangeStudio;
        std::function<void()> syncEngineScenes;
        std::function<void()> requestSave;
        std::function<void(qint64 sceneId)> reloadScenes;
        std::function<void(int sourceRow)> refreshScenePanels;
        std::function<QString(const QString &title, const QString &filter)> askOpenFile;
        std::function<QWidget *()> sourcesWindow; // the busy notice stands over it
        std::function<void(int page)> contentEnding;
        std::function<void(bool warning, const QString &title, const QString &text)> tellContent;
        std::function<void(const QString &text, int ms)> showStatus;
    };

    ContentArea(Services services, Host host, QObject *parent = nullptr);

    // An effect pack's key on the Preview scene's cameras, videos and streams, and its grade on the scene.
    bool applyEffectPack(const EffectPacks::Pack &pack, QString *why);
    // The marketplace program, else the editor in its marketplace mode.
    bool openMarketplace(QString *why);
    // Made on first use with the two hooks above.
    EffectPacksWindow *effectPacksWindow();

    // A presentation turned into slides in the background, then a slideshow in the scene selected now.
    void addPresentation();
    // Dropped files become sources of the Preview scene: pictures, videos
    // and sounds; anything else is named in the status bar.
    void addDroppedFiles(const QList<QUrl> &urls);

private:
    Services m_services;
    Host m_host;
    EffectPacksWindow *m_effectPacksWindow = nullptr;
};
