// The receiving end of RTMP as a publishing peer meets it: the right stream
// key gets a stream, another key an error, and talk that is not RTMP or
// that would make it hold too much closes the connection.
#include "studio/sources/rtmpsession.h"

#include <QTest>

#include <cstring>

namespace {

QByteArray amfString(const QByteArray &s)
{
    return QByteArray(1, '\x02') + char(s.size() >> 8) + char(s.size()) + s;
}

QByteArray amfNumber(double d)
{
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    QByteArray out(1, '\x00');
    for (int shift = 56; shift >= 0; shift -= 8)
        out.append(char(bits >> shift));
    return out;
}

QByteArray chunkStart(int fmt, int csid)
{
    if (csid < 64)
        return QByteArray(1, char(fmt << 6 | csid));
    return QByteArray(1, char(fmt << 6)) + char(csid - 64);
}

// One message in chunks of 128 bytes, as a peer sends it before changing the size.
QByteArray message(int csid, quint8 type, quint32 streamId, const QByteArray &body, quint32 length = 0,
                   qsizetype chunk = 128)
{
    const quint32 size = length ? length : quint32(body.size());
    QByteArray out = chunkStart(0, csid);
    out.append(char(0)).append(char(0)).append(char(0));
    out.append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    out.append(char(type));
    out.append(char(streamId)).append(char(0)).append(char(0)).append(char(0));
    for (qsizetype at = 0; at < body.size(); at += chunk) {
        if (at > 0)
            out.append(chunkStart(3, csid));
        out.append(body.mid(at, chunk));
    }
    return out;
}

void putBe(QByteArray &out, quint32 v, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.append(char(v >> shift));
}

// A chunk's header of form `fmt` (0 whole, 1 without the stream id, 2 the
// time only, 3 none), the time (or delta) beyond 24 bits in the extended field.
QByteArray chunkHeader(int fmt, int csid, quint32 time, quint32 length, quint8 type, bool extended)
{
    QByteArray out = chunkStart(fmt, csid);
    if (fmt <= 2)
        putBe(out, extended ? 0xFFFFFF : time, 3);
    if (fmt <= 1) {
        putBe(out, length, 3);
        out.append(char(type));
    }
    if (fmt == 0)
        out.append(QByteArray("\x01\x00\x00\x00", 4));
    if (extended)
        putBe(out, time, 4);
    return out;
}

// The times of the FLV stream's tags.
QList<quint32> tagTimes(const QByteArray &flv)
{
    QList<quint32> times;
    const auto *p = reinterpret_cast<const unsigned char *>(flv.constData());
    for (qsizetype at = 13; at + 11 <= flv.size();) {
        times.append((quint32(p[at + 7]) << 24) | (quint32(p[at + 4]) << 16) | (quint32(p[at + 5]) << 8) | p[at + 6]);
        at += 11 + ((qsizetype(p[at + 1]) << 16) | (p[at + 2] << 8) | p[at + 3]) + 4;
    }
    return times;
}

QByteArray setChunkSize(quint32 size)
{
    return message(2, 1, 0, QByteArray(1, char(size >> 24)) + char(size >> 16) + char(size >> 8) + char(size));
}

// Fed in pieces of `piece` bytes (all at once for 0) while the session stays open.
bool feedAll(RtmpSession &session, const QByteArray &bytes, qsizetype piece = 0)
{
    bool open = true;
    const qsizetype step = piece > 0 ? piece : bytes.size();
    for (qsizetype at = 0; at < bytes.size() && open; at += step)
        open = session.feed(bytes.constData() + at, qMin(step, bytes.size() - at));
    return open;
}

QByteArray command(const QByteArray &name, double transaction, const QByteArray &rest = {}, quint32 streamId = 0)
{
    return message(3, 20, streamId, amfString(name) + amfNumber(transaction) + rest);
}

QByteArray handshake()
{
    return QByteArray(1, '\x03') + QByteArray(1536, '\x01') + QByteArray(1536, '\x02');
}

// A publisher's talk up to its publish of `key`.
QByteArray publishing(const QByteArray &key)
{
    const QByteArray null(1, '\x05');
    return handshake()
        + command("connect", 1,
                  QByteArray("\x03\x00\x03"
                             "app",
                             6)
                      + amfString("live") + QByteArray("\x00\x00\x09", 3))
        + command("releaseStream", 2, null + amfString(key)) + command("createStream", 3, null)
        + command("publish", 4, null + amfString(key) + amfString("live"), 1);
}

} // namespace

class TestRtmpSession : public QObject
{
    Q_OBJECT
private slots:
    void publishers_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("published");
        QTest::newRow("its stream key") << QByteArray("cam1key") << true;
        QTest::newRow("another key") << QByteArray("cam2key") << false;
        QTest::newRow("the key and more") << QByteArray("cam1key2") << false;
        QTest::newRow("no key") << QByteArray() << false;
    }
    void publishers()
    {
        QFETCH(QByteArray, key);
        QFETCH(bool, published);
        RtmpSession session(QStringLiteral("cam1key"));
        const QByteArray talk = publishing(key);
        // Byte by byte, as a slow network hands it on.
        bool open = true;
        for (qsizetype i = 0; i < talk.size() && open; ++i)
            open = session.feed(talk.constData() + i, 1);
        const QByteArray answer = session.takeOutput();
        QCOMPARE(open, published);
        QCOMPARE(session.published(), published);
        QVERIFY(answer.contains("NetConnection.Connect.Success"));
        QCOMPARE(answer.contains("NetStream.Publish.Start"), published);
        QCOMPARE(answer.contains("NetStream.Publish.BadName"), !published);
        QVERIFY(!answer.contains("cam1key")); // the key is never told
        if (!published)
            return;
        // What the camera sends then becomes the FLV stream, its wrapper taken off.
        const QByteArray meta = amfString("@setDataFrame") + amfString("onMetaData")
            + QByteArray("\x08\x00\x00\x00\x01\x00\x0cvideocodecid", 19) + amfNumber(7) + QByteArray("\x00\x00\x09", 3);
        const QByteArray video = QByteArray("\x17\x00\x00\x00\x00", 5) + QByteArray(300, '\x42');
        const QByteArray more = message(4, 18, 1, meta) + message(6, 9, 1, video);
        QVERIFY(session.feed(more.constData(), more.size()));
        const QByteArray flv = session.takeFlv();
        QVERIFY(flv.startsWith(QByteArray("FLV\x01\x01\x00\x00\x00\x09", 9)));
        QVERIFY(!flv.contains("@setDataFrame"));
        QVERIFY(flv.contains(meta.mid(16)));
        QVERIFY(flv.contains(video));
    }

    void times_data()
    {
        QTest::addColumn<quint32>("first");
        QTest::addColumn<quint32>("delta");
        QTest::addColumn<quint32>("lastDelta");
        QTest::newRow("within 24 bits") << 40u << 33u << 7u;
        QTest::newRow("a first time past 24 bits") << 0x1000000u << 33u << 7u;
        QTest::newRow("deltas past 24 bits") << 40u << 0x1000000u << 0xFFFFFFu;
    }
    // Each later header form adds its delta, or repeats the last one, and a
    // continuation repeats the extended field of its message's header.
    void times()
    {
        QFETCH(quint32, first);
        QFETCH(quint32, delta);
        QFETCH(quint32, lastDelta);
        RtmpSession session(QStringLiteral("cam1key"));
        QVERIFY(feedAll(session, publishing("cam1key")));
        const auto ext = [](quint32 t) { return t >= 0xFFFFFF; };
        const QByteArray key = QByteArray("\x17\x00\x00\x00\x00", 5) + QByteArray(295, '\x42');
        const QByteArray inter = QByteArray("\x27\x01\x00\x00\x00", 5) + QByteArray(5, '\x43');
        QByteArray talk = chunkHeader(0, 6, first, quint32(key.size()), 9, ext(first)) + key.left(128);
        for (qsizetype at = 128; at < key.size(); at += 128)
            talk += chunkHeader(3, 6, first, 0, 0, ext(first)) + key.mid(at, 128);
        talk += chunkHeader(1, 6, delta, quint32(inter.size()), 9, ext(delta)) + inter;
        talk += chunkHeader(3, 6, delta, 0, 0, ext(delta)) + inter;
        talk += chunkHeader(2, 6, lastDelta, 0, 0, ext(lastDelta)) + inter;
        QVERIFY(feedAll(session, talk, 7));
        const QByteArray flv = session.takeFlv();
        QCOMPARE(tagTimes(flv), (QList<quint32> {first, first + delta, first + 2 * delta, first + 2 * delta + lastDelta}));
        QVERIFY(flv.contains(key));
    }

    void largestCommandInAnyPieces_data()
    {
        QTest::addColumn<qsizetype>("piece");
        QTest::newRow("at once") << qsizetype(0);
        QTest::newRow("in segments") << qsizetype(1400);
        // Its first piece all of the chunk but its last byte: more than the
        // bound waits unread, though only the chunk's header is beyond it.
        QTest::newRow("all but the last byte") << qsizetype(-1);
    }
    void largestCommandInAnyPieces()
    {
        QFETCH(qsizetype, piece);
        // A command as long as a peer may send before publishing.
        const QByteArray big = amfString("releaseStream") + amfNumber(0) + QByteArray(1, '\x05')
            + amfString(QByteArray(RtmpSession::kUnprovenBytes - 29, 'k'));
        QCOMPARE(big.size(), RtmpSession::kUnprovenBytes);
        const QByteArray talk = handshake() + setChunkSize(1 << 20) + message(3, 20, 0, big, 0, 1 << 20);
        RtmpSession session(QStringLiteral("cam1key"));
        if (piece < 0) {
            QVERIFY(session.feed(talk.constData(), talk.size() - 1));
            QVERIFY(session.feed(talk.constData() + talk.size() - 1, 1));
        } else {
            QVERIFY(feedAll(session, talk, piece));
        }
        const QByteArray rest = publishing("cam1key").mid(handshake().size());
        QVERIFY(feedAll(session, rest));
        QVERIFY(session.published());
    }

    // A publishing camera sending only data messages, never saying whether
    // it sends audio or video: the FLV stream cannot start, and what waits
    // for its header stays bounded.
    void dataWithoutMedia()
    {
        RtmpSession session(QStringLiteral("cam1key"));
        QVERIFY(feedAll(session, publishing("cam1key")));
        QVERIFY(session.published());
        const QByteArray text = message(4, 18, 1, amfString("onTextData") + QByteArray("\x03\x00\x00\x09", 4)
                                                      + QByteArray(1000, 't'));
        bool open = true;
        int sent = 0;
        for (; sent < 10000 && open; ++sent) {
            open = session.feed(text.constData(), text.size());
            QVERIFY(session.takeFlv().isEmpty());
            QVERIFY(session.heldBytes() <= 2 * RtmpSession::kUnprovenBytes);
        }
        QVERIFY(!open);
        QCOMPARE(session.state(), RtmpSession::State::Failed);
    }

    void hostileTalk_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray open = handshake();
        QTest::newRow("an encrypted handshake") << QByteArray(1, '\x06') + QByteArray(3072, '\0');
        QTest::newRow("a chunk without its header") << open + QByteArray(1, char(0xC3)) + QByteArray(200, 'x');
        QTest::newRow("a large message before publishing") << open + message(3, 20, 0, QByteArray(16, 'x'), 1 << 20);
        QByteArray many = open;
        for (int csid = 3; csid < 3 + RtmpSession::kMaxChunkStreams + 2; ++csid)
            many += message(csid, 20, 0, QByteArray(10, 'x'), 200);
        QTest::newRow("unfinished messages on every chunk stream") << many;
        QByteArray piles = open;
        for (int csid = 3; csid < 58; ++csid)
            piles += message(csid, 18, 0, QByteArray(1280, 'x'), 60000);
        QTest::newRow("parts of messages piling up") << piles;
        QTest::newRow("a player, not a camera") << open + command("play", 1, QByteArray(1, '\x05') + amfString("x"));
    }
    void hostileTalk()
    {
        QFETCH(QByteArray, bytes);
        RtmpSession session(QStringLiteral("cam1key"));
        bool open = true;
        for (qsizetype at = 0; at < bytes.size() && open; at += 1000)
            open = session.feed(bytes.constData() + at, qMin<qsizetype>(1000, bytes.size() - at));
        QVERIFY(!open);
        QCOMPARE(session.state(), RtmpSession::State::Failed);
        QVERIFY(!session.published());
    }
};

QTEST_GUILESS_MAIN(TestRtmpSession)
#include "tst_rtmpsession.moc"
