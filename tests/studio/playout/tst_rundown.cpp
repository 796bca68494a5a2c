/*
 * Checks Rundown, a list of clip rows and block rows in which one row may be on air: its time
 * texts, its edits, its JSON storage and its projected start times. Every test builds its own
 * Rundown and shares no state with the others. Most edits go in through addClips, addBlock and
 * takeLength, and results are read back from items(), current() or the display rows that project()
 * returns. Tests of projected times take the time from a ManualClock, so they don't depend on when
 * they run.
 */
#include "studio/playout/rundown.h"

#include "tests/support/memorysettings.h"
#include "studio/model/studioclock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using testsupport::MemorySettings;

QStringList clips(int n, const QString &stem = QStringLiteral("/clips/c"))
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << stem + QString::number(i) + QStringLiteral(".mp4");
    return out;
}

// Names of the rows, so an edit's result reads as one list.
QStringList names(const Rundown &r)
{
    QStringList out;
    for (const Rundown::Item &item : r.items())
        out << (item.block ? QStringLiteral("#") : item.name);
    return out;
}

// The date is fixed and the zone is UTC, so neither the machine's time zone nor a daylight saving
// change can shift an expected time.
ManualClock clockAt(const QTime &t)
{
    return ManualClock(10000, QDateTime(QDate(2026, 5, 4), t, QTimeZone::utc()));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row, so the two names must
// stay in step.
class TestRundown : public QObject
{
    Q_OBJECT
private slots:
    void formatLength_data();
    void formatLength();
    void blockTime_data();
    void blockTime();
    void addingSkipsOtherFilesAndTakesKnownLengths();
    void editsKeepTheRowOnAir();
    void guardsAroundTheRowOnAir_data();
    void guardsAroundTheRowOnAir();
    void storageRoundTrip();
    void storageReadsEveryShape();
    void blockRemarks_data();
    void blockRemarks();
    void waitingBlockMovesTheProjection();
    void projectionStartsWhenTheClipOnAirStarted();
    void looksOfRows();
};

void TestRundown::formatLength_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("95040") << qint64(95040) << "00:01:35";
    // 90000000 ms is 25 hours, and the hour field goes on counting instead of starting again at 00
    // as a time of day would.
    QTest::newRow("hours do not wrap") << qint64(90000000) << "25:00:00";
    // One millisecond short of an hour: the remainder is cut off, not rounded up to 01:00:00.
    QTest::newRow("truncates") << qint64(3599999) << "00:59:59";
    QTest::newRow("zero") << qint64(0) << "00:00:00";
    QTest::newRow("negative") << qint64(-5000) << "00:00:00";
    // The value is far beyond 32 bits, so this row fails if the length passes through an int. The
    // hour field also grows past two digits.
    QTest::newRow("many hours") << qint64(360000000000) << "100000:00:00";
}

void TestRundown::formatLength()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(Rundown::formatLength(ms), text);
}

void TestRundown::blockTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("at");
    QTest::newRow("HH:mm") << "07:30" << QTime(7, 30);
    QTest::newRow("HH:mm:ss") << "07:30:15" << QTime(7, 30, 15);
    QTest::newRow("trimmed") << "  23:05 " << QTime(23, 5);
    // From here on the texts can't be read as a time. The block is still added, but with an
    // invalid QTime, which makes it a block without a fixed time.
    QTest::newRow("dot") << "7.30" << QTime();
    QTest::newRow("empty") << "" << QTime();
    QTest::newRow("out of range") << "25:00" << QTime();
    QTest::newRow("three colons") << "07:30:15:00" << QTime();
}

void TestRundown::blockTime()
{
    QFETCH(QString, text);
    QFETCH(QTime, at);
    // The preset is the next full hour: 14:23:59 gives 15:00, where half-hour steps would give
    // 14:30. From 23:30 it wraps to 00:00.
    QCOMPARE(Rundown::presetBlockText(QDateTime(QDate(2026, 5, 4), QTime(14, 23, 59))), QStringLiteral("15:00"));
    QCOMPARE(Rundown::presetBlockText(QDateTime(QDate(2026, 5, 4), QTime(23, 30))), QStringLiteral("00:00"));
    Rundown r;
    r.addBlock(text, -1);
    QCOMPARE(r.items().at(0).at, at);
    QCOMPARE(r.items().at(0).at.isValid(), at.isValid());
    // check() returns a description of what is inconsistent in the list, so an empty string means
    // success and any other text becomes the failure message.
    QVERIFY2(r.check().isEmpty(), qPrintable(r.check()));
}

void TestRundown::addingSkipsOtherFilesAndTakesKnownLengths()
{
    Rundown r;
    // Only the last suffix decides, in either case: .MOV is taken, while x.mp4.part is refused
    // despite the .mp4 inside it. The lookup answers -1 for a clip whose length it doesn't know.
    const QStringList added =
        r.addClips({QStringLiteral("/a/News.Late.MOV"), QStringLiteral("/a/notes.txt"), QStringLiteral("/a/x.mp4.part"),
                    QStringLiteral("/a/y.mkv")},
                   -1, [](const QString &p) { return p.endsWith(QLatin1String("MOV")) ? 95040 : -1; });
    QCOMPARE(added, QStringList({QStringLiteral("/a/News.Late.MOV"), QStringLiteral("/a/y.mkv")}));
    QCOMPARE(names(r), QStringList({QStringLiteral("News.Late"), QStringLiteral("y")}));
    QCOMPARE(r.items().at(0).ms, 95040);
    QCOMPARE(r.items().at(1).ms, 0); // unknown stays 0, never -1
    QVERIFY(r.takeLength(QStringLiteral("/a/y.mkv"), 1200));
    // A length of 0 is refused and reported as false, so the 1200 stored just before survives.
    QVERIFY(!r.takeLength(QStringLiteral("/a/y.mkv"), 0));
    QCOMPARE(r.items().at(1).ms, 1200);
}

void TestRundown::editsKeepTheRowOnAir()
{
    Rundown r;
    r.addClips(clips(6), -1);
    r.setCurrent(4);
    // Three clips dropped onto row 2 land at rows 2-4; the clip on air moves down three.
    r.addClips(clips(3, QStringLiteral("/new/n")), 2);
    QCOMPARE(r.current(), 7);
    QCOMPARE(r.items().at(r.current()).name, QStringLiteral("c4"));
    QCOMPARE(names(r).mid(2, 3), QStringList({"n0", "n1", "n2"}));
    QVERIFY2(r.check().isEmpty(), qPrintable(r.check()));

    // A block with the row on air selected goes to the end.
    QCOMPARE(r.addBlock(QStringLiteral("10:00"), 7), 9);
    QCOMPARE(r.current(), 7);
    // Before a selected row above the one on air: inserted there, on air moves on.
    QCOMPARE(r.addBlock(QString(), 1), 1);
    QCOMPARE(r.current(), 8);
    QCOMPARE(r.items().at(8).name, QStringLiteral("c4"));

    // The row on air can't be removed. Removing row 0 above it then shifts it from 8 to 7, while
    // removing row 9 below it leaves the index alone.
    QVERIFY(!r.remove(8));
    QVERIFY(r.remove(0));
    QCOMPARE(r.current(), 7);
    QVERIFY(r.remove(9));
    QCOMPARE(r.current(), 7);
    QCOMPARE(r.items().at(r.current()).name, QStringLiteral("c4"));
    QVERIFY(!r.remove(-1));
    QVERIFY(!r.remove(r.size()));
    QVERIFY2(r.check().isEmpty(), qPrintable(r.check()));

    // Unlike remove(), clear() also drops the row on air, and current() falls back to -1.
    r.clear();
    QCOMPARE(r.size(), 0);
    QCOMPARE(r.current(), -1);
    QVERIFY(!r.remove(0));
    QVERIFY(!r.moveUp(0));
    QVERIFY(!r.moveDown(0));
}

// A move swaps two neighbours and is refused if either of them is the row on air. Row 3 can't go
// up because it would trade places with row 2, but it can go down, since that touches only rows 3
// and 4.
void TestRundown::guardsAroundTheRowOnAir_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("moved");
    // Five rows, row 2 on air.
    QTest::newRow("up top") << true << 0 << false;
    QTest::newRow("up above air") << true << 1 << true;
    QTest::newRow("up on air") << true << 2 << false;
    QTest::newRow("up right after air") << true << 3 << false;
    QTest::newRow("up later") << true << 4 << true;
    QTest::newRow("down first") << false << 0 << true;
    QTest::newRow("down into air") << false << 1 << false;
    QTest::newRow("down on air") << false << 2 << false;
    QTest::newRow("down after air") << false << 3 << true;
    QTest::newRow("down last") << false << 4 << false;
    QTest::newRow("down outside") << false << -1 << false;
}

void TestRundown::guardsAroundTheRowOnAir()
{
    QFETCH(bool, up);
    QFETCH(int, row);
    QFETCH(bool, moved);
    Rundown r;
    r.addClips(clips(5), -1);
    r.setCurrent(2);
    const QStringList before = names(r);
    QCOMPARE(up ? r.moveUp(row) : r.moveDown(row), moved);
    QCOMPARE(r.current(), 2);
    QCOMPARE(r.items().at(2).name, QStringLiteral("c2"));
    // A refused move must leave the order untouched, so the expected list changes only when the
    // table says the row moved.
    QStringList expected = before;
    if (moved)
        expected.swapItemsAt(row, up ? row - 1 : row + 1);
    QCOMPARE(names(r), expected);
}

void TestRundown::storageRoundTrip()
{
    Rundown r;
    r.addClips({QStringLiteral("/c/Long.mp4")}, -1);
    r.addBlock(QStringLiteral("07:30:15"), -1);
    r.addBlock(QString(), -1);
    r.addClips({QStringLiteral("/c/Ümlaut clip.mkv")}, -1);
    // Beyond a double's exact integers: only a text form keeps it.
    r.takeLength(QStringLiteral("/c/Long.mp4"), 9007199254740993LL);

    MemorySettings settings;
    r.save(settings);
    const QJsonArray stored =
        QJsonDocument::fromJson(settings.values.value(Rundown::kSettingKey).toByteArray()).array();
    QCOMPARE(stored.size(), 4);
    QCOMPARE(stored.at(0).toObject().value("ms").toString(), QStringLiteral("9007199254740993"));
    QCOMPARE(stored.at(1).toObject().value("at").toString(), QStringLiteral("07:30:15"));
    // A block is recognised by its own keys: one without a time has no "at" at all, and blocks
    // carry no "path".
    QVERIFY(stored.at(2).toObject().contains("blockName"));
    QVERIFY(!stored.at(2).toObject().contains("at"));
    QVERIFY(!stored.at(1).toObject().contains("path"));

    Rundown back;
    back.load(settings);
    QCOMPARE(back.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const Rundown::Item &a = r.items().at(i);
        const Rundown::Item &b = back.items().at(i);
        QCOMPARE(b.block, a.block);
        QCOMPARE(b.path, a.path);
        QCOMPARE(b.name, a.name);
        QCOMPARE(b.ms, a.ms);
        QCOMPARE(b.blockName, a.blockName);
        QCOMPARE(b.at, a.at);
    }
    // Loading puts no row on air.
    QCOMPARE(back.current(), -1);
    QCOMPARE(back.toJson(), r.toJson());
}

void TestRundown::storageReadsEveryShape()
{
    // Damaged entries still become rows, so the empty object and the bare 5 both count towards the
    // six. Unusable fields fall back to defaults: "x" as a length gives 0, "7:3" gives an invalid
    // time, and a missing name stays empty instead of being derived from the path. A plain number
    // is accepted for "ms" although saving writes text.
    Rundown r;
    r.fromJson(
        R"([{"path":"/a.mp4","name":"a","ms":1500},{"path":"/b.mp4","ms":"x"},{"block":true,"blockName":"Sport","at":"7:3"},{"block":true,"at":"21:00:00"},{},5])");
    QCOMPARE(r.size(), 6);
    QCOMPARE(r.items().at(0).ms, 1500);
    QCOMPARE(r.items().at(1).ms, 0);
    QCOMPARE(r.items().at(1).name, QString());
    QCOMPARE(r.items().at(2).blockName, QStringLiteral("Sport"));
    QVERIFY(!r.items().at(2).at.isValid());
    QCOMPARE(r.items().at(3).at, QTime(21, 0));
    QVERIFY(!r.items().at(4).block);

    // fromJson() replaces the list even when it can't read the input: the first bad value already
    // has to clear the six rows from above.
    for (const QByteArray &bad : {QByteArray(), QByteArray("{\"a\":1}"), QByteArray("[{"), QByteArray("\xff\xfe")}) {
        r.fromJson(bad);
        QCOMPARE(r.size(), 0);
    }
    MemorySettings empty;
    r.load(empty);
    QCOMPARE(r.size(), 0);
}

// The remark compares the block's time with the moment the clips before it end. In "waits", 14:00
// plus 10 minutes is 14:10, which leaves 30 minutes until 14:40; in "late", the same 14:10 is 5
// minutes past 14:05.
void TestRundown::blockRemarks_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<qint64>("clipMs");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("remark");
    // One 10 min clip, then the block.
    QTest::newRow("waits") << QTime(14, 0) << qint64(600000) << "14:40"
                           << "   waits 00:30:00";
    QTest::newRow("late") << QTime(14, 0) << qint64(600000) << "14:05"
                          << "   late by 00:05:00";
    // The clip ends at 14:10:00.5. A gap of 500 ms in either direction gives no remark, while the
    // 1001 ms of the later rows does.
    QTest::newRow("half a second early") << QTime(14, 0) << qint64(600500) << "14:10"
                                         << "";
    QTest::newRow("half a second late") << QTime(14, 0) << qint64(599500) << "14:10"
                                        << "";
    QTest::newRow("one second late") << QTime(14, 0) << qint64(598999) << "14:10"
                                     << "   waits 00:00:01";
    QTest::newRow("just past the band") << QTime(14, 0) << qint64(601001) << "14:10"
                                        << "   late by 00:00:01";
    // A block has a time but no date, so the nearer day counts: at 23:50, 00:10 is 20 minutes
    // ahead, and at 00:05, 23:40 is 25 minutes ago rather than almost a day away.
    QTest::newRow("after midnight") << QTime(23, 50) << qint64(0) << "00:10"
                                    << "   waits 00:20:00";
    QTest::newRow("before midnight") << QTime(0, 5) << qint64(0) << "23:40"
                                     << "   late by 00:25:00";
    // 23:30 plus one hour ends at 00:30 the next day, 20 minutes after the block's 00:10.
    QTest::newRow("clips across midnight") << QTime(23, 30) << qint64(3600000) << "00:10"
                                           << "   late by 00:20:00";
}

void TestRundown::blockRemarks()
{
    QFETCH(QTime, now);
    QFETCH(qint64, clipMs);
    QFETCH(QString, at);
    QFETCH(QString, remark);
    Rundown r;
    r.addClips({QStringLiteral("/c/a.mp4")}, -1);
    r.takeLength(QStringLiteral("/c/a.mp4"), clipMs);
    r.addBlock(at, -1);
    ManualClock clock = clockAt(now);
    // No row is on air, so the projection starts at the clock's local time.
    const QList<Rundown::RowView> rows = r.project(clock, 0);
    const QString title = rows.at(1).title;
    QVERIFY2(title.startsWith(QStringLiteral("Block %1:00   [00:00:00]").arg(at)), qPrintable(title));
    // The time and the bracketed length have a fixed width, so any title of this form can be cut
    // at the length of the sample. The bracket is zero because no clip follows the block.
    QCOMPARE(title.mid(QStringLiteral("Block 00:00:00   [00:00:00]").size()), remark);
}

void TestRundown::waitingBlockMovesTheProjection()
{
    Rundown r;
    r.addClips(clips(2), -1);
    r.takeLength(QStringLiteral("/clips/c0.mp4"), 60000);
    r.addBlock(QStringLiteral("12:30"), -1);
    r.addBlock(QString(), -1);
    r.addClips({QStringLiteral("/clips/d.mp4")}, -1);
    r.addClips({QStringLiteral("/clips/e.mp4")}, -1, [](const QString &) { return 30000; });
    r.addBlock(QStringLiteral("12:00"), 0); // above everything, still ahead of the playhead
    ManualClock clock = clockAt(QTime(12, 0, 0));
    const QList<Rundown::RowView> rows = r.project(clock, 0);
    QCOMPARE(rows.size(), 7);
    // The bracket adds up the clips up to the next block: 60 s for c0 and nothing for c1, whose
    // length is unknown.
    QCOMPARE(rows.at(0).title, QStringLiteral("Block 12:00:00   [00:01:00]"));
    QCOMPARE(rows.at(1).starts, QStringLiteral("12:00:00"));
    QCOMPARE(rows.at(2).starts, QStringLiteral("12:01:00"));
    QCOMPARE(rows.at(2).length, QStringLiteral("--:--:--"));
    // Two blocks in a row: the first holds nothing.
    QCOMPARE(rows.at(3).title, QStringLiteral("Block 12:30:00   [00:00:00]   waits 00:29:00"));
    QCOMPARE(rows.at(4).title, QStringLiteral("Block (follows on)   [00:00:30]"));
    // A clip without a length adds nothing; the block's wait does.
    QCOMPARE(rows.at(5).starts, QStringLiteral("12:30:00"));
    QCOMPARE(rows.at(6).starts, QStringLiteral("12:30:00"));
    QCOMPARE(rows.at(6).length, QStringLiteral("00:00:30"));
    QCOMPARE(rows.at(6).folder, QStringLiteral("clips"));
}

// The clip on air started at the local time now minus the steady time played since: 09:00:45 less
// 45 s is 09:00:00, and the next clip follows 120 s later. Taking the start from the steady clock
// keeps the 45 s right when the local time jumps.
void TestRundown::projectionStartsWhenTheClipOnAirStarted()
{
    Rundown r;
    r.addBlock(QStringLiteral("08:00"), -1);
    r.addClips(clips(3), -1, [](const QString &) { return 120000; });
    r.setCurrent(2);
    auto clock = clockAt(QTime(9, 0, 0));
    const qint64 started = clock.steadyMillis();
    clock.advance(45000);
    QList<Rundown::RowView> rows = r.project(clock, started);
    // Rows above the one on air show a tick instead of a start time, yet they still count in their
    // block's length: three clips of 2 minutes make 00:06:00.
    QCOMPARE(rows.at(1).starts, QStringLiteral("✓"));
    QCOMPARE(rows.at(2).starts, QStringLiteral("09:00:00"));
    QCOMPARE(rows.at(3).starts, QStringLiteral("09:02:00"));
    // A block above the row on air: no remark, no move of the projection.
    QCOMPARE(rows.at(0).title, QStringLiteral("Block 08:00:00   [00:06:00]"));

    // The computer's time is set back an hour: the clip has still played 45 s.
    clock.setLocalNow(clock.localNow().addSecs(-3600));
    rows = r.project(clock, started);
    QCOMPARE(rows.at(2).starts, QStringLiteral("08:00:00"));
    QCOMPARE(rows.at(3).starts, QStringLiteral("08:02:00"));
}

void TestRundown::looksOfRows()
{
    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("here.mp4"));
    QFile f(present);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    Rundown r;
    // The same path is added twice on purpose: one copy later shows as played and the other as on
    // air, so the look must follow the row and not the path. An empty file is enough to count as
    // present.
    r.addClips({present, present}, -1);
    r.addBlock(QString(), -1);
    r.addClips({present, dir.filePath(QStringLiteral("gone.mp4"))}, -1);
    using Look = Rundown::RowView::Look;
    // The lambda reads r by reference, so the second call sees the row put on air in between. With
    // nothing on air, no row is marked as next.
    auto looks = [&] {
        QList<Look> out;
        ManualClock clock;
        for (const Rundown::RowView &v : r.project(clock, 0))
            out << v.look;
        return out;
    };
    QCOMPARE(looks(), QList<Look>({Look::Plain, Look::Plain, Look::Block, Look::Plain, Look::Missing}));
    r.setCurrent(1);
    // The next clip skips the block row.
    QCOMPARE(looks(), QList<Look>({Look::Played, Look::OnAir, Look::Block, Look::Next, Look::Missing}));
}

// Runs the tests without a GUI application. The moc include below is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRundown)
#include "tst_rundown.moc"
