#pragma once

#include "studio/control/ptzcontroller.h"
#include "studio/control/tallyoutput.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

class Database;
class RemoteServer;

// Hardware control and device links; it owns the links and the web remote.
class ControlWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ControlWindow(Database *database, QWidget *parent = nullptr);
    // The studio's timecode text at a frame rate; empty while no timecode source is set.
    static QString timecodeText(int fps);
    // The sound inputs the operator set up, as (input number, device id).
    QList<QPair<int, QString>> audioInputs() const;
    // The same list as stored: objects with "id", "device" and "split".
    QJsonArray audioInputList() const { return m_audioInputList; }
    // Appends an input with an id never given before, saves and announces the list.
    void addAudioInput(const QString &device, bool split);
    // Removes the first input with that id, saves and announces; an unknown id changes nothing.
    void removeAudioInput(int id);
    void showPage(int page);
    // The window on a page, grabbed whole without showing it.
    QPixmap pagePicture(int page);
    // One command of the device links' test language: a verb and its
    // space-separated arguments. "ltcselftest file" writes the timecode
    // coders' self-test lines; other verbs are logged under "control" until
    // their links answer them.
    void testCommand(const QString &command);
    // The web remote's server, owned by this window.
    RemoteServer *remoteServer() const { return m_remoteServer; }
    // The web remote as set: on or off, its port and its six-digit PIN.
    bool remoteEnabled() const { return m_remote.enabled; }
    int remotePort() const { return m_remote.port; }
    QString remotePin() const { return m_remote.pin; }
    // Takes effect with applyRemoteSettings.
    void setRemoteSettings(bool enabled, int port);
    // Draws a new PIN: every phone and tablet has to enter it again.
    void newRemotePin();
    // Stores "control/remote" (the PIN protected), hands the server its PIN
    // and stops, starts or restarts it on the port. Runs one event-loop turn
    // after construction when the remote is on.
    void applyRemoteSettings();
    // Why the last start failed; empty while it listens or is off.
    QString remoteError() const { return m_remote.error; }

    // The PTZ cameras as the web remote drives them: "ptz.camera", "ptz.drive",
    // "ptz.zoom", "ptz.recall", "ptz.focus"; empty when carried out, else
    // "no-camera", "bad-position" or "unknown-action".
    QString ptzAction(const QString &action, const QJsonObject &request);
    // "cameras" (names, the host for an unnamed one), "camera" (the chosen
    // index, -1 without cameras) and "speed".
    QJsonObject ptzState() const;
    // What the last accepted PTZ action asked of the chosen camera, as also
    // sent to it: "drive", "zoom", "recall" or "focus" with its numbers.
    struct PtzMove
    {
        QString what;
        int a = 0;
        int b = 0;
        int speed = 0;
    };
    PtzMove lastPtzMove() const { return m_lastPtzMove; }

    // Stores "control/tally" and points the tally output there (the host trimmed).
    void applyTally(bool enabled, const QString &host, int port);
    // The studio's scenes in order with the Program and Preview indexes
    // (0-based, -1 none), after every change of any of them.
    void followScenes(const QStringList &names, int program, int preview);

signals:
    // A bound control, a command-port text, a scene button or tally fired an action (value 0..127).
    void actionTriggered(const QString &action, int value);
    // The whole audio-input list after every change.
    void audioInputsChanged(const QJsonArray &inputs);

private:
    void loadPtzCameras();
    void loadAudioInputs();
    void loadRemoteSettings();
    void loadTally();
    void saveAudioInputs();

    Database *m_database = nullptr;
    RemoteServer *m_remoteServer = nullptr;
    QJsonArray m_audioInputList;
    QList<PtzCamera> m_ptzCameras;
    int m_ptzCamera = -1;
    int m_ptzSpeed = 50;
    PtzMove m_lastPtzMove;
    struct Remote
    {
        bool enabled = false;
        int port = 8740;
        QString pin;
        QString error;
    };
    Remote m_remote;
    PtzController m_ptz;
    TallyOutput m_tally;
    int m_programIndex = -1;
    int m_previewIndex = -1;
};
