// The chunked clip list reads and changes like a plain list, its copies share
// what they did not change, and sorting it gives what a stable sort gives.
#include "editor/model/project.h"

#include <QTest>

#include <algorithm>
#include <random>

using namespace editor;

namespace {

// Length is fixed at 1, so a clip ends one past its start. The tests lean on that when they work
// out latest ends.
Clip clipOf(int32_t id, int32_t track, int64_t start)
{
    Clip c;
    c.id = id;
    c.track = track;
    c.start = start;
    c.length = 1;
    return c;
}

// The sizes are compared first because the three-iterator std::equal walks as far as list goes and
// would read past the end of a shorter plain.
bool sameClips(const ClipList &list, const QList<Clip> &plain)
{
    return list.size() == plain.size() && std::equal(list.cbegin(), list.cend(), plain.cbegin());
}

} // namespace

// Qt Test runs the private slots as tests, and the slot ending in _data supplies the rows for the
// test it is named after.
class TstChunkedList : public QObject
{
    Q_OBJECT
private slots:
    void changesMatchAPlainList();
    void copiesShareWhatDidNotChange();
    void sortingMatchesAStableSort_data();
    void sortingMatchesAStableSort();
    void readsSkippingChunksMatchAPlainList();
};

void TstChunkedList::changesMatchAPlainList()
{
    // The fixed seed makes every run take the same steps, so a failure can be repeated.
    std::mt19937 random(7);
    ClipList list;
    QList<Clip> plain;
    for (int step = 0; step < 4000; ++step) {
        const int32_t id = step + 1;
        const qsizetype n = plain.size();
        switch (random() % 6) {
        case 0:
        case 1:
            list.append(clipOf(id, 1, step));
            plain.append(clipOf(id, 1, step));
            break;
        case 2: {
            // Taking the remainder by n + 1 lets the place be n, which inserts at the end, and
            // keeps the divisor above zero for an empty list.
            const qsizetype at = qsizetype(random() % uint32_t(n + 1));
            list.insert(at, clipOf(id, 2, step));
            plain.insert(at, clipOf(id, 2, step));
            break;
        }
        case 3:
            if (n > 0) {
                const qsizetype at = qsizetype(random() % uint32_t(n));
                // The count is capped at what lies behind the place: with n = 100 and at = 90, at
                // most 10 clips go. It can also be 0, which must change nothing.
                const qsizetype count = std::min<qsizetype>(n - at, qsizetype(random() % 600));
                list.remove(at, count);
                plain.remove(at, count);
            }
            break;
        case 4:
            if (n > 0) {
                const qsizetype at = qsizetype(random() % uint32_t(n));
                list[at].start = -step;
                plain[at].start = -step;
            }
            break;
        case 5: {
            const int32_t every = 2 + int32_t(random() % 40);
            // Both sides remove their clips inside the comparison, so this checks the returned
            // counts. The clips themselves are compared after the switch.
            QCOMPARE(list.removeIf([every](const Clip &c) { return c.id % every == 0; }),
                     plain.removeIf([every](const Clip &c) { return c.id % every == 0; }));
            break;
        }
        }
        QVERIFY(sameClips(list, plain));
    }
    QVERIFY(list.size() > 0);
    QCOMPARE(list.toList(), plain);
    // One list grew by edits and the other is built in one go, so equality must not depend on how
    // a list came about.
    QVERIFY(list == ClipList(plain));
}

void TstChunkedList::copiesShareWhatDidNotChange()
{
    // Five tracks of 1000 clips, with ids one above the index. Index 2600 is thus id 2601, on
    // track 3 with start 600.
    QList<Clip> plain;
    for (int i = 0; i < 5000; ++i)
        plain.append(clipOf(i + 1, 1 + i / 1000, i % 1000));
    const ClipList before(plain);
    ClipList after = before;
    QCOMPARE(after.constData(), before.constData());
    // The write goes through the non-const operator[], which must give after its own copy of that
    // chunk and leave before as it was.
    after[2600].length = 5;
    QVERIFY(after.constData() != before.constData());
    QCOMPARE(before.at(2600).length, 1);
    // Integer division gives the chunk number, so sharing is expected wherever that number differs
    // from the one of index 2600.
    for (qsizetype i = 0; i < after.size(); i += 100)
        QCOMPARE(after.sharesChunkAt(before, i), i / ClipList::kChunk != 2600 / ClipList::kChunk);
    QVERIFY(after != before);
    // Putting the old length back makes the lists equal again, though after now holds a chunk of
    // its own: equality goes by content, not by storage.
    after[2600].length = 1;
    QVERIFY(after == before);
    // Found by id alike in a shared list and in one of its own.
    ClipList own = ClipList(plain);
    for (const int32_t id : {1, 2601, 5000, 0, 5001}) {
        QCOMPARE(before.indexOfId(id), id >= 1 && id <= 5000 ? qsizetype(id - 1) : qsizetype(-1));
        QCOMPARE(own.indexOfId(id), before.indexOfId(id));
    }
    // Id 4000 now stands at index 10 and at index 3999, and the look-up must give the first. Id
    // 11, which stood at index 10, is gone.
    after[10].id = 4000;
    QCOMPARE(after.indexOfId(4000), qsizetype(10));
    const ClipList shared = after;
    QCOMPARE(shared.indexOfId(4000), qsizetype(10));
    QCOMPARE(shared.indexOfId(11), qsizetype(-1));
    // Tracks and ends read alike from a shared list's chunk records.
    QCOMPARE(shared.latestEnd(0), after.latestEnd(0));
    // Starts run up to 999 and lengths are 1, so the latest end is 1000.
    QCOMPARE(shared.latestEnd(0), int64_t(1000));
    int onTrack = 0;
    // Returning false lets the walk go on, otherwise the count would stop short of 1000. The
    // callback checks the track itself, so a clip of another track would not be counted.
    shared.forEachOnTrack(3, [&](const Clip &c) {
        onTrack += c.track == 3;
        return false;
    });
    QCOMPARE(onTrack, 1000);
}

void TstChunkedList::sortingMatchesAStableSort_data()
{
    // The number of random picks that get a new track and start. Picks can hit the same clip
    // twice, so fewer clips may move.
    QTest::addColumn<int>("shuffled");
    QTest::newRow("in order") << 0;
    QTest::newRow("one moved") << 1;
    QTest::newRow("a few") << 7;
    QTest::newRow("many") << 6000;
}

void TstChunkedList::sortingMatchesAStableSort()
{
    QFETCH(int, shuffled);
    std::mt19937 random(uint32_t(shuffled) + 3);
    // The starts on a track run 0, 0, 10, 10 and so on up to 9990, and their differing ids tell
    // the equals apart.
    QList<Clip> plain;
    // Equal starts on a track, so that the order of equals counts.
    for (int i = 0; i < 8000; ++i)
        plain.append(clipOf(i + 1, 1 + i / 2000, (i % 2000) / 2 * 10));
    for (int k = 0; k < shuffled; ++k) {
        Clip &c = plain[qsizetype(random() % uint32_t(plain.size()))];
        c.track = 1 + int32_t(random() % 4);
        c.start = int64_t(random() % 10000);
    }
    SequenceBody body;
    // The body takes its clips before plain is sorted, so that both sorts start from the same
    // order.
    body.clips = ClipList(plain);
    std::stable_sort(plain.begin(), plain.end(), [](const Clip &a, const Clip &b) {
        return a.track != b.track ? a.track < b.track : a.start < b.start;
    });
    body.sortClips();
    QVERIFY(body.clipsInOrder());
    QVERIFY(sameClips(body.clips, plain));
}

// Look-ups that skip chunks by what each holds give what a walk of a plain
// list gives, whether the chunks are shared, were shared, or are the list's own.
void TstChunkedList::readsSkippingChunksMatchAPlainList()
{
    std::mt19937 random(11);
    QList<Clip> plain;
    for (int i = 0; i < 3000; ++i)
        plain.append(clipOf(i + 1, 1 + i / 600, (i % 600) * 2));
    ClipList list(plain);
    std::vector<ClipList> kept;
    for (int step = 0; step < 300; ++step) {
        // The remainder needs a plain list that is not empty. A step removes at most three ids,
        // far too few over 300 steps to use up 3000 clips.
        const qsizetype at = qsizetype(random() % uint32_t(plain.size()));
        switch (random() % 5) {
        case 0: // a copy shares every chunk, and is dropped again later
            kept.push_back(list);
            break;
        case 1:
            if (!kept.empty())
                kept.erase(kept.begin() + qsizetype(random() % kept.size()));
            break;
        case 2: // written in place or in a copied chunk
            list[at].track = 1 + int32_t(random() % 6);
            plain[at].track = list.at(at).track;
            // Ids are drawn from 0 to 3999, so duplicates can arise, and the look-ups below must
            // then agree on the first one.
            list[at].id = int32_t(random() % 4000);
            plain[at].id = list.at(at).id;
            break;
        case 3: {
            const int64_t from = int64_t(random() % 1200);
            const auto later = [from](const Clip &c) { return c.start >= from && c.track == 2; };
            const auto shift = [](Clip &c) { c.start += 3; };
            QCOMPARE(list.updateIf(later, shift), qsizetype(std::count_if(plain.cbegin(), plain.cend(), later)));
            std::for_each(plain.begin(), plain.end(), [&](Clip &c) {
                if (later(c))
                    shift(c);
            });
            break;
        }
        case 4: {
            // A QSet has no order, while the binary search in gone needs ascending ids, hence
            // sortedIds. Ids 5 and 3999 may well be absent.
            const std::vector<int64_t> ids = ClipList::sortedIds(QSet<int32_t>{plain.at(at).id, 5, 3999});
            const auto gone = [&ids](const Clip &c) { return std::binary_search(ids.cbegin(), ids.cend(), c.id); };
            QCOMPARE(list.removeIfWithIds(ids, gone), plain.removeIf(gone));
            break;
        }
        }
        QVERIFY(sameClips(list, plain));
        const int32_t id = int32_t(random() % 4000);
        const auto byId = std::find_if(plain.cbegin(), plain.cend(), [id](const Clip &c) { return c.id == id; });
        QCOMPARE(list.indexOfId(id), byId == plain.cend() ? qsizetype(-1) : qsizetype(byId - plain.cbegin()));
        const int32_t track = 1 + int32_t(random() % 6);
        QList<int32_t> onTrack, expected;
        list.forEachOnTrack(track, [&](const Clip &c) {
            if (c.track == track)
                onTrack.append(c.id);
            return false;
        });
        for (const Clip &c : plain)
            if (c.track == track)
                expected.append(c.id);
        QCOMPARE(onTrack, expected);
        const std::vector<int64_t> ids{id, id + 1, 2000};
        QList<qsizetype> places, wanted;
        list.forEachWithIds(ids, [&](const Clip &, qsizetype place) { places.append(place); });
        for (qsizetype i = 0; i < plain.size(); ++i)
            if (std::binary_search(ids.cbegin(), ids.cend(), plain.at(i).id))
                wanted.append(i);
        QCOMPARE(places, wanted);
        int64_t end = 0;
        for (const Clip &c : plain)
            end = std::max(end, c.start + c.length);
        QCOMPARE(list.latestEnd(0), end);
        // The body gets a freshly built list, so its answer does not rest on the chunks that list
        // has gathered through the edits.
        SequenceBody body;
        body.clips = ClipList(plain);
        QCOMPARE(list.inTrackOrder(), body.clipsInOrder());
        QCOMPARE(list.inTrackOrder(), std::is_sorted(plain.cbegin(), plain.cend(), [](const Clip &a, const Clip &b) {
                     return a.track != b.track ? a.track < b.track : a.start < b.start;
                 }));
    }
}

QTEST_GUILESS_MAIN(TstChunkedList)
#include "tst_chunkedlist.moc"
