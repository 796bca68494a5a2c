// The diagnostics window's work on the GUI thread each second with sixteen
// open inputs: the sound and processor rules, the encoder tile, the input
// signals table and the video page's sampling of every input's picture.
#include "bench/support/benchsupport.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/diagnostics/videosignalspage.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_SecondWithSixteenInputs(benchmark::State &state)
{
    DiagnosticsWindow w(nullptr, QString());
    w.setSampler(nullptr); // the sample job runs on the pool, not here
    QList<DiagnosticsWindow::Input> inputs;
    QList<DiagnosticsWindow::InputSignal> signalList;
    for (int i = 0; i < 16; ++i) {
        const QString id = QStringLiteral("%1:%2").arg(i % 2 ? QStringLiteral("camera") : QStringLiteral("network")).arg(i);
        inputs.append({id, QStringLiteral("Input %1").arg(i), i == 0, i == 1});
        DiagnosticsWindow::InputSignal s;
        s.id = id;
        s.msSinceLastPicture = 20;
        s.frames = 50;
        s.size = QSize(1920, 1080);
        s.measuredRate = 50;
        s.nominalRate = 50;
        signalList.append(s);
    }
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(qRgb(90, 120, 60));
    w.inputs = [&inputs] { return inputs; };
    w.inputSignals = [&signalList] { return signalList; };
    w.isOnAir = [] { return true; };
    w.videoPage()->pictureSource = [&picture](const QString &) { return picture; };
    w.videoPage()->cameraDescription = [](const QString &) { return QStringLiteral("HD Webcam"); };
    for (int i = 0; i < 60; ++i)
        w.setResources(40, 30, 8000, 16000);
    for (auto _ : state) {
        w.addSoundLevel(0.3F);
        w.updateEncoder(true, 50, 6000, 6000, 0, 50, QStringLiteral("x264"));
        w.second();
    }
}

} // namespace

BENCHMARK(BM_SecondWithSixteenInputs)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the window is made of widgets
    return benchsupport::runBenchmarks(argc, argv);
}
