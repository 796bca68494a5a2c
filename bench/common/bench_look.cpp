// How long the look's token fill and a translator lookup take.
#include "common/look.h"
#include "common/translator.h"

#include <QFile>

#include <benchmark/benchmark.h>

// Times filling the look's tokens into the template sheet, which is read once from the Qt
// resources, and looking up one translated word; the sheet, the look and the language are loaded
// before the loops, so loading stays out of the measured time.
static void BM_FillLookTokens(benchmark::State &state)
{
    QFile f(QStringLiteral(":/look/template.qss"));
    f.open(QIODevice::ReadOnly);
    const QString sheet = QString::fromLatin1(f.readAll());
    setLookVariant(LookVariant::Editor);
    applyLook(nullptr, false, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(fillLookTokens(sheet));
    state.SetLabel(std::to_string(sheet.size()) + " chars");
}
BENCHMARK(BM_FillLookTokens);

static void BM_TranslatorLookup(benchmark::State &state)
{
    Translator t;
    t.load(QStringLiteral("ru"));
    for (auto _ : state)
        benchmark::DoNotOptimize(t.translate("Ctx", "Cancel"));
}
BENCHMARK(BM_TranslatorLookup);
