/*
 * Tests the functions that turn subtitle text into cues, clean a line, read a time, find the cue
 * at a moment, format a clock and load subtitle files. Most tests are tables: a slot ending in
 * _data fills the rows, and the slot of the same name without that ending runs once for each row.
 * Expected cues are built by two small helpers and compared as whole lists, so their number and
 * order count too. The slots share no state; those that need files make them in a temporary
 * directory of their own.
 */
#include "studio/captions/subtitletext.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Cues = QList<SubtitleCue>;
// Lets a cue, and through it the list in the "cues" column, travel in a QVariant, which is how
// QtTest stores row data. It has to stand at global scope, outside the namespaces below.
Q_DECLARE_METATYPE(SubtitleCue)

namespace {

SubtitleCue cue(qint64 start, qint64 end, const QString &text)
{
    return {start, end, text};
}

// Text without times has -1 for both start and end. Zero could not mark it, as 0 is a valid start:
// timedOrNot() expects a cue from 0 to 1 to count as timed.
SubtitleCue plain(const QString &text)
{
    return {-1, -1, text};
}

} // namespace

namespace QTest {
// QCOMPARE prints cues through this when lists differ. QtTest frees the result with delete[],
// hence qstrdup. The text is filled in last, so a "%1" inside a subtitle is not taken for a
// placeholder.
template <>
char *toString(const SubtitleCue &c)
{
    return qstrdup(QStringLiteral("(%1, %2, %3)").arg(c.startMs).arg(c.endMs).arg(c.text).toUtf8().constData());
}
} // namespace QTest

class TestSubtitleText : public QObject
{
    Q_OBJECT
private slots:
    // Once a block has valid times, blocks without them are dropped. If no time is valid the text
    // is plain: blank lines separate the cues if there are any, otherwise each line is a cue of
    // its own.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Cues>("cues");
        QTest::newRow("SRT with CRLF and BOM")
            << QStringLiteral("\uFEFF1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n\r\n2\r\n00:00:03,000 --> "
                              "00:00:04,000\r\nWorld\r\nagain\r\n")
            << Cues{cue(1000, 2500, "Hello"), cue(3000, 4000, "World\nagain")};
        // The header and the note have no time line and give no cue. The name "intro" above the
        // times, the settings after the end time and the voice tag all stay out of the text.
        QTest::newRow("WebVTT") << QStringLiteral("WEBVTT\n\nintro\n00:01.000 --> 00:02.500 line:90% "
                                                  "position:50%\nFirst\n\nNOTE a note\n\n00:03.000 --> "
                                                  "00:04.000\n<v Anna>Second</v>\n")
                                << Cues{cue(1000, 2500, "First"), cue(3000, 4000, "Second")};
        // The digits after the mark are a decimal fraction, not a count of milliseconds: .4 is 400
        // and ,45 is 450. So 1:02:03.4 is 3723 s and 400 ms, 3723400.
        QTest::newRow("hours, short fractions")
            << QStringLiteral("1:02:03.4 --> 1:02:05,45\nx") << Cues{cue(3723400, 3725450, "x")};
        QTest::newRow("no fraction: plain text") << QStringLiteral("1\n00:01 --> 00:02\nHello")
                                                 << Cues{plain("1"), plain("00:01 --> 00:02"), plain("Hello")};
        // The first block has times but no text and gives no cue; the stray words have text but no
        // times and are dropped as well.
        QTest::newRow("times without text make it timed")
            << QStringLiteral("00:00:01,000 --> 00:00:02,000\n\nstray words\n\n00:00:05,000 --> 00:00:06,000\nkept")
            << Cues{cue(5000, 6000, "kept")};
        // An end before the start is raised to the start, which leaves a cue of no length instead
        // of a negative one.
        QTest::newRow("end before start")
            << QStringLiteral("00:00:05,000 --> 00:00:01,000\nback") << Cues{cue(5000, 5000, "back")};
        // The order is by start alone: c and d both begin at 5000 and stay as they were in the
        // file.
        QTest::newRow("sorted, ties in file order")
            << QStringLiteral("00:00:05,000 --> 00:00:06,000\nc\n\n00:00:01,000 --> 00:00:02,000\na\n\n"
                              "00:00:05,000 --> 00:00:07,000\nd\n\n00:00:03,000 --> 00:00:04,000\nb")
            << Cues{cue(1000, 2000, "a"), cue(3000, 4000, "b"), cue(5000, 6000, "c"), cue(5000, 7000, "d")};
        // The times stand on the fourth line of their block, too late to be looked for, so all
        // five lines become plain cues.
        QTest::newRow("time line beyond the third line")
            << QStringLiteral("a\nb\nc\n00:00:01,000 --> 00:00:02,000\nx")
            << Cues{plain("a"), plain("b"), plain("c"), plain("00:00:01,000 --> 00:00:02,000"), plain("x")};
        QTest::newRow("three lines") << QStringLiteral("a\nb\nc") << Cues{plain("a"), plain("b"), plain("c")};
        QTest::newRow("paragraphs") << QStringLiteral("a\n\nb\nc") << Cues{plain("a"), plain("b\nc")};
        QTest::newRow("a word") << QStringLiteral("word") << Cues{plain("word")};
        QTest::newRow("blank lines") << QStringLiteral("  \n\t\n  ") << Cues{};
        QTest::newRow("empty") << QString() << Cues{};
        QTest::newRow("markup") << QStringLiteral("<i>Hi</i> &amp; bye\n<b></b>") << Cues{plain("Hi & bye")};
        QTest::newRow("gap of spaces") << QStringLiteral("a\n \t \nb") << Cues{plain("a"), plain("b")};
        QTest::newRow("CR only") << QStringLiteral("a\rb") << Cues{plain("a"), plain("b")};
        // A time that does not fit is not a time: its block is lost, and alone it leaves the text plain.
        QTest::newRow("end hours overflow")
            << QStringLiteral("00:15:01,000 --> 00888888888888888:00:02,500\nlost\n\n00:00:03,000 --> "
                              "00:00:04,000\nkept")
            << Cues{cue(3000, 4000, "kept")};
        QTest::newRow("start hours overflow")
            << QStringLiteral("00888888888888888:00:02,500 --> 00:15:01,000\nlost\n\n00:00:03,000 --> "
                              "00:00:04,000\nkept")
            << Cues{cue(3000, 4000, "kept")};
        QTest::newRow("only an overflowing time line")
            << QStringLiteral("00:15:01,000 --> 00888888888888888:00:02,500\nx")
            << Cues{plain("00:15:01,000 --> 00888888888888888:00:02,500"), plain("x")};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Cues, cues);
        QCOMPARE(parseSubtitleText(text), cues);
    }

    void clean_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("clean");
        QTest::newRow("tags") << "<font color=\"red\"><i>Hi</i></font>"
                              << "Hi";
        QTest::newRow("override") << "{\\an8}Top"
                                  << "Top";
        QTest::newRow("braces without backslash") << "{kept}"
                                                  << "{kept}";
        // The result of one replacement is read again: &amp;lt; becomes &lt; and then <. Tags have
        // to be removed before this, or the "< >" made here could be taken for one.
        QTest::newRow("entities in order") << "&amp;lt; &gt; a&nbsp;b" << QStringLiteral("< > a\u00A0b");
        QTest::newRow("direction marks") << "&lrm;<i>Hi</i>&rlm; &#8207;!"
                                         << QStringLiteral("\u200EHi\u200F \u200F!");
        QTest::newRow("only tags") << "<b></b>"
                                   << "";
        QTest::newRow("trimmed") << "  x  "
                                 << "x";
    }
    void clean()
    {
        QFETCH(QString, line);
        QFETCH(QString, clean);
        QCOMPARE(cleanSubtitleLine(line), clean);
    }

    void times_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("ok");
        QTest::newRow("srt") << "00:00:01,000" << qint64(1000) << true;
        QTest::newRow("vtt short") << "00:01.000" << qint64(1000) << true;
        QTest::newRow("one digit fraction") << "0:00:05.5" << qint64(5500) << true;
        QTest::newRow("two digit fraction") << "00:00.05" << qint64(50) << true;
        QTest::newRow("spaces") << "  00:02,5  " << qint64(2500) << true;
        // Minutes and seconds may pass 59 and are simply added up: 75 * 60 + 99 = 4599 s.
        QTest::newRow("over 59") << "00:75:99,000" << qint64((75 * 60 + 99) * 1000) << true;
        QTest::newRow("long hours") << "123:00:00,000" << qint64(123 * 3600000LL) << true;
        QTest::newRow("no fraction") << "00:01" << qint64(0) << false;
        QTest::newRow("four numbers") << "1:2:3:4,5" << qint64(0) << false;
        QTest::newRow("letters") << "00:0a:01,000" << qint64(0) << false;
        // These hours make 9223372036854000000 ms, 775807 below the largest qint64. The next row
        // adds 3599999 ms and no longer fits.
        QTest::newRow("largest hours that fit") << "2562047788015:00:00,000" << qint64(9223372036854000000LL) << true;
        QTest::newRow("hours overflow with the rest") << "2562047788015:59:59,999" << qint64(0) << false;
        // The hour count itself fits in 64 bits, but times 3600000 it does not. In the row after
        // this one even the count is too large.
        QTest::newRow("hours overflow") << "00888888888888888:00:02,500" << qint64(0) << false;
        QTest::newRow("hours past 64 bits") << "99999999999999999999:00:00,000" << qint64(0) << false;
    }
    void times()
    {
        QFETCH(QString, time);
        QFETCH(qint64, ms);
        QFETCH(bool, ok);
        // Starts as the opposite of what is expected, so the test fails if parseCueTime() leaves
        // the flag untouched.
        bool read = !ok;
        QCOMPARE(parseCueTime(time, &read), ms);
        QCOMPARE(read, ok);
    }

    // A cue covers its start but not its end: at 2000 the first cue is over and the second is on.
    // The indexes refer to the list in cueAt(), and -1 means no cue.
    void cueAt_data()
    {
        QTest::addColumn<qint64>("t");
        QTest::addColumn<int>("index");
        QTest::newRow("before the first") << qint64(999) << -1;
        QTest::newRow("first start") << qint64(1000) << 0;
        QTest::newRow("end meets the next start") << qint64(2000) << 1;
        QTest::newRow("end into a gap") << qint64(3000) << -1;
        QTest::newRow("in the gap") << qint64(3500) << -1;
        QTest::newRow("zero length never") << qint64(5000) << 3;
        QTest::newRow("last") << qint64(5999) << 3;
        QTest::newRow("after the last") << qint64(6000) << -1;
    }
    void cueAt()
    {
        QFETCH(qint64, t);
        QFETCH(int, index);
        const Cues cues{cue(1000, 2000, "a"), cue(2000, 3000, "b"), cue(5000, 5000, "empty"), cue(5000, 6000, "c")};
        QCOMPARE(cueIndexAt(cues, t), index);
    }

    // A long cue overlapped by four later ones is no longer found.
    void cueAtLooksFourBack()
    {
        Cues cues{cue(0, 100000, "long")};
        for (int i = 1; i <= 4; ++i)
            cues.append(cue(i * 10, i * 10 + 1, QString::number(i)));
        // At 45 the last cue begun is index 4, and the search tries 4, 3, 2 and 1, so the long cue
        // at 0 is out of reach. With one cue fewer it tries 3, 2, 1 and 0 and finds it.
        QCOMPARE(cueIndexAt(cues, 45), -1);
        cues.removeLast();
        QCOMPARE(cueIndexAt(cues, 45), 0);
        QCOMPARE(cueIndexAt({}, 5), -1);
    }

    void timedOrNot()
    {
        QVERIFY(!cuesAreTimed({}));
        QVERIFY(!cuesAreTimed({plain("a")}));
        QVERIFY(cuesAreTimed({cue(0, 1, "a")}));
    }

    // Milliseconds are cut off, not rounded, hours may grow past two digits, and a negative time
    // gives an empty text.
    void clock_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("example") << qint64(3723400) << "01:02:03";
        QTest::newRow("100 hours") << qint64(360000000) << "100:00:00";
        QTest::newRow("negative") << qint64(-1) << "";
    }
    void clock()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatClock(ms), text);
    }

    // A file of exactly the limit is read; one byte more and the read fails and leaves the text
    // empty.
    void fileLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.srt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray body(kMaxSubtitleFileBytes, 'a');
        body[0] = 'b';
        f.write(body);
        f.close();
        QString text;
        QVERIFY(readSubtitleFile(path, &text));
        QCOMPARE(text.size(), kMaxSubtitleFileBytes);
        QVERIFY(f.open(QIODevice::Append));
        f.write("a");
        f.close();
        text.clear();
        QVERIFY(!readSubtitleFile(path, &text));
        QVERIFY(text.isEmpty());
        QVERIFY(!readSubtitleFile(dir.filePath("missing.srt"), &text));
    }

    void encodings()
    {
        QTemporaryDir dir;
        const QString russian = QStringLiteral("Привет, мир");
        QFile utf8(dir.filePath("utf8.txt"));
        QVERIFY(utf8.open(QIODevice::WriteOnly));
        utf8.write("\xEF\xBB\xBF" + russian.toUtf8());
        utf8.close();
        QString text;
        QVERIFY(readSubtitleFile(utf8.fileName(), &text));
        QCOMPARE(text, russian);

        // The windows-1251 file made by iconv, as an editor of that region writes it.
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "WINDOWS-1251"});
        QVERIFY(iconv.waitForStarted());
        iconv.write(russian.toUtf8());
        // iconv reads until its input ends, so without this it would not finish.
        iconv.closeWriteChannel();
        QVERIFY(iconv.waitForFinished());
        const QByteArray cp1251 = iconv.readAllStandardOutput();
        // Windows-1251 has one byte for each of the 11 characters, while UTF-8 would need 20.
        // Equal sizes show that iconv really converted the text.
        QCOMPARE(cp1251.size(), russian.size());
        QFile legacy(dir.filePath("cp1251.srt"));
        QVERIFY(legacy.open(QIODevice::WriteOnly));
        legacy.write(cp1251);
        legacy.close();
        QVERIFY(readSubtitleFile(legacy.fileName(), &text));
        QCOMPARE(text, russian);

        QCOMPARE(decodeSubtitleBytes("plain ascii"), QStringLiteral("plain ascii"));
    }
};

QTEST_GUILESS_MAIN(TestSubtitleText)
#include "tst_subtitletext.moc"
