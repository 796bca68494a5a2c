/*
 * Runs a project's mix through a loudness meter in chunks and reports its loudness and peaks. A
 * first pass measures the film as it is; when its sample peak reaches full scale, a second pass
 * measures a copy with the master volume lowered, and the readings are shifted back up by the same
 * amount. Both passes use one routine that builds its own renderer and meter, so no filter or
 * meter state carries over from the first to the second.
 */
#include "editor/render/soundanalysis/measureloudness.h"

#include "editor/model/project.h"
#include "editor/render/renderer.h"

#include <algorithm>

namespace editor {

namespace {

constexpr int kChunkFrames = 24000; // half a second
// The mix is cut at full scale, so a film that reaches it is measured again
// this much quieter: its peaks over full scale count once the gain is lower.
constexpr double kHeadroomDb = 20.0;
constexpr float kFullScale = 0.999F;

// One pass over the film; *cancelled when progress said stop.
LoudnessReport measureOnce(const Project &project, const std::function<bool(double)> &progress,
                           std::shared_ptr<const EditorContext> context, float *samplePeak, bool *cancelled)
{
    const int64_t samplesPerFrame = 48000 / std::max(project.fps, 1);
    // At 30 fps a frame is 1600 samples, so a film ending at frame 90 has 144000 samples, or six
    // chunks.
    const int64_t total = project.endFrame() * samplesPerFrame;
    LoudnessReport report;
    if (total < 1)
        return report;

    Renderer renderer(QSize(16, 16), std::move(context));
    renderer.setProject(project);
    LoudnessMeter meter;
    meter.readResampledPeak();
    std::vector<float> buffer;
    double maxShortTerm = -70;
    int64_t remaining = total;
    for (int64_t offset = 0; offset < total; offset += kChunkFrames, remaining -= kChunkFrames) {
        // The last chunk may be short: 60000 samples go as 24000, 24000 and 12000.
        const int chunk = int(std::min<int64_t>(remaining, kChunkFrames));
        buffer.resize(size_t(chunk) * 2);
        renderer.mixSound(offset, buffer.data(), chunk);
        meter.push(buffer.data(), chunk);
        maxShortTerm = std::max(maxShortTerm, meter.shortTerm());
        if (progress && !progress(double(offset + chunk) / double(total))) {
            // The meter has not been finished here, so only the short-term maximum is filled in
            // and the other fields keep their defaults.
            report.maxShortTermLufs = maxShortTerm;
            *cancelled = true;
            return report;
        }
    }
    meter.finish();
    report.integratedLufs = meter.integrated();
    report.truePeakDbtp = amplitudeToDb(meter.truePeak);
    report.ceilingPeakDbtp = meter.ceilingDb();
    report.maxShortTermLufs = maxShortTerm;
    report.measured = report.integratedLufs > -70;
    *samplePeak = meter.samplePeak;
    return report;
}

} // namespace

LoudnessReport measureLoudness(const Project &project, const std::function<bool(double)> &progress,
                               std::shared_ptr<const EditorContext> context)
{
    float samplePeak = 0;
    bool cancelled = false;
    LoudnessReport report = measureOnce(project, progress, context, &samplePeak, &cancelled);
    if (cancelled || !report.measured || samplePeak < kFullScale)
        return report;
    Project quieter = project;
    quieter.master.volume -= kHeadroomDb;
    LoudnessReport heard = measureOnce(quieter, progress, context, &samplePeak, &cancelled);
    if (cancelled || !heard.measured)
        return report;
    // The offset undoes the lower master volume: a peak read as -17 dB is reported as +3 dB.
    heard.integratedLufs += kHeadroomDb;
    heard.truePeakDbtp += kHeadroomDb;
    heard.ceilingPeakDbtp += kHeadroomDb;
    heard.maxShortTermLufs += kHeadroomDb;
    return heard;
}

} // namespace editor
