// How long decoding and composing one 1080p frame of a two-track project takes:
// a full-frame clip with a half-size clip above it.
#include "editor/render/renderer.h"
#include "tests/support/mediafixtures.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Frames = 100;
const QSize kHd(1920, 1080);

QString makeHd(QTemporaryDir &dir, const QString &name)
{
    const QString p = dir.filePath(name);
    testsupport::VideoSpec shape;
    shape.width = kHd.width();
    shape.height = kHd.height();
    shape.frames = Frames;
    shape.bitRate = 8000000;
    // Moving texture, so the decoder has real work like camera footage.
    shape.painter = [](int frame) {
        QImage p(kHd, QImage::Format_RGB32);
        uint32_t v = 2463534242u + uint32_t(frame);
        for (int y = 0; y < p.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(p.scanLine(y));
            for (int x = 0; x < p.width(); ++x) {
                v ^= v << 13;
                v ^= v >> 17;
                v ^= v << 5;
                const int g = (x + y + frame * 4) & 255;
                line[x] = qRgb((g + int(v & 31)) & 255, (g / 2 + int((v >> 8) & 31)) & 255, 255 - g);
            }
        }
        return p;
    };
    testsupport::makeVideo(p, shape);
    return p;
}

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
        if (track == 1)
            c.fx.params[editor::Scale].value = 50;
        p.clips.append(c);
        ++track;
    }
    p.sortClips();
    return p;
}

void BM_RenderTwoTrackFrame(benchmark::State &state)
{
    QTemporaryDir dir;
    const editor::Project project = twoTracks(makeHd(dir, QStringLiteral("a.mkv")), makeHd(dir, QStringLiteral("b.mkv")));
    editor::Renderer renderer(kHd);
    renderer.setProject(project);
    int frame = 0;
    for (auto _ : state) {
        const QImage p = renderer.renderFrame(frame);
        benchmark::DoNotOptimize(p.constBits());
        frame = (frame + 1) % Frames;
    }
    state.SetLabel("decode two 1080p files and compose, target median <= 20 ms");
}

} // namespace

BENCHMARK(BM_RenderTwoTrackFrame)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
