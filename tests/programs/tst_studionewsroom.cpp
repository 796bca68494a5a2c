// The newsroom's MOS link in the real studio program, run unattended: a
// newsroom system of the tests' own speaks to both ports and its running
// order is stored, also when the studio is stopped at once; a port taken by
// another program is logged and leaves nothing listening.
#include "studio/app/database.h"
#include "tests/support/mospeer.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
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

QString eventLog(const testsupport::TempDataDir &home)
{
    QFile f(QDir(home.subdir(QStringLiteral("data")))
                .filePath(QStringLiteral("logs/events-%1.log").arg(QDate::currentDate().toString(Qt::ISODate))));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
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
    if (!studio.waitForFinished(30000) || studio.exitStatus() != QProcess::NormalExit || studio.exitCode() != 0)
        return {};
    Database db;
    if (!db.open(home.subdir(QStringLiteral("data")), nullptr))
        return {};
    return QJsonDocument::fromJson(db.setting(QStringLiteral("news/data")).toByteArray()).object();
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
    QTRY_VERIFY_WITH_TIMEOUT(connects(port), 30000);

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
    QTRY_VERIFY_WITH_TIMEOUT(connects(port + 1), 30000);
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
    QTRY_VERIFY_WITH_TIMEOUT(eventLog(home).contains(QStringLiteral("The MOS ports could not be opened: ")), 30000);
    QVERIFY(!connects(port));
    QTcpServer lower;
    QVERIFY(lower.listen(QHostAddress::Any, quint16(port))); // the studio holds nothing
    studio.terminate();
    QVERIFY(studio.waitForFinished(30000));
    QStringList lines;
    for (const QString &line : eventLog(home).split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("MOS ports")))
            lines << line;
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("  ERROR    newsroom     The MOS ports could not be opened: ")),
             qPrintable(lines.first()));
}

QTEST_GUILESS_MAIN(TestStudioNewsroom)
#include "tst_studionewsroom.moc"
