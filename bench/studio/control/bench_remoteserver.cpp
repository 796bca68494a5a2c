// The web remote's server under wrk (64 connections, 10 s) on the manifest
// and on the state of a studio with 40 scenes and 16 channels (with the
// PIN), beside nginx with one worker serving files of the same bytes:
// requests a second, p50 and p99 latency, and the server's share of
// nginx's rate.
#include "bench/support/benchsupport.h"
#include "studio/control/remoteserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSceneCount = 40;
constexpr int kChannels = 16;
const QString kPin = QStringLiteral("482913");

QJsonObject studioState()
{
    QJsonArray scenes;
    for (int i = 0; i < kSceneCount; ++i)
        scenes.append(QStringLiteral("Scene %1 camera and lower third").arg(i + 1));
    QJsonArray channels;
    for (int i = 0; i < kChannels; ++i)
        channels.append(QJsonObject{{"key", QStringLiteral("input%1").arg(i)},
                                    {"name", QStringLiteral("Microphone %1").arg(i + 1)},
                                    {"db", -6.0 + i * 0.25},
                                    {"muted", i % 5 == 0},
                                    {"level", 0.125 + i * 0.01}});
    QJsonArray keys;
    for (int i = 0; i < 30; ++i)
        keys.append(QJsonObject{{"id", QStringLiteral("key%1").arg(i)},
                                {"label", QStringLiteral("Command %1").arg(i)},
                                {"group", QStringLiteral("Programme")},
                                {"enabled", true}});
    return {{"app", "JORV Tremola"},  {"live", true},
            {"liveTime", "00:12:31"}, {"recording", false},
            {"output", true},         {"scenes", scenes},
            {"program", 3},           {"preview", 4},
            {"transitioning", false}, {"tbar", 0},
            {"tbarEnabled", true},    {"channels", channels},
            {"keys", keys},           {"on", QJsonObject{{"ticker", false}, {"title", true}}}};
}

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct Figures
{
    double rps = 0;
    double p50 = 0;
    double p99 = 0;
};

double milliseconds(const QString &value, const QString &unit)
{
    const double v = value.toDouble();
    return unit == QLatin1String("us") ? v / 1000 : unit == QLatin1String("s") ? v * 1000 : v;
}

// Runs wrk while this thread's event loop keeps serving.
Figures runWrk(const QString &url, const QStringList &headers)
{
    QProcess wrk;
    QStringList args{QStringLiteral("-t2"), QStringLiteral("-c64"), QStringLiteral("-d10s"),
                     QStringLiteral("--latency")};
    for (const QString &h : headers)
        args << QStringLiteral("-H") << h;
    args << url;
    QEventLoop loop;
    QObject::connect(&wrk, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&wrk, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    wrk.start(QStringLiteral("wrk"), args);
    loop.exec();
    const QString out = QString::fromUtf8(wrk.readAllStandardOutput());
    Figures f;
    const QRegularExpressionMatch rps = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)")).match(out);
    f.rps = rps.captured(1).toDouble();
    const auto percentile = [&out](const char *p) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\\s%1%\\s+([0-9.]+)(us|ms|s)").arg(QLatin1String(p))).match(out);
        return milliseconds(m.captured(1), m.captured(2));
    };
    f.p50 = percentile("50");
    f.p99 = percentile("99");
    if (!out.contains(QLatin1String("Non-2xx")) && f.rps > 0)
        return f;
    qWarning().noquote() << "wrk:" << out << wrk.readAllStandardError();
    return f;
}

// nginx with one worker serving the bytes under their names.
class Nginx
{
public:
    explicit Nginx(const QHash<QString, QByteArray> &files)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("www"));
        // Its worker drops to another user, who must reach the files.
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(m_dir.path(), open);
        QFile::setPermissions(m_dir.filePath(QStringLiteral("www")), open);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile f(m_dir.filePath(QStringLiteral("www/") + it.key()));
            f.open(QIODevice::WriteOnly);
            f.write(it.value());
        }
        m_port = freePort();
        QFile conf(m_dir.filePath(QStringLiteral("nginx.conf")));
        conf.open(QIODevice::WriteOnly);
        conf.write(
            QStringLiteral("worker_processes 1;\npid %1/nginx.pid;\nerror_log %1/error.log warn;\n"
                           "events { worker_connections 1024; }\n"
                           "http { access_log off; default_type application/json;\n"
                           "  server { listen 127.0.0.1:%2; root %1/www; add_header Cache-Control no-store; }\n}\n")
                .arg(m_dir.path())
                .arg(m_port)
                .toUtf8());
        conf.close();
        m_process.start(QStringLiteral("nginx"),
                        {QStringLiteral("-p"), m_dir.path(), QStringLiteral("-c"), conf.fileName(),
                         QStringLiteral("-g"), QStringLiteral("daemon off;")});
        for (int i = 0; i < 50; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            if (probe.waitForConnected(100))
                break;
            QThread::msleep(100);
        }
    }
    ~Nginx()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    QString url(const QString &name) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(name); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

void compare(benchmark::State &state, const QString &path, const QStringList &headers)
{
    RemoteServer server;
    server.setPin(kPin);
    server.stateProvider = [] { return studioState(); };
    server.listen(freePort());
    const QByteArray manifest =
        "{\"name\":\"JORV Remote\",\"short_name\":\"JORV\",\"display\":\"standalone\",\"orientation\":\"any\","
        "\"background_color\":\"#0d0d0f\",\"theme_color\":\"#0d0d0f\",\"start_url\":\"/\"}";
    Nginx nginx({{QStringLiteral("manifest.json"), manifest},
                 {QStringLiteral("state.json"), QJsonDocument(studioState()).toJson(QJsonDocument::Compact)}});
    Figures ours;
    Figures theirs;
    for (auto _ : state) {
        ours = runWrk(QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(path), headers);
        theirs = runWrk(nginx.url(path == QLatin1String("/api/state") ? QStringLiteral("state.json")
                                                                      : QStringLiteral("manifest.json")),
                        {});
    }
    state.counters["rps"] = ours.rps;
    state.counters["p50_ms"] = ours.p50;
    state.counters["p99_ms"] = ours.p99;
    state.counters["nginx_rps"] = theirs.rps;
    state.counters["nginx_p50_ms"] = theirs.p50;
    state.counters["nginx_p99_ms"] = theirs.p99;
    state.counters["ratio"] = theirs.rps > 0 ? ours.rps / theirs.rps : 0;
}

void BM_RemoteManifest(benchmark::State &state)
{
    compare(state, QStringLiteral("/manifest.json"), {});
}

void BM_RemoteState(benchmark::State &state)
{
    compare(state, QStringLiteral("/api/state"), {QStringLiteral("x-jorv-pin: %1").arg(kPin)});
}

} // namespace

BENCHMARK(BM_RemoteManifest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoteState)->Iterations(1)->Unit(benchmark::kMillisecond);
