#pragma once

#include "studio/model/scene.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Database;
class QMenu;
class QMessageBox;
class QWidget;

// What the video-call dialog shows of a guest slot's link, the network and the certificate.
struct VideoCallStatus
{
    enum class Network { Checking, Mapped, Unmapped, LocalOnly };
    QString link;
    Network network = Network::Checking;
    QString publicAddress;
    QString localAddress;
    QString message;
    int publicPort = 0;
    int port = 0;
    bool agreed = false;
    bool trusted = false;
    bool busy = false;
    qint64 expiry = 0; // seconds since 1970
    QString certificateAddress;
    QString certificateMessage;
    QString storeProblem; // why the links were not stored, empty when they were
};
// Fifteen characters: four groups of three bullets joined by dots.
QString hiddenAddress();
// The link with its host, and the token after the last "/", hidden unless shown.
QString videoCallShownLink(const QString &link, bool show);
// The network and certificate texts; the addresses hidden unless shown.
QString videoCallDetails(const VideoCallStatus &status, bool show);
// The guest slot of a "guest:<n>" path, 0 for any other path.
int guestSlotOf(const QString &path);

// Video-call guests: the poll of who has joined, the link dialog of a guest
// slot, the guest key's menu and the scene of a meeting's live stream.
class GuestsArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own; the window parents the guest menu.
    struct Services
    {
        Database *database = nullptr;
        QWidget *window = nullptr;
    };
    // What it needs of the scene state and the shell: the scenes, reloading
    // them and their inputs, adding a ready-made source, the status line, the
    // audio activity and the window the link dialog stands over.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        std::function<void(qint64 keepId)> reloadScenes;
        std::function<void()> refreshInputs;
        std::function<void(const QString &preset)> addSourcePreset;
        std::function<void(const QString &text, int ms)> showStatus;
        std::function<void()> updateAudioActivity;
        std::function<QWidget *()> dialogParent;
    };

    GuestsArea(Services services, Host host, QObject *parent = nullptr);

    // The video call's link for a guest slot (1 to 8), hidden unless shown once.
    void openVideoCall(int slot);
    // What the guest-call server knows of a slot's link and of reaching this
    // computer; agree and renew act on it; answer stands in for the modal run (tests).
    struct VideoCallProvider
    {
        std::function<VideoCallStatus(int slot)> status;
        std::function<void(bool agreed)> agree;
        std::function<void(int slot)> renew;
        std::function<void(QMessageBox *box)> answer;
        std::function<bool(int slot)> connected;
        // Whether the network check has said how guests reach the studio; none: known.
        std::function<bool()> networkKnown;
    };
    void setVideoCallProvider(VideoCallProvider provider);
    // The provider backed by the guest-call server: its link and status for
    // the slot; the link's box waits up to 8 s for its network check.
    static VideoCallProvider serverProvider();
    int videoCallSlot() const { return m_videoCallSlot; }
    // The guest key's menu: add a guest, then one link entry per guest slot in the scenes.
    QMenu *guestMenu();
    // A meeting's live stream to this port becomes a scene of its own.
    void onMeetingStreamRequested(int port);
    // A new scene waiting for the meeting's stream on the port under the stream key.
    void addZoomStreamScene(int port, const QString &key);
    // A new scene capturing the meeting program's window by its title; nothing for an empty title.
    void addZoomWindowScene(const QString &title);
    // The guest poll: the audio outputs follow a guest joining or leaving.
    void refreshGuestState();
    bool guestActive() const { return m_guestActive; }

private:
    // Looks again whether the network is known, up to `looks` times, then shows the box.
    void awaitNetwork(int slot, int looks);
    void showVideoCall(int slot);
    // A new scene of that one layer, then done on the status line for ms.
    void addMeetingScene(const Source &layer, const QString &done, int ms);

    Services m_services;
    Host m_host;
    bool m_guestActive = false;
    int m_videoCallSlot = 0;
    bool m_askingStatus = false; // a call waits for the network check
    VideoCallProvider m_videoCallProvider;
};
