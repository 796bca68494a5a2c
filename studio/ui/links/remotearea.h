#pragma once

#include "studio/control/macro.h"
#include "studio/model/scene.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThreadPool>

#include <array>
#include <functional>
#include <optional>

class GfxWindow;
class OutputWindow;
class QAbstractButton;
class QPushButton;
class ReplayWindow;
class QShortcut;
class QSlider;
class QWidget;
class RemoteServer;
class SoundDeskArea;
class StudioContext;
class TickerWindow;
class TitlesWindow;

// What the web remote may do and see: actions by name, the studio's state,
// the sections of its "more" tab, the newsroom's hooks and small pictures of
// Program and Preview, kept only while a device is connected.
class RemoteArea : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kRemotePictureMs = 120;
    static constexpr int kRemotePictureWidth = 640;

    // What the area uses and does not own.
    struct Services
    {
        const StudioContext *context = nullptr;
        SoundDeskArea *soundDesk = nullptr;
    };
    // What it needs of the studio and of the other areas.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        std::function<qint64()> programSceneId;
        std::function<int()> previewRow; // the rundown's current row
        std::function<void(int row)> selectRow;
        std::function<void(int row)> cutToRow;
        std::function<bool()> takeRunning;
        std::function<const QHash<QString, QShortcut *> &()> commandShortcuts;
        std::function<const QHash<QString, QAbstractButton *> &()> commandButtons;
        std::function<QSlider *()> tbar;
        std::function<void(int value)> moveTbar;
        std::function<bool()> live;
        std::function<QString()> liveTimerText;
        std::function<bool()> recording;
        std::function<bool()> outputRunning;
        std::function<bool()> tickerOnAir;
        std::function<bool()> titleOnAir;
        std::function<QString(const QString &action, int value)> runCameraAction;
        // The registered tool windows' remote hooks (the PTZ cameras, the CG and playout).
        std::function<bool(const QString &action, const QJsonObject &request, QString *answer)> runToolWindowAction;
        std::function<void(QJsonObject &state)> addToolWindowState;
        // The "more" tab's sections: the extra screens and the workspace, the macros.
        std::function<QList<QPushButton *>()> screenKeys;
        std::function<QWidget *()> workspaceWindow;
        std::function<void(QWidget *)> openToolWindow;
        std::function<QList<Macro>()> macros;
        std::function<bool(int index)> macroRunning;
        std::function<void(int index)> runMacro;
        std::function<void()> stopMacros;
        // The graphics, output and replay windows; each may give null.
        std::function<GfxWindow *()> gfxWindow;
        std::function<TitlesWindow *()> titlesWindow;
        std::function<TickerWindow *()> tickerWindow;
        std::function<OutputWindow *()> outputWindow;
        std::function<ReplayWindow *()> replayWindow;
        // The headphones' output id ("" off, "default" or a device id); the
        // setter stores it, reopens the monitor and saves the settings.
        std::function<QString()> headphones;
        std::function<void(const QString &id)> setHeadphones;
    };

    // What the remote's parts keep between requests, with their starting values.
    struct PartState
    {
        int gfxStyle = 17;
        std::array<QString, 3> gfxTexts;
        QString pendingName;
        QString pendingTitle;
        QString fxChannel;
        int replayPercent = 50;
    };

    RemoteArea(Services services, Host host, QObject *parent = nullptr);

    // Gives the control window's remote server its five providers and follows
    // its device count; nothing without a server.
    void connectServer(RemoteServer *server);
    // One action of a remote device: empty when carried out, else an error word.
    QString runRemoteAction(const QString &action, const QJsonObject &request);
    QJsonObject remoteState() const;
    // A JPEG of "program" or "preview", made at most once per kRemotePictureMs.
    // After the first, each is encoded on the area's own threads, so a
    // request never waits for it: it gets the newest JPEG finished.
    QByteArray remotePicture(const QString &name);
    // The remote server's count of connected devices; without any, no pictures are kept.
    void setRemoteDeviceCount(int count);
    // An engine picture for the remote (0 Program, 1 Preview), kept only while a device is connected.
    void keepRemotePicture(int slot, const QImage &picture);

    // The remote's "more" tab: one part per section that has something to show.
    QJsonArray remoteParts() const;
    // One use of a part's control ("section", "id", "value"): empty when
    // carried out, else an error word ("unknown-part" for no such section).
    QString remotePartAction(const QJsonObject &request);

    // How the remote reaches the newsroom: "nr." actions (station's name,
    // action, request) to an error word, empty when carried out, and the
    // newsroom a station's phone shows. Unset, "nr." answers "unavailable".
    struct NewsroomRemote
    {
        std::function<QString(const QString &by, const QString &action, const QJsonObject &request)> action;
        std::function<QJsonObject(const QString &station)> state;
    };
    void setNewsroomRemote(NewsroomRemote newsroom) { m_newsroomRemote = std::move(newsroom); }

    const PartState &partState() const { return m_parts; }

private:
    struct RemotePartKind;
    static const QList<RemotePartKind> &remotePartKinds();
    QList<QPair<QString, QString>> fxChannels() const; // (key, shown name)
    int fxChannelIndex(const QList<QPair<QString, QString>> &channels) const;
    std::optional<QJsonArray> gfxPartItems() const;
    QString gfxPartAction(const QString &id, const QJsonValue &value);
    std::optional<QJsonArray> titlesPartItems() const;
    QString titlesPartAction(const QString &id, const QJsonValue &value);
    std::optional<QJsonArray> tickerPartItems() const;
    QString tickerPartAction(const QString &id, const QJsonValue &value);
    std::optional<QJsonArray> subsPartItems() const;
    QString subsPartAction(const QString &id, const QJsonValue &value);
    std::optional<QJsonArray> fxPartItems() const;
    QString fxPartAction(const QString &id, const QJsonValue &value);
    std::optional<QJsonArray> aoutPartItems() const;
    QString aoutPartAction(const QString &id, const QJsonValue &value);
    std::optional<QJsonArray> outputPartItems() const;
    QString outputPartAction(const QString &id, const QJsonValue &value);
    std::optional<QJsonArray> replayPartItems() const;
    QString replayPartAction(const QString &id, const QJsonValue &value);
    std::optional<QJsonArray> screensPartItems() const;
    QString screensPartAction(const QString &id, const QJsonValue &value);
    std::optional<QJsonArray> macrosPartItems() const;
    QString macrosPartAction(const QString &id, const QJsonValue &value);

    Services m_services;
    Host m_host;
    NewsroomRemote m_newsroomRemote;
    PartState m_parts;
    struct RemotePicture
    {
        QImage picture;
        QByteArray jpeg;
        qint64 madeMs = 0;
        bool encoding = false;
        quint64 generation = 0; // moves on when the slot is emptied, so a late JPEG is dropped
    };
    void encodeRemotePicture(int index);
    std::array<RemotePicture, 2> m_remotePictures; // Program, Preview
    // The remote's own encoder, one thread a slot: on the shared pool, long
    // jobs of the studio's (probes, thumbnails) kept the pictures on one frame.
    QThreadPool m_encoder;
    int m_remoteDevices = 0;
};
