#include "studio/engine/hlsplaylist.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char kMediaSequence[] = "#EXT-X-MEDIA-SEQUENCE:";
constexpr char kDiscontinuity[] = "#EXT-X-DISCONTINUITY";
constexpr char kDiscontinuitySequence[] = "#EXT-X-DISCONTINUITY-SEQUENCE:";
constexpr char kDuration[] = "#EXTINF:";

} // namespace

QByteArray HlsPlaylist::take(const QByteArray &text, bool published)
{
    const QList<QByteArray> lines = text.split('\n');
    struct Found
    {
        qsizetype firstLine = -1; // where its tags begin: its duration, else its address
        bool tagged = false;
        QByteArray uri;
    };
    QList<Found> found;
    qint64 mediaSequence = 0;
    qint64 writtenSequence = 0;
    Found next;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.startsWith(kMediaSequence)) {
            mediaSequence = line.mid(qsizetype(sizeof kMediaSequence) - 1).toLongLong();
        } else if (line.startsWith(kDiscontinuitySequence)) {
            writtenSequence = line.mid(qsizetype(sizeof kDiscontinuitySequence) - 1).toLongLong();
        } else if (line == kDiscontinuity) {
            next.tagged = true;
        } else if (line.startsWith(kDuration)) {
            if (next.firstLine < 0)
                next.firstLine = i;
        } else if (!line.isEmpty() && !line.startsWith('#')) {
            if (next.firstLine < 0)
                next.firstLine = i;
            next.uri = line;
            found.append(std::exchange(next, Found{}));
        }
    }

    QList<Segment> listed;
    for (qsizetype k = 0; k < found.size(); ++k) {
        Segment s{found.at(k).uri, mediaSequence + k, 0, found.at(k).tagged};
        const auto known = std::find_if(m_listed.cbegin(), m_listed.cend(), [&s](const Segment &old) {
            return old.number == s.number && old.uri == s.uri;
        });
        if (known != m_listed.cend()) {
            s.tagged = known->tagged;
            s.discontinuity = known->discontinuity;
        } else if (k > 0) {
            s.discontinuity = listed.last().discontinuity + (s.tagged ? 1 : 0);
        } else {
            const qint64 before = m_started ? m_lastDiscontinuity : published ? writtenSequence : s.number;
            s.discontinuity = before + (s.tagged ? 1 : 0);
        }
        listed.append(s);
    }
    // With every segment gone, so are the discontinuities they had.
    const qint64 sequence = listed.isEmpty()
                                ? (m_started ? m_lastDiscontinuity : published ? writtenSequence : mediaSequence)
                                : listed.first().discontinuity - (listed.first().tagged ? 1 : 0);

    QList<QByteArray> out;
    out.reserve(lines.size() + listed.size() + 1);
    const QByteArray sequenceLine = kDiscontinuitySequence + QByteArray::number(sequence);
    bool sequenceWritten = sequence <= 0;
    qsizetype k = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line == kDiscontinuity || line.startsWith(kDiscontinuitySequence))
            continue;
        if (k < listed.size() && i == found.at(k).firstLine) {
            if (listed.at(k).tagged)
                out.append(kDiscontinuity);
            ++k;
        }
        out.append(lines.at(i));
        if (!sequenceWritten && line.startsWith(kMediaSequence)) {
            out.append(sequenceLine);
            sequenceWritten = true;
        }
    }
    if (!sequenceWritten)
        out.insert(std::min<qsizetype>(1, out.size()), sequenceLine);

    m_listed = listed;
    m_started = true;
    if (!listed.isEmpty())
        m_lastDiscontinuity = listed.last().discontinuity;
    m_sequence = sequence;
    return out.join('\n');
}
