/*
 * Keeps a UDP session with a switcher alive and mirrors the programme and preview it reports. A
 * new address binds the socket and sends a hello; incoming datagrams pass from readDatagrams to
 * handlePacket, which tracks the session and acknowledges, and on to parseCommands, which updates
 * the state and emits the signals. The timer ends a session that has gone silent and repeats the
 * hello until an answer comes. Outgoing cuts do not touch the mirrored state.
 */
#include "studio/control/atemlink.h"

#include <QDateTime>
#include <QHostAddress>
#include <QNetworkDatagram>

namespace {

constexpr quint16 kLinkConnectionId = 0x53AB;
constexpr int kTickMs = 1000;
// Checked once per tick, so a lost switcher is noticed about five to six seconds after its last
// packet.
constexpr qint64 kSilenceMs = 5000;
constexpr qint64 kHelloAgainMs = 2000;
constexpr int kHeaderBytes = 12;
// Packet ids run from 0 to 0x7FFF and then start again at 0.
constexpr int kIdModulo = 0x8000;
constexpr quint8 kFlagReliable = 0x08;
constexpr quint8 kFlagHello = 0x10;
constexpr quint8 kFlagAck = 0x80;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

quint16 word(const QByteArray &b, int at)
{
    // High byte first: 0x01 0x2C reads as 300. The casts keep a byte above 0x7F from being
    // sign-extended, and the caller makes sure that at + 1 is inside the array.
    return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}

void putWord(QByteArray &b, int at, quint16 v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xff);
}

} // namespace

AtemLink::AtemLink(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &AtemLink::onTick);
    connect(&m_socket, &QUdpSocket::readyRead, this, &AtemLink::readDatagrams);
}

AtemLink::~AtemLink() = default;

void AtemLink::connectTo(const QString &address, quint16 port)
{
    // Setting the same target again leaves a running session undisturbed.
    if (address == m_address && port == m_port)
        return;
    m_address = address;
    m_port = port;
    if (m_connected) {
        m_connected = false;
        m_program = m_preview = -1;
        emit stateChanged();
    }
    // Closes the old binding, as bind needs an unbound socket. Port 0 below lets the system choose
    // a free local port.
    m_socket.abort();
    if (m_address.isEmpty()) {
        m_timer.stop();
        emit stateChanged();
        return;
    }
    m_socket.bind(QHostAddress::AnyIPv4, 0);
    m_timer.start();
    hello();
}

namespace {

// M/E 1, a zero byte, then the source.
QByteArray cutBody(int source)
{
    // Source 5 gives the bytes 0, 0, 0, 5.
    QByteArray body(4, '\0');
    putWord(body, 2, quint16(source));
    return body;
}

} // namespace

void AtemLink::setProgram(int source)
{
    sendCommand("CPgI", cutBody(source));
}

void AtemLink::setPreview(int source)
{
    sendCommand("CPvI", cutBody(source));
}

void AtemLink::hello()
{
    // The hello counts as a sign of life, so onTick waits more than kHelloAgainMs before it sends
    // another.
    m_lastHeardMs = nowMs();
    m_connectionId = kLinkConnectionId;
    m_localPacketId = 0;
    m_lastRemotePacketId = -1;
    sendToSwitcher(QByteArray::fromHex("101453ab00000000003a00000100000000000000"));
}

// An acknowledgement is a bare header with the acknowledged id at byte 4, while the sender's own
// packet id stands at byte 10.
void AtemLink::sendAck(quint16 id)
{
    QByteArray ack(kHeaderBytes, '\0');
    ack[0] = char(kFlagAck);
    ack[1] = char(kHeaderBytes);
    putWord(ack, 2, m_connectionId);
    putWord(ack, 4, id);
    sendToSwitcher(ack);
}

void AtemLink::readDatagrams()
{
    const QHostAddress switcher(m_address);
    // The queue is emptied even when datagrams are ignored, because readyRead is not emitted again
    // while one is left unread.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        // Only the switcher itself may steer the studio; anyone else on the
        // network is ignored.
        if (switcher.isNull() || !datagram.senderAddress().isEqual(switcher, QHostAddress::TolerantConversion)
            || datagram.senderPort() != m_port)
            continue;
        handlePacket(datagram.data());
    }
}

void AtemLink::handlePacket(const QByteArray &datagram)
{
    if (datagram.size() < kHeaderBytes)
        return;
    const quint8 flags = quint8(datagram[0]);
    // Later acknowledgements and commands carry the session id of the latest packet, which
    // replaces the one set in hello.
    m_connectionId = word(datagram, 2);
    const quint16 remoteId = word(datagram, 10);
    m_lastHeardMs = nowMs();
    // The id in a hello answer becomes the starting point; the next reliable packet must carry the
    // one after it.
    if (flags & kFlagHello) {
        m_lastRemotePacketId = remoteId;
        sendAck(remoteId);
        if (!m_connected) {
            m_connected = true;
            emit stateChanged();
        }
        return;
    }
    if (!(flags & kFlagReliable))
        return;
    if (!m_connected) {
        m_connected = true;
        emit stateChanged();
    }
    // With -1, as after hello, any id is accepted. Otherwise only the direct successor is: after
    // 0x7FFF comes 0.
    if (m_lastRemotePacketId == -1 || remoteId == (m_lastRemotePacketId + 1) % kIdModulo) {
        m_lastRemotePacketId = remoteId;
        sendAck(remoteId);
        // The length has eleven bits, the top three beside the flags: 0x09 0x2C means 300 bytes
        // including the header.
        const int length = ((quint8(datagram[0]) & 0x07) << 8) | quint8(datagram[1]);
        if (length > kHeaderBytes && datagram.size() >= length)
            parseCommands(datagram.mid(kHeaderBytes, length - kHeaderBytes));
    } else {
        // A repeat or a gap: the last in-order id makes the switcher resend.
        sendAck(quint16(m_lastRemotePacketId));
    }
}

// The payload is a row of records: a two-byte length that counts the whole record, the name at
// byte 4 and the body from byte 8.
void AtemLink::parseCommands(const QByteArray &payload)
{
    if (payload.size() <= 7)
        return;
    bool changed = false;
    int offset = 0;
    for (;;) {
        const int length = word(payload, offset);
        // A length below 8 could not cover the record's own head, and 0 would keep the loop in one
        // place.
        if (length < 8 || offset + length > payload.size())
            break;
        const QByteArray name = payload.mid(offset + 4, 4);
        const QByteArray body = payload.mid(offset + 8, length - 8);
        if (name == "_pin") {
            const int end = body.indexOf('\0');
            m_productName = QString::fromLatin1(end < 0 ? body : body.left(end));
            changed = true;
        } else if ((name == "PrgI" || name == "PrvI") && body.size() >= 4 && body[0] == 0) {
            const int source = word(body, 2);
            if (name == "PrgI" && source != m_program) {
                m_program = source;
                emit programChanged(source);
                changed = true;
            } else if (name == "PrvI" && source != m_preview) {
                m_preview = source;
                emit previewChanged(source);
                changed = true;
            }
        }
        // Fewer than 8 bytes cannot hold another record; stopping here also keeps word inside the
        // payload.
        if (payload.size() - (offset + length) < 8)
            break;
        offset += length;
    }
    if (changed)
        emit stateChanged();
}

void AtemLink::sendCommand(const char *name, const QByteArray &body)
{
    if (!m_connected)
        return;
    m_localPacketId = quint16((m_localPacketId + 1) % kIdModulo);
    // A cut has a body of 4 bytes, so the total is 12 + 8 + 4 = 24 and the first two bytes are
    // 0x08 and 0x18.
    const int total = kHeaderBytes + 8 + int(body.size());
    QByteArray packet(kHeaderBytes + 8, '\0');
    packet[0] = char(kFlagReliable | ((total >> 8) & 0x07));
    packet[1] = char(total & 0xff);
    putWord(packet, 2, m_connectionId);
    putWord(packet, 10, m_localPacketId);
    putWord(packet, kHeaderBytes, quint16(body.size() + 8));
    packet.replace(kHeaderBytes + 4, 4, QByteArray(name, 4));
    packet += body;
    sendToSwitcher(packet);
}

void AtemLink::onTick()
{
    const qint64 silent = nowMs() - m_lastHeardMs;
    if (m_connected && silent > kSilenceMs) {
        m_connected = false;
        // Back to -1, so the first report of the next session counts as a change. The silence is
        // already longer than kHelloAgainMs, so the next tick sends a hello.
        m_program = m_preview = -1;
        emit stateChanged();
    } else if (!m_connected && !m_address.isEmpty() && silent > kHelloAgainMs) {
        hello();
    }
}

void AtemLink::sendToSwitcher(const QByteArray &datagram)
{
    const QHostAddress switcher(m_address);
    if (switcher.isNull())
        return; // host names are not looked up
    m_socket.writeDatagram(datagram, switcher, m_port);
}
