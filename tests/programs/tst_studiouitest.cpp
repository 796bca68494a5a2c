// The studio program driven by its timed window commands: the pictures and
// reports it writes, and a quit that comes while a command waits in a modal
// box ends the program cleanly.
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QImage>
#include <QTest>

class TestStudioUiTest : public QObject
{
    Q_OBJECT
private slots:
    void writesItsFilesAndQuitsFromAModalBox();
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

QTEST_MAIN(TestStudioUiTest)
#include "tst_studiouitest.moc"
