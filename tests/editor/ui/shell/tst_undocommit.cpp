// Every change becomes one undo step: the cases of the commit as one table.
#include "tests/editor/ui/windowfixture.h"

#include "editor/team/team.h"
#include "editor/ui/panels/inspectorpanel.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/teamfolder.h"

#include <QTest>

#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

// Three clips on V1 with gaps between them.
Project threeClips()
{
    Project p;
    // One file feeds three clips at 0-50, 60-110 and 120-170, which leaves gaps of 10 at 50 and at
    // 110.
    const int32_t m = addFile(p, 500);
    put(p, m, V1, 0, 50);
    put(p, m, V1, 60, 50);
    put(p, m, V1, 120, 50);
    return p;
}

// Changes its own by-value Project and returns it. The project needs at least one clip, as first()
// must not be called on an empty list.
Project withOpacity(Project p, double value)
{
    p.clips.first().fx->params[Opacity].value = value;
    return p;
}

// An easy way to make projects that differ without moving a clip. As above, the project must have
// a clip.
Project withText(Project p, const QString &text)
{
    p.clips.first().fx->text = text;
    return p;
}

// Each clip on V1 must start where the one before it ended, counting from 0. For threeClips() the
// first clip passes and sets end to 50, then the second starts at 60 and the answer is true. A
// late first clip or an overlap counts as well; an empty track has no gap. The walk relies on the
// clips coming in order of their start.
bool hasGap(const Project &p)
{
    int64_t end = 0;
    for (const Clip *c : p.clipsOnTrack(V1)) {
        if (c->start != end)
            return true;
        end = c->start + c->length;
    }
    return false;
}

using Case = std::function<void(WindowFixture &)>;

} // namespace

// Lets a std::function travel through a QTest data column. It specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Case)

class TstUndoCommit : public QObject
{
    Q_OBJECT
private slots:
    void cases_data();
    void cases();
};

// Each row carries its whole test as a function, which cases() runs later on a fixture of its own.
// The functions therefore keep nothing from here and get what they need through the fixture.
void TstUndoCommit::cases_data()
{
    QTest::addColumn<Case>("run");

    QTest::newRow("205 commits leave 200 snapshots") << Case([](WindowFixture &f) {
        Project p = threeClips();
        QList<Project> after;
        for (int i = 0; i < 205; ++i) {
            p = withText(p, QString::number(i));
            f.w().undoArea()->commit(p, QStringLiteral("Text"));
            after.append(f.w().undoArea()->project());
        }
        // Each commit stores the state before it. The 205 stored states are the starting project
        // and after[0] to after[203]; the oldest five, up to after[3], have been dropped. That
        // leaves after[4] as the furthest point undo can reach.
        QCOMPARE(f.w().undoArea()->history().undoCount(), 200);
        for (int i = 0; i < 200; ++i)
            f.w().undoArea()->undo();
        QVERIFY(f.w().undoArea()->project() == after.at(4));
        // One undo too many: with no snapshot left it changes neither the project nor the redo
        // count.
        f.w().undoArea()->undo();
        QVERIFY(f.w().undoArea()->project() == after.at(4));
        QCOMPARE(f.w().undoArea()->history().redoCount(), 200);
    });
    QTest::newRow("a new commit after undo empties redo") << Case([](WindowFixture &f) {
        const Project p = threeClips();
        f.w().undoArea()->commit(p, QStringLiteral("Place"));
        f.w().undoArea()->undo();
        QCOMPARE(f.w().undoArea()->history().redoCount(), 1);
        f.w().undoArea()->commit(withText(p, QStringLiteral("x")), QStringLiteral("Text"));
        QCOMPARE(f.w().undoArea()->history().redoCount(), 0);
        const Project now = f.w().undoArea()->project();
        // Redo with nothing to redo must leave the project alone.
        f.w().undoArea()->redo();
        QVERIFY(f.w().undoArea()->project() == now);
    });
    QTest::newRow("same key 1000 ms apart is one step") << Case([](WindowFixture &f) {
        const Project before = f.w().undoArea()->project();
        Project p = threeClips();
        // The commits fall at 0, 1000 and 2000 ms. The third is beyond the limit counted from the
        // first but still folds, so the time runs from the latest merged edit. The values are 0,
        // 10 and 20, and the last one stays.
        for (int i = 0; i < 3; ++i) {
            f.w().undoArea()->commitMerged(withOpacity(p, 10 * i), QStringLiteral("Opacity"),
                                           QStringLiteral("opacity:1"));
            f.now += 1000;
        }
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
        QCOMPARE(f.w().undoArea()->project().clips.first().fx->params[Opacity].value, 20.0);
        // The one step leads back to before the first value, not to a value in between.
        f.w().undoArea()->undo();
        QVERIFY(f.w().undoArea()->project() == before);
    });
    QTest::newRow("same key 1600 ms apart is two steps") << Case([](WindowFixture &f) {
        const Project p = threeClips();
        f.w().undoArea()->commitMerged(withOpacity(p, 1), QStringLiteral("Opacity"), QStringLiteral("k"));
        // The same key, but the pause is past the merge limit, so the second edit keeps its own
        // snapshot.
        f.now += 1600;
        f.w().undoArea()->commitMerged(withOpacity(p, 2), QStringLiteral("Opacity"), QStringLiteral("k"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 2);
    });
    QTest::newRow("different keys and empty keys are steps of their own") << Case([](WindowFixture &f) {
        const Project p = threeClips();
        f.w().undoArea()->commitMerged(withOpacity(p, 1), QStringLiteral("a"), QStringLiteral("a"));
        f.w().undoArea()->commitMerged(withOpacity(p, 2), QStringLiteral("b"), QStringLiteral("b"));
        // An empty key never matches, not even another empty key straight after it. With "a" and
        // "b" that makes four steps.
        f.w().undoArea()->commitMerged(withOpacity(p, 3), QStringLiteral("c"), QString());
        f.w().undoArea()->commitMerged(withOpacity(p, 4), QStringLiteral("c"), QString());
        QCOMPARE(f.w().undoArea()->history().undoCount(), 4);
    });
    QTest::newRow("undo empties the merge key") << Case([](WindowFixture &f) {
        const Project p = threeClips();
        f.w().undoArea()->commit(p, QStringLiteral("Place"));
        f.w().undoArea()->commitMerged(withOpacity(p, 1), QStringLiteral("Opacity"), QStringLiteral("k"));
        QCOMPARE(f.w().undoArea()->mergeKey(), QStringLiteral("k"));
        // Undo brings the history from two steps to one. No time passes before the next edit with
        // key "k", so if the key had survived, that edit would fold and the count would stay at 1
        // instead of going back to 2.
        f.w().undoArea()->undo();
        QVERIFY(f.w().undoArea()->mergeKey().isEmpty());
        f.w().undoArea()->commitMerged(withOpacity(p, 2), QStringLiteral("Opacity"), QStringLiteral("k"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 2);
        QCOMPARE(f.w().undoArea()->mergeKey(), QStringLiteral("k"));
        // A plain commit ends a merge run too.
        f.w().undoArea()->commit(withOpacity(p, 3), QStringLiteral("Opacity"));
        QVERIFY(f.w().undoArea()->mergeKey().isEmpty());
    });
    QTest::newRow("a merged change on an empty history makes a snapshot") << Case([](WindowFixture &f) {
        // There is no step to fold into yet, so the first merged change has to store one, or undo
        // could not take it back.
        f.w().undoArea()->commitMerged(threeClips(), QStringLiteral("Place"), QStringLiteral("k"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
    });
    QTest::newRow("locked: opacity and markers commit, moves and removals are refused") << Case([](WindowFixture &f) {
        const Project p = threeClips();
        f.w().undoArea()->commit(p, QStringLiteral("Place"));
        f.w().timelineCommandsArea()->run(QStringLiteral("lockTimeline"));
        QVERIFY(f.w().undoArea()->isTimelineLocked());
        auto *inspector = f.w().findChild<InspectorPanel *>();
        // Opacity doesn't change the cut, so it goes through as the second step after "Place".
        f.w().undoArea()->commit(withOpacity(p, 40), QStringLiteral("Opacity"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 2);
        // Built from the area's present project, so the move is the only difference and the
        // refusal must be due to it.
        Project moved = f.w().undoArea()->project();
        moved.clips.first().start = 5;
        const Project locked = f.w().undoArea()->project();
        // Kept to show below that even a refused edit makes the inspector show its clip again,
        // although the project hasn't changed.
        const int shown = inspector->timesShown();
        f.w().undoArea()->commit(moved, QStringLiteral("Move"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("The timeline is locked; unlock it to change the cut"));
        QVERIFY(f.w().undoArea()->project() == locked);
        QCOMPARE(f.w().undoArea()->history().undoCount(), 2);
        QVERIFY(inspector->timesShown() > shown);
        // The merged path has to respect the lock as well, and its refusal leaves no step either:
        // the marker below is the third.
        Project removed = f.w().undoArea()->project();
        removed.removeClips({removed.clips.first().id}, false);
        f.w().undoArea()->commitMerged(removed, QStringLiteral("Delete"), QStringLiteral("d"));
        QVERIFY(f.w().undoArea()->project() == locked);
        Project marked = f.w().undoArea()->project();
        marked.addMarker(10, QStringLiteral("cue"));
        f.w().undoArea()->commit(marked, QStringLiteral("Marker"));
        QCOMPARE(f.w().undoArea()->project().markers.size(), 1);
        QCOMPARE(f.w().undoArea()->history().undoCount(), 3);
    });
    QTest::newRow("magnetic leaves no gap, merged or not") << Case([](WindowFixture &f) {
        f.w().undoArea()->commit(threeClips(), QStringLiteral("Place"));
        // Turning the mode on closes the gaps already there, and does so as a step of its own that
        // can be undone.
        f.w().timelineCommandsArea()->run(QStringLiteral("magnetic"));
        QVERIFY(f.w().isMagnetic());
        QVERIFY(!hasGap(f.w().undoArea()->project()));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 2); // "Close all gaps"
        Project p = f.w().undoArea()->project();
        // With the middle clip gone, the commit itself must leave the other two joined end to end.
        p.removeClips({p.clips.at(1).id}, false);
        f.w().undoArea()->commit(p, QStringLiteral("Delete"));
        QVERIFY(!hasGap(f.w().undoArea()->project()));
        Project q = f.w().undoArea()->project();
        // Opens a gap of 30 before the last clip. The first merged commit starts a step and the
        // second, with the same key and the same gapped project, folds into it, so both ways
        // through commitMerged() have to close the gap.
        q.clips.last().start += 30;
        f.w().undoArea()->commitMerged(q, QStringLiteral("Move"), QStringLiteral("m"));
        f.w().undoArea()->commitMerged(q, QStringLiteral("Move"), QStringLiteral("m"));
        QVERIFY(!hasGap(f.w().undoArea()->project()));
        QString why;
        QVERIFY2(f.w().undoArea()->project().checkConsistency(&why), qPrintable(why));
    });
    QTest::newRow("an empty text clears the status and logs nothing") << Case([](WindowFixture &f) {
        // A team is started first so that there is a history to log into; starting it writes a
        // line of its own.
        QVERIFY(f.w().teamArea()->team()->startTeam(f.dir.filePath(QStringLiteral("news.jorvedit"))));
        f.w().undoArea()->commit(threeClips(), QStringLiteral("Place"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Place"));
        f.w().undoArea()->commit(withText(threeClips(), QStringLiteral("a")), QString());
        QVERIFY(f.w().bars()->statusText().isEmpty());
        const QList<Team::HistoryEntry> logged = f.w().teamArea()->team()->history(10);
        // Two lines after two commits and the start of the team: the commit with an empty text
        // added none. They are compared as a set, so their order is left open.
        QCOMPARE(logged.size(), 2);
        QSet<QString> lines{logged[0].what, logged[1].what};
        QCOMPARE(lines, (QSet<QString>{QStringLiteral("Place"), QStringLiteral("Started team work on the project")}));
    });
    QTest::newRow("undo keeps the open sequence") << Case([](WindowFixture &f) {
        Project p = threeClips();
        const int32_t first = p.sequenceId;
        const int32_t second = p.addSequence(QStringLiteral("B"), false);
        f.w().undoArea()->commit(p, QStringLiteral("Sequence"));
        // Opening the other sequence is committed as a second step, so that there is something for
        // undo to take back.
        Project q = f.w().undoArea()->project();
        q.openSequence(second);
        f.w().undoArea()->commit(q, QStringLiteral("Open"));
        QCOMPARE(f.w().undoArea()->project().sequenceId, second);
        // Sequence B exists in the restored snapshot, so it stays open although the commit that
        // opened it has been undone.
        f.w().undoArea()->undo();
        QCOMPARE(f.w().undoArea()->project().sequenceId, second);
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
        f.w().undoArea()->undo();
        // The first snapshot has no sequence B: its own stays open.
        QCOMPARE(f.w().undoArea()->project().sequenceId, first);
    });
    QTest::newRow("an assistant request kept is one step") << Case([](WindowFixture &f) {
        f.w().undoArea()->commit(threeClips(), QStringLiteral("Place"));
        const Project baseline = f.w().undoArea()->project();
        f.w().undoArea()->beginAssistantRequest();
        // Each tool call builds on what the one before left in the area, so the texts go "0", "1",
        // "2".
        for (int i = 0; i < 3; ++i)
            f.w().undoArea()->runAssistantTool([&f, i] {
                f.w().undoArea()->commit(withText(f.w().undoArea()->project(), QString::number(i)),
                                         QStringLiteral("Tool"));
            });
        f.w().undoArea()->endAssistantRequest(QStringLiteral("Write the numbers"), true);
        // "Place" is one step and the three tool commits together are the other, so a single undo
        // leads back to the baseline.
        QCOMPARE(f.w().undoArea()->history().undoCount(), 2);
        QVERIFY(f.w().bars()->statusText().startsWith(QStringLiteral("Assistant: ")));
        QCOMPARE(f.w().undoArea()->project().clips.first().fx->text, QStringLiteral("2"));
        f.w().undoArea()->undo();
        QVERIFY(f.w().undoArea()->project() == baseline);
    });
    QTest::newRow("a hand edit during a request is refused") << Case([](WindowFixture &f) {
        f.w().undoArea()->commit(threeClips(), QStringLiteral("Place"));
        const Project baseline = f.w().undoArea()->project();
        f.w().undoArea()->beginAssistantRequest();
        // Between begin and end, a commit from outside runAssistantTool() is refused, whether
        // plain or merged.
        f.w().undoArea()->commit(withText(baseline, QStringLiteral("hand")), QStringLiteral("Text"));
        f.w().undoArea()->commitMerged(withText(baseline, QStringLiteral("hand")), QStringLiteral("Text"),
                                       QStringLiteral("k"));
        QVERIFY(f.w().undoArea()->project() == baseline);
        QCOMPARE(f.w().bars()->statusText(),
                 QStringLiteral("JORV Assistant is working on a request; wait for it or press Stop"));
        // The same kind of commit made inside runAssistantTool() belongs to the request, and
        // ending with false takes it back.
        f.w().undoArea()->runAssistantTool([&f, &baseline] {
            f.w().undoArea()->commit(withText(baseline, QStringLiteral("tool")), QStringLiteral("Tool"));
        });
        f.w().undoArea()->endAssistantRequest(QStringLiteral("Write"), false);
        QVERIFY(f.w().undoArea()->project() == baseline);
        // Once the request has ended, edits by hand work again.
        f.w().undoArea()->commit(withText(baseline, QStringLiteral("hand")), QStringLiteral("Text"));
        QCOMPARE(f.w().undoArea()->project().clips.first().fx->text, QStringLiteral("hand"));
    });
    QTest::newRow("an assistant request taken back is undone whole") << Case([](WindowFixture &f) {
        f.w().undoArea()->commit(threeClips(), QStringLiteral("Place"));
        const Project baseline = f.w().undoArea()->project();
        f.w().undoArea()->beginAssistantRequest();
        for (int i = 0; i < 3; ++i)
            f.w().undoArea()->runAssistantTool([&f, i] {
                f.w().undoArea()->commit(withText(f.w().undoArea()->project(), QString::number(i)),
                                         QStringLiteral("Tool"));
            });
        // Passing false restores the project from before the request and leaves no step behind, so
        // the history still holds "Place" alone.
        f.w().undoArea()->endAssistantRequest(QStringLiteral("Write the numbers"), false);
        QVERIFY(f.w().undoArea()->project() == baseline);
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("The assistant's changes were taken back"));
    });
    QTest::newRow("a proxy reaches every snapshot") << Case([](WindowFixture &f) {
        Project p = threeClips();
        const int32_t media = p.media.first().id;
        // Five commits and two undos leave three states to undo to and two to redo, so the proxy
        // arrives while snapshots lie on both sides of the present project.
        for (int i = 0; i < 5; ++i)
            f.w().undoArea()->commit(withText(p, QString::number(i)), QStringLiteral("Text"));
        f.w().undoArea()->undo();
        f.w().undoArea()->undo();
        f.w().mediaArea()->proxyFinished(media, QStringLiteral("/p.mp4"), true, QString());
        // Three undos are left, and the extra two do nothing. The redo list then holds the five
        // committed states, each with the media entry that the loop below looks up.
        for (int i = 0; i < 5; ++i)
            f.w().undoArea()->undo();
        for (int i = 0; i < f.w().undoArea()->history().redoCount(); ++i)
            QCOMPARE(f.w().undoArea()->history().redoAt(i).mediaById(media)->proxy, QStringLiteral("/p.mp4"));
        // One redo more than there are steps; it ends on the newest state.
        for (int i = 0; i < 6; ++i)
            f.w().undoArea()->redo();
        QCOMPARE(f.w().undoArea()->project().mediaById(media)->proxy, QStringLiteral("/p.mp4"));
    });
    QTest::newRow("the edit gate refuses and changes nothing") << Case([](WindowFixture &f) {
        const QString film = f.dir.filePath(QStringLiteral("film.jorvedit"));
        writeTeam(film, {QStringLiteral("Lilit"), QStringLiteral("owner")});
        // With the team set to this project the gate refuses both kinds of commit. A refusal must
        // leave no trace: no snapshot, no merge key and no modified mark.
        f.w().teamArea()->team()->setProject(film);
        f.w().undoArea()->commit(threeClips(), QStringLiteral("Place"));
        f.w().undoArea()->commitMerged(threeClips(), QStringLiteral("Place"), QStringLiteral("k"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 0);
        QVERIFY(f.w().undoArea()->mergeKey().isEmpty());
        QVERIFY(!f.w().undoArea()->isModified());
    });
}

// A new fixture for each row gives it an empty history and a clock of its own. A failed QVERIFY or
// QCOMPARE inside the row's function returns from that function alone, so nothing that relies on
// its success may follow run(f).
void TstUndoCommit::cases()
{
    QFETCH(Case, run);
    WindowFixture f;
    run(f);
}

QTEST_MAIN(TstUndoCommit)
#include "tst_undocommit.moc"
