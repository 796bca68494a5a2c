// The studio program with its record settings dialog opened by a timed
// window command: later commands close the dialog or quit from inside it,
// and the program ends cleanly.
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QTest>

class TestStudioUiTestRecording : public QObject
{
    Q_OBJECT
private slots:
    void endsCleanlyFromTheSettingsDialog_data();
    void endsCleanlyFromTheSettingsDialog();
};

void TestStudioUiTestRecording::endsCleanlyFromTheSettingsDialog_data()
{
    QTest::addColumn<QString>("commands");
    QTest::newRow("closed, then quit") << "recsettings@500;closeall@800;quit@1200";
    QTest::newRow("a tab, then quit from the dialog") << "recsettings@500;rectab=1@700;quit@1200";
}

void TestStudioUiTestRecording::endsCleanlyFromTheSettingsDialog()
{
    QFETCH(QString, commands);
    testsupport::TempDataDir home;
    const auto run = testsupport::runProgram(QStringLiteral("Tremola"), {QStringLiteral("--ui-test"), commands}, home,
                                             60000);
    QVERIFY2(run.code == 0, qPrintable(QStringLiteral("code %1: %2").arg(run.code).arg(run.err)));
}

QTEST_MAIN(TestStudioUiTestRecording)
#include "tst_studiouitestrecording.moc"
