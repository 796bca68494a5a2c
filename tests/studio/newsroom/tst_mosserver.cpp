// The MOS device against a newsroom system of the tests' own over TCP:
// encodings, pieces and bursts, the reply envelope and the dispatch of each
// message; and what running orders do to the newsroom's rundowns.
#include "studio/model/studioclock.h"
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/newsroom.h"
#include "tests/support/mospeer.h"
#include "tests/support/silentholders.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using testsupport::MosPeer;

namespace {

// The ncsID and the body go in as they are, so a caller escapes special characters itself:
// escapedIds() passes N&amp;1&lt; to mean N&1<. The id is the sender's message number; replies
// carry the server's own count instead.
QString ro(const QString &ncs, const QString &body, int id = 1)
{
    return MosPeer::message(ncs, body, id);
}

// The three values are filled in one pass, so a percent sign in an id or slug is not taken for a
// placeholder. The extra text is raw XML that follows the slug.
QString storyXml(const QString &id, const QString &slug, const QString &extra = QString())
{
    return QStringLiteral("<story><storyID>%1</storyID><storySlug>%2</storySlug>%3</story>").arg(id, slug, extra);
}

// The exact body expected for a running-order message; compare it with bodyOf(), which has taken
// the envelope off. Messages that are not about running orders get a mosAck instead.
QString ack(const QString &roId, const QString &status)
{
    return QStringLiteral("<roAck><roID>%1</roID><roStatus>%2</roStatus></roAck>").arg(roId, status);
}

// The body of a reply: what follows the envelope's messageID.
QString bodyOf(const QString &reply)
{
    // 12 is the length of the closing messageID tag and 6 that of the closing mos tag, so what
    // lies between them is left. A reply without a messageID, an empty one among them, gives an
    // empty string.
    const int at = reply.indexOf(QLatin1String("</messageID>"));
    return at < 0 ? QString() : reply.mid(at + 12, reply.size() - at - 12 - 6);
}

// The slugs in rundown order, so that one comparison shows both which stories are there and where
// they stand.
QStringList slugs(const News::Rundown &r)
{
    QStringList list;
    for (const News::Story &s : r.stories)
        list << s.slug;
    return list;
}

} // namespace

// QtTest calls init() before each test and each row of a table, so no case sees the rundowns, log
// or message count of another. Some cases call handleMessage() directly and need no network; the
// others start the server on a free pair of ports and talk to it through a MosPeer.
class TestMosServer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void firstHeartbeat();
    void encodings_data();
    void encodings();
    void oddByteKept();
    void sizeAbort();
    void portsRefused_data();
    void portsRefused();
    void upperPortTaken();
    void dispatch_data();
    void dispatch();
    void entitiesRefusedOverTheWire_data();
    void entitiesRefusedOverTheWire();
    void faultsToldOverTheWire_data();
    void faultsToldOverTheWire();
    void escapedIds();
    void repliesReadAsXml_data();
    void repliesReadAsXml();
    void machineInfo();
    void eveningNews();
    void slugsAndItems_data();
    void slugsAndItems();
    void storyBody();
    void durations_data();
    void durations();
    void storyOperations_data();
    void storyOperations();
    void copiesGetTheirOwnId();
    void readyDeleteAndUnknown();
    void storySend();
    void studioStoryInMosRundown();
    void logCapped();
    void peersListed();
    void heartbeatBesideSilentHolders_data();
    void heartbeatBesideSilentHolders();
    void nesting_data();
    void nesting();
    void deepTreeFreed();

private:
    // Stands still unless a test moves it, so a time the server writes can be compared exactly
    // with one worked out in the test.
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<Newsroom> m_news;
    // Declared after the newsroom because it is built on a bare pointer to it: members are
    // destroyed in reverse order, so the server goes first.
    std::unique_ptr<MosServer> m_mos;
    // A running order "NCS1/42" holding the stories a, b and c.
    void makeRunningOrder();
};

void TestMosServer::init()
{
    m_clock = std::make_shared<ManualClock>();
    // The old server goes before the old newsroom is replaced in the next line; otherwise it would
    // for a moment point at a newsroom already destroyed.
    m_mos.reset();
    m_news = std::make_unique<Newsroom>(nullptr, m_clock);
    m_mos = std::make_unique<MosServer>(m_news.get());
}

void TestMosServer::makeRunningOrder()
{
    // Made by a message, as a newsroom system would do it, so it also adds to the log and uses up
    // a reply number. Tests that count log entries or signals start counting after this call.
    m_mos->handleMessage(ro("NCS1",
                            "<roCreate><roID>42</roID><roSlug>Show</roSlug>" + storyXml("a", "A") + storyXml("b", "B")
                                + storyXml("c", "C") + "</roCreate>"),
                         QString());
}

void TestMosServer::firstHeartbeat()
{
    const int port = testsupport::freeMosPortPair();
    QVERIFY(port > 0);
    QString why;
    // An id of blanks only counts as none, and the server takes its default one. The port asked
    // for is the lower of two; the next one up is opened as well.
    QVERIFY2(m_mos->start(QStringLiteral("  "), port, &why), qPrintable(why));
    QCOMPARE(m_mos->mosId(), QStringLiteral("jorv.studio.mos"));
    // The newest entry stands first in the log, so first() is what the last step wrote.
    QCOMPARE(m_mos->log().first().what, QStringLiteral("start"));
    QCOMPARE(m_mos->log().first().detail,
             QStringLiteral("Listening on ports %1 and %2 as jorv.studio.mos").arg(port).arg(port + 1));
    // Local time without a zone, as the reply writes it. The clock does not move during the test,
    // so the same text serves for both heartbeats.
    const QString time =
        QDateTime::fromMSecsSinceEpoch(m_news->nowMs()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // The messageID is the server's own running number and not an echo: the peer sends 1 both
    // times and hears 1, then 2.
    const auto heartbeat = [&](int id) {
        return QStringLiteral("<mos><mosID>jorv.studio.mos</mosID><ncsID>NCS1</ncsID><messageID>%1</messageID>"
                              "<heartbeat><time>%2</time></heartbeat></mos>")
            .arg(id)
            .arg(time)
            .toUtf8();
    };
    {
        // In a scope of its own, so that this connection is gone before the server starts again.
        MosPeer peer;
        QVERIFY(peer.connectTo(port));
        peer.send(ro("NCS1", "<heartbeat><time>2025-03-01T19:00:00</time></heartbeat>"));
        QCOMPARE(peer.replies(1), QList<QByteArray>{heartbeat(1)});
    }
    // The number goes on across a restart.
    QVERIFY(m_mos->start(QString(), port, &why));
    MosPeer peer;
    // The upper port answers heartbeats just as the lower one does.
    QVERIFY(peer.connectTo(port + 1));
    peer.send(ro("NCS1", "<heartbeat/>"));
    QCOMPARE(peer.replies(1), QList<QByteArray>{heartbeat(2)});
    QVERIFY(m_mos->log().first().what != QLatin1String("heartbeat")); // heartbeats are not logged
}

void TestMosServer::encodings_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("bom");
    // The reply must come in the encoding of the question. In the rows without a byte-order mark
    // the server has only the bytes of the text to tell the encoding by.
    QTest::newRow("UTF-8") << int(MosPeer::Encoding::Utf8) << false;
    QTest::newRow("UTF-8 with a byte-order mark") << int(MosPeer::Encoding::Utf8) << true;
    QTest::newRow("UTF-16LE with a byte-order mark") << int(MosPeer::Encoding::Utf16LE) << true;
    QTest::newRow("UTF-16LE without") << int(MosPeer::Encoding::Utf16LE) << false;
    QTest::newRow("UTF-16BE with a byte-order mark") << int(MosPeer::Encoding::Utf16BE) << true;
    QTest::newRow("UTF-16BE without") << int(MosPeer::Encoding::Utf16BE) << false;
}

void TestMosServer::encodings()
{
    QFETCH(int, encoding);
    QFETCH(bool, bom);
    const int port = testsupport::freeMosPortPair();
    // A letter outside ASCII in the server's own id, so that the reply too shows whether the
    // encoding is right.
    QVERIFY(m_mos->start(QStringLiteral("studio.é"), port, nullptr));
    MosPeer peer{MosPeer::Encoding(encoding)};
    QVERIFY(peer.connectTo(port));
    const QString create =
        ro("NCS1", "<roCreate><roID>42</roID><roSlug>Nyheter ø</roSlug>" + storyXml("s1", "Brann ✓") + "</roCreate>");
    // A declaration before the message is passed over; the message comes in pieces of 7 bytes.
    QByteArray first = peer.encoded(QStringLiteral("<?xml version=\"1.0\"?>\n") + create);
    // The mark comes before the XML declaration, once at the start of the connection, and not
    // before later messages.
    if (bom)
        first.prepend(peer.bom());
    // Seven is odd, so in UTF-16 the first piece ends in the middle of a code unit; the server
    // must keep that half until the next piece comes.
    peer.write(first, 7);
    // Two messages in one write, with text between them that is dropped.
    peer.send(ro("NCS1", "<roReq><roID>42</roID></roReq>") + " junk " + ro("NCS1", "<mosReqAll/>"));
    const QList<QByteArray> replies = peer.replies(3);
    // The whole reply is compared byte for byte, in the peer's encoding and without a byte-order
    // mark. The numbers 1 to 3 show that the replies come in the order of the messages.
    const auto envelope = [&](int id, const QString &body) {
        return peer.encoded(QStringLiteral("<mos><mosID>studio.é</mosID><ncsID>NCS1</ncsID><messageID>%1</messageID>%2"
                                           "</mos>")
                                .arg(id)
                                .arg(body));
    };
    QCOMPARE(replies.size(), 3);
    QCOMPARE(replies[0], envelope(1, ack("42", "OK")));
    QCOMPARE(replies[1], envelope(2, ack("42", "OK")));
    // A message the server does not support still gets an answer, a mosAck with NACK, so the
    // sender is not left waiting.
    QCOMPARE(replies[2],
             envelope(3,
                      "<mosAck><objID></objID><objRev>0</objRev><status>NACK</status><statusDescription>Not "
                      "supported</statusDescription></mosAck>"));
    // Only the roCreate made a rundown; asking for running order 42 added none.
    QCOMPARE(m_news->rundowns().size(), 1);
    QCOMPARE(m_news->rundowns().first().name, QStringLiteral("Nyheter ø"));
    QCOMPARE(m_news->rundowns().first().stories.first().slug, QStringLiteral("Brann ✓"));
    // The text between the messages got no reply of its own.
    QVERIFY(peer.pending().isEmpty());
}

void TestMosServer::oddByteKept()
{
    const int port = testsupport::freeMosPortPair();
    QVERIFY(m_mos->start(QString(), port, nullptr));
    MosPeer peer(MosPeer::Encoding::Utf16LE);
    QVERIFY(peer.connectTo(port));
    // In UTF-16LE the last character is two bytes, the second of them zero. Without that byte the
    // closing tag is not complete, and the server must neither answer nor drop the byte it holds.
    const QByteArray bytes = peer.bom() + peer.encoded(ro("NCS1", "<roReq><roID>1</roID></roReq>"));
    // Up to the middle of the last code unit, then its second byte alone.
    peer.write(bytes.left(bytes.size() - 1));
    // The server runs in this same thread, so the wait is what lets it read. Without it the check
    // for no reply would pass whatever the server did.
    QTest::qWait(100);
    QVERIFY(peer.pending().isEmpty());
    peer.write(bytes.right(1));
    QCOMPARE(peer.replies(1).size(), 1);
    // The same with the odd byte in the middle of a message's end.
    const QByteArray second = peer.encoded(ro("NCS1", "<roReq><roID>2</roID></roReq>"));
    // The closing mos tag is 12 bytes in UTF-16. Holding back 5 leaves 7: three whole characters
    // and the first half of the o.
    peer.write(second.left(second.size() - 5));
    QTest::qWait(50);
    peer.write(second.right(5));
    const QList<QByteArray> got = peer.replies(1);
    QCOMPARE(got.size(), 1);
    // The second roID in the reply shows that the bytes were joined in the right place and nothing
    // of the first message was left over.
    QVERIFY(got.first().contains(peer.encoded(QStringLiteral("<roID>2</roID>"))));
}

void TestMosServer::sizeAbort()
{
    const int port = testsupport::freeMosPortPair();
    QVERIFY(m_mos->start(QString(), port, nullptr));
    MosPeer peer;
    QVERIFY(peer.connectTo(port));
    // A complete message first, since only then does the large limit hold for the connection;
    // without it the smaller one tried at the end of this test would cut in.
    peer.send(ro("NCS1", "<heartbeat/>"));
    QCOMPARE(peer.replies(1).size(), 1);
    QCOMPARE(m_mos->peers().size(), 1);
    // Taken after the heartbeat, so that the connection's own entry is already counted and
    // anything added later stands out.
    const int logged = int(m_mos->log().size());
    const QByteArray kib(1024, 'x');
    // A message that is opened and never closed, so all of it has to wait in the buffer. With 5
    // bytes at the start and 1024 at a time, the loop stops at 8388613, which is 5 over the limit.
    QByteArray lot = "<mos>";
    while (lot.size() <= MosServer::kMaxBuffered)
        lot += kib;
    peer.socket().write(lot);
    // Told why, then closed; nothing of it read or logged.
    const QList<QByteArray> told = peer.replies(1, 10000);
    QCOMPARE(told.size(), 1);
    // The unfinished message has no ncsID, so the name in this reply is the one remembered from
    // the heartbeat.
    QVERIFY(told.first().contains("<ncsID>NCS1</ncsID>"));
    QCOMPARE(bodyOf(QString::fromUtf8(told.first())),
             QStringLiteral("<mosAck><objID></objID><objRev>0</objRev><status>NACK</status><statusDescription>"
                            "A message longer than 8388608 bytes</statusDescription></mosAck>"));
    QTRY_COMPARE_WITH_TIMEOUT(peer.socket().state(), QAbstractSocket::UnconnectedState, 10000);
    // Tried again until it holds, because the server sees the end of the connection only when
    // events are handled.
    QTRY_VERIFY(m_mos->peers().isEmpty());
    // Being cut off for size leaves no entry in the log.
    QCOMPARE(int(m_mos->log().size()), logged);
    QVERIFY(peer.pending().isEmpty());
    // Exactly 8 MiB waiting is still kept.
    QCOMPARE(MosServer::kMaxBuffered, 8388608);
    // Before its first message a connection may send far less.
    MosPeer fresh;
    // This connection has sent no complete message, so the smaller limit holds. Only the closing
    // is checked here, not whether a reason is sent first.
    QVERIFY(fresh.connectTo(port));
    QByteArray start = "<mos>";
    while (start.size() <= MosServer::kMaxUnprovenBuffered)
        start += kib;
    fresh.socket().write(start);
    QTRY_COMPARE_WITH_TIMEOUT(fresh.socket().state(), QAbstractSocket::UnconnectedState, 10000);
    // Never listed in the first place: a connection enters the list with its first complete
    // message.
    QVERIFY(m_mos->peers().isEmpty());
}

void TestMosServer::portsRefused_data()
{
    QTest::addColumn<int>("port");
    QTest::newRow("0") << 0;
    QTest::newRow("negative") << -5;
    // A valid port by itself, but the server needs the one above it as well, and 65536 does not
    // exist.
    QTest::newRow("65535") << 65535;
    QTest::newRow("70000") << 70000;
}

void TestMosServer::portsRefused()
{
    QFETCH(int, port);
    QString why;
    QVERIFY(!m_mos->start(QStringLiteral("x"), port, &why));
    // The reason names the port as it was given, also when negative.
    QVERIFY2(why.contains(QString::number(port)), qPrintable(why));
    QVERIFY(!m_mos->isListening());
    // The refused number is still kept as the server's port. In the same way start() takes over
    // the id although it fails, and dispatch() relies on that.
    QCOMPARE(m_mos->port(), port);
    // A failed start is told to the caller only, not to the log.
    QVERIFY(m_mos->log().isEmpty());
}

void TestMosServer::upperPortTaken()
{
    const int port = testsupport::freeMosPortPair();
    QTcpServer other;
    // Only the upper port is taken, so the lower one can be opened before the upper one fails. The
    // server must then give the lower one back and not listen on half a pair.
    QVERIFY(other.listen(QHostAddress::Any, quint16(port + 1)));
    QString why;
    QVERIFY(!m_mos->start(QString(), port, &why));
    QVERIFY(!why.isEmpty());
    QVERIFY(!m_mos->isListening());
    // Carries out deletions put off with deleteLater() now. No event loop turns between start()
    // and the check below, so a listener waiting to be deleted could still hold the port.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTcpServer lower;
    QVERIFY(lower.listen(QHostAddress::Any, quint16(port))); // nothing left listening
}

void TestMosServer::dispatch_data()
{
    // The message goes straight to handleMessage(), and its reply body and its one log entry are
    // compared in full.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("body"); // empty: no reply
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("ok");
    const QString nack = "<mosAck><objID></objID><objRev>0</objRev><status>NACK</status><statusDescription>Not "
                         "supported</statusDescription></mosAck>";
    QTest::newRow("another profile") << ro("N", "<mosReqAll/>") << nack << "mosReqAll"
                                     << "Not supported" << false;
    // Asking about a running order that is not here is no error: it is acknowledged with OK and
    // logged as accepted. roCtrl and roStorySend for the same unknown id are refused.
    QTest::newRow("roReq unknown") << ro("N", "<roReq><roID>9</roID></roReq>") << ack("9", "OK") << "roReq"
                                   << "Accepted without change" << true;
    // This message names no running order, so the roAck goes out with an empty roID.
    QTest::newRow("roReqAll") << ro("N", "<roReqAll/>") << ack("", "OK") << "roReqAll"
                              << "Accepted without change" << true;
    QTest::newRow("roCtrl unknown") << ro("N", "<roCtrl><roID>9</roID></roCtrl>") << ack("9", "Unknown roID")
                                    << "roCtrl"
                                    << "Unknown running order 9" << false;
    QTest::newRow("roStorySend unknown") << ro("N", "<roStorySend><roID>9</roID></roStorySend>")
                                         << ack("9", "Unknown roID") << "roStorySend"
                                         << "Unknown running order 9" << false;
    // Capitals matter in a message's name: ROCtrl is not taken for roCtrl and gets the mosAck of
    // an unsupported message instead of a roAck.
    QTest::newRow("capital RO is no running order") << ro("N", "<ROCtrl/>") << nack << "ROCtrl"
                                                    << "Not supported" << false;
    // The return type is written out so that the joined pieces become a QString here, also in a
    // build where + yields an expression that refers to its parts.
    const auto refusal = [](const QString &why) -> QString {
        return "<mosAck><objID></objID><objRev>0</objRev><status>NACK</status><statusDescription>" + why
            + "</statusDescription></mosAck>";
    };
    // The peer hears the bare reason; the log has the same reason with these words before it.
    const QString unread = QStringLiteral("A message that could not be read: ");
    const QString entities = QStringLiteral("Entities are not accepted");
    // The column is where the wrong closing tag ends: 21 characters up to the end of the ncsID, 11
    // for the heartbeat tag and 6 for the closing mos tag make 38.
    const QString mismatch = QStringLiteral("Not well-formed XML at line 1, column 38: Opening and ending tag mismatch.");
    // An unreadable message has no name to log, so a question mark stands in its place.
    QTest::newRow("not XML") << "<mos><ncsID>N</ncsID><heartbeat></mos>" << refusal(mismatch) << "?"
                             << unread + mismatch << false;
    // The root's name must match as a whole; beginning with mos is not enough.
    QTest::newRow("root not mos") << "<mosx><heartbeat/></mosx>" << refusal("The root element is not mos") << "?"
                                  << unread + "The root element is not mos" << false;
    // If entities were filled in, b would be six times a, 60 letters from one short reference. The
    // message is refused before that happens.
    QTest::newRow("entities declared") << "<!DOCTYPE mos [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                                          "<mos><ncsID>N</ncsID><roReq><roID>&b;</roID></roReq></mos>"
                                       << refusal(entities) << "?" << unread + entities << false;
    // The document type is enough for a refusal, even when it declares no entity.
    QTest::newRow("a document type alone") << "<!DOCTYPE mos><mos><ncsID>N</ncsID><heartbeat/></mos>"
                                           << refusal(entities) << "?" << unread + entities << false;
    QTest::newRow("a document type inside mos")
        << "<mos><ncsID>N</ncsID><!DOCTYPE mos [<!ENTITY b \"bbb\">]><roReq><roID>&b;</roID></roReq></mos>"
        << refusal(entities) << "?" << unread + entities << false;
    // The space after the messageID does not count as a message. The mosID, ncsID and messageID
    // belong to the envelope and do not count either.
    QTest::newRow("no message element") << "<mos><mosID>a</mosID><ncsID>N</ncsID><messageID>3</messageID> </mos>"
                                        << refusal("No message inside mos") << "?"
                                        << unread + "No message inside mos" << false;
    // A reason quoting the message is escaped in the reply.
    QTest::newRow("an entity not declared") << "<mos><ncsID>N</ncsID><roReq><roID>&x;</roID></roReq></mos>"
                                            << refusal("Not well-formed XML at line 1, column 37: Entity 'x' not declared.")
                                            << "?" << unread + "Not well-formed XML at line 1, column 37: Entity 'x' not declared." << false;
}

void TestMosServer::dispatch()
{
    QFETCH(QString, message);
    QFETCH(QString, body);
    QFETCH(QString, what);
    QFETCH(QString, detail);
    QFETCH(bool, ok);
    m_mos->start(QStringLiteral("dev"), 0, nullptr); // sets the id; listens nowhere
    // Counted after start(), so that only what handleMessage() adds is measured.
    const int before = int(m_mos->log().size());
    const QString reply = m_mos->handleMessage(message, QStringLiteral("10.0.0.9"));
    QCOMPARE(bodyOf(reply), body);
    if (body.isEmpty())
        QVERIFY(reply.isEmpty());
    if (what.isEmpty()) {
        QCOMPARE(int(m_mos->log().size()), before);
        return;
    }
    QCOMPARE(int(m_mos->log().size()), before + 1);
    const MosServer::LogEntry &e = m_mos->log().first();
    QCOMPARE(e.what, what);
    QCOMPARE(e.detail, detail);
    QCOMPARE(e.ok, ok);
    // The address is whatever the caller passed in; there is no connection behind it here.
    QCOMPARE(e.peer, QStringLiteral("10.0.0.9"));
    // Exact equality is possible because the test's clock has not moved since the entry was made.
    QCOMPARE(e.at, m_news->nowMs());
}

void TestMosServer::entitiesRefusedOverTheWire_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("entities declared")
        << "<!DOCTYPE mos [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
           "<mos><ncsID>NCS1</ncsID><roReq><roID>&b;</roID></roReq></mos>";
    // The declaration is allowed, as encodings() shows; it must not hide the document type that
    // follows it.
    QTest::newRow("after an XML declaration")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE mos [<!ENTITY b \"bbb\">]><mos><ncsID>NCS1</ncsID><heartbeat/></mos>";
    QTest::newRow("a document type alone") << "<!DOCTYPE mos><mos><ncsID>NCS1</ncsID><heartbeat/></mos>";
    QTest::newRow("a document type inside mos")
        << "<mos><ncsID>NCS1</ncsID><!DOCTYPE mos [<!ENTITY b \"bbb\">]><roReq><roID>&b;</roID></roReq></mos>";
    // The heartbeat is complete before the document type appears, yet the message is refused as a
    // whole and the heartbeat is not answered.
    QTest::newRow("after the message element")
        << "<mos><ncsID>NCS1</ncsID><heartbeat/><!DOCTYPE mos [<!ENTITY b \"bbb\">]></mos>";
}

// A message with a document type, sent over the port as a newsroom system
// sends it, hears the refusal; the connection goes on.
void TestMosServer::entitiesRefusedOverTheWire()
{
    QFETCH(QString, message);
    const int port = testsupport::freeMosPortPair();
    QVERIFY(m_mos->start(QStringLiteral("dev"), port, nullptr));
    MosPeer peer;
    // The running-order port; faultsToldOverTheWire() goes through both.
    QVERIFY(peer.connectTo(port + 1));
    peer.send(message);
    // Sent without waiting for the first reply. Its answer shows that the server found the end of
    // the refused message and read on from there.
    peer.send(ro("NCS1", "<roReq><roID>9</roID></roReq>"));
    const QList<QByteArray> replies = peer.replies(2);
    QCOMPARE(replies.size(), 2);
    QCOMPARE(bodyOf(QString::fromUtf8(replies[0])),
             QStringLiteral("<mosAck><objID></objID><objRev>0</objRev><status>NACK</status><statusDescription>"
                            "Entities are not accepted</statusDescription></mosAck>"));
    QVERIFY(replies[0].contains("<ncsID>NCS1</ncsID>"));
    // Neither the declaration nor the text it stands for is sent back.
    QVERIFY(!replies[0].contains("aaaa") && !replies[0].contains("bbb"));
    QCOMPARE(bodyOf(QString::fromUtf8(replies[1])), ack("9", "OK"));
}

void TestMosServer::faultsToldOverTheWire_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("port"); // above the lower one
    // Keeps each fault once; the loops below make a row for either port, so four faults give eight
    // rows.
    struct Fault
    {
        const char *name;
        QString message;
        QString reason;
    };
    // The columns are those of dispatch_data() moved on by the longer texts: NCS1 is 3 longer than
    // N, so 38 becomes 41. With nope for x, 3 more again, 37 becomes 43.
    const QList<Fault> faults{
        {"a document type inside mos", "<mos><ncsID>NCS1</ncsID><!DOCTYPE mos><heartbeat/></mos>",
         "Entities are not accepted"},
        {"not well-formed", "<mos><ncsID>NCS1</ncsID><heartbeat></mos>",
         "Not well-formed XML at line 1, column 41: Opening and ending tag mismatch."},
        {"no message", "<mos><ncsID>NCS1</ncsID><messageID>4</messageID></mos>", "No message inside mos"},
        {"an entity not declared", "<mos><ncsID>NCS1</ncsID><roReq><roID>&nope;</roID></roReq></mos>",
         "Not well-formed XML at line 1, column 43: Entity 'nope' not declared."},
    };
    for (int port : {0, 1})
        for (const Fault &f : faults)
            QTest::addRow("%s, %s port", f.name, port ? "upper" : "lower") << f.message << f.reason << port;
}

// Whatever a newsroom system sent that cannot be used, it hears why, with its
// own ncsID, on either port; the connection goes on.
void TestMosServer::faultsToldOverTheWire()
{
    QFETCH(QString, message);
    QFETCH(QString, reason);
    QFETCH(int, port);
    const int lower = testsupport::freeMosPortPair();
    QVERIFY(m_mos->start(QStringLiteral("dev"), lower, nullptr));
    MosPeer peer;
    // The column holds 0 or 1, the distance from the lower port.
    QVERIFY(peer.connectTo(lower + port));
    peer.send(message);
    peer.send(ro("NCS1", "<roReq><roID>9</roID></roReq>"));
    const QList<QByteArray> replies = peer.replies(2);
    QCOMPARE(replies.size(), 2);
    // The connection has sent nothing before, so the name can only come from the faulty message
    // itself. It is found even when the XML after it is broken.
    QVERIFY(replies[0].contains("<ncsID>NCS1</ncsID>"));
    QCOMPARE(bodyOf(QString::fromUtf8(replies[0])),
             QString("<mosAck><objID></objID><objRev>0</objRev><status>NACK</status><statusDescription>" + reason
                     + "</statusDescription></mosAck>"));
    QCOMPARE(bodyOf(QString::fromUtf8(replies[1])), ack("9", "OK"));
}

void TestMosServer::escapedIds()
{
    // Port 0 is refused, but the id is kept, and that is all this test needs.
    m_mos->start(QStringLiteral("a&b<c>\"d'"), 0, nullptr);
    const QString reply = m_mos->handleMessage(ro("N&amp;1&lt;", "<roReq><roID>x&amp;y</roID></roReq>"), {});
    // Ids are unescaped when read and escaped again when written, so N&amp;1&lt; comes back the
    // same and not escaped twice. The quotation mark in the server's id is escaped, the apostrophe
    // is left alone.
    QCOMPARE(reply,
             QStringLiteral("<mos><mosID>a&amp;b&lt;c&gt;&quot;d'</mosID><ncsID>N&amp;1&lt;</ncsID>"
                            "<messageID>1</messageID><roAck><roID>x&amp;y</roID><roStatus>OK</roStatus>"
                            "</roAck></mos>"));
    // A placeholder inside a value is not filled.
    m_mos->start(QStringLiteral("%1%2"), 0, nullptr);
    // If the reply were built by filling one value after another, the %1 or %2 in the server's id
    // would take a later value. The number 2 shows that the count goes on when start() is called
    // again.
    QVERIFY(m_mos->handleMessage(ro("%3", "<heartbeat/>"), {})
                .startsWith(QStringLiteral("<mos><mosID>%1%2</mosID><ncsID>%3</ncsID><messageID>2</messageID>")));
}

void TestMosServer::repliesReadAsXml_data()
{
    QTest::addColumn<QString>("message");
    // Made from a QChar because a nul written in a plain string literal would end the text there.
    const QString nul(QChar(0));
    QTest::newRow("nul in the ncsID") << "<mos><mosID>s</mosID><ncsID>N" + nul + nul + "CS1</ncsID><messageID>2</messageID><heartbeat/></mos>";
    QTest::newRow("control in the roID") << QStringLiteral("<mos><ncsID>N</ncsID><roReq><roID>a\x01b</roID></roReq></mos>");
    // Half of a surrogate pair is no character, and XML does not allow it. A QString can hold it
    // all the same, so copying the ncsID unchanged would spoil the reply.
    QTest::newRow("a lone surrogate") << "<mos><ncsID>N" + QString(QChar(0xD800)) + "</ncsID><heartbeat/></mos>";
    // The four bytes are one character, which a QString holds as two halves. Text cut between them
    // would keep a lone half, as in the row above.
    QTest::newRow("a pair cut by the reason's length")
        << "<mos><ncsID>N</ncsID><roReq><roID>" + QString(190, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x8E\xAC")
               + "&z;</roID></roReq></mos>";
}

// Whatever a peer sends, the answer is XML it can read.
void TestMosServer::repliesReadAsXml()
{
    QFETCH(QString, message);
    m_mos->start(QStringLiteral("dev"), 0, nullptr);
    const QString reply = m_mos->handleMessage(message, QStringLiteral("10.0.0.9"));
    QVERIFY(!reply.isEmpty());
    QString why;
    // Read back with the parser used for incoming messages. Only whether it can be read matters,
    // so no element is asked for; on a failure the reason and the reply are shown.
    QVERIFY2(parseMosXml(reply, nullptr, &why), qPrintable(why + QLatin1Char(' ') + reply));
}

void TestMosServer::machineInfo()
{
    // Set for the whole process, so it stays in force for the tests that follow.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.1"));
    m_mos->start(QStringLiteral("dev&1"), 0, nullptr);
    const QString reply = m_mos->handleMessage(ro("NCS1", "<reqMachInfo/>"), {});
    // Only the start is compared, since the time comes next. The server's id serves as both serial
    // number and ID, and is escaped in both.
    QVERIFY2(bodyOf(reply).startsWith(
                 QStringLiteral("<listMachInfo><manufacturer>Quennic</manufacturer><model>JORV Tremola</model>"
                                "<hwRev></hwRev><swRev>9.1</swRev><DOM></DOM><SN>dev&amp;1</SN><ID>dev&amp;1</ID>"
                                "<time>")),
             qPrintable(reply));
    // Checks the border in the list of profiles: 4 is offered, 5 is not.
    QVERIFY(reply.contains(QStringLiteral("<mosProfile number=\"4\">YES</mosProfile><mosProfile number=\"5\">NO")));
    QCOMPARE(m_mos->log().first().what, QStringLiteral("reqMachInfo"));
    // For this message the log tells which system asked.
    QCOMPARE(m_mos->log().first().detail, QStringLiteral("NCS1"));
}

void TestMosServer::eveningNews()
{
    // The blanks around the roID are dropped: the reply and the stored key both have plain 42.
    const QString create = ro("NCS1",
                              "<roCreate><roID> 42 </roID><roSlug>Evening News</roSlug><roEdStart>2025-03-01T19:30:00"
                              "</roEdStart><roEdDur>00:45:00</roEdDur>"
                                  + storyXml("s1", "Fire") + storyXml("s2", "Flood") + "</roCreate>");
    QCOMPARE(bodyOf(m_mos->handleMessage(create, {})), ack("42", "OK"));
    QCOMPARE(m_news->rundowns().size(), 1);
    // A copy and not a reference, so that the ids from the first message can be compared with
    // those after the second.
    News::Rundown r = m_news->rundowns().first();
    QCOMPARE(r.name, QStringLiteral("Evening News"));
    QCOMPARE(r.day, QDate(2025, 3, 1));
    QCOMPARE(r.start, QTime(19, 30, 0));
    // In seconds: 45 minutes are 2700.
    QCOMPARE(r.length, 2700);
    // The system's name and its roID together make the key, so the same roID from another system
    // is another running order.
    QCOMPARE(r.mos, QStringLiteral("NCS1/42"));
    QCOMPARE(r.stories.size(), 2);
    // Stories from a newsroom system arrive approved, in that system's name. The id of 12
    // characters is the studio's own, not the s1 or s2 of the message.
    for (const News::Story &s : r.stories) {
        QCOMPARE(s.status, QStringLiteral("approved"));
        QCOMPARE(s.approvedBy, QStringLiteral("NCS1"));
        QCOMPARE(s.modifiedBy, QStringLiteral("NCS1"));
        QCOMPARE(s.id.size(), 12);
    }
    QCOMPARE(m_mos->log().first().detail, QStringLiteral("Evening News: 2 stories"));
    // Taking in a running order also marks the newsroom as having something to save.
    QVERIFY(m_news->savePending());
    // Again: the same rundown and stories, told first that it was here.
    m_news->rundowns().first().stories.first().video = QStringLiteral("/v/fire.mp4");
    // The video set just before is the studio's own work. The message knows nothing of it, so it
    // must still be there when the same stories come again.
    const int logged = int(m_mos->log().size());
    QCOMPARE(bodyOf(m_mos->handleMessage(create, {})), ack("42", "OK"));
    QCOMPARE(m_news->rundowns().size(), 1);
    QCOMPARE(m_news->rundowns().first().id, r.id);
    QCOMPARE(m_news->rundowns().first().stories.first().id, r.stories.first().id);
    QCOMPARE(m_news->rundowns().first().stories.at(1).id, r.stories.at(1).id);
    QCOMPARE(m_news->rundowns().first().stories.first().video, QStringLiteral("/v/fire.mp4"));
    // Two entries this time: first the note that the running order was here, then the usual one.
    // With the newest first, the note is at 1.
    QCOMPARE(int(m_mos->log().size()), logged + 2);
    QCOMPARE(m_mos->log().at(1).detail, QStringLiteral("42 is here already; replaced"));
    // roReplace says nothing of that.
    m_mos->handleMessage(ro("NCS1", "<roReplace><roID>42</roID>" + storyXml("s2", "Flood") + "</roReplace>"), {});
    // The entry at 1 is now the last one of the roCreate before, which shows that roReplace wrote
    // a single entry and no note.
    QCOMPARE(m_mos->log().at(1).detail, QStringLiteral("Evening News: 2 stories"));
    // The running order becomes just what the message holds, so the story left out is gone.
    QCOMPARE(slugs(m_news->rundowns().first()), QStringList{"Flood"});
    QCOMPARE(m_news->rundowns().first().name, QStringLiteral("42")); // no roSlug: the roID
    // Without roEdStart a new running order is for today.
    m_mos->handleMessage(ro("NCS2", "<roCreate><roID>7</roID></roCreate>"), {});
    // The day comes from the newsroom's clock, not from the machine's.
    QCOMPARE(m_news->rundowns().last().day, m_clock->localNow().toLocalTime().date());
    // With neither start nor duration given, a new rundown begins at 19:00 and lasts half an hour.
    QCOMPARE(m_news->rundowns().last().start, QTime(19, 0));
    QCOMPARE(m_news->rundowns().last().length, 1800);
}

void TestMosServer::slugsAndItems_data()
{
    QTest::addColumn<QString>("story");
    // The kind is what the studio gives the story between two messages; storedKind is what is left
    // of it after the second.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<qint64>("videoMs");
    QTest::addColumn<QString>("storedKind");
    QTest::addColumn<QString>("notes");
    QTest::newRow("no slug: the id") << "<story><storyID>X9</storyID></story>"
                                     << "reader"
                                     << "X9" << qint64(0) << "reader"
                                     << "";
    QTest::newRow("A3 Fire") << "<story><storyID>s</storyID><storyNum>A3</storyNum><storySlug>Fire</storySlug>"
                                "</story>"
                             << "reader"
                             << "A3 Fire" << qint64(0) << "reader"
                             << "";
    // The number goes before a slug but does not replace one: without a slug the story's id is
    // used and A3 is dropped.
    QTest::newRow("number without slug") << "<story><storyID>s</storyID><storyNum>A3</storyNum></story>"
                                         << "reader"
                                         << "s" << qint64(0) << "reader"
                                         << "";
    // Lengths count units of the time base: 250 at 25 to the second is 10 seconds. The edited
    // length goes before the object's 500, and a reader with video of its own becomes sot.
    QTest::newRow("edited length") << "<story><storyID>s</storyID><item><itemSlug>VT fire</itemSlug><objTB>25"
                                      "</objTB><itemEdDur>250</itemEdDur><objDur>500</objDur></item></story>"
                                   << "reader"
                                   << "s" << qint64(10000) << "sot"
                                   << "Items from NCS1: VT fire";
    // An edited length of 0 counts as none, so the object's is taken: 500 at 25 is 20 seconds. The
    // item has no slug of its own and goes by the object's; a vo stays vo.
    QTest::newRow("object length") << "<story><storyID>s</storyID><item><objSlug>Clip</objSlug><objTB>25</objTB>"
                                      "<itemEdDur>0</itemEdDur><objDur>500</objDur></item></story>"
                                   << "vo"
                                   << "s" << qint64(20000) << "vo"
                                   << "Items from NCS1: Clip";
    // Without a time base, or with one that is no number, a length cannot be worked out and stays
    // 0, and the kind does not change. The items are still listed in the notes.
    QTest::newRow("no time base") << "<story><storyID>s</storyID><item><itemSlug>A</itemSlug><itemEdDur>250"
                                     "</itemEdDur></item><item><itemSlug>B</itemSlug><objTB>x</objTB></item></story>"
                                  << "reader"
                                  << "s" << qint64(0) << "reader"
                                  << "Items from NCS1: A, B";
}

void TestMosServer::slugsAndItems()
{
    QFETCH(QString, story);
    QFETCH(QString, kind);
    QFETCH(QString, slug);
    QFETCH(qint64, videoMs);
    QFETCH(QString, storedKind);
    QFETCH(QString, notes);
    m_mos->handleMessage(ro("NCS1", "<roCreate><roID>1</roID>" + story + "</roCreate>"), {});
    // Stands in for work done in the studio between two messages. The same story then comes again,
    // which shows what a newsroom system may overwrite.
    m_news->rundowns().first().stories.first().kind = kind;
    m_news->rundowns().first().stories.first().notes = QStringLiteral("studio notes");
    m_mos->handleMessage(ro("NCS1", "<roReplace><roID>1</roID>" + story + "</roReplace>"), {});
    const News::Story &s = m_news->rundowns().first().stories.first();
    QCOMPARE(s.slug, slug);
    QCOMPARE(s.videoMs, videoMs);
    QCOMPARE(s.kind, storedKind);
    // An empty column means that the studio's notes survive. A list of items takes their place.
    QCOMPARE(s.notes, notes.isEmpty() ? QStringLiteral("studio notes") : notes);
}

void TestMosServer::storyBody()
{
    MosElement body;
    // Takes in each case at once: an instruction inside a paragraph, line breaks and runs of
    // blanks, an empty paragraph, items with and without a slug, and an element the text has no
    // use for.
    QVERIFY(parseMosXml(QStringLiteral("<storyBody><p>Good evening. <pi> Look at\n camera 2 </pi></p>"
                                       "<storyItem><itemSlug>VT fire</itemSlug></storyItem>"
                                       "<p>Two\n\n   lines</p><p/><storyItem><objSlug> Obj </objSlug></storyItem>"
                                       "<storyItem/><other>gone</other></storyBody>"),
                        &body));
    // Each paragraph or item is a line. The empty paragraph gives the empty line, an item without
    // any slug is called ITEM, and the unknown element leaves nothing.
    QCOMPARE(MosServer::storyBodyText(body),
             QStringLiteral("Good evening. [Look at camera 2]\n[VT fire]\nTwo lines\n\n[Obj]\n[ITEM]"));
    // As a story's script, the instructions are not counted.
    Newsroom news(nullptr, m_clock);
    // Only the two words outside the square brackets count, so instructions and item names do not
    // add to the word count.
    QCOMPARE(Newsroom::wordCount(QStringLiteral("Good evening. [Look at camera 2]\n[VT fire]")), 2);
}

void TestMosServer::durations_data()
{
    QTest::addColumn<QString>("text");
    // The first number is what the text parses to, the second what the rundown is given, which is
    // never under a minute in these rows.
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("length");
    QTest::newRow("00:45:00") << "00:45:00" << 2700 << 2700;
    // 30 seconds are read correctly and then raised to 60 for the rundown.
    QTest::newRow("00:00:30") << "00:00:30" << 30 << 60;
    QTest::newRow("90") << "90" << 90 << 90;
    // Two parts are not read as minutes and seconds but give 0, and the rundown gets the minimum
    // of 60. This is not the 1800 of a running order without any duration.
    QTest::newRow("1:30") << "1:30" << 0 << 60;
    // The hour and the 5 seconds make 3605; the fourth part is left out.
    QTest::newRow("frames ignored") << "01:00:05:12" << 3605 << 3605;
    // A part that is no number counts as 0 and the others still hold: 2 minutes and 3 seconds are
    // 123.
    QTest::newRow("a part not a number") << "x:02:03" << 123 << 123;
    // A single number is plain seconds; blanks are dropped and the fraction is cut off, not
    // rounded.
    QTest::newRow("decimal") << " 125.9 " << 125 << 125;
}

void TestMosServer::durations()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QFETCH(int, length);
    QCOMPARE(MosServer::parseMosDuration(text), seconds);
    m_mos->handleMessage(ro("N", "<roCreate><roID>1</roID><roEdDur>" + text + "</roEdDur></roCreate>"), {});
    QCOMPARE(m_news->rundowns().first().length, length);
}

void TestMosServer::storyOperations_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("status");
    // The slugs expected afterwards, starting from A, B, C.
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("what");
    const auto m = [](const QString &inner) { return ro("NCS1", inner); };
    QTest::newRow("append") << m("<roStoryAppend><roID>42</roID>" + storyXml("d", "D") + "</roStoryAppend>") << "OK"
                            << QStringList{"A", "B", "C", "D"} << "roStoryAppend";
    // The storyID directly under the message is the place; the stories after it go in before that
    // place and keep their own order.
    QTest::newRow("insert before b") << m("<roStoryInsert><roID>42</roID><storyID>b</storyID>" + storyXml("d", "D")
                                          + storyXml("e", "E") + "</roStoryInsert>")
                                     << "OK" << QStringList{"A", "D", "E", "B", "C"} << "roStoryInsert";
    // An unknown place refuses the whole insert; the story is not put at the end instead.
    QTest::newRow("insert before unknown")
        << m("<roStoryInsert><roID>42</roID><storyID>zz</storyID>" + storyXml("d", "D") + "</roStoryInsert>")
        << "Unknown storyID" << QStringList{"A", "B", "C"} << "roStoryInsert";
    QTest::newRow("replace b") << m("<roStoryReplace><roID>42</roID><storyID>b</storyID>" + storyXml("d", "D")
                                    + "</roStoryReplace>")
                               << "OK" << QStringList{"A", "D", "C"} << "roStoryReplace";
    // The id inside the new story is not taken for the one to replace; that must stand directly
    // under the message.
    QTest::newRow("replace without id") << m("<roStoryReplace><roID>42</roID>" + storyXml("d", "D")
                                             + "</roStoryReplace>")
                                        << "Unknown storyID" << QStringList{"A", "B", "C"} << "roStoryReplace";
    // A single id names the story to move, and with no place given it goes to the end.
    QTest::newRow("move a to the end") << m("<roStoryMove><roID>42</roID><storyID>a</storyID></roStoryMove>") << "OK"
                                       << QStringList{"B", "C", "A"} << "roStoryMove";
    // The first id is the story that moves, the second the one it goes before.
    QTest::newRow("move c before a") << m("<roStoryMove><roID>42</roID><storyID>c</storyID><storyID>a</storyID>"
                                          "</roStoryMove>")
                                     << "OK" << QStringList{"C", "A", "B"} << "roStoryMove";
    // Unlike an insert, a move to an unknown place is not refused.
    QTest::newRow("move before unknown: the end") << m("<roStoryMove><roID>42</roID><storyID>a</storyID><storyID>zz"
                                                       "</storyID></roStoryMove>")
                                                  << "OK" << QStringList{"B", "C", "A"} << "roStoryMove";
    QTest::newRow("swap a and c") << m("<roStorySwap><roID>42</roID><storyID>a</storyID><storyID>c</storyID>"
                                       "</roStorySwap>")
                                  << "OK" << QStringList{"C", "B", "A"} << "roStorySwap";
    QTest::newRow("swap unknown") << m("<roStorySwap><roID>42</roID><storyID>a</storyID><storyID>zz</storyID>"
                                       "</roStorySwap>")
                                  << "Unknown storyID" << QStringList{"A", "B", "C"} << "roStorySwap";
    // An unknown id in the list is passed over and the rest are still deleted; the status stays
    // OK.
    QTest::newRow("delete b and unknown") << m("<roStoryDelete><roID>42</roID><storyID>zz</storyID><storyID>b"
                                               "</storyID></roStoryDelete>")
                                          << "OK" << QStringList{"A", "C"} << "roStoryDelete";
    // Here the target is the place and the source is what moves, so c goes before a. Capitals do
    // not matter in the operation, but the log keeps it as it was sent.
    QTest::newRow("element action move, lower case")
        << m("<roElementAction operation=\"move\"><roID>42</roID><element_target><storyID>a</storyID>"
             "</element_target><element_source><storyID>c</storyID></element_source></roElementAction>")
        << "OK" << QStringList{"C", "A", "B"} << "roElementAction move";
    QTest::newRow("element action insert")
        << m("<roElementAction operation=\"INSERT\"><roID>42</roID><element_target><storyID>c</storyID>"
             "</element_target><element_source>"
             + storyXml("d", "D") + "</element_source></roElementAction>")
        << "OK" << QStringList{"A", "B", "D", "C"} << "roElementAction INSERT";
    QTest::newRow("element action COPY") << m("<roElementAction operation=\"COPY\"><roID>42</roID>"
                                              "<element_source><storyID>a</storyID></element_source>"
                                              "</roElementAction>")
                                         << "Unknown operation" << QStringList{"A", "B", "C"} << "roElementAction COPY";
    // The source holds items, not stories. The message is accepted without touching the rundown,
    // so story a is not deleted although it is named as the target.
    QTest::newRow("element action on items") << m("<roElementAction operation=\"DELETE\"><roID>42</roID>"
                                                  "<element_target><storyID>a</storyID></element_target>"
                                                  "<element_source><item><itemID>1</itemID></item>"
                                                  "</element_source></roElementAction>")
                                             << "OK" << QStringList{"A", "B", "C"} << "roElementAction DELETE";
    // With no operation the log has the bare message name, with no blank after it.
    QTest::newRow("element action without operation")
        << m("<roElementAction><roID>42</roID></roElementAction>") << "Unknown operation" << QStringList{"A", "B", "C"}
        << "roElementAction";
}

void TestMosServer::storyOperations()
{
    QFETCH(QString, message);
    QFETCH(QString, status);
    QFETCH(QStringList, order);
    QFETCH(QString, what);
    makeRunningOrder();
    // Set up after the running order is made, so that its signals are not counted.
    QSignalSpy changed(m_news.get(), &Newsroom::changed);
    QCOMPARE(bodyOf(m_mos->handleMessage(message, {})), ack("42", status));
    QCOMPARE(slugs(m_news->rundowns().first()), order);
    // One signal for each message, the refused ones included.
    QCOMPARE(changed.size(), 1);
    const MosServer::LogEntry &e = m_mos->log().first();
    QCOMPARE(e.what, what);
    QCOMPARE(e.ok, status == QLatin1String("OK"));
    // A success is logged with the rundown's name, a refusal with the status that was sent.
    QCOMPARE(e.detail, status == QLatin1String("OK") ? QStringLiteral("Show") : status);
}

void TestMosServer::copiesGetTheirOwnId()
{
    makeRunningOrder();
    News::Rundown &r = m_news->rundowns().first();
    // Set in the studio, not by a message, to see whether the copy takes it along.
    r.stories[0].lowerName = QStringLiteral("Ann");
    // Kept by value: the next message changes the list, and a reference into it may not outlive
    // that.
    const QString aId = r.stories[0].id;
    // Story a inserted again before c: a copy of a, with an identity of its own.
    m_mos->handleMessage(ro("NCS1",
                            "<roStoryInsert><roID>42</roID><storyID>c</storyID>" + storyXml("a", "A2")
                                + "</roStoryInsert>"),
                         {});
    const News::Rundown &after = m_news->rundowns().first();
    QCOMPARE(slugs(after), (QStringList{"A", "B", "A2", "C"}));
    QCOMPARE(after.stories[0].id, aId);
    // Ids must be unique within the studio, as findStory() looks stories up by them. The newsroom
    // system's id may occur twice, so mosStory is a in both.
    QVERIFY(after.stories[2].id != aId);
    QCOMPARE(after.stories[2].mosStory, QStringLiteral("a"));
    // The copy starts from what the studio already had for story a; only what the message brings
    // is new, here the slug.
    QCOMPARE(after.stories[2].lowerName, QStringLiteral("Ann"));
    QCOMPARE(m_news->findStory(after.stories[2].id)->slug, QStringLiteral("A2"));
    // A replace of a story by itself keeps its identity.
    const QString bId = after.stories[1].id;
    // The story that is replaced and the one that replaces it have the same id here, so it counts
    // as the same story with new content.
    m_mos->handleMessage(ro("NCS1",
                            "<roStoryReplace><roID>42</roID><storyID>b</storyID>" + storyXml("b", "B2")
                                + "</roStoryReplace>"),
                         {});
    QCOMPARE(m_news->rundowns().first().stories[1].id, bId);
    // A running order naming one story twice gives two identities.
    m_mos->handleMessage(ro("NCS1",
                            "<roReplace><roID>42</roID>" + storyXml("a", "A") + storyXml("a", "A") + "</roReplace>"),
                         {});
    const QList<News::Story> twice = m_news->rundowns().first().stories;
    QCOMPARE(twice.size(), 2);
    // Only one of the two can go on with the identity story a had before; the other needs a new
    // one.
    QVERIFY(twice[0].id != twice[1].id);
}

void TestMosServer::readyDeleteAndUnknown()
{
    makeRunningOrder();
    // Sends one roAir text and gives back the flag it leaves. The rundown is looked up afresh each
    // time.
    const auto ready = [this](const QString &air) {
        m_mos->handleMessage(ro("NCS1", "<roReadyToAir><roID>42</roID><roAir>" + air + "</roAir></roReadyToAir>"), {});
        return m_news->rundowns().first().ready;
    };
    // Capitals do not matter, but the text must match as a whole: NOT READY contains READY and
    // still clears the flag.
    QVERIFY(ready(QStringLiteral("ReAdY")));
    QVERIFY(!ready(QStringLiteral("NOT READY")));
    QVERIFY(ready(QStringLiteral("READY")));
    QCOMPARE(m_mos->log().first().detail, QStringLiteral("Show"));
    // The start cannot be read, so day and time stay as they were, while the name and the 10
    // minutes from the same message are taken.
    m_mos->handleMessage(ro("NCS1",
                            "<roMetadataReplace><roID>42</roID><roSlug>Late</roSlug><roEdStart>bad"
                            "</roEdStart><roEdDur>00:10:00</roEdDur></roMetadataReplace>"),
                         {});
    QCOMPARE(m_news->rundowns().first().name, QStringLiteral("Late"));
    QCOMPARE(m_news->rundowns().first().length, 600);
    QVERIFY(m_news->rundowns().first().day.isValid()); // unchanged: today from the create
    QCOMPARE(bodyOf(m_mos->handleMessage(ro("NCS1", "<roDelete><roID>42</roID></roDelete>"), {})), ack("42", "OK"));
    // The log names the roID here and not the rundown's name, which is Late by now.
    QCOMPARE(m_mos->log().first().detail, QStringLiteral("42"));
    QVERIFY(m_news->rundowns().isEmpty());
    // A deleted running order is moved to the earlier shows, where it keeps its key.
    QCOMPARE(m_news->earlierShows().size(), 1);
    QCOMPARE(m_news->earlierShows().first().mos, QStringLiteral("NCS1/42"));
    // An earlier show has the same key but is no longer found by messages; a story for it is
    // refused and not added to the old show.
    QCOMPARE(bodyOf(m_mos->handleMessage(ro("NCS1",
                                            "<roStoryAppend><roID>42</roID>" + storyXml("x", "X") + "</roStoryAppend>"),
                                         {})),
             ack("42", "Unknown roID"));
    QCOMPARE(m_mos->log().first().detail, QStringLiteral("Unknown running order 42"));
}

void TestMosServer::storySend()
{
    makeRunningOrder();
    News::Story &b = m_news->rundowns().first().stories[1];
    // Counted now, since the reference above is not to be used once further messages have been
    // handled.
    const int versions = int(b.versions.size());
    QCOMPARE(bodyOf(m_mos->handleMessage(ro("NCS1",
                                            "<roStorySend><roID>42</roID><storyID>zz</storyID>"
                                            "</roStorySend>"),
                                         {})),
             ack("42", "Unknown storyID"));
    // The log says which story was missing; the reply has only the status.
    QCOMPARE(m_mos->log().first().detail, QStringLiteral("Unknown story zz"));
    m_mos->handleMessage(ro("NCS1",
                            "<roStorySend><roID>42</roID><storyID>b</storyID><storyNum>B1</storyNum>"
                            "<storySlug>Bee</storySlug><storyBody><p>New words here</p></storyBody>"
                            "</roStorySend>"),
                         {});
    // Looked up again after the message instead of using the reference from before it.
    const News::Story &sent = m_news->rundowns().first().stories[1];
    QCOMPARE(sent.slug, QStringLiteral("B1 Bee"));
    QCOMPARE(sent.script, QStringLiteral("New words here"));
    QCOMPARE(sent.status, QStringLiteral("approved"));
    QCOMPARE(sent.approvedBy, QStringLiteral("NCS1"));
    // The new text is kept as one more version, marked edited, although the story itself stays
    // approved in the sender's name.
    QCOMPARE(sent.versions.size(), versions + 1);
    QCOMPARE(sent.versions.last().status, QStringLiteral("edited"));
    QCOMPARE(m_mos->log().first().detail, QStringLiteral("B1 Bee"));
}

void TestMosServer::studioStoryInMosRundown()
{
    makeRunningOrder();
    News::Rundown *r = &m_news->rundowns().first();
    // Goes in at place 1, which gives A, Studio, B, C. The story is the studio's own and no
    // message has named it.
    m_news->addStory(r, 1, QStringLiteral("Studio"), QStringLiteral("Desk"));
    m_mos->handleMessage(ro("NCS1", "<roStoryDelete><roID>42</roID><storyID>c</storyID></roStoryDelete>"), {});
    m_mos->handleMessage(ro("NCS1", "<roStoryMove><roID>42</roID><storyID>a</storyID></roStoryMove>"), {});
    // Deleting c and moving a to the end work on the sender's stories and leave the studio's where
    // it is relative to b.
    QCOMPARE(slugs(m_news->rundowns().first()), (QStringList{"Studio", "B", "A"}));
    m_mos->handleMessage(ro("NCS1",
                            "<roReplace><roID>42</roID>" + storyXml("a", "A") + storyXml("b", "B") + "</roReplace>"),
                         {});
    // roReplace sets the whole list, so the studio's story goes with it.
    QCOMPARE(slugs(m_news->rundowns().first()), (QStringList{"A", "B"}));
}

void TestMosServer::logCapped()
{
    // One entry each, one more than the log holds, so the oldest has to go.
    for (int i = 0; i < 81; ++i)
        m_mos->handleMessage(ro("N", QStringLiteral("<roReq><roID>%1</roID></roReq>").arg(i)), {});
    QCOMPARE(int(m_mos->log().size()), MosServer::kMaxLog);
    QCOMPARE(m_mos->log().first().what, QStringLiteral("roReq"));
    QSignalSpy activity(m_mos.get(), &MosServer::activity);
    m_mos->handleMessage(ro("N", "<mosReqAll/>"), {});
    QTRY_COMPARE(activity.size(), 1); // views hear of it within a moment
    // The full log stays at 80 when yet another entry is added.
    QCOMPARE(int(m_mos->log().size()), 80);
}

void TestMosServer::peersListed()
{
    const int port = testsupport::freeMosPortPair();
    QVERIFY(m_mos->start(QString(), port, nullptr));
    MosPeer a, b;
    QVERIFY(a.connectTo(port));
    QVERIFY(b.connectTo(port + 1));
    // A connection is listed, and logged, once its first message is in.
    QTest::qWait(100);
    QVERIFY(m_mos->peers().isEmpty());
    // No ncsID in this message, so the peer is listed by its address alone.
    b.send(QStringLiteral("<mos><mosID>studio.test</mosID><messageID>1</messageID><heartbeat/></mos>"));
    QCOMPARE(b.replies(1).size(), 1);
    QCOMPARE(m_mos->peers(), QStringList{"127.0.0.1"});
    a.send(ro("NCS1", "<heartbeat/>"));
    QCOMPARE(a.replies(1).size(), 1);
    QStringList peers = m_mos->peers();
    // Sorted because the order in which connections are listed is not what this test is about.
    peers.sort();
    QCOMPARE(peers, (QStringList{"127.0.0.1", "127.0.0.1 (NCS1)"}));
    QStringList details;
    for (const MosServer::LogEntry &e : m_mos->log())
        if (e.what == QLatin1String("connect"))
            details << e.detail;
    details.sort();
    // Each port writes its own words into the entry for a connection, here one of either.
    QCOMPARE(details, (QStringList{"Lower port", "Running-order port"}));
    QSignalSpy activity(m_mos.get(), &MosServer::activity);
    b.socket().disconnectFromHost();
    // When a peer leaves, only its own line goes; the other from the same address stays.
    QTRY_COMPARE(m_mos->peers(), QStringList{"127.0.0.1 (NCS1)"});
    QTRY_VERIFY(activity.size() >= 1);
    m_mos->stop();
    QVERIFY(m_mos->peers().isEmpty());
    // Stopping also closes the connections that are open, not just the listening ports.
    QTRY_COMPARE(a.socket().state(), QAbstractSocket::UnconnectedState);
}

void TestMosServer::heartbeatBesideSilentHolders_data()
{
    QTest::addColumn<int>("holders"); // one from each address
    QTest::addColumn<int>("port");    // 0 lower, 1 the running-order port
    QTest::newRow("64 from 64 on the lower port") << 64 << 0;
    QTest::newRow("256 from 256 on the lower port") << 256 << 0;
    QTest::newRow("64 from 64 on the running-order port") << 64 << 1;
}

// Silent connections that connect again at once when closed, more than the
// places of a port, from as many addresses: a newsroom system connecting
// again and again gets its heartbeat answered (nine times in ten at the
// least), the silent are neither listed nor logged, and the views are told
// of activity a few times a second at most.
void TestMosServer::heartbeatBesideSilentHolders()
{
    QFETCH(int, holders);
    QFETCH(int, port);
    const int lower = testsupport::freeMosPortPair();
    QVERIFY(m_mos->start(QString(), lower, nullptr));
    QSignalSpy activity(m_mos.get(), &MosServer::activity);
    QElapsedTimer since;
    since.start();
    // Static, so that the value lasts from one row to the next: 40, then 42, then 44.
    static quint8 group = 40; // each row's holders from addresses of their own
    testsupport::SilentHolders storm(quint16(lower + port), group, holders, holders, true);
    group = quint8(group + 2);
    // The tries begin only when as many connections have been made as there are holders, so the
    // first one already meets a crowd.
    QTRY_VERIFY(storm.connections() >= holders);
    constexpr int kTries = 10;
    int answered = 0;
    for (int i = 0; i < kTries; ++i) {
        // A new connection for each try, so it has to get a place every time and cannot live on
        // the first one.
        MosPeer ncs;
        if (ncs.connectTo(lower + port)) {
            ncs.send(ro("NCS1", "<heartbeat/>"));
            // At most one reply is asked for, so this adds 0 or 1. A peer that cannot connect
            // counts as unanswered.
            answered += ncs.replies(1, 3000).size();
        }
        QTest::qWait(1000); // the holders connect again meanwhile
    }
    const int made = storm.connections();
    storm.stop();
    qInfo() << answered << "of" << kTries << "heartbeats answered beside" << made << "holder connections";
    // With 10 tries one may fail: 10 less 10 / 10 is 9.
    QVERIFY(answered >= kTries - kTries / 10);
    int connects = 0;
    for (const MosServer::LogEntry &e : m_mos->log())
        connects += e.what == QLatin1String("connect") ? 1 : 0;
    // Only a connection that has sent a message is logged, so there can be no more entries than
    // tries, however many times the silent ones came.
    QVERIFY2(connects <= kTries, qPrintable(QString::number(connects)));
    // One signal for each interval that has passed, and two to spare for the ends of the measured
    // time.
    QVERIFY2(activity.size() <= since.elapsed() / MosServer::kActivityMs + 2,
             qPrintable(QString::number(activity.size())));
}

void TestMosServer::nesting_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("read");
    // A heartbeat holding elements down to the given depth, the root being 1.
    const auto nested = [](int depth) -> QString {
        // The root and the heartbeat are the first two levels. For the limit of 64 that leaves 62
        // elements inside.
        const int inner = depth - 2;
        return "<mos><ncsID>N</ncsID><heartbeat>" + QString(QStringLiteral("<a>")).repeated(inner)
            + QString(QStringLiteral("</a>")).repeated(inner) + "</heartbeat></mos>";
    };
    QTest::newRow("at the limit") << nested(kMaxMosDepth) << true;
    QTest::newRow("one deeper") << nested(kMaxMosDepth + 1) << false;
    // Some 4.2 MB, under the connection's cap, with no message element at all.
    QTest::newRow("600,000 levels") << QString("<mos><ncsID>N</ncsID>" + QString(QStringLiteral("<a>")).repeated(600000)
                                               + QString(QStringLiteral("</a>")).repeated(600000) + "</mos>")
                                    << false;
}

void TestMosServer::nesting()
{
    QFETCH(QString, message);
    QFETCH(bool, read);
    // Makes sure that a refusal comes from the depth and not from the size. The text is plain
    // ASCII, so its characters are as many as its bytes.
    QVERIFY(message.size() <= MosServer::kMaxBuffered);
    const int port = testsupport::freeMosPortPair();
    QVERIFY(m_mos->start(QString(), port, nullptr));
    MosPeer peer;
    QVERIFY(peer.connectTo(port));
    // Proven first: a deep tree is more than a first message may be.
    peer.send(ro("NCS1", "<heartbeat/>"));
    QCOMPARE(peer.replies(1).size(), 1);
    QCOMPARE(m_mos->peers().size(), 1);
    peer.send(message);
    if (read) {
        const QList<QByteArray> got = peer.replies(1, 10000);
        QCOMPARE(got.size(), 1);
        // Only the start is compared; the elements inside the heartbeat do not show in the reply.
        QVERIFY(bodyOf(QString::fromUtf8(got.first())).startsWith(QLatin1String("<heartbeat><time>")));
    } else {
        // Refused with the reason, unread.
        const QList<QByteArray> got = peer.replies(1, 20000);
        QCOMPARE(got.size(), 1);
        QCOMPARE(bodyOf(QString::fromUtf8(got.first())),
                 QStringLiteral("<mosAck><objID></objID><objRev>0</objRev><status>NACK</status><statusDescription>"
                                "Elements nested deeper than 64</statusDescription></mosAck>"));
        // Refused while being read, so there is no message name to log, as with other unreadable
        // messages.
        QCOMPARE(m_mos->log().first().what, QStringLiteral("?"));
        QCOMPARE(m_mos->log().first().detail,
                 QStringLiteral("A message that could not be read: Elements nested deeper than 64"));
        QCOMPARE(m_mos->log().first().ok, false);
    }
    // The connection goes on: the next message is answered, and nothing else was.
    peer.send(ro("NCS1", "<roReq><roID>7</roID></roReq>"));
    const QList<QByteArray> next = peer.replies(1, 10000);
    QCOMPARE(next.size(), 1);
    QCOMPARE(bodyOf(QString::fromUtf8(next.first())), ack("7", "OK"));
    QVERIFY(peer.pending().isEmpty());
}

void TestMosServer::deepTreeFreed()
{
    // Far deeper than any parse makes, to show that walking and freeing a
    // tree never recurse: 300,000 levels, a word at the bottom.
    constexpr int kLevels = 300000;
    // On the heap, so that the test can free it at a point of its own choosing further down.
    auto root = std::make_unique<MosElement>();
    root->name = QStringLiteral("mos");
    MosElement *at = root.get();
    for (int i = 0; i < kLevels; ++i) {
        at->children.append(MosElement());
        // Each list gets a single element, so the pointer to it is not moved by a later append.
        at = &at->children.last();
        at->name = QStringLiteral("a");
    }
    MosElement word;
    word.name = QStringLiteral("#text");
    word.value = QStringLiteral("deep");
    at->children.append(word);
    // The text is gathered from all levels below, so this call has to go the whole way down.
    QCOMPARE(root->text(), QStringLiteral("deep"));
    {
        // A copy shares the children; dropping it leaves the original whole.
        const MosElement copy = *root;
        QCOMPARE(copy.children.size(), 1);
    }
    QCOMPARE(root->text(), QStringLiteral("deep"));
    // The tree now belongs to the new element. Freeing the old root in the next line must leave it
    // untouched, as the text read after it shows.
    MosElement moved = std::move(*root);
    root.reset();
    QCOMPARE(moved.text(), QStringLiteral("deep"));
    // Here the last owner lets go and all 300,000 levels are freed at once. One nested call for
    // each level could run out of stack.
    moved = MosElement();
    QVERIFY(moved.children.isEmpty());
}

// Gives the tests a QCoreApplication, which the sockets and timers need for their events, without
// asking for a display.
QTEST_GUILESS_MAIN(TestMosServer)
#include "tst_mosserver.moc"
