// The GFX window's GUI work: a section's thumbnails the first time it is
// shown, and a burst of edits that ends in the one save of "gfx/items".
#include "bench/support/benchsupport.h"
#include "studio/app/database.h"
#include "studio/engine/gfx/gfxsections.h"
#include "studio/ui/graphics/gfxwindow.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Every icon of one section, as ensureIcons makes them on a fresh window.
void BM_SectionThumbnails(benchmark::State &state)
{
    const int section = int(state.range(0));
    const QList<int> types = gfxTypesOfSection(section);
    state.SetLabel(QStringLiteral("section %1, %2 designs").arg(section).arg(types.size()).toStdString());
    benchsupport::medianOfRuns(state, 100, [&] {
        GfxItemStore items;
        for (int t : types)
            benchmark::DoNotOptimize(gfxItemIcon(items.item(t)));
    });
}

// 50 keystrokes in a text field, then the pending save written at once:
// every item of every section stored, as after a long session.
void BM_EditBurstSave(benchmark::State &state)
{
    QTemporaryDir dir;
    Database db;
    QString why;
    if (!db.open(dir.path(), &why)) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    GfxWindow window(&db);
    for (int s = 0; s < kGfxSectionCount; ++s)
        for (int t : gfxTypesOfSection(s))
            window.storedItem(t);
    window.selectType(1205);
    int n = 0;
    std::vector<double> saves;
    benchsupport::medianOfRuns(state, 0, [&] {
        for (int i = 0; i < 50; ++i)
            window.setFieldText(0, QStringLiteral("Name %1").arg(n++));
        const auto start = std::chrono::steady_clock::now();
        window.flushItems();
        saves.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    });
    std::sort(saves.begin(), saves.end());
    state.counters["save_median_ms"] = saves[saves.size() / 2];
    state.counters["save_limit_ms"] = 20;
    state.counters["items"] = double(db.setting(QStringLiteral("gfx/items")).toByteArray().count("\"style\""));
}

} // namespace

BENCHMARK(BM_SectionThumbnails)->Arg(2)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_EditBurstSave)->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
