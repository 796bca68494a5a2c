// How long a project of 10,000 clips takes to write as a document and to read
// back, once with plain clips and once with every clip carrying an animated look.
#include "editor/model/document.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int ClipCount = 10000;

editor::Project bigProject(bool animated)
{
    editor::Project p;
    editor::Media m;
    m.path = QStringLiteral("/media/long.mov");
    m.hasVideo = m.hasAudio = true;
    m.durationUs = 3600LL * 1000000;
    const int32_t media = p.addMedia(m);
    const QList<int32_t> tracks {1, 2, 3, 4};
    for (int i = 0; i < ClipCount; ++i) {
        editor::Clip c;
        c.id = p.takeId();
        c.media = media;
        c.track = tracks.at(i % 4);
        c.start = int64_t(i / 4) * 50;
        c.length = 50;
        c.in = i % 300;
        c.link = i % 2 == 0 ? p.takeId() : 0;
        if (animated) {
            for (int id : {editor::PosX, editor::Scale, editor::Opacity}) {
                editor::Keyframe a;
                a.frame = 0;
                a.value = editor::paramInfo(id).minimum;
                editor::Keyframe b;
                b.frame = 25;
                b.value = editor::paramInfo(id).maximum;
                b.ease = i % 9;
                c.fx.params[id].keys = {a, b};
            }
        }
        p.clips.append(c);
    }
    p.sortClips();
    return p;
}

void BM_WriteDocument(benchmark::State& state)
{
    const editor::Project p = bigProject(state.range(0) != 0);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray doc = p.writeDocument();
        bytes = doc.size();
        benchmark::DoNotOptimize(doc.constData());
    }
    state.counters["bytes"] = double(bytes);
    state.SetLabel(state.range(0) ? "animated clips" : "plain clips");
}

void BM_ReadDocument(benchmark::State& state)
{
    const QByteArray doc = bigProject(state.range(0) != 0).writeDocument();
    for (auto _ : state) {
        editor::Project p;
        QString error;
        if (!editor::readProjectDocument(doc, p, error))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(p.clips.size());
    }
    state.counters["bytes"] = double(doc.size());
    state.SetLabel(state.range(0) ? "animated clips" : "plain clips");
}

} // namespace

BENCHMARK(BM_WriteDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
