// The replay monitor's JPEG decode, the telestrator's grey analysis frames
// and motion following over a 600-frame clip.
#include "studio/engine/telestrationfollow.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

namespace {

// A kept Program frame: gradients, shapes and grain, so the JPEG costs what a picture costs.
QByteArray programJpeg(int seed)
{
    QImage picture(1920, 1080, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 1920, 1080);
    g.setColorAt(0, QColor(20, 90, 40));
    g.setColorAt(1, QColor(60, 140, 70));
    p.fillRect(picture.rect(), g);
    QRandomGenerator random{quint32(seed)};
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromRgb(random.generate()));
        p.drawEllipse(QPointF(random.bounded(1920), random.bounded(1080)), 30, 60);
    }
    p.end();
    for (int y = 0; y < 1080; y += 2) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < 1920; x += 3)
            row[x] ^= random.bounded(16);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 85);
    return bytes;
}

const QByteArray &sampleJpeg()
{
    static const QByteArray bytes = programJpeg(1);
    return bytes;
}

void BM_MonitorDecode1080p(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage::fromData(sampleJpeg(), "JPG"));
}

void BM_MonitorDecodeScaled(benchmark::State &state)
{
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(sampleJpeg());
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "JPG");
        reader.setScaledSize(QSize(640, 360));
        benchmark::DoNotOptimize(reader.read());
    }
}

// 600 frames (10 s at 60 fps) decoded one after another on one thread.
void BM_AnalysisFrames600(benchmark::State &state)
{
    QList<QByteArray> frames;
    for (int i = 0; i < 8; ++i)
        frames.append(programJpeg(i));
    for (auto _ : state)
        for (int i = 0; i < 600; ++i)
            benchmark::DoNotOptimize(replayFrameImage(frames[i % frames.size()]));
}

// The same on the global pool, as the telestrator decodes a taken clip.
void BM_AnalysisFrames600Pool(benchmark::State &state)
{
    QList<QByteArray> frames;
    for (int i = 0; i < 600; ++i)
        frames.append(i < 8 ? programJpeg(i) : frames[i % 8]);
    state.counters["threads"] = QThreadPool::globalInstance()->maxThreadCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(QtConcurrent::blockingMapped(frames, replayFrameImage));
}

// A textured player moving over a textured pitch, followed from the middle of 600 frames.
void BM_TrackPoint600(benchmark::State &state)
{
    QImage ground(kAnalysisWidth, 270, QImage::Format_Grayscale8);
    QRandomGenerator random(5);
    for (int y = 0; y < ground.height(); ++y)
        for (int x = 0; x < ground.width(); ++x)
            ground.scanLine(y)[x] = uchar(80 + random.bounded(40) + x / 12);
    QImage player(41, 41, QImage::Format_Grayscale8);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            player.scanLine(y)[x] = uchar(random.bounded(256));
    QList<QImage> frames;
    for (int i = 0; i < 600; ++i) {
        QImage frame = ground.copy();
        QPainter p(&frame);
        const double t = i / 599.0;
        p.drawImage(QPointF(40 + 380 * t, 100 + 60 * std::sin(6.28 * t)), player);
        p.end();
        frames.append(frame.convertToFormat(QImage::Format_Grayscale8));
    }
    const QPointF anchor((40 + 190 + 20) / double(kAnalysisWidth), (100 + 20) / 270.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(trackPoint(frames, 300, anchor));
}

} // namespace

BENCHMARK(BM_MonitorDecode1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonitorDecodeScaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisFrames600)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnalysisFrames600Pool)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TrackPoint600)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
