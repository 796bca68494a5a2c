/*
 * Turns bytes from tally senders, scripts and hardware panels into control ids with a value from 0
 * to 127, free commands and lines for the activity list. listen() opens a TCP server per kind, and
 * for TSL and Commands a UDP socket on the same port number. TCP reads, datagrams and feed() all
 * meet in readFrames(), which splits them and hands the pieces to the line, OSC or tally handlers.
 * The handlers emit signals, and a slot may call back and stop the kind, so loops that emit look
 * their socket or buffer up again.
 */
#include "studio/control/panelserver.h"

#include "common/guardedtcpserver.h"

#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "studio/control/networkaddress.h"

namespace {

// Indexed by PanelKind, so the order must stay Tsl, RossTalk, RawPanel, Commands.
constexpr int kDefaultPorts[PanelServer::kKindCount] = {8900, 7788, 9923, 8722};
constexpr int kMaxLineBytes = 65536;
// Panels stay connected and may be silent for hours once they have spoken,
// so there is no request time-out; the caps keep a peer from holding the
// studio's open files.
constexpr int kTsl31Bytes = 18;
constexpr int kTsl50HeaderBytes = 6;
constexpr int kTsl50MessageHeaderBytes = 6;

bool validKind(int kind)
{
    return kind >= 0 && kind < PanelServer::kKindCount;
}

QString peerText(const QHostAddress &address)
{
    return address.toString().remove(QStringLiteral("::ffff:"));
}

// Checks no bounds: the caller must know that at + 1 lies inside the array. The casts to quint8
// stop a signed char from spreading its sign bit; bytes 34 12 give 0x1234.
quint16 littleWord(const QByteArray &b, int at)
{
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

// Needs four bytes from `at` on, which the caller checks. Each byte is widened to quint32 first,
// because a top byte of 0x80 or more shifted by 24 would not fit an int.
quint32 bigLong(const QByteArray &b, int at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8)
        | quint32(quint8(b[at + 3]));
}

// Limits in 64 bits before narrowing, so a large number ends at 127 instead of wrapping.
int clampValue(qint64 v)
{
    return int(std::clamp<qint64>(v, 0, 127));
}

} // namespace

PanelServer::PanelServer(QObject *parent)
    : QObject(parent)
{
}

// Stopping here takes the sockets and servers down while m_kinds still exists; the base class
// would delete its children only after the members are gone.
PanelServer::~PanelServer()
{
    for (int kind = 0; kind < kKindCount; ++kind)
        stop(kind);
}

int PanelServer::defaultPort(int kind)
{
    return validKind(kind) ? kDefaultPorts[kind] : 0;
}

bool PanelServer::isListening(int kind) const
{
    return validKind(kind) && m_kinds[size_t(kind)].server;
}

int PanelServer::port(int kind) const
{
    return validKind(kind) ? m_kinds[size_t(kind)].port : 0;
}

QStringList PanelServer::clients(int kind) const
{
    QStringList out;
    if (!validKind(kind))
        return out;
    const Kind &k = m_kinds[size_t(kind)];
    // A name is present only after a panel has sent its "_model=" line; until then the peer's
    // address stands in.
    for (QTcpSocket *c : k.clients)
        out.append(k.names.contains(c) ? k.names.value(c) : peerText(c->peerAddress()));
    return out;
}

// Asking for the port a kind already listens on changes nothing and keeps its clients. In every
// other case the kind is stopped first, which closes its connections, and clientsChanged is
// emitted even if there were none.
QString PanelServer::listen(int kind, bool on, int port)
{
    if (!validKind(kind))
        return {};
    Kind &k = m_kinds[size_t(kind)];
    if (on && k.server && port == k.port)
        return {};
    stop(kind);
    emit clientsChanged();
    if (!on)
        return {};
    k.port = port;
    k.server = new GuardedTcpServer(ConnectionLimits::proving(kPlacesPerPeer, kPlacesPerKind, 0,
                                                              QStringLiteral("Panels"), kFirstWordsMs),
                                    this);
    // Panels and scripts live on the studio's own network; a peer from
    // anywhere else is closed unanswered.
    k.server->setPeerFilter(isPrivateNetworkAddress);
    if (!k.server->listen(QHostAddress::Any, quint16(port))) {
        // The text has to be copied before stop(), which deletes the server it comes from.
        const QString why = k.server->errorString();
        stop(kind);
        return why;
    }
    connect(k.server, &QTcpServer::newConnection, this, [this, kind] { acceptConnections(kind); });
    // RossTalk and Raw Panel are TCP only, so their udp pointer stays null.
    if (kind == Tsl || kind == Commands) {
        k.udp = new QUdpSocket(this);
        // TCP still works when the datagram port is taken.
        k.udp->bind(QHostAddress::Any, quint16(port), QAbstractSocket::ShareAddress);
        connect(k.udp, &QUdpSocket::readyRead, this, [this, kind] { readDatagrams(kind); });
    }
    return {};
}

// Can be called for a kind that is not running: the lists are empty and deleting a null pointer
// does nothing. m_tallyState is left alone, so a lamp that was on before a restart does not pulse
// again when it is reported on afterwards.
void PanelServer::stop(int kind)
{
    if (!validKind(kind))
        return;
    Kind &k = m_kinds[size_t(kind)];
    for (QTcpSocket *c : std::as_const(k.clients)) {
        // Must come before abort(), which emits disconnected at once; dropConnection() would then
        // remove entries from k.clients in the middle of this loop.
        c->disconnect(this);
        c->abort();
        c->deleteLater();
    }
    k.clients.clear();
    k.buffers.clear();
    k.names.clear();
    // Connections that never spoke go with their listener, unheard.
    if (k.server)
        for (QTcpSocket *c : k.server->findChildren<QTcpSocket *>())
            c->disconnect(this);
    delete k.server;
    k.server = nullptr;
    delete k.udp;
    k.udp = nullptr;
    k.port = 0;
}

void PanelServer::feed(int kind, const QByteArray &bytes)
{
    if (validKind(kind))
        readFrames(kind, bytes, nullptr);
}

// Accepting a connection does not make it a client. That happens at its first bytes, so clients()
// and clientsChanged leave out peers that have said nothing.
void PanelServer::acceptConnections(int kind)
{
    Kind &k = m_kinds[size_t(kind)];
    while (QTcpSocket *c = k.server->nextPendingConnection()) {
        connect(c, &QTcpSocket::readyRead, this, [this, kind, c] {
            Kind &k = m_kinds[size_t(kind)];
            // Once it has spoken, it is a client and keeps its place however quiet it is after.
            if (!k.clients.contains(c)) {
                if (!k.server->prove(c))
                    return; // every place is a client's: closed
                k.clients.append(c);
                emit heard(QStringLiteral("%1 connected").arg(peerText(c->peerAddress())));
                emit clientsChanged();
            }
            // Comes last because handling the bytes may drop the connection.
            readFrames(kind, c->readAll(), c);
        });
        connect(c, &QTcpSocket::disconnected, this, [this, kind, c] { dropConnection(kind, c); });
        if (kind == RawPanel)
            c->write("list\n");
    }
}

void PanelServer::dropConnection(int kind, QTcpSocket *connection)
{
    Kind &k = m_kinds[size_t(kind)];
    // A connection that never spoke was never in the list, so its end is not announced.
    const bool client = k.clients.removeAll(connection) > 0;
    k.buffers.remove(connection);
    k.names.remove(connection);
    connection->disconnect(this);
    connection->deleteLater();
    if (client)
        emit clientsChanged();
}

void PanelServer::readDatagrams(int kind)
{
    QUdpSocket *udp = m_kinds[size_t(kind)].udp;
    while (udp && udp->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = udp->receiveDatagram();
        // The server's peer filter sees TCP connections only; datagrams need their own check.
        if (!isPrivateNetworkAddress(datagram.senderAddress()))
            continue;
        readFrames(kind, datagram.data(), nullptr);
        udp = m_kinds[size_t(kind)].udp; // a handler may have stopped the kind
    }
}

// A null connection means a datagram or feed(): the bytes are complete in themselves and nobody
// can be answered. Text from a TCP connection may arrive in pieces and is kept in that
// connection's buffer until a line end comes.
void PanelServer::readFrames(int kind, const QByteArray &bytes, QTcpSocket *connection)
{
    if (bytes.isEmpty())
        return;
    if (kind == Tsl) {
        // The pair FE 02 opens a wrapped 5.0 packet, in which a data byte FE is sent twice. The
        // loop undoes this: FE FE 05 becomes FE 05.
        if (bytes.size() >= 2 && quint8(bytes[0]) == 0xFE && quint8(bytes[1]) == 0x02) {
            QByteArray packet;
            packet.reserve(bytes.size());
            for (int i = 2; i < bytes.size(); ++i) {
                packet.append(bytes[i]);
                if (quint8(bytes[i]) == 0xFE && i + 1 < bytes.size() && quint8(bytes[i + 1]) == 0xFE)
                    ++i;
            }
            handleTsl50(packet);
        } else if (quint8(bytes[0]) >= 0x80) {
            // 3.1 messages follow each other in steps of 18 bytes. Only the first two are read,
            // address plus 0x80 and the lamp bits, so 85 01 means address 5 on programme.
            for (int at = 0; at + 2 <= bytes.size(); at += kTsl31Bytes) {
                const quint8 address = quint8(bytes[at]);
                const quint8 control = quint8(bytes[at + 1]);
                if (address >= 0x80)
                    handleTally(address - 0x80, control & 0x01, control & 0x02);
            }
        } else {
            handleTsl50(bytes);
        }
        return;
    }
    // OSC is taken from datagrams only; a TCP line that starts with a slash is an ordinary text
    // command.
    if (kind == Commands && !connection && bytes[0] == '/') {
        handleOsc(bytes);
        return;
    }
    if (connection) {
        Kind &k = m_kinds[size_t(kind)];
        QByteArray &buffer = k.buffers[connection];
        buffer += bytes;
        // Line ends may be CR, LF or both; the pair leaves an empty line, which is skipped below.
        buffer.replace('\r', '\n');
        if (buffer.size() > kMaxLineBytes)
            buffer.clear();
        // Looked up again for every line: handling one may drop the connection.
        for (auto it = k.buffers.find(connection); it != k.buffers.end(); it = k.buffers.find(connection)) {
            const int end = int(it->indexOf('\n'));
            if (end < 0)
                break;
            const QString line = QString::fromUtf8(it->left(end)).trimmed();
            // The line leaves the buffer before it is handled, since afterwards `it` may point to
            // an erased entry.
            it->remove(0, end + 1);
            if (!line.isEmpty())
                handleLine(kind, line, connection);
        }
        return;
    }
    // The last part counts as a line even without a line end, as nothing more will follow it.
    for (const QByteArray &part : bytes.split('\n')) {
        const QString line = QString::fromUtf8(part).trimmed();
        if (!line.isEmpty())
            handleLine(kind, line, nullptr);
    }
}

void PanelServer::handleLine(int kind, const QString &line, QTcpSocket *connection)
{
    if (kind == RossTalk) {
        emit heard(QStringLiteral("RossTalk: ") + line);
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        // Spacing and case are evened out so that one command has one id: "gpi  5" and "GPI 5"
        // both pulse "ross:GPI 5".
        pulse(QStringLiteral("ross:") + QString(line).replace(spaces, QStringLiteral(" ")).toUpper());
        return;
    }
    if (kind == Commands) {
        emit heard(line);
        emit command(QStringLiteral("text"), line, -1);
        return;
    }
    if (kind != RawPanel)
        return;
    if (line == QLatin1String("ping")) {
        if (connection)
            connection->write("ack\n");
        return;
    }
    if (line.startsWith(QLatin1String("_model="))) {
        if (connection) {
            m_kinds[size_t(kind)].names[connection] = QStringLiteral("SKAARHOJ ") + line.mid(7);
            emit clientsChanged();
        }
        return;
    }
    const int equals = line.indexOf(QLatin1Char('='));
    if (!line.startsWith(QLatin1String("HWC#")) || equals < 0)
        return;
    // "HWC#12=Down" has its equals sign at 6, so two characters from 4 on give "skaarhoj:12".
    const QString id = QStringLiteral("skaarhoj:") + line.mid(4, equals - 4);
    const QString v = line.mid(equals + 1);
    emit heard(QStringLiteral("SKAARHOJ: ") + line);
    // Skips the four characters of "Abs:" or "Enc:"; text that is no number counts as 0. The limit
    // keeps the multiplication by 127 below from overflowing.
    const auto number = [&v] {
        bool ok = false;
        const qint64 n = v.mid(4).toLongLong(&ok);
        return ok ? std::clamp<qint64>(n, -100000, 100000) : 0; // the result is limited anyway
    };
    if (v == QLatin1String("Down")) {
        emit control(id, 127);
    } else if (v == QLatin1String("Up")) {
        emit control(id, 0);
    } else if (v == QLatin1String("Press")) {
        pulse(id);
    } else if (v.startsWith(QLatin1String("Abs:"))) {
        // Scales 0 to 1000 onto 0 to 127, rounding down: "Abs:500" gives 63.
        emit control(id, clampValue(number() * 127 / 1000));
    } else if (v.startsWith(QLatin1String("Enc:"))) {
        // Turning gives one pulse per line, whatever the count: "Enc:-2" pulses the id with "-"
        // added.
        pulse(id + (number() < 0 ? QLatin1Char('-') : QLatin1Char('+')));
    }
}

void PanelServer::handleOsc(const QByteArray &datagram)
{
    const int e = datagram.indexOf('\0');
    if (e < 0)
        return;
    const QString address = QString::fromUtf8(datagram.left(e));
    int value = -1;
    // OSC strings end in at least one zero and are padded to a multiple of four: a terminator at 4
    // or 5 puts the type tags at 8.
    const int t = (e + 4) / 4 * 4;
    if (t < datagram.size() && datagram[t] == ',') {
        int c = datagram.indexOf('\0', t);
        if (c < 0)
            c = int(datagram.size()); // unterminated tags: no argument can follow
        const QByteArray tags = datagram.mid(t + 1, c - t - 1);
        const qint64 a = (qint64(c) + 4) / 4 * 4;
        // "T" and "F" carry their value in the tag itself, with no argument bytes behind it.
        if (tags.isEmpty() || a + 4 > datagram.size()) {
            value = tags == "T" ? 127 : tags == "F" ? 0 : -1;
        } else {
            const quint32 w = bigLong(datagram, int(a));
            if (tags[0] == 'i') {
                const qint32 n = qint32(w);
                // An integer 1 means "on" and becomes 127; others are only limited, so 64 stays
                // 64.
                value = n == 1 ? 127 : clampValue(n);
            } else if (tags[0] == 'f') {
                float x;
                std::memcpy(&x, &w, sizeof x);
                double d = x;
                // Floats up to 1.0 are taken as a fraction, so 0.5 becomes 64; larger ones are
                // used as they are. NaN is caught below because converting it to int is undefined.
                if (d <= 1.0)
                    d *= 127.0;
                value = std::isnan(d) ? 0 : int(std::clamp(std::round(d), 0.0, 127.0));
            }
        }
    }
    emit heard(value >= 0 ? QStringLiteral("OSC %1 %2").arg(address).arg(value) : QStringLiteral("OSC ") + address);
    emit command(QStringLiteral("osc"), address, value);
}

void PanelServer::handleTsl50(const QByteArray &packet)
{
    if (packet.size() < kTsl50HeaderBytes)
        return;
    // The count in the first two bytes leaves those bytes out, hence the 2. The real size caps it,
    // so a count that is too large cannot lead past the end.
    const int limit = std::min<int>(littleWord(packet, 0) + 2, int(packet.size()));
    int offset = kTsl50HeaderBytes;
    while (offset + kTsl50MessageHeaderBytes <= limit) {
        const quint16 index = littleWord(packet, offset);
        const quint16 control = littleWord(packet, offset + 2);
        const int length = littleWord(packet, offset + 4);
        // Moves on before the tests below, so a skipped message cannot hold the loop in place.
        offset += kTsl50MessageHeaderBytes + length;
        if (index == 0xFFFF || (control & 0x8000))
            continue;
        bool program = false;
        bool preview = false;
        // Three lamps of two bits each, 1 for programme and 2 for preview. Control 0x0009 has lamp
        // 0 at 1 and lamp 1 at 2, so both are set.
        for (int lamp = 0; lamp < 3; ++lamp) {
            const int state = (control >> (2 * lamp)) & 0x03;
            program = program || state == 1;
            preview = preview || state == 2;
        }
        handleTally(index, program, preview);
    }
}

// Pulses only when a lamp goes on; going off is just remembered so that the next "on" counts. From
// 1 to 3, only preview pulses. Both TSL versions share the state, keyed by address alone.
void PanelServer::handleTally(int address, bool program, bool preview)
{
    const int previous = m_tallyState.value(address, 0);
    const int current = (program ? 1 : 0) + (preview ? 2 : 0);
    if (previous == current)
        return;
    // Stored before the signals go out, so a slot that feeds more tally data compares with the new
    // state.
    m_tallyState[address] = current;
    if (program && !(previous & 1)) {
        emit heard(QStringLiteral("TSL: %1 on Program").arg(address));
        pulse(QStringLiteral("tsl:program:%1").arg(address));
    }
    if (preview && !(previous & 2)) {
        emit heard(QStringLiteral("TSL: %1 on Preview").arg(address));
        pulse(QStringLiteral("tsl:preview:%1").arg(address));
    }
}

// A press and its release, for sources that report a moment and not a held button.
void PanelServer::pulse(const QString &id)
{
    emit control(id, 127);
    emit control(id, 0);
}
