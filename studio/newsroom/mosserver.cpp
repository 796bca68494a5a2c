/*
 * Two listeners on neighbouring ports take connections from newsroom systems, and m_connections
 * keeps the unread bytes, encoding and sender of each. Arriving bytes go into that buffer, are cut
 * after the closing mos tag, decoded and passed through handleMessage() to dispatch(), and the
 * reply goes back in the peer's own encoding. The first whole message makes a connection proven,
 * which raises its size limit and shows it in peers(). Logging can emit activity() and so run
 * other code, which is why readConnection() looks its record up again after such steps.
 */
#include "studio/newsroom/mosserver.h"

#include "common/guardedtcpserver.h"
#include "common/logevent.h"
#include "common/refusalclose.h"
#include "studio/control/networkaddress.h"
#include "studio/newsroom/newsroom.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace {

const QByteArray kEndUtf8 = QByteArrayLiteral("</mos>");
// Six characters of two bytes make 12. The length has to be given, because a constructor that
// stops at the first zero byte would leave nothing of the big-endian form and only one byte of the
// little-endian one.
const QByteArray kEndUtf16BE = QByteArray("\0<\0/\0m\0o\0s\0>", 12);
const QByteArray kEndUtf16LE = QByteArray("<\0/\0m\0o\0s\0>\0", 12);

// A newsroom system keeps a few connections open per port; a peer may not
// hold the studio's open files, and a connection must bring every message
// it begins within a minute.
constexpr int kConnectionsPerPeer = 16;
constexpr qint64 kMessageMs = 60000;
// A refused address is logged again only after this long, and the memory
// of the ones logged is bounded.
constexpr qint64 kRefusalLogGapMs = 60000;
constexpr int kRefusalsRemembered = 4096;

// A reason may quote the message; it is kept short and escaped.
constexpr qsizetype kMaxReason = 200;

QString nack(const QString &description)
{
    // The cut comes before the escaping, so that it cannot fall inside an escape and spoil the
    // XML. The escaped text may therefore be longer than 200 characters.
    return QStringLiteral("<mosAck><objID></objID><objRev>0</objRev><status>NACK</status><statusDescription>%1"
                          "</statusDescription></mosAck>")
        .arg(mosEscape(description.left(kMaxReason)));
}

// IPv4 peers reach the dual-stack listeners as mapped addresses; shown in their own form.
QString peerText(const QTcpSocket *socket)
{
    const QHostAddress address = socket->peerAddress();
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : address.toString();
}

// The listener that accepted the socket, its parent.
GuardedTcpServer *guardOf(QTcpSocket *socket)
{
    // The cast gives null when the parent is some other object, so the caller tests the result
    // before using it.
    return qobject_cast<GuardedTcpServer *>(socket->parent());
}

} // namespace

MosServer::MosServer(Newsroom *newsroom, QObject *parent)
    : QObject(parent),
      m_newsroom(newsroom),
      m_activityTimer(new QTimer(this))
{
    m_activityTimer->setSingleShot(true);
    m_activityTimer->setInterval(kActivityMs);
    connect(m_activityTimer, &QTimer::timeout, this, [this] {
        // The flag is cleared before the signal goes out. If nothing was noted during the
        // interval, the timer stays off and the next event is signalled at once; otherwise one
        // signal covers all that was noted and a new interval begins.
        if (std::exchange(m_activityPending, false)) {
            emit activity();
            m_activityTimer->start();
        }
    });
}

MosServer::~MosServer()
{
    stop();
}

// On failure nothing is left listening, and the reason is written only if why is given. The id and
// port are stored before the checks, so mosId() and port() give the values asked for even when
// this returns false.
bool MosServer::start(const QString &mosId, int port, QString *why)
{
    stop();
    m_mosId = mosId.trimmed().isEmpty() ? QString::fromLatin1(kDefaultMosId) : mosId.trimmed();
    // The highest port allowed is 65534, since the second listener takes the next number, 65535.
    m_port = port;
    // Outside this range a 16-bit port number would wrap or ask for any free port.
    if (port < kMinPort || port > kMaxPort) {
        if (why)
            *why = tr("The MOS port %1 is not between %2 and %3.").arg(port).arg(kMinPort).arg(kMaxPort);
        return false;
    }
    const ConnectionLimits limits = ConnectionLimits::proving(kConnectionsPerPeer, kPlacesPerPort, kMessageMs,
                                                              QStringLiteral("MOS"), kFirstMessageMs);
    // Both listeners get the same limits but count for themselves, so places taken on one port
    // leave the other's free. The filter is set before listen(), so no connection can arrive ahead
    // of it.
    m_lower = new GuardedTcpServer(limits, this);
    m_upper = new GuardedTcpServer(limits, this);
    for (GuardedTcpServer *server : {m_lower, m_upper})
        server->setPeerFilter([this](const QHostAddress &address) { return admits(address); });
    // The upper port is tried only once the lower one listens, so upper being true means that both
    // do. The error text has to be read before stop(), which sets both pointers to null.
    const bool lower = m_lower->listen(QHostAddress::Any, quint16(port));
    const bool upper = lower && m_upper->listen(QHostAddress::Any, quint16(port + 1));
    if (!upper) {
        if (why)
            *why = !lower ? m_lower->errorString() : m_upper->errorString();
        stop();
        return false;
    }
    connect(m_lower, &QTcpServer::newConnection, this, [this] { acceptConnections(m_lower, false); });
    connect(m_upper, &QTcpServer::newConnection, this, [this] { acceptConnections(m_upper, true); });
    addLog(QString(), QStringLiteral("start"),
           tr("Listening on ports %1 and %2 as %3").arg(m_port).arg(m_port + 1).arg(m_mosId), true);
    return true;
}

// Can be called at any time, also when nothing was started. The log, id and port are kept, and
// activity() is emitted directly, past the timer, so that views drop the peers at once.
void MosServer::stop()
{
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        QTcpSocket *socket = it.key();
        // abort() can emit disconnected at once, and the handler for it removes the record from
        // m_connections. Cutting the signals first keeps the hash unchanged while this loop walks
        // it.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_connections.clear();
    for (GuardedTcpServer **server : {&m_lower, &m_upper})
        if (*server) {
            (*server)->close();
            (*server)->deleteLater();
            *server = nullptr;
        }
    // An activity still waiting for the timer is dropped here, as the signal below already covers
    // it.
    m_activityPending = false;
    m_activityTimer->stop();
    emit activity();
}

bool MosServer::isListening() const
{
    return m_lower && m_lower->isListening();
}

QStringList MosServer::peers() const
{
    // Connections with the same address and ncsID share one line, so a system connected to both
    // ports shows once. Until a connection has given its ncsID, its line is the bare address. The
    // order is that of the hash and means nothing.
    QStringList lines;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        if (!it->proven)
            continue;
        const QString address = peerText(it.key());
        const QString line = it->ncsId.isEmpty() ? address : QStringLiteral("%1 (%2)").arg(address, it->ncsId);
        if (!lines.contains(line))
            lines.append(line);
    }
    return lines;
}

// A connection costs a record and its socket until its first message is
// whole; only then is it logged and shown.
void MosServer::acceptConnections(GuardedTcpServer *server, bool runningOrderPort)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        Connection c;
        c.runningOrderPort = runningOrderPort;
        // The record goes in before the signals are connected, since both handlers work only
        // through it.
        m_connections.insert(socket, c);
        const QPointer<GuardedTcpServer> guard(server);
        // Compares the bytes on hand before the read with those left after it. With 100 buffered
        // and 50 arriving, 150 are on hand; if 30 remain, a message was taken, and the 30 are the
        // start of the next. The guard pointer turns null if the listener is destroyed in the
        // meantime.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, guard] {
            const auto before = m_connections.constFind(socket);
            const qsizetype arriving =
                before == m_connections.cend() ? 0 : before->buffer.size() + socket->bytesAvailable();
            readConnection(socket);
            // Bytes taken from the buffer are a message read whole; what stays is one begun.
            const auto after = m_connections.constFind(socket);
            if (!guard || after == m_connections.cend())
                return;
            // Removing a byte-order mark also shortens the buffer, but that happens before the
            // connection is proven, so it is not taken for a finished message.
            if (after->proven && after->buffer.size() < arriving)
                guard->requestDone(socket);
            if (!after->buffer.isEmpty())
                guard->requestBegun(socket);
        });
        // A connection that was never proven is not in peers(), so its end gives views nothing to
        // redraw. The record may already be gone after a refusal; removing it again does nothing.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            const auto it = m_connections.constFind(socket);
            const bool shown = it != m_connections.cend() && it->proven;
            m_connections.remove(socket);
            socket->deleteLater();
            if (shown)
                noteActivity();
        });
    }
}

// Without a mark, the zero byte beside a first ASCII character tells the order: 00 3C is
// big-endian, 3C 00 little-endian, and 3C 6D, like two zero bytes, is read as UTF-8. A UTF-8 mark
// is not counted in bom; takeMessage() drops whatever stands before the message.
MosServer::Encoding MosServer::encodingOf(char c0, char c1, int *bom)
{
    const auto b0 = uchar(c0), b1 = uchar(c1);
    *bom = 0;
    if (b0 == 0xFE && b1 == 0xFF) {
        *bom = 2;
        return Encoding::Utf16BE;
    }
    if (b0 == 0xFF && b1 == 0xFE) {
        *bom = 2;
        return Encoding::Utf16LE;
    }
    if (b0 == 0x00)
        return b1 != 0 ? Encoding::Utf16BE : Encoding::Utf8;
    return b1 == 0 ? Encoding::Utf16LE : Encoding::Utf8;
}

QStringList MosServer::messagesOf(const QByteArray &stream)
{
    QStringList out;
    // Two bytes are needed to tell the encoding, so a shorter stream holds no message.
    if (stream.size() < 2)
        return out;
    int bom = 0;
    const Encoding encoding = encodingOf(stream.at(0), stream.at(1), &bom);
    QByteArray buffer = stream.mid(bom);
    qsizetype scanned = 0;
    // Works on its own copy of the stream. A last message without its closing tag is left out:
    // "<mos>a</mos><mos>b" gives one entry.
    for (QString text; takeMessage(buffer, encoding, &scanned, &text);)
        if (!text.isEmpty())
            out.append(text);
    return out;
}

// True means that bytes were taken, not that there is a message in them: a lone "</mos>" is
// removed and leaves text empty, so callers have to test for that and go on. When it returns false
// the buffer is untouched and only *scanned has moved.
bool MosServer::takeMessage(QByteArray &buffer, Encoding encoding, qsizetype *scanned, QString *text)
{
    const qsizetype end = messageEnd(buffer, encoding, scanned);
    if (end < 0)
        return false;
    const QString message = decode(buffer.left(end), encoding);
    // The rest of the buffer now starts at offset 0, so the old search position no longer applies
    // and has to go back to the start.
    buffer.remove(0, end);
    *scanned = 0;
    // What stands before the message is dropped, but a document type is
    // kept with it, so that its declarations are seen and refused.
    qsizetype open = message.indexOf(QLatin1String("<mos"));
    if (const qsizetype type = message.indexOf(QLatin1String("<!DOCTYPE")); type >= 0 && (open < 0 || type < open))
        open = type;
    *text = open >= 0 ? message.mid(open) : QString();
    return true;
}

// Remembers how far it looked, less the length of a tag that may be cut in two. With 100 bytes and
// no end found, UTF-8 goes on from 95, as 5 bytes could begin the 6-byte tag. In UTF-16 the tag
// has 12 bytes, which gives 89, rounded down to 88. What lies before that is not searched again.
qsizetype MosServer::messageEnd(const QByteArray &buffer, Encoding encoding, qsizetype *from)
{
    if (encoding == Encoding::Utf8) {
        const qsizetype at = buffer.indexOf(kEndUtf8, *from);
        if (at >= 0)
            return at + kEndUtf8.size();
        *from = std::max<qsizetype>(*from, buffer.size() - kEndUtf8.size() + 1);
        return -1;
    }
    const QByteArray &end = encoding == Encoding::Utf16BE ? kEndUtf16BE : kEndUtf16LE;
    qsizetype pos = *from;
    for (;;) {
        const qsizetype at = buffer.indexOf(end, pos);
        if (at < 0)
            break;
        // Only a match at an even offset lies on whole code units. One at an odd offset is made of
        // halves of neighbouring characters and ends no message.
        if (at % 2 == 0)
            return at + end.size();
        // Moves on by one byte, not by the length of the tag, since the real end may overlap the
        // false match.
        pos = at + 1;
    }
    // Keep to whole code units so that the next search starts on one.
    qsizetype next = std::max<qsizetype>(*from, buffer.size() - end.size() + 1);
    *from = next - next % 2;
    return -1;
}

// Any encoding but the two UTF-16 forms, Unknown included, is read as UTF-8.
QString MosServer::decode(const QByteArray &bytes, Encoding encoding)
{
    if (encoding != Encoding::Utf16BE && encoding != Encoding::Utf16LE)
        return QString::fromUtf8(bytes);
    // An odd last byte is half a character and is left out. Ends found by messageEnd() are even in
    // UTF-16, so whole messages lose nothing.
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    QChar *out = text.data();
    const bool big = encoding == Encoding::Utf16BE;
    for (qsizetype i = 0; i < units; ++i)
        out[i] = QChar(big ? ushort(b[2 * i] << 8 | b[2 * i + 1]) : ushort(b[2 * i + 1] << 8 | b[2 * i]));
    return text;
}

// The reverse of decode(). No byte-order mark is written, and a character outside the basic plane
// goes out as its two surrogates in turn.
QByteArray MosServer::encode(const QString &text, Encoding encoding)
{
    if (encoding != Encoding::Utf16BE && encoding != Encoding::Utf16LE)
        return text.toUtf8();
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    const bool big = encoding == Encoding::Utf16BE;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        bytes[2 * i] = char(big ? u >> 8 : u & 0xff);
        bytes[2 * i + 1] = char(big ? u & 0xff : u >> 8);
    }
    return bytes;
}

// Runs on each readyRead and answers every message that is whole by then, in order. What is left
// over stays in the buffer for the next call.
void MosServer::readConnection(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer += socket->readAll();
    // The limit is on all that is buffered, and is tested before any message is taken out: 1 MiB
    // until the connection is proven, 8 MiB after.
    const qsizetype limit = it->proven ? kMaxBuffered : kMaxUnprovenBuffered;
    if (it->buffer.size() > limit) {
        // The sender hears why before the connection closes; nothing of the
        // message is read.
        const Encoding encoding = it->encoding == Encoding::Unknown ? Encoding::Utf8 : it->encoding;
        const QString why = QStringLiteral("A message longer than %1 bytes").arg(limit);
        socket->write(encode(envelope(it->ncsId, nack(why)), encoding));
        // Copied because erase() ends the life of the record. With the record gone, the
        // disconnected handler signals nothing, so the activity is noted here instead.
        const bool shown = it->proven;
        m_connections.erase(it);
        // Only reading is cut off. The disconnected handler stays connected and still deletes the
        // socket.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        closeAfterRefusal(socket);
        if (shown)
            noteActivity();
        return;
    }
    if (it->encoding == Encoding::Unknown) {
        // A single byte does not tell the encoding; it waits in the buffer for the next one.
        if (it->buffer.size() < 2)
            return;
        int bom = 0;
        // Settled once and kept for the life of the connection. The mark is taken off here, so
        // messageEnd() counts its offsets from the first character.
        it->encoding = encodingOf(it->buffer.at(0), it->buffer.at(1), &bom);
        it->buffer.remove(0, bom);
    }
    const QString peer = peerText(socket);
    for (;;) {
        it = m_connections.find(socket); // a handler may have run the event loop's deletions
        if (it == m_connections.end())
            return;
        QString text;
        if (!takeMessage(it->buffer, it->encoding, &it->scanned, &text))
            return;
        if (text.isEmpty())
            continue;
        // Done only for a message with text, so stray bytes ending in a closing tag neither take a
        // place on the port nor raise the limit.
        if (!it->proven) {
            GuardedTcpServer *guard = guardOf(socket);
            if (guard && !guard->prove(socket))
                return; // no place free: closed unanswered
            it = m_connections.find(socket);
            if (it == m_connections.end())
                return;
            it->proven = true;
            addLog(peer, QStringLiteral("connect"), it->runningOrderPort ? tr("Running-order port") : tr("Lower port"),
                   true);
            // addLog() may emit activity(), and a slot may call stop(), which empties the hash and
            // leaves the iterator dangling.
            it = m_connections.find(socket);
            if (it == m_connections.end())
                return;
        }
        // Copied before the handler runs, as the reply needs it and the iterator may not outlive
        // the call.
        const Encoding encoding = it->encoding;
        const QString reply = handleMessage(text, peer);
        it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        // Learned from the first message that carries one and not changed by later ones. It names
        // the system in peers() and addresses the refusal of an overlong message. The text is
        // parsed again because handleMessage() gives back only the reply.
        if (it->ncsId.isEmpty()) {
            MosElement root;
            if (parseMosXml(text, &root))
                it->ncsId = root.childText(QStringLiteral("ncsID"));
        }
        if (!reply.isEmpty())
            socket->write(encode(reply, encoding));
    }
}

// Needs no connection: peer is used for the log alone, and the caller sends the reply.
QString MosServer::handleMessage(const QString &text, const QString &peer)
{
    MosElement root;
    QString why;
    // An empty why is the sign of success. The root's name is looked at only if parsing succeeded,
    // and a wrong name then becomes an error like any other.
    if (parseMosXml(text, &root, &why) && root.name != QLatin1String("mos"))
        why = QStringLiteral("The root element is not mos");
    if (!why.isEmpty()) {
        addLog(peer, QStringLiteral("?"), tr("A message that could not be read: %1").arg(why), false);
        // The sender hears why. Its ncsID is looked up as plain text,
        // nothing of the message expanded.
        static const QRegularExpression ncs(QStringLiteral("<ncsID>([^<&]{0,128})</ncsID>"));
        // An ncsID that is missing, longer than 128 characters or written with an ampersand does
        // not match. The captured text is then empty, and the NACK goes out with an empty ncsID.
        return envelope(ncs.match(text).captured(1).trimmed(), nack(why));
    }
    return dispatch(root, peer);
}

// Takes the first child that is neither text nor one of the header elements as the message; later
// ones are ignored. Each path ends in a reply, either a roAck with a status or an envelope of its
// own.
QString MosServer::dispatch(const MosElement &root, const QString &peer)
{
    const QString ncsId = root.childText(QStringLiteral("ncsID"));
    const MosElement *message = nullptr;
    for (const MosElement &c : root.children)
        if (c.name != QLatin1String("#text") && c.name != QLatin1String("mosID") && c.name != QLatin1String("ncsID")
            && c.name != QLatin1String("messageID")) {
            message = &c;
            break;
        }
    if (!message) {
        const QString why = QStringLiteral("No message inside mos");
        addLog(peer, QStringLiteral("?"), tr("A message that could not be read: %1").arg(why), false);
        return envelope(ncsId, nack(why));
    }
    const QString name = message->name;
    const QString roId = message->childText(QStringLiteral("roID"));
    // The same roID may be in use by two systems, so the ncsID is part of the key: "A/7" and "B/7"
    // are different rundowns.
    const QString key = ncsId + QLatin1Char('/') + roId;
    const auto ack = [&](const QString &status) { return roAck(ncsId, roId, status); };
    const QString ok = QStringLiteral("OK");

    // Answered without a log entry, so that regular heartbeats do not push the useful ones out of
    // the 80 kept.
    if (name == QLatin1String("heartbeat"))
        return envelope(ncsId, QStringLiteral("<heartbeat><time>%1</time></heartbeat>").arg(mosNow()));
    if (name == QLatin1String("reqMachInfo")) {
        addLog(peer, name, ncsId, true);
        const QString id = mosEscape(m_mosId);
        return envelope(
            ncsId,
            QStringLiteral(
                "<listMachInfo><manufacturer>Quennic</manufacturer><model>JORV Tremola</model><hwRev></hwRev>"
                "<swRev>%1</swRev><DOM></DOM><SN>%2</SN><ID>%3</ID><time>%4</time><mosRev>2.8.5</mosRev>"
                "<supportedProfiles deviceType=\"MOS\"><mosProfile number=\"0\">YES</mosProfile>"
                "<mosProfile number=\"1\">NO</mosProfile><mosProfile number=\"2\">YES</mosProfile>"
                "<mosProfile number=\"3\">NO</mosProfile><mosProfile number=\"4\">YES</mosProfile>"
                "<mosProfile number=\"5\">NO</mosProfile><mosProfile number=\"6\">NO</mosProfile>"
                "<mosProfile number=\"7\">NO</mosProfile></supportedProfiles></listMachInfo>")
                .arg(mosEscape(QCoreApplication::applicationVersion()), id, id, mosNow()));
    }
    // Handled before the lookup below, since a new running order has no rundown yet. The text
    // returned becomes the status in the roAck.
    if (name == QLatin1String("roCreate") || name == QLatin1String("roReplace"))
        return ack(createRunningOrder(name, *message, ncsId, roId, key, peer));
    const bool ro = name.startsWith(QLatin1String("ro"));
    const bool request = name == QLatin1String("roReq") || name == QLatin1String("roReqAll");
    News::Rundown *rundown = lastRundownWithKey(key);
    // Past this point rundown can be null only for the two requests and for names not starting
    // with "ro". None of those reach the branches that use the pointer without testing it.
    if (ro && !request && !rundown) {
        addLog(peer, name, tr("Unknown running order %1").arg(roId), false);
        return ack(QStringLiteral("Unknown roID"));
    }
    if (name == QLatin1String("roDelete")) {
        // The rundown is archived, not erased. The loop ends right after the call, as the list it
        // walks may have changed.
        for (const News::Rundown &r : m_newsroom->rundowns())
            if (r.mos == key) {
                m_newsroom->archiveRundown(r.id);
                break;
            }
        addLog(peer, name, roId, true);
        return ack(ok);
    }
    if (name == QLatin1String("roMetadataReplace")) {
        // An empty or missing element leaves the old value as it is. A length given is raised to
        // at least 60 seconds, so 00:00:30 becomes 60.
        if (const QString slug = message->childText(QStringLiteral("roSlug")); !slug.isEmpty())
            rundown->name = slug;
        readEdStart(rundown, *message, false);
        if (const QString dur = message->childText(QStringLiteral("roEdDur")); !dur.isEmpty())
            rundown->length = std::max(60, parseMosDuration(dur));
        // The name is copied while the pointer is known to be good; touch() may run code that
        // changes the list of rundowns.
        const QString rundownName = rundown->name;
        m_newsroom->touch();
        addLog(peer, name, rundownName, true);
        return ack(ok);
    }
    if (name == QLatin1String("roReadyToAir")) {
        // Any other value, or no roAir at all, takes the ready mark away again.
        rundown->ready =
            message->childText(QStringLiteral("roAir")).compare(QLatin1String("READY"), Qt::CaseInsensitive) == 0;
        const QString rundownName = rundown->name;
        m_newsroom->touch();
        addLog(peer, name, rundownName, true);
        return ack(ok);
    }
    if (name == QLatin1String("roStorySend")) {
        const QString id = message->childText(QStringLiteral("storyID"));
        News::Story *story = nullptr;
        for (News::Story &s : rundown->stories)
            if (!id.isEmpty() && s.mosStory == id) {
                story = &s;
                break;
            }
        if (!story) {
            addLog(peer, name, tr("Unknown story %1").arg(id), false);
            return ack(QStringLiteral("Unknown storyID"));
        }
        const QString slug = message->childText(QStringLiteral("storySlug"));
        const QString num = message->childText(QStringLiteral("storyNum"));
        // Number "12" and slug "Fire" give "12 Fire". A number sent without a slug changes
        // nothing.
        if (!slug.isEmpty())
            story->slug = num.isEmpty() ? slug : num + QLatin1Char(' ') + slug;
        if (const MosElement *body = message->child(QStringLiteral("storyBody"))) {
            const QString script = storyBodyText(*body);
            // A script sent again unchanged makes no edit and leaves the status alone. The
            // approval is written after storyEdited(), so it stands whatever that call does to the
            // status.
            if (script != story->script) {
                story->script = script;
                m_newsroom->storyEdited(story, ncsId, true);
                story->status = QStringLiteral("approved");
                story->approvedBy = ncsId;
            }
        }
        const QString storySlug = story->slug;
        m_newsroom->touch();
        addLog(peer, name, storySlug, true);
        return ack(ok);
    }
    static const QStringList kStoryOperations = {QStringLiteral("roElementAction"), QStringLiteral("roStoryAppend"),
                                                 QStringLiteral("roStoryInsert"),   QStringLiteral("roStoryReplace"),
                                                 QStringLiteral("roStoryMove"),     QStringLiteral("roStorySwap"),
                                                 QStringLiteral("roStoryDelete")};
    if (kStoryOperations.contains(name)) {
        QString error;
        // Works from the key, not from the pointer found above. The operation may rebuild the
        // list, so the rundown is looked up afresh for the log. On failure the same error text
        // goes to the log and to the sender.
        const bool applied = applyStoryOperation(name, *message, key, ncsId, &error);
        const QString operation = message->attributes.value(QStringLiteral("operation"));
        News::Rundown *after = lastRundownWithKey(key);
        addLog(peer, operation.isEmpty() ? name : name + QLatin1Char(' ') + operation,
               applied ? (after ? after->name : QString()) : error, applied);
        return ack(applied ? ok : error);
    }
    // Other running-order messages, the two requests included, get an OK and change nothing. Names
    // outside that family get a NACK.
    if (ro) {
        addLog(peer, name, tr("Accepted without change"), true);
        return ack(ok);
    }
    addLog(peer, name, tr("Not supported"), false);
    return envelope(ncsId, nack(QStringLiteral("Not supported")));
}

// The body goes in as it is, so callers must have escaped what they put into it. All four values
// are filled in by one arg() call, so a "%3" inside an id is not taken for a placeholder. The
// counter is shared by both ports and runs on over a restart.
QString MosServer::envelope(const QString &ncsId, const QString &body)
{
    ++m_messageCounter;
    return QStringLiteral("<mos><mosID>%1</mosID><ncsID>%2</ncsID><messageID>%3</messageID>%4</mos>")
        .arg(mosEscape(m_mosId), mosEscape(ncsId), QString::number(m_messageCounter), body);
}

QString MosServer::roAck(const QString &ncsId, const QString &roId, const QString &status)
{
    return envelope(ncsId,
                    QStringLiteral("<roAck><roID>%1</roID><roStatus>%2</roStatus></roAck>")
                        .arg(mosEscape(roId), mosEscape(status)));
}

bool MosServer::admits(const QHostAddress &address)
{
    // Read anew for each connection, so a changed list holds from the next one on.
    const QStringList systems = m_newsroom ? m_newsroom->mosSystems() : QStringList();
    bool known = false;
    for (const QString &system : systems) {
        const bool subnet = system.contains(QLatin1Char('/'));
        known = subnet ? address.isInSubnet(QHostAddress::parseSubnet(system))
                       : address.isEqual(QHostAddress(system), QHostAddress::TolerantConversion);
        if (!known && subnet) {
            // An IPv4 network also holds the mapped forms of its addresses.
            bool v4 = false;
            const quint32 plain = address.toIPv4Address(&v4);
            known = v4 && QHostAddress(plain).isInSubnet(QHostAddress::parseSubnet(system));
        }
        if (known)
            break;
    }
    // With none set, the private network is where a newsroom system may be.
    if (systems.isEmpty() ? isPrivateNetworkAddress(address) : known)
        return true;
    bool v4 = false;
    const quint32 plain = address.toIPv4Address(&v4);
    const QString peer = v4 ? QHostAddress(plain).toString() : address.toString();
    const qint64 now = nowMs();
    // The time kept is that of the last log entry, not of the last try. Tries at 0, 30 and 61
    // seconds are logged at 0 and 61; if each try renewed it, a peer that kept trying would never
    // be logged again. The connection is refused either way.
    const auto last = m_refusedAt.constFind(peer);
    if (last != m_refusedAt.cend() && now - last.value() < kRefusalLogGapMs)
        return false;
    // All entries are forgotten at once when 4096 are held, so some peers may be logged again
    // before their minute is over.
    if (m_refusedAt.size() >= kRefusalsRemembered)
        m_refusedAt.clear();
    m_refusedAt.insert(peer, now);
    const QString text = systems.isEmpty()
        ? tr("Refused a connection from %1: not in this studio's private network").arg(peer)
        : tr("Refused a connection from %1: not a newsroom system set for this studio").arg(peer);
    addLog(peer, QStringLiteral("refused"), text, false);
    logEvent(LogLevel::Warning, QStringLiteral("MOS"), text);
    return false;
}

void MosServer::addLog(const QString &peer, const QString &what, const QString &detail, bool ok)
{
    // New entries go in front, so trimming at the end drops the oldest.
    m_log.prepend({nowMs(), peer, what, detail, ok});
    while (m_log.size() > kMaxLog)
        m_log.removeLast();
    noteActivity();
}

void MosServer::noteActivity()
{
    // Views redraw a few times a second however busy the ports are.
    if (m_activityTimer->isActive()) {
        m_activityPending = true;
        return;
    }
    emit activity();
    m_activityTimer->start();
}

qint64 MosServer::nowMs() const
{
    // The newsroom's clock is used when there is one, so that log entries and message times agree
    // with its records.
    return m_newsroom ? m_newsroom->nowMs() : QDateTime::currentMSecsSinceEpoch();
}

QString MosServer::mosNow() const
{
    // Local time in whole seconds, with no zone given.
    return QDateTime::fromMSecsSinceEpoch(nowMs()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}
