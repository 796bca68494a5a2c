/*
 * Finds how far to move one clip so that its sound lines up with another's. Each clip's sound is
 * reduced to an envelope of loudness rises, one value per 5 ms block, and the two envelopes are
 * compared at each shift within a range around their present places. The shift with the highest
 * mean product wins, if it is strong enough and clearly ahead of shifts elsewhere. The winning lag
 * is then turned from blocks into sequence frames; otherwise the result carries the reason for the
 * miss.
 */
#include "editor/render/soundanalysis/syncbysound.h"

#include "editor/model/project.h"
#include "editor/render/audiodecoder.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <optional>

namespace editor {

namespace {

constexpr int kBlockFrames = 240; // 5 ms
// Must agree with kBlockFrames: 240 samples times 200 blocks make one second at 48 kHz.
constexpr int kBlocksPerSecond = 200;
// One second of overlap. A mean over fewer pairs could score high by chance at the ends of the
// range.
constexpr int kMinPairs = 200;

// Blocks of a retimed clip no longer stand for equal steps of the time line, so a single offset
// could not line it up.
bool retimed(const Clip &c)
{
    return c.speed != 1.0 || c.reverse || !c.ramp.isEmpty();
}

} // namespace

QString syncMissText(SyncMiss miss)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("editor::SyncBySound", text); };
    switch (miss) {
    case SyncMiss::Retimed:
        return tr("it plays at another speed");
    case SyncMiss::NoSound:
        return tr("it has less than a second of sound");
    case SyncMiss::Repeats:
        return tr("its sound repeats, so several places match");
    case SyncMiss::NoMatch:
    case SyncMiss::None:
        break;
    }
    return tr("no sound like the first clip's within 10 seconds");
}

std::vector<float> onsetEnvelope(const Project &project, const Clip &clip, double maxSeconds)
{
    const Media *media = project.mediaById(clip.media);
    if (!media)
        return {};
    AudioDecoder decoder;
    if (!openAudioDecoder(decoder, media->path))
        return {};
    const int64_t spf = kSoundRate / std::max(project.fps, 1);
    const int64_t from = clip.in * spf;
    const int64_t used = std::max<int64_t>(1, std::llround(double(clip.length) * clip.speed)) * spf;
    const int64_t samples = std::min<int64_t>(used, int64_t(maxSeconds * kSoundRate));
    // Only whole blocks count; a remainder under 240 samples is dropped.
    const int64_t blocks = samples / kBlockFrames;
    if (blocks <= 0)
        return {};

    std::vector<float> e(static_cast<size_t>(blocks));
    std::vector<float> chunk(size_t(kBlocksPerSecond) * kBlockFrames * 2);
    for (int64_t b = 0; b < blocks; b += kBlocksPerSecond) {
        const int64_t n = std::min<int64_t>(kBlocksPerSecond, blocks - b);
        readAudio(decoder, from + b * kBlockFrames, chunk.data(), int(n * kBlockFrames));
        for (int64_t k = 0; k < n; ++k) {
            double sum = 0;
            const float *s = chunk.data() + k * kBlockFrames * 2;
            for (int j = 0; j < kBlockFrames; ++j) {
                const float m = (s[2 * j] + s[2 * j + 1]) * 0.5f;
                sum += double(m) * m;
            }
            // The small term keeps the logarithm finite: a block of digital silence gives -7
            // instead of minus infinity.
            e[size_t(b + k)] = float(std::log10(sum / kBlockFrames + 1e-7));
        }
    }
    std::vector<float> o(e.size(), 0.0f);
    // Only rises are kept, so a sound dying away leaves no mark. The first block has nothing
    // before it and stays 0.
    for (size_t i = 1; i < e.size(); ++i)
        o[i] = std::max(0.0f, e[i] - e[i - 1]);
    if (o.size() >= 2) {
        double mean = 0;
        for (float v : o)
            mean += v;
        mean /= double(o.size());
        double sq = 0;
        for (float &v : o) {
            v -= float(mean);
            sq += double(v) * v;
        }
        const double sigma = std::sqrt(sq / double(o.size()));
        // A steady or silent clip has no spread; its values stay near 0 rather than being divided
        // by almost nothing, and then score too low to match.
        if (sigma > 1e-9)
            for (float &v : o)
                v = float(v / sigma);
    }
    return o;
}

SyncResult matchOnsets(const std::vector<float> &ea, const std::vector<float> &eb, int64_t expected, int range, int fps)
{
    SyncResult result;
    const int64_t na = int64_t(ea.size()), nb = int64_t(eb.size());
    std::vector<std::optional<double>> scores(size_t(2 * range + 1));
    int bestLag = 0;
    double best = 0;
    bool any = false;
    for (int lag = -range; lag <= range; ++lag) {
        // Pairs exist for i with 0 <= i + shift < |EA|.
        const int64_t shift = expected + lag;
        // Block i of B meets block i + shift of A. With 1000 blocks in A, 600 in B and a shift of
        // 700, i runs from 0 to 299, which gives 300 pairs.
        const int64_t i0 = std::max<int64_t>(0, -shift);
        const int64_t i1 = std::min<int64_t>(nb, na - shift);
        const int64_t pairs = i1 - i0;
        if (pairs < kMinPairs)
            continue;
        double sum = 0;
        for (int64_t i = i0; i < i1; ++i)
            sum += double(ea[size_t(i + shift)] * eb[size_t(i)]);
        // Dividing by the pair count keeps long and short overlaps comparable. As both envelopes
        // have unit spread, the score behaves much like a correlation, near 1 for equal sound.
        const double score = sum / double(pairs);
        scores[size_t(lag + range)] = score;
        if (!any || score > best) {
            best = score;
            bestLag = lag;
            any = true;
        }
    }
    if (!any || best < 0.15) {
        result.miss = SyncMiss::NoMatch;
        return result;
    }
    std::optional<double> runnerUp;
    for (int lag = -range; lag <= range; ++lag) {
        const auto &s = scores[size_t(lag + range)];
        // Lags within 10 blocks (50 ms) of the best belong to the same peak and would otherwise
        // count as rivals.
        if (s && std::abs(lag - bestLag) > 10 && (!runnerUp || *s > *runnerUp))
            runnerUp = s;
    }
    // A best of 0.40 against a runner-up of 0.32 fails, since 1.3 * 0.32 is 0.416; against 0.30 it
    // passes.
    if (runnerUp && best < 1.3 * *runnerUp) {
        result.miss = SyncMiss::Repeats;
        return result;
    }
    result.found = true;
    // A lag of 40 blocks is 0.2 s, which is 6 frames at 30 fps.
    result.offset = std::llround(double(bestLag) * fps / kBlocksPerSecond);
    return result;
}

SyncResult syncBySound(const Project &project, const Clip &a, const Clip &b, double maxSeconds)
{
    if (retimed(a) || retimed(b))
        return {0, false, SyncMiss::Retimed};
    const std::vector<float> ea = onsetEnvelope(project, a, 600.0);
    const std::vector<float> eb = onsetEnvelope(project, b, 120.0);
    if (ea.size() < size_t(kBlocksPerSecond) || eb.size() < size_t(kBlocksPerSecond))
        return {0, false, SyncMiss::NoSound};
    const int fps = std::max(project.fps, 1);
    // B starting 45 frames after A at 30 fps gives 300 blocks, so a lag of 0 means B stays where
    // it is.
    const int64_t expected = std::llround(double(b.start - a.start) / fps * kBlocksPerSecond);
    const int range = int(maxSeconds * kBlocksPerSecond);
    return matchOnsets(ea, eb, expected, range, fps);
}

} // namespace editor
