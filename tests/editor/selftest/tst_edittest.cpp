/*
 * Calls the edit self-test in-process and reads the lines it prints to stdout: 19 checks, then a
 * summary. One test wants them all to pass, twice over. The other hands in a function that damages
 * the project under test, then expects particular checks to fail and the summary to count them.
 */
#include "editor/model/project.h"
#include "editor/selftest/edittest.h"
#include "tests/support/streamcapture.h"

#include <QtTest>

using editor::Project;

class TstEditTest : public QObject
{
    Q_OBJECT
private slots:
    void everyCheckHolds();
    void aBrokenNeighbourIsCounted_data();
    void aBrokenNeighbourIsCounted();
};

namespace {

// An empty adjust leaves the project as the self-test builds it. Empty lines are dropped, so
// indices into the result count printed lines only.
QStringList runChecks(const std::function<void(Project &)> &adjust, int *code)
{
    testsupport::StreamCapture out(stdout);
    *code = editor::editTest(adjust);
    return QString::fromUtf8(out.take()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

void TstEditTest::everyCheckHolds()
{
    int code = -1;
    const QStringList lines = runChecks({}, &code);
    QCOMPARE(lines.size(), 20);
    for (int i = 0; i < 19; ++i)
        QVERIFY2(lines[i].startsWith(QLatin1String("ok   ")), qPrintable(lines[i]));
    QCOMPARE(lines[12], QStringLiteral("ok   J-cut: the second shot's sound starts 10 frames before its picture (-10)"));
    QCOMPARE(lines[13], QStringLiteral("ok   L-cut: the first shot's sound runs 10 frames under the next picture (10)"));
    // The reader's message is empty when the read succeeds.
    QCOMPARE(lines[18], QStringLiteral("ok   track groups are saved "));
    QCOMPARE(lines.last(), QStringLiteral("edit: all ok"));
    QCOMPARE(code, 0);
    // A second run on fresh copies says the same.
    int again = -1;
    QCOMPARE(runChecks({}, &again), lines);
}

void TstEditTest::aBrokenNeighbourIsCounted_data()
{
    QTest::addColumn<bool>("unlink"); // else the picture is placed a frame late
    QTest::addColumn<QList<int>>("failedChecks");
    // Check numbers start at 1 while lines start at 0: check 13 is lines[12], the J-cut.
    QTest::newRow("second picture a frame late") << false << QList<int>{1, 11, 12};
    QTest::newRow("second picture without its sound") << true << QList<int>{1, 13, 15};
}

void TstEditTest::aBrokenNeighbourIsCounted()
{
    QFETCH(bool, unlink);
    QFETCH(QList<int>, failedChecks);
    int code = -1;
    const QStringList lines = runChecks(
        [unlink](Project &p) {
            // The second picture is placed before its sound, so it has the lower id.
            editor::Clip *picture = nullptr;
            for (editor::Clip &c : p.clips) {
                if (c.start == 100 && (!picture || c.id < picture->id))
                    picture = &c;
            }
            // Inside the lambda a failed QVERIFY returns from the lambda alone; the self-test
            // still runs on.
            QVERIFY(picture);
            if (unlink) {
                picture->link = 0;
                return;
            }
            // Start and in move together, so each remaining frame keeps its place, and the shorter
            // length keeps the end where it was.
            picture->start += 1;
            picture->length -= 1;
            picture->in += 1;
        },
        &code);
    QCOMPARE(code, 1);
    QCOMPARE(lines.size(), 20);
    QList<int> failed;
    for (int i = 0; i < 19; ++i) {
        if (lines[i].startsWith(QLatin1String("FAIL ")))
            failed << i + 1;
    }
    QVERIFY2(!failed.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
    // Further checks may fail too; the listed ones are the least that must.
    for (int check : failedChecks)
        QVERIFY2(failed.contains(check), qPrintable(QStringLiteral("check %1 did not fail").arg(check)));
    QCOMPARE(lines.last(), QStringLiteral("edit: %1 failed").arg(failed.size()));
}

QTEST_GUILESS_MAIN(TstEditTest)
#include "tst_edittest.moc"
