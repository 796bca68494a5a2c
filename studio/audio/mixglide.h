#pragma once

#include "studio/audio/audiofxsettings.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>

// Faders moving to a recalled mix along a smoothstep over a duration, timed
// on the steady clock; channels the mix mutes are muted when the glide ends.
class MixGlide
{
public:
    struct Span
    {
        double from = 0;
        double to = 0;
    };

    void start(QHash<QString, Span> spans, QSet<QString> muteAtEnd, qint64 startMs, qint64 durationMs);
    void clear();
    bool running() const { return !m_spans.isEmpty() || !m_muteAtEnd.isEmpty(); }
    // Sets every gliding gain for the time; at the end mutes the pending
    // channels and clears itself. True once it has ended.
    bool step(qint64 nowMs, const std::function<void(const QString &, double)> &setGain,
              const std::function<void(const QString &, bool)> &setMuted);

    static double smoothstep(double t) { return (3 - 2 * t) * t * t; }

private:
    QHash<QString, Span> m_spans;
    QSet<QString> m_muteAtEnd;
    qint64 m_startMs = 0;
    qint64 m_durationMs = 0;
};

// A stored mix: "gains" key → [dB, muted], "routes" key → bits.
struct MixSnapshotEntry
{
    double gainDb = 0;
    bool muted = false;
};
QHash<QString, MixSnapshotEntry> snapshotGains(const QJsonObject &snapshot);
QHash<QString, int> snapshotRoutes(const QJsonObject &snapshot);

// The compressor, gate and limiter transfer of a channel, dB in → dB out.
double dynamicsTransfer(const AudioFxSettings &fx, double inputDb);
// The channel's total filter response in dB at a frequency (0 while processing is off).
double channelResponseDb(const AudioFxSettings &fx, double frequencyHz);
