#pragma once

#include "studio/app/effectpacks.h"
#include "studio/model/scene.h"
#include "studio/playout/mediafilecheck.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class Database;
class EffectPacksWindow;
class QUrl;
class QWidget;
class SourcesWindow;
class StudioContext;

// Content added to the scenes from outside the rundown: effect packs put on
// the scene in Preview (and the marketplace they come from), presentations
// turned into slideshows in the background, files dropped on the window,
// ready-made sources by preset word, new sources of a kind, and whole scenes
// from the built-in templates and the weather scene.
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
        // A scene made without being asked for (the one dropped files need) goes to Preview, not on air.
        std::function<void(qint64 sceneId)> receiveScene;
        std::function<void(int sourceRow)> refreshScenePanels;
        std::function<QWidget *()> sourcesWindow; // the busy notice stands over it
        // The sources window turned to a page of its list.
        std::function<void(int page)> showSourcesPage;
        std::function<void(qint64 sourceId)> openWeatherSettings;
        std::function<void(QWidget *window)> openToolWindow;
        std::function<QWidget *()> tickerWindow;
        std::function<QWidget *()> gfxWindow;
        std::function<void(int slot)> openVideoCall;
        std::function<bool()> microphoneOnMixer;
        std::function<QList<QPair<QString, QString>>()> mixerInputLabels;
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
    // A see-through web page over the whole picture of the selected scene
    // (a widget of the audience page); nothing without a selected scene.
    void addWidgetToScene(const QString &title, const QString &address);

    // The questions of adding content; an empty member keeps the real dialog
    // (parented to the sources window). Tests answer them.
    struct ContentDialogs
    {
        std::function<QString(const QString &title, const QString &filter)> openFile;
        std::function<QStringList(const QString &title, const QString &filter)> openFiles;
        std::function<QString(const QString &title)> folder;
        // false when cancelled; the chosen or typed text in *answer.
        std::function<bool(const QString &title, const QString &label, const QStringList &items, int current,
                           QString *answer)>
            item;
        std::function<bool(const QString &title, const QString &label, const QString &initial, QString *answer)> text;
        std::function<void(bool warning, const QString &title, const QString &text)> message;
    };
    void setContentDialogs(ContentDialogs dialogs);
    // A video input of the system as the media framework lists it.
    struct VideoInputEntry
    {
        QString id;
        QString description;
        bool isDefault = false;
    };
    // Replaces the system's list of video inputs (tests).
    void setVideoInputLister(std::function<QList<VideoInputEntry>()> lister);
    QList<VideoInputEntry> videoInputs() const;
    // A ready-made source (or group) by its preset word, into the selected scene.
    void addSourcePreset(const QString &preset);
    // One source of a kind with the kind's defaults, asking for files first where it needs them.
    void addSource(int kind);
    // A built-in group of scenes (0 news, 1 talk show, 2 sports, 3 event, other webinar); the
    // first scene's id, 0 when the database could make none (the reason is shown).
    qint64 addSceneTemplate(int number);
    // A scene with a weather graphic; an empty name is asked for, and then the weather settings open.
    void addWeatherScene(const QString &name);
    // The sources window's add keys and preset entries add here.
    void wireSourcesWindow(SourcesWindow *window);
    // The scene microphone's choices: the studio microphone when on the mixer, then the mixer's inputs.
    QList<QPair<QString, QString>> sceneMicrophoneChoices() const;
    // What "studio3d" runs: shows the 3D studio and puts its studio into the selected scene.
    void setStudio3DOpener(std::function<void()> opener) { m_studio3DOpener = std::move(opener); }

    // The questions themselves, for the other ways of adding content.
    QString askOpenFile(const QString &title, const QString &filter);
    QStringList askOpenFiles(const QString &title, const QString &filter);
    QString askFolder(const QString &title);
    bool askItem(const QString &title, const QString &label, const QStringList &items, int current, QString *answer);
    bool askText(const QString &title, const QString &label, const QString &initial, QString *answer);
    // With a code, the box shows it as a QR code too (for phone apps).
    void tellContent(bool warning, const QString &title, const QString &text, const QString &code = {});

private:
    // After an addition: the scenes reloaded, the panels refreshed and the sources window on that page.
    void endAdding(int page);
    // Whether a chosen file holds what a source of that file kind plays; a
    // refusal is said with the file's name and why.
    bool takesChosenFile(const QString &file, MediaFileKind wanted);
    Services m_services;
    Host m_host;
    EffectPacksWindow *m_effectPacksWindow = nullptr;
    bool presetVirtualSet(qint64 sceneId);
    bool presetCaptureCard(qint64 sceneId);
    bool presetSceneMicrophone(qint64 sceneId);
    bool presetGfxTimer(qint64 sceneId);
    bool presetReceiver(qint64 sceneId);
    bool presetObs(qint64 sceneId);
    bool presetSpout(qint64 sceneId);
    bool presetNdi(qint64 sceneId);
    // The search's answer, taken up by the event loop: a source chosen from it joins the scene.
    void addFoundNdiSource(qint64 sceneId, const QStringList &found);
    bool presetWebRtc(qint64 sceneId);
    bool presetSt2110(qint64 sceneId);
    bool presetVideoCall(qint64 sceneId);
    ContentDialogs m_contentDialogs;
    std::function<QList<VideoInputEntry>()> m_videoInputLister;
    std::function<void()> m_studio3DOpener;
    bool m_multiSceneRequest = false;
    bool m_searchingNdi = false; // one search at a time: a second ask meanwhile adds nothing
};

// -- adding content: the rules that need no window --
// The ports, stream names and layer names of the listener sources (kind 7) of every scene.
struct ListenerUse
{
    QSet<int> ports;
    QSet<QString> names;
    QSet<QString> labels;
};
ListenerUse listenerUse(const QList<Scene> &scenes);
// The first of first..last not used and accepted by isFree; first when none is.
int pickListenerPort(int first, int last, const QSet<int> &used, const std::function<bool(int port)> &isFree);
// The first N from 1 whose "cam<N>" is not used as a stream name, nor
// "Network camera <N>" as a layer's name (new receivers have keys of their own).
int firstFreeCameraNumber(const QSet<QString> &usedNames, const QSet<QString> &usedLabels = {});
// The guest slot of a "guest:<n>" path, 0 for any other path.
int guestSlotOf(const QString &path);
// The first guest slot from 1 that no kind-7 source of the scenes holds (may be above 8).
int firstFreeGuestSlot(const QList<Scene> &scenes);
// Where count guest layers of one scene lie, in the order they were added: none covers another.
QList<QRectF> guestPlaces(int count);
// A relay-service view link with "cleanoutput" added when missing.
QString relayCleanLink(const QString &link);
// True when the host names the relay service.
bool isRelayHost(const QString &host);
// The player page's file URL with the whole WHEP link percent-encoded as its fragment.
QString whepPlayerAddress(const QString &pageFile, const QString &link);
// The page that plays a WHEP address given as its fragment.
QByteArray whepPlayerPage();
