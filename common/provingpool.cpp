/*
 * Tracks waiting connections in three tables that add() and remove() change together: entries by
 * id, ids by order of joining, and a count per peer. A full pool only names a victim; it stays
 * counted until the caller removes it.
 */
#include "common/provingpool.h"

#include <QList>

#include <algorithm>
#include <cstring>

#include <sys/resource.h>

namespace {

// Of the process's open files, the share one server's pool may hold.
constexpr long kOpenFileShare = 16;
constexpr int kSmallestPool = 64;

} // namespace

ProvingPool::ProvingPool(int capacity)
    : m_capacity(std::max(1, capacity))
{
}

int ProvingPool::poolSizeFor(int wanted)
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return wanted;
    const long share = long(files.rlim_cur) / kOpenFileShare;
    // A limit of 65536 files gives a share of 4096, cut to a wanted 1024; a limit of 256 gives 16,
    // raised to 64. The inner min keeps the lower bound from passing the upper, which clamp
    // requires.
    return int(std::clamp<long>(share, std::min(wanted, kSmallestPool), wanted));
}

quint64 ProvingPool::add(quint64 id, const QByteArray &peer, qint64 now, qint64 deadlineMs)
{
    // An id that joins again starts afresh; otherwise its old order and peer count would stay
    // behind.
    remove(id);
    // Picked before the newcomer is entered, so it can never be its own victim.
    const quint64 dropFirst = m_entries.size() >= m_capacity ? victim() : 0;
    const quint64 order = ++m_next;
    m_entries.insert(id, Entry{peer, order, now + deadlineMs});
    m_byOrder.emplace(order, id);
    ++m_perPeer[peer];
    return dropFirst;
}

void ProvingPool::remove(quint64 id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    m_byOrder.erase(it->order);
    const auto peer = m_perPeer.find(it->peer);
    if (peer != m_perPeer.end() && --peer.value() <= 0)
        m_perPeer.erase(peer);
    m_entries.erase(it);
}

void ProvingPool::extend(quint64 id, qint64 deadline)
{
    const auto it = m_entries.find(id);
    if (it != m_entries.end())
        it->deadline = std::max(it->deadline, deadline);
}

QList<quint64> ProvingPool::expired(qint64 now) const
{
    QList<quint64> out;
    for (const auto &[order, id] : m_byOrder)
        if (now > m_entries.value(id).deadline)
            out.append(id);
    return out;
}

quint64 ProvingPool::victim() const
{
    int most = 0;
    for (auto it = m_perPeer.cbegin(); it != m_perPeer.cend(); ++it)
        most = std::max(most, it.value());
    // Walks from the oldest, so among peers tied for the most, the one with the oldest connection
    // loses it.
    for (const auto &[order, id] : m_byOrder)
        if (m_perPeer.value(m_entries.value(id).peer) == most)
            return id;
    return 0;
}

QByteArray peerKeyOf(const unsigned char *ip, size_t length)
{
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    const char *bytes = reinterpret_cast<const char *>(ip);
    // Mapped IPv4 shrinks to its last 4 bytes, the same key as plain IPv4, so both forms share one
    // count.
    if (length == 16 && std::memcmp(ip, mapped, sizeof(mapped)) == 0)
        return QByteArray(bytes + 12, 4);
    if (length == 16)
        return QByteArray(bytes, 8);
    return QByteArray(bytes, qsizetype(length));
}
