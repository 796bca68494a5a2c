// The panels' area on its own: the panels it is handed, the colour notes it
// gives the scopes, and the frames it draws for the panels' workers.
#include "editor/team/team.h"
#include "editor/ui/colour/scopespanel.h"
#include "editor/ui/panels/grapheditor.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/panels/rundownpanel.h"
#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/team/reviewpanel.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/editor/ui/areastubs.h"
#include "tests/support/teamfolder.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

namespace {

// Bases are built before members, and members in the order written, so the context, the undo and
// the main window exist when the area takes them.
struct Stubs : AreaStubs
{
    QMainWindow main;
    ScopesPanel scopes;
    PanelsArea area{PanelsArea::Services{&main, context, &undo, nullptr}, PanelsArea::Host{}};
    TimelineWidget timeline{&undo.project()};

    Stubs()
    {
        // The area gets plain pointers; the panels stay members here, which is why the test can
        // compare the addresses it gives back.
        area.made().scopes = &scopes;
        area.made().timeline = &timeline;
    }
};

} // namespace

class TstPanelsArea : public QObject
{
    Q_OBJECT
private slots:
    void scopesShowTheProjectsColour_data();
    void scopesShowTheProjectsColour();
    void framesAreDrawnAtTheAskedSize();
    void panelsShownOnRequest();
};

// Both rows expect the same start of the text; the limiter only adds its own words at the end.
void TstPanelsArea::scopesShowTheProjectsColour_data()
{
    QTest::addColumn<bool>("broadcastSafe");
    QTest::addColumn<QString>("format");
    QTest::newRow("plain") << false << QStringLiteral("Rec.709, 8-bit, legal range out");
    QTest::newRow("broadcast-safe") << true
                                    << QStringLiteral("Rec.709, 8-bit, legal range out, broadcast-safe limiter");
}

void TstPanelsArea::scopesShowTheProjectsColour()
{
    QFETCH(bool, broadcastSafe);
    QFETCH(QString, format);
    Stubs s;
    QCOMPARE(s.area.scopes(), &s.scopes);
    QCOMPARE(s.area.timeline(), &s.timeline);
    // The change is made on a copy and committed, because updateColourInfo takes no project and
    // has to find the current one through the services.
    Project p = s.undo.project();
    p.broadcastSafe = broadcastSafe;
    s.undo.commit(p, QStringLiteral("Format"));
    s.area.updateColourInfo();
    QCOMPARE(s.scopes.formatText(), format);
    // The notes are the same for both rows: the limiter shows in the format text alone.
    QCOMPARE(s.scopes.colourInfo(), QStringList({QStringLiteral("Sequence: Rec.709, 8-bit"), QString()}));
}

void TstPanelsArea::framesAreDrawnAtTheAskedSize()
{
    Stubs s;
    // Called on the class, with everything it draws from passed in, so a frame needs no area and
    // no window.
    const QImage frame = PanelsArea::renderFrame(s.context, s.undo.project(), 0, QSize(64, 36));
    QCOMPARE(frame.size(), QSize(64, 36));
}

void TstPanelsArea::panelsShownOnRequest()
{
    QMainWindow main;
    AreaStubs stubs;
    QList<QPair<int, qint64>> revealed;
    PanelsArea::Host host;
    // The callback is set before the area is built from the host, and the list it captures by
    // reference is declared earlier, so it outlives the area.
    host.revealClip = [&revealed](int clip, qint64 frame) { revealed.append({clip, frame}); };
    PanelsArea area{PanelsArea::Services{&main, stubs.context, &stubs.undo, nullptr}, host};
    Team team;
    ReviewPanel review(&team);
    RundownPanel rundown;
    GraphEditor graph;
    MixerPanel mixer;
    area.made().review = &review;
    area.made().rundown = &rundown;
    area.made().graphEditor = &graph;
    area.made().mixer = &mixer;

    // The graph offers only the keyed properties of the clip it shows.
    Project keyed;
    Clip c;
    c.id = 7;
    c.track = keyed.tracks.first().id;
    c.length = 100;
    // Three keys, so the 2 given to showGraph below picks the last key by its index, not by its
    // frame, 20.
    c.fx->params[3].keys = {Keyframe{0, 1}, Keyframe{10, 2}, Keyframe{20, 3}};
    keyed.clips.append(c);
    graph.setProject(keyed, {});
    area.showGraph(7, 3, 2, 1);
    QCOMPARE(graph.clip(), 7);
    QCOMPARE(graph.parameter(), 3);
    QCOMPARE(graph.keyframe(), 2);
    QCOMPARE(graph.view(), 1);
    // A negative page ends on the first one.
    area.showRundown(-4);
    QCOMPARE(rundown.page(), 0);
    // The review's tabs exist only in team work.
    area.showReview(3);
    QCOMPARE(review.page(), 0);
    QTemporaryDir shared;
    // The team's files are written before setProject gets the path, with the team's own user as
    // the owner, so the same request for page 3 now succeeds.
    testsupport::writeTeam(shared.filePath(QStringLiteral("film.jorvedit")), {team.user(), QStringLiteral("owner")});
    team.setProject(shared.filePath(QStringLiteral("film.jorvedit")));
    area.showReview(3);
    QCOMPARE(review.page(), 3);
    // A page that does not exist leaves the open one as it was.
    area.showReview(9);
    QCOMPARE(review.page(), 3);
    area.showVfxTools(7, 40);
    // The whole list is compared, so this also shows that none of the earlier requests revealed a
    // clip.
    QCOMPARE(revealed, (QList<QPair<int, qint64>>{{7, 40}}));
    // No plug-in on the master: no window.
    QVERIFY(!area.openMasterPlugin());
    Project p;
    p.master.plugins.append(PluginSlot{QStringLiteral("/vst3/Echo.vst3"), QStringLiteral("CID"), QStringLiteral("Echo")});
    // Only the mixer is given this project, so the area has to reach the plug-in through it.
    mixer.setProject(p);
    QWidget *window = area.openMasterPlugin();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Echo \u00b7 Master"));
    // Asking again gives the window already open, not a second one.
    QCOMPARE(area.openMasterPlugin(), window);
}

QTEST_MAIN(TstPanelsArea)
#include "tst_panelsarea.moc"
