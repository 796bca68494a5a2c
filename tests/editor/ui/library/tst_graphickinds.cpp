// Names and sample words of the generated graphic kinds.
#include "editor/ui/library/graphickinds.h"

#include <QTest>

using namespace editor;

// Checks fixed tables through plain function calls. Three of the tests take their cases from a
// _data method, and motionAndOverlayNames() stands alone.
class TstGraphicKinds : public QObject
{
    Q_OBJECT

private slots:
    void broadcastNamesAreClamped_data();
    void broadcastNamesAreClamped();
    void slateFollowsTheLength_data();
    void slateFollowsTheLength();
    void samplesKeepTheirLines_data();
    void samplesKeepTheirLines();
    void motionAndOverlayNames();
};

// Names are clamped at both ends of the table: -5 reads like 0 and 99 like 23.
void TstGraphicKinds::broadcastNamesAreClamped_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("below the table") << -5 << "News opener";
    QTest::newRow("the first") << 0 << "News opener";
    QTest::newRow("the name strap") << 4 << "Name strap (lower third)";
    QTest::newRow("the last") << 23 << "On-air countdown";
    QTest::newRow("above the table") << 99 << "On-air countdown";
}

void TstGraphicKinds::broadcastNamesAreClamped()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    // Fixes the table's size, so the last valid index is 23. A new kind changes this number and
    // the two last rows of the data.
    QCOMPARE(broadcastKindCount(), 24);
    QCOMPARE(broadcastKindName(kind), name);
}

// The length appears twice on the slate. The clock number is padded to three digits, so 7 gives
// 007, and the duration stays in plain seconds, so 125 is not turned into minutes. A length of 0
// is taken as 30.
void TstGraphicKinds::slateFollowsTheLength_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("duration");
    QTest::newRow("no length counts as 30") << 0 << "Clock: JORV/0001/030"
                                            << "Duration: 30\"";
    QTest::newRow("seven seconds") << 7 << "Clock: JORV/0001/007"
                                   << "Duration: 7\"";
    QTest::newRow("over two minutes") << 125 << "Clock: JORV/0001/125"
                                      << "Duration: 125\"";
}

void TstGraphicKinds::slateFollowsTheLength()
{
    QFETCH(int, seconds);
    QFETCH(QString, clock);
    QFETCH(QString, duration);
    // Kind 8 is the slate. The date is passed in, which keeps the expected last line the same on
    // whatever day the test runs.
    const QStringList lines = broadcastSampleText(8, seconds, QDate(2026, 3, 9)).split(QLatin1Char('\n'));
    // Checked first because the fixed positions up to 6 are read below.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.at(0), clock);
    QCOMPARE(lines.at(1), QStringLiteral("Title: Spring campaign"));
    QCOMPARE(lines.at(4), duration);
    QCOMPARE(lines.at(5), QStringLiteral("Audio: Stereo, -23 LUFS"));
    QCOMPARE(lines.at(6), QStringLiteral("Date: 09.03.2026"));
}

// Unlike the names, sample texts are not clamped: kinds -1 and 24, just outside the table, give an
// empty text.
void TstGraphicKinds::samplesKeepTheirLines_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("lines"); // 0: empty text
    QTest::addColumn<int>("emptyLines");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("below the table") << -1 << 0 << 0 << ""
                                     << "";
    QTest::newRow("above the table") << 24 << 0 << 0 << ""
                                     << "";
    QTest::newRow("name strap") << 4 << 2 << 0 << "Name Surname"
                                << "Role, organisation";
    QTest::newRow("ticker bullets") << 6 << 2 << 0 << "NEWS"
                                    << "First line of news  \u2022  Second line of news  \u2022  Third line of news";
    QTest::newRow("quote with its dash") << 12 << 2 << 0 << "The words someone said, as they said them."
                                         << "\u2014 Name Surname";
    QTest::newRow("score bug") << 9 << 5 << 0 << "HOME"
                               << ">00:00";
    // The first line is empty on purpose, as the logo has no picture. It still counts, so the text
    // has three lines with one of them empty.
    QTest::newRow("logo without a picture") << 21 << 3 << 1 << ""
                                            << "News that matters";
    // The blank lines that space out the credits are part of the text: 3 of the 11 lines are
    // empty.
    QTest::newRow("credits with their spaces") << 22 << 11 << 3 << "# Programme title"
                                               << "\u00a9 2026";
    QTest::newRow("one line") << 23 << 1 << 0 << "LIVE IN"
                              << "LIVE IN";
}

void TstGraphicKinds::samplesKeepTheirLines()
{
    QFETCH(int, kind);
    QFETCH(int, lines);
    QFETCH(int, emptyLines);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const QString text = broadcastSampleText(kind, 10, QDate(2026, 3, 9));
    // Has to return before the split, because splitting an empty string gives a list with one
    // empty part and not an empty list.
    if (lines == 0) {
        QVERIFY(text.isEmpty());
        return;
    }
    const QStringList split = text.split(QLatin1Char('\n'));
    QCOMPARE(split.size(), lines);
    // Counts lines without a single character; a line of spaces would not match.
    QCOMPARE(split.count(QString()), emptyLines);
    QCOMPARE(split.first(), first);
    QCOMPARE(split.last(), last);
}

// Both name tables are clamped like the broadcast names. With 368 motion graphics index 400 reads
// as 367, and with 27 overlays index 27, one past the end, reads as 26.
void TstGraphicKinds::motionAndOverlayNames()
{
    QCOMPARE(MotionGraphics::count(), 368);
    QCOMPARE(MotionGraphics::name(-3), QStringLiteral("Shape burst"));
    QCOMPARE(MotionGraphics::name(400), QStringLiteral("Neon outline"));
    // A motion graphic may have no sample words, and then the text is empty.
    QVERIFY(MotionGraphics::sampleText(120).isEmpty());
    QCOMPARE(Overlays::count(), 27);
    QCOMPARE(Overlays::name(3), QStringLiteral("Old film: dust and scratches"));
    QCOMPARE(Overlays::name(27), QStringLiteral("Null (a layer to hang others on)"));
}

// Names and texts need no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstGraphicKinds)
#include "tst_graphickinds.moc"
