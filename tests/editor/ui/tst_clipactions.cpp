// Breaking compound clips apart from the window: one step, the pieces
// selected, and the reason when nothing could be broken apart.
#include "windowfixture.h"

#include "editor/render/player.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QTest>

#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

// Two clips nested into one compound clip on V1.
Project nested()
{
    // The clips sit end to end, frames 0 to 50 and 50 to 100, so the nest covers 0 to 100 and
    // breaking it apart has to give back exactly two pieces.
    Project p;
    const int32_t m = addFile(p, 500);
    const int32_t a = put(p, m, V1, 0, 50);
    const int32_t b = put(p, m, V1, 50, 50);
    p.nestClips({a, b}, QStringLiteral("Nest"));
    return p;
}

// Finds compound clips through their media, since the clip itself carries no mark: the generator
// must read "sequence". A clip whose media is not in the project is skipped, and the set is empty
// when nothing is nested.
QSet<int32_t> compoundClips(const Project &p)
{
    QSet<int32_t> ids;
    for (const Clip &c : p.clips) {
        const Media *m = p.mediaById(c.media);
        if (m && m->generator == QLatin1String("sequence"))
            ids.insert(c.id);
    }
    return ids;
}

using Change = std::function<void(Project &)>;

} // namespace

class TstClipActions : public QObject
{
    Q_OBJECT
private slots:
    void breakApart_data();
    void breakApart();
};

void TstClipActions::breakApart_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("selectCompound");
    QTest::addColumn<QString>("status");
    // Undo steps counted after the command. Placing the project is the first, so 2 means the clip
    // was broken apart and 1 means the command was refused.
    QTest::addColumn<int>("steps");
    QTest::newRow("a compound clip") << Change([](Project &) {}) << true << QStringLiteral("Break apart") << 2;
    // Effects on the compound clip do not stop the command. It still makes its step, and the
    // status tells what was lost instead of naming the edit.
    QTest::newRow("its own effects") << Change([](Project &p) {
        for (int32_t id : compoundClips(p))
            p.clip(id)->fx.pitch = 3;
    }) << true << QStringLiteral("The compound clip's own effects are not carried over to its pieces")
                                     << 2;
    // One plain clip replaces the nest. With nothing selected by the test and the playhead at
    // frame 10, inside that clip, there is no compound clip to fall back on.
    QTest::newRow("no compound under the playhead")
        << Change([](Project &p) {
               const int32_t m = addFile(p, 500);
               p.clips.clear();
               put(p, m, V1, 0, 50);
           })
        << false << QStringLiteral("Select a compound or nested clip") << 1;
    QTest::newRow("locked track") << Change([](Project &p) { lock(p, V1); }) << true
                                  << QStringLiteral("The clip's track is locked") << 1;
    QTest::newRow("half speed") << Change([](Project &p) {
        for (int32_t id : compoundClips(p))
            p.clip(id)->speed = 0.5;
    }) << true << QStringLiteral("Set the clip back to normal speed before breaking it apart")
                                << 1;
}

void TstClipActions::breakApart()
{
    QFETCH(Change, change);
    QFETCH(bool, selectCompound);
    QFETCH(QString, status);
    QFETCH(int, steps);
    WindowFixture f;
    Project p = nested();
    // Guards the rows: if nesting had failed, the changes that loop over the compound clips would
    // quietly do nothing.
    QCOMPARE(compoundClips(p).size() >= 1, true);
    change(p);
    f.w().commit(p, QStringLiteral("Place"));
    // The ids are read back from the window's own project after the commit, and linked clips are
    // added to the selection.
    if (selectCompound)
        f.w().timeline()->setSelection(f.w().project().withLinked(compoundClips(f.w().project())));
    f.w().programMonitor()->player()->seek(10);
    f.w().runCommand(QStringLiteral("breakApart"));
    QCOMPARE(f.w().statusText(), status);
    QCOMPARE(f.w().history().undoCount(), steps);
    // Only rows that expect a break have pieces to look at. The two nested clips must be back on
    // the timeline and selected, with no compound clip left.
    if (steps == 2) {
        QVERIFY(compoundClips(f.w().project()).isEmpty());
        QCOMPARE(f.w().timeline()->selection().size(), 2);
        QVERIFY(f.w().project().checkConsistency());
    }
}

QTEST_MAIN(TstClipActions)
#include "tst_clipactions.moc"
