/*
 * Steers one camera at a time, either with VISCA messages through a socket or with AW commands as
 * HTTP requests. connectCamera() comes first and picks the protocol, and the movement methods each
 * build their command in that protocol's form. sendVisca() and awCommand() are the only ways out
 * after that, and both do nothing while no camera is active. Answers from the camera are not
 * evaluated.
 */
#include "studio/control/ptzcontroller.h"

#include "common/boundedread.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr int kAwSpacingMs = 20;
constexpr int kAwDefaultPort = 80;
// Higher numbers would put a byte of 0x80 or more inside a VISCA message,
// or a three-digit number into an AW command.
constexpr int kLastPosition = 100;
const QByteArray kSequenceReset = QByteArray::fromHex("020000010000000001");

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

PtzController::PtzController(QObject *parent)
    : QObject(parent)
{
}

// An empty host only disconnects. The sequence starts again at 0 for each camera, matching the
// reset message sent to VISCA over IP cameras below.
void PtzController::connectCamera(const PtzCamera &camera)
{
    m_socket.abort();
    m_active = !camera.host.isEmpty();
    if (!m_active)
        return;
    m_protocol = camera.protocol;
    m_sequence = 0;
    m_host = camera.host;
    m_port = camera.port;
    if (m_protocol == PtzCamera::PanasonicHttp)
        return;
    // Connecting fixes the destination of every later datagram.
    m_socket.connectToHost(m_host, quint16(m_port));
    if (m_protocol == PtzCamera::ViscaOverIp)
        m_socket.write(kSequenceReset);
}

// Only the signs of pan and tilt count; 0 for both stops the movement.
void PtzController::drive(int pan, int tilt, int speed)
{
    pan = std::clamp(pan, -1, 1);
    tilt = std::clamp(tilt, -1, 1);
    if (m_protocol == PtzCamera::PanasonicHttp) {
        // 50 is standstill and 1 to 99 the range around it: speed 50 gives 24, thus 26 or 74. At
        // least 1 keeps a speed of 0 from turning a move into a stop.
        const int d = std::clamp(speed * 49 / 100, 1, 49);
        awCommand(QStringLiteral("#PTS%1%2").arg(twoDigits(50 + pan * d), twoDigits(50 + tilt * d)), false);
        return;
    }
    const int s = std::clamp(speed, 0, 100);
    // VISCA speeds start at 1: speed 50 gives 12 for pan and 10 for tilt. Direction 3 holds an
    // axis still.
    const char panSpeed = char(std::clamp(s * 23 / 100 + 1, 1, 24));
    const char tiltSpeed = char(std::clamp(s * 19 / 100 + 1, 1, 20));
    const char panDirection = pan < 0 ? 0x01 : pan > 0 ? 0x02 : 0x03;
    const char tiltDirection = tilt > 0 ? 0x01 : tilt < 0 ? 0x02 : 0x03;
    sendVisca(QByteArray("\x81\x01\x06\x01", 4) + panSpeed + tiltSpeed + panDirection + tiltDirection + '\xFF');
}

void PtzController::zoom(int direction, int speed)
{
    direction = std::clamp(direction, -1, 1);
    if (m_protocol == PtzCamera::PanasonicHttp) {
        const int d = std::clamp(speed * 49 / 100, 1, 49);
        awCommand(QStringLiteral("#Z%1").arg(twoDigits(50 + direction * d)), false);
        return;
    }
    const int p = std::clamp(speed * 7 / 100, 0, 7);
    // The high digit is the direction, the low one the speed from 0 to 7: zooming in at speed 50
    // sends 0x23.
    const char z = char(direction > 0 ? 0x20 + p : direction < 0 ? 0x30 + p : 0x00);
    sendVisca(QByteArray("\x81\x01\x04\x07", 4) + z + '\xFF');
}

void PtzController::focus(bool automatic)
{
    if (m_protocol == PtzCamera::PanasonicHttp)
        awCommand(automatic ? QStringLiteral("OAF:1") : QStringLiteral("OAF:0"), true);
    else
        sendVisca(QByteArray("\x81\x01\x04\x38", 4) + (automatic ? '\x02' : '\x03') + '\xFF');
}

void PtzController::recallPosition(int n)
{
    position(n, false);
}

void PtzController::storePosition(int n)
{
    position(n, true);
}

// Positions count from 1 here and from 0 on the wire, so 100 travels as 99. Numbers outside the
// range are ignored.
void PtzController::position(int n, bool store)
{
    if (n < 1 || n > kLastPosition)
        return;
    if (m_protocol == PtzCamera::PanasonicHttp)
        awCommand((store ? QStringLiteral("#M%1") : QStringLiteral("#R%1")).arg(twoDigits(n - 1)), false);
    else
        sendVisca(QByteArray("\x81\x01\x04\x3F", 4) + (store ? '\x01' : '\x02') + char(n - 1) + '\xFF');
}

void PtzController::sendVisca(const QByteArray &message)
{
    if (!m_active)
        return;
    if (m_protocol == PtzCamera::ViscaOverUdp) {
        m_socket.write(message);
        return;
    }
    ++m_sequence; // the first command after a reset carries 1
    // The header holds a type, the length of the message without the header, and the sequence
    // number, both big-endian. A drive message has 9 bytes, so its length field is 00 09.
    QByteArray datagram(8, '\0');
    datagram[0] = 0x01;
    qToBigEndian(quint16(message.size()), datagram.data() + 2);
    qToBigEndian(m_sequence, datagram.data() + 4);
    m_socket.write(datagram + message);
}

void PtzController::awCommand(const QString &command, bool cameraPage)
{
    if (!m_active)
        return;
    if (!m_network)
        m_network = new BoundedNetworkAccess(this);
    // Cameras drop commands that come closer together; the wait blocks for at most 20 ms.
    if (m_sinceLastHttp.isValid()) {
        // Rounds up to whole microseconds so the wait is never too short: 15 ms after the last
        // request it sleeps 5000.
        const qint64 waitUs = (qint64(kAwSpacingMs) * 1000000 - m_sinceLastHttp.nsecsElapsed() + 999) / 1000;
        if (waitUs > 0)
            QThread::usleep(quint64(waitUs));
    }
    m_sinceLastHttp.start();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_host);
    if (m_port != kAwDefaultPort)
        url.setPort(m_port);
    url.setPath(cameraPage ? QStringLiteral("/cgi-bin/aw_cam") : QStringLiteral("/cgi-bin/aw_ptz"));
    // Encoding is needed for the "#" of most commands, which would otherwise start the URL's
    // fragment; it travels as "%23".
    url.setQuery(QStringLiteral("cmd=%1&res=1").arg(QString::fromLatin1(QUrl::toPercentEncoding(command))),
                 QUrl::StrictMode);
    QNetworkReply *reply = m_network->get(QNetworkRequest(url));
    // finished comes after errors too, so each reply is freed either way.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}
