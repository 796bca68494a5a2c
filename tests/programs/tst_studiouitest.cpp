// The studio program driven by its timed window commands: the pictures and
// reports it writes, a quit that comes while a command waits in a modal box
// ends the program cleanly, and the notes of what is new wait for the switch
// that tells a scripted run to expect them.
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class TestStudioUiTest : public QObject
{
    Q_OBJECT
private slots:
    void writesItsFilesAndQuitsFromAModalBox();
    void whatsNewWaitsForItsSwitch_data();
    void whatsNewWaitsForItsSwitch();
};

void TestStudioUiTest::writesItsFilesAndQuitsFromAModalBox()
{
    testsupport::TempDataDir home;
    const QString main = home.filePath(QStringLiteral("main.png"));
    const QString shot = home.filePath(QStringLiteral("shot.png"));
    const QString places = home.filePath(QStringLiteral("places.txt"));
    const QString late = home.filePath(QStringLiteral("late.png"));
    const QStringList commands{
        QStringLiteral("vlayout=3@200"),
        QStringLiteral("mainpic=") + main + QStringLiteral("@600"),
        QStringLiteral("winshot=") + shot + QStringLiteral("@700"),
        QStringLiteral("place=rundown,window@800"),
        QStringLiteral("placesreport=") + places + QStringLiteral("@900"),
        QStringLiteral("asktest@1000"),
        QStringLiteral("quit@2000"),
        QStringLiteral("mainpic=") + late + QStringLiteral("@-1"),
    };
    const auto run = testsupport::runProgram(
        QStringLiteral("Tremola"), {QStringLiteral("--ui-test"), commands.join(QLatin1Char(';'))}, home, 60000);
    QVERIFY2(run.code == 0, qPrintable(QStringLiteral("code %1: %2").arg(run.code).arg(run.err)));

    QVERIFY(!QImage(main).isNull());
    QVERIFY(!QImage(shot).isNull());
    QVERIFY(QFile::exists(shot + QStringLiteral(".txt")));
    QVERIFY(!QFile::exists(late)); // a negative delay never runs
    QFile report(places);
    QVERIFY(report.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("rundown place=1 frame=1")), qPrintable(lines.join('\n')));
    QVERIFY2(lines.contains(QStringLiteral("saved={\"rundown\":\"window\"}")), qPrintable(lines.join('\n')));
}

void TestStudioUiTest::whatsNewWaitsForItsSwitch_data()
{
    QTest::addColumn<bool>("armed");
    QTest::newRow("scripted") << false;
    QTest::newRow("scripted and told to expect the notes") << true;
}

void TestStudioUiTest::whatsNewWaitsForItsSwitch()
{
    QFETCH(bool, armed);
    testsupport::TempDataDir home;
    const QString state = home.filePath(QStringLiteral("state.txt"));
    // The start-up asks for the notes 5 s after the window is made.
    const QString commands = QStringLiteral("whatsnewstate=%1@6500;quit@7000").arg(state);
    QProcessEnvironment env = testsupport::programEnvironment(home);
    if (armed)
        env.insert(QStringLiteral("JORV_TEST_WHATSNEW"), QStringLiteral("1"));
    QProcess p;
    p.setProcessEnvironment(env);
    const auto run = testsupport::runToEnd(
        p, QStringLiteral(JORV_BIN_DIR "/Tremola"),
        {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--ui-test"), commands},
        60000);
    QVERIFY2(run.code == 0, qPrintable(QStringLiteral("code %1: %2").arg(run.code).arg(run.err)));
    QFile report(state);
    QVERIFY(report.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join('\n')));
    QCOMPARE(lines[2] == QLatin1String("whatsnew none"), !armed);
}

QTEST_MAIN(TestStudioUiTest)
#include "tst_studiouitest.moc"
