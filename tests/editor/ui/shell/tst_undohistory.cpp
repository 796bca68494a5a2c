// The snapshots keep what they share with their neighbours once.
#include "editor/ui/shell/undohistory.h"

#include "tests/support/projectbuilder.h"

#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// Lays clips of length 10 end to end on V1, clip i starting at i * 10, so 50 clips cover 0 to 500
// and none overlap.
Project manyClips(int count)
{
    Project p;
    const int32_t m = addFile(p, 100000);
    for (int i = 0; i < count; ++i)
        put(p, m, V1, int64_t(i) * 10, 10);
    return p;
}

} // namespace

class TstUndoHistory : public QObject
{
    Q_OBJECT
private slots:
    void unchangedClipsAreStoredOnce();
    void theOldestGoesPastTheLimit();
    void aProxySharedStaysShared();
};

void TstUndoHistory::unchangedClipsAreStoredOnce()
{
    UndoHistory history;
    Project p = manyClips(50);
    // The push comes before the edit, so snapshot k holds edits 0 to k - 1. The 200 passes go
    // round the 50 clips four times, changing one clip per pass.
    for (int i = 0; i < 200; ++i) {
        history.pushUndo(p);
        p.clips[i % 50].fx->text = QString::number(i);
    }
    const Project first = history.undoAt(0);
    const Project last = history.undoAt(199);
    // Clip 49 changed for the last time at step 199, after the last snapshot
    // was taken from step 198's project: its record since step 149 is shared.
    QVERIFY(last.clips[49] == history.undoAt(150).clips[49]);
    // constData() does not detach, so equal pointers prove shared storage, where comparing values
    // would also pass for two copies.
    QCOMPARE(last.clips[49].fx->params.constData(), history.undoAt(150).clips[49].fx->params.constData());
    QCOMPARE(last.clips[49].fx->text.constData(), history.undoAt(150).clips[49].fx->text.constData());
    // A changed clip has a record of its own.
    QVERIFY(first.clips[0].fx->text != last.clips[0].fx->text);
    // Clip 0 is edited in passes 0, 50, 100 and 150, so it has no such text in the first snapshot
    // and "150" in the last.
    QVERIFY(first.clips[0].fx->text.constData() != last.clips[0].fx->text.constData());
    // The rest of the project is one shared value.
    QCOMPARE(first.media.constData(), last.media.constData());
    QCOMPARE(first.tracks.constData(), last.tracks.constData());
    // Builds the expected project afresh: snapshot 10 was pushed after passes 0 to 9, so clips 0
    // to 9 carry their numbers and the others are untouched.
    QVERIFY(history.undoAt(10) == [&] {
        Project q = manyClips(50);
        for (int i = 0; i < 10; ++i)
            q.clips[i % 50].fx->text = QString::number(i);
        return q;
    }());
}

void TstUndoHistory::theOldestGoesPastTheLimit()
{
    UndoHistory history;
    Project p = manyClips(3);
    // 205 pushes against a limit of 200 lose the five oldest, with starts 0 to 400, so the list
    // begins at 500 and ends at 204 * 100 = 20400.
    for (int i = 0; i < 205; ++i) {
        p.clips[0].start = i * 100;
        p.clips[0].length = 10;
        history.pushUndo(p);
    }
    QCOMPARE(history.undoCount(), 200);
    QCOMPARE(history.undoAt(0).clips[0].start, 500);
    QCOMPARE(history.takeUndo().clips[0].start, 20400);
    // takeUndo() removed one of the 200, so asking to drop 500 drops the 199 left and returns that
    // number.
    QCOMPARE(history.dropUndo(500), 199);
    QCOMPARE(history.undoCount(), 0);
}

void TstUndoHistory::aProxySharedStaysShared()
{
    UndoHistory history;
    Project p = manyClips(2);
    const int32_t media = p.media.first().id;
    for (int i = 0; i < 20; ++i) {
        p.clips[0].fx->text = QString::number(i);
        history.pushUndo(p);
    }
    history.pushRedo(p);
    // The proxy must reach the snapshots on both the undo and the redo side. The pointer checks
    // below fail if each snapshot ends up with its own changed media list.
    history.setProxy(media, QStringLiteral("/p.mp4"));
    QCOMPARE(history.undoAt(0).mediaById(media)->proxy, QStringLiteral("/p.mp4"));
    QCOMPARE(history.redoAt(0).mediaById(media)->proxy, QStringLiteral("/p.mp4"));
    QCOMPARE(history.undoAt(0).media.constData(), history.undoAt(19).media.constData());
    QCOMPARE(history.undoAt(0).media.constData(), history.redoAt(0).media.constData());
}

// No widget is made here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstUndoHistory)
#include "tst_undohistory.moc"
