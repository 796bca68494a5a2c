/*
 * Drives a PlayoutPlayer by hand: a manual clock supplies the time, a fake hub supplies what is
 * known of each clip, and settings stay in memory. A test sets the hub's state, moves the clock if
 * time matters, then calls tick(), where the player compares the two and decides whether a clip
 * plays on, ends or gives way to the next. What it did is read back from its current path, its
 * readouts, its signals and the calls the hub recorded. The order counts: a clip is normally
 * ticked once at its start before it is moved near its end, because a first report far from the
 * start is answered with a seek back.
 */
#include "studio/playout/playoutplayer.h"

#include "studio/model/studioclock.h"
#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The capture hub's video sources as the hooks see them, driven by the test.
struct FakeHub
{
    // Keyed by capture id, not by path; open() does the conversion.
    QHash<QString, PlayoutPlayer::VideoState> states;
    // Commands in the order the player gave them, so a test can check both what was sent and that
    // nothing was.
    QStringList calls;

    // The hooks hold a pointer to this object, so it must stay where it is and outlive the player
    // that uses them.
    PlayoutPlayer::VideoHooks hooks()
    {
        PlayoutPlayer::VideoHooks h;
        // An unknown id gives a default state without adding an entry, which is how a clip the hub
        // has not opened yet looks to the player.
        h.videoState = [this](const QString &id) { return states.value(id); };
        // Play and pause take effect at once, so the next tick already sees the new state.
        h.playVideo = [this](const QString &id) {
            calls << QStringLiteral("play ") + id;
            states[id].playing = true;
        };
        h.pauseVideo = [this](const QString &id) {
            calls << QStringLiteral("pause ") + id;
            states[id].playing = false;
        };
        // Moves the position too; otherwise the player would still find the clip far from its
        // start on the next tick.
        h.seekVideo = [this](const QString &id, qint64 ms) {
            calls << QStringLiteral("seek %1 %2").arg(id).arg(ms);
            states[id].position = ms;
        };
        // Accepted but not recorded: no test here looks at the hub's loop flag.
        h.setVideoLoop = [](const QString &, bool) {};
        return h;
    }
    // The hub has the clip open, playing at a position of a length.
    void open(const QString &path, qint64 position, qint64 length, bool playing = true)
    {
        // Replaces the whole state, so an end set by an earlier step goes back to its default. A
        // test that wants an end must set it after this call.
        states[PlayoutPlayer::captureId(path)] = {true, playing, position, length};
    }
};

// Everything one player needs, built afresh for each test row so that no settings, clips or hub
// state carry over.
class Fixture
{
public:
    // The wall time is exactly 20:00:00 UTC, which the expected ending times in the readouts are
    // counted from.
    Fixture()
        : clock(100000, QDateTime(QDate(2026, 5, 4), QTime(20, 0), QTimeZone::utc()))
    {
    }
    // Clip files that exist (the player refuses missing ones) and a rundown of them.
    QString clip(const QString &name)
    {
        // The file is empty: it only has to exist. Lengths and positions come from the rundown's
        // callback and the fake hub. The same name gives the same path again, so a test can find a
        // clip's file by its name.
        const QString path = dir.filePath(name + QStringLiteral(".mp4"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }
    // Made on first use, so a test can fill the settings before the player reads them, as the pad
    // test does. Each later call gives the same player.
    PlayoutPlayer &player()
    {
        if (!m_player) {
            m_player = std::make_unique<PlayoutPlayer>(clock, settings);
            m_player->setHooks(hub.hooks());
        }
        return *m_player;
    }
    // Rows: names are clips (10 s each), "#" a block.
    void rundown(const QStringList &rows)
    {
        // Rows are added at -1, the end, so row numbers in the tests match the positions in the
        // list, blocks included.
        for (const QString &row : rows) {
            if (row == QLatin1String("#"))
                player().rundown().addBlock(QString(), -1);
            else
                player().rundown().addClips({clip(row)}, -1, [](const QString &) { return qint64(10000); });
        }
    }
    // Empty when nothing is on air. It uses the player directly and does not make one, so player()
    // must have been called before.
    QString onAirName() const { return QFileInfo(m_player->currentPath()).completeBaseName(); }

    // The order of these members matters: the player below is declared last and so destroyed
    // first, while the clock, settings and hub it refers to still exist.
    QTemporaryDir dir;
    ManualClock clock;
    testsupport::MemorySettings settings;
    FakeHub hub;

private:
    std::unique_ptr<PlayoutPlayer> m_player;
};

} // namespace

class TestPlayoutPlayer : public QObject
{
    Q_OBJECT
private slots:
    void playPicksAClipRow_data();
    void playPicksAClipRow();
    void endOfClip_data();
    void endOfClip();
    void instantClipReturnsToTheNextRow_data();
    void instantClipReturnsToTheNextRow();
    void firstReportFarFromStartSeeksBack();
    void missingFilesNeverGoOnAir();
    void clipThatNeverPlaysIsTakenOff();
    void clipThatBreaksEndsAndGoesOn_data();
    void clipThatBreaksEndsAndGoesOn();
    void readouts();
    void actions_data();
    void actions();
    void padsArePaddedAndKeyed();
    void remoteStateAndOverlay();
};

// A selected row of -1 means that no row is selected; an empty onAir means that nothing may start.
void TestPlayoutPlayer::playPicksAClipRow_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("onAir");
    QTest::newRow("no row: the first clip") << QStringList{"#", "a", "b"} << -1 << "a";
    QTest::newRow("a block: the clip after it") << QStringList{"a", "#", "b"} << 1 << "b";
    QTest::newRow("a clip row") << QStringList{"a", "b"} << 1 << "b";
    QTest::newRow("nothing after") << QStringList{"a", "#"} << 1 << "";
}

void TestPlayoutPlayer::playPicksAClipRow()
{
    QFETCH(QStringList, rows);
    QFETCH(int, selected);
    QFETCH(QString, onAir);
    Fixture f;
    f.rundown(rows);
    // Set up after the rundown is filled, so only signals from play() are counted: one for a
    // start, none when there was no clip to start.
    QSignalSpy changed(&f.player(), &PlayoutPlayer::changed);
    f.player().play(selected);
    QCOMPARE(f.onAirName(), onAir);
    QCOMPARE(changed.size(), onAir.isEmpty() ? 0 : 1);
}

// Clips are 10000 ms long. At 9870 there are 130 ms left and the clip plays on; at 9881 there are
// 119 ms left and it counts as ended. The limit lies between these two.
void TestPlayoutPlayer::endOfClip_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("playing");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("after");
    QTest::newRow("130 ms left: plays on") << true << false << 0 << qint64(9870) << "a";
    QTest::newRow("119 ms left: next") << true << false << 0 << qint64(9881) << "b";
    QTest::newRow("automatic off: stops") << false << false << 0 << qint64(9881) << "";
    // With 400 ms left a running clip would play on; here the hub says it has halted, and a halt
    // this near the end counts as the end.
    QTest::newRow("stopped near its end") << true << false << 0 << qint64(9600) << "b";
    QTest::newRow("last clip: stops") << true << false << 1 << qint64(9990) << "";
    // Start again applies only past the last clip: b at row 1 is followed by a at row 0.
    QTest::newRow("last clip, start again") << true << true << 1 << qint64(9990) << "a";
}

void TestPlayoutPlayer::endOfClip()
{
    QFETCH(bool, automatic);
    QFETCH(bool, loop);
    QFETCH(int, playing);
    QFETCH(qint64, position);
    QFETCH(QString, after);
    Fixture f;
    f.rundown({"a", "b"});
    f.player().setAutomatic(automatic);
    f.player().setLoopAtEnd(loop);
    const QString clip = f.player().rundown().items()[playing].path;
    f.hub.open(clip, 0, 10000);
    f.player().playFrom(playing);
    // Needed before the jump to the end: the player must have seen the clip running from its
    // start, or the later position would be its first report.
    f.player().tick(); // seen playing
    // "stopped near its end": the hub reports the player halted 400 ms before the end.
    f.hub.open(clip, position, 10000, QTest::currentDataTag() != QByteArray("stopped near its end"));
    f.player().tick();
    QCOMPARE(f.onAirName(), after);
    // The switch is written to the settings as soon as it is set, with no separate save.
    QCOMPARE(f.settings.values.value(PlayoutPlayer::kAutoKey).toBool(), automatic);
}

// The interrupted row is 3, clip d, so going back means row 4, clip e, and not d over again.
void TestPlayoutPlayer::instantClipReturnsToTheNextRow_data()
{
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("fromRundown");
    QTest::addColumn<QString>("after");
    QTest::newRow("back on: the row after the interrupted one") << true << true << "e";
    QTest::newRow("back off: stops") << false << true << "";
    QTest::newRow("fired while idle: stops") << true << false << "";
}

void TestPlayoutPlayer::instantClipReturnsToTheNextRow()
{
    QFETCH(bool, back);
    QFETCH(bool, fromRundown);
    QFETCH(QString, after);
    Fixture f;
    f.rundown({"a", "b", "c", "d", "e"});
    f.player().setBackToRundown(back);
    if (fromRundown)
        f.player().playFrom(3);
    const QString jingle = f.clip(QStringLiteral("jingle"));
    QVERIFY(f.player().setPad(0, jingle));
    f.player().playPad(0);
    QVERIFY(f.player().instant());
    QVERIFY(f.player().padOnAir(0));
    // The rundown's row is kept while the instant clip runs, as it is what the way back is counted
    // from. Fired while idle there is no row, hence -1.
    QCOMPARE(f.player().current(), fromRundown ? 3 : -1);
    QCOMPARE(f.player().nextClip(), QString()); // no rundown clip is kept open ahead
    f.hub.open(jingle, 0, 2000);
    f.player().tick();
    // 10 ms left, well inside the limit at which a clip counts as ended.
    f.hub.open(jingle, 1990, 2000);
    f.player().tick();
    QCOMPARE(f.onAirName(), after);
}

// A clip the hub already has open may stand anywhere when it goes on air. The player has to bring
// it to its start once, and then leave it alone.
void TestPlayoutPlayer::firstReportFarFromStartSeeksBack()
{
    Fixture f;
    f.rundown({"a"});
    const QString id = PlayoutPlayer::captureId(f.player().rundown().items()[0].path);
    f.player().playFrom(0); // not open yet: no play command
    QVERIFY(f.hub.calls.isEmpty());
    // Reported as playing, but 40 s into a 60 s file.
    f.hub.open(f.player().rundown().items()[0].path, 40000, 60000);
    f.player().tick();
    // The seek comes before the play command, so the clip runs from its first picture. Play is
    // sent although the hub already said playing.
    QCOMPARE(f.hub.calls, (QStringList{QStringLiteral("seek %1 0").arg(id), QStringLiteral("play ") + id}));
    f.hub.calls.clear();
    f.player().tick(); // seen playing now: left alone
    QVERIFY(f.hub.calls.isEmpty());
}

void TestPlayoutPlayer::missingFilesNeverGoOnAir()
{
    Fixture f;
    f.rundown({"a", "b", "c"});
    // The file goes after the row was added, so the rundown still lists b and only the start can
    // find it missing.
    QFile::remove(f.player().rundown().items()[1].path);
    f.player().playFrom(1); // the missing row is passed over
    QCOMPARE(f.onAirName(), QStringLiteral("c"));
    // A refused start must leave what is on air untouched, so c is still there afterwards.
    QVERIFY(!f.player().startClip(f.dir.filePath(QStringLiteral("gone.mp4")), true));
    QCOMPARE(f.onAirName(), QStringLiteral("c"));
    // What counts is the playing of the pad: with no file behind it, no instant clip may begin.
    f.player().setPad(2, f.dir.filePath(QStringLiteral("gone.mp4")));
    f.player().playPad(2);
    QVERIFY(!f.player().instant());
}

// The hub never opens these clips, so only the clock can take them off. The limit is 3000 ms from
// the start: 2900 is too early, another 100 reaches it.
void TestPlayoutPlayer::clipThatNeverPlaysIsTakenOff()
{
    Fixture f;
    f.rundown({"a", "b"});
    f.player().playFrom(0);
    f.clock.advance(2900);
    f.player().tick();
    QCOMPARE(f.onAirName(), QStringLiteral("a"));
    f.clock.advance(100);
    f.player().tick(); // 3 s without playing: the next clip
    QCOMPARE(f.onAirName(), QStringLiteral("b"));
    // Clip b went on air in the tick just before, so its own 3 s start there. With start again on,
    // a rundown of unplayable clips would otherwise go round for ever.
    f.player().setLoopAtEnd(true);
    f.clock.advance(3000);
    f.player().tick(); // the last one too: off air, not round again
    QVERIFY(!f.player().onAir());
    // With no overlay sources nothing covers Program any more.
    QVERIFY(f.player().overlaySource().isEmpty());
}

// The loop builds the same five ends for a rundown clip and for an instant clip; the two rows
// after it turn automatic off. End is held as an int so the table needs no metatype for the enum.
void TestPlayoutPlayer::clipThatBreaksEndsAndGoesOn_data()
{
    QTest::addColumn<bool>("instant");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("end");       // VideoEnd
    QTest::addColumn<qint64>("length"); // what the hub knows of it; 0: nothing
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("why"); // in the event log, the status line and the as-run log; empty: a whole end
    QTest::addColumn<bool>("played"); // it gave pictures before it ended; false: the as-run log never says it started
    // The times are those the test plays: stopped at 4000 ms of 10000 ms, shown as 4 and 10
    // seconds.
    const QString cut = QStringLiteral("breaks off after 00:00:04 of its 00:00:10");
    const QString failed = QStringLiteral("cannot be read");
    const QString stalled = QStringLiteral("gave no new picture for 3 seconds");
    for (const bool instant : {false, true}) {
        const char *kind = instant ? "instant clip" : "rundown clip";
        // An instant clip goes back to the rundown's next row, the rundown clip on to its own.
        const QString next = instant ? QStringLiteral("c") : QStringLiteral("b");
        QTest::addRow("%s cut short", kind)
            << instant << true << int(VideoEnd::Cut) << qint64(10000) << next << cut << true;
        QTest::addRow("%s that fails", kind)
            << instant << true << int(VideoEnd::Failed) << qint64(0) << next << failed << true;
        QTest::addRow("%s that cannot be read at all", kind)
            << instant << true << int(VideoEnd::Failed) << qint64(0) << next << failed << false;
        QTest::addRow("%s that stalls", kind)
            << instant << true << int(VideoEnd::Stalled) << qint64(0) << next << stalled << true;
        QTest::addRow("%s of no length ends", kind)
            << instant << true << int(VideoEnd::Whole) << qint64(0) << next << QString() << true;
    }
    // Automatic off holds the rundown only after a whole end. A broken clip goes on to b all the
    // same, so a bad file does not leave the air empty.
    QTest::newRow("automatic off: a broken clip still goes on")
        << false << false << int(VideoEnd::Cut) << qint64(10000) << "b" << cut << true;
    QTest::newRow("automatic off: a whole one stops") << false << false << int(VideoEnd::Whole) << qint64(0) << ""
                                                      << QString() << true;
}

// Whatever the clip's known length and however long it played, the hub's
// word that its file ended, failed or stalled ends it.
void TestPlayoutPlayer::clipThatBreaksEndsAndGoesOn()
{
    QFETCH(bool, instant);
    QFETCH(bool, automatic);
    QFETCH(int, end);
    QFETCH(qint64, length);
    QFETCH(QString, after);
    QFETCH(QString, why);
    QFETCH(bool, played);
    // Collects the event log from here on, before the player exists, so no line it writes is
    // missed.
    testsupport::LogLines log;
    Fixture f;
    f.rundown({"a", "b", "c"});
    f.player().setAutomatic(automatic);
    QSignalSpy asRun(&f.player(), &PlayoutPlayer::asRun);
    const QString broken = instant ? f.clip(QStringLiteral("broken")) : f.player().rundown().items()[0].path;
    if (instant) {
        // The instant clip interrupts b at row 1, which makes c at row 2 the clip to go back to.
        f.player().playFrom(1);
        QVERIFY(f.player().setPad(0, broken));
        f.player().playPad(0);
    } else {
        f.player().playFrom(0);
    }
    const QString name = QFileInfo(broken).completeBaseName();
    // A played clip is seen at 0 and again at 4000, so its pictures have moved on. The other case
    // stays at 0: it says playing, but shows no progress, and so must not be logged as started.
    if (played) {
        f.hub.open(broken, 0, length);
        f.player().tick(); // seen playing
        f.clock.advance(4000);
        f.hub.open(broken, 4000, length);
        f.player().tick();
        QCOMPARE(f.onAirName(), name); // playing on, past the 3 s of a clip that does not start
    } else {
        // Asked to play, the hub says playing before any picture came.
        f.hub.open(broken, 0, length);
        f.player().tick();
        QCOMPARE(f.onAirName(), name);
    }
    // Only the end and the playing flag change; position and length stay as last reported, as the
    // cut message needs them.
    f.hub.states[PlayoutPlayer::captureId(broken)].end = VideoEnd(end);
    // A stalled clip still claims to play, while the other ends report it halted. The player has
    // to go by the end and not by this flag.
    f.hub.states[PlayoutPlayer::captureId(broken)].playing = end == int(VideoEnd::Stalled);
    // One tick both reports the end and puts the next clip on air.
    const PlayoutPlayer::Readouts ended = f.player().tick();
    QVERIFY(ended.ended);
    QCOMPARE(f.onAirName(), after);
    // The next clip is told as started once its pictures move on.
    if (!after.isEmpty()) {
        // A position of 100 ms is past the start, enough for the next clip to be logged as
        // started.
        f.hub.open(f.dir.filePath(after + QStringLiteral(".mp4")), 100, 10000);
        f.player().tick();
    }

    QStringList lines;
    for (const QList<QVariant> &signal : std::as_const(asRun))
        lines << signal.at(0).toString();
    const QString prefix = instant ? QStringLiteral("Instant clip") : QStringLiteral("Clip");
    // The comparison works both ways: the line must be there if pictures came and must be absent
    // if they did not.
    QVERIFY2(lines.contains(QStringLiteral("%1 started: %2").arg(prefix, name)) == played,
             qPrintable(lines.join(" | ")));
    // A whole end is told as ended, with no reason; the other ends are told as skipped, with the
    // reason in brackets.
    const QString fate = why.isEmpty() ? QStringLiteral("%1 ended: %2").arg(prefix, name)
                                       : QStringLiteral("%1 skipped: %2 (%3)").arg(prefix, name, why);
    QCOMPARE(lines.count(fate), 1);
    // Its fate is told once: going on to the next clip takes nothing more off.
    QVERIFY2(!lines.join(" | ").contains(QStringLiteral("taken off: ") + name), qPrintable(lines.join(" | ")));
    if (!after.isEmpty())
        QCOMPARE(lines.last(), QStringLiteral("Clip started: ") + after);

    // Taken before the next tick, so it holds what was written up to the change of clip.
    const QStringList events = log.taken();
    const PlayoutPlayer::Readouts next = f.player().tick();
    if (why.isEmpty()) {
        QVERIFY(!next.status.contains(QStringLiteral("Skipped")));
        return;
    }
    // The event log names the file by its full path, and the path and reason must stand together
    // in exactly one line.
    QVERIFY2(events.filter(broken).filter(why).size() == 1, qPrintable(events.join('\n')));
    QVERIFY2(next.status.contains(QStringLiteral("Skipped %1: it %2.").arg(name, why)), qPrintable(next.status));
    // The clock has not moved since the clip was skipped, so this is the exact moment at which the
    // note has to be gone.
    f.clock.advance(PlayoutPlayer::kSkipNoteMs);
    QVERIFY(!f.player().tick().status.contains(QStringLiteral("Skipped")));
}

void TestPlayoutPlayer::readouts()
{
    Fixture f;
    f.rundown({"a", "b", "#", "c"});
    PlayoutPlayer::Readouts idle = f.player().tick();
    QCOMPARE(idle.clipLeft, QStringLiteral("--:--:--"));
    // Three clips of 10 s make 30 s; the block row between them adds no time.
    QCOMPARE(idle.endsAt, QStringLiteral("20:00:30")); // every clip row
    QCOMPARE(idle.status, QStringLiteral("Nothing playing: Program shows through."));
    QVERIFY(idle.refreshTable);
    // The table is refreshed once for each second of the clock, and the clock has not moved since
    // the last tick.
    QVERIFY(!f.player().tick().refreshTable); // the same second

    f.hub.open(f.player().rundown().items()[0].path, 0, 10000);
    f.player().playFrom(0);
    // Sees the clip at 0 first, so that 3800 below is progress and not a first report to be sought
    // back.
    f.player().tick();
    f.hub.open(f.player().rundown().items()[0].path, 3800, 10000);
    f.clock.advance(300); // 20:00:00.300: the first half of the second
    PlayoutPlayer::Readouts r = f.player().tick();
    QCOMPARE(r.clipLeft, QStringLiteral("00:00:07")); // 6.2 s left counts up
    QVERIFY(r.clipLeftBlink);
    // The block ends at the # row: 6.2 s of a and 10 s of b leave 16.2 s, which is rounded up to
    // 17.
    QCOMPARE(r.blockLeft, QStringLiteral("00:00:17"));
    // The clock stands at 20:00:00.3; adding 6.2 s and the two clips of 10 s gives 20:00:26.5. A
    // time of day is cut to the second, unlike the time left, which is rounded up.
    QCOMPARE(r.endsAt, QStringLiteral("20:00:26"));
    QCOMPARE(r.status, QStringLiteral("ON AIR: a"));
    QVERIFY(r.statusOnAir);
    // Now at 0.6 s, in the second half of the second, where the blink is off.
    f.clock.advance(300);
    QVERIFY(!f.player().tick().clipLeftBlink);

    // An instant clip counts only its own time.
    const QString jingle = f.clip(QStringLiteral("jingle"));
    f.player().setPad(0, jingle);
    f.player().playPad(0);
    f.hub.open(jingle, 0, 5000);
    f.player().tick();
    f.player().togglePause();
    r = f.player().tick();
    QCOMPARE(r.blockLeft, QStringLiteral("--:--:--"));
    // 20:00:00.6 and the clip's own 5 s give 20:00:05.6, cut to the second. The rundown clips
    // still waiting are left out.
    QCOMPARE(r.endsAt, QStringLiteral("20:00:05"));
    QCOMPARE(r.status, QStringLiteral("INSTANT CLIP: jingle  (paused)"));
}

// An empty answer means the action was carried out. A pad index must be a number from 0 to 11 and
// is refused otherwise, while a bank out of range is drawn to the nearest one: 15 becomes 9 and -2
// becomes 0.
void TestPlayoutPlayer::actions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("params");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("bank");
    QTest::newRow("pad 12") << "po.pad" << QJsonObject{{"index", 12}} << "bad-pad" << 0;
    // Text is not turned into a number, even when it reads as a valid one.
    QTest::newRow("pad as text") << "po.pad" << QJsonObject{{"index", "3"}} << "bad-pad" << 0;
    QTest::newRow("pad missing") << "po.pad" << QJsonObject{} << "bad-pad" << 0;
    QTest::newRow("pad 0") << "po.pad" << QJsonObject{{"index", 0}} << "" << 0;
    QTest::newRow("bank 15") << "po.bank" << QJsonObject{{"bank", 15}} << "" << 9;
    QTest::newRow("bank -2") << "po.bank" << QJsonObject{{"bank", -2}} << "" << 0;
    QTest::newRow("bank 3") << "po.bank" << QJsonObject{{"bank", 3}} << "" << 3;
    QTest::newRow("case matters") << "po.Play" << QJsonObject{} << "unknown-action" << 0;
    QTest::newRow("other") << "po.rewind" << QJsonObject{} << "unknown-action" << 0;
}

void TestPlayoutPlayer::actions()
{
    QFETCH(QString, action);
    QFETCH(QJsonObject, params);
    QFETCH(QString, answer);
    QFETCH(int, bank);
    Fixture f;
    // Bank 4 is set first so that the action to bank 0 has something to change. The refused rows
    // then expect 0, which also proves that this action worked.
    f.player().setBank(4);
    f.player().runAction(QStringLiteral("po.bank"), {{QStringLiteral("bank"), 0}});
    QCOMPARE(f.player().runAction(action, params), answer);
    QCOMPARE(f.player().bank(), bank);
}

void TestPlayoutPlayer::padsArePaddedAndKeyed()
{
    Fixture f;
    // A list shorter than the player's 120 pads. It must be stored before the first call of
    // player(), which reads it.
    QStringList stored(100, QString());
    stored[14] = QStringLiteral("/x/fourteen.mp4");
    f.settings.values.insert(PlayoutPlayer::kPadsKey, stored);
    QCOMPARE(f.player().pads().size(), 120);
    f.player().setBank(1);
    // Pads are numbered within the bank of 12: bank 1, pad 2 is entry 12 + 2 = 14.
    QCOMPARE(f.player().padPath(2), QStringLiteral("/x/fourteen.mp4"));
    QVERIFY(!f.player().setPad(12, QStringLiteral("/x/y.mp4")));
    QVERIFY(!f.player().setPad(-1, QStringLiteral("/x/y.mp4")));
    QVERIFY(f.player().setPad(11, QStringLiteral("/x/y.mp4")));
    // The last pad of bank 1: 12 + 11 = 23. Index 12 is refused above and does not run over into
    // bank 2.
    QCOMPARE(f.player().pads()[23], QStringLiteral("/x/y.mp4"));
    // Setting a pad changes only the player's own list; the settings keep the old one until
    // savePads() writes all 120.
    QVERIFY(!f.settings.values.value(PlayoutPlayer::kPadsKey).toStringList().contains(QStringLiteral("/x/y.mp4")));
    f.player().savePads();
    QCOMPARE(f.settings.values.value(PlayoutPlayer::kPadsKey).toStringList().size(), 120);

    // A stored list longer than 120 is kept whole, so no pad is lost by loading it.
    Fixture longer;
    longer.settings.values.insert(PlayoutPlayer::kPadsKey, QStringList(130, QStringLiteral("/x/a.mp4")));
    QCOMPARE(longer.player().pads().size(), 130);
}

void TestPlayoutPlayer::remoteStateAndOverlay()
{
    Fixture f;
    QStringList rows;
    for (int i = 0; i < 10; ++i)
        rows << QStringLiteral("c%1").arg(i);
    // The block goes in before c3, so the first three clips keep their row numbers and the fourth
    // entry tells whether blocks are left out.
    rows.insert(3, QStringLiteral("#"));
    f.rundown(rows);
    QJsonObject idle = f.player().remoteState();
    QCOMPARE(idle.value("onAir").toBool(), false);
    QCOMPARE(idle.value("name").toString(), QString());
    QCOMPARE(idle.value("left").toString(), QString());
    QCOMPARE(idle.value("pads").toArray().size(), 12);
    const QJsonArray next = idle.value("next").toArray();
    // Ten clips wait, but the remote is sent no more than eight.
    QCOMPARE(next.size(), 8);
    QCOMPARE(next[3].toObject().value("name").toString(), QStringLiteral("c3")); // the block is skipped
    QCOMPARE(next[0].toObject().value("length").toString(), QStringLiteral("00:00:10"));

    f.player().playFrom(0);
    f.hub.open(f.player().rundown().items()[0].path, 4000, 10000);
    // No tick came between: the remote state asks the hub itself, so it already gives 10000 - 4000
    // = 6 s left.
    const QJsonObject on = f.player().remoteState();
    QCOMPARE(on.value("name").toString(), QStringLiteral("c0"));
    QCOMPARE(on.value("left").toString(), QStringLiteral("00:00:06"));
    // The clip to keep open ahead is named by its capture id, as the hub knows it, and not by its
    // path.
    QCOMPARE(f.player().nextClip(), PlayoutPlayer::captureId(f.player().rundown().items()[1].path));
    const QList<Source> overlay = f.player().overlaySource();
    // A clip on air is two sources in this order: plain black, then the video over the full unit
    // rectangle.
    QCOMPARE(overlay.size(), 2);
    QCOMPARE(overlay[0].id, qint64(-51));
    QCOMPARE(overlay[0].kind, int(SourceKind::SolidColor));
    QCOMPARE(overlay[0].color, QColor(Qt::black));
    QCOMPARE(overlay[1].kind, int(SourceKind::VideoFile));
    QCOMPARE(overlay[1].path, f.player().currentPath());
    QCOMPARE(overlay[1].rect, QRectF(0, 0, 1, 1));
}

// Runs with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(TestPlayoutPlayer)
#include "tst_playoutplayer.moc"
