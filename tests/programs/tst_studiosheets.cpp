// The studio program's "--fx-sheet" and "--transition-sheet": the sheet is
// written and the program quits at once; a file it cannot write is said.
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QImage>
#include <QTest>

class TestStudioSheets : public QObject
{
    Q_OBJECT
private slots:
    void sheetWrittenThenQuits_data();
    void sheetWrittenThenQuits();
};

void TestStudioSheets::sheetWrittenThenQuits_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("tileHeight"); // with its label and the gap under it
    QTest::newRow("scene looks") << "--fx-sheet" << 180 + 26 + 10;
    QTest::newRow("transition styles") << "--transition-sheet" << 135 + 26 + 10;
}

void TestStudioSheets::sheetWrittenThenQuits()
{
    QFETCH(QString, option);
    QFETCH(int, tileHeight);
    testsupport::TempDataDir home;
    const QString file = home.filePath(QStringLiteral("sheet.png"));
    testsupport::ProgramRun run = testsupport::runProgram(QStringLiteral("Tremola"), {option, file}, home, 120000);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QImage sheet(file);
    QVERIFY(!sheet.isNull());
    QVERIFY(sheet.height() > 2 * tileHeight); // more than two rows of tiles

    const QString nowhere = home.filePath(QStringLiteral("no/such/folder/sheet.png"));
    run = testsupport::runProgram(QStringLiteral("Tremola"), {option, nowhere}, home, 120000);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("Could not write %1").arg(nowhere)), qPrintable(run.err));
}

QTEST_MAIN(TestStudioSheets)
#include "tst_studiosheets.moc"
