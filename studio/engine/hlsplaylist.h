#pragma once

#include <QByteArray>
#include <QList>

// A live HLS playlist as a server must publish it from version to version.
// FFmpeg's muxer writes each version afresh: it never writes the
// discontinuity sequence, so a segment's discontinuity number drops when a
// discontinuity leaves the front, and a list it carries on from a file may
// gain or lose tags on segments already published. Each version goes through
// here: a segment once listed keeps its tags, and the discontinuity sequence
// is raised as discontinuities leave, so every segment keeps its number.
class HlsPlaylist
{
public:
    // The list as it was published before, which the next versions go on from
    // (a file's playlist that a new run carries on).
    void carryOn(const QByteArray &published) { take(published, true); }
    // The version the muxer wrote, as it is to be published. A new list (no
    // version before it) starts its discontinuity sequence at its media
    // sequence number, which only grows from run to run.
    QByteArray continued(const QByteArray &written) { return take(written, false); }

private:
    QByteArray take(const QByteArray &text, bool published);

    struct Segment
    {
        QByteArray uri;
        qint64 number = 0;        // media sequence number
        qint64 discontinuity = 0; // discontinuity sequence number
        bool tagged = false;      // listed after an EXT-X-DISCONTINUITY
    };
    QList<Segment> m_listed; // the last version's segments
    bool m_started = false;
    qint64 m_lastDiscontinuity = 0;
    qint64 m_sequence = 0; // the last version's discontinuity sequence
};
