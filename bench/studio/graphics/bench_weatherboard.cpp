// A weather board at 1080p: the whole board in Rain (140 drops, clouds, the
// parts panel and four day cards), the map layout with ten labelled cities,
// and the first reading of the world map.
#include "bench/support/benchsupport.h"
#include "studio/graphics/weatherboard.h"
#include "studio/graphics/weathermap.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

const QSize kCanvas(1920, 1080);

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void report(benchmark::State &state, std::vector<double> &ms, double limitMs)
{
    benchsupport::reportMedian(state, ms, limitMs);
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// With JORV_BENCH_FRAMES set, every frame over the limit is printed with its iteration and board time, to
// find the particular frames behind a high p99.
void printSlowFrames(const char *name, const std::vector<double> &ms, const std::vector<qint64> &times, double limitMs)
{
    if (!qEnvironmentVariableIsSet("JORV_BENCH_FRAMES"))
        return;
    for (size_t i = 0; i < ms.size(); ++i)
        if (ms[i] > limitMs)
            std::fprintf(stderr, "%s frame %zu at %lld ms: %.2f ms\n", name, i, static_cast<long long>(times[i]),
                         ms[i]);
}

// Only the board's painting is timed: the compositor clears its frame for every layer, and the weather
// kind reads a board's text once while the text stays the same.
void drawBoard(benchmark::State &state, const char *name, const QString &json, double limitMs)
{
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    const WeatherBoard board = WeatherBoard::fromJson(json);
    std::vector<double> ms;
    std::vector<qint64> times;
    qint64 t = 1000; // past the cross-fade and every label's entrance
    for (auto _ : state) {
        frame.fill(Qt::black);
        const auto t0 = std::chrono::steady_clock::now();
        QPainter p(&frame);
        board.paint(p, QRectF(QPointF(0, 0), kCanvas), t += 40, 0);
        p.end();
        ms.push_back(msSince(t0));
        times.push_back(t);
    }
    printSlowFrames(name, ms, times, limitMs);
    report(state, ms, limitMs);
}

void BM_WholeBoardInRain(benchmark::State &state)
{
    WeatherBoard b = WeatherBoard::makeDefault();
    b.cities[0].condition = int(WeatherCondition::Rain);
    drawBoard(state, "rain", b.toJson(), 2);
}

void BM_MapWithTenCities(benchmark::State &state)
{
    WeatherBoard b = WeatherBoard::makeDefault();
    b.layout = int(WeatherLayout::Map);
    b.cities.clear();
    for (const char *name :
         {"Yerevan", "Gyumri", "Vanadzor", "Ijevan", "Sevan", "Jermuk", "Goris", "Kapan", "Meghri", "Armavir"})
        b.cities.append(WeatherBoard::newCity(QString::fromLatin1(name)));
    WeatherMap::byName(b.map); // the map's first reading is measured on its own
    drawBoard(state, "map", b.toJson(), 3);
}

void BM_FirstWorldMapReading(benchmark::State &state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(WeatherMap::byName(QStringLiteral("world")));
        ms.push_back(msSince(t0));
    }
    report(state, ms, 20);
}

} // namespace

BENCHMARK(BM_WholeBoardInRain)->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapWithTenCities)->Iterations(400)->Unit(benchmark::kMillisecond);
// Only the first call parses; later ones are cache hits.
BENCHMARK(BM_FirstWorldMapReading)->Iterations(1)->Unit(benchmark::kMillisecond);
