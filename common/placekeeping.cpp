/*
 * Chooses who loses a place and bars peers that lose places too often. placeToGiveUp() keeps no
 * state, while RepeatedEvictions holds a record per peer, written by evicted() and read by
 * barred() against the caller's clock.
 */
#include "common/placekeeping.h"

namespace {

// Records of peers gone quiet are dropped once there are this many.
constexpr qsizetype kRecordsKept = 4096;

} // namespace

qsizetype placeToGiveUp(const QList<PlaceCandidate> &places)
{
    // Places that may not go count too, so a peer is ranked by all it holds.
    QHash<QByteArray, int> held;
    for (const PlaceCandidate &p : places)
        ++held[p.peer];
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < places.size(); ++i) {
        const PlaceCandidate &p = places.at(i);
        if (!p.mayGo)
            continue;
        if (chosen < 0) {
            chosen = i;
            continue;
        }
        const int mine = held.value(p.peer);
        const int theirs = held.value(places.at(chosen).peer);
        if (mine > theirs || (mine == theirs && p.order < places.at(chosen).order))
            chosen = i;
    }
    return chosen;
}

void RepeatedEvictions::evicted(const QByteArray &peer, qint64 now)
{
    if (m_records.size() >= kRecordsKept)
        forgetOld(now);
    Record &r = m_records[peer];
    // Measured from the previous eviction, not the first: six evictions 29 s apart still bar the
    // peer, until 20 s after the sixth.
    if (now - r.last > kStrikeWindowMs)
        r.strikes = 0;
    r.last = now;
    if (++r.strikes >= kStrikes) {
        r.strikes = 0;
        r.barredUntil = now + kBarMs;
    }
}

bool RepeatedEvictions::barred(const QByteArray &peer, qint64 now) const
{
    const auto it = m_records.constFind(peer);
    return it != m_records.cend() && now < it->barredUntil;
}

void RepeatedEvictions::forgetOld(qint64 now)
{
    for (auto it = m_records.begin(); it != m_records.end();)
        if (now - it->last > kStrikeWindowMs && now >= it->barredUntil)
            it = m_records.erase(it);
        else
            ++it;
}
