#include "editor/subtitles/subtitlefiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace editor;

namespace {

SubtitleCue cue(qint64 start, qint64 end, const QString &text, int position = -1)
{
    return {start, end, text, position};
}

} // namespace

class TestSubtitleFiles : public QObject
{
    Q_OBJECT

private slots:
    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("full") << "00:00:01,000" << qint64(1000);
        QTest::newRow("no hours, one digit") << "00:01.5" << qint64(1500);
        QTest::newRow("no fraction") << "00:02" << qint64(2000);
        QTest::newRow("short hours") << "1:02:03,4" << qint64(3723400);
        QTest::newRow("100 hours") << " 100:00:00.000 " << qint64(360000000);
        QTest::newRow("minutes above 59") << "75:00" << qint64(4500000);
        QTest::newRow("four fraction digits") << "00:00:01,0000" << qint64(-1);
        QTest::newRow("words") << "soon" << qint64(-1);
        QTest::newRow("largest hours that fit") << "2562047788015:00:00,000" << qint64(9223372036854000000LL);
        QTest::newRow("hours overflow with the rest") << "2562047788015:59:59,999" << qint64(-1);
        QTest::newRow("hours overflow") << "00888888888888888:00:02,500" << qint64(-1);
        QTest::newRow("hours past 64 bits") << "99999999999999999999:00:00,000" << qint64(-1);
    }
    void times()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        QCOMPARE(parseSubtitleTime(text), ms);
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QList<SubtitleCue>>("cues");
        const QList<SubtitleCue> hello = {cue(25, 75, "Hello")};
        QTest::newRow("CRLF and byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                                "1\r\n00:00:01,000 --> 00:00:03,000\r\nHello\r\n\r\n")
                                                  << "srt" << 25.0 << hello;
        QTest::newRow("no number") << QByteArray("00:00:01,000 --> 00:00:03,000\nHello\n") << "srt" << 25.0 << hello;
        QTest::newRow("WebVTT identifier")
            << QByteArray("WEBVTT\n\nNOTE a note\n\nfirst\n00:00:01.000 --> 00:00:03.000\nHello\n") << "vtt" << 25.0
            << hello;
        QTest::newRow("frame 26: half away from zero")
            << QByteArray("1\n00:00:01,020 --> 00:00:02,000\nA\n") << "srt" << 25.0 << QList{cue(26, 50, "A")};
        QTest::newRow("30 a second") << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nA\n") << "srt" << 30.0
                                     << QList{cue(30, 60, "A")};
        QTest::newRow("end before start")
            << QByteArray("1\n00:00:02,000 --> 00:00:01,000\nA\n") << "srt" << 25.0 << QList{cue(50, 51, "A")};
        QTest::newRow("line settings") << QByteArray(
            "WEBVTT\n\n00:01.000 --> 00:02.000 line:0\na\n\n00:02.000 --> 00:03.000 line:4\nb\n\n"
            "00:03.000 --> 00:04.000 line:5\nc\n\n00:04.000 --> 00:05.000 align:start line:-1\nd\n\n"
            "00:05.000 --> 00:06.000 line:34%\ne\n\n00:06.000 --> 00:07.000 line:35%\nf\n\n"
            "00:07.000 --> 00:08.000 line:64%\ng\n\n00:08.000 --> 00:09.000 line:65%\nh\n")
                                       << "vtt" << 1.0 << QList{cue(1, 2, "a", 1), cue(2, 3, "b", 1), cue(3, 4, "c", 0),
                                                                cue(4, 5, "d", 0), cue(5, 6, "e", 1), cue(6, 7, "f", 2),
                                                                cue(7, 8, "g", 2), cue(8, 9, "h", 0)};
        QTest::newRow("an8 in SubRip") << QByteArray("1\n00:00:01,000 --> 00:00:02,000\n{\\an8}Up\n") << "srt" << 1.0
                                       << QList{cue(1, 2, "Up", 1)};
        QTest::newRow("an8 over a line setting")
            << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000 line:90%\n{\\an8}Up\n") << "vtt" << 1.0
            << QList{cue(1, 2, "Up", 1)};
        QTest::newRow("other groups vanish") << QByteArray("1\n00:00:01,000 --> 00:00:02,000\n{\\an2}{\\i1}Down\n")
                                             << "srt" << 1.0 << QList{cue(1, 2, "Down")};
        QTest::newRow("tags, SubRip entities kept")
            << QByteArray("1\n00:00:01,000 --> 00:00:02,000\n<i>Sa</i> <v Anna>said</v> <b>&amp;</b> "
                          "<00:00:01.500>left\n")
            << "srt" << 1.0 << QList{cue(1, 2, "Sa said &amp; left")};
        QTest::newRow("tags, WebVTT entities read")
            << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\n<I>Sa</I> <v.loud Anna>said</v> &amp; &lt;x&gt;"
                          "&nbsp;y\n")
            << "vtt" << 1.0 << QList{cue(1, 2, QStringLiteral("Sa said & <x>\u00A0y"))};
        QTest::newRow("WebVTT direction marks")
            << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\n&lrm;(laughs)&rlm; &#x200F;!\n")
            << "vtt" << 1.0 << QList{cue(1, 2, QStringLiteral("\u200E(laughs)\u200F \u200F!"))};
        QTest::newRow("SubRip suffix, WebVTT text") << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000 line:0\n&amp;\n")
                                                    << "srt" << 1.0 << QList{cue(1, 2, "&", 1)};
        QTest::newRow("empty cues dropped, sorted")
            << QByteArray("1\n00:00:05,000 --> 00:00:06,000\nlater\n\n2\n00:00:03,000 --> 00:00:04,000\n<i></i>\n\n"
                          "3\n00:00:01,000 --> 00:00:02,000\nfirst\nsecond line\n")
            << "srt" << 1.0 << QList{cue(1, 2, "first\nsecond line"), cue(5, 6, "later")};
        // A time that does not fit costs its own block only.
        QTest::newRow("SubRip hours overflow")
            << QByteArray("1\n00:15:01,000 --> 00888888888888888:00:02,500\nlost\n\n2\n00:00:01,000 --> "
                          "00:00:03,000\nHello\n")
            << "srt" << 25.0 << hello;
        QTest::newRow("WebVTT start hours overflow")
            << QByteArray("WEBVTT\n\n00888888888888888:00:02.500 --> 00:15:01.000\nlost\n\n00:01.000 --> "
                          "00:03.000\nHello\n")
            << "vtt" << 25.0 << hello;
        QTest::newRow("frame past the project's frames")
            << QByteArray("1\n700000000000:00:00,000 --> 700000000001:00:00,000\nlost\n\n2\n00:00:01,000 --> "
                          "00:00:02,000\nA\n")
            << "srt" << 1000.0 << QList{cue(1000, 2000, "A")};
        QTest::newRow("rate 1 or less counts as 1")
            << QByteArray("1\n00:00:03,000 --> 00:00:04,000\nA\n") << "srt" << 0.5 << QList{cue(3, 4, "A")};
    }
    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, suffix);
        QFETCH(double, rate);
        QFETCH(QList<SubtitleCue>, cues);
        QList<SubtitleCue> read;
        QString why;
        QVERIFY2(parseSubtitles(bytes, suffix, rate, &read, &why), qPrintable(why));
        QCOMPARE(read, cues);
    }

    void readFailures()
    {
        QList<SubtitleCue> kept = {cue(1, 2, "old")};
        QString why;
        QVERIFY(!parseSubtitles("1\n00:00:01,000 --> 00:00:02,000\n<i> </i>\n\nstray\n", "srt", 25, &kept, &why));
        QCOMPARE(why, QStringLiteral("No subtitles were found in this file."));
        QCOMPARE(kept, QList{cue(1, 2, "old")});

        QTemporaryDir dir;
        QVERIFY(!readSubtitleFile(dir.filePath("missing.srt"), 25, &kept, &why));
        QCOMPARE(why, QStringLiteral("The file could not be opened."));

        // A film picked by mistake is refused before it is read.
        QFile big(dir.filePath("film.srt"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(kMaxSubtitleFileBytes + 1));
        big.close();
        QVERIFY(!readSubtitleFile(big.fileName(), 25, &kept, &why));
        QCOMPARE(why, QStringLiteral("This file is too large for subtitles."));
        QCOMPARE(kept.size(), 1);

        QFile ok(dir.filePath("ok.VTT"));
        QVERIFY(ok.open(QIODevice::WriteOnly));
        ok.write("WEBVTT\n\n00:01.000 --> 00:02.000\nA &amp; B\n");
        ok.close();
        QVERIFY(readSubtitleFile(ok.fileName(), 25, &kept, &why));
        QCOMPARE(kept, QList{cue(25, 50, "A & B")});
    }

    void writesSrt()
    {
        const QList<SubtitleCue> cues = {cue(26, 50, "  First  "), cue(60, 70, "   "), cue(-5, 80, "Top\nline", 1),
                                         cue(100, 110, "Middle", 2), cue(9000000, 9000025, "Third, & <more>")};
        QCOMPARE(writeSrt(cues, 25),
                 QStringLiteral("1\n00:00:01,040 --> 00:00:02,000\nFirst\n\n"
                                "2\n00:00:00,000 --> 00:00:03,200\n{\\an8}Top\nline\n\n"
                                "3\n00:00:04,000 --> 00:00:04,400\nMiddle\n\n"
                                "4\n100:00:00,000 --> 100:00:01,000\nThird, & <more>\n\n"));
    }

    void writesWebVtt()
    {
        const QList<SubtitleCue> cues = {cue(25, 50, "Third, & <more>"), cue(60, 70, " "), cue(75, 100, "Up", 1),
                                         cue(100, 125, "Centre", 2)};
        const QString text = writeWebVtt(cues, 25);
        QCOMPARE(text,
                 QStringLiteral("WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nThird, &amp; &lt;more&gt;\n\n"
                                "00:00:03.000 --> 00:00:04.000 line:10%\nUp\n\n"
                                "00:00:04.000 --> 00:00:05.000 line:50%\nCentre\n\n"));
        QList<SubtitleCue> back;
        QString why;
        QVERIFY(parseSubtitles(text.toUtf8(), "vtt", 25, &back, &why));
        QCOMPARE(back, QList({cues.at(0), cues.at(2), cues.at(3)}));
        QVERIFY(parseSubtitles(writeSrt(cues, 25).toUtf8(), "srt", 25, &back, &why));
        QCOMPARE(back, QList({cues.at(0), cues.at(2), cue(100, 125, "Centre")}));
    }

    void emptyLineKeepsWords()
    {
        // An empty line inside a cue would end its block: every reader would lose "B".
        const QList<SubtitleCue> cues = {cue(25, 50, "A\n\n  \nB"), cue(75, 100, "C")};
        QList<SubtitleCue> back;
        QString why;
        QVERIFY(parseSubtitles(writeSrt(cues, 25).toUtf8(), "srt", 25, &back, &why));
        QCOMPARE(back, QList({cue(25, 50, "A\nB"), cue(75, 100, "C")}));
        QVERIFY(parseSubtitles(writeWebVtt(cues, 25).toUtf8(), "vtt", 25, &back, &why));
        QCOMPARE(back, QList({cue(25, 50, "A\nB"), cue(75, 100, "C")}));
    }
};

QTEST_GUILESS_MAIN(TestSubtitleFiles)
#include "tst_subtitlefiles.moc"
