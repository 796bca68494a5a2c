/*
 * Feeds typed time texts to parseTimecode and compares the frame numbers that come back. A row
 * holds the text, the frame rate, the current frame for entries with a sign, and the expected
 * frame, where -1 means the text is refused. The table is the whole test: reads() runs once per
 * row, so a new rule needs just a new row.
 */
#include "editor/model/parsetimecode.h"

#include <QTest>

using editor::parseTimecode;

class TstParseTimecode : public QObject
{
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
};

void TstParseTimecode::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("frames");

    // 1 h 2 min 3 s are 3600 + 120 + 3 = 3723 seconds. The four separators are equal in meaning
    // and may be mixed.
    QTest::newRow("colons") << "01:02:03:04" << 25 << qint64(0) << qint64(25 * 3723 + 4);
    QTest::newRow("semicolons") << "01;02;03;04" << 25 << qint64(0) << qint64(25 * 3723 + 4);
    QTest::newRow("dots") << "01.02.03.04" << 25 << qint64(0) << qint64(25 * 3723 + 4);
    QTest::newRow("commas") << "01,02,03,04" << 25 << qint64(0) << qint64(25 * 3723 + 4);
    QTest::newRow("mixed separators") << "1:2;3.4" << 30 << qint64(0) << qint64(30 * 3723 + 4);
    QTest::newRow("spaces dropped") << "  00 : 00 : 01 : 00 " << 25 << qint64(0) << qint64(25);
    // Groups are filled from the right, so the last one is frames: 2:03 is 123 seconds, plus 4
    // frames.
    QTest::newRow("three groups padded in front") << "2:03:04" << 25 << qint64(0) << qint64(25 * 123 + 4);
    QTest::newRow("two groups are seconds and frames") << "3:04" << 25 << qint64(0) << qint64(79);
    QTest::newRow("empty group counts 0") << "1::5" << 25 << qint64(0) << qint64(25 * 60 + 5);
    // Bare digits are padded in front to eight, 00001234: 12 seconds and 34 frames, 12 * 25 + 34 =
    // 334. A frame group above the rate is carried over, not refused.
    QTest::newRow("bare digits as HHMMSSFF") << "1234" << 25 << qint64(0) << qint64(334);
    QTest::newRow("one bare digit is frames") << "7" << 25 << qint64(0) << qint64(7);
    QTest::newRow("eight bare digits") << "01000000" << 25 << qint64(0) << qint64(90000);
    // More than eight digits, or more than four groups, do not fit the pattern and are refused,
    // not cut short.
    QTest::newRow("nine bare digits") << "123456789" << 25 << qint64(0) << qint64(-1);
    QTest::newRow("five groups") << "1:2:3:4:5" << 25 << qint64(0) << qint64(-1);
    QTest::newRow("frames") << "250f" << 25 << qint64(0) << qint64(250);
    QTest::newRow("frames capital") << "12F" << 25 << qint64(0) << qint64(12);
    QTest::newRow("f alone") << "f" << 25 << qint64(0) << qint64(-1);
    // 2.5 * 25 = 62.5, and the half is rounded up.
    QTest::newRow("seconds rounded") << "2.5s" << 25 << qint64(0) << qint64(63);
    QTest::newRow("seconds capital") << "2S" << 30 << qint64(0) << qint64(60);
    QTest::newRow("seconds twice dotted") << "1.2.3s" << 25 << qint64(0) << qint64(-1);
    // A leading sign makes the entry relative to the current frame, in each notation: 100 + 10,
    // 100 + 25 and 100 - 50.
    QTest::newRow("plus frames") << "+10f" << 25 << qint64(100) << qint64(110);
    QTest::newRow("plus timecode") << "+1:00" << 25 << qint64(100) << qint64(125);
    QTest::newRow("minus seconds") << "-2s" << 25 << qint64(100) << qint64(50);
    // 100 - 250 would be -150. The result stops at 0, so it cannot be mistaken for the -1 of a
    // refused text.
    QTest::newRow("minus not below 0") << "-10s" << 25 << qint64(100) << qint64(0);
    QTest::newRow("sign alone") << "+" << 25 << qint64(100) << qint64(-1);
    QTest::newRow("rate 0") << "1:00" << 0 << qint64(0) << qint64(-1);
    // A rate below 1 is refused even for a plain frame count, which would not need it.
    QTest::newRow("negative rate") << "10f" << -25 << qint64(0) << qint64(-1);
    QTest::newRow("empty") << "   " << 25 << qint64(0) << qint64(-1);
    QTest::newRow("letters") << "1:a:00" << 25 << qint64(0) << qint64(-1);
    // A sign counts only at the very front, not inside a group.
    QTest::newRow("signed group") << "1:-2" << 25 << qint64(0) << qint64(-1);
    QTest::newRow("other text") << "abc" << 25 << qint64(0) << qint64(-1);
    // Beyond the model's frame range: -1, never a wrapped number.
    QTest::newRow("huge hours") << "9999999999999999:00:00:00" << 1000 << qint64(0) << qint64(-1);
    QTest::newRow("huge frames") << "99999999999999999999f" << 25 << qint64(0) << qint64(-1);
    QTest::newRow("huge seconds") << "99999999999999999999s" << 25 << qint64(0) << qint64(-1);
    // The number alone is still in range, as the next row shows; adding the current 5 goes past
    // the top, so the sum has to be checked too.
    QTest::newRow("huge relative") << "+2305843009213693951f" << 25 << qint64(5) << qint64(-1);
    QTest::newRow("range top") << "2305843009213693951f" << 25 << qint64(0) << qint64(2305843009213693951LL);
}

void TstParseTimecode::reads()
{
    QFETCH(QString, text);
    QFETCH(int, rate);
    QFETCH(qint64, current);
    QFETCH(qint64, frames);
    QCOMPARE(parseTimecode(text, rate, current), frames);
}

// parseTimecode is run here without any application object.
QTEST_APPLESS_MAIN(TstParseTimecode)
#include "tst_parsetimecode.moc"
