#pragma once

// Connections that have not proven themselves yet (finished a handshake and
// a first request, or sent a first message) wait here, cheaply and under a
// short deadline, before any place is theirs. The pool is far larger than
// the places; when it is full, the address waiting with the most gives up
// its oldest, so connections from elsewhere are never the ones squeezed out.
// Places are given to proven connections only, so a holder that never speaks
// costs a socket and a timer, never a place.
#include <QByteArray>
#include <QHash>

#include <map>

class ProvingPool
{
public:
    // Unproven connections one server holds at most, before the bound of
    // open files (poolSizeFor).
    static constexpr int kDefaultSize = 1024;

    explicit ProvingPool(int capacity = kDefaultSize);

    // The wanted size within a share of the process's open-file limit, so
    // that the servers' pools together leave descriptors for everything else.
    static int poolSizeFor(int wanted);

    // A connection of the peer (see peerKey) joins at the time (steady
    // milliseconds), with its deadline that far ahead. Returns the id of
    // the connection to drop first to make room, 0 when there is room.
    quint64 add(quint64 id, const QByteArray &peer, qint64 now, qint64 deadlineMs);
    // It proved itself or went away.
    void remove(quint64 id);
    // A later deadline for a connection that has begun to prove itself.
    void extend(quint64 id, qint64 deadline);
    bool contains(quint64 id) const { return m_entries.contains(id); }
    // Connections past their deadlines, oldest first.
    QList<quint64> expired(qint64 now) const;

    int size() const { return int(m_entries.size()); }
    int capacity() const { return m_capacity; }
    int from(const QByteArray &peer) const { return m_perPeer.value(peer); }

private:
    struct Entry
    {
        QByteArray peer;
        quint64 order = 0;
        qint64 deadline = 0;
    };
    // The oldest of the peer waiting with the most.
    quint64 victim() const;

    int m_capacity;
    quint64 m_next = 0;
    QHash<quint64, Entry> m_entries;
    std::map<quint64, quint64> m_byOrder; // order to id, oldest first
    QHash<QByteArray, int> m_perPeer;
};

// The key peers are counted under: IPv4 (mapped forms too) whole, IPv6 by
// its /64, the network one subscriber is given.
QByteArray peerKeyOf(const unsigned char *ip, size_t length);
