#pragma once

// A list kept in chunks that copies share until one of them changes: a copy
// of the list costs one reference, and changing one element copies only the
// chunk that holds it (of at most a few hundred elements), so the snapshots
// of a long list that differ in a few places share everything else.
//
// It reads like QList: at, [], first, last, append, insert, removeAt,
// removeIf, and random-access iterators. Writing through an element (the
// non-const [], first, last or an iterator) makes that element's chunk the
// list's own first; a pointer or reference taken before that still sees the
// shared chunk, as with QList after a detach.
#include <QList>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace editor {

template <typename T>
class ChunkedList
{
public:
    // What a chunk holds (ids, tracks, starts, latest end, whether it keeps
    // its elements by track, then start), kept on a chunk no list can
    // change: one that other bodies share too, or whose body is shared.
    struct Summary
    {
        int64_t lowId = INT64_MAX, highId = INT64_MIN;
        int64_t lowTrack = INT64_MAX, highTrack = INT64_MIN;
        int64_t lowStart = INT64_MAX, highStart = INT64_MIN;
        int64_t latestEnd = INT64_MIN;
        bool ordered = true;
    };

private:
    struct Chunk : std::vector<T>
    {
        using std::vector<T>::vector;
        Chunk() = default;
        // A copy makes its summary anew.
        Chunk(const Chunk &o)
            : std::vector<T>(o)
        {
        }
        mutable std::mutex lock;
        mutable std::atomic<bool> summed{false};
        mutable Summary summary;
    };

    struct Body
    {
        std::vector<std::shared_ptr<Chunk>> chunks;
        std::vector<qsizetype> starts; // the list index of each chunk's first element
        qsizetype size = 0;
    };

public:
    // New chunks are made this long; a chunk grown past twice that splits.
    static constexpr qsizetype kChunk = 256;

    using value_type = T;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using reference = T &;
    using const_reference = const T &;

    template <bool Const>
    class Iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using reference = std::conditional_t<Const, const T &, T &>;
        using pointer = std::conditional_t<Const, const T *, T *>;
        using List = std::conditional_t<Const, const ChunkedList, ChunkedList>;

        Iterator() = default;
        Iterator(List *list, qsizetype i)
            : m_list(list),
              m_i(i)
        {
        }
        // A list's iterator reads as its const iterator.
        template <bool C = Const, typename = std::enable_if_t<C>>
        Iterator(const Iterator<false> &o)
            : m_list(o.list()),
              m_i(o.index())
        {
        }

        reference operator*() const { return *element(); }
        pointer operator->() const { return element(); }
        reference operator[](qsizetype n) const { return *(*this + n); }
        Iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++m_i;
            return old;
        }
        Iterator &operator--()
        {
            --m_i;
            return *this;
        }
        Iterator operator--(int)
        {
            Iterator old = *this;
            --m_i;
            return old;
        }
        Iterator &operator+=(qsizetype n)
        {
            m_i += n;
            return *this;
        }
        Iterator &operator-=(qsizetype n)
        {
            m_i -= n;
            return *this;
        }
        friend Iterator operator+(Iterator it, qsizetype n) { return it += n; }
        friend Iterator operator+(qsizetype n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, qsizetype n) { return it -= n; }
        friend qsizetype operator-(const Iterator &a, const Iterator &b) { return a.m_i - b.m_i; }
        friend bool operator==(const Iterator &a, const Iterator &b) { return a.m_i == b.m_i; }
        friend bool operator!=(const Iterator &a, const Iterator &b) { return a.m_i != b.m_i; }
        friend bool operator<(const Iterator &a, const Iterator &b) { return a.m_i < b.m_i; }
        friend bool operator>(const Iterator &a, const Iterator &b) { return a.m_i > b.m_i; }
        friend bool operator<=(const Iterator &a, const Iterator &b) { return a.m_i <= b.m_i; }
        friend bool operator>=(const Iterator &a, const Iterator &b) { return a.m_i >= b.m_i; }

        List *list() const { return m_list; }
        qsizetype index() const { return m_i; }

    private:
        // The chunk last stepped in is kept, so that walking the list finds
        // each chunk once.
        pointer element() const
        {
            if (!m_base || m_i < m_from || m_i >= m_to) {
                const qsizetype c = m_list->chunkOf(m_i);
                m_from = m_list->m_body->starts[size_t(c)];
                m_to = m_from + qsizetype(m_list->m_body->chunks[size_t(c)]->size());
                if constexpr (Const)
                    m_base = m_list->m_body->chunks[size_t(c)]->data();
                else
                    m_base = m_list->ownChunk(c).data();
            }
            return m_base + (m_i - m_from);
        }

        List *m_list = nullptr;
        qsizetype m_i = 0;
        mutable pointer m_base = nullptr;
        mutable qsizetype m_from = 0;
        mutable qsizetype m_to = 0;
    };

    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    ChunkedList() = default;
    ChunkedList(std::initializer_list<T> items) { assign(std::vector<T>(items)); }
    ChunkedList(const QList<T> &items) { assign(std::vector<T>(items.cbegin(), items.cend())); }
    ChunkedList(std::vector<T> &&items) { assign(std::move(items)); }

    // A list of n default elements in chunks of kChunk (the last one
    // shorter), each its own, for filling in place: element i is at
    // chunkData()[i / kChunk][i % kChunk].
    static ChunkedList ofSize(qsizetype n)
    {
        ChunkedList list;
        if (n <= 0)
            return list;
        auto body = std::make_shared<Body>();
        for (qsizetype from = 0; from < n; from += kChunk) {
            body->starts.push_back(from);
            body->chunks.push_back(std::make_shared<Chunk>(size_t(std::min(kChunk, n - from))));
        }
        body->size = n;
        list.m_body = std::move(body);
        return list;
    }
    std::vector<T *> chunkData()
    {
        std::vector<T *> data;
        for (qsizetype c = 0; c < chunkCount(); ++c)
            data.push_back(ownChunk(c).data());
        return data;
    }

    qsizetype size() const { return m_body ? m_body->size : 0; }
    qsizetype count() const { return size(); }
    qsizetype length() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return size() == 0; }

    const T &at(qsizetype i) const
    {
        const qsizetype c = chunkOf(i);
        return (*m_body->chunks[size_t(c)])[size_t(i - m_body->starts[size_t(c)])];
    }
    const T &operator[](qsizetype i) const { return at(i); }
    T &operator[](qsizetype i)
    {
        const qsizetype c = chunkOf(i);
        return ownChunk(c)[size_t(i - m_body->starts[size_t(c)])];
    }
    T value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : T(); }
    const T &first() const { return at(0); }
    const T &constFirst() const { return at(0); }
    T &first() { return (*this)[0]; }
    const T &last() const { return at(size() - 1); }
    const T &constLast() const { return at(size() - 1); }
    T &last() { return (*this)[size() - 1]; }
    const T &front() const { return first(); }
    T &front() { return first(); }
    const T &back() const { return last(); }
    T &back() { return last(); }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size()); }

    void reserve(qsizetype) {}
    void clear() { m_body.reset(); }
    void squeeze() {}

    void append(const T &item) { insert(size(), item); }
    void append(T &&item) { insert(size(), std::move(item)); }
    void append(const ChunkedList &items)
    {
        for (const T &item : items)
            append(item);
    }
    void append(const QList<T> &items)
    {
        for (const T &item : items)
            append(item);
    }
    void push_back(const T &item) { append(item); }
    void push_back(T &&item) { append(std::move(item)); }
    void prepend(const T &item) { insert(0, item); }
    ChunkedList &operator<<(const T &item)
    {
        append(item);
        return *this;
    }
    ChunkedList &operator+=(const T &item)
    {
        append(item);
        return *this;
    }

    void insert(qsizetype i, const T &item) { emplaceAt(i, T(item)); }
    void insert(qsizetype i, T &&item) { emplaceAt(i, std::move(item)); }
    iterator insert(const_iterator before, const T &item)
    {
        const qsizetype i = before.index();
        emplaceAt(i, T(item));
        return iterator(this, i);
    }

    void removeAt(qsizetype i) { remove(i, 1); }
    void removeFirst() { remove(0, 1); }
    void removeLast() { remove(size() - 1, 1); }
    T takeAt(qsizetype i)
    {
        T item = std::move((*this)[i]);
        remove(i, 1);
        return item;
    }
    T takeFirst() { return takeAt(0); }
    T takeLast() { return takeAt(size() - 1); }
    // Removes n elements from i on, touching only the chunks that held them.
    void remove(qsizetype i, qsizetype n)
    {
        if (n <= 0)
            return;
        own();
        const qsizetype first = chunkOf(i);
        qsizetype c = first;
        qsizetype off = i - m_body->starts[size_t(c)];
        qsizetype left = n;
        while (left > 0) {
            Chunk &chunk = ownChunk(c);
            const qsizetype take = std::min(left, qsizetype(chunk.size()) - off);
            chunk.erase(chunk.begin() + off, chunk.begin() + off + take);
            left -= take;
            off = 0;
            if (chunk.empty()) {
                m_body->chunks.erase(m_body->chunks.begin() + c);
                m_body->starts.erase(m_body->starts.begin() + c);
            } else {
                ++c;
            }
        }
        m_body->size -= n;
        renumber(size_t(first));
    }
    iterator erase(const_iterator from, const_iterator to)
    {
        remove(from.index(), to.index() - from.index());
        return iterator(this, from.index());
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }

    template <typename Pred>
    qsizetype removeIf(Pred pred)
    {
        return removeInChunks(pred, [](qsizetype) { return false; });
    }
    // removeIf for a pred that holds only for elements whose id is one of
    // ids (sorted ascending): the chunks that hold none of them are not read.
    template <typename Pred>
    qsizetype removeIfWithIds(const std::vector<int64_t> &ids, Pred pred)
    {
        if (ids.empty())
            return 0;
        return removeInChunks(pred, [&](qsizetype c) {
            const Summary *sum = keptSummary(c);
            if (!sum)
                return false;
            const auto it = std::lower_bound(ids.cbegin(), ids.cend(), sum->lowId);
            return it == ids.cend() || *it > sum->highId;
        });
    }
    // The ids of a set, sorted, for the look-ups by ids.
    template <typename Ids>
    static std::vector<int64_t> sortedIds(const Ids &ids)
    {
        std::vector<int64_t> out(ids.cbegin(), ids.cend());
        std::sort(out.begin(), out.end());
        return out;
    }

    qsizetype removeAll(const T &item)
    {
        return removeIf([&](const T &x) { return x == item; });
    }

    // Calls change on each element pred holds for, copying only the chunks
    // that hold one; gives how many changed. Nothing moves: the caller sorts
    // again when change alters the order.
    template <typename Pred, typename Change>
    qsizetype updateIf(Pred pred, Change change)
    {
        return updateIfIn([](const Summary &) { return true; }, pred, change);
    }
    // updateIf for a pred that holds for no element of a chunk whose summary
    // `may` gives false for: those chunks are not read.
    template <typename May, typename Pred, typename Change>
    qsizetype updateIfIn(May may, Pred pred, Change change)
    {
        qsizetype changed = 0;
        for (qsizetype c = 0; c < chunkCount(); ++c) {
            if (const Summary *sum = keptSummary(c); sum && !may(*sum))
                continue;
            const Chunk &shared = *m_body->chunks[size_t(c)];
            auto next = std::find_if(shared.cbegin(), shared.cend(), [&](const T &item) { return pred(item); });
            if (next == shared.cend())
                continue;
            const size_t from = size_t(next - shared.cbegin());
            Chunk &chunk = ownChunk(c);
            for (size_t k = from; k < chunk.size(); ++k) {
                if (k == from || pred(chunk[k])) {
                    change(chunk[k]);
                    ++changed;
                }
            }
        }
        return changed;
    }

    // Puts items into [from, from + items.size()) in place, copying only the
    // chunks whose elements differ.
    void replace(qsizetype from, std::vector<T> &&items)
    {
        for (size_t k = 0; k < items.size(); ++k) {
            const qsizetype i = from + qsizetype(k);
            if (!(at(i) == items[k]))
                (*this)[i] = std::move(items[k]);
        }
    }

    // The place of the first element whose id is that, or -1, looked for
    // only in the chunks whose ids can hold it.
    qsizetype indexOfId(int64_t id) const
    {
        for (qsizetype c = 0; c < chunkCount(); ++c) {
            const Summary *sum = keptSummary(c);
            if (sum && (id < sum->lowId || id > sum->highId))
                continue;
            const Chunk &chunk = *m_body->chunks[size_t(c)];
            for (size_t k = 0; k < chunk.size(); ++k)
                if (chunk[k].id == id)
                    return m_body->starts[size_t(c)] + qsizetype(k);
        }
        return -1;
    }

    // Calls f on each element that may be on that track, in order, until it
    // gives true, skipping the chunks without the track.
    template <typename F>
    void forEachOnTrack(int64_t track, F f) const
    {
        forEachOnTrackAt(track, [&f](const T &item, qsizetype) { return f(item); });
    }
    // The same with each element's place: f(element, place).
    template <typename F>
    void forEachOnTrackAt(int64_t track, F f) const
    {
        forEachChunkOnTrack(track, [&f](const std::vector<T> &chunk, qsizetype start, const Summary *) {
            for (size_t k = 0; k < chunk.size(); ++k)
                if (f(chunk[k], start + qsizetype(k)))
                    return true;
            return false;
        });
    }

    // Calls f(elements, place of the first, summary) on each chunk that may
    // hold elements of that track, in order, until it gives true; the
    // summary is null for a chunk the list may still change.
    template <typename F>
    void forEachChunkOnTrack(int64_t track, F f) const
    {
        for (qsizetype c = 0; c < chunkCount(); ++c) {
            const Summary *sum = keptSummary(c);
            if (sum && (track < sum->lowTrack || track > sum->highTrack))
                continue;
            if (f(static_cast<const std::vector<T> &>(*m_body->chunks[size_t(c)]), m_body->starts[size_t(c)], sum))
                return;
        }
    }

    // Calls f(element, place) on each element whose id is one of ids (sorted
    // ascending), in order, skipping the chunks that hold none of them.
    template <typename F>
    void forEachWithIds(const std::vector<int64_t> &ids, F f) const
    {
        if (ids.empty())
            return;
        for (qsizetype c = 0; c < chunkCount(); ++c) {
            const Summary *sum = keptSummary(c);
            if (sum) {
                const auto it = std::lower_bound(ids.cbegin(), ids.cend(), sum->lowId);
                if (it == ids.cend() || *it > sum->highId)
                    continue;
            }
            const Chunk &chunk = *m_body->chunks[size_t(c)];
            for (size_t k = 0; k < chunk.size(); ++k)
                if (std::binary_search(ids.cbegin(), ids.cend(), int64_t(chunk[k].id)))
                    f(chunk[k], m_body->starts[size_t(c)] + qsizetype(k));
        }
    }

    // The greatest start + length, or lowest when empty.
    int64_t latestEnd(int64_t lowest) const
    {
        int64_t end = lowest;
        for (qsizetype c = 0; c < chunkCount(); ++c) {
            if (const Summary *sum = keptSummary(c)) {
                end = std::max(end, sum->latestEnd);
                continue;
            }
            for (const T &item : *m_body->chunks[size_t(c)])
                end = std::max<int64_t>(end, item.start + item.length);
        }
        return end;
    }

    // Whether the elements are by track, then start (equal ones in any order).
    bool inTrackOrder() const { return orderedPrefix() == size(); }
    // How many elements from the first on are by track, then start.
    qsizetype orderedPrefix() const
    {
        const T *before = nullptr;
        for (qsizetype c = 0; c < chunkCount(); ++c) {
            const Chunk &chunk = *m_body->chunks[size_t(c)];
            if (chunk.empty())
                continue;
            const qsizetype at = m_body->starts[size_t(c)];
            if (before && trackOrder(chunk.front(), *before))
                return at;
            const Summary *sum = keptSummary(c);
            if (!sum || !sum->ordered) {
                for (size_t k = 1; k < chunk.size(); ++k)
                    if (trackOrder(chunk[k], chunk[k - 1]))
                        return at + qsizetype(k);
            }
            before = &chunk.back();
        }
        return size();
    }

    bool contains(const T &item) const { return std::find(begin(), end(), item) != end(); }
    qsizetype indexOf(const T &item) const
    {
        const auto it = std::find(begin(), end(), item);
        return it == end() ? -1 : it.index();
    }

    QList<T> toList() const { return QList<T>(begin(), end()); }
    operator QList<T>() const { return toList(); } // a copy of every element

    // Chunk c, read-only: lists that share a chunk give the same one, and
    // holding it keeps its elements as they are.
    std::shared_ptr<const std::vector<T>> chunk(qsizetype c) const { return m_body->chunks[size_t(c)]; }
    qsizetype chunkStart(qsizetype c) const { return m_body->starts[size_t(c)]; }

    // Identifies the storage: equal for lists that share all of it.
    const void *constData() const { return m_body.get(); }
    // How many chunks the list is kept in.
    qsizetype chunkCount() const { return m_body ? qsizetype(m_body->chunks.size()) : 0; }
    // Whether both lists keep that element in one shared chunk.
    bool sharesChunkAt(const ChunkedList &o, qsizetype i) const
    {
        if (i < 0 || i >= size() || i >= o.size())
            return false;
        return m_body->chunks[size_t(chunkOf(i))] == o.m_body->chunks[size_t(o.chunkOf(i))];
    }

    friend bool operator==(const ChunkedList &a, const ChunkedList &b)
    {
        if (a.size() != b.size())
            return false;
        if (a.m_body == b.m_body)
            return true;
        // Chunks shared by both at the same place are equal without a look.
        qsizetype i = 0;
        while (i < a.size()) {
            const qsizetype ca = a.chunkOf(i), cb = b.chunkOf(i);
            const Chunk &x = *a.m_body->chunks[size_t(ca)];
            const Chunk &y = *b.m_body->chunks[size_t(cb)];
            const qsizetype ox = i - a.m_body->starts[size_t(ca)], oy = i - b.m_body->starts[size_t(cb)];
            const qsizetype n = std::min(qsizetype(x.size()) - ox, qsizetype(y.size()) - oy);
            if (!(&x == &y && ox == oy) && !std::equal(x.cbegin() + ox, x.cbegin() + ox + n, y.cbegin() + oy))
                return false;
            i += n;
        }
        return true;
    }
    friend bool operator!=(const ChunkedList &a, const ChunkedList &b) { return !(a == b); }

private:
    // removeIf over the chunks `skip` does not rule out.
    template <typename Pred, typename Skip>
    qsizetype removeInChunks(Pred pred, Skip skip)
    {
        if (isEmpty())
            return 0;
        qsizetype removed = 0;
        for (qsizetype c = 0; c < chunkCount(); ++c) {
            if (skip(c))
                continue;
            const Chunk &shared = *m_body->chunks[size_t(c)];
            if (std::none_of(shared.cbegin(), shared.cend(), [&](const T &item) { return pred(item); }))
                continue;
            Chunk &chunk = ownChunk(c);
            const auto kept = std::remove_if(chunk.begin(), chunk.end(), [&](const T &item) { return pred(item); });
            removed += qsizetype(chunk.end() - kept);
            chunk.erase(kept, chunk.end());
        }
        if (removed) {
            m_body->chunks.erase(std::remove_if(m_body->chunks.begin(), m_body->chunks.end(),
                                                [](const std::shared_ptr<Chunk> &chunk) { return chunk->empty(); }),
                                 m_body->chunks.end());
            m_body->size -= removed;
            renumber(0);
        }
        return removed;
    }
    void assign(std::vector<T> &&items)
    {
        m_body.reset();
        if (items.empty())
            return;
        auto body = std::make_shared<Body>();
        for (size_t from = 0; from < items.size(); from += size_t(kChunk)) {
            const size_t to = std::min(items.size(), from + size_t(kChunk));
            body->starts.push_back(qsizetype(from));
            body->chunks.push_back(std::make_shared<Chunk>(std::make_move_iterator(items.begin() + qsizetype(from)),
                                                           std::make_move_iterator(items.begin() + qsizetype(to))));
        }
        body->size = qsizetype(items.size());
        m_body = std::move(body);
    }

    qsizetype chunkOf(qsizetype i) const
    {
        const auto &starts = m_body->starts;
        return qsizetype(std::upper_bound(starts.cbegin(), starts.cend(), i) - starts.cbegin()) - 1;
    }

    static bool trackOrder(const T &a, const T &b)
    {
        return a.track != b.track ? a.track < b.track : a.start < b.start;
    }
    static bool orderedWithin(const Chunk &chunk)
    {
        for (size_t k = 1; k < chunk.size(); ++k)
            if (trackOrder(chunk[k], chunk[k - 1]))
                return false;
        return true;
    }

    // The summary of chunk c when no list can change the chunk (made on the
    // first look), else null: the caller reads the chunk itself.
    const Summary *keptSummary(qsizetype c) const
    {
        const std::shared_ptr<Chunk> &held = m_body->chunks[size_t(c)];
        if (m_body.use_count() < 2 && held.use_count() < 2)
            return nullptr;
        const Chunk &chunk = *held;
        if (!chunk.summed.load(std::memory_order_acquire)) {
            const std::lock_guard<std::mutex> hold(chunk.lock);
            if (!chunk.summed.load(std::memory_order_relaxed)) {
                Summary sum;
                for (const T &item : chunk) {
                    sum.lowId = std::min<int64_t>(sum.lowId, item.id);
                    sum.highId = std::max<int64_t>(sum.highId, item.id);
                    sum.lowTrack = std::min<int64_t>(sum.lowTrack, item.track);
                    sum.highTrack = std::max<int64_t>(sum.highTrack, item.track);
                    sum.lowStart = std::min<int64_t>(sum.lowStart, item.start);
                    sum.highStart = std::max<int64_t>(sum.highStart, item.start);
                    sum.latestEnd = std::max<int64_t>(sum.latestEnd, item.start + item.length);
                }
                sum.ordered = orderedWithin(chunk);
                chunk.summary = sum;
                chunk.summed.store(true, std::memory_order_release);
            }
        }
        return &chunk.summary;
    }

    // The body the list's own, its chunks still shared.
    void own()
    {
        if (!m_body)
            m_body = std::make_shared<Body>();
        else if (m_body.use_count() > 1)
            m_body = std::make_shared<Body>(*m_body);
    }

    Chunk &ownChunk(qsizetype c)
    {
        own();
        std::shared_ptr<Chunk> &chunk = m_body->chunks[size_t(c)];
        if (chunk.use_count() > 1)
            chunk = std::make_shared<Chunk>(*chunk);
        else // the list's alone: written in place, so summed anew when next shared
            chunk->summed.store(false, std::memory_order_relaxed);
        return *chunk;
    }

    void renumber(size_t from)
    {
        auto &b = *m_body;
        b.starts.resize(b.chunks.size());
        qsizetype at = from == 0 ? 0 : b.starts[from - 1] + qsizetype(b.chunks[from - 1]->size());
        for (size_t c = from; c < b.chunks.size(); ++c) {
            b.starts[c] = at;
            at += qsizetype(b.chunks[c]->size());
        }
        if (b.chunks.empty())
            m_body.reset();
    }

    void emplaceAt(qsizetype i, T &&item)
    {
        own();
        auto &b = *m_body;
        qsizetype c;
        if (b.chunks.empty()) {
            b.chunks.push_back(std::make_shared<Chunk>());
            b.starts.push_back(0);
            c = 0;
        } else if (i == b.size) {
            c = qsizetype(b.chunks.size()) - 1;
            if (qsizetype(b.chunks.back()->size()) >= kChunk) {
                b.chunks.push_back(std::make_shared<Chunk>());
                b.starts.push_back(b.size);
                ++c;
            }
        } else {
            c = chunkOf(i);
        }
        Chunk &chunk = ownChunk(c);
        chunk.insert(chunk.begin() + (i - b.starts[size_t(c)]), std::move(item));
        ++b.size;
        if (qsizetype(chunk.size()) > 2 * kChunk) {
            auto second = std::make_shared<Chunk>(std::make_move_iterator(chunk.begin() + kChunk),
                                                  std::make_move_iterator(chunk.end()));
            chunk.erase(chunk.begin() + kChunk, chunk.end());
            b.chunks.insert(b.chunks.begin() + c + 1, std::move(second));
            b.starts.insert(b.starts.begin() + c + 1, 0);
        }
        renumber(size_t(c) + 1);
    }

    std::shared_ptr<Body> m_body;
};

} // namespace editor
