// 200 mixed edits, undos and redos through the window's commit on a project
// of a few thousand clips give the same saved documents as recorded.
#include "editor/model/editorcontext.h"
#include "editor/ui/shell/undoarea.h"
#include "tests/support/projectbuilder.h"

#include <QCryptographicHash>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// A repeatable run of edits on an undo area with no window: `opened()` builds the starting
// project, `next()` supplies every choice, and `edit()` changes a copy and commits it. `context`
// is declared before `area`, which takes its address.
struct Replay
{
    EditorContext context;
    UndoArea area{UndoArea::Services{&context},
                  UndoArea::Host{[] { return true; }, [](bool) {}, [] {}, [](const QString &) {},
                                 [](const QString &) {}}};
    uint32_t seed = 12345;

    // Gives 0 to bound - 1, so bound must not be zero. The seed wraps at 32 bits, and its low 8
    // bits, the least random in such a generator, are dropped. From 12345 the seed becomes
    // 3554416254, so the first `next(10)` is 8.
    uint32_t next(uint32_t bound)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    }

    static Project opened()
    {
        Project p;
        p.addTrack(0);
        p.addTrack(1);
        const int32_t file = addFile(p, 100000);
        const QList<int32_t> video = p.trackIds(0);
        const QList<int32_t> audio = p.trackIds(1);
        for (int t = 0; t < video.size(); ++t) {
            for (int i = 0; i < 400; ++i) {
                // Clip i covers 18 from i * 20, which leaves a gap of 2: clip 1 runs from 20 to
                // 38, clip 2 starts at 40.
                const int32_t v = put(p, file, video.at(t), int64_t(i) * 20, 18, i * 3);
                if (t < audio.size()) {
                    const int32_t a = put(p, file, audio.at(t), int64_t(i) * 20, 18, i * 3, v);
                    p.clip(v)->link = a;
                }
                if (i % 7 == 0)
                    p.clip(v)->label = 1 + i % 5;
            }
        }
        return p;
    }

    // One edit of a clip picked by the seed, as the timeline would make it.
    void edit()
    {
        Project p = area.project();
        // An empty project would make the bound zero below, a division by zero.
        if (p.clips.isEmpty())
            return;
        const Clip c = p.clips.at(qsizetype(next(uint32_t(p.clips.size()))));
        switch (next(9)) {
        case 0:
            p.moveClips({c.id}, int64_t(next(41)) - 20, c.id, 0);
            break;
        case 1:
            p.moveClips(p.withLinked({c.id}), int64_t(next(21)) - 10, c.id, c.track == 1 ? 1 : 0);
            break;
        case 2:
            p.trimEnd(c.id, int64_t(next(11)) - 5, next(2) == 0);
            break;
        case 3:
            p.trimStart(c.id, int64_t(next(11)) - 5, next(2) == 0);
            break;
        case 4:
            // The cut falls inside the clip: a length of 18 draws 0 to 16, so start + 1 to start +
            // 17. The max keeps the bound at 1 for a clip of length 1.
            p.splitClip(c.id, c.start + 1 + int64_t(next(uint32_t(std::max<int64_t>(c.length - 1, 1)))));
            break;
        case 5:
            p.removeClips(p.withLinked({c.id}), true);
            break;
        case 6:
            p.removeClips({c.id}, false);
            break;
        case 7:
            p.rippleTrimEnd(c.id, int64_t(next(9)) - 4, true);
            break;
        case 8:
            p.slipClip(c.id, int64_t(next(9)) - 4);
            break;
        }
        area.commit(p, QStringLiteral("Edit"));
    }
};

} // namespace

class TstEditReplay : public QObject
{
    Q_OBJECT
private slots:
    void mixedEditsGiveTheRecordedDocuments();
};

void TstEditReplay::mixedEditsGiveTheRecordedDocuments()
{
    Replay r;
    const Project start = Replay::opened();
    r.area.replace(start);
    QCryptographicHash all(QCryptographicHash::Sha256);
    for (int step = 0; step < 200; ++step) {
        // 0 to 5 edits, 6 to 8 undoes, 9 redoes.
        const uint32_t what = r.next(10);
        if (what < 6)
            r.edit();
        else if (what < 9)
            r.area.undo();
        else
            r.area.redo();
        // Hashed after every step, so a difference that a later undo takes back still changes the
        // digest.
        all.addData(r.area.project().writeDocument());
    }
    // Taken before the loop below unwinds the history to the start.
    const QByteArray last = r.area.project().writeDocument();
    while (r.area.history().undoCount() > 0)
        r.area.undo();
    QCOMPARE(r.area.project().writeDocument(), start.writeDocument());
    // Both digests depend on the seed, the order of the draws, the starting clips and the written
    // format.
    QCOMPARE(all.result().toHex(), QByteArray("43ced6942da401dad64bd30357ea272eaedced2b55f938844bced80ea4cf23d9"));
    QCOMPARE(QCryptographicHash::hash(last, QCryptographicHash::Sha256).toHex(),
             QByteArray("a53c2c452b91bec5f83ba837ed3843093e2bdc9855b1d12787b4b2019868bcb4"));
}

QTEST_GUILESS_MAIN(TstEditReplay)
#include "tst_editreplay.moc"
