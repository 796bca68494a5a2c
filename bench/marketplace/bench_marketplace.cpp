// JorvMarketplace --list of the largest catalogue the caps let through
// (every entry the cap allows, filling the catalogue's size cap), beside
// python3 -m json.tool reading the same file: the floor of merely parsing it.
#include "bench/support/benchsupport.h"
#include "editor/library/catalogue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

const QString kProgram = QStringLiteral(JORV_BIN_DIR "/JorvMarketplace");

// kMaxCatalogueEntries entries, each with a description and checked parts,
// padded until the text reaches kMaxCatalogueBytes.
QByteArray largestCatalogue()
{
    QByteArray text = "{\"entries\":[";
    const int entries = editor::kMaxCatalogueEntries;
    const qint64 room = editor::kMaxCatalogueBytes - 64;
    const qint64 perEntry = room / entries;
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray sha = QCryptographicHash::hash(n, QCryptographicHash::Sha256).toHex();
        QByteArray e = (i ? ",{" : "{") + QByteArray("\"id\":\"shop-") + n + "\",\"name\":\"Pack " + n
            + "\",\"price\":4.9,\"currency\":\"EUR\",\"kind\":\"effect\",\"parts\":[{\"file\":\"p" + n
            + ".jvpxf\",\"size\":2048,\"sha256\":\"" + sha + "\",\"name\":\"Part\"}],\"description\":\"";
        e += QByteArray(std::max<qint64>(0, perEntry - e.size() - 2), 'd') + "\"}";
        text += e;
    }
    text += "]}";
    return text;
}

double runOnce(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardOutputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    p.start(program, args);
    p.waitForFinished(120000);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}

} // namespace

static void BM_ListLargestCatalogue(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/marketplace-test"));
    const QString file = data + QStringLiteral("/marketplace-test/catalog.json");
    const QByteArray text = largestCatalogue();
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        state.SkipWithError("the catalogue could not be written");
        return;
    }
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("JORV_MARKETPLACE_URL");
    std::vector<double> ours, floor;
    for (auto _ : state) {
        ours.push_back(runOnce(kProgram, {QStringLiteral("--data-dir"), data, QStringLiteral("--list")}));
        floor.push_back(runOnce(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("json.tool"), file}));
    }
    state.counters["entries"] = editor::kMaxCatalogueEntries;
    state.counters["bytes"] = double(text.size());
    state.counters["list_ms"] = median(ours);
    state.counters["json_tool_ms"] = median(floor);
    state.counters["ratio"] = median(floor) > 0 ? median(ours) / median(floor) : 0;
}
BENCHMARK(BM_ListLargestCatalogue)->Unit(benchmark::kMillisecond)->Iterations(11);
