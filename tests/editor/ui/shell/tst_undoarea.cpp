// The undo commit on its own: stub host callbacks stand in for the window.
#include "editor/model/editorcontext.h"
#include "editor/ui/shell/undoarea.h"
#include "tests/support/projectbuilder.h"

#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// An UndoArea with a clock and a host that the test controls. The callbacks capture this struct
// and the area gets a pointer to context, so area stands last: it is built after what it uses and
// destroyed before it.
struct Stubs
{
    // In milliseconds, and it moves only when a test moves it, so the merge limit can be tested to
    // the millisecond.
    qint64 now = 1000;
    bool editable = true;
    QStringList notices;
    QStringList logged;
    QList<bool> titles;
    int refreshed = 0;
    EditorContext context;
    UndoArea area{UndoArea::Services{&context},
                  UndoArea::Host{[this] { return editable; }, [this](bool modified) { titles.append(modified); },
                                 [this] { ++refreshed; }, [this](const QString &text) { notices.append(text); },
                                 [this](const QString &text) { logged.append(text); }}};

    Stubs()
    {
        // The area is given the context as its one service, so this clock is how it learns the
        // time.
        context.registerWindowClock([this] { return now; });
    }

    // Returns a copy of the area's present project with one more file and clip; the area itself
    // changes when a test commits the result.
    Project placed(int64_t length) const
    {
        Project p = area.project();
        put(p, addFile(p, 500), V1, 0, length);
        return p;
    }
};

} // namespace

class TstUndoArea : public QObject
{
    Q_OBJECT
private slots:
    void commitIsOneStepTheHostHears();
    void quickMergedEditsFoldIntoOneStep();
    void refusedEditsLeaveTheProject();
};

void TstUndoArea::commitIsOneStepTheHostHears()
{
    Stubs s;
    const Project before = s.area.project();
    const Project next = s.placed(50);
    s.area.commit(next, QStringLiteral("Place"));
    QVERIFY(s.area.project() == next);
    QCOMPARE(s.area.history().undoCount(), 1);
    // One commit reaches the host as one notice, one log line, one title marked modified and one
    // refresh.
    QCOMPARE(s.notices, QStringList({QStringLiteral("Place")}));
    QCOMPARE(s.logged, QStringList({QStringLiteral("Place")}));
    QCOMPARE(s.titles, QList<bool>({true}));
    QCOMPARE(s.refreshed, 1);

    s.area.undo();
    QVERIFY(s.area.project() == before);
    QCOMPARE(s.area.history().redoCount(), 1);
    // Just the last notice is compared, as the commit's own text is already in the list.
    QCOMPARE(s.notices.last(), QStringLiteral("Undone"));
    s.area.redo();
    QVERIFY(s.area.project() == next);
    QCOMPARE(s.notices.last(), QStringLiteral("Redone"));
}

void TstUndoArea::quickMergedEditsFoldIntoOneStep()
{
    Stubs s;
    s.area.commitMerged(s.placed(50), QStringLiteral("Trim"), QStringLiteral("trim"));
    // One millisecond inside the limit, so the second trim folds into the first.
    s.now += UndoArea::kMergeMs - 1;
    s.area.commitMerged(s.placed(40), QStringLiteral("Trim"), QStringLiteral("trim"));
    QCOMPARE(s.area.history().undoCount(), 1);
    QCOMPARE(s.area.mergeKey(), QStringLiteral("trim"));
    // Exactly kMergeMs after the last edit is already too late: the limit itself is not included,
    // and the same key starts a second step.
    s.now += UndoArea::kMergeMs;
    s.area.commitMerged(s.placed(30), QStringLiteral("Trim"), QStringLiteral("trim"));
    QCOMPARE(s.area.history().undoCount(), 2);
}

void TstUndoArea::refusedEditsLeaveTheProject()
{
    Stubs s;
    s.editable = false;
    s.area.commit(s.placed(50), QStringLiteral("Place"));
    QCOMPARE(s.area.history().undoCount(), 0);
    QVERIFY(s.logged.isEmpty());

    s.editable = true;
    s.area.setTimelineLocked(true);
    s.area.commit(s.placed(50), QStringLiteral("Place"));
    QCOMPARE(s.area.history().undoCount(), 0);
    // The list holds the lock's message alone, so the earlier refusal through editable added no
    // notice here.
    QCOMPARE(s.notices, QStringList({QStringLiteral("The timeline is locked; unlock it to change the cut")}));
    QCOMPARE(s.refreshed, 1);
}

QTEST_GUILESS_MAIN(TstUndoArea)
#include "tst_undoarea.moc"
