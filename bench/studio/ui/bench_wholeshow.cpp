// A whole show's outputs at 1080p30: Program streamed at 6 Mbit/s to a local
// RTMP server and recorded at 15 Mbit/s, and two more scenes recorded on
// their own, each scene a different moving clip; then plain ffmpeg making the
// same four libx264 encodes from the same clips in real time on the same
// cores. Figures: both processes' cores, their ratio, pictures missing from
// every output and the engine's tick; and, since a busy machine starves both,
// the processor time of each encoded picture and that ratio too. The clips are
// BT.709 as HD cameras record (JORV_SHOW_BT601=1: BT.601, which the studio
// remixes for its BT.709 outputs, and ffmpeg then with colormatrix).
// JORV_SHOW_SECONDS sets the length (45 s unless given; 600 for the
// ten-minute run). Run it pinned: taskset -c 0-7.
#include "bench/studio/ui/studiowindowbench.h"
#include "bench/support/ticktimings.h"
#include "studio/app/database.h"
#include "studio/engine/convertedpictures.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/picturelosswatch.h"
#include "studio/engine/streamencoder.h"
#include "studio/model/sourcekind.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/mediafixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using namespace studiobench;

// Two benchmarks run one after the other on the same three generated clips, and the second divides
// the first's figures by its own. The studio run builds a real main window, goes on air, lets it
// settle, then takes the difference of running totals over a timed event loop. The ffmpeg run
// builds one command line with four outputs and follows its progress lines until it ends. Both
// count the pictures in the files afterwards with the same helper. The clips are made once per
// process, and two globals carry the studio's results across, so the order of registration
// matters.
constexpr int kFps = 30;
constexpr int kStreamKbps = 6000;
constexpr int kRecordKbps = 15000;
constexpr int kSettleMs = 3000;

// The studio's figures of this run, for the ratios.
double g_studioCores = 0;
// Stays 0 if the studio run was skipped or not selected; the ffmpeg run then leaves its ratio
// counters out.
double g_studioCpuPerPicture = 0;

int showSeconds()
{
    // An unset or unreadable variable gives 0, which takes the 45 s just as a negative value does.
    const int chosen = qEnvironmentVariableIntValue("JORV_SHOW_SECONDS");
    return chosen > 0 ? chosen : 45;
}

// Gives user plus system time as a running total, so callers subtract two readings. With
// RUSAGE_CHILDREN the kernel counts only children that have ended and been waited for.
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Processor seconds of a running child, from /proc (0 once it has ended).
double processSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The command name may itself hold spaces or parentheses, so the line is cut at the last
    // closing one and not split from its start.
    const QByteArray line = stat.readAll();
    // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th.
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13)
        return 0;
    // f[0] is field 3, so utime, field 14, is f[11] and stime is f[12]. They are in clock ticks:
    // 250 ticks at 100 a second are 2.5 s.
    return double(f[11].toLongLong() + f[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// What the kernel and the host took of this process's cores: its system time,
// page faults and preemptions, and the steal time of the cores it may run on
// (time the host gave the virtual machine's cores to others).
struct KernelShare
{
    double systemSeconds = 0;
    qint64 faults = 0;
    qint64 preempted = 0;
    double stealSeconds = 0;
};

// The figures are totals since the process or the machine started; LossSeries samples them and
// prints differences. If /proc/stat can't be opened the steal time stays 0 and the other figures
// are still filled in.
KernelShare kernelShare()
{
    KernelShare k;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    k.systemSeconds = double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) / 1e6;
    k.faults = u.ru_minflt + u.ru_majflt;
    k.preempted = u.ru_nivcsw;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Pid 0 means the calling thread. Under taskset this is the pinned set, so steal on cores the
    // run can't use isn't counted.
    sched_getaffinity(0, sizeof(allowed), &allowed);
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return k;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QByteArray &line : stat.readAll().split('\n')) {
        // cpuN user nice system idle iowait irq softirq steal ...
        const QList<QByteArray> f = line.simplified().split(' ');
        // The first line, plain cpu, sums the cores and its name has three characters, so the
        // length test drops it; cpu0 has four. Lines with fewer than nine fields carry no steal
        // column.
        if (f.size() < 9 || !f[0].startsWith("cpu") || f[0].size() < 4)
            continue;
        bool ok = false;
        const int cpu = f[0].mid(3).toInt(&ok);
        if (ok && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &allowed))
            k.stealSeconds += double(f[8].toLongLong()) / tick;
    }
    return k;
}

// Clip n of 5 s: its own colours, texture and direction, so that no two
// scenes show the same pictures; a tone for the sound.
QString makeClip(int n)
{
    // Only n is in the name, and a file already in the work folder is returned without being drawn
    // again. A failed encode gives an empty path, which Clips::ok() looks for.
    const QString path = workDir().filePath(QStringLiteral("clip%1.mp4").arg(n));
    if (QFile::exists(path))
        return path;
    testsupport::VideoSpec spec;
    spec.width = 1920;
    spec.height = 1080;
    spec.fps = kFps;
    spec.frames = 150;
    spec.bitRate = 8000000;
    spec.colours = qEnvironmentVariableIntValue("JORV_SHOW_BT601") ? testsupport::VideoSpec::Colours::Bt601
                                                                   : testsupport::VideoSpec::Colours::Bt709;
    spec.withTone = true;
    spec.toneHz = 440.0 * (n + 1);
    spec.painter = [n](int frame) {
        QImage img(1920, 1080, QImage::Format_RGB32);
        QPainter p(&img);
        // Even clips move right and odd ones left, at 8, 12 and 16 pixels a frame for n = 0, 1 and
        // 2.
        const int shift = (n % 2 ? -1 : 1) * frame * (8 + 4 * n);
        // C++ keeps the sign in a remainder, so 1920 is added before the second one: clip 1 at
        // frame 10 has shift -120 and starts its gradient at 1800.
        QLinearGradient g(QPointF((shift % 1920 + 1920) % 1920, 0), QPointF(1920, 1080));
        g.setColorAt(0, QColor::fromHsv((frame * 3 + 120 * n) % 360, 200, 220));
        g.setColorAt(1, QColor::fromHsv((frame * 3 + 120 * n + 180) % 360, 200, 120));
        p.fillRect(img.rect(), g);
        // The seed depends only on clip and frame, so each run draws the same rectangles, while
        // the next frame gets a different set. Unsigned arithmetic wraps, which the generator
        // below relies on.
        quint32 seed = 977u * quint32(n + 1) + quint32(frame);
        for (int i = 0; i < 400; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const int x = int(seed % 1900), y = int((seed >> 11) % 1060);
            p.fillRect(x, y, 20 + int(seed % 60), 10 + int((seed >> 5) % 40), QColor::fromRgb(seed | 0xff000000u));
        }
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 64));
        p.drawText(100 + 200 * n, 540, QStringLiteral("Clip %1 frame %2").arg(n).arg(frame));
        return img;
    };
    return testsupport::makeVideo(path, spec) ? path : QString();
}

// An RTMP server on loopback from the test command's configuration, on a
// port of its own; or the one the test command started.
class RtmpPeer
{
public:
    // A return before m_port is set leaves it 0, and address() then names a file in the work
    // folder instead of a server.
    RtmpPeer()
    {
        // A server from outside is used as it is; m_nginx is never started, so the destructor has
        // nothing to stop.
        if (const int given = qEnvironmentVariableIntValue("JORV_TEST_RTMP_PORT"); given > 0) {
            m_port = given;
            return;
        }
        if (!QFile::exists(QStringLiteral("/usr/lib/nginx/modules/ngx_rtmp_module.so")))
            return;
        QTcpServer probe;
        // No port is given, so the system picks a free one. The probe has to close before nginx
        // can bind the same number.
        probe.listen(QHostAddress::LocalHost);
        const int port = probe.serverPort();
        probe.close();
        const QString root = workDir().filePath(QStringLiteral("nginx"));
        QDir().mkpath(root);
        QFile conf(QDir(root).filePath(QStringLiteral("nginx.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return;
        conf.write(QStringLiteral("load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
                                  "worker_processes 1;\npid %1/nginx.pid;\nerror_log %1/error.log warn;\n"
                                  "events { worker_connections 256; }\n"
                                  "rtmp { server { listen 127.0.0.1:%2; chunk_size 4096;\n"
                                  "application live { live on; record off; allow publish 127.0.0.1; "
                                  "deny publish all; allow play 127.0.0.1; deny play all; } } }\n")
                       .arg(root)
                       .arg(port)
                       .toUtf8());
        conf.close();
        // With daemon off nginx stays in the foreground as the child of m_nginx; in the background
        // the started process would exit and the destructor couldn't stop the server.
        m_nginx.start(QStringLiteral("nginx"),
                      {QStringLiteral("-p"), root, QStringLiteral("-c"), conf.fileName(), QStringLiteral("-g"),
                       QStringLiteral("daemon off;")});
        if (!m_nginx.waitForStarted(3000))
            return;
        // A started process isn't yet listening, so the port is tried up to 50 times with 100 ms
        // between tries, and goes into m_port only after a connection succeeds.
        for (int i = 0; i < 50; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(port));
            if (s.waitForConnected(100)) {
                m_port = port;
                return;
            }
            QThread::msleep(100);
        }
    }
    ~RtmpPeer()
    {
        if (m_nginx.state() != QProcess::NotRunning) {
            m_nginx.terminate();
            m_nginx.waitForFinished(3000);
        }
    }
    // Where a stream of the name goes: the RTMP server, or a file beside the recordings.
    QString address(const QString &name) const
    {
        if (m_port > 0)
            return QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(m_port).arg(name);
        return workDir().filePath(name + QStringLiteral(".flv"));
    }

private:
    QProcess m_nginx;
    int m_port = 0;
};

// Pictures a file lacks against its rate: duration x rate less its video packets.
struct FileCount
{
    double seconds = 0;
    qint64 pictures = 0;
};
FileCount countPictures(const QString &path)
{
    const QJsonObject info =
        testsupport::probe(path,
                           {QStringLiteral("-count_packets"), QStringLiteral("-select_streams"), QStringLiteral("v:0")},
                           120000);
    // Values missing from the JSON read as empty and become 0, so a result without them gives 0 s
    // and 0 pictures.
    FileCount c;
    c.seconds = info.value("format").toObject().value("duration").toString().toDouble();
    const QJsonArray streams = info.value("streams").toArray();
    if (!streams.isEmpty())
        c.pictures = streams.first().toObject().value("nb_read_packets").toString().toLongLong();
    return c;
}

// Returns the sum over the files and puts the lowest picture rate in fpsLow, which stays at 1e9
// for an empty list.
qint64 missingIn(const QStringList &files, double *fpsLow)
{
    qint64 missing = 0;
    *fpsLow = 1e9;
    for (const QString &f : files) {
        const FileCount c = countPictures(f);
        const double fps = c.seconds > 0 ? double(c.pictures) / c.seconds : 0;
        *fpsLow = std::min(*fpsLow, fps);
        // A 45.00 s file should hold 1350 pictures, so 1347 count as 3 missing. The floor at 0
        // keeps a file with a picture too many from hiding another's loss.
        missing += std::max<qint64>(0, qRound64(c.seconds * kFps) - c.pictures);
        std::printf("  %s: %lld pictures in %.2f s (%.2f a second)\n", qPrintable(QFileInfo(f).fileName()),
                    static_cast<long long>(c.pictures), c.seconds, fps);
    }
    return missing;
}

// Processor seconds of this process's threads by their name, and by their
// nice value (most threads carry the program's name), to say where the time
// goes and at which share.
struct ThreadSeconds
{
    std::map<QString, double> byName;
    std::map<QString, double> byNice;
};
// Reads one stat file for each thread the process has now; threads that have ended are no longer
// in the totals.
ThreadSeconds threadSeconds()
{
    ThreadSeconds out;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = f.readAll();
        const int open = int(line.indexOf('(')), close = int(line.lastIndexOf(')'));
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 13)
            continue;
        QString name = QString::fromUtf8(line.mid(open + 1, close - open - 1));
        // Trailing digits are cut so that numbered threads add up under one name: worker1 and
        // worker12 both become worker.
        while (!name.isEmpty() && name.back().isDigit())
            name.chop(1);
        const double seconds = (fields[11].toDouble() + fields[12].toDouble()) / tick;
        out.byName[name] += seconds;
        // Index 16 is field 19, the nice value. It becomes a text key so that both maps can go
        // through printCores.
        if (fields.size() > 16)
            out.byNice[QString::number(fields[16].toInt())] += seconds;
    }
    return out;
}

// Turns two snapshots into cores used between them: 12.0 s before and 34.5 s after, over 45 s, are
// 0.5 cores. A name absent from the first snapshot counts from 0.
void printCores(const char *title, const std::map<QString, double> &before, const std::map<QString, double> &after,
                double seconds)
{
    std::vector<std::pair<double, QString>> rows;
    for (const auto &[name, s] : after) {
        const auto it = before.find(name);
        rows.emplace_back((s - (it == before.end() ? 0.0 : it->second)) / seconds, name);
    }
    std::sort(rows.rbegin(), rows.rend());
    std::printf("%s:", title);
    // Rows under 0.005 cores are left out, and with them a negative difference left by threads
    // that ended in between.
    for (const auto &[cores, name] : rows)
        if (cores >= 0.005)
            std::printf(" %s %.3f;", qPrintable(name), cores);
    std::printf("\n");
}

void printThreadCores(const ThreadSeconds &before, const ThreadSeconds &after, double seconds)
{
    printCores("studio threads (cores)", before.byName, after.byName, seconds);
    printCores("studio threads by nice value (cores)", before.byNice, after.byNice, seconds);
}

// Pictures each output lost, the process's cores and its processor time a
// picture, sampled every second and printed by windows of ten seconds.
class LossSeries
{
public:
    // The encoders are borrowed and must live as long as the timer can fire. The sample taken here
    // is row 0, so a row's index is its age in seconds while the event loop delivers the timer on
    // time.
    explicit LossSeries(const QList<StreamEncoder *> &encoders)
        : m_encoders(encoders)
    {
        m_timer.setInterval(1000);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
        sample();
        m_timer.start();
    }
    void print() const
    {
        constexpr int kWindow = 10;
        int windowsWithLoss = 0;
        // Neighbouring windows share a row, so no second is lost between them: 46 rows give 0-10,
        // 10-20, 20-30, 30-40 and the shorter 40-45.
        for (size_t from = 0; from + 1 < m_rows.size(); from += kWindow) {
            const size_t to = std::min(from + kWindow, m_rows.size() - 1);
            const Row &a = m_rows[from], &b = m_rows[to];
            qint64 sum = 0;
            QStringList each;
            for (size_t e = 0; e < a.dropped.size(); ++e) {
                sum += b.dropped[e] - a.dropped[e];
                each << QString::number(b.dropped[e] - a.dropped[e]);
            }
            windowsWithLoss += sum > 0;
            const qint64 encoded = b.encoded - a.encoded;
            const double span = double(to - from);
            // 60 s of processor time over 10 s are 6.00 cores, and over 1200 pictures 50.0 ms
            // each; a window with nothing encoded prints 0.0.
            std::printf("  %zu-%zu s: lost %s, %.2f cores, %.1f ms a picture; system %.2f cores, %.1fk faults, "
                        "%.1fk preempted a second, steal %.2f cores\n",
                        from, to, qPrintable(each.join(QLatin1Char('/'))), (b.cpu - a.cpu) / span,
                        encoded > 0 ? (b.cpu - a.cpu) * 1000.0 / double(encoded) : 0.0,
                        (b.kernel.systemSeconds - a.kernel.systemSeconds) / span,
                        double(b.kernel.faults - a.kernel.faults) / span / 1000.0,
                        double(b.kernel.preempted - a.kernel.preempted) / span / 1000.0,
                        (b.kernel.stealSeconds - a.kernel.stealSeconds) / span);
        }
        // Rounds the number of intervals up to whole windows, matching the loop: (46 + 10 - 2) /
        // 10 = 5, and a single row gives 0.
        std::printf("studio: %d of %zu ten-second windows lost pictures\n", windowsWithLoss,
                    (m_rows.size() + kWindow - 2) / kWindow);
    }

private:
    // Running totals at one moment. dropped has one entry per encoder in the order of m_encoders,
    // so two rows can be compared by index.
    struct Row
    {
        double cpu = 0;
        KernelShare kernel;
        qint64 encoded = 0;
        std::vector<qint64> dropped;
    };
    void sample()
    {
        Row r;
        r.cpu = cpuSeconds(RUSAGE_SELF);
        r.kernel = kernelShare();
        for (StreamEncoder *e : m_encoders) {
            const StreamEncoder::Stats stats = e->stats();
            r.dropped.push_back(stats.dropped);
            r.encoded += stats.frames;
        }
        m_rows.push_back(std::move(r));
    }
    QList<StreamEncoder *> m_encoders;
    QTimer m_timer;
    std::vector<Row> m_rows;
};

struct Clips
{
    QStringList paths;
    bool ok() const { return paths.size() == 3 && !paths.contains(QString()); }
};

const Clips &clips()
{
    // Made on the first call and kept for the process, so both benchmarks read the same files; a
    // failure is kept too and both are skipped.
    static const Clips made = [] {
        Clips c;
        for (int i = 0; i < 3; ++i)
            c.paths << makeClip(i);
        return c;
    }();
    return made;
}

// Studio: Program (scene 1) streamed and recorded, scenes 2 and 3 recorded on their own.
void BM_WholeShowStudio(benchmark::State &state)
{
    if (!clips().ok()) {
        state.SkipWithError("no clips");
        return;
    }
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    const int seconds = showSeconds();
    RtmpPeer rtmp;
    double cores = 0;
    qint64 lost = 0;
    qint64 missing = 0;
    double fpsLow = 0;
    qint64 conversions = 0;
    double cpuPerPicture = 0;
    for (auto _ : state) {
        QFile::remove(timing);
        Database db;
        db.open(workDir().filePath(QStringLiteral("show")), nullptr);
        for (int i = 0; i < 3; ++i) {
            const qint64 id = db.addScene(QStringLiteral("Cam %1").arg(i + 1));
            Source clip = layer(int(SourceKind::VideoFile), QRectF(0, 0, 1, 1), clips().paths[i]);
            clip.visible = true;
            db.addSource(id, clip);
        }
        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.sceneState()->selectRow(0);
        w.sceneState()->cutToRow(0);
        w.sceneState()->selectRow(1);
        const QString folder = workDir().filePath(QStringLiteral("studio-out"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        w.onAir()->configureTestBroadcast({rtmp.address(QStringLiteral("studio"))}, 1080, kFps, kStreamKbps);
        w.recordings()->configureTestRecording({QStringLiteral("program"), QStringLiteral("scene:1"),
                                                QStringLiteral("scene:2")},
                                               folder, QStringLiteral("mp4"), 1080, kRecordKbps);
        w.onAir()->goLive();
        w.recordings()->startRecording();
        settleOnAir(timing);
        QElapsedTimer settle;
        settle.start();
        // Events are processed while waiting, because a plain sleep would stop the window and
        // whatever else runs on this thread.
        while (settle.elapsed() < kSettleMs - 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Removed again so that the ticks of starting up don't enter the tick figures.
        QFile::remove(timing);
        const double cpu0 = cpuSeconds(RUSAGE_SELF);
        const qint64 conversions0 = ConvertedPictures::shared().conversions();
        qint64 encoded0 = 0;
        for (StreamEncoder *e : w.findChildren<StreamEncoder *>())
            encoded0 += e->stats().frames;
        const ThreadSeconds threads0 = threadSeconds();
        const qint64 replayOverflowed0 = w.engine()->programReplayStore().overflowed();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        LossSeries series(w.findChildren<StreamEncoder *>());
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        // Read before the printing below, so that the work of reporting stays out of it.
        const double cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
        printThreadCores(threads0, threadSeconds(), double(wall.elapsed()) / 1000.0);
        series.print();
        cores = cpu / (double(wall.elapsed()) / 1000.0);
        // Starting from the negative baseline leaves only the pictures of the timed part: four
        // outputs at 30 a second for 45 s would be 5400.
        qint64 encoded = -encoded0;
        for (StreamEncoder *e : w.findChildren<StreamEncoder *>())
            encoded += e->stats().frames;
        conversions = ConvertedPictures::shared().conversions() - conversions0;
        cpuPerPicture = encoded > 0 ? cpu * 1000.0 / double(encoded) : 0;
        std::printf("studio: %lld pictures encoded, %lld conversions, %.1f ms of processor per picture\n",
                    static_cast<long long>(encoded), static_cast<long long>(conversions), cpuPerPicture);
        std::printf("studio: the replay store dropped %lld pictures (its queue full)\n",
                    static_cast<long long>(w.engine()->programReplayStore().overflowed() - replayOverflowed0));
        // The file list and the encoder names are read before stopOnAir, while the outputs still
        // run; the files' pictures are counted only after it.
        const QStringList files = w.recordings()->recordingFiles();
        QStringList used;
        for (StreamEncoder *e : w.findChildren<StreamEncoder *>())
            if (e->state() != StreamEncoder::Idle)
                used << e->encoderName();
        stopOnAir(w);
        for (const OutputLoss &o : outputLosses()) {
            lost += o.lost;
            if (o.lost > 0)
                std::printf("  %s lost %lld pictures\n", qPrintable(o.name), static_cast<long long>(o.lost));
        }
        std::printf("studio: %d s, encoders %s\n", seconds, qPrintable(used.join(QLatin1Char(' '))));
        missing = missingIn(files, &fpsLow);
    }
    const benchsupport::TickTimings ticks = benchsupport::readTickTimings(timing);
    benchsupport::reportStageTimes(state, ticks);
    state.counters["cores"] = cores;
    state.counters["cpu_ms_per_picture"] = cpuPerPicture;
    state.counters["conversions"] = double(conversions);
    state.counters["lost"] = double(lost);
    state.counters["missing_in_files"] = double(missing);
    state.counters["lowest_file_fps"] = fpsLow;
    // Three picture lengths without a tick, 1000 / 30 * 3 = 100 ms, count as a resync.
    state.counters["resyncs"] = benchsupport::gapsLongerThan(ticks.atMs, 1000.0 / kFps * 3);
    std::printf("studio: %.2f cores, %lld lost, %lld missing in the files, tick p99 %.1f ms\n", cores,
                static_cast<long long>(lost), static_cast<long long>(missing),
                benchsupport::percentileOf(ticks.wholeMs, 0.99));
    std::fflush(stdout);
    g_studioCores = cores;
    g_studioCpuPerPicture = cpuPerPicture;
}

// The same four encodes by one ffmpeg reading the three clips in real time.
void BM_WholeShowFfmpeg(benchmark::State &state)
{
    if (!clips().ok()) {
        state.SkipWithError("no clips");
        return;
    }
    const QString ffmpeg = testsupport::findProgram(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        state.SkipWithError("no ffmpeg");
        return;
    }
    const int seconds = showSeconds();
    RtmpPeer rtmp;
    double cores = 0;
    qint64 missing = 0;
    double fpsLow = 0;
    double speed = 0;
    double cpuPerPicture = 0;
    const int threads = QThread::idealThreadCount();
    for (auto _ : state) {
        const QString folder = workDir().filePath(QStringLiteral("ffmpeg-out"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-loglevel"),
                         QStringLiteral("error")};
        // ffmpeg applies options to the file that follows, so these are repeated for each clip:
        // -re reads at the clip's own rate and -stream_loop -1 repeats its 5 s without end,
        // leaving -t to stop the output.
        for (const QString &clip : clips().paths)
            args << QStringLiteral("-re") << QStringLiteral("-stream_loop") << QStringLiteral("-1")
                 << QStringLiteral("-i") << clip;
        const bool bt601 = qEnvironmentVariableIntValue("JORV_SHOW_BT601") != 0;
        // Appends one output to args. The options hold only for the output named next, so the
        // target must come last and each encode needs a call of its own.
        const auto encode = [&](int input, int kbps, const QStringList &to) {
            const QString rate = QStringLiteral("%1k").arg(kbps);
            // With 45 s chosen, -t is 48. The buffer equals one second at the target rate, and -g
            // 60 puts a key frame at least every 2 s.
            args << QStringLiteral("-map") << QStringLiteral("%1:v").arg(input) << QStringLiteral("-map")
                 << QStringLiteral("%1:a").arg(input) << QStringLiteral("-t") << QString::number(seconds + 3)
                 << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
                 << QStringLiteral("veryfast") << QStringLiteral("-x264-params")
                 << QStringLiteral("nal-hrd=cbr:force-cfr=1:scenecut=0") << QStringLiteral("-b:v") << rate
                 << QStringLiteral("-maxrate") << rate << QStringLiteral("-bufsize") << rate << QStringLiteral("-g")
                 << QString::number(2 * kFps) << QStringLiteral("-bf") << QStringLiteral("0")
                 << QStringLiteral("-threads") << QString::number(threads) << QStringLiteral("-pix_fmt")
                 << QStringLiteral("yuv420p");
            // BT.601 films become BT.709 outputs, as the studio makes them.
            if (bt601)
                args << QStringLiteral("-vf") << QStringLiteral("colormatrix=bt601:bt709")
                     << QStringLiteral("-colorspace") << QStringLiteral("bt709") << QStringLiteral("-color_primaries")
                     << QStringLiteral("bt709") << QStringLiteral("-color_trc") << QStringLiteral("bt709");
            args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
                 << QStringLiteral("160k") << to;
        };
        const QString stream = rtmp.address(QStringLiteral("peer"));
        // The container is named because an RTMP address has no file extension to choose it by; it
        // suits the .flv file as well.
        encode(0, kStreamKbps, {QStringLiteral("-f"), QStringLiteral("flv"), stream});
        const QStringList files{QDir(folder).filePath(QStringLiteral("program.mp4")),
                                QDir(folder).filePath(QStringLiteral("cam2.mp4")),
                                QDir(folder).filePath(QStringLiteral("cam3.mp4"))};
        encode(0, kRecordKbps, {files[0]});
        encode(1, kRecordKbps, {files[1]});
        encode(2, kRecordKbps, {files[2]});
        // An nginx started by RtmpPeer is a child too, but it still runs at the second reading and
        // so isn't in the difference.
        const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
        QElapsedTimer wall;
        wall.start();
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(ffmpeg,
                QStringList{QStringLiteral("-progress"), QStringLiteral("pipe:1"), QStringLiteral("-stats_period"),
                            QStringLiteral("1")}
                    + args);
        // ffmpeg's speed over time, from its progress lines: the output time
        // it has reached against the time taken, by windows of ten seconds.
        std::vector<std::pair<double, double>> progress; // wall s, output s
        std::vector<double> progressCpu;                 // ffmpeg's processor seconds at each of them
        const auto readProgress = [&] {
            // A line that has arrived only in part stays in the buffer for the next call.
            while (p.canReadLine()) {
                const QByteArray line = p.readLine().trimmed();
                if (line.startsWith("out_time_us=")) {
                    // The prefix is 12 characters long and the value is in microseconds: 1500000
                    // is 1.5 s. Both vectors grow together so that one index serves both.
                    progress.emplace_back(double(wall.elapsed()) / 1000.0, line.mid(12).toDouble() / 1e6);
                    progressCpu.push_back(processSeconds(p.processId()));
                }
            }
        };
        // A busy machine slows ffmpeg below real time; it is given three times the length.
        while (p.state() != QProcess::NotRunning && wall.elapsed() < (3 * seconds + 60) * 1000) {
            // Waits 500 ms at most, so that the time limit is checked even when ffmpeg is silent:
            // 3 * 45 + 60 = 195 s at the default length.
            p.waitForReadyRead(500);
            readProgress();
        }
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            state.SkipWithError("ffmpeg did not end");
            return;
        }
        readProgress();
        double slowest = 1e9;
        // i and j mark one window: the inner loop moves j to the first entry at least 10 s after
        // i, and the next window begins there. A rest shorter than 10 s is dropped.
        for (size_t i = 0, j = 0; i < progress.size(); i = j) {
            for (j = i + 1; j < progress.size() && progress[j].first - progress[i].first < 10.0; ++j) {
            }
            if (j >= progress.size())
                break;
            const double s = (progress[j].second - progress[i].second) / (progress[j].first - progress[i].first);
            slowest = std::min(slowest, s);
            const double used = (progressCpu[j] - progressCpu[i]) / (progress[j].first - progress[i].first);
            // Four outputs at 30 a second and speed s give 120 * s pictures a second, so 6 cores
            // at 1.00x are 50.0 ms each.
            std::printf("  ffmpeg at %.0f-%.0f s: %.2fx real time, %.2f cores, %.1f ms a picture\n", progress[i].first,
                        progress[j].first, s, used, s > 0 ? used * 1000.0 / (4.0 * kFps * s) : 0.0);
        }
        if (slowest < 1e9)
            std::printf("ffmpeg: slowest ten seconds %.2fx real time\n", slowest);
        // ffmpeg has ended and been waited for, so its whole time is now in the children's total;
        // the files are counted later and that work stays out.
        const double cpu = cpuSeconds(RUSAGE_CHILDREN) - cpu0;
        const double took = double(wall.elapsed()) / 1000.0;
        cores = cpu / took;
        speed = (seconds + 3) / took;
        std::printf("ffmpeg: %d s, exit %d, %.2fx real time\n", seconds, p.exitCode(), speed);
        missing = missingIn(files, &fpsLow);
        // The stream has as many pictures as the Program file.
        qint64 pictures = countPictures(files[0]).pictures;
        // With program.mp4 already counted once for the stream, this makes four outputs from three
        // files: 4 * 1440 = 5760 for 48 s.
        for (const QString &f : files)
            pictures += countPictures(f).pictures;
        cpuPerPicture = pictures > 0 ? cpu * 1000.0 / double(pictures) : 0;
    }
    state.counters["cores"] = cores;
    state.counters["speed"] = speed;
    state.counters["cpu_ms_per_picture"] = cpuPerPicture;
    state.counters["missing_in_files"] = double(missing);
    state.counters["lowest_file_fps"] = fpsLow;
    // Above 1 the studio spends more processor time on a picture than ffmpeg does.
    if (g_studioCpuPerPicture > 0 && cpuPerPicture > 0)
        state.counters["ratio_per_picture"] = g_studioCpuPerPicture / cpuPerPicture;
    const double studio = g_studioCores;
    if (studio > 0) {
        state.counters["studio_cores"] = studio;
        state.counters["ratio"] = studio / cores;
    }
    std::printf("ffmpeg: %.2f cores, %lld missing in the files, %.1f ms of processor per picture; studio / ffmpeg "
                "= %.2f (cores), %.2f (per picture)\n",
                cores, static_cast<long long>(missing), cpuPerPicture, studio > 0 ? studio / cores : 0.0,
                cpuPerPicture > 0 ? g_studioCpuPerPicture / cpuPerPicture : 0.0);
    std::fflush(stdout);
}

} // namespace

// In this order: the ratio is printed with the peer.
BENCHMARK(BM_WholeShowStudio)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WholeShowFfmpeg)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
