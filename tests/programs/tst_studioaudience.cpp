// The studio program's audience item over Program, run unattended on a red
// scene: a poll opened and put on air by the command line, voted on through
// the audience page, read back from the recording.
#include "studio/app/database.h"
#include "tests/support/audiencehome.h"
#include "tests/support/freeport.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/oneanswerserver.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// One request to the audience page on the port, from the given local address; the whole answer.
QByteArray askFrom(quint16 port, const QString &address, const QByteArray &request)
{
    QTcpSocket socket;
    if (!socket.bind(QHostAddress(address)))
        return {};
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return {};
    socket.write(request);
    QByteArray answer;
    while (socket.waitForReadyRead(3000))
        answer += socket.readAll();
    return answer;
}

// One vote through the audience page, with the token the page gave that address.
bool voteFrom(quint16 port, const QString &address, int option)
{
    const QByteArray page =
        askFrom(port, address, "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n");
    const qsizetype at = page.indexOf("data-token=\"") + 12;
    if (at < 12)
        return false;
    const QByteArray body = "option=" + QByteArray::number(option) + "&token=" + page.mid(at, page.indexOf('"', at) - at);
    return askFrom(port, address,
                   "POST /vote HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                       + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body)
        .startsWith("HTTP/1.1 200 OK");
}

// curl's output and, on its last line, the status of the answer.
QByteArray curl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("curl"), QStringList{QStringLiteral("-s"), QStringLiteral("-w"), QStringLiteral("\n%{http_code}")} + args);
    p.waitForFinished(20000);
    return p.readAllStandardOutput();
}

QByteArray statusOf(const QByteArray &output)
{
    return output.mid(output.lastIndexOf('\n') + 1);
}

bool near(const QColor &a, const QColor &b)
{
    return testsupport::colorsNear(a, b, 24);
}

} // namespace

class TestStudioAudience : public QObject
{
    Q_OBJECT
private slots:
    void pollOnAirWithPageVotes();
    void unreadableCommentsAreRefused();
    void badStepsAreTold();
    void refreshStepFetchesAgain_data();
    void refreshStepFetchesAgain();
};

void TestStudioAudience::pollOnAirWithPageVotes()
{
    testsupport::TempDataDir home;
    const quint16 port = testsupport::redSceneWithAudiencePage(home);
    QVERIFY(port > 0);
    const QString folder = home.subdir(QStringLiteral("rec"));
    QProcess studio;
    studio.setProcessEnvironment(testsupport::programEnvironment(home));
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                 {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--test-record"),
                  QStringLiteral("program"), QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                  QStringLiteral("0"), QStringLiteral("--quit-after"), QStringLiteral("6"),
                  QStringLiteral("--audience-test"), QStringLiteral("poll=Which one?|A|B|C@0;air=poll@300")});
    QVERIFY(studio.waitForStarted(10000));
    // The page starts with the poll on air; one vote each from two addresses.
    QVERIFY(QTest::qWaitFor(
        [port] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(200);
        },
        20000));
    QVERIFY(voteFrom(port, QStringLiteral("127.0.0.1"), 1));
    QVERIFY(voteFrom(port, QStringLiteral("127.0.0.2"), 0));
    QVERIFY(studio.waitForFinished(60000));
    QCOMPARE(studio.exitCode(), 0);

    const QStringList files = QDir(folder).entryList(QDir::Files);
    QVERIFY(!files.isEmpty());
    const QString frame = home.filePath(QStringLiteral("frame.png"));
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-sseof"),
                                        QStringLiteral("-0.5"), QStringLiteral("-i"), QDir(folder).filePath(files.first()),
                                        QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-y"), frame});
    QVERIFY(ff.waitForFinished(30000));
    const QImage picture(frame);
    QCOMPARE(picture.size(), QSize(1920, 1080));
    // The panel spans x 800 to 1800 (the page runs, so the code is shown).
    QVERIFY(near(picture.pixelColor(790, 540), Qt::red));
    QVERIFY(!near(picture.pixelColor(810, 540), Qt::red));
    QVERIFY(!near(picture.pixelColor(1790, 540), Qt::red));
    QVERIFY(near(picture.pixelColor(1810, 540), Qt::red));
    // The second option's bar (y 558 to 586, x 840 to 1480) is half filled.
    const QColor accent(245, 166, 35);
    QVERIFY2(near(picture.pixelColor(1000, 572), accent), qPrintable(picture.pixelColor(1000, 572).name()));
    QVERIFY2(!near(picture.pixelColor(1300, 572), accent), qPrintable(picture.pixelColor(1300, 572).name()));

    // The code reads back as the page address the studio logged.
    QString logged;
    for (QDirIterator it(home.path(), {QStringLiteral("events-*.log")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile log(it.next());
        if (log.open(QIODevice::ReadOnly)) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("Audience page at (\\S+)")).match(QString::fromUtf8(log.readAll()));
            if (m.hasMatch())
                logged = m.captured(1);
        }
    }
    QVERIFY2(logged.endsWith(QStringLiteral(":%1/").arg(port)), qPrintable(logged));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), frame});
    QVERIFY(zbar.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), logged);
}

void TestStudioAudience::unreadableCommentsAreRefused()
{
    testsupport::TempDataDir home;
    const quint16 port = testsupport::redSceneWithAudiencePage(home);
    QVERIFY(port > 0);
    QProcess studio;
    studio.setProcessEnvironment(testsupport::programEnvironment(home));
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                 {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--quit-after"),
                  QStringLiteral("15"), QStringLiteral("--audience-test"), QStringLiteral("poll=Q|A|B@0;air=poll@300")});
    QVERIFY(studio.waitForStarted(10000));
    QVERIFY(QTest::qWaitFor(
        [port] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(200);
        },
        20000));
    const QString comment = QStringLiteral("http://127.0.0.1:%1/comment").arg(port);
    const QString body = QStringLiteral("name=Eve&text=smuggled");
    // A length that is no number in range, and a chunked body, as an HTTP client sends them.
    QCOMPARE(statusOf(curl({QStringLiteral("-H"), QStringLiteral("Content-Length: 99999999999999999999"),
                            QStringLiteral("--data-binary"), body, comment})),
             QByteArray("400"));
    QCOMPARE(statusOf(curl({QStringLiteral("-H"), QStringLiteral("Transfer-Encoding: chunked"),
                            QStringLiteral("--data-binary"), body, comment})),
             QByteArray("411"));
    // None was taken as a comment, nor used up the address's turn.
    QCOMPARE(statusOf(curl({QStringLiteral("--data-binary"), QStringLiteral("name=Ann&text=welcome"), comment})),
             QByteArray("200"));
    const QByteArray chat = curl({QStringLiteral("http://127.0.0.1:%1/chat.json").arg(port)});
    QVERIFY2(chat.contains("welcome") && !chat.contains("smuggled"), chat.constData());
    QVERIFY(studio.waitForFinished(60000));
    QCOMPARE(studio.exitCode(), 0);
}

void TestStudioAudience::badStepsAreTold()
{
    testsupport::TempDataDir home;
    const auto r = testsupport::runProgram(QStringLiteral("Tremola"),
                                           {QStringLiteral("--audience-test"), QStringLiteral("dance@5"),
                                            QStringLiteral("--quit-after"), QStringLiteral("1")},
                                           home, 60000);
    // Told on the error output; the run goes on, as for a bad take.
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.contains(QStringLiteral("Not an audience step: dance@5")), qPrintable(r.err));
}

void TestStudioAudience::refreshStepFetchesAgain_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("fetches");
    QTest::newRow("no step") << "zero@4000" << 1;
    QTest::newRow("refresh the source") << "refresh=0@4000" << 2;
    QTest::newRow("no such source") << "refresh=3@4000" << 1;
}

void TestStudioAudience::refreshStepFetchesAgain()
{
    QFETCH(QString, script);
    QFETCH(int, fetches);
    testsupport::OneAnswerServer feed("application/rss+xml",
                                      "<rss><channel><item><title>One</title></item></channel></rss>");
    QVERIFY(feed.isListening());
    testsupport::TempDataDir home;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        // Fetched once at the start; the next automatic fetch is a day away.
        const QJsonArray sources{
            QJsonObject{{"name", "Feed"},
                        {"kind", 0},
                        {"address", QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(feed.serverPort())},
                        {"refresh", 86400}}};
        db.setSetting(QStringLiteral("data/sources"),
                      QString::fromUtf8(QJsonDocument(sources).toJson(QJsonDocument::Compact)));
    }
    QProcess studio;
    studio.setProcessEnvironment(testsupport::programEnvironment(home));
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                 {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--quit-after"),
                  QStringLiteral("7"), QStringLiteral("--audience-test"), script});
    QVERIFY(studio.waitForStarted(10000));
    // The server runs on this thread: the wait keeps the event loop going.
    QVERIFY(QTest::qWaitFor([&] { return studio.state() == QProcess::NotRunning; }, 60000));
    QCOMPARE(studio.exitCode(), 0);
    QCOMPARE(feed.requests, fetches);
}

QTEST_MAIN(TestStudioAudience)
#include "tst_studioaudience.moc"
