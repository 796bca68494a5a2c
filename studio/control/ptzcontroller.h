#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUdpSocket>

class QNetworkAccessManager;

// One PTZ camera of the control window's list, stored under "control/ptz".
struct PtzCamera
{
    enum Protocol { ViscaOverIp = 0, ViscaOverUdp = 1, PanasonicHttp = 2 };
    QString name;
    QString host;
    int port = 52381;
    int protocol = ViscaOverIp;
};

// Moves the chosen PTZ camera: VISCA over IP (8-byte header, sequence
// numbers), bare VISCA datagrams, or Panasonic AW HTTP commands. It only
// sends; replies are never read and failures leave no trace.
class PtzController : public QObject
{
    Q_OBJECT
public:
    explicit PtzController(QObject *parent = nullptr);

    // Makes the camera current and starts its sequence over; an empty
    // address sends nothing until the next camera with one.
    void connectCamera(const PtzCamera &camera);
    // pan -1 left / +1 right, tilt +1 up / -1 down, 0 stops; speed 0..100.
    void drive(int pan, int tilt, int speed);
    // +1 in, -1 out, 0 stop.
    void zoom(int direction, int speed);
    void focus(bool automatic);
    // Preset positions counted from 1; numbers outside 1..100 send nothing.
    void recallPosition(int n);
    void storePosition(int n);

    void sendVisca(const QByteArray &message);
    // cameraPage: aw_cam instead of aw_ptz. At least 20 ms after the last one.
    void awCommand(const QString &command, bool cameraPage);

private:
    void position(int n, bool store);

    QNetworkAccessManager *m_network = nullptr;
    QString m_host;
    int m_port = 80;
    // Monotonic and finer than a millisecond: a whole-millisecond wall clock let two commands leave 19.x ms apart.
    QElapsedTimer m_sinceLastHttp;
    QUdpSocket m_socket;
    int m_protocol = PtzCamera::ViscaOverIp;
    quint32 m_sequence = 0;
    bool m_active = false;
};
