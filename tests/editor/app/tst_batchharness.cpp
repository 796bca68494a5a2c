// The line functions every batch mode prints through.
#include "editor/app/batchmodes.h"
#include "tests/support/streamcapture.h"

#include <QTest>


class TstBatchHarness : public QObject
{
    Q_OBJECT
private slots:
    void checkLines_data();
    void checkLines();
};

void TstBatchHarness::checkLines_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("failures");
    // "ok" is padded to the width of "FAIL", so labels line up. An empty label still leaves the
    // spaces in front of it.
    QTest::newRow("empty ok") << true << QString() << QByteArray("ok   \n") << 0;
    QTest::newRow("empty fail") << false << QString() << QByteArray("FAIL \n") << 1;
    // The label goes out as UTF-8: the multiplication sign takes two bytes and the arrow three.
    QTest::newRow("outside ascii") << true << QStringLiteral("1920 \u00d7 1080 \u2192 960")
                                   << QByteArray("ok   1920 \xc3\x97 1080 \xe2\x86\x92 960\n") << 0;
}

void TstBatchHarness::checkLines()
{
    QFETCH(bool, ok);
    QFETCH(QString, label);
    QFETCH(QByteArray, line);
    QFETCH(int, failures);
    int count = 0;
    // The capture has to begin before checkLine prints.
    testsupport::StreamCapture out(stdout);
    editor::checkLine(count, ok, label);
    QCOMPARE(out.take(), line);
    // The counter belongs to the caller: a failed check adds one, and a passed one leaves it as it
    // was.
    QCOMPARE(count, failures);
}

QTEST_GUILESS_MAIN(TstBatchHarness)
#include "tst_batchharness.moc"
