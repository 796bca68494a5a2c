#pragma once

// The versions of a live HLS playlist as a player that reloads it meets them,
// checked against what a server may change from one version to the next
// (RFC 8216, 6.2.1 and 6.2.2): only segments added at the end and removed
// from the front, each keeping its media and discontinuity numbers, the
// sequences never falling, nothing after the end tag but a new playlist.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>
#include <utility>

namespace testsupport {

struct HlsVersion
{
    qint64 mediaSequence = -1;
    qint64 discontinuitySequence = 0;
    int targetDuration = -1;
    QStringList segments;
    QList<double> durations;
    QList<bool> discontinuous;     // an EXT-X-DISCONTINUITY before it
    QList<qint64> discontinuities; // each segment's discontinuity number
    bool ended = false;
    QString fault; // the first rule of the form it breaks
};

inline HlsVersion readHlsVersion(const QByteArray &text)
{
    HlsVersion v;
    const QList<QByteArray> lines = text.trimmed().split('\n');
    if (lines.value(0).trimmed() != "#EXTM3U")
        v.fault = QStringLiteral("no #EXTM3U first");
    bool discontinuity = false;
    int sequenceTags = 0;
    double duration = -1;
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (v.ended && v.fault.isEmpty())
            v.fault = QStringLiteral("a line after the end tag");
        if (line.startsWith("#EXT-X-MEDIA-SEQUENCE:")) {
            v.mediaSequence = line.mid(22).toLongLong();
        } else if (line.startsWith("#EXT-X-DISCONTINUITY-SEQUENCE:")) {
            v.discontinuitySequence = line.mid(30).toLongLong();
            if ((++sequenceTags > 1 || !v.segments.isEmpty()) && v.fault.isEmpty())
                v.fault = QStringLiteral("a discontinuity sequence tag again or after a segment");
        } else if (line.startsWith("#EXT-X-TARGETDURATION:")) {
            v.targetDuration = line.mid(22).toInt();
        } else if (line == "#EXT-X-DISCONTINUITY") {
            discontinuity = true;
        } else if (line.startsWith("#EXTINF:")) {
            duration = line.mid(8).split(',').value(0).toDouble();
        } else if (line == "#EXT-X-ENDLIST") {
            v.ended = true;
        } else if (!line.isEmpty() && !line.startsWith('#')) {
            v.segments << QString::fromUtf8(line);
            v.durations << duration;
            v.discontinuous << std::exchange(discontinuity, false);
            const qint64 before = v.discontinuities.isEmpty() ? v.discontinuitySequence : v.discontinuities.last();
            v.discontinuities << before + (v.discontinuous.last() ? 1 : 0);
            if (duration < 0 || std::lround(duration) > v.targetDuration) {
                if (v.fault.isEmpty())
                    v.fault = QStringLiteral("%1 has no duration within the target").arg(v.segments.last());
            }
            duration = -1;
        }
    }
    if (v.mediaSequence < 0 && v.fault.isEmpty())
        v.fault = QStringLiteral("no media sequence");
    return v;
}

struct HlsRunsRead
{
    QString fault;             // empty when every version keeps the rules
    QList<HlsVersion> read;    // each version, in order
    QString joined;            // the first segment of the second run
    int discontinuitiesGone = 0; // discontinuities that left the front
};

// Versions of one playlist address over runs of a stream (runOf: the run,
// 1 or 2, that wrote each version). The second run joins the first with a
// discontinuity; only a run's last version ends the list.
inline HlsRunsRead readHlsRuns(const QList<QByteArray> &versions, const QList<int> &runOf)
{
    HlsRunsRead r;
    QHash<QString, QPair<qint64, qint64>> numbersOf; // name: media and discontinuity numbers
    QSet<QString> gone;
    qint64 lastOfFirstRun = -1;
    const auto fail = [&r, &versions](qsizetype k, const QString &why) {
        if (r.fault.isEmpty())
            r.fault = QStringLiteral("version %1: %2\n%3").arg(k).arg(why, QString::fromUtf8(versions.at(k)));
    };
    for (qsizetype k = 0; k < versions.size(); ++k) {
        const HlsVersion v = readHlsVersion(versions.at(k));
        r.read.append(v);
        if (!v.fault.isEmpty())
            fail(k, v.fault);
        if (k > 0) {
            const HlsVersion &before = r.read.at(k - 1);
            if (v.mediaSequence < before.mediaSequence)
                fail(k, QStringLiteral("the media sequence fell"));
            if (v.discontinuitySequence < before.discontinuitySequence)
                fail(k, QStringLiteral("the discontinuity sequence fell"));
            if (v.targetDuration != before.targetDuration)
                fail(k, QStringLiteral("the target duration changed"));
            if (before.ended && runOf.at(k) == runOf.at(k - 1))
                fail(k, QStringLiteral("the list went on after its end tag"));
            for (qsizetype i = 0; i < before.segments.size(); ++i) {
                if (v.segments.contains(before.segments.at(i)))
                    continue;
                gone.insert(before.segments.at(i));
                if (before.discontinuous.at(i))
                    ++r.discontinuitiesGone;
            }
        }
        for (qsizetype i = 0; i < v.segments.size(); ++i) {
            const QString &name = v.segments.at(i);
            const QPair<qint64, qint64> numbers{v.mediaSequence + i, v.discontinuities.at(i)};
            if (gone.contains(name))
                fail(k, QStringLiteral("%1 came back").arg(name));
            const auto it = numbersOf.constFind(name);
            if (it == numbersOf.constEnd()) {
                numbersOf.insert(name, numbers);
                if (runOf.at(k) == 1)
                    lastOfFirstRun = numbers.second;
                if (runOf.at(k) == 2 && r.joined.isEmpty()) {
                    r.joined = name;
                    if (!v.discontinuous.at(i) || numbers.second <= lastOfFirstRun)
                        fail(k, QStringLiteral("no discontinuity where %1 joins").arg(name));
                }
            } else if (*it != numbers) {
                fail(k, QStringLiteral("%1 changed its numbers").arg(name));
            }
        }
    }
    if (r.joined.isEmpty())
        r.fault += QStringLiteral("no segment of a second run");
    return r;
}

} // namespace testsupport
