/*
 * Moves mixer gains towards a recalled mix and computes the curves that describe a channel's
 * processing. start() stores the spans and the time base; the owner then calls step() with times
 * of the same clock until it returns true, and gains and mutes leave through its callbacks. The
 * snapshot readers turn stored JSON into hashes, and the two curve functions work from the
 * settings alone, without touching sound.
 */
#include "studio/audio/mixglide.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

void MixGlide::start(QHash<QString, Span> spans, QSet<QString> muteAtEnd, qint64 startMs, qint64 durationMs)
{
    m_spans = std::move(spans);
    m_muteAtEnd = std::move(muteAtEnd);
    m_startMs = startMs;
    m_durationMs = durationMs;
}

void MixGlide::clear()
{
    m_spans.clear();
    m_muteAtEnd.clear();
}

bool MixGlide::step(qint64 nowMs, const std::function<void(const QString &, double)> &setGain,
                    const std::function<void(const QString &, bool)> &setMuted)
{
    // A duration of 0 or less ends the glide on its first step, and a time before the start counts
    // as the start.
    const double t = m_durationMs <= 0 ? 1.0 : std::clamp(double(nowMs - m_startMs) / double(m_durationMs), 0.0, 1.0);
    const double s = smoothstep(t);
    // setGain must not call start() or clear(), because the spans are being iterated here.
    for (auto it = m_spans.cbegin(); it != m_spans.cend(); ++it)
        setGain(it.key(), it->from + s * (it->to - it->from));
    if (t < 1.0)
        return false;
    // Copied and cleared before the callbacks run, so running() is already false in them and a
    // glide started from setMuted is not wiped.
    const QSet<QString> mutes = m_muteAtEnd;
    clear();
    for (const QString &key : mutes)
        setMuted(key, true);
    return true;
}

QHash<QString, MixSnapshotEntry> snapshotGains(const QJsonObject &snapshot)
{
    QHash<QString, MixSnapshotEntry> out;
    const QJsonObject gains = snapshot.value(QLatin1String("gains")).toObject();
    for (auto it = gains.begin(); it != gains.end(); ++it) {
        const QJsonArray pair = it.value().toArray();
        // A missing or mistyped element falls back to 0 dB and unmuted.
        out.insert(it.key(), {pair.at(0).toDouble(0), pair.at(1).toBool(false)});
    }
    return out;
}

QHash<QString, int> snapshotRoutes(const QJsonObject &snapshot)
{
    QHash<QString, int> out;
    const QJsonObject routes = snapshot.value(QLatin1String("routes")).toObject();
    for (auto it = routes.begin(); it != routes.end(); ++it)
        out.insert(it.key(), it.value().toInt(1));
    return out;
}

double dynamicsTransfer(const AudioFxSettings &fx, double x)
{
    if (!fx.on)
        return x;
    double y = x;
    // A gate of -80 is off. With the gate at -50, an input of -60 leaves at -80, plus the makeup
    // when the compressor is on.
    if (fx.gate > -80 && x < fx.gate) {
        y = x - 20;
        if (fx.comp < 0)
            y += fx.makeup;
    } else if (fx.comp < 0 && x > fx.comp) {
        // With comp -20, ratio 4 and makeup 3, an input of -8 gives -20 + 12 / 4 + 3 = -14. The
        // floor of 1 keeps a ratio of 0 from dividing by zero.
        y = fx.comp + (x - fx.comp) / std::max(fx.ratio, 1) + fx.makeup;
    } else if (fx.comp < 0) {
        y = x + fx.makeup;
    }
    if (fx.limiter)
        y = std::min(y, -1.0);
    return y;
}

double channelResponseDb(const AudioFxSettings &fx, double f)
{
    if (!fx.on)
        return 0;
    constexpr double kButterworthQ = 0.7071;
    // The filters act in series, so their responses in dB add up.
    double total = 0;
    Biquad b;
    if (fx.highPass) {
        b.setHighPass(80, kButterworthQ);
        total += b.magnitudeDb(f);
    }
    b.setLowShelf(120, fx.low);
    total += b.magnitudeDb(f);
    b.setPeaking(1000, 0.9, fx.mid);
    total += b.magnitudeDb(f);
    b.setHighShelf(8000, fx.high);
    total += b.magnitudeDb(f);
    if (fx.bandLow > 0) {
        b.setHighPass(fx.bandLow, kButterworthQ);
        // Twice the dB is the response of two such filters in series.
        total += 2 * b.magnitudeDb(f);
    }
    if (fx.bandHigh > 0) {
        b.setLowPass(fx.bandHigh, kButterworthQ);
        total += 2 * b.magnitudeDb(f);
    }
    if (eqActive(fx)) {
        const auto g = fx.graphic();
        const int gains[10] = {g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9]};
        total += eqResponse(gains, f);
    }
    return total;
}
