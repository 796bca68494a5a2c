// The scripted commands of replay, drawing on replays, the playlist, the
// broadcast calendar and the slideshows on a real main window: the items and
// events they leave in those windows and the pictures they write.
#include "tests/studio/scripted/uiteststudio.h"

#include "studio/engine/liveengine.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/automation/schedulewindow.h"
#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/onair/telestratorwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include <QCalendarWidget>
#include <QImage>

#include <cmath>

// Checks what scripted commands leave in the playlist, the calendar and the replay windows. The
// table test starts each row at a fixed time, so calendar dates can be written out in full, and
// picks its comparison by the row's "what": items, events, a day or a picture file. The pen test
// needs real replay frames instead, so it waits for the buffer to fill, takes a clip and measures
// the stroke drawn on it.
class TestUiTestReplay : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void penMarkIsAWavyStroke();
};

namespace {

// 10:20:45 on a Tuesday.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 20, 45));

// "%sN" stands for the id of scene N.
QString withIds(const UiTestStudio &s, QString text)
{
    // Ids are known only once the scenes exist, so the rows name scenes by position. Two rounds
    // are enough for the two scenes of commands(): "%s0:10" becomes the first scene's id followed
    // by ":10".
    for (int n = 0; n < 2; ++n)
        text.replace(QStringLiteral("%s%1").arg(n), QString::number(s.sceneId(n)));
    return text;
}

// Gives "id:seconds" for each item in playlist order. A null window gives the same empty text as
// an empty playlist, so a row that expects "" accepts either.
QString playlistItems(MainWindow &w)
{
    QStringList out;
    if (auto *playlist = w.toolWindows()->made<PlaylistWindow>(QStringLiteral("playlist")))
        for (const PlaylistWindow::Item &item : playlist->items())
            out.append(QStringLiteral("%1:%2").arg(item.sceneId).arg(item.seconds));
    return out.join(QLatin1Char('|'));
}

// An event reads as its time, "a" and the action, "r" and the repeat, target and note in brackets,
// and the last run or "-" if it never ran. Target and note go into one arg() call so that a "%5"
// in the target isn't replaced by the note.
QString calendarEvents(MainWindow &w)
{
    QStringList out;
    if (auto *calendar = w.toolWindows()->made<ScheduleWindow>(QStringLiteral("schedule")))
        for (const ScheduleWindow::Event &e : calendar->events())
            out.append(QStringLiteral("%1 a%2 r%3 [%4] [%5] %6")
                           .arg(e.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                           .arg(e.action)
                           .arg(e.repeat)
                           .arg(e.target, e.note)
                           .arg(e.last.isNull() ? QStringLiteral("-") : e.last.toString(Qt::ISODate)));
    return out.join(QLatin1Char('|'));
}

QString shownDay(MainWindow &w)
{
    auto *calendar = w.toolWindows()->made<ScheduleWindow>(QStringLiteral("schedule"));
    return calendar ? calendar->calendar()->selectedDate().toString(Qt::ISODate) : QString();
}

} // namespace

void TestUiTestReplay::commands_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("what");     // "playlist", "calendar", "day", or a file the commands write
    QTest::addColumn<QString>("expected"); // the items or events joined by "|", a day, "picture" or "none"
    // Without a length a scene gets 10 seconds. A written 0 is kept, as the next row shows, and
    // stands for the length of its video.
    QTest::newRow("playlistadd for 10 s") << QStringList{"playlistadd=0"} << 0 << "playlist" << "%s0:10";
    QTest::newRow("playlistadd as long as its video") << QStringList{"playlistadd=1,0"} << 0 << "playlist" << "%s1:0";
    QTest::newRow("playlistadd in order") << QStringList{"playlistadd=1,25", "playlistadd=0,5"} << 0 << "playlist"
                                          << "%s1:25|%s0:5";
    // Only positions 0 and 1 exist, so both commands must add nothing.
    QTest::newRow("playlistadd out of range") << QStringList{"playlistadd=2", "playlistadd=-1,5"} << 0 << "playlist"
                                              << "";
    QTest::newRow("playliststart and stop keep the items")
        << QStringList{"playlistadd=0,3", "playliststart", "playliststop"} << 0 << "playlist" << "%s0:3";
    // The values are minutes from now, action, target and repeat. The seconds are dropped:
    // 10:20:45 plus 5 minutes gives 10:25:00.
    QTest::newRow("schedadd a daily scene in 5 minutes")
        << QStringList{"schedadd=5,2,#0,1"} << 0 << "calendar" << "2026-03-10 10:25:00 a2 r1 [%s0] [] -";
    // Action 12 is brought down to 8 and repeat -1 up to 0. With 0 minutes the event lies at
    // 10:20:00, 45 seconds before the clock.
    QTest::newRow("schedadd clamps action and repeat")
        << QStringList{"schedadd=0,12,hello,-1"} << 0 << "calendar" << "2026-03-10 10:20:00 a8 r0 [hello] [] -";
    // The "#" asks for a scene by position. There is no scene 7, so the target stays empty, but
    // the event is still added.
    QTest::newRow("schedadd scene out of range")
        << QStringList{"schedadd=60,2,#7,3"} << 0 << "calendar" << "2026-03-10 11:20:00 a2 r3 [] [] -";
    // Without "#" the target is kept as text, and negative minutes go back in time: 10:20 less 20
    // is 10:00.
    QTest::newRow("schedadd target as written")
        << QStringList{"schedadd=-20,3,Intro 2,2"} << 0 << "calendar" << "2026-03-10 10:00:00 a3 r2 [Intro 2] [] -";
    // Days count from the fixed date, 10 March, so -1 is the 9th and 7 the 17th.
    QTest::newRow("schedday yesterday") << QStringList{"schedday=-1"} << 0 << "day" << "2026-03-09";
    QTest::newRow("schedday in a week") << QStringList{"schedday=7"} << 0 << "day" << "2026-03-17";
    QTest::newRow("replaywindow") << QStringList{"replaywindow=%d/r.png"} << 0 << "r.png" << "picture";
    QTest::newRow("telewindow") << QStringList{"telewindow=%d/t.png"} << 0 << "t.png" << "picture";
    QTest::newRow("playlistwindow") << QStringList{"playlistwindow=%d/p.png"} << 0 << "p.png" << "picture";
    // The picture must be missing at 200 ms, in the next row, and present by 900, which holds the
    // delay between the two.
    QTest::newRow("schedwin after 600 ms") << QStringList{"schedwin=%d/c.png"} << 900 << "c.png" << "picture";
    QTest::newRow("schedwin not yet") << QStringList{"schedwin=%d/c.png"} << 200 << "c.png" << "none";
    // Without a taken clip or anything on air these change nothing and write nothing.
    QTest::newRow("replay words without a clip")
        << QStringList{"replay=5,50", "replaycmd=speed=25", "replaystop", "telemark=pen,0.5,0.2,0.5,0.8,0.5",
                       "teleair=50,2", "slide=1", "slide=-1"}
        << 0 << "playlist" << "";
}

void TestUiTestReplay::commands()
{
    QFETCH(QStringList, commands);
    QFETCH(int, waitMs);
    QFETCH(QString, what);
    QFETCH(QString, expected);
    UiTestStudio s({QStringLiteral("One"), QStringLiteral("Two")}, kNow);
    s.run(commands);
    if (waitMs > 0)
        QTest::qWait(waitMs);
    const QString path = s.dir.filePath(what);
    // The three names are tried first; anything else is a file in the studio's directory. There
    // "none" asks that it doesn't exist, and otherwise it has to load as a picture, so an empty or
    // broken file fails too.
    if (what == QLatin1String("playlist"))
        QCOMPARE(playlistItems(*s.main), withIds(s, expected));
    else if (what == QLatin1String("calendar"))
        QCOMPARE(calendarEvents(*s.main), withIds(s, expected));
    else if (what == QLatin1String("day"))
        QCOMPARE(shownDay(*s.main), expected);
    else if (expected == QLatin1String("none"))
        QVERIFY(!QFile::exists(path));
    else
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
}

void TestUiTestReplay::penMarkIsAWavyStroke()
{
    UiTestStudio s({QStringLiteral("One")});
    ReplayBuffer &store = s.main->engine()->programReplayStore();
    // The replay buffer fills while the engine runs, so the test waits up to 10 seconds for a long
    // enough stretch. Taken sooner, the clip might lack the frames checked below.
    QTRY_VERIFY_WITH_TIMEOUT(!store.range().empty && store.range().last - store.range().first > 1500, 10000);
    s.run({QStringLiteral("teletake=5"), QStringLiteral("telemark=pen,0.5,0.2,0.5,0.8,0.5")});
    auto *replay = s.main->toolWindows()->made<ReplayWindow>(QStringLiteral("replay"));
    QVERIFY(replay);
    TelestratorWindow *tele = replay->telestrator();
    QVERIFY(tele->isVisible());
    QVERIFY(tele->frames().size() >= 2);
    // A failed comparison leaves the test here, so first() below is never called on an empty list.
    QCOMPARE(tele->marks().size(), 1);
    const QList<QPointF> points = tele->marks().first().points;
    // 13 points make 12 equal steps from the mark's start at 0.2 to its end at 0.8.
    QCOMPARE(points.size(), 13);
    for (int i = 0; i < points.size(); ++i) {
        // The stroke moves evenly across and waves around the height 0.5 by at most 0.03. For i =
        // 6, x is 0.2 + 0.3 = 0.5 and y is 0.5 + 0.03 * sin(3), about 0.504.
        QVERIFY(qAbs(points[i].x() - (0.2 + 0.6 * i / 12.0)) < 1e-9);
        QVERIFY(qAbs(points[i].y() - (0.5 + 0.03 * std::sin(0.5 * i))) < 1e-9);
    }
    // A length that is no take key keeps the one chosen, and the drawings go.
    s.run({QStringLiteral("teletake=7")});
    QVERIFY(tele->marks().isEmpty());
}

QTEST_MAIN(TestUiTestReplay)
#include "tst_uitestreplay.moc"
