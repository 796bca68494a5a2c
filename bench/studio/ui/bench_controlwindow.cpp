// The control window's hot paths: a burst of fader messages from the socket
// MIDI stand-in through the binding logic to actionTriggered (GUI-thread CPU
// time per message, and that every one arrives in order), and following a
// studio of 126 scenes after a cut (tally out and pad lights included).
#include "bench/studio/control/guitime.h"
#include "bench/support/benchsupport.h"
#include "studio/ui/control/controlwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include <time.h>

namespace {

constexpr int kMessages = 10000;
constexpr int kScenes = 126;

void BM_ControlWindowFaderBurst(benchmark::State &state)
{
    QTemporaryDir dir;
    QLocalServer peer;
    if (!peer.listen(dir.filePath("midi"))) {
        state.SkipWithError("no socket");
        return;
    }
    qputenv("JORV_MIDI_SOCKET", QFile::encodeName(dir.filePath("midi")));
    ControlWindow window(nullptr);
    if (!peer.waitForNewConnection(2000)) {
        state.SkipWithError("no connection");
        return;
    }
    QLocalSocket *cable = peer.nextPendingConnection();
    // A continuous action takes every value of its fader.
    window.startLearning(QStringLiteral("fader.master"));
    window.handleControl(QStringLiteral("cc:0:7"), 0);
    QByteArray burst("\xB0", 1); // running status after the first, as a fader box sends a sweep
    for (int i = 0; i < kMessages; ++i)
        burst.append(char(7)).append(char(i % 128));
    int received = 0;
    bool inOrder = true;
    QObject::connect(&window, &ControlWindow::actionTriggered, [&](const QString &action, int value) {
        inOrder = inOrder && value == received % 128 && action == QLatin1String("fader.master");
        ++received;
    });
    double guiMicroseconds = 0;
    for (auto _ : state) {
        received = 0;
        cable->write(burst);
        cable->flush();
        guiMicroseconds += guiMicrosecondsUntil([&] { return received >= kMessages; });
        if (received != kMessages || !inOrder)
            state.SkipWithError("messages lost or out of order");
    }
    state.counters["gui_us_per_message"] = guiMicroseconds / double(state.iterations()) / kMessages;
    state.counters["in_order"] = inOrder ? 1 : 0;
    qunsetenv("JORV_MIDI_SOCKET");
}
BENCHMARK(BM_ControlWindowFaderBurst)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ControlWindowFollowScenes(benchmark::State &state)
{
    QUdpSocket display;
    display.bind(QHostAddress::LocalHost, 0);
    ControlWindow window(nullptr);
    window.applyTally(true, QStringLiteral("127.0.0.1"), display.localPort());
    // Nine scene pads lit in one colour.
    for (int n = 1; n <= 9; ++n) {
        window.startLearning(QStringLiteral("scene.program.%1").arg(n));
        window.handleControl(QStringLiteral("note:0:%1").arg(35 + n), 127);
    }
    window.testCommand(QStringLiteral("lights 1"));
    QStringList names;
    for (int i = 1; i <= kScenes; ++i)
        names.append(QStringLiteral("Scene %1").arg(i));
    int program = 0;
    for (auto _ : state) {
        window.followScenes(names, program, (program + 1) % kScenes); // a cut
        program = (program + 1) % 9;
        state.PauseTiming();
        while (display.hasPendingDatagrams())
            display.receiveDatagram();
        state.ResumeTiming();
    }
    state.counters["scenes"] = kScenes;
}
BENCHMARK(BM_ControlWindowFollowScenes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
