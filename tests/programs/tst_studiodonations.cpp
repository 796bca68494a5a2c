// Donations through the real studio program: the two donation services are
// local TLS peers, the links are added by the audience run's steps, and the
// goal and the alerts are read back from the data folder and the recording.
#include "studio/app/database.h"
#include "studio/engine/gfx/gfxsections.h"
#include "tests/studio/audience/tlspeers.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

using namespace testpeers;

namespace {

constexpr int kDesign = 2000; // the first donation design
constexpr int kStayMs = 2000;
constexpr QSize kSmall(192, 108);
constexpr int kSampleFps = 10;

// A token of the given payload; the header and signature are not read.
QString token(const QByteArray &payload)
{
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.")
        + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + QStringLiteral(".c2lnbmF0dXJl");
}

// Sends the text, then a ping; the answer to the ping shows the text was read.
bool sendRead(WsPeer::Connection *c, const QByteArray &text)
{
    const qsizetype before = c->texts.size();
    c->sendText(text);
    c->sendText("2");
    return c->waitTexts(int(before) + 1) && c->texts.last() == "3";
}

// The peer's first connection once upgraded, however long ago it came; null when none comes.
WsPeer::Connection *firstConnection(WsPeer &peer)
{
    const auto upgraded = [&peer] { return !peer.connections.isEmpty() && !peer.connections.first()->head.isEmpty(); };
    return QTest::qWaitFor(upgraded, 30000) ? peer.connections.first().get() : nullptr;
}

// The recording sampled small at a steady rate: for each frame, how many of
// its pixels are far from the scene's red, and the frame itself.
struct Samples
{
    QList<int> away;
    QList<QImage> frames;
};

Samples sampled(const QString &file)
{
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"),
             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file, QStringLiteral("-vf"),
              QStringLiteral("fps=%1,scale=%2:%3").arg(kSampleFps).arg(kSmall.width()).arg(kSmall.height()),
              QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
              QStringLiteral("-")});
    ff.waitForFinished(60000);
    const QByteArray raw = ff.readAllStandardOutput();
    const qsizetype frameBytes = qsizetype(kSmall.width()) * kSmall.height() * 3;
    Samples out;
    for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        const QImage frame = QImage(reinterpret_cast<const uchar *>(raw.constData() + at), kSmall.width(),
                                    kSmall.height(), kSmall.width() * 3, QImage::Format_RGB888)
                                 .copy();
        int away = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (!testsupport::colorsNear(frame.pixelColor(x, y), Qt::red, 60))
                    ++away;
        out.away.append(away);
        out.frames.append(frame);
    }
    return out;
}

// The stretches of frames where something is drawn over the scene, as (first,
// last) frame; gaps shorter than minGap frames do not split a stretch.
QList<QPair<int, int>> stretchesOver(const QList<int> &away, int atLeast, int minGap)
{
    QList<QPair<int, int>> out;
    for (int i = 0; i < away.size(); ++i) {
        if (away[i] < atLeast)
            continue;
        if (!out.isEmpty() && i - out.last().second <= minGap)
            out.last().second = i;
        else
            out.append({i, i});
    }
    return out;
}

// How many pixels of two frames differ clearly.
int differing(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!testsupport::colorsNear(a.pixelColor(x, y), b.pixelColor(x, y), 40))
                ++n;
    return n;
}

} // namespace

class TestStudioDonations : public QObject
{
    Q_OBJECT
private slots:
    void donationsRaiseTheGoalAndGoOnAirInTurn();
};

void TestStudioDonations::donationsRaiseTheGoalAndGoOnAirInTurn()
{
    TestAuthority authority;
    QString why;
    const std::unique_ptr<WsPeer> labs = makeTrustedPeer<WsPeer>(authority, &why);
    QVERIFY2(labs, qPrintable(why));
    WsPeer elements(authority);
    QVERIFY(elements.start());

    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    {
        Database db;
        QVERIFY(db.open(data, nullptr));
        db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
        db.setSetting(QStringLiteral("output/height"), 1080);
        db.setSetting(QStringLiteral("audience/services"),
                      QStringLiteral(
                          "{\"streamlabs\":\"wss://127.0.0.1:%1\",\"streamelements\":\"wss://127.0.0.1:%2\"}")
                          .arg(labs->serverPort())
                          .arg(elements.serverPort()));
        // A short stay, so the four alerts fit in a short run.
        GfxItemStore items;
        items.item(kDesign).durationMs = kStayMs;
        db.setSetting(QStringLiteral("gfx/items"), items.toDocument());
        db.setSetting(QStringLiteral("donations/style"), kDesign);
    }
    const QString labsToken = token(R"({"iss":"someone"})");
    const QString elementsToken = token(R"({"channel":"c1"})");
    const QString folder = home.subdir(QStringLiteral("rec"));
    QProcess studio;
    studio.setProcessEnvironment(testsupport::programEnvironment(home));
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                 {QStringLiteral("--data-dir"), data, QStringLiteral("--test-record"), QStringLiteral("program"),
                  QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"), QStringLiteral("0"),
                  QStringLiteral("--quit-after"), QStringLiteral("26"), QStringLiteral("--audience-test"),
                  QStringLiteral("donation-link=%1@3000;donation-link=%2@3000;test-donation@12000")
                      .arg(labsToken, elementsToken)});
    QVERIFY(studio.waitForStarted(10000));

    // Streamlabs: the Socket.IO opening, then a $5 donation and 250 Bits.
    WsPeer::Connection *l = firstConnection(*labs);
    QVERIFY(l);
    QVERIFY2(l->head.contains(QByteArray(QByteArray("token=") + labsToken.toLatin1())), l->head.constData());
    l->sendText(R"(0{"sid":"s","pingInterval":25000})");
    l->sendText("40");
    QVERIFY(sendRead(l,
                     R"(42["event",{"type":"donation","message":[{"name":"Ann","amount":"5.00",)"
                     R"("formatted_amount":"$5.00","message":"hello"}]}])"));
    QVERIFY(sendRead(l, R"(42["event",{"type":"bits","message":[{"name":"Bob","amount":250}]}])"));
    // StreamElements: subscribed with its token, then a 10 EUR tip.
    WsPeer::Connection *e = firstConnection(elements);
    QVERIFY(e);
    QVERIFY(e->waitTexts(1));
    QCOMPARE(QJsonDocument::fromJson(e->texts.first()).object().value("data").toObject().value("token").toString(),
             elementsToken);
    e->sendText(R"({"type":"response","data":{"message":"ok"}})");
    e->sendText(R"({"type":"message","data":{"type":"tip","data":{"displayName":"Cy","username":"cy",)"
                R"("amount":10,"currency":"eur","message":"go"}}})");
    // The same $5 again within 15 s counts once.
    QVERIFY(sendRead(l,
                     R"(42["event",{"type":"donation","message":[{"name":"Ann","amount":"5.00",)"
                     R"("formatted_amount":"$5.00","message":"hello"}]}])"));

    QVERIFY(QTest::qWaitFor([&] { return studio.state() == QProcess::NotRunning; }, 90000));
    QCOMPARE(studio.exitStatus(), QProcess::NormalExit);
    QCOMPARE(studio.exitCode(), 0);

    // 5 + 2.50 + 10; the test donation is shown and not counted.
    {
        Database db;
        QVERIFY(db.open(data, nullptr));
        QCOMPARE(db.setting(QStringLiteral("donations/raised")).toDouble(), 17.5);
        const QJsonArray recent =
            QJsonDocument::fromJson(db.setting(QStringLiteral("donations/recent")).toString().toUtf8()).array();
        QCOMPARE(recent,
                 (QJsonArray{QJsonArray{"Test viewer", "$5"}, QJsonArray{"Cy", "10 EUR"}, QJsonArray{"Bob", "250 Bits"},
                             QJsonArray{"Ann", "$5.00"}}));
    }

    // Four alerts on Program one after the other, with the plain scene between them.
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QVERIFY(!files.isEmpty());
    const Samples s = sampled(QDir(folder).filePath(files.first()));
    QVERIFY2(s.away.size() > 15 * kSampleFps, qPrintable(QString::number(s.away.size())));
    const int atLeast = kSmall.width() * kSmall.height() / 200;
    const QList<QPair<int, int>> shown = stretchesOver(s.away, atLeast, 3);
    QString series;
    for (int n : s.away)
        series += QString::number(n) + QLatin1Char(' ');
    QVERIFY2(shown.size() == 4, qPrintable(series));
    // The links come 3 s in: the recording opens on the plain scene.
    QVERIFY2(shown.first().first >= kSampleFps, qPrintable(series));
    for (const auto &[first, last] : shown) {
        const int frames = last - first + 1;
        QVERIFY2(frames >= kStayMs * kSampleFps / 2000 && frames <= 2 * kStayMs * kSampleFps / 1000,
                 qPrintable(series));
    }
    // Each alert draws its own giver and amount: the settled frames differ.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            const QImage &a = s.frames[(shown[i].first + shown[i].second) / 2];
            const QImage &b = s.frames[(shown[j].first + shown[j].second) / 2];
            QVERIFY2(differing(a, b) > 0, qPrintable(QStringLiteral("alerts %1 and %2 look the same").arg(i).arg(j)));
        }
}

QTEST_MAIN(TestStudioDonations)
#include "tst_studiodonations.moc"
