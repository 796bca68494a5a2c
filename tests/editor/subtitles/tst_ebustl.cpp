/*
 * Checks writing subtitle cues as EBU STL files and reading them back. Such a file is a header of
 * 1024 bytes followed by blocks of 128, each with 16 bytes of fields and 112 bytes of text, and
 * the tests look at fixed offsets in both. Some write cues and compare the bytes or the cues read
 * back; others change bytes of a written file, or build one with handGsi() and handTti(), to reach
 * cases the writer does not produce. Times are frames at the project's rate, which may differ from
 * the file's 25 or 30.
 */
#include "editor/subtitles/ebustl.h"
#include "editor/subtitles/subtitlefiles.h"
#include "tests/support/handstl.h"

#include <QtTest>

using namespace editor;
using testsupport::handGsi;
using testsupport::handTti;

namespace {

constexpr int kGsi = 1024;
constexpr int kTti = 128;

// Position 1 is the top, 2 the middle and 0 the bottom; -1 means none was given and is written
// like the bottom.
SubtitleCue cue(qint64 start, qint64 end, const QString &text, int position = -1)
{
    return {start, end, text, position};
}

// The i-th block after the header, counted from 0. Its text starts at offset 16, hence the many
// mid(16) calls.
QByteArray block(const QByteArray &file, int i)
{
    return file.mid(kGsi + i * kTti, kTti);
}

// Takes ints because a braced 0xC2 would be refused as narrowing where char is signed.
QByteArray bytes(std::initializer_list<int> values)
{
    return testsupport::stlBytes(values);
}

// Puts a cue's times and text in one string, so a failed comparison can be read at a glance.
// Position and place are left out. The text goes in last, so a percent sign in it is not taken for
// a place marker.
QStringList described(const QList<SubtitleCue> &cues)
{
    QStringList out;
    for (const SubtitleCue &c : cues)
        out.append(QStringLiteral("%1-%2 %3").arg(c.start).arg(c.end).arg(c.text));
    return out;
}

// A failed read gives an empty list and a warning with the reason; the caller's comparison then
// fails the test.
QList<SubtitleCue> readBack(const QByteArray &file, double rate)
{
    QList<SubtitleCue> cues;
    QString why;
    if (!readEbuStl(file, rate, &cues, &why))
        qWarning() << why;
    return cues;
}

} // namespace

class TestEbuStl : public QObject
{
    Q_OBJECT

private slots:
    void latin()
    {
        const QList<SubtitleCue> cues = {cue(25, 50, QStringLiteral("Café à Noël"))};
        int replaced = -1;
        const QByteArray file = writeEbuStl(cues, 25, QStringLiteral("Title"), QStringLiteral("fr"), false, &replaced);
        QCOMPARE(replaced, 0);
        QCOMPARE(file.size(), kGsi + kTti);
        QCOMPARE(file.left(11), QByteArray("850STL25.01"));
        // One digit for the kind of display, two for the letter table and two for the language:
        // here open subtitles, Latin and 0F for French. The Cyrillic teletext file below has 1, 01
        // and 56.
        QCOMPARE(file.mid(11, 5), QByteArray("0000F"));
        QCOMPARE(file.mid(16, 32), QByteArray("Title").leftJustified(32, ' '));
        // Counts as decimal text: 00001 blocks, 00001 subtitles, 001 group, then 40 letters a row,
        // 23 rows and a 1 for valid time codes.
        QCOMPARE(file.mid(238, 18), QByteArray("000010000100140231"));
        // Neither this field nor the editor name is among the arguments; the writer fills in both
        // itself.
        QCOMPARE(file.mid(274, 3), QByteArray("ARM"));
        QCOMPARE(file.mid(309, 11), QByteArray("JORV Editor"));
        const QByteArray text = block(file, 0).mid(16);
        // An accent is a byte of its own before its letter: C2 is acute, C1 grave and C8
        // diaeresis, so "é" becomes C2 and then "e".
        QVERIFY(text.startsWith(
            QByteArray(QByteArray("Caf") + bytes({0xC2}) + "e " + bytes({0xC1}) + "a No" + bytes({0xC8}) + "el")));
        QCOMPARE(text.size(), 112);
        // The unused rest of the 112 text bytes is filled with 8F.
        QVERIFY(text.endsWith(bytes({0x8F})));
        QCOMPARE(readBack(file, 25), cues);
    }

    void cyrillicTeletext()
    {
        const QList<SubtitleCue> cues = {cue(0, 25, QStringLiteral("Ёлка\nПривет, мир"))};
        int replaced = -1;
        const QByteArray file = writeEbuStl(cues, 25, QStringLiteral("Ёж"), QStringLiteral("ru"), true, &replaced);
        QCOMPARE(replaced, 0);
        QCOMPARE(file.mid(11, 5), QByteArray("10156"));
        // The title uses the same letter table as the cues, but no teletext codes.
        QCOMPARE(file.mid(16, 2), bytes({0xA1, 0xD6}));
        const QByteArray text = block(file, 0).mid(16);
        // Each teletext row opens with double height (0D) and two box starts (0B). A row followed
        // by another closes with two box ends (0A) before the line break 8A. Reading takes all of
        // these out again, as the comparison below shows.
        QVERIFY(text.startsWith(bytes({0x0D, 0x0B, 0x0B, 0xA1, 0xDB, 0xDA, 0xD0, 0x0A, 0x0A, 0x8A, 0x0D, 0x0B, 0x0B})));
        QCOMPARE(readBack(file, 25), cues);
    }

    void replacedLetters()
    {
        // Armenian has no table: its letters become "?", counted in the cues but not in the title.
        int replaced = -1;
        const QByteArray file = writeEbuStl({cue(0, 25, QStringLiteral("Բարև Hi"))}, 25, QStringLiteral("Հայ"),
                                            QStringLiteral("hy"), false, &replaced);
        // Four letters of the cue; the three of the title would have made it seven.
        QCOMPARE(replaced, 4);
        QCOMPARE(file.mid(16, 3), QByteArray("???"));
        QCOMPARE(file.mid(14, 2), QByteArray("00"));
        QVERIFY(block(file, 0).mid(16).startsWith("???? Hi"));
    }

    void frameFamilies_data()
    {
        // The format knows 25 and 30 frames a second, so each project rate goes to one of these
        // families: 24 and 50 to 25, 59.94 to 30.
        QTest::addColumn<double>("rate");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("24") << 24.0 << QByteArray("STL25.01");
        QTest::newRow("25") << 25.0 << QByteArray("STL25.01");
        QTest::newRow("29.97") << 29.97 << QByteArray("STL30.01");
        QTest::newRow("50") << 50.0 << QByteArray("STL25.01");
        QTest::newRow("59.94") << 59.94 << QByteArray("STL30.01");
    }
    void frameFamilies()
    {
        QFETCH(double, rate);
        QFETCH(QByteArray, code);
        int replaced = 0;
        const QByteArray file = writeEbuStl({cue(0, 10, "x")}, rate, "t", "en", false, &replaced);
        QCOMPARE(file.mid(3, 8), code);
    }

    void timeCodes()
    {
        int replaced = 0;
        // Frame 37 at 25: 1 s 12 frames. 24 hours and one second later the hours wrap.
        const QByteArray file =
            writeEbuStl({cue(37, 50, "a"), cue(25 * 86401, 25 * 86402, "b")}, 25, "t", "en", false, &replaced);
        // Hours, minutes, seconds and frames take one byte each; the start is at offset 5 and the
        // end at 9.
        QCOMPARE(block(file, 0).mid(5, 4), bytes({0, 0, 1, 12}));
        QCOMPARE(block(file, 0).mid(9, 4), bytes({0, 0, 2, 0}));
        QCOMPARE(block(file, 1).mid(5, 4), bytes({0, 0, 1, 0}));
        // The subtitle number counts from 0 and has its low byte first, so the second cue has 1,
        // 0.
        QCOMPARE(block(file, 1).mid(1, 2), bytes({1, 0}));
        // 59.94 project frames become 30 file frames a second.
        const QByteArray thirty = writeEbuStl({cue(120, 180, "c")}, 59.94, "t", "en", false, &replaced);
        // Frames are converted, not clock seconds: 120 frames are halved to 60, which is exactly 2
        // seconds at 30.
        QCOMPARE(block(thirty, 0).mid(5, 4), bytes({0, 0, 2, 0}));
    }

    // Time fields of the largest bytes give times that fit the project's frames, start before end.
    void largestTimeCodes_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("start");
        // 255 hours, minutes and seconds are 255 x 3661 = 933555 s. At 25 that is 23338875 frames,
        // and the 255 frames on top give 23339130. At 1000 each file frame counts 40, so 933555000
        // + 10200 = 933565200.
        QTest::newRow("25") << 25.0 << qint64(23339130);
        QTest::newRow("1000") << 1000.0 << qint64(933565200);
    }
    void largestTimeCodes()
    {
        QFETCH(double, rate);
        QFETCH(qint64, start);
        int replaced = 0;
        QByteArray file = writeEbuStl({cue(0, 10, "x")}, 25, "t", "en", false, &replaced);
        // Eight bytes cover both start and end, so the two times are equal.
        file.replace(kGsi + 5, 8, QByteArray(8, char(0xFF)));
        const QList<SubtitleCue> cues = readBack(file, rate);
        QCOMPARE(cues.size(), 1);
        QCOMPARE(cues.first().start, start);
        // A cue that would last no time gets one frame.
        QCOMPARE(cues.first().end, start + 1);
    }

    void rowsAndPositions()
    {
        int replaced = 0;
        // Six cues, but five blocks: the one with only spaces is not written. The first loses its
        // fourth row, and the last its empty middle row.
        const QList<SubtitleCue> cues = {cue(0, 10, "one\ntwo\nthree\nfour"),
                                         cue(10, 20, " \n "),
                                         cue(20, 30, "top", 1),
                                         cue(30, 40, "a\nb", 0),
                                         cue(40, 50, "c\nd", 2),
                                         cue(50, 60, "e\n\nf", -1)};
        const QByteArray file = writeEbuStl(cues, 25, "t", "en", false, &replaced);
        QCOMPARE(file.size(), kGsi + 5 * kTti);
        QCOMPARE(file.mid(238, 10), QByteArray("0000500005"));
        QVERIFY(block(file, 0).mid(16).startsWith("one\x8Atwo\x8Athree\x8F"));
        // At the bottom the first row moves up by two for each line of text: 23 - 2 x 3 = 17 here,
        // and 23 - 2 x 2 = 19 for the cues of two lines.
        QCOMPARE(int(block(file, 0).at(13)), 17);
        QCOMPARE(int(block(file, 1).at(13)), 1);
        QCOMPARE(int(block(file, 2).at(13)), 19);
        // The middle for a cue of two lines, asked for with position 2.
        QCOMPARE(int(block(file, 3).at(13)), 10);
        QCOMPARE(int(block(file, 4).at(13)), 19);
        // Only the top comes back as a position. The cues written with 0 and 2 return with -1, so
        // the round trip does not keep those two values.
        QCOMPARE(readBack(file, 25),
                 QList({cue(0, 10, "one\ntwo\nthree"), cue(20, 30, "top", 1), cue(30, 40, "a\nb"), cue(40, 50, "c\nd"),
                        cue(50, 60, "e\nf")}));
    }

    // The rows of a cumulative set keep the vertical positions the file gives
    // them, in that order, and are written back at the same positions.
    void cumulativeRowsKeepTheirPositions_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("teletext rows near the bottom") << handGsi() << QList<int>{18, 20, 22};
        QTest::newRow("rows at the top") << handGsi() << QList<int>{1, 3, 5};
        // Rows are held to 1 to 23, so 0, 12 and 40 are written back as 1, 12 and 23.
        QTest::newRow("out of the rows given") << handGsi() << QList<int>{0, 12, 40};
    }
    void cumulativeRowsKeepTheirPositions()
    {
        QFETCH(QByteArray, header);
        QFETCH(QList<int>, positions);
        const QByteArray file = header + handTti(0, 0xFF, 1, {0, 0, 1, 0}, {0, 0, 4, 0}, "First", positions[0])
            + handTti(1, 0xFF, 2, {0, 0, 2, 0}, {0, 0, 4, 0}, "Second", positions[1])
            + handTti(2, 0xFF, 3, {0, 0, 3, 0}, {0, 0, 4, 0}, "Third", positions[2]);
        const QList<SubtitleCue> read = readBack(file, 25);
        QCOMPARE(read.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The place runs from 0 to 1000 and must grow strictly from cue to cue, or the rows of
            // the set would fall on each other.
            QVERIFY(read[i].place >= 0 && read[i].place <= 1000);
            if (i > 0)
                QVERIFY2(read[i].place > read[i - 1].place, qPrintable(QString::number(read[i].place)));
        }
        int replaced = 0;
        const QByteArray written = writeEbuStl(read, 25, "t", "en", false, &replaced);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(int(block(written, i).at(13)), std::clamp(positions[i], 1, 23));
        // Reading the written file gives the same places, so saving again and again does not make
        // the rows drift.
        const QList<SubtitleCue> again = readBack(written, 25);
        QCOMPARE(again.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(again[i].place, read[i].place);
        // Offset 4 tells a block's part in a cumulative set: 1 for the first, 2 for those between
        // and 3 for the last. The writer has to recognize the set from the cues alone.
        QCOMPARE(written.mid(kGsi + 4, 1) + written.mid(kGsi + kTti + 4, 1) + written.mid(kGsi + 2 * kTti + 4, 1),
                 bytes({1, 2, 3}));
    }

    void longTextCut()
    {
        int replaced = 0;
        const QByteArray file =
            writeEbuStl({cue(0, 10, QString(150, QLatin1Char('x')))}, 25, "t", "en", false, &replaced);
        // 150 letters are cut to the 112 the block holds. A full block has no 8F at its end, so a
        // reader cannot count on finding one.
        QCOMPARE(block(file, 0).mid(16), QByteArray(112, 'x'));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("why");
        int replaced = 0;
        const QByteArray good = writeEbuStl({cue(0, 10, "x")}, 25, "t", "en", false, &replaced);
        const QString notStl = QStringLiteral("This is not an EBU STL subtitle file.");
        // One byte less than the 1024 of the header and the 128 of one block, the smallest file
        // that can hold a subtitle.
        QTest::newRow("1151 bytes") << good.left(1151) << notStl;
        QByteArray wrongMark = good;
        // Offset 4 is the T of the STL mark that starts at offset 3.
        wrongMark[4] = 'X';
        QTest::newRow("no STL mark") << wrongMark << notStl;
        QByteArray userData = good;
        // Offset 3 says how a block relates to the next: FF ends a subtitle, lower numbers
        // continue it, and FE marks user data, which holds no text to show.
        userData[kGsi + 3] = char(0xFE);
        QTest::newRow("user data block") << userData << QStringLiteral("No subtitles were found in this file.");
        QByteArray controls = good;
        // The single letter "x" is overwritten too, so nothing is left to show once the control
        // codes are taken out.
        controls.replace(kGsi + 16, 3, bytes({0x0D, 0x0B, 0x8F}));
        QTest::newRow("control codes only") << controls << QStringLiteral("No subtitles were found in this file.");
        QByteArray comment = good;
        // Offset 15 marks a block as a translator's comment.
        comment[kGsi + 15] = 1;
        QTest::newRow("comment") << comment << QStringLiteral("No subtitles were found in this file.");
    }
    void refused()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, why);
        QList<SubtitleCue> kept = {cue(1, 2, "old")};
        QString error;
        QVERIFY(!readEbuStl(file, 25, &kept, &error));
        QCOMPARE(error, why);
        // On a failure the caller's list stays as it was; it is not emptied.
        QCOMPARE(kept, QList{cue(1, 2, "old")});
    }

    void readsOthersFiles()
    {
        int replaced = 0;
        QByteArray file = writeEbuStl({cue(0, 25, "A"), cue(25, 50, "note"), cue(50, 75, "B"), cue(75, 100, "C")}, 25,
                                      "t", "en", false, &replaced);
        // A 24-frame disk code is timed at 25; a translator's note is not shown;
        // a subtitle spread over two blocks is one cue; bytes after the last block are ignored.
        file.replace(3, 8, "STL24.01");
        file[kGsi + kTti + 15] = 1;
        file[kGsi + 2 * kTti + 3] = 0;
        file[kGsi + 3 * kTti + 3] = char(0xFF);
        // The blocks of one subtitle share its number.
        file.replace(kGsi + 3 * kTti + 1, 2, file.mid(kGsi + 2 * kTti + 1, 2));
        file += "tail";
        // At a project rate of 50 the file's frames count double, so A runs from 0 to 50. The
        // joined cue keeps the time of its first block, 50 to 75 in the file, and the 75 to 100 of
        // the second block is not used.
        QCOMPARE(readBack(file, 50), QList({cue(0, 50, "A"), cue(100, 150, "BC")}));
        QList<SubtitleCue> viaEntry;
        QString why;
        // The general entry finds the format from the content alone here, while
        // readsHandMadeFiles() names it.
        QVERIFY(parseSubtitles(file, QString(), 50, &viaEntry, &why));
        QCOMPARE(viaEntry.size(), 2);
    }

    // Files laid out byte by byte; the expected texts and times are what the
    // format's tables give for those bytes.
    void readsHandMadeFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("cues");
        QTest::addColumn<QString>("note");
        // The literal is split after C2 because "e" is a hex digit and would be read as part of
        // the escape.
        const QByteArray g2 = QByteArray("Caf\xC2") + "e " + char(0xA3) + "5 Stra" + char(0xFB) + "e " + char(0xE9)
            + "rsted " + char(0xA9) + "hi" + char(0xB9) + " 1" + char(0xBD) + char(0xB0);
        QTest::newRow("upper half of the Latin table")
            << handGsi() + handTti(0, 0xFF, 0, {0, 0, 1, 0}, {0, 0, 2, 0}, g2)
            << QStringList{QStringLiteral("25-50 Café £5 Straße Ørsted ‘hi’ 1½°")} << "";
        QTest::newRow("cumulative set")
            << handGsi() + handTti(0, 0xFF, 1, {0, 0, 1, 0}, {0, 0, 4, 0}, "First")
                   + handTti(1, 0xFF, 2, {0, 0, 2, 0}, {0, 0, 4, 0}, "Second")
                   + handTti(2, 0xFF, 3, {0, 0, 3, 0}, {0, 0, 4, 0}, "Third")
            << QStringList{"25-100 First", "50-100 Second", "75-100 Third"} << "";
        // The texts are joined as they stand, with no space added, so the spaces at the seams are
        // in the blocks themselves.
        QTest::newRow("extension blocks")
            << handGsi() + handTti(0, 0x00, 0, {0, 0, 1, 0}, {0, 0, 2, 0}, "Long subtitle ")
                   + handTti(0, 0x01, 0, {0, 0, 1, 0}, {0, 0, 2, 0}, "continues")
                   + handTti(0, 0xFF, 0, {0, 0, 1, 0}, {0, 0, 2, 0}, QByteArray(" here\x8A") + "row two")
            << QStringList{"25-50 Long subtitle continues here\nrow two"} << "";
        // A new subtitle number ends a chain that has no FF block; the text gathered so far is
        // kept as a cue.
        QTest::newRow("extension chain without its last block")
            << handGsi() + handTti(0, 0x00, 0, {0, 0, 1, 0}, {0, 0, 2, 0}, "Cut ")
                   + handTti(0, 0x01, 0, {0, 0, 1, 0}, {0, 0, 2, 0}, "short")
                   + handTti(1, 0xFF, 0, {0, 0, 3, 0}, {0, 0, 4, 0}, "Next")
            << QStringList{"25-50 Cut short", "75-100 Next"} << "";
        QTest::newRow("user data block")
            << handGsi() + handTti(0, 0xFE, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, "VENDOR DATA")
                   + handTti(1, 0xFF, 0, {0, 0, 1, 0}, {0, 0, 2, 0}, "Hello")
            << QStringList{"25-50 Hello"} << "";
        // When no cue lies before the programme start, the start is taken off every time:
        // 10:00:02:12 becomes 2 x 25 + 12 = 62.
        QTest::newRow("times from the start of programme")
            << handGsi("10000000") + handTti(0, 0xFF, 0, {10, 0, 1, 0}, {10, 0, 2, 12}, "On time")
                   + handTti(1, 0xFF, 0, {10, 0, 3, 0}, {10, 0, 4, 0}, "Later")
            << QStringList{"25-62 On time", "75-100 Later"}
            << "The times count from the programme start 10:00:00:00 given in the file.";
        // One cue before the start is enough to leave all times as written. The second then begins
        // at 36000 s x 25 = 900000, and no note is given.
        QTest::newRow("cue before the start of programme")
            << handGsi("10000000") + handTti(0, 0xFF, 0, {0, 0, 5, 0}, {0, 0, 6, 0}, "Early")
                   + handTti(1, 0xFF, 0, {10, 0, 0, 0}, {10, 0, 1, 0}, "Late")
            << QStringList{"125-150 Early", "900000-900025 Late"} << "";
    }
    void readsHandMadeFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, cues);
        QFETCH(QString, note);
        QList<SubtitleCue> read;
        QString why;
        QVERIFY2(parseSubtitles(file, QStringLiteral("stl"), 25, &read, &why), qPrintable(why));
        QCOMPARE(described(read), cues);
        // The message may be filled on success too, where it is a note for the user and not an
        // error.
        QCOMPARE(why, note);
    }

    void writesTheUpperHalf()
    {
        int replaced = -1;
        const QString text = QStringLiteral("Café £5 Straße Ørsted ½ Ω Ա");
        const QByteArray file = writeEbuStl({cue(0, 25, text)}, 25, "t", "en", false, &replaced);
        // Only the Armenian letter at the end has no code in the Latin table.
        QCOMPARE(replaced, 1);
        QCOMPARE(block(file, 0).mid(16, 28),
                 QByteArray("Caf\xC2") + "e " + char(0xA3) + "5 Stra" + char(0xFB) + "e " + char(0xE9) + "rsted "
                     + char(0xBD) + " " + char(0xE0) + " ?");
        QCOMPARE(described(readBack(file, 25)), QStringList{QStringLiteral("0-25 Café £5 Straße Ørsted ½ Ω ?")});
    }

    void codings()
    {
        int replaced = 0;
        // A letter takes one accent: the second, given here as a combining mark, is dropped
        // without being counted as replaced.
        QCOMPARE(encodeStlText(QStringLiteral("ŽǍ\u0301x"), false, &replaced), bytes({0xCF, 'Z', 0xCF, 'A', 'x'}));
        QCOMPARE(replaced, 0);
        QCOMPARE(encodeStlText(QStringLiteral("Ѝѝ"), true, &replaced), bytes({0xAD, 0xFD}));
        // The Cyrillic table has no accented Latin letters, so this one is replaced and counted.
        QCOMPARE(encodeStlText(QStringLiteral("é"), true, &replaced), QByteArray("?"));
        QCOMPARE(replaced, 1);
        // An accent with no composed letter to make (C9 before "x") and one at the end of the text
        // are both dropped.
        QCOMPARE(decodeStlText(bytes({0xC2, 'e', 0xC9, 'x', 0xA5, 0xC2}), false), QStringLiteral("éx¥"));
        // Only A1 and F1 give letters; A0, F0, the control code 1C and the filler 8F leave nothing
        // in the text.
        QCOMPARE(decodeStlText(bytes({0xA0, 0xA1, 0xF0, 0xF1, 0x1C, 0x8F}), true), QStringLiteral("Ёё"));
    }
};

// The tests handle only bytes and text, so they run without a display.
QTEST_GUILESS_MAIN(TestEbuStl)
#include "tst_ebustl.moc"
