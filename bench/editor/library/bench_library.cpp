// The preset catalogue built from scratch, a 1 MiB pack sealed and opened
// (and one of repeating text sealed),
// My effects listed over 1000 unchanged packs, and 150 library cards.
#include "common/effectpackcontainer.h"
#include "editor/library/effectpack.h"
#include "editor/library/myeffects.h"
#include "editor/library/effectslibrary.h"
#include "editor/presets/preset.h"
#include "bench/support/benchsupport.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

QJsonObject megabytePack()
{
    QByteArray noise(768 * 1024, Qt::Uninitialized);
    quint32 x = 7;
    for (char &c : noise) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return {{"format", "jorv-effect-pack"}, {"lutData", QString::fromLatin1(noise.toBase64())}};
}

// A 1 MiB pack of text that repeats itself, as long keyframe lists do.
QJsonObject repeatingMegabytePack()
{
    QByteArray text;
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += "{\"t\":" + QByteArray::number(i) + ",\"v\":" + QByteArray::number(i * 37 % 10000)
            + ",\"ease\":\"inOut\"},";
    return {{"format", "jorv-effect-pack"}, {"keyData", QString::fromLatin1(text)}};
}

} // namespace

static void BM_PresetCatalogue(benchmark::State &state)
{
    benchsupport::medianOfRuns(state, 20, [] { benchmark::DoNotOptimize(editor::buildAllPresets()); });
}
BENCHMARK(BM_PresetCatalogue)->Unit(benchmark::kMillisecond)->Iterations(30);

static void BM_SealMegabytePack(benchmark::State &state)
{
    const QJsonObject root = megabytePack();
    benchsupport::medianOfRuns(state, 20, [&root] { benchmark::DoNotOptimize(sealPack(root)); });
}
BENCHMARK(BM_SealMegabytePack)->Unit(benchmark::kMillisecond)->Iterations(30);

static void BM_SealRepeatingMegabytePack(benchmark::State &state)
{
    const QJsonObject root = repeatingMegabytePack();
    state.counters["bytes"] = double(sealPack(root).size());
    benchsupport::medianOfRuns(state, 20, [&root] { benchmark::DoNotOptimize(sealPack(root)); });
}
BENCHMARK(BM_SealRepeatingMegabytePack)->Unit(benchmark::kMillisecond)->Iterations(30);

static void BM_OpenMegabytePack(benchmark::State &state)
{
    const QByteArray bytes = sealPack(megabytePack());
    state.counters["bytes"] = double(bytes.size());
    benchsupport::medianOfRuns(state, 20, [&bytes] {
        QJsonObject root;
        benchmark::DoNotOptimize(openPack(bytes, &root));
    });
}
BENCHMARK(BM_OpenMegabytePack)->Unit(benchmark::kMillisecond)->Iterations(30);

static void BM_InstalledThousandUnchanged(benchmark::State &state)
{
    QTemporaryDir dir;
    for (int i = 0; i < 1000; ++i) {
        editor::EffectPack p;
        p.id = QStringLiteral("bench:%1").arg(i);
        p.name = p.id;
        p.video = true;
        p.anim.params[editor::Opacity].keys = {{0, 0}, {20, 100}};
        QFile f(dir.filePath(QStringLiteral("p%1.jvpxf").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write(p.toBytes());
    }
    editor::MyEffects mine(dir.path());
    mine.installed(); // the first read
    benchsupport::medianOfRuns(state, 20, [&mine] { benchmark::DoNotOptimize(mine.installed()); });
}
BENCHMARK(BM_InstalledThousandUnchanged)->Unit(benchmark::kMillisecond)->Iterations(30);

// The 150 cards of the 2D presets: drawn the first time, then from the cache.
static void BM_LibraryCards150(benchmark::State &state)
{
    benchsupport::medianOfRuns(state, 500, [] {
        editor::EffectsLibrary library(nullptr, 1);
        library.showFolder(QStringLiteral("group:1"));
        benchmark::DoNotOptimize(library.rowCount());
    });
}
BENCHMARK(BM_LibraryCards150)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_LibraryCards150Cached(benchmark::State &state)
{
    editor::EffectsLibrary library(nullptr, 1);
    library.showFolder(QStringLiteral("group:1"));
    benchsupport::medianOfRuns(state, 50, [&library] {
        library.showFolder(QStringLiteral("group:1"));
        benchmark::DoNotOptimize(library.rowCount());
    });
}
BENCHMARK(BM_LibraryCards150Cached)->Unit(benchmark::kMillisecond)->Iterations(10);

// The library's cards are widgets.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
