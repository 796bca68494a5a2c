/*
 * Turns the bytes of one RTMP connection into an FLV stream and the replies owed to the peer,
 * without touching a socket. feed() takes pieces of any size, completes the handshake and then
 * cuts out chunks; parseChunk() joins them into messages, and handleMessage() sends commands to
 * handleCommand() and media to handleData(). Replies gather in m_out and FLV tags in m_flv until
 * the caller collects them with takeOutput() and takeFlv(). The state runs from Handshake through
 * Talking to Publishing; Refused and Failed are final. Limits on buffered bytes are tighter until
 * the peer has published.
 */
#include "studio/sources/rtmpsession.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <cstring>

namespace {

// The size of C1, C2, S1 and S2 alike. With the version byte, the peer sends 1 + 1536 + 1536 =
// 3073 bytes before its first chunk.
constexpr int kHandshakeBytes = 1536;
constexpr quint8 kVersion = 3;
// In the three-byte time field this value means that the real time follows in four bytes.
constexpr quint32 kExtendedTimestamp = 0xFFFFFF;
// What the studio asks of the camera and tells it, as common RTMP servers do.
constexpr quint32 kWindow = 2500000;
constexpr quint32 kServerChunk = 4096;
// Bounds the recursion of AmfReader::skip() over nested values a peer sends.
constexpr int kAmfDepth = 16;
// A three-byte chunk stream id, a full header and an extended timestamp.
constexpr qsizetype kLongestChunkHeader = 3 + 11 + 4;

// Message types.
constexpr quint8 kSetChunkSize = 1;
constexpr quint8 kAbort = 2;
constexpr quint8 kAck = 3;
constexpr quint8 kUserControl = 4;
constexpr quint8 kWindowAckSize = 5;
constexpr quint8 kPeerBandwidth = 6;
constexpr quint8 kAudio = 8;
constexpr quint8 kVideo = 9;
constexpr quint8 kDataAmf3 = 15;
constexpr quint8 kCommandAmf3 = 17;
constexpr quint8 kData = 18;
constexpr quint8 kCommand = 20;
constexpr quint8 kAggregate = 22;

constexpr quint8 kControlStream = 2;
constexpr quint8 kCommandStream = 3;
// The one message stream createStream gives out; status messages are sent on it.
constexpr quint32 kPublishedStreamId = 1;

quint32 be24(const char *p)
{
    // Read as unsigned, since bytes from 0x80 up would otherwise be sign-extended and spoil the
    // sum.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 16) | (quint32(u[1]) << 8) | u[2];
}

quint32 be32(const char *p)
{
    return qFromBigEndian<quint32>(p);
}

void putBe24(QByteArray &out, quint32 v)
{
    out.append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void putBe32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// The few AMF0 values the talk needs.
QByteArray amfString(const QByteArray &s)
{
    // Marker, two-byte length, then the bytes, so "_result" starts with 02 00 07. The length field
    // limits `s` to 65535 bytes.
    QByteArray out(1, '\x02');
    out.append(char(s.size() >> 8)).append(char(s.size()));
    return out + s;
}

QByteArray amfNumber(double d)
{
    QByteArray out(1, '\x00');
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    // The double's bits go out highest byte first: 1.0 becomes 00 3F F0 and six zero bytes.
    for (int shift = 56; shift >= 0; shift -= 8)
        out.append(char(bits >> shift));
    return out;
}

QByteArray amfNull()
{
    return QByteArray(1, '\x05');
}

// An object of already written values.
QByteArray amfObject(const QList<QPair<QByteArray, QByteArray>> &properties)
{
    QByteArray out(1, '\x03');
    for (const auto &[key, value] : properties) {
        // Property names carry a length but no type marker, unlike string values. An empty name
        // followed by 09 ends the object.
        out.append(char(key.size() >> 8)).append(char(key.size())).append(key);
        out.append(value);
    }
    return out.append(QByteArray::fromRawData("\x00\x00\x09", 3));
}

// Reads AMF0 values from a message body.
class AmfReader
{
public:
    // Keeps a reference to `body`, which must outlive the reader. `at` lets the caller start
    // behind bytes that are not AMF0.
    AmfReader(const QByteArray &body, qsizetype at)
        : m_body(body),
          m_pos(at)
    {
    }
    qsizetype position() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_body.size(); }
    // On failure neither `out` nor the position changes, so the caller can try something else at
    // the same place; number() does the same.
    bool string(QByteArray *out)
    {
        if (!has(3) || m_body.at(m_pos) != '\x02')
            return false;
        const qsizetype n = qFromBigEndian<quint16>(m_body.constData() + m_pos + 1);
        if (!has(3 + n))
            return false;
        *out = m_body.mid(m_pos + 3, n);
        m_pos += 3 + n;
        return true;
    }
    bool number(double *out)
    {
        if (!has(9) || m_body.at(m_pos) != '\x00')
            return false;
        quint64 bits = qFromBigEndian<quint64>(m_body.constData() + m_pos + 1);
        std::memcpy(out, &bits, sizeof bits);
        m_pos += 9;
        return true;
    }
    // Steps over one value of any supported type, nested ones included. After a failure the
    // position may lie inside the value, so reading cannot go on from there.
    bool skip(int depth = 0)
    {
        if (!has(1) || depth > kAmfDepth)
            return false;
        const char type = m_body.at(m_pos++);
        switch (type) {
        case 0:
            return advance(8);
        case 1:
            return advance(1);
        case 2:
            return has(2) && advance(2 + qFromBigEndian<quint16>(m_body.constData() + m_pos));
        case 3:
            return properties(depth);
        case 5:
        case 6:
            return true;
        case 8:
            // The array's count is passed over and not relied on; the end mark closes the list.
            return advance(4) && properties(depth);
        case 10: {
            if (!has(4))
                return false;
            const quint32 count = be32(m_body.constData() + m_pos);
            m_pos += 4;
            // A count far beyond the body does no harm: each skip() uses at least one byte or
            // fails, so the loop ends with the data.
            for (quint32 i = 0; i < count; ++i)
                if (!skip(depth + 1))
                    return false;
            return true;
        }
        case 11:
            // A date: eight bytes of time and two of time zone.
            return advance(10);
        case 12:
        case 15:
            // Summed in 64 bits, so that a length near 4 GiB fails the bounds check instead of
            // wrapping to a small one.
            return has(4) && advance(4 + qint64(be32(m_body.constData() + m_pos)));
        case 16:
            return has(2) && advance(2 + qFromBigEndian<quint16>(m_body.constData() + m_pos)) && properties(depth);
        default:
            return false;
        }
    }
    // The names of an object's or array's properties, to the end mark.
    bool properties(int depth, QList<QByteArray> *names = nullptr)
    {
        // Three bytes are the least for both cases: the end mark, or an empty name with its
        // value's marker.
        while (has(3)) {
            const qsizetype n = qFromBigEndian<quint16>(m_body.constData() + m_pos);
            if (n == 0 && m_body.at(m_pos + 2) == '\x09') {
                m_pos += 3;
                return true;
            }
            if (!has(2 + n))
                return false;
            if (names)
                names->append(m_body.mid(m_pos + 2, n));
            m_pos += 2 + n;
            if (!skip(depth + 1))
                return false;
        }
        return false;
    }

private:
    bool has(qint64 n) const { return n >= 0 && m_pos + n <= m_body.size(); }
    bool advance(qint64 n)
    {
        if (!has(n))
            return false;
        m_pos += n;
        return true;
    }

    const QByteArray &m_body;
    qsizetype m_pos;
};

// The same bytes, compared in a time that does not tell how much matched.
bool sameKey(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

RtmpSession::RtmpSession(const QString &streamKey)
    : m_key(streamKey)
{
    // The FLV file header; its stream flags are set once known.
    m_flv = QByteArray("FLV\x01\x00\x00\x00\x00\x09\x00\x00\x00\x00", 13);
}

QByteArray RtmpSession::takeOutput()
{
    QByteArray out;
    out.swap(m_out);
    return out;
}

QByteArray RtmpSession::takeFlv()
{
    // Byte 4 of m_flv is still to be filled in, so the buffer must not leave before the stream
    // flags are known.
    if (!m_headerDone)
        return {};
    QByteArray out;
    out.swap(m_flv);
    return out;
}

// False means the connection is over, and later calls stay false. The caller should still collect
// takeOutput() then, as a refusal leaves its status there.
bool RtmpSession::feed(const char *data, qsizetype size)
{
    if (m_state == State::Refused || m_state == State::Failed)
        return false;
    m_in.append(data, size);
    // Counts everything received, handshake included, for the acknowledgements below.
    m_received += quint64(size);
    if (m_state == State::Handshake) {
        // Nothing is judged until C0 and C1 are complete, 1537 bytes. m_handshakeSent keeps the
        // reply from being sent again while C2 is awaited.
        if (!m_handshakeSent && m_in.size() >= 1 + kHandshakeBytes) {
            if (quint8(m_in.at(0)) != kVersion) {
                fail(QStringLiteral("not a plain RTMP handshake"));
                return false;
            }
            // S0, S1 (time and zeros, then random bytes), and S2, the peer's C1 back.
            m_out.append(char(kVersion));
            QByteArray s1(kHandshakeBytes, '\0');
            // The first eight bytes stay zero; the other 1528 are filled as 382 words.
            auto *words = reinterpret_cast<quint32 *>(s1.data() + 8);
            QRandomGenerator::global()->fillRange(words, (kHandshakeBytes - 8) / 4);
            m_out.append(s1);
            m_out.append(m_in.mid(1, kHandshakeBytes));
            m_pos = 1 + kHandshakeBytes;
            m_handshakeSent = true;
        }
        // Not an else branch: C2 may come in the same piece as C1, and chunks behind it are parsed
        // in this very call.
        if (m_handshakeSent && m_in.size() - m_pos >= kHandshakeBytes) {
            m_pos += kHandshakeBytes; // C2, whatever it holds
            m_state = State::Talking;
        }
    }
    if (m_state != State::Handshake && !parse())
        return false;
    // Used bytes are removed once per call, not per chunk, which would shift the buffer each time.
    m_in.remove(0, m_pos);
    m_pos = 0;
    // What is left is one chunk not yet whole: its header and up to a message's bound.
    if (!published() && m_in.size() > kUnprovenBytes + kLongestChunkHeader) {
        fail(QStringLiteral("too much before publishing"));
        return false;
    }
    // m_window is zero until the camera names a window, and until then nothing is acknowledged.
    // With 2500000, an acknowledgement goes out once that many bytes have come since the last.
    if (m_window > 0 && m_received - m_acked >= m_window) {
        m_acked = m_received;
        QByteArray ack;
        // The field has 32 bits, so the total wraps after 4 GiB.
        putBe32(ack, quint32(m_received));
        send(kControlStream, kAck, 0, ack);
    }
    return m_state != State::Refused && m_state != State::Failed;
}

bool RtmpSession::parse()
{
    for (;;) {
        const int taken = parseChunk();
        if (taken < 0)
            return false;
        // After a refusal or failure the chunks still buffered are left unhandled.
        if (taken == 0 || m_state == State::Refused || m_state == State::Failed)
            return m_state != State::Refused && m_state != State::Failed;
    }
}

// Takes one chunk from m_in at m_pos: 1 when taken, 0 when more bytes are needed, -1 after a
// failure. Position and message state change only once the whole chunk is there, so an incomplete
// one is simply parsed again from its first byte.
int RtmpSession::parseChunk()
{
    const char *p = m_in.constData() + m_pos;
    const qsizetype avail = m_in.size() - m_pos;
    if (avail < 1)
        return 0;
    // The top two bits choose the header form, the other six the chunk stream: 0xC3 is form 3 on
    // stream 3.
    const int fmt = quint8(p[0]) >> 6;
    quint32 csid = quint8(p[0]) & 0x3f;
    qsizetype at = 1;
    if (csid == 0) {
        if (avail < 2)
            return 0;
        csid = 64 + quint8(p[1]);
        at = 2;
    } else if (csid == 1) {
        if (avail < 3)
            return 0;
        // The second byte counts 256s: the bytes 10 and 1 give 64 + 10 + 256 = 330.
        csid = 64 + quint8(p[1]) + quint32(quint8(p[2])) * 256;
        at = 3;
    }
    // By form: time, length, type and stream id; the same without the stream id; time alone;
    // nothing.
    static constexpr int kHeaderBytes[] = {11, 7, 3, 0};
    if (avail < at + kHeaderBytes[fmt])
        return 0;
    auto found = m_streams.find(csid);
    if (found == m_streams.end()) {
        // Shorter forms inherit from an earlier header, so a new chunk stream has to open with
        // form 0. The count limit keeps a peer from growing the map without end.
        if (fmt != 0 || m_streams.size() >= kMaxChunkStreams) {
            fail(QStringLiteral("a chunk without its header"));
            return -1;
        }
        found = m_streams.insert(csid, ChunkStream{});
    }
    ChunkStream &cs = found.value();
    quint32 field = 0;
    // Starts from the previous message's values, which the shorter forms leave in force.
    quint32 length = cs.length;
    quint8 type = cs.type;
    quint32 streamId = cs.streamId;
    if (fmt <= 2)
        field = be24(p + at);
    if (fmt <= 1) {
        length = be24(p + at + 3);
        type = quint8(p[at + 6]);
    }
    // The only little-endian field in the header.
    if (fmt == 0)
        streamId = qFromLittleEndian<quint32>(p + at + 7);
    at += kHeaderBytes[fmt];
    // Form 3 has no time field of its own, but repeats the four extended bytes if the header
    // before it had them. They are stepped over unused; missing them would shift all that follows.
    const bool extended = fmt <= 2 ? field == kExtendedTimestamp : cs.extended;
    if (extended) {
        if (avail < at + 4)
            return 0;
        if (fmt <= 2)
            field = be32(p + at);
        at += 4;
    }
    // Form 3 continues an unfinished message, or starts another like the last when none is open.
    // Any other form starts afresh and drops an unfinished one.
    const bool newMessage = fmt <= 2 || !cs.inMessage;
    if (fmt == 3 && !cs.started) {
        fail(QStringLiteral("a chunk without its header"));
        return -1;
    }
    const qsizetype limit = published() ? kPublishingBytes : kUnprovenBytes;
    // Checked on the announced length, before any of the body is stored.
    if (qsizetype(length) > limit) {
        fail(QStringLiteral("a message too large"));
        return -1;
    }
    const qsizetype before = newMessage ? 0 : cs.partial.size();
    // With chunks of 128 bytes, a message of 300 comes as 128, 128 and 44.
    const qsizetype payload = qMin<qsizetype>(m_inChunk, qsizetype(length) - before);
    if (avail < at + payload)
        return 0;

    if (newMessage) {
        m_partialBytes -= cs.partial.size();
        cs.partial.clear();
        if (fmt == 0) {
            cs.timestamp = field;
            // A form 3 message directly after a form 0 one adds that header's time again, so the
            // delta is set here too.
            cs.delta = field;
        } else if (fmt <= 2) {
            cs.delta = field;
            // A message at 1000, then a form 1 header with 40, gives 1040; a form 3 message after
            // that falls at 1080.
            cs.timestamp += field;
        } else {
            cs.timestamp += cs.delta;
        }
        cs.length = length;
        cs.type = type;
        cs.streamId = streamId;
        cs.extended = extended;
        cs.started = true;
    }
    cs.partial.append(p + at, payload);
    m_partialBytes += payload;
    m_pos += at + payload;
    // The same limit holds for the sum over all chunk streams, or many half-sent messages could
    // together exceed it.
    if (m_partialBytes > limit) {
        fail(QStringLiteral("too many unfinished messages"));
        return -1;
    }
    if (cs.partial.size() < qsizetype(cs.length)) {
        cs.inMessage = true;
        return 1;
    }
    cs.inMessage = false;
    QByteArray body;
    // The body is taken out and the count corrected before handling, so the chunk stream is
    // already empty if the message concerns it.
    body.swap(cs.partial);
    m_partialBytes -= body.size();
    handleMessage(cs, body);
    return 1;
}

void RtmpSession::handleMessage(const ChunkStream &cs, const QByteArray &body)
{
    switch (cs.type) {
    case kSetChunkSize: {
        // The top bit is not part of the size, and a body that is too short counts as zero. Zero
        // must fail, as chunks without payload would never complete a message.
        const quint32 size = body.size() >= 4 ? be32(body.constData()) & 0x7fffffff : 0;
        if (size == 0)
            fail(QStringLiteral("a chunk size of nothing"));
        else
            m_inChunk = size;
        break;
    }
    case kAbort:
        // The body names the chunk stream whose unfinished message the peer gives up. Its header
        // values stay, as later short headers build on them.
        if (body.size() >= 4) {
            const auto it = m_streams.find(be32(body.constData()));
            if (it != m_streams.end()) {
                m_partialBytes -= it->partial.size();
                it->partial.clear();
                it->inMessage = false;
            }
        }
        break;
    case kUserControl:
        // A ping is answered, as the camera may wait for it.
        if (body.size() >= 6 && qFromBigEndian<quint16>(body.constData()) == 6)
            send(kControlStream, kUserControl, 0, QByteArray("\x00\x07", 2) + body.mid(2, 4));
        break;
    case kWindowAckSize:
        // Sets how many received bytes feed() lets pass between acknowledgements.
        if (body.size() >= 4)
            m_window = be32(body.constData());
        break;
    case kAck:
    case kPeerBandwidth:
        break;
    case kCommand:
        handleCommand(body, 0);
        break;
    case kCommandAmf3:
        handleCommand(body, 1);
        break;
    case kAudio:
    case kVideo:
    case kData:
    case kDataAmf3:
    case kAggregate:
        // Media sent before publishing is dropped. Type 15 bodies have one byte ahead of their
        // AMF0 values, hence the skip of 1.
        if (published())
            handleData(cs.type, cs.timestamp, body, cs.type == kDataAmf3 ? 1 : 0);
        break;
    default:
        break;
    }
}

// Reads the name and the transaction number, which stays 0 when missing, then acts on the name.
// Unknown commands are ignored, so a camera's extra calls do not end the connection.
void RtmpSession::handleCommand(const QByteArray &body, int skip)
{
    AmfReader amf(body, skip);
    QByteArray name;
    double transaction = 0;
    if (!amf.string(&name))
        return;
    amf.number(&transaction);
    if (name == "connect") {
        if (m_state != State::Talking)
            return;
        QByteArray window;
        putBe32(window, kWindow);
        send(kControlStream, kWindowAckSize, 0, window);
        QByteArray bandwidth = window;
        bandwidth.append('\x02'); // dynamic
        send(kControlStream, kPeerBandwidth, 0, bandwidth);
        QByteArray chunk;
        putBe32(chunk, kServerChunk);
        send(kControlStream, kSetChunkSize, 0, chunk);
        // Only after the message announcing it has been written: the camera must learn the new
        // size before a chunk uses it.
        m_outChunk = kServerChunk;
        sendResult(transaction,
                   amfObject({{"fmsVer", amfString("FMS/3,0,1,123")}, {"capabilities", amfNumber(31)}})
                       + amfObject({{"level", amfString("status")},
                                    {"code", amfString("NetConnection.Connect.Success")},
                                    {"description", amfString("Connection succeeded.")},
                                    {"objectEncoding", amfNumber(0)}}));
        return;
    }
    if (name == "createStream") {
        sendResult(transaction, amfNull() + amfNumber(kPublishedStreamId));
        return;
    }
    if (name == "releaseStream") {
        // Transaction 0 asks for no answer.
        if (transaction > 0)
            sendResult(transaction, amfNull());
        return;
    }
    if (name == "FCPublish" || name == "publish") {
        QByteArray stream;
        // The command object, often null, stands before the stream name and is stepped over.
        if (!amf.skip() || !amf.string(&stream)) {
            fail(QStringLiteral("a publish without a stream name"));
            return;
        }
        // Applies to FCPublish as well, so a wrong key is turned away at whichever of the two
        // comes first. Without a key set, every stream name is accepted.
        if (!m_key.isEmpty() && !sameKey(stream, m_key.toUtf8())) {
            refuse(QStringLiteral("another stream key"));
            return;
        }
        if (name == "FCPublish") {
            QByteArray out = amfString("onFCPublish") + amfNumber(0) + amfNull();
            send(kCommandStream, kCommand, 0, out);
            return;
        }
        if (published())
            return;
        // Stream begin, then the status the camera waits for before sending.
        QByteArray begin("\x00\x00", 2);
        putBe32(begin, kPublishedStreamId);
        send(kControlStream, kUserControl, 0, begin);
        // From here media is accepted and feed() and parseChunk() apply the wider limits.
        m_state = State::Publishing;
        sendStatus("status", "NetStream.Publish.Start", QStringLiteral("Publishing started."));
        return;
    }
    if (name == "FCUnpublish" || name == "deleteStream" || name == "closeStream") {
        // Only marks the end; tags already in m_flv can still be taken.
        if (published())
            m_ended = true;
        return;
    }
    if (name == "play")
        fail(QStringLiteral("a player, not a camera"));
}

// Writes one media message as an FLV tag and settles the header flags on the way. `skip` is the
// number of leading body bytes that do not belong in the tag.
void RtmpSession::handleData(quint8 type, quint32 timestamp, const QByteArray &body, int skip)
{
    if (type == kAggregate) {
        // FLV tags inside one message, their times relative to the first.
        qsizetype at = 0;
        bool first = true;
        quint32 base = 0;
        // Each inner tag has 11 bytes of header, its data and a four-byte trailer. One that is cut
        // short ends the loop, and those before it are kept.
        while (at + 11 <= body.size()) {
            const char *p = body.constData() + at;
            const quint32 size = be24(p + 1);
            // FLV stores the low 24 bits of the time first and the highest byte after them.
            const quint32 ts = be24(p + 4) | (quint32(quint8(p[7])) << 24);
            if (at + 11 + qsizetype(size) > body.size())
                break;
            if (first) {
                base = ts;
                first = false;
            }
            const quint8 inner = quint8(p[0]);
            // An aggregate inside an aggregate is passed over, so the recursion goes one level
            // deep. With the message at 5000 and inner times 200 and 240, the tags get 5000 and
            // 5040.
            if (inner == kAudio || inner == kVideo || inner == kData)
                handleData(inner, timestamp + (ts - base), body.mid(at + 11, size), 0);
            at += 11 + size + 4;
        }
        return;
    }
    if (type == kAudio)
        m_hasAudio = true;
    if (type == kVideo)
        m_hasVideo = true;
    bool metadata = false;
    if (type == kData || type == kDataAmf3) {
        AmfReader amf(body, skip);
        QByteArray name;
        if (!amf.string(&name))
            return;
        if (name == "@setDataFrame") {
            // The camera's wrapper around its metadata is not part of the file.
            skip = int(amf.position());
            if (!amf.string(&name))
                return;
        }
        if (name == "onMetaData" && amf.position() < body.size()) {
            const char kind = body.at(amf.position());
            QList<QByteArray> names;
            // An array has a marker and a four-byte count before its properties, an object just
            // the marker.
            AmfReader props(body, amf.position() + (kind == '\x08' ? 5 : 1));
            if ((kind == '\x08' || kind == '\x03') && props.properties(0, &names)) {
                metadata = true;
                // A codec named in the metadata counts as present, so the header can announce both
                // streams before the first tag of either.
                m_hasVideo = m_hasVideo || names.contains("videocodecid");
                m_hasAudio = m_hasAudio || names.contains("audiocodecid");
            }
        }
        // FLV has one script data type, and the extra leading byte of the AMF3 form is already
        // skipped.
        type = kData;
    }
    appendTag(type, timestamp, body.constData() + skip, body.size() - skip);
    if (!m_headerDone && (m_hasAudio || m_hasVideo || metadata)) {
        // Audio is 4 and video 1, so both give 5. Written once: a stream that first shows up later
        // does not change the header, which may have been handed on.
        m_flv[4] = char((m_hasAudio ? 4 : 0) | (m_hasVideo ? 1 : 0));
        m_headerDone = true;
    }
    // Until the header is known nothing is handed on, so data messages alone
    // would pile up here.
    if (!m_headerDone && m_flv.size() > kUnprovenBytes)
        fail(QStringLiteral("data without audio or video"));
}

// `size` has to fit in 24 bits.
void RtmpSession::appendTag(quint8 type, quint32 timestamp, const char *data, qsizetype size)
{
    m_flv.append(char(type));
    putBe24(m_flv, quint32(size));
    putBe24(m_flv, timestamp & 0xffffff);
    // The high byte of the time comes last: 0x01020304 is written as 02 03 04 01.
    m_flv.append(char(timestamp >> 24));
    putBe24(m_flv, 0);
    m_flv.append(data, size);
    // The trailer counts the 11 header bytes too: 100 bytes of data give 111.
    putBe32(m_flv, quint32(size + 11));
}

// Unlike fail(), queues a status first, so that the camera can tell its user about the key.
void RtmpSession::refuse(const QString &why)
{
    sendStatus("error", "NetStream.Publish.BadName", QStringLiteral("Stream key refused."));
    m_state = State::Refused;
    m_failure = why;
}

void RtmpSession::fail(const QString &why)
{
    m_state = State::Failed;
    m_failure = why;
}

// Writes one message with a full header and time 0. `csid` must lie between 2 and 63 to fit the
// single-byte form.
void RtmpSession::send(quint8 csid, quint8 type, quint32 streamId, const QByteArray &body)
{
    m_out.append(char(csid));
    putBe24(m_out, 0);
    putBe24(m_out, quint32(body.size()));
    m_out.append(char(type));
    m_out.append(char(streamId)).append(char(streamId >> 8)).append(char(streamId >> 16)).append(char(streamId >> 24));
    for (qsizetype at = 0; at < body.size(); at += m_outChunk) {
        // Further chunks carry only a form 3 byte. With m_outChunk at 4096, a body of 5000 on
        // stream 3 goes out as 4096 bytes, 0xC3 and 904 bytes.
        if (at > 0)
            m_out.append(char(0xC0 | csid));
        m_out.append(body.mid(at, m_outChunk));
    }
}

void RtmpSession::sendResult(double transaction, const QByteArray &values)
{
    // The camera matches the answer to its call by the transaction number, which is returned
    // unchanged.
    send(kCommandStream, kCommand, 0, amfString("_result") + amfNumber(transaction) + values);
}

void RtmpSession::sendStatus(const char *level, const char *code, const QString &description)
{
    // Sent on the published stream with transaction 0, as it answers no numbered call.
    send(kCommandStream, kCommand, kPublishedStreamId,
         amfString("onStatus") + amfNumber(0) + amfNull()
             + amfObject({{"level", amfString(level)},
                          {"code", amfString(code)},
                          {"description", amfString(description.toUtf8())}}));
}
