// What the editor windows' drawn parts cost: a named icon with its 36
// pixmaps, a repaint of the drawn keyboard over a full command table, and
// reading a user guide into features.
#include "bench/support/benchsupport.h"
#include "common/look.h"
#include "editor/catalog/featureguide.h"
#include "editor/catalog/namedicons.h"
#include "editor/ui/help/keyboardview.h"

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

// Each benchmark builds its input ahead of its timed loop, so the loop holds only the icon call,
// the widget render or the parse. The BENCHMARK lines merely register the functions before main
// starts. Main must create the QApplication before running them, because pixmaps and widgets need
// one.
static void BM_NamedIcon(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(namedIcon(QStringLiteral("magnet")));
    state.SetLabel("36 pixmaps");
}
BENCHMARK(BM_NamedIcon)->Unit(benchmark::kMicrosecond);

static void BM_KeyboardRepaint(benchmark::State &state)
{
    const int count = int(state.range(0));
    QList<editor::KeyboardCommand> commands;
    editor::CommandKeys keys;
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("cmd%1").arg(i);
        // 3 and 26 share no factor, so a key comes back only after 78 commands: 0 gives Ctrl+A, 26
        // plain A, 78 Ctrl+A again. With 40 commands all keys differ; with 200 some are held by
        // three.
        const QString key = (i % 3 == 0 ? QStringLiteral("Ctrl+") : i % 3 == 1 ? QStringLiteral("Shift+") : QString())
            + letters.at(i % 26);
        commands.append({id, QStringLiteral("Command number %1").arg(i), QStringLiteral("Group %1").arg(i % 12),
                         editor::parseKeys(key)});
        keys.insert(id, commands.last().defaultKeys);
    }
    editor::KeyboardView view;
    view.resize(1000, 330);
    view.setCommands(&commands, &keys);
    // Allocated once and drawn over on each pass, which keeps the allocation out of the timing.
    QPixmap target(view.size());
    for (auto _ : state)
        view.render(&target);
    state.SetLabel(std::to_string(count) + " commands, 87 keys");
}
BENCHMARK(BM_KeyboardRepaint)->Arg(40)->Arg(200)->Unit(benchmark::kMillisecond);

static void BM_ParseGuide(benchmark::State &state)
{
    QString guide;
    for (int t = 0; t < 20; ++t) {
        // arg() replaces both %1 marks, so id and title carry the same number.
        guide += QStringLiteral("<h2 id=\"t%1\">Topic %1</h2><ul>").arg(t);
        for (int i = 0; i < 20; ++i)
            guide += QStringLiteral("<li><b>Feature %1.</b> It does <i>this</i> and that, with a longer sentence.</li>").arg(i);
        guide += QStringLiteral("</ul>");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(editor::parseFeatureGuide(guide));
    state.SetLabel("20 topics, 400 features");
}
BENCHMARK(BM_ParseGuide)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setLookVariant(LookVariant::Editor);
    applyLook(&app, false, false);
    return benchsupport::runBenchmarks(argc, argv);
}
