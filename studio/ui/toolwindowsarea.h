#pragma once

#include "studio/model/scene.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class AudienceHub;
class AudioCapture;
class DataHub;
class Database;
class StudioContext;
class WeatherWindow;
class ZoomWindow;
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
    };
    // The providers of the areas that own the data, and the shell's hooks;
    // a window wires itself only to those it uses.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        std::function<const Scene *()> selectedScene;
        std::function<DataHub *()> dataHub;
        std::function<AudienceHub *()> audienceHub;
        std::function<void(QWidget *)> openToolWindow; // brings a window forward wherever it stands
        std::function<bool(QString *why)> openMarketplace;
        std::function<void(qint64 sourceId, const QString &path)> weatherSourceChanged;
        std::function<void(const QString &title)> addMeetingWindowScene;
        std::function<void(int port, const QString &key)> addMeetingStreamScene;
    };

    ToolWindowsArea(Services services, Host host, QObject *parent = nullptr);

    const Services &services() const { return m_services; }
    const Host &host() const { return m_host; }

    // The window registered under name, made on first use; null for a name
    // without a builder the shell has not handed over.
    QWidget *window(const QString &name);
    // The window under name when it has been made, else null.
    QWidget *madeWindow(const QString &name) const;
    // A window the shell makes itself, handed over under its entry's name.
    void adopt(const QString &name, QWidget *window);
    // The widget the section of that name places: the window's page, or the window.
    QWidget *sectionPage(const QString &name) const;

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
};
