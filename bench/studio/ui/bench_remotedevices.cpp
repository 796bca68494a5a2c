// Twenty phones on the web remote of a studio on air at 1080p30, each from
// its own address over real TCP and all on a thread of their own: the state
// every 350 ms and both pictures every 400 ms for ten seconds. Reports the
// state answers' latency (goal: p99 under 5 ms) and the live engine's late
// ticks (goal 0).
#include "bench/studio/ui/studiowindowbench.h"
#include "bench/support/ticktimings.h"
#include "studio/app/database.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/control/remoteserver.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

using namespace studiobench;

constexpr int kDevices = 20;
constexpr int kStateMs = 350;
constexpr int kPictureMs = 400;
constexpr int kRunMs = 10000;
constexpr double kLateTickMs = 50; // one and a half frames at 30 fps
const QByteArray kPin = QByteArrayLiteral("135790");

// One phone: keep-alive requests in order, answers timed from the write.
class Device
{
public:
    Device(int index, quint16 port, QList<double> *stateMs)
        : m_stateMs(stateMs)
    {
        // Each phone takes its own loopback source address, with index + 1 as the last octet (1 to
        // 20), so the server sees twenty peers and not one.
        m_socket.bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(index + 1)));
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(3000);
        // The lambda holds this, so a Device must stay where it was built; the vector therefore
        // owns it through a unique_ptr. It is also built on the phones' thread, where its socket
        // then delivers readyRead.
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { take(); });
    }
    void ask(const QByteArray &target, bool state)
    {
        m_socket.write("GET " + target + " HTTP/1.1\r\nx-jorv-pin: " + kPin + "\r\n\r\n");
        // Answers carry no request id, so this queue must keep exactly the order of the writes;
        // take() matches each answer to its front entry.
        m_pending.push_back({state, m_clock.nsecsElapsed()});
    }
    int pictures = 0;
    int errors = 0;

private:
    // One readyRead may bring part of an answer or several at once, so the loop handles whole
    // answers and leaves the rest in m_buffer for the next signal.
    void take()
    {
        m_buffer += m_socket.readAll();
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0 || m_pending.empty())
                return;
            const qsizetype at = m_buffer.indexOf("Content-Length: ");
            // 16 is the length of "Content-Length: ". With the header at 40 and its line ending at
            // 59, the number is the 59 - 40 - 16 = 3 characters from 56.
            const qsizetype length = m_buffer.mid(at + 16, m_buffer.indexOf('\r', at) - at - 16).toLongLong();
            // Nothing is taken off the queue until the body is complete: a header ending at 120
            // with a length of 512 needs 120 + 4 + 512 = 636 bytes.
            if (m_buffer.size() < end + 4 + length)
                return;
            const bool ok = m_buffer.startsWith("HTTP/1.1 200");
            const Pending p = m_pending.front();
            m_pending.pop_front();
            if (p.state)
                m_stateMs->append((m_clock.nsecsElapsed() - p.sentNs) / 1e6);
            else if (ok)
                ++pictures;
            if (!ok && p.state)
                ++errors;
            // Removing exactly one answer puts the next status line at position 0, where
            // startsWith looks for it.
            m_buffer.remove(0, end + 4 + length);
        }
    }
    struct Pending
    {
        bool state;
        qint64 sentNs;
    };
    QTcpSocket m_socket;
    QByteArray m_buffer;
    std::deque<Pending> m_pending;
    // Started during construction, so the first ask() already has a valid time.
    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Shared by all devices without a lock, because they all append on the phones' thread; the GUI
    // thread reads it after they are destroyed.
    QList<double> *m_stateMs;
};

void BM_TwentyDevicesOnAir(benchmark::State &state)
{
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    QList<double> stateMs;
    int pictures = 0;
    int errors = 0;
    benchsupport::TickTimings ticks;
    for (auto _ : state) {
        QFile::remove(timing);
        Database db;
        db.open(workDir().filePath(QStringLiteral("remotedevices")), nullptr);
        if (!addOnAirScene(db)) {
            state.SkipWithError("no clip");
            return;
        }
        addScenes(db, 39);
        int port = 0;
        {
            // Port 0 lets the system choose a free port. The inner scope closes the probe so that
            // the remote can listen on that number.
            QTcpServer probe;
            probe.listen(QHostAddress::AnyIPv4, 0);
            port = probe.serverPort();
        }
        db.setSetting(
            QStringLiteral("control/remote"),
            QStringLiteral("{\"enabled\":true,\"port\":%1,\"pin\":\"%2\"}").arg(port).arg(QString::fromLatin1(kPin)));
        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.sceneState()->cutToRow(0);
        settleOnAir(timing);
        if (!w.findChild<ControlWindow *>()->remoteServer()->isListening()) {
            state.SkipWithError("the remote does not listen");
            return;
        }
        // The phones run on a thread of their own, as real ones are other
        // machines: their readings must not wait for the studio's GUI thread.
        QThread phones;
        phones.start();
        // Gives invokeMethod a receiver on the phones' thread, so the lambdas below run there.
        QObject phoneHost;
        phoneHost.moveToThread(&phones);
        std::vector<std::unique_ptr<Device>> devices;
        std::vector<std::unique_ptr<QTimer>> timers;
        stateMs.clear();
        QMetaObject::invokeMethod(
            &phoneHost,
            [&] {
                for (int i = 0; i < kDevices; ++i)
                    devices.push_back(std::make_unique<Device>(i, quint16(port), &stateMs));
                // A second loop, so every blocking connect is over before the first timer is
                // started.
                for (int i = 0; i < kDevices; ++i) {
                    Device *d = devices[size_t(i)].get();
                    auto poll = std::make_unique<QTimer>();
                    poll->setInterval(kStateMs);
                    QObject::connect(poll.get(), &QTimer::timeout, [d] { d->ask("/api/state", true); });
                    auto pictureTimer = std::make_unique<QTimer>();
                    pictureTimer->setInterval(kPictureMs);
                    QObject::connect(pictureTimer.get(), &QTimer::timeout, [d] {
                        // Both pictures go out back to back on the socket that also carries the
                        // state, so a state request queued behind them includes that wait in its
                        // latency.
                        d->ask("/api/picture/program", false);
                        d->ask("/api/picture/preview", false);
                    });
                    // Each phone at its own phase.
                    QTimer::singleShot(i * kStateMs / kDevices, poll.get(), qOverload<>(&QTimer::start));
                    // Phones start 400 / 20 = 20 ms apart: phone 3 starts its timer at 60 ms and
                    // first asks at about 460 ms.
                    QTimer::singleShot(i * kPictureMs / kDevices, pictureTimer.get(), qOverload<>(&QTimer::start));
                    timers.push_back(std::move(poll));
                    timers.push_back(std::move(pictureTimer));
                }
            },
            Qt::BlockingQueuedConnection);
        QFile::remove(timing); // only the ticks while the phones poll count
        QEventLoop loop;
        QTimer::singleShot(kRunMs, &loop, &QEventLoop::quit);
        loop.exec();
        QMetaObject::invokeMethod(
            &phoneHost,
            [&] {
                // Timers go first because their lambdas hold raw Device pointers. Timers and
                // sockets must both be destroyed on the thread they live on, hence this second
                // blocking call.
                timers.clear();
                pictures = 0;
                errors = 0;
                for (const auto &d : devices) {
                    pictures += d->pictures;
                    errors += d->errors;
                }
                devices.clear();
            },
            Qt::BlockingQueuedConnection);
        phones.quit();
        // A QThread must have finished before its destructor runs.
        phones.wait();
        // Read before the broadcast is stopped, so ticks during the shutdown stay out of the
        // figures.
        ticks = benchsupport::readTickTimings(timing);
        stopOnAir(w);
    }
    state.counters["state_answers"] = double(stateMs.size());
    state.counters["state_p50_ms"] = benchsupport::percentileOf(stateMs, 0.50);
    state.counters["state_p99_ms"] = benchsupport::percentileOf(stateMs, 0.99);
    state.counters["state_errors"] = errors;
    state.counters["pictures"] = pictures;
    state.counters["ticks"] = double(ticks.atMs.size());
    // At 30 fps ticks lie about 33 ms apart: a gap of 45 ms passes, while one skipped tick leaves
    // about 67 ms and counts as late.
    state.counters["late_ticks"] = benchsupport::gapsLongerThan(ticks.atMs, kLateTickMs);
    benchsupport::reportStageTimes(state, ticks);
}
BENCHMARK(BM_TwentyDevicesOnAir)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
