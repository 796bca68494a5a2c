/*
 * Sends captions from a hub over real HTTP to a local peer process, then reads back the requests
 * the peer took. One peer serves the whole run and hands out each request once, so what a test
 * leaves unread shows up in the next reading. Posting is asynchronous: the tests wait for the
 * hub's YouTube status before they look at the requests.
 */
#include "studio/captions/captionhub.h"

#include "tests/studio/captions/captionpeer.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTest>

class TestCaptionDelivery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip here skips the whole run, so a machine where the peer cannot start reports no
        // failures.
        if (!m_peer.running())
            QSKIP("the captions' peers did not start");
    }

    void posts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("no query") << "/yt/ok"
                                  << "/yt/ok?seq=1"
                                  << "/yt/ok?seq=2";
        // An address that already has a query gets the sequence number after "&" instead of "?".
        QTest::newRow("a query") << "/yt/ok?cid=stream-key"
                                 << "/yt/ok?cid=stream-key&seq=1"
                                 << "/yt/ok?cid=stream-key&seq=2";
    }
    void posts()
    {
        QFETCH(QString, address);
        QFETCH(QString, first);
        QFETCH(QString, second);
        CaptionHub hub(nullptr, nullptr);
        // The spaces around the address must be trimmed, or the paths compared below would not
        // match.
        hub.editSettings().youTube = QStringLiteral("  ") + m_peer.url(address) + QStringLiteral(" ");
        hub.editSettings().youTubeTrack = 1;
        hub.setYouTubeOn(true);
        hub.addTrackLine(1, QStringLiteral("first caption"));
        hub.addTrackLine(1, QStringLiteral("first caption")); // the same text posts once
        // A generation above the hub's current one is not older than the track's text, so the
        // change is accepted.
        hub.setTrackText(1, QStringLiteral("two\nlines"), hub.generation() + 1);
        hub.clearAir(); // an empty text posts nothing
        hub.addLine(QStringLiteral("spoken, not the YouTube track"));
        QVERIFY(waitUntil([&] { return hub.youTubeStatus() == QLatin1String("Sending"); }));
        // "Sending" may already show after the first answer; the wait gives the second post time
        // to arrive.
        QTest::qWait(200);
        // Posts are not queued behind each other: they may arrive in either order.
        QJsonArray taken = m_peer.requests();
        QCOMPARE(taken.size(), 2);
        if (taken.at(0).toObject().value("path").toString() > taken.at(1).toObject().value("path").toString())
            taken = QJsonArray{taken.at(1), taken.at(0)};
        QCOMPARE(taken.at(0).toObject().value("path").toString(), first);
        QCOMPARE(taken.at(1).toObject().value("path").toString(), second);
        QCOMPARE(taken.at(0).toObject().value("headers").toObject().value("content-type").toString(),
                 QStringLiteral("text/plain; charset=utf-8"));
        const QStringList one = taken.at(0).toObject().value("body").toString().split('\n');
        // Splitting gives the time stamp, the caption and an empty rest after the final line
        // break.
        QCOMPARE(one.size(), 3);
        QDateTime stamp = QDateTime::fromString(one.at(0), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
        QVERIFY(stamp.isValid());
        // The stamp names no zone and is parsed as local time. This keeps its digits but reads
        // them as UTC; otherwise the difference would include the machine's offset.
        stamp.setTimeSpec(Qt::UTC);
        QVERIFY(qAbs(stamp.msecsTo(QDateTime::currentDateTimeUtc())) < 60000);
        QCOMPARE(one.at(1), QStringLiteral("first caption"));
        QCOMPARE(one.at(2), QString()); // the body ends with a line break
        QCOMPARE(taken.at(1).toObject().value("body").toString().section('\n', 1), QStringLiteral("two<br>lines\n"));
        // Numbering starts at 1, so after two posts the next number is 3.
        QCOMPARE(hub.youTubeSeq(), 3u);
    }

    // Covers both ways to be off: the switch off with a good address, and the switch on with a
    // blank one. Lines go to tracks 0 and 1.
    void offPostsNothing()
    {
        CaptionHub hub(nullptr, nullptr);
        hub.editSettings().youTube = m_peer.url(QStringLiteral("/yt/ok"));
        hub.addLine(QStringLiteral("hello"));
        hub.addTrackLine(1, QStringLiteral("hi"));
        hub.setYouTubeOn(true);
        hub.editSettings().youTube = QStringLiteral("   ");
        hub.addLine(QStringLiteral("no address"));
        // A post that is not made gives no signal to wait for, so a fixed time must do.
        QTest::qWait(300);
        QVERIFY(m_peer.requests().isEmpty());
        QVERIFY(hub.youTubeStatus().isEmpty());
        QCOMPARE(hub.youTubeSeq(), 1u);
    }

    // A refusal says what the server answered, never the address with its key.
    void refusedShowsNoSecret()
    {
        CaptionHub hub(nullptr, nullptr);
        hub.editSettings().youTube = m_peer.url(QStringLiteral("/yt/fail?cid=stream-secret"));
        hub.setYouTubeOn(true);
        hub.addLine(QStringLiteral("hello"));
        QVERIFY(waitUntil([&] { return !hub.youTubeStatus().isEmpty(); }));
        QCOMPARE(hub.youTubeStatus(), QStringLiteral("YouTube did not take it: HTTP 403 Forbidden"));
        QVERIFY(!hub.youTubeStatus().contains(QStringLiteral("secret")));
        hub.editSettings().youTube = QStringLiteral("http://127.0.0.1:9/cc?cid=stream-secret");
        hub.addLine(QStringLiteral("nobody listens"));
        // The earlier refusal is still shown, so the wait is for a different text, not for a
        // non-empty one.
        QVERIFY(waitUntil(
            [&] { return hub.youTubeStatus() != QLatin1String("YouTube did not take it: HTTP 403 Forbidden"); }));
        QVERIFY(hub.youTubeStatus().startsWith(QStringLiteral("YouTube did not take it: ")));
        QVERIFY(!hub.youTubeStatus().contains(QStringLiteral("secret")));
        QVERIFY(!hub.youTubeStatus().contains(QStringLiteral("127.0.0.1")));
        hub.editSettings().youTube = m_peer.url(QStringLiteral("/yt/ok"));
        hub.addLine(QStringLiteral("taken again"));
        // A post that succeeds replaces the failure text.
        QVERIFY(waitUntil([&] { return hub.youTubeStatus() == QLatin1String("Sending"); }));
        // Empties the peer's list, so these posts are not counted by a later reading.
        m_peer.requests();
    }

private:
    CaptionPeer m_peer;
};

QTEST_GUILESS_MAIN(TestCaptionDelivery)
#include "tst_captiondelivery.moc"
