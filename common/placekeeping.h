#pragma once

// Who gives up a place when a server facing hostile peers is full. The
// peer holding the most places loses its oldest that may go, so a newcomer
// from elsewhere is never the one squeezed out; a peer whose places are
// taken again and again is barred for a while, so holders that reconnect at
// once cannot keep every place young.
#include <QByteArray>
#include <QHash>
#include <QList>

struct PlaceCandidate
{
    QByteArray peer;
    quint64 order = 0;  // of acceptance, smaller is older
    bool mayGo = false; // past its first moments and not proven real
};

// Index into places of the one to give up, or -1 when none may go.
qsizetype placeToGiveUp(const QList<PlaceCandidate> &places);

class RepeatedEvictions
{
public:
    static constexpr int kStrikes = 6;
    static constexpr qint64 kStrikeWindowMs = 30000;
    static constexpr qint64 kBarMs = 20000;

    // A place of the peer was given up at the time (steady milliseconds).
    void evicted(const QByteArray &peer, qint64 now);
    // Whether the peer waits before it gets a place again.
    bool barred(const QByteArray &peer, qint64 now) const;

private:
    struct Record
    {
        int strikes = 0;
        qint64 last = 0;
        qint64 barredUntil = 0;
    };
    void forgetOld(qint64 now);

    QHash<QByteArray, Record> m_records;
};
