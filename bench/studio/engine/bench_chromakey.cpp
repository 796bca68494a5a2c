// The studio's colour key on 300 different 1080p camera frames in front of a
// green screen, beside FFmpeg's chromakey and colorkey filters over the same
// frames in one run. Each figure carries frames per second; the FFmpeg ones
// also the overlap (intersection over union) of their removed area with the
// studio's.
#include "bench/studio/engine/benchscenes.h"
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "studio/engine/colorkey.h"

#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int kFrames = 300;
const QString kKeyText = QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0");

// A presenter that moves a little from frame to frame, over the green screen.
const QList<QImage> &frames()
{
    static const QList<QImage> list = [] {
        QList<QImage> out;
        for (int i = 0; i < kFrames; ++i) {
            QImage f(benchscenes::kCanvas, QImage::Format_ARGB32_Premultiplied);
            f.fill(QColor(0, 177, 64));
            QPainter p(&f);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 150, 120));
            p.drawEllipse(QRect(700 + (i % 60) * 3, 200, 520, 800));
            p.setBrush(QColor(40, 40, 60));
            p.drawRect(QRect(760 + (i % 60) * 3, 700, 400, 380));
            p.end();
            out.append(f);
        }
        return out;
    }();
    return list;
}

// Pixels the key took away (alpha below half).
std::vector<bool> removed(const QImage &keyed)
{
    const QImage a = keyed.convertToFormat(QImage::Format_ARGB32);
    std::vector<bool> out(size_t(a.width()) * size_t(a.height()));
    for (int y = 0; y < a.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            out[size_t(y) * size_t(a.width()) + size_t(x)] = qAlpha(row[x]) < 128;
    }
    return out;
}

double overlap(const std::vector<bool> &a, const std::vector<bool> &b)
{
    qint64 both = 0, either = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? double(both) / double(either) : 1.0;
}

QImage studioKeyed(const QImage &frame)
{
    QImage copy = frame.copy();
    applyColorKey(copy, ColorKey::fromString(kKeyText));
    return copy;
}

// The studio's key, on the global pool with `threads` threads.
void BM_ApplyKey(benchmark::State &state)
{
    const int threads = int(state.range(0));
    const int before = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    const QList<QImage> &all = frames();
    const ColorKey key = ColorKey::fromString(kKeyText);
    QImage work(benchscenes::kCanvas, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        const QImage &f = all.at(i++ % kFrames);
        state.PauseTiming();
        memcpy(work.bits(), f.constBits(), size_t(f.sizeInBytes()));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        applyColorKey(work, key);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(work.constBits());
    }
    benchsupport::reportMedian(state, ms, threads == 1 ? 20 : 3);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    QThreadPool::globalInstance()->setMaxThreadCount(before);
}

void BM_FfmpegKey(benchmark::State &state, const char *filter)
{
    // BGRA in, the key, BGRA out, with the graph's own threads.
    benchpeer::FilterPeer graph(benchpeer::FilterPeer::Input {{}, AV_PIX_FMT_BGRA, benchscenes::kCanvas, 30},
                                QString::fromLatin1(filter) + QStringLiteral(",format=bgra"), int(state.range(0)));
    if (!graph.ok()) {
        state.SkipWithError("the graph does not build");
        return;
    }
    // The frames are wrapped, not copied: FFmpeg reads the pictures in place.
    const QList<QImage> &all = frames();
    std::vector<av::Frame> wrapped;
    for (const QImage &f : all)
        wrapped.push_back(benchpeer::wrapPicture(f));
    int i = 0;
    for (auto _ : state) {
        if (!graph.run(wrapped[size_t(i++ % kFrames)].get())) {
            state.SkipWithError("the graph failed");
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The removed area of the last frame against the studio's key of it.
    const QImage theirs = benchpeer::framePicture(graph.output());
    if (!theirs.isNull())
        state.counters["maskIoU"] = overlap(removed(studioKeyed(all.at((i - 1) % kFrames))), removed(theirs));
}

void BM_FfmpegChromakey(benchmark::State &state)
{
    BM_FfmpegKey(state, "format=yuva420p,chromakey=color=0x00b140:similarity=0.12:blend=0.05");
}

void BM_FfmpegColorkey(benchmark::State &state)
{
    BM_FfmpegKey(state, "colorkey=color=0x00b140:similarity=0.2:blend=0.05");
}

} // namespace

BENCHMARK(BM_ApplyKey)->Arg(8)->Arg(1)->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegChromakey)->Arg(8)->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegColorkey)->Arg(8)->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
