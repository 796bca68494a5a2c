// The captions' budgets at 1080p: two lines of an outlined subtitle drawn by
// paintSubtitle beside FFmpeg's subtitles filter (libass) drawing the same
// SRT, in one run, with both figures and their ratio; a 5 s recognition
// part turned into its WAV; the captions window's list refilled from 20000 lines.
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "studio/captions/captionhub.h"
#include "studio/captions/captionswindow.h"
#include "studio/captions/captionwav.h"
#include "studio/captions/subtitlepainter.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

const QSize kCanvas(1920, 1080);
const QString kFirst = QStringLiteral("Good evening and welcome to the news");
const QString kSecond = QStringLiteral("at the top of the hour from our studio");
constexpr int kPartFrames = 240000; // 5 s at 48 kHz

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void report(benchmark::State &state, std::vector<double> &ms, const std::string &name)
{
    std::sort(ms.begin(), ms.end());
    state.counters[name + "_median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters[name + "_p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// Ours and libass's, frame by frame in turn, so both see the same load.
void BM_SubtitleOutlineVsLibass(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString srt = dir.filePath(QStringLiteral("two.srt"));
    QFile f(srt);
    if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no SRT");
        return;
    }
    f.write(QStringLiteral("1\n00:00:00,000 --> 99:00:00,000\n%1\n%2\n").arg(kFirst, kSecond).toUtf8());
    f.close();
    // The look's 5 % letters, outline and 7 % edge in the script's 288 lines.
    const QString chain = QStringLiteral("subtitles=filename=%1:force_style='FontName=DejaVu Sans,FontSize=14.4,"
                                         "Bold=1,Outline=1.1,Shadow=0,MarginV=20'")
                              .arg(srt);
    benchpeer::FilterPeer peer(benchpeer::FilterPeer::Input{{}, AV_PIX_FMT_BGRA, kCanvas, 25}, chain, 1);
    if (!peer.ok()) {
        state.SkipWithError(peer.why().toUtf8().constData());
        return;
    }
    const av::Frame frame = benchpeer::blankFrame(AV_PIX_FMT_BGRA, kCanvas, 0x40);
    QImage picture(kCanvas, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(64, 64, 64));
    SubtitleLook look;
    look.design = 2;
    const QString text = kFirst + QLatin1Char('\n') + kSecond;
    std::vector<double> ours;
    std::vector<double> theirs;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            QPainter p(&picture);
            paintSubtitle(p, QRectF(QPointF(0, 0), kCanvas), text, look);
        }
        ours.push_back(msSince(t0));
        t0 = std::chrono::steady_clock::now();
        peer.run(frame.get());
        theirs.push_back(msSince(t0));
    }
    // The first frame draws the subtitle afresh; the frames after it put down the kept picture.
    state.counters["paintSubtitle_first_ms"] = ours.empty() ? 0 : ours.front();
    report(state, ours, "paintSubtitle");
    report(state, theirs, "libass");
    const double a = state.counters["paintSubtitle_median_ms"];
    const double b = state.counters["libass_median_ms"];
    state.counters["ratio_ours_to_libass"] = b > 0 ? a / b : 0;
    state.counters["limit_ms"] = 1.0;
}
BENCHMARK(BM_SubtitleOutlineVsLibass)->Iterations(400)->Unit(benchmark::kMillisecond);

// The same two lines drawn afresh every frame, for the record: what a new subtitle costs.
void BM_SubtitleOutlineAfresh(benchmark::State &state)
{
    QImage picture(kCanvas, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(64, 64, 64));
    SubtitleLook look;
    look.design = 2;
    const QString text = kFirst + QLatin1Char('\n') + kSecond;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QPainter p(&picture);
        paintSubtitleDirectly(p, QRectF(QPointF(0, 0), kCanvas), text, look);
        p.end();
        ms.push_back(msSince(t0));
    }
    report(state, ms, "afresh");
}
BENCHMARK(BM_SubtitleOutlineAfresh)->Iterations(60)->Unit(benchmark::kMillisecond);

// One 5 s part of programme sound to 16 kHz mono and its WAV bytes.
void BM_RecognitionPart(benchmark::State &state)
{
    std::vector<float> mix(size_t(kPartFrames) * 2);
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] = float(0.3 * std::sin(double(i) * 0.01));
    std::vector<float> mono;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const float peak = downmixForRecognition(mix.data(), kPartFrames, mono);
        QByteArray wav;
        writeWavHeader(wav, 16000, 1, unsigned(mono.size() * 2));
        wav += floatToPcm16(mono.data(), qsizetype(mono.size()));
        benchmark::DoNotOptimize(peak);
        benchmark::DoNotOptimize(wav.data());
        ms.push_back(msSince(t0));
        if (wav.size() != 160044)
            state.SkipWithError("the part is not 160,044 bytes");
    }
    report(state, ms, "part");
    state.counters["limit_ms"] = 2.0;
}
BENCHMARK(BM_RecognitionPart)->Iterations(300)->Unit(benchmark::kMillisecond);

// The lines list refilled as a new line arrives while the hub holds 20000.
void BM_RefreshLines(benchmark::State &state)
{
    CaptionHub hub(nullptr, nullptr);
    for (int i = 0; i < CaptionHub::kMaxLines; ++i)
        hub.addLine(QStringLiteral("Line %1 of the evening news").arg(i));
    hub.addTrackLine(1, QStringLiteral("and its translation"));
    CaptionsWindow window(&hub);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        emit hub.linesChanged(); // the window's refill, as on every change of the lines
        ms.push_back(msSince(t0));
    }
    report(state, ms, "refreshLines");
    state.counters["limit_ms"] = 10.0;
}
BENCHMARK(BM_RefreshLines)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
