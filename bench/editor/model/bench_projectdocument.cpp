// How long a project of 10,000 clips takes to write as a document and to read
// back, once with plain clips and once with every clip carrying an animated look;
// and two wide projects whose reading used to grow with the product of two
// counts: 50,000 media with 20,000 stored sequences, 50,000 tracks with 50,000 buses.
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
                c.fx->params[id].keys = {a, b};
            }
        }
        p.clips.append(c);
    }
    p.sortClips();
    return p;
}

// Media entries and stored sequences, each sequence with a video and an audio
// track and one clip.
editor::Project manySequences(int mediaCount, int storedCount)
{
    editor::Project p;
    for (int i = 0; i < mediaCount; ++i) {
        editor::Media m;
        m.path = QStringLiteral("/media/m%1.mov").arg(i);
        m.hasVideo = m.hasAudio = true;
        m.durationUs = 10LL * 1000000;
        p.addMedia(m);
    }
    for (int i = 0; i < storedCount; ++i) {
        editor::Sequence s;
        s.id = p.takeId();
        s.name = QStringLiteral("S%1").arg(i);
        for (int32_t kind : {0, 1}) {
            editor::Track t;
            t.id = p.takeId();
            t.kind = kind;
            s.tracks.append(t);
        }
        editor::Clip c;
        c.id = p.takeId();
        c.media = p.media.at(i % mediaCount).id;
        c.track = s.tracks.first().id;
        c.length = 25;
        s.clips.append(c);
        p.sequences.append(s);
    }
    return p;
}

// An open sequence of audio tracks, each sent to a bus.
editor::Project manyBuses(int trackCount, int busCount)
{
    editor::Project p;
    for (int i = 0; i < busCount; ++i) {
        editor::Bus b;
        b.id = p.takeId();
        b.name = QStringLiteral("B%1").arg(i);
        p.buses.append(b);
    }
    for (int i = 0; i < trackCount; ++i) {
        editor::Track t;
        t.id = p.takeId();
        t.kind = 1;
        t.bus = p.buses.at(busCount - 1 - i % busCount).id;
        p.tracks.append(t);
    }
    return p;
}

editor::Project wideProject(int64_t which)
{
    return which == 0 ? manySequences(50000, 20000) : manyBuses(50000, 50000);
}

const char* wideLabel(int64_t which)
{
    return which == 0 ? "50000 media, 20000 stored sequences" : "50000 tracks, 50000 buses";
}

void BM_ReadWideDocument(benchmark::State& state)
{
    const QByteArray doc = wideProject(state.range(0)).writeDocument();
    for (auto _ : state) {
        editor::Project p;
        QString error;
        if (!editor::readProjectDocument(doc, p, error))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(p.sequences.size());
    }
    state.counters["bytes"] = double(doc.size());
    state.SetLabel(wideLabel(state.range(0)));
}

void BM_WriteWideDocument(benchmark::State& state)
{
    const editor::Project p = wideProject(state.range(0));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray doc = p.writeDocument();
        bytes = doc.size();
        benchmark::DoNotOptimize(doc.constData());
    }
    state.counters["bytes"] = double(bytes);
    state.SetLabel(wideLabel(state.range(0)));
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

// The same through Qt's JSON values and writer, the bytes the writer must equal.
void BM_WriteDocumentWithQt(benchmark::State& state)
{
    const editor::Project p = bigProject(state.range(0) != 0);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray doc = editor::writeProjectDocumentWithQt(p);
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
BENCHMARK(BM_WriteDocumentWithQt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWideDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteWideDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
