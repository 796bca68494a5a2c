// Playback of a 10 s two-track 720p project with sound: the worker's cost per
// frame against the frame period, the memory cache on a second play, and a
// real play through the player.
#include "editor/model/editorcontext.h"
#include "editor/render/framecache.h"
#include "editor/render/player.h"
#include "editor/render/renderer.h"
#include "editor/render/soundmix.h"
#include "bench/support/benchmedia.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Also the length of each clip and the iteration count of BM_WorkerFrame720, so that benchmark
// asks for frames 0 to 249 and never runs past the end of the project.
constexpr int Frames = 250; // 10 s at 25 fps
const QSize k720(1280, 720);

// The constructor writes two films and lays them out as three clips that all start together and
// run the full length: the first film on a video track and on a track of the second kind, the
// second film on the other video track.
struct Media
{
    // Removes the films when destroyed, so it has to live as long as the project whose media point
    // at them.
    QTemporaryDir dir;
    editor::Project project;

    Media()
    {
        QStringList paths;
        for (const char *name : {"a.mkv", "b.mkv"}) {
            // True on the first pass only, while the list is still empty: a.mkv gets the tone,
            // which matches hasAudio being set for i == 0 below.
            const bool withTone = paths.isEmpty();
            paths.append(dir.filePath(QLatin1String(name)));
            benchsupport::makeNumberedVideo(paths.last(), k720, Frames, 5000000, withTone);
        }
        project.size = k720;
        project.fps = 25;
        const QList<int32_t> video = project.trackIds(0);
        for (int i = 0; i < 2; ++i) {
            editor::Media m;
            m.path = paths.at(i);
            m.hasVideo = true;
            m.hasAudio = i == 0;
            m.size = k720;
            m.fps = 25;
            m.durationUs = Frames * 40000;
            const int media = project.addMedia(m);
            for (int track : i == 0 ? QList<int32_t> {video[0], project.trackIds(1)[0]} : QList<int32_t> {video[1]}) {
                editor::Clip c;
                c.id = project.takeId();
                c.media = media;
                c.track = track;
                c.length = Frames;
                // At 50 the second picture leaves part of the first in view, so both tracks have
                // to be decoded and drawn.
                if (i == 1)
                    c.fx->params[editor::Scale].value = 50;
                project.clips.append(c);
            }
        }
        project.sortClips();
        editor::PerformanceSettings s;
        // Room for the whole project even unpacked: 1280 x 720 x 4 bytes is about 3.5 MB a frame,
        // so 250 frames need about 880 MB. With the disk cache off, a hit can only come from
        // memory.
        s.ramCacheMb = 2048;
        s.diskCache = false;
        context->setPerformance(std::make_shared<editor::FixedPerformance>(s));
        editor::installFrameCaches(*context);
    }
    // Declared below the constructor, yet its initialiser runs before the constructor's body,
    // which already uses it.
    std::shared_ptr<editor::EditorContext> context = std::make_shared<editor::EditorContext>();
};

// Built on the first call, which each benchmark makes before its timed loop. All of them share the
// one memory cache, so each clears it before measuring.
Media &media()
{
    static Media m;
    return m;
}

// What the player's worker does for one frame: the picture (drawn, as the
// caches are empty) and two frames of sound every other frame.
void BM_WorkerFrame720(benchmark::State &state)
{
    const editor::Project &project = media().project;
    media().context->frameCaches()->memory.clear();
    editor::Renderer renderer(k720, media().context);
    renderer.setProject(project);
    editor::FrameSignature signature;
    // Worked out once, as the project does not change during the run; cachedFrame then needs only
    // the frame number beside it.
    editor::frameSignature(signature, project, {}, *media().context);
    // Two channels of 1920 samples: at 25 frames a second that is 48000 a second, so one call
    // covers one 40 ms frame and frame * 1920 is where its sound starts.
    std::vector<float> sound(2 * 1920);
    qint64 frame = 0;
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QImage p = editor::cachedFrame(renderer, signature, frame, false, 25, false);
        renderer.mixSound(frame * 1920, sound.data(), 1920);
        benchmark::DoNotOptimize(p.constBits());
        totalMs += double(t.nsecsElapsed()) / 1e6;
        ++frame;
    }
    // Mean milliseconds a frame as a share of 40 ms: 250 frames in 2500 ms are 10 ms each, which
    // gives 25.
    state.counters["share_of_period_pct"] = totalMs / double(frame) / 40.0 * 100.0;
    state.SetLabel("1280x720 two tracks + sound; target <= 40 % of the 40 ms period");
}

// A second play of the same 10 s finds its frames in memory.
void BM_SecondPlayHits(benchmark::State &state)
{
    const editor::Project &project = media().project;
    editor::Renderer renderer(k720, media().context);
    renderer.setProject(project);
    editor::FrameSignature signature;
    editor::frameSignature(signature, project, {}, *media().context);
    editor::MemoryFrameCache &cache = media().context->frameCaches()->memory;
    double ratio = 0;
    for (auto _ : state) {
        // The first pass must start empty and draw every frame; it fills the cache for the second.
        // The benchmark's time covers both passes, so the result to read is the hit counter.
        cache.clear();
        for (qint64 f = 0; f < Frames; ++f)
            editor::cachedFrame(renderer, signature, f, false, 25, false);
        // The counts include the first pass, so they are noted here and subtracted later. With 248
        // hits and 2 misses in the second pass the ratio is 0.992.
        const qint64 hits = cache.hits;
        const qint64 misses = cache.misses;
        for (qint64 f = 0; f < Frames; ++f)
            benchmark::DoNotOptimize(editor::cachedFrame(renderer, signature, f, false, 25, false).constBits());
        ratio = double(cache.hits - hits) / double(std::max<qint64>(1, cache.hits - hits + cache.misses - misses));
    }
    state.counters["second_play_hit_pct"] = ratio * 100.0;
    state.SetLabel("target >= 99 %");
}

// Ten seconds through the player itself: frames shown and dropped.
void BM_PlayTenSeconds(benchmark::State &state)
{
    const editor::Project &project = media().project;
    qint64 shown = 0, dropped = 0;
    for (auto _ : state) {
        media().context->frameCaches()->memory.clear();
        editor::Player player(k720, media().context);
        QEventLoop loop;
        // The loop is the context of both connections and is destroyed before the player, so
        // signals sent while the player shuts down do not reach the lambdas.
        QObject::connect(&player, &editor::Player::playbackReport, &loop, [&](qint64 s, qint64 d) {
            shown = s;
            dropped = d;
        });
        // The change to playing is ignored; only the stop at the end of the project ends the wait.
        QObject::connect(&player, &editor::Player::playingChanged, &loop, [&loop](bool on) {
            if (!on)
                loop.quit();
        });
        player.setProject(project);
        // Starts from inside the running event loop, half a second after the project is set; that
        // delay is part of the time reported for the iteration.
        QTimer::singleShot(500, &player, [&player] { player.play(); });
        loop.exec();
    }
    state.counters["shown"] = double(shown);
    state.counters["dropped"] = double(dropped);
    state.SetLabel("target: no dropped frame");
}

// One frame kept in the memory cache and found again: a flat 720p picture
// with a square (arg 0), and the worst case, a 1080p ramp whose every pixel
// differs from its neighbours (arg 1).
void BM_CacheKeepAndFind(benchmark::State &state)
{
    QImage frame;
    if (state.range(0) == 0) {
        frame = QImage(k720, QImage::Format_RGB32);
        frame.fill(QColor(96, 96, 96));
        // White pixels 480 to 569 of rows 0 to 89. The cast holds because Format_RGB32 stores one
        // QRgb per pixel.
        for (int y = 0; y < 90; ++y)
            std::fill_n(reinterpret_cast<QRgb *>(frame.scanLine(y)) + 480, 90, qRgb(255, 255, 255));
    } else {
        frame = benchsupport::rampWithNoisePicture();
    }
    editor::MemoryFrameCache &cache = media().context->frameCaches()->memory;
    cache.clear();
    const QByteArray key(20, 'k');
    QImage out;
    for (auto _ : state) {
        cache.put(key, frame);
        cache.get(key, &out);
        benchmark::DoNotOptimize(out.constBits());
        // Lets go of the found picture, so the next get starts from an empty image.
        out = QImage();
    }
    // Keeps this made-up entry out of the cache the other benchmarks share.
    cache.clear();
    state.SetLabel(state.range(0) == 0 ? "flat 720p frame" : "1080p ramp with noise");
}

} // namespace

BENCHMARK(BM_CacheKeepAndFind)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkerFrame720)->Unit(benchmark::kMillisecond)->Iterations(Frames);
BENCHMARK(BM_SecondPlayHits)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlayTenSeconds)->Unit(benchmark::kMillisecond)->Iterations(1);
