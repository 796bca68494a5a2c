// The guest server on a closed studio network: only loopback, or an address
// with no route out. Its check of how guests reach the studio finds no
// router and no STUN server and says so; meanwhile it writes nothing to
// standard error and keeps well under a core, as it must once the kernel has
// refused its first datagram and the socket is unbound.
#include "studio/guests/pelmo.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/support/loadbound.h"
#include "tests/support/privatenetwork.h"
#include "tests/support/processcpu.h"
#include "tests/support/tempdatadir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

QString g_network = QStringLiteral("not set up");

constexpr char kServeVariable[] = "JORV_TEST_SERVE_GUESTS";
// The check asks a router (2.5 s) and STUN servers (2.5 s) at most.
constexpr int kCheckMs = 30000;
constexpr double kMostOfACore = 0.05;
constexpr qint64 kLeastMeasuredMs = 4000;

// The child's side: the guest server with the links folder named, started
// on every address as the studio starts it, until its parent closes stdin.
int serveGuests(const QString &folder)
{
    Pelmo::setFolder(folder);
    QString why;
    if (!Pelmo::start(&why)) {
        std::printf("failed %s\n", qPrintable(why));
        return 1;
    }
    std::printf("started\n");
    std::fflush(stdout);
    const bool checked = Pelmo::waitForNetwork(kCheckMs * 8);
    std::printf("checked %d %s\n", checked ? Pelmo::networkStatus().state : 0,
                qPrintable(Pelmo::networkStatus().message));
    std::fflush(stdout);
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    Pelmo::stop();
    return 0;
}

} // namespace

class TestClosedNetwork : public QObject
{
    Q_OBJECT

private slots:
    void checkIsQuiet_data();
    void checkIsQuiet();
};

void TestClosedNetwork::checkIsQuiet_data()
{
    QTest::addColumn<QStringList>("setUp");
    QTest::addColumn<QStringList>("tearDown");
    QTest::newRow("loopback only") << QStringList() << QStringList();
    QTest::newRow("an address, no route")
        << QStringList{QStringLiteral("ip link add jorvq0 type veth peer name jorvq1"),
                       QStringLiteral("ip addr add 192.0.2.10/24 dev jorvq0"), QStringLiteral("ip link set jorvq1 up"),
                       QStringLiteral("ip link set jorvq0 up")}
        << QStringList{QStringLiteral("ip link del jorvq0")};
}

void TestClosedNetwork::checkIsQuiet()
{
    if (!g_network.isEmpty())
        QSKIP(qPrintable(g_network));
    QFETCH(QStringList, setUp);
    QFETCH(QStringList, tearDown);
    const auto run = [](const QStringList &commands) {
        for (const QString &command : commands)
            if (std::system(command.toLocal8Bit().constData()) != 0)
                return false;
        return true;
    };
    const auto undo = qScopeGuard([&] { run(tearDown); });
    QVERIFY(run(setUp));

    testsupport::TempDataDir home;
    const QString folder = home.filePath(QStringLiteral("pelmo"));
    guestpeers::writeLinks(folder, QJsonObject{{QStringLiteral("port"), int(guestpeers::freePort())}});
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kServeVariable), folder);
    env.remove(QStringLiteral("JORV_PELMO_BIND"));
    env.remove(QStringLiteral("JORV_TEST_SSDP"));
    env.remove(QStringLiteral("JORV_TEST_STUN"));
    env.insert(QStringLiteral("HOME"), home.path());
    server.setProcessEnvironment(env);
    server.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(server.waitForStarted());
    auto stopServer = qScopeGuard([&server] {
        server.closeWriteChannel();
        if (!server.waitForFinished(30000))
            server.kill();
        server.waitForFinished();
    });

    QByteArray out;
    const auto untilLine = [&](const QByteArray &word, int ms) {
        QDeadlineTimer deadline(ms);
        while (!out.contains(word) && !deadline.hasExpired() && server.state() == QProcess::Running) {
            server.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 200)));
            out += server.readAllStandardOutput();
        }
        return out.contains(word);
    };
    QVERIFY2(untilLine("started", testsupport::boundUnderLoad(kCheckMs)), out.constData());
    const double cpuBefore = testsupport::cpuSecondsOf(server.processId());
    QElapsedTimer wall;
    wall.start();
    QVERIFY2(untilLine("checked", testsupport::boundUnderLoad(kCheckMs)), out.constData());
    // Measured over a few seconds at least: the check may end at once on a network that refuses every send.
    if (const qint64 rest = kLeastMeasuredMs - wall.elapsed(); rest > 0)
        QThread::msleep(rest);
    const double cpu = testsupport::cpuSecondsOf(server.processId()) - cpuBefore;
    const double seconds = double(wall.elapsed()) / 1000.0;
    QVERIFY(cpuBefore >= 0 && cpu >= 0);
    // The guest window says the studio is not on the internet.
    QVERIFY2(out.contains("checked 3 no internet connection was found"), out.constData());
    QVERIFY2(cpu <= kMostOfACore * seconds,
             qPrintable(QStringLiteral("%1 s of the processor in the check's %2 s").arg(cpu).arg(seconds)));
    stopServer.dismiss();
    server.closeWriteChannel();
    QVERIFY(server.waitForFinished(testsupport::boundUnderLoad(30000)));
    const QByteArray err = server.readAllStandardError();
    QVERIFY2(err.isEmpty(), err.left(2000).constData());
    QCOMPARE(server.exitCode(), 0);
}

int main(int argc, char **argv)
{
    if (const QString folder = qEnvironmentVariable(kServeVariable); !folder.isEmpty()) {
        QCoreApplication app(argc, argv);
        return serveGuests(folder);
    }
    // Before any thread: the guest server started later is in the same namespace.
    g_network = testsupport::enterPrivateNetwork();
    QCoreApplication app(argc, argv);
    TestClosedNetwork test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_closednetwork.moc"
