/*
 * Checks the helper that runs a start function and then waits for the panel's finished signal or a
 * time limit. The tests emit that signal themselves, so its timing and outcome are under their
 * control, and a clock tells an answered wait from one that ran out.
 */
#include "editor/selftest/assistantwait.h"
#include "editor/ui/panels/assistantpanel.h"

#include <QElapsedTimer>
#include <QtTest>

class TstAssistantWait : public QObject
{
    Q_OBJECT
private slots:
    void theEndIsStored_data();
    void theEndIsStored();
    void aTimeOutLeavesTheFlags();
};

void TstAssistantWait::theEndIsStored_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("afterMs"); // -1: before the loop would run
    QTest::newRow("done at once") << true << -1;
    QTest::newRow("failed at once") << false << -1;
    QTest::newRow("done later") << true << 30;
    QTest::newRow("failed later") << false << 30;
}

void TstAssistantWait::theEndIsStored()
{
    QFETCH(bool, ok);
    QFETCH(int, afterMs);
    editor::AssistantPanel panel;
    QElapsedTimer clock;
    clock.start();
    const editor::AssistantWait wait = editor::waitForAssistant(
        panel,
        [&] {
            // This end arrives while the start function is still running, so the helper has to be
            // connected before it calls that function; otherwise the signal would be lost and the
            // wait would last its full 20 s.
            if (afterMs < 0)
                emit panel.finished(ok);
            else
                QTimer::singleShot(afterMs, &panel, [&panel, ok] { emit panel.finished(ok); });
        },
        20000);
    QVERIFY(wait.done);
    QCOMPARE(wait.ok, ok);
    QVERIFY(clock.elapsed() < 10000);
    // The slot went with the wait: a later end reaches nothing of it.
    emit panel.finished(!ok);
}

void TstAssistantWait::aTimeOutLeavesTheFlags()
{
    editor::AssistantPanel panel;
    QElapsedTimer clock;
    clock.start();
    // An empty function starts nothing, so just the limit can end this wait.
    const editor::AssistantWait wait = editor::waitForAssistant(panel, {}, 100);
    QVERIFY(clock.elapsed() >= 100);
    QVERIFY(!wait.done);
    QVERIFY(!wait.ok);
}

QTEST_MAIN(TstAssistantWait)
#include "tst_assistantwait.moc"
