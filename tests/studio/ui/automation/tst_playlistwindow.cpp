/*
 * Drives a playlist window through a hand-moved clock and checks which item is on air, what the
 * window says and what it stores. The fixture joins a temporary database, the clock and the
 * window; a test adds items, calls playFrom() and then moves time on. Time passes only when the
 * clock is advanced, and the window notices it only at the following tick(), so the two go in that
 * order. Results are read from the sceneWanted and runningChanged signals, the window's text and
 * the stored setting.
 */
#include "studio/app/database.h"
#include "studio/model/studioclock.h"
#include "studio/ui/automation/playlistwindow.h"
#include "tests/support/tempdatadir.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// The order of the members matters: they are destroyed in reverse, so the window goes before the
// database it points to, and the database before its directory.
struct Fixture
{
    testsupport::TempDataDir dir;
    Database db;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    std::unique_ptr<PlaylistWindow> w;
    // What the window is told about the video on air, in milliseconds; -1 means there is none.
    qint64 videoLeft = -1;

    Fixture()
    {
        QString why;
        if (!db.open(dir.path(), &why))
            qFatal("%s", qPrintable(why));
        make();
    }
    // The callback captures this and reads videoLeft at each call, so a test can change the value
    // between ticks. The fixture must therefore stay where it was built.
    void make()
    {
        w = std::make_unique<PlaylistWindow>(&db);
        w->setClock(clock);
        w->videoRemaining = [this](qint64) { return videoLeft; };
        w->setScenes({{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}, {3, QStringLiteral("Three")}});
    }
    // Item i gets scene id i + 1, which is what playFromBounds relies on when it expects played +
    // 1.
    void three(int seconds = 5)
    {
        for (qint64 id : {1, 2, 3})
            w->addItem(id, seconds);
    }
    // Ticks every 100 ms for ms milliseconds.
    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 100) {
            clock->advance(100);
            w->tick();
        }
    }
};

} // namespace

class TestPlaylistWindow : public QObject
{
    Q_OBJECT
private slots:
    void playFromBounds_data();
    void playFromBounds();
    void countdownAndEnd_data();
    void countdownAndEnd();
    void previousWraps();
    void videoItems_data();
    void videoItems();
    void itemsKeptAcrossSceneChanges();
    void idsWrittenAsNumbersReadAsEither();
};

// With three items the valid indexes are 0 to 2, so -5 is raised to 0 and 9 is lowered to 2.
void TestPlaylistWindow::playFromBounds_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("played");
    QTest::newRow("below") << -5 << 0;
    QTest::newRow("above") << 9 << 2;
    QTest::newRow("middle") << 1 << 1;
}

void TestPlaylistWindow::playFromBounds()
{
    QFETCH(int, index);
    QFETCH(int, played);
    Fixture f;
    QSignalSpy wanted(f.w.get(), &PlaylistWindow::sceneWanted);
    QSignalSpy running(f.w.get(), &PlaylistWindow::runningChanged);
    f.w->playFrom(0); // empty: nothing
    QCOMPARE(wanted.count(), 0);
    f.three();
    f.w->playFrom(index);
    QCOMPARE(f.w->current(), played);
    QCOMPARE(wanted.last()[0].toLongLong(), qint64(played + 1));
    // Asks for a scene once more but does not report a start again: two scenes wanted, one change
    // of the running state.
    f.w->playFrom(1); // already running
    QCOMPARE(wanted.count(), 2);
    QCOMPARE(running.count(), 1);
}

void TestPlaylistWindow::countdownAndEnd_data()
{
    QTest::addColumn<bool>("loop");
    QTest::newRow("loop") << true;
    QTest::newRow("no loop") << false;
}

void TestPlaylistWindow::countdownAndEnd()
{
    QFETCH(bool, loop);
    Fixture f;
    f.w->setLoop(loop);
    f.w->addItem(1, 5);
    // 3725 s is 62 min 5 s. The minutes run on past 59, so it shows as 62:05 and not as hours.
    f.w->addItem(2, 3725);
    QSignalSpy running(f.w.get(), &PlaylistWindow::runningChanged);
    f.w->playFrom(0);
    QCOMPARE(f.w->onAirText(), QStringLiteral("ON AIR  00:05"));
    QCOMPARE(f.w->statusText(), QStringLiteral("Next: Two"));
    f.run(1000);
    QCOMPARE(f.w->onAirText(), QStringLiteral("ON AIR  00:04"));
    // 4900 ms have passed and 100 ms are left. The countdown rounds up, so it still shows 00:01
    // and never 00:00 while the item is on air.
    f.run(3900);
    QCOMPARE(f.w->current(), 0);
    QCOMPARE(f.w->onAirText(), QStringLiteral("ON AIR  00:01"));
    f.run(100); // 5000 ms: done
    QCOMPARE(f.w->current(), 1);
    QCOMPARE(f.w->onAirText(), QStringLiteral("ON AIR  62:05"));
    // Only a looping playlist has a next scene after the last item.
    QCOMPARE(f.w->statusText(), loop ? QStringLiteral("Next: One") : QStringLiteral("This is the last scene."));
    // Exactly the second item's length, so its end falls on the last tick of this run.
    f.run(3725000);
    if (loop) {
        QCOMPARE(f.w->current(), 0);
        // Going round is not a new start, so the one signal is still that of playFrom().
        QCOMPARE(running.count(), 1);
    } else {
        QVERIFY(!f.w->running());
        QCOMPARE(f.w->statusText(), QStringLiteral("Stopped. The scene on air stays."));
        QCOMPARE(running.count(), 2);
        QCOMPARE(running.last()[0].toBool(), false);
    }
}

// previous() wraps from the first item to the last even with the loop off. With a single item it
// lands on the same one and asks for its scene again.
void TestPlaylistWindow::previousWraps()
{
    Fixture f;
    f.w->setLoop(false);
    f.three();
    f.w->playFrom(0);
    f.w->previous();
    QCOMPARE(f.w->current(), 2);
    f.w->clearItems();
    f.w->addItem(2, 5);
    QSignalSpy wanted(f.w.get(), &PlaylistWindow::sceneWanted);
    f.w->playFrom(0);
    f.w->previous();
    QCOMPARE(f.w->current(), 0);
    QCOMPARE(wanted.count(), 2);
}

void TestPlaylistWindow::videoItems_data()
{
    QTest::addColumn<QList<qint64>>("remaining"); // what the video reports on each 100 ms tick
    QTest::addColumn<int>("doneAtTick");          // -1: still on air after them all
    QTest::addColumn<QString>("firstText");
    QList<qint64> restarted;
    // Counts down from 1500 to 400 ms in 12 values, then jumps to 9000. The jump upwards means the
    // video began again, and the item must end there, at index 12.
    for (int i = 0; i < 12; ++i)
        restarted.append(1500 - 100 * i);
    restarted << 9000 << 9000;
    // Never before the first second, even when the video claims to be at its end.
    QTest::newRow("ends with its video") << QList<qint64>{4000, 3900, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}
                                         << 11 << "ON AIR  00:04";
    QTest::newRow("restarted video") << restarted << 12 << "ON AIR  00:02";
    // Without a video the item stays on air for 10 s and ends at tick 101, which is 10.1 s.
    QTest::newRow("no video") << QList<qint64>(102, -1) << 101 << "ON AIR  --:--";
    // Once a video has reported a time, its loss does not start that 10 s limit: after 120 ticks,
    // or 12 s, the item is still on air.
    QTest::newRow("video lost") << (QList<qint64>{5000} + QList<qint64>(120, -1)) << -1 << "ON AIR  00:05";
}

void TestPlaylistWindow::videoItems()
{
    QFETCH(QList<qint64>, remaining);
    QFETCH(int, doneAtTick);
    QFETCH(QString, firstText);
    Fixture f;
    // A length of 0 makes the item follow its video instead of a fixed time.
    f.w->addItem(1, 0);
    f.w->addItem(2, 5);
    // Set before playFrom(), because the first text already shows it; 1500 ms is rounded up to
    // 00:02. The ticks then start at index 1.
    f.videoLeft = remaining[0];
    f.w->playFrom(0);
    QCOMPARE(f.w->onAirText(), firstText);
    for (int i = 1; i < remaining.size(); ++i) {
        f.videoLeft = remaining[i];
        f.clock->advance(100);
        f.w->tick();
        if (f.w->current() != 0) {
            QCOMPARE(i, doneAtTick);
            return;
        }
    }
    QCOMPARE(doneAtTick, -1);
    QCOMPARE(f.w->current(), 0);
}

void TestPlaylistWindow::itemsKeptAcrossSceneChanges()
{
    Fixture f;
    f.three();
    f.w->playFrom(2);
    // The item on air is followed through edits: it moves from index 2 to 1 when the first item
    // goes, then to 0 when it is moved up.
    f.w->removeItem(0);
    QCOMPARE(f.w->current(), 1);
    QCOMPARE(f.w->items()[1].sceneId, qint64(3));
    f.w->moveItem(1, -1);
    QCOMPARE(f.w->current(), 0);
    QCOMPARE(f.w->items()[0].sceneId, qint64(3));

    f.w->setScenes({}); // a studio still loading never empties the playlist
    QCOMPARE(f.w->items().size(), 2);
    QCOMPARE(f.w->table()->item(0, 1)->text(), QStringLiteral("(scene)"));
    QVERIFY(f.w->running());
    f.w->setScenes({{2, QStringLiteral("Two")}, {3, QStringLiteral("Three")}});
    QCOMPARE(f.w->items().size(), 2);
    QVERIFY(f.w->running());
    QSignalSpy running(f.w.get(), &PlaylistWindow::runningChanged);
    // A list that is not empty does count: the item for scene 3 is dropped, and as it was on air
    // the playlist stops.
    f.w->setScenes({{2, QStringLiteral("Two")}}); // the scene on air is gone
    QCOMPARE(f.w->items().size(), 1);
    QVERIFY(!f.w->running());
    QCOMPARE(running.count(), 1);
}

void TestPlaylistWindow::idsWrittenAsNumbersReadAsEither()
{
    Fixture f;
    // The id is above 2^53, so a double could not hold it exactly; it has to pass through as a
    // whole number in both directions.
    f.w->addItem(1234567890123456789, 7);
    QCOMPARE(f.db.setting(QStringLiteral("playlist/items")).toByteArray(),
             QByteArray("[{\"f\":true,\"s\":1234567890123456789,\"t\":7}]"));
    f.db.setSetting(QStringLiteral("playlist/items"),
                    QByteArray("[{\"s\":7},{\"s\":\"1234567890123456789\",\"t\":0,\"f\":false},5,"
                               "{\"s\":1234567890123456789},{\"s\":12.9}]"));
    // Stored items are read when a window is built, so the setting is written first. No scenes are
    // given to this window, and the unknown ids stay.
    f.w = std::make_unique<PlaylistWindow>(&f.db);
    const QList<PlaylistWindow::Item> items = f.w->items();
    QCOMPARE(items.size(), 5);
    // The extra parentheses keep the macro from splitting at the commas inside the braces. Missing
    // fields become 10 s and true.
    QCOMPARE(items[0], (PlaylistWindow::Item{7, 10, true}));
    QCOMPARE(items[1], (PlaylistWindow::Item{1234567890123456789, 0, false}));
    // The bare 5 is not an object, yet it keeps its place as an item with scene id 0.
    QCOMPARE(items[2], (PlaylistWindow::Item{0, 10, true}));
    QCOMPARE(items[3], (PlaylistWindow::Item{1234567890123456789, 10, true}));
    // A fraction is cut off, not rounded: 12.9 gives 12.
    QCOMPARE(items[4], (PlaylistWindow::Item{12, 10, true}));
}

QTEST_MAIN(TestPlaylistWindow)
#include "tst_playlistwindow.moc"
