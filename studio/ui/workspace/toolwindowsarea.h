#pragma once

#include "studio/model/scene.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class AudienceHub;
class AudioCapture;
class CaptureHub;
class DataHub;
class Database;
class IsoWindow;
class LiveEngine;
class StudioContext;
class WeatherWindow;
struct IsoChoice;
struct ToolWindowKey;
class ZoomWindow;
class QPushButton;
class QShortcut;
class QWidget;

// The studio's tool windows by registration: makes each registered window on
// first use (or takes over the one the shell made), gives each its section
// widget and runs their scripted commands.
class ToolWindowsArea : public QObject
{
    Q_OBJECT
public:
    // What the windows use and do not own.
    struct Services
    {
        StudioContext *context = nullptr;
        Database *database = nullptr;
        AudioCapture *audio = nullptr;
        QWidget *windowParent = nullptr; // every tool window is a child of the main window
        LiveEngine *engine = nullptr;
        CaptureHub *hub = nullptr;
    };
    // The providers of the areas that own the data, and the shell's hooks;
    // a window wires itself only to those it uses.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        std::function<const Scene *()> selectedScene;
        std::function<const Scene *()> programScene;
        std::function<void(int row)> putInPreview;
        std::function<void(int row)> putOnAir; // a cut to that row
        std::function<bool()> isLive;
        std::function<QString()> airTime; // the live timer's text while live
        std::function<bool()> isRecording;
        // A broadcast in any state but off or failed, a destination's own
        // encoder, a recording or the programme on a screen.
        std::function<bool()> studioLive;
        std::function<void(IsoWindow *)> isoWindowMade; // the recordings run the ISO recording it shows
        std::function<QList<IsoChoice>()> isoItems;
        std::function<QWidget *()> workspaceWindow; // null until the workspace makes it
        std::function<void()> refreshInputs;
        std::function<void(const QString &text, int ms)> showStatus;
        std::function<DataHub *()> dataHub;
        std::function<AudienceHub *()> audienceHub;
        std::function<void(QWidget *)> openToolWindow; // brings a window forward wherever it stands
        // A see-through web page over the selected scene, with its notice.
        std::function<void(const QString &title, const QString &address)> addWidgetToScene;
        std::function<bool(QString *why)> openMarketplace;
        std::function<void(qint64 sourceId, const QString &path)> weatherSourceChanged;
        std::function<void(const QString &title)> addMeetingWindowScene;
        std::function<void(int port, const QString &key)> addMeetingStreamScene;
    };

    ToolWindowsArea(Services services, Host host, QObject *parent = nullptr);
    // Deletes the windows it built: they read the area and its host.
    ~ToolWindowsArea() override;

    const Services &services() const { return m_services; }
    const Host &host() const { return m_host; }

    // The window registered under name, made on first use; null for a name
    // without a builder the shell has not handed over.
    QWidget *window(const QString &name);
    // The window under name when it has been made, else null.
    QWidget *madeWindow(const QString &name) const;
    // The made window under name as a W, else null.
    template <class W>
    W *made(const QString &name) const
    {
        return qobject_cast<W *>(madeWindow(name));
    }
    // A window the shell makes itself, handed over under its entry's name.
    void adopt(const QString &name, QWidget *window);

    // The registered keys in cells before beforeRow not placed yet, by row
    // and column: each window made with its key, then the key handed to
    // place with what pressing it does. The control panel calls this between
    // its own keys, so keys and windows are made in the order of the cells.
    using PlaceKey = std::function<void(const ToolWindowKey &key, const std::function<void()> &press)>;
    void placeKeys(int beforeRow, const PlaceKey &place);
    // The windows made at start without a key, once the keys are placed.
    void makeStartWindows();
    // The inputs the made windows keep open.
    QSet<QString> wantedInputs();
    // The made windows store what they have not stored yet: the studio stops.
    void saveAtStop();
    // The widget the section of that name places: the window's page, or the window.
    QWidget *sectionPage(const QString &name) const;
    // Each registered window with a section, made on first use, with its section's name, title and widget.
    void forEachSection(const std::function<void(const QString &name, const QString &title, QWidget *page)> &add);

    // The registered scripted commands ("weatherwin=<picture>",
    // "zoomwin=<picture>", "zoomstream=<port>"...); false for any other.
    bool runWindowCommand(const QString &command);

    // A remote action a registered window takes ("cg.", "po.", "ptz."...):
    // true with its answer (empty: done), "unavailable" while the window is
    // not made; false when no window takes it.
    bool runRemoteAction(const QString &action, const QJsonObject &request, QString *answer);
    // The registered windows' parts of the remote's state; an empty object for a window not made.
    void addRemoteState(QJsonObject &state) const;

    // Each registered lamp: its key's object name and whether its window has
    // something on air (not while the window is not made).
    void forEachLamp(const std::function<void(const char *keyName, bool on)> &show) const;
    // The lamps on the keys once they are placed: the told ones follow their
    // signals on the keys of the panel, the others are looked at three times a second.
    void wireLamps(QWidget *panel);
    // The registered windows' studio commands bound to the shortcuts found by
    // their ids; a command standing for a window's key is bound (and its key
    // listed) only while the key is there.
    using FindShortcut = std::function<QShortcut *(const QString &command)>;
    using ListKey = std::function<void(const QString &command, QPushButton *key)>;
    void bindShortcuts(const FindShortcut &shortcut, const ListKey &listKey);

    // The weather window on the weather layer sourceId (made on first use);
    // nothing opens for an id no weather layer has.
    void openWeatherSettings(qint64 sourceId);
    WeatherWindow *weatherWindow() const;
    // The meeting window (made on first use), its meeting windows listed again.
    void openZoomWindow();
    ZoomWindow *zoomWindow() const;

    // The id of a scene's first weather layer; 0 when it has none or it was never stored.
    static qint64 weatherLayerOf(const Scene &scene);

private:
    Services m_services;
    Host m_host;
    QHash<QString, QPointer<QWidget>> m_windows;
    QSet<QString> m_built; // of m_windows, those made by their builders (not adopted)
    QSet<QString> m_placedKeys;
};
