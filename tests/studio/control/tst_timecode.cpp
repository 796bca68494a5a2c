// Frame counts to labels and back, drop frame and the text.
#include "studio/control/timecode.h"

#include <QTest>

// Lets QtTest carry a Timecode in a data column and fetch it back.
Q_DECLARE_METATYPE(Timecode)

class TestTimecode : public QObject
{
    Q_OBJECT
private slots:
    void fromFrameCount_data();
    void fromFrameCount();
    void toFrameCount_data();
    void toFrameCount();
    void roundTrip_data();
    void roundTrip();
    void invalidText();
};

void TestTimecode::fromFrameCount_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("text");
    // Ten minutes at 30 are 18000 labels. Two are skipped in nine of the ten minutes, so 18000 -
    // 18 = 17982 frames reach this label. The semicolon marks drop frame.
    QTest::newRow("ten minutes drop") << qint64(17982) << 30 << true << "00:10:00;00";
    // Frame 1800 would be 00:01:00;00, but labels 00 and 01 are skipped at this minute, so it
    // reads 02.
    QTest::newRow("first minute drop") << qint64(1800) << 30 << true << "00:01:00;02";
    QTest::newRow("just before the minute") << qint64(1799) << 30 << true << "00:00:59;29";
    // 25 * 86400 = 2160000 is one full day, so the count starts again at zero; a count of -1 wraps
    // the other way.
    QTest::newRow("a day wraps") << qint64(2160000) << 25 << false << "00:00:00:00";
    QTest::newRow("one before midnight") << qint64(-1) << 25 << false << "23:59:59:24";
    QTest::newRow("24 fps") << qint64(24 * 3661 + 5) << 24 << false << "01:01:01:05";
    // The terms are 10 hours of 108000 frames, 4 minutes of 1800, 59 seconds of 30, and 29 frames.
    QTest::newRow("late in the day") << qint64(10 * 108000 + 4 * 1800 + 59 * 30 + 29) << 30 << false << "10:04:59:29";
}

void TestTimecode::fromFrameCount()
{
    QFETCH(qint64, count);
    QFETCH(int, rate);
    QFETCH(bool, drop);
    QFETCH(QString, text);
    const Timecode t = Timecode::fromFrameCount(count, rate, drop);
    QVERIFY(t.valid);
    QCOMPARE(t.dropFrame, drop);
    QCOMPARE(t.toString(), text);
}

void TestTimecode::toFrameCount_data()
{
    QTest::addColumn<Timecode>("timecode");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("count");
    // The fields are hours, minutes, seconds, frames, dropFrame and valid. Here 1800 + 2 labels
    // less the 2 skipped give 1800.
    QTest::newRow("minute drop") << Timecode{0, 1, 0, 2, true, true} << 30 << qint64(1800);
    QTest::newRow("ten minutes drop") << Timecode{0, 10, 0, 0, true, true} << 30 << qint64(17982);
    QTest::newRow("an hour at 25") << Timecode{1, 0, 0, 0, false, true} << 25 << qint64(90000);
    QTest::newRow("24") << Timecode{0, 0, 2, 3, false, true} << 24 << qint64(51);
}

void TestTimecode::toFrameCount()
{
    QFETCH(Timecode, timecode);
    QFETCH(int, rate);
    QFETCH(qint64, count);
    QCOMPARE(timecode.toFrameCount(rate), count);
    // Both methods must give the same count for these labels.
    QCOMPARE(timecode.frameCount(rate), count);
}

void TestTimecode::roundTrip_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("drop");
    QTest::newRow("25") << 25 << false;
    QTest::newRow("24") << 24 << false;
    QTest::newRow("30") << 30 << false;
    QTest::newRow("29.97 drop") << 30 << true;
}

void TestTimecode::roundTrip()
{
    QFETCH(int, rate);
    QFETCH(bool, drop);
    // Every count of the first hour and around the day's end comes back.
    const qint64 day = drop ? 2589408 : qint64(rate) * 86400;
    // Later counts are sampled to keep the test short. 997 is prime, so the steps do not keep
    // landing on the same frame number within a second.
    for (qint64 c = 0; c < day; c += (c < rate * 3600 ? 1 : 997)) {
        const Timecode t = Timecode::fromFrameCount(c, rate, drop);
        QVERIFY2(t.toFrameCount(rate) == c, qPrintable(QString::number(c) + ' ' + t.toString()));
        // Labels 00 and 01 do not exist at the start of a minute that is not a multiple of ten, so
        // none may be produced.
        if (drop && t.seconds == 0 && t.minutes % 10 != 0)
            QVERIFY(t.frames >= 2);
    }
}

void TestTimecode::invalidText()
{
    // A default Timecode is invalid and shows dashes, so it cannot be mistaken for midnight.
    QCOMPARE(Timecode().toString(), QStringLiteral("--:--:--:--"));
    QVERIFY(!Timecode().valid);
}

QTEST_GUILESS_MAIN(TestTimecode)
#include "tst_timecode.moc"
