// How long decoding and composing one 1080p frame of a two-track project takes:
// a full-frame clip with a half-size clip above it.
#include "editor/render/renderer.h"
#include "bench/support/benchmedia.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Frames = 100;
const QSize kHd(1920, 1080);

// The folder belongs to the caller, who must keep it while the returned path is in use.
QString makeHd(QTemporaryDir &dir, const QString &name)
{
    const QString p = dir.filePath(name);
    benchsupport::makeTextureVideo(p, kHd, Frames, 8000000);
    return p;
}

// Puts each film on its own video track from frame 0, so every frame of the project needs a
// picture from both.
editor::Project twoTracks(const QString &a, const QString &b)
{
    editor::Project p;
    p.size = kHd;
    p.fps = 25;
    const QList<int32_t> tracks = p.trackIds(0);
    int track = 0;
    for (const QString &path : {a, b}) {
        editor::Media m;
        m.path = path;
        m.hasVideo = true;
        m.size = kHd;
        m.fps = 25;
        m.durationUs = Frames * 40000;
        const int media = p.addMedia(m);
        editor::Clip c;
        c.id = p.takeId();
        c.media = media;
        c.track = tracks[track];
        c.length = Frames;
        // Only the second track is scaled down, which keeps the first one visible around it.
        if (track == 1)
            c.fx->params[editor::Scale].value = 50;
        p.clips.append(c);
        ++track;
    }
    p.sortClips();
    return p;
}

void BM_RenderTwoTrackFrame(benchmark::State &state)
{
    // Declared before the renderer and so destroyed after it: the films stay on disk while the
    // renderer may still read them.
    QTemporaryDir dir;
    const editor::Project project = twoTracks(makeHd(dir, QStringLiteral("a.mkv")), makeHd(dir, QStringLiteral("b.mkv")));
    editor::Renderer renderer(kHd);
    renderer.setProject(project);
    int frame = 0;
    for (auto _ : state) {
        const QImage p = renderer.renderFrame(frame);
        benchmark::DoNotOptimize(p.constBits());
        // Goes back to frame 0 after 99. The 200 iterations play the project twice, so each
        // repetition includes one jump back from the end to the start.
        frame = (frame + 1) % Frames;
    }
    state.SetLabel("decode two 1080p files and compose, target median <= 20 ms");
}

} // namespace

// Each of the five repetitions calls the function again and makes new films, outside the timed
// loop. Only the mean, median and spread are printed.
BENCHMARK(BM_RenderTwoTrackFrame)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
