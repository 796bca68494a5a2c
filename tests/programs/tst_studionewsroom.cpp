// The newsroom's MOS link in the real studio program, run unattended: a
// newsroom system of the tests' own speaks to both ports and its running
// order is stored, also when the studio is stopped at once; a port taken by
// another program is logged and leaves nothing listening; silent holders
// from many addresses keep neither the newsroom system nor the web remote out.
#include "studio/app/database.h"
#include "tests/support/freeport.h"
#include "tests/support/loadbound.h"
#include "tests/support/mospeer.h"
#include "tests/support/programrun.h"
#include "tests/support/silentholders.h"
#include "tests/support/tempdatadir.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using testsupport::MosPeer;

namespace {

void storeMos(const QString &folder, int port)
{
    Database db;
    QVERIFY(db.open(folder, nullptr));
    db.setSetting(QStringLiteral("news/data"),
                  QJsonDocument(QJsonObject{{"mosOn", true}, {"mosId", "studio.prog"}, {"mosPort", port}})
                      .toJson(QJsonDocument::Compact));
}

// Starts the real studio on the data folder under home, with more options after it.
void startStudio(QProcess &studio, const testsupport::TempDataDir &home, const QStringList &more = {})
{
    studio.setProcessEnvironment(testsupport::programEnvironment(home));
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                 QStringList{QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data"))} + more);
}

// Ends the studio as a signal does: the newsroom it stored, or an empty
// object when it did not end cleanly.
QJsonObject terminateAndRead(QProcess &studio, const testsupport::TempDataDir &home)
{
    studio.terminate();
    if (!studio.waitForFinished(testsupport::boundUnderLoad(30000)) || studio.exitStatus() != QProcess::NormalExit || studio.exitCode() != 0)
        return {};
    Database db;
    if (!db.open(home.subdir(QStringLiteral("data")), nullptr))
        return {};
    return QJsonDocument::fromJson(db.setting(QStringLiteral("news/data")).toByteArray()).object();
}

void storeRemote(const QString &folder, int port)
{
    Database db;
    QVERIFY(db.open(folder, nullptr));
    db.setSetting(QStringLiteral("control/remote"),
                  QJsonDocument(QJsonObject{{"enabled", true}, {"port", port}}).toJson(QJsonDocument::Compact));
}

// The web remote's page, when it comes whole within the time.
bool remotePageWithin(int port, int ms)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!s.waitForConnected(ms))
        return false;
    s.write("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nConnection: close\r\n\r\n");
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !got.contains("</html>")) {
        s.waitForReadyRead(int(std::max<qint64>(1, ms - t.elapsed())));
        got += s.readAll();
    }
    return got.startsWith("HTTP/1.1 200") && got.contains("</html>");
}

bool connects(int port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(port));
    return s.waitForConnected(500);
}

} // namespace

class TestStudioNewsroom : public QObject
{
    Q_OBJECT
private slots:
    void answersOnBothPorts();
    void storedWhenStoppedAtOnce();
    void takenUpperPort();
    void silentHoldersKeepNobodyOut_data();
    void silentHoldersKeepNobodyOut();
};

void TestStudioNewsroom::answersOnBothPorts()
{
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    const int port = testsupport::freeMosPortPair();
    QVERIFY(port > 0);
    storeMos(data, port);
    QProcess studio;
    startStudio(studio, home, {QStringLiteral("--quit-after"), QStringLiteral("60")});
    QVERIFY(studio.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(connects(port), testsupport::boundUnderLoad(30000));

    MosPeer lower;
    QVERIFY(lower.connectTo(port));
    lower.send(MosPeer::message(QStringLiteral("NCS1"), QStringLiteral("<heartbeat/>")));
    const QList<QByteArray> beat = lower.replies(1, 10000);
    QCOMPARE(beat.size(), 1);
    QVERIFY2(beat.first().startsWith("<mos><mosID>studio.prog</mosID><ncsID>NCS1</ncsID><messageID>1</messageID>"
                                     "<heartbeat><time>"),
             beat.first().constData());

    MosPeer upper{MosPeer::Encoding::Utf16BE};
    QVERIFY(upper.connectTo(port + 1));
    upper.write(upper.bom());
    upper.send(MosPeer::message(QStringLiteral("NCS1"),
                                QStringLiteral("<roCreate><roID>42</roID><roSlug>Evening News</roSlug><story><storyID>"
                                               "s1</storyID><storySlug>Fire</storySlug></story></roCreate>")),
               64);
    const QList<QByteArray> ack = upper.replies(1, 10000);
    QCOMPARE(ack.size(), 1);
    QCOMPARE(ack.first(),
             upper.encoded(QStringLiteral(
                 "<mos><mosID>studio.prog</mosID><ncsID>NCS1</ncsID><messageID>2</messageID><roAck><roID>42"
                 "</roID><roStatus>OK</roStatus></roAck></mos>")));
    QTest::qWait(1500); // past the newsroom's save delay
    const QJsonObject stored = terminateAndRead(studio, home);
    const QJsonArray rundowns = stored.value("rundowns").toArray();
    QCOMPARE(rundowns.size(), 1);
    QCOMPARE(rundowns.first()["mos"].toString(), QStringLiteral("NCS1/42"));
    QCOMPARE(rundowns.first()["name"].toString(), QStringLiteral("Evening News"));
    QCOMPARE(rundowns.first()["stories"][0]["slug"].toString(), QStringLiteral("Fire"));
    QVERIFY(stored.value("mosOn").toBool());
}

void TestStudioNewsroom::storedWhenStoppedAtOnce()
{
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    const int port = testsupport::freeMosPortPair();
    QVERIFY(port > 0);
    storeMos(data, port);
    QProcess studio;
    startStudio(studio, home);
    QVERIFY(studio.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(connects(port + 1), testsupport::boundUnderLoad(30000));
    MosPeer upper{MosPeer::Encoding::Utf16BE};
    QVERIFY(upper.connectTo(port + 1));
    upper.write(upper.bom());
    upper.send(MosPeer::message(QStringLiteral("NCS1"),
                                QStringLiteral("<roCreate><roID>7</roID><roSlug>Late News</roSlug><story><storyID>"
                                               "s1</storyID><storySlug>Storm</storySlug></story></roCreate>")));
    QCOMPARE(upper.replies(1, 10000).size(), 1);
    // Well within the newsroom's save delay.
    const QJsonObject stored = terminateAndRead(studio, home);
    const QJsonArray rundowns = stored.value("rundowns").toArray();
    QCOMPARE(rundowns.size(), 1);
    QCOMPARE(rundowns.first()["name"].toString(), QStringLiteral("Late News"));
    QCOMPARE(rundowns.first()["stories"][0]["slug"].toString(), QStringLiteral("Storm"));
}

void TestStudioNewsroom::takenUpperPort()
{
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    const int port = testsupport::freeMosPortPair();
    QVERIFY(port > 0);
    storeMos(data, port);
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::Any, quint16(port + 1)));
    QProcess studio;
    startStudio(studio, home, {QStringLiteral("--quit-after"), QStringLiteral("60")});
    QVERIFY(studio.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::studioEventLog(home).contains(QStringLiteral("The MOS ports could not be opened: ")), testsupport::boundUnderLoad(30000));
    QVERIFY(!connects(port));
    QTcpServer lower;
    QVERIFY(lower.listen(QHostAddress::Any, quint16(port))); // the studio holds nothing
    studio.terminate();
    QVERIFY(studio.waitForFinished(testsupport::boundUnderLoad(30000)));
    QStringList lines;
    for (const QString &line : testsupport::studioEventLog(home).split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("MOS ports")))
            lines << line;
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("  ERROR    newsroom     The MOS ports could not be opened: ")),
             qPrintable(lines.first()));
}

void TestStudioNewsroom::silentHoldersKeepNobodyOut_data()
{
    QTest::addColumn<int>("holders"); // one from each address
    QTest::newRow("64 from 64") << 64;
    QTest::newRow("256 from 256") << 256;
}

// Silent holders that connect again at once when closed, one from each of
// many addresses, on the MOS port of the real studio: a newsroom system
// connecting again and again gets its heartbeat answered nine times in ten
// at the least, and the web remote, whose page waits on the studio's main
// thread, serves it within a second throughout.
void TestStudioNewsroom::silentHoldersKeepNobodyOut()
{
    QFETCH(int, holders);
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    const int port = testsupport::freeMosPortPair();
    QVERIFY(port > 0);
    const int remote = testsupport::freeTcpPort();
    storeMos(data, port);
    storeRemote(data, remote);
    QProcess studio;
    startStudio(studio, home, {QStringLiteral("--quit-after"), QStringLiteral("120")});
    QVERIFY(studio.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(connects(port), testsupport::boundUnderLoad(30000));
    QTRY_VERIFY_WITH_TIMEOUT(remotePageWithin(remote, 1000), testsupport::boundUnderLoad(30000));
    static quint8 group = 60; // each row's holders from addresses of their own
    testsupport::SilentHolders storm(quint16(port), group, holders, holders, true);
    group = quint8(group + 2);
    QTRY_VERIFY_WITH_TIMEOUT(storm.connections() >= holders, 10000);
    constexpr int kTries = 10;
    int answered = 0;
    int pages = 0;
    for (int i = 0; i < kTries; ++i) {
        MosPeer ncs;
        if (ncs.connectTo(port)) {
            ncs.send(MosPeer::message(QStringLiteral("NCS1"), QStringLiteral("<heartbeat/>")));
            answered += ncs.replies(1, 3000).size();
        }
        pages += remotePageWithin(remote, 1000) ? 1 : 0;
        QTest::qWait(1000); // the holders connect again meanwhile
    }
    const int made = storm.connections();
    storm.stop();
    qInfo() << answered << "of" << kTries << "heartbeats answered and" << pages << "remote pages within 1 s beside"
            << made << "holder connections";
    studio.terminate();
    QVERIFY(studio.waitForFinished(testsupport::boundUnderLoad(30000)));
    QVERIFY(answered >= kTries - kTries / 10);
    QCOMPARE(pages, kTries);
}

QTEST_GUILESS_MAIN(TestStudioNewsroom)
#include "tst_studionewsroom.moc"
