// The catalogue of broadcast-graphic kinds.
#include "editor/graphics/broadcast/broadcastkinds.h"

#include <QTest>

using namespace editor;

// Holds the catalogue of kinds to a second, written-out copy of its values. Each _data slot fills
// a table, and the slot of the same name runs once for each row, looking up a kind or group by
// number and comparing the answer. The remaining tests pin down lookups outside the table and the
// exact sample words whose line positions matter. A new kind therefore needs a row in rows_data(),
// a new count in rows() and new upper numbers in clamping_data().
class TstBroadcastKinds : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void clamping_data();
    void clamping();
    void groups_data();
    void groups();
    void hints();
    void slate_data();
    void slate();
    void samplesKeepEmptyLines();
};

// One row for each kind, named by its number. The values must have the exact type of their column,
// so whole seconds are written as 6.0: Qt Test does not accept an int for a double column.
void TstBroadcastKinds::rows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("group");
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("fullFrame");
    QTest::newRow("0") << 0 << "News opener" << 0 << QColor(200, 30, 40) << 6.0 << true;
    QTest::newRow("1") << 1 << "News closer" << 0 << QColor(200, 30, 40) << 6.0 << true;
    QTest::newRow("2") << 2 << "News bumper" << 0 << QColor(200, 30, 40) << 4.0 << false;
    QTest::newRow("3") << 3 << "Breaking news banner" << 1 << QColor(210, 20, 30) << 10.0 << false;
    QTest::newRow("4") << 4 << "Name strap (lower third)" << 1 << QColor(245, 166, 35) << 6.0 << false;
    QTest::newRow("5") << 5 << "LIVE and place bug" << 1 << QColor(220, 30, 40) << 10.0 << false;
    QTest::newRow("6") << 6 << "News ticker" << 2 << QColor(30, 90, 200) << 20.0 << false;
    QTest::newRow("7") << 7 << "Countdown leader" << 3 << QColor(245, 166, 35) << 10.0 << true;
    QTest::newRow("8") << 8 << "Commercial slate (clock)" << 3 << QColor(245, 166, 35) << 10.0 << true;
    QTest::newRow("9") << 9 << "Sports score bug" << 1 << QColor(30, 110, 220) << 30.0 << false;
    QTest::newRow("10") << 10 << "Segment title card" << 0 << QColor(245, 166, 35) << 5.0 << false;
    QTest::newRow("11") << 11 << "Colour bars (EBU)" << 6 << QColor(255, 255, 255) << 30.0 << true;
    QTest::newRow("12") << 12 << "Quote card" << 4 << QColor(245, 166, 35) << 8.0 << false;
    QTest::newRow("13") << 13 << "Programme title" << 0 << QColor(245, 166, 35) << 6.0 << false;
    QTest::newRow("14") << 14 << "Placeholder (story slug)" << 6 << QColor(245, 166, 35) << 10.0 << true;
    QTest::newRow("15") << 15 << "Weather map" << 4 << QColor(30, 140, 230) << 10.0 << true;
    QTest::newRow("16") << 16 << "Election results" << 4 << QColor(200, 30, 40) << 10.0 << true;
    QTest::newRow("17") << 17 << "Markets and rates" << 4 << QColor(20, 160, 110) << 12.0 << true;
    QTest::newRow("18") << 18 << "Animated headlines" << 2 << QColor(210, 20, 30) << 12.0 << false;
    QTest::newRow("19") << 19 << "Full-screen graphic" << 4 << QColor(245, 166, 35) << 10.0 << true;
    QTest::newRow("20") << 20 << "Channel branding bug" << 1 << QColor(245, 166, 35) << 30.0 << false;
    QTest::newRow("21") << 21 << "Animated logo" << 0 << QColor(245, 166, 35) << 4.0 << true;
    QTest::newRow("22") << 22 << "End credits" << 5 << QColor(245, 166, 35) << 20.0 << true;
    QTest::newRow("23") << 23 << "On-air countdown" << 3 << QColor(220, 30, 40) << 30.0 << false;
}

void TstBroadcastKinds::rows()
{
    QFETCH(int, kind);
    // Checked in every row, so a kind added to the catalogue without a change here fails the whole
    // table and not just one row.
    QCOMPARE(broadcastKindCount(), 24);
    QTEST(broadcastKindName(kind), "name");
    QTEST(broadcastGroup(kind), "group");
    QTEST(broadcastAccent(kind), "accent");
    QTEST(broadcastSeconds(kind), "seconds");
    QTEST(broadcastFullFrame(kind), "fullFrame");
    // Only the presence of a hint and a sample is checked for every kind; hints(), slate() and
    // samplesKeepEmptyLines() check the wording of a few.
    QVERIFY(!broadcastHint(kind).isEmpty());
    QVERIFY(!broadcastSampleText(kind, 10).isEmpty());
}

// Pairs a number outside the table with the row it must fall back to. The valid kinds are 0 to 23,
// so -1 and 24 test the edges themselves.
void TstBroadcastKinds::clamping_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("row");
    QTest::newRow("far below") << -5 << 0;
    QTest::newRow("just below") << -1 << 0;
    QTest::newRow("just above") << 24 << 23;
    QTest::newRow("far above") << 99 << 23;
}

// The fallback differs by function. Kind 24 takes its name, accent, seconds and full-frame flag
// from row 23, but its group is 6, although row 23 itself is in group 3.
void TstBroadcastKinds::clamping()
{
    QFETCH(int, kind);
    QFETCH(int, row);
    QCOMPARE(broadcastKindName(kind), broadcastKindName(row));
    QCOMPARE(broadcastAccent(kind), broadcastAccent(row));
    QCOMPARE(broadcastSeconds(kind), broadcastSeconds(row));
    QCOMPARE(broadcastFullFrame(kind), broadcastFullFrame(row));
    // Outside the table there is no hint, no sample and the technical group.
    QCOMPARE(broadcastHint(kind), QString());
    QCOMPARE(broadcastSampleText(kind, 10), QString());
    QCOMPARE(broadcastGroup(kind), 6);
}

// Group numbers are not pulled back into range as kinds are: -1 and 7 give an empty name and not
// that of the first or last group.
void TstBroadcastKinds::groups_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("name");
    QTest::newRow("below") << -1 << "";
    QTest::newRow("0") << 0 << "Openers and closers";
    QTest::newRow("1") << 1 << "Name straps and corner graphics";
    QTest::newRow("2") << 2 << "Tickers and headlines";
    QTest::newRow("3") << 3 << "Countdowns and clocks";
    QTest::newRow("4") << 4 << "Information graphics";
    QTest::newRow("5") << 5 << "Credits";
    QTest::newRow("6") << 6 << "Technical";
    QTest::newRow("above") << 7 << "";
}

void TstBroadcastKinds::groups()
{
    QFETCH(int, group);
    QCOMPARE(broadcastGroupCount(), 7);
    QTEST(broadcastGroupName(group), "name");
}

// The hints describe the line layout a user has to type, so they must keep in step with how the
// lines are read. The slate hint's "Label: value" is also the form of the sample lines checked in
// slate().
void TstBroadcastKinds::hints()
{
    QCOMPARE(broadcastHint(9),
             QString::fromUtf8("Lines 1\u20134: home team, its score, away team, its score. Line 5: the clock; "
                               "\">12:30\" runs it on from 12:30."));
    QCOMPARE(broadcastHint(8),
             QStringLiteral("One field a line, as \"Label: value\". The big number counts the "
                            "seconds to the commercial."));
}

// The clock number pads the seconds to three digits while the duration does not: 7 gives "007" in
// one and "7" in the other. Zero stands for no length and is shown as 30 in both.
void TstBroadcastKinds::slate_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("duration");
    QTest::newRow("no length is a 30-second spot") << 0 << "Clock: JORV/0001/030"
                                                   << "Duration: 30\"";
    QTest::newRow("125") << 125 << "Clock: JORV/0001/125"
                         << "Duration: 125\"";
    QTest::newRow("7") << 7 << "Clock: JORV/0001/007"
                       << "Duration: 7\"";
}

void TstBroadcastKinds::slate()
{
    QFETCH(int, seconds);
    // Kind 8 is the commercial slate. The day is passed in so that the last line does not depend
    // on the clock of the machine.
    const QStringList lines = broadcastSampleText(8, seconds, QDate(2026, 3, 9)).split(QLatin1Char('\n'));
    // Comes before the lookups by position, since QCOMPARE leaves the function on failure and
    // at(6) needs seven lines.
    QCOMPARE(lines.size(), 7);
    QTEST(lines.at(0), "clock");
    QTEST(lines.at(4), "duration");
    QCOMPARE(lines.at(6), QStringLiteral("Date: 09.03.2026"));
}

void TstBroadcastKinds::samplesKeepEmptyLines()
{
    // split() keeps empty parts by default, so a leading line break shows up as an empty first
    // entry. If the sample were trimmed, the list would have two entries and the later lines would
    // move up one place.
    const QStringList logo = broadcastSampleText(21, 4).split(QLatin1Char('\n'));
    QCOMPARE(logo.size(), 3);
    QCOMPARE(logo.first(), QString());
    const QStringList credits = broadcastSampleText(22, 20, QDate(2026, 1, 1)).split(QLatin1Char('\n'));
    // Counts the blank lines between the blocks of the credits, which would be lost if empty lines
    // were dropped.
    QCOMPARE(credits.count(QString()), 3);
    QCOMPARE(credits.last(), QString::fromUtf8("\u00a9 2026"));
    // Entry 2 is the third line of the breaking news banner's sample, its ticker text, where one
    // bullet parts two items with two spaces on either side.
    QCOMPARE(broadcastSampleText(3, 10).split(QLatin1Char('\n')).at(2),
             QString::fromUtf8("More news in the ticker  \u2022  Another line of news"));
}

// Runs with a core application only, as nothing here draws; QColor is a plain value that needs no
// GUI application.
QTEST_GUILESS_MAIN(TstBroadcastKinds)
#include "tst_broadcastkinds.moc"
