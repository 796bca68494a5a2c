// The replay monitor's JPEG decode, the telestrator's grey analysis frames
// and motion following over a 600-frame clip.
#include "studio/engine/telestrationfollow.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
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
    // Grain on every second row and every third column. The XOR with 0 to 15 touches only the low
    // four bits of an RGB32 pixel, so blue moves by at most 15 while red and green stay as
    // painted.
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
    // Built on the first call and then kept, so the single-frame benchmarks all decode the same
    // bytes.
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
        // Set before read(), so the JPEG reader can shrink while it decodes instead of first
        // producing all 1920x1080 pixels.
        reader.setScaledSize(QSize(640, 360));
        benchmark::DoNotOptimize(reader.read());
    }
}

// One analysis frame: the telestrator's decode (FFmpeg's luma plane at a
// quarter) beside Qt's scaled decode and grey conversion of the same JPEG.
void BM_AnalysisFrame(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(replayFrameImage(sampleJpeg()));
    state.counters["limit_ms"] = 3;
}

void BM_AnalysisFrameQt(benchmark::State &state)
{
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(sampleJpeg());
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "JPG");
        reader.setScaledSize(QSize(kAnalysisWidth, 270));
        benchmark::DoNotOptimize(reader.read().convertToFormat(QImage::Format_Grayscale8));
    }
}

// 600 frames (10 s at 60 fps) decoded one after another on one thread.
void BM_AnalysisFrames600(benchmark::State &state)
{
    QList<QByteArray> frames;
    // Eight different pictures, encoded outside the timed loop, stand in for the clip: frame 599
    // decodes entry 599 % 8 = 7. One iteration is all 600 decodes, so divide the reported time by
    // 600 for one frame.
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
    // blockingMapped makes one call per list element, so the list needs 600 entries. From the
    // ninth on they share the bytes of the first eight through QByteArray's implicit sharing,
    // which keeps memory at eight JPEGs.
    for (int i = 0; i < 600; ++i)
        frames.append(i < 8 ? programJpeg(i) : frames[i % 8]);
    state.counters["threads"] = QThreadPool::globalInstance()->maxThreadCount();
    // Returns only when all 600 are decoded and holds every result at once, where the one-thread
    // loop drops each image before the next.
    for (auto _ : state)
        benchmark::DoNotOptimize(QtConcurrent::blockingMapped(frames, replayFrameImage));
}

// A textured player moving over a textured pitch, 600 frames.
QList<QImage> pitchFrames()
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
        // Dividing by 599 takes t from 0 to exactly 1, so the player's left edge goes from 40 to
        // 420, about 0.63 pixels a frame, while its top swings 60 either side of 100.
        const double t = i / 599.0;
        p.drawImage(QPointF(40 + 380 * t, 100 + 60 * std::sin(6.28 * t)), player);
        p.end();
        frames.append(frame.convertToFormat(QImage::Format_Grayscale8));
    }
    return frames;
}

// The player's centre in frame 300, in pixels: t is about 0.501 there, the top left corner lies
// near (230.3, 99.8), and 20 more each way is the middle of the 41-pixel square. Change it
// together with the path in pitchFrames and the start index 300.
const QPoint kAnchor(40 + 190 + 20, 100 + 20);

// Followed from the middle of the 600 frames.
void BM_TrackPoint600(benchmark::State &state)
{
    const QList<QImage> frames = pitchFrames();
    // The anchor is passed as fractions of the frame: 120 / 270.0 is 0.444 of the way down. With
    // whole-number division that would be 0.
    const QPointF anchor(kAnchor.x() / double(kAnalysisWidth), kAnchor.y() / 270.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(trackPoint(frames, 300, anchor));
}

// OpenCV's matchTemplate doing the same search (the anchor's patch, within
// the search radius of the last position, both ways from the middle); only
// the matching is timed, inside Python.
constexpr char kMatchTemplate[] = R"(
import sys, time
import cv2
folder, n, a, ax, ay, r, s = sys.argv[1], *map(int, sys.argv[2:8])
frames = [cv2.imread("%s/f%03d.png" % (folder, i), cv2.IMREAD_GRAYSCALE) for i in range(n)]
start = time.perf_counter()
patch = frames[a][ay - r:ay + r + 1, ax - r:ax + r + 1]
for way in (1, -1):
    x, y, i = ax, ay, a + way
    while 0 <= i < n:
        x0, y0 = max(0, x - r - s), max(0, y - r - s)
        window = frames[i][y0:y0 + 2 * (r + s) + 1, x0:x0 + 2 * (r + s) + 1]
        loc = cv2.minMaxLoc(cv2.matchTemplate(window, patch, cv2.TM_SQDIFF))[2]
        x, y = x0 + loc[0] + r, y0 + loc[1] + r
        i += way
print((time.perf_counter() - start) * 1000)
)";

void BM_MatchTemplate600(benchmark::State &state)
{
    QTemporaryDir dir;
    const QList<QImage> frames = pitchFrames();
    // PNG is lossless, so OpenCV searches the same pixels as trackPoint. Padding to three digits
    // matches the script's f%03d.png: frame 7 becomes f007.png.
    for (int i = 0; i < frames.size(); ++i)
        frames[i].save(dir.filePath(QStringLiteral("f%1.png").arg(i, 3, 10, QLatin1Char('0'))));
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QProcess p;
        // The arguments after the script must keep the order in which it unpacks sys.argv: folder,
        // frame count, start frame, anchor x and y, patch radius, search radius.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromLatin1(kMatchTemplate), dir.path(), QString::number(frames.size()),
                 QStringLiteral("300"), QString::number(kAnchor.x()), QString::number(kAnchor.y()),
                 QString::number(kPatchRadius), QString::number(kSearchRadius)});
        p.waitForFinished(-1);
        bool ok = false;
        const double ms = p.readAllStandardOutput().trimmed().toDouble(&ok);
        // If Python does not start, or the script fails before its print, there is no number to
        // convert and the benchmark is skipped.
        if (!ok) {
            state.SkipWithError("python3 with OpenCV is not usable");
            return;
        }
        total += ms;
        ++runs;
    }
    // The mean of the times the script printed. The benchmark's own time also includes starting
    // Python and reading 600 PNGs, so this counter is the one to set beside BM_TrackPoint600.
    state.counters["opencv_ms"] = runs ? total / runs : 0;
}

} // namespace

BENCHMARK(BM_MonitorDecode1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonitorDecodeScaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisFrameQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisFrames600)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnalysisFrames600Pool)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TrackPoint600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchTemplate600)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    // Must come before the QGuiApplication, whose constructor picks the platform plugin; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
