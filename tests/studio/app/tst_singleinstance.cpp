#include "studio/app/singleinstance.h"
#include "tests/support/residentmemory.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Leaves a socket file the way a crashed copy does: bound, then the
// process gone without removing it. Nobody listens on it.
bool leaveStaleSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

// Claims the folder; each later copy that asks it forward counts.
bool claimCounting(SingleInstance &holder, int *asked)
{
    if (!holder.claim())
        return false;
    holder.setBringForward([asked] {
        ++*asked;
        return true;
    });
    return true;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void nameDependsOnFolder();
    void secondCopyHandsOver();
    void endlessCallerIsCut();
    void holderWithoutWindowNamed_data();
    void holderWithoutWindowNamed();
    void endingHolderLeavesFolder();
    void startingHolderShowsItsWindowLater();
    void unusableSocketTold();
    void staleSocketTakenOver();
    void simultaneousStartsLeaveOneCopy();
    void sharedTempFolderNotTrusted();
    void runtimeFolderChecked_data();
    void runtimeFolderChecked();
};

void TestSingleInstance::nameDependsOnFolder()
{
    testsupport::TempDataDir dir;
    const QString a = dir.subdir("a");
    QCOMPARE(SingleInstance::serverName(a), SingleInstance::serverName(a + "/../a"));
    QVERIFY(SingleInstance::serverName(a) != SingleInstance::serverName(dir.subdir("b")));
}

void TestSingleInstance::secondCopyHandsOver()
{
    testsupport::TempDataDir dir;
    SingleInstance first(dir.path());
    int asked = 0;
    QVERIFY(claimCounting(first, &asked));
    // The second copy blocks while it talks, so it runs beside our loop.
    auto future = QtConcurrent::run([&] {
        SingleInstance second(dir.path());
        const bool claimed = second.claim();
        return std::make_pair(claimed, second.holder());
    });
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCOMPARE(future.result().first, false);
    QCOMPARE(asked, 1);
    QVERIFY(future.result().second.shown);
    QCOMPARE(future.result().second.pid, qint64(::getpid()));
    SingleInstance other(dir.subdir("other"));
    QVERIFY(other.claim());
}

void TestSingleInstance::endlessCallerIsCut()
{
    testsupport::TempDataDir dir;
    SingleInstance first(dir.path());
    int asked = 0;
    QVERIFY(claimCounting(first, &asked));
    const qint64 before = testsupport::residentKib();
    // A caller that never says its word and never stops: up to 256 MiB.
    constexpr qint64 kOffered = 256LL * 1024 * 1024;
    auto caller = QtConcurrent::run([name = SingleInstance::serverName(dir.path())] {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(3000))
            return qint64(-1);
        const QByteArray piece(64 * 1024, 'x');
        qint64 sent = 0;
        while (sent < kOffered && socket.state() == QLocalSocket::ConnectedState) {
            if (socket.write(piece) != piece.size())
                break;
            sent += piece.size();
            socket.waitForBytesWritten(1000);
        }
        return sent;
    });
    qint64 peak = before;
    while (!caller.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        peak = std::max(peak, testsupport::residentKib());
    }
    QVERIFY(caller.result() >= 0);
    QVERIFY2(caller.result() < kOffered, qPrintable(QString::number(caller.result())));
    QVERIFY2(peak - before < 300 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(peak - before)));
    QCOMPARE(asked, 0);
    // A real second copy is still heard.
    auto second = QtConcurrent::run([&] { return SingleInstance(dir.path()).claim(); });
    while (!second.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCOMPARE(second.result(), false);
    QCOMPARE(asked, 1);
}

void TestSingleInstance::holderWithoutWindowNamed_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("answers that it has no window") << true;
    QTest::newRow("does not answer") << false;
}

// A holder that cannot bring a window forward keeps the folder; the later
// copy learns which process it is and whether it answered.
void TestSingleInstance::holderWithoutWindowNamed()
{
    QFETCH(bool, answers);
    testsupport::TempDataDir dir;
    SingleInstance first(dir.path());
    QLocalServer mute; // listens and never reads, as a hung copy does
    if (answers) {
        QVERIFY(first.claim());
        first.setBringForward([] { return false; });
    } else {
        QVERIFY(mute.listen(SingleInstance::serverName(dir.path())));
    }
    auto future = QtConcurrent::run([&] {
        SingleInstance second(dir.path());
        second.setHolderWait(1500);
        const bool claimed = second.claim();
        return std::make_pair(claimed, second.holder());
    });
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCOMPARE(future.result().first, false);
    const SingleInstance::Holder holder = future.result().second;
    QCOMPARE(holder.pid, qint64(::getpid()));
    QCOMPARE(holder.answered, answers);
    QVERIFY(!holder.shown);
}

// A holder without a window that ends soon (its window closed, its jobs
// stopping) leaves the folder to the copy that waits for it.
void TestSingleInstance::endingHolderLeavesFolder()
{
    testsupport::TempDataDir dir;
    SingleInstance first(dir.path());
    QVERIFY(first.claim());
    first.setBringForward([] { return false; });
    QTimer::singleShot(1000, &first, [&first] { first.release(); });
    std::atomic<bool> claimed{false};
    auto future = QtConcurrent::run([&] {
        SingleInstance second(dir.path());
        claimed = second.claim();
        // Listening now: a third copy finds it.
        QLocalSocket probe;
        probe.connectToServer(SingleInstance::serverName(dir.path()));
        return probe.waitForConnected(2000);
    });
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QVERIFY(claimed);
    QVERIFY(future.result());
}

// A later copy during a slow start (the first copy's thread busy, no window
// yet) learns that the first one is starting, and that one's window comes
// forward once it can.
void TestSingleInstance::startingHolderShowsItsWindowLater()
{
    testsupport::TempDataDir dir;
    SingleInstance first(dir.path());
    QVERIFY(first.claim());
    auto future = QtConcurrent::run([&] {
        SingleInstance second(dir.path());
        second.setHolderWait(5000);
        const bool claimed = second.claim();
        return std::make_pair(claimed, second.holder());
    });
    future.waitForFinished(); // this thread runs no loop meanwhile, as a starting copy's does not
    QCOMPARE(future.result().first, false);
    const SingleInstance::Holder holder = future.result().second;
    QVERIFY(holder.answered);
    QVERIFY(holder.starting);
    QVERIFY(!holder.shown);
    int asked = 0;
    first.setBringForward([&asked] {
        ++asked;
        return true;
    });
    QTRY_COMPARE(asked, 1);
    QTest::qWait(100);
    QCOMPARE(asked, 1);
}

// A folder nobody holds whose socket cannot be made is told as such, not as a
// copy that does not answer.
void TestSingleInstance::unusableSocketTold()
{
    testsupport::TempDataDir dir;
    const QString name = SingleInstance::serverName(dir.path());
    QVERIFY(QDir().mkdir(name)); // a folder where the socket must go
    SingleInstance copy(dir.path());
    copy.setHolderWait(500);
    const bool claimed = copy.claim();
    QDir().rmdir(name);
    QVERIFY(!claimed);
    QVERIFY(copy.holder().unusable);
    QVERIFY(!copy.holder().answered);
    QCOMPARE(copy.holder().pid, qint64(0));
}

void TestSingleInstance::staleSocketTakenOver()
{
    testsupport::TempDataDir dir;
    const QString name = SingleInstance::serverName(dir.path());
    {
        // A listener that never answers stands in for a crashed copy's file.
        QLocalServer crashed;
        QVERIFY(crashed.listen(name));
        crashed.close();
    }
    SingleInstance copy(dir.path());
    QVERIFY(copy.claim());

    // A real socket file that nobody listens on any more.
    testsupport::TempDataDir other;
    const QString otherName = SingleInstance::serverName(other.path());
    const QString socketPath = otherName;
    QVERIFY(leaveStaleSocket(socketPath));
    QVERIFY(QFileInfo::exists(socketPath));
    SingleInstance afterCrash(other.path());
    QVERIFY(afterCrash.claim());
    QLocalSocket probe;
    probe.connectToServer(otherName);
    QVERIFY(probe.waitForConnected(2000));
}

void TestSingleInstance::simultaneousStartsLeaveOneCopy()
{
    // Copies started at the same moment must not both take the folder:
    // each would open and swap the same studio.
    constexpr int kCopies = 3;
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        testsupport::TempDataDir dir;
        std::atomic<int> first{0};
        // "leave" is its own semaphore: a quick copy taking a second token of
        // "go" would leave a slow one waiting for ever to start.
        QSemaphore ready, go, done, leave;
        QList<QThread *> threads;
        for (int i = 0; i < kCopies; ++i) {
            threads.append(QThread::create([&] {
                auto copy = std::make_unique<SingleInstance>(dir.path());
                // None of them runs a loop to answer: one look each.
                copy->setHolderWait(0);
                ready.release();
                go.acquire();
                if (copy->claim())
                    ++first;
                done.release();
                // Keep listening until every copy has looked.
                leave.acquire();
            }));
            threads.last()->start();
        }
        ready.acquire(kCopies);
        go.release(kCopies);
        done.acquire(kCopies);
        leave.release(kCopies);
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        QCOMPARE(first.load(), 1);
    }
}

void TestSingleInstance::sharedTempFolderNotTrusted()
{
    // Anyone can put a socket into the shared temporary folder; one there
    // under the studio's name must neither be talked to nor stop the start.
    testsupport::TempDataDir dir;
    const QString name = QFileInfo(SingleInstance::serverName(dir.path())).fileName();
    QVERIFY(SingleInstance::serverName(dir.path()) != QDir(QDir::tempPath()).filePath(name));
    QLocalServer squatter;
    QLocalServer::removeServer(name);
    QVERIFY(squatter.listen(name));
    QCOMPARE(squatter.fullServerName(), QDir(QDir::tempPath()).filePath(name));
    SingleInstance copy(dir.path());
    QVERIFY(copy.claim());
    QTest::qWait(50);
    QVERIFY(!squatter.hasPendingConnections());
}

void TestSingleInstance::runtimeFolderChecked_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("used");
    QTest::newRow("private") << "run" << 0700 << true;
    QTest::newRow("others may write") << "open" << 0777 << false;
    QTest::newRow("others may read") << "read" << 0755 << false;
    QTest::newRow("too long for a socket") << QString(90, 'r') << 0700 << false;
}

void TestSingleInstance::runtimeFolderChecked()
{
    QFETCH(QString, sub);
    QFETCH(int, mode);
    QFETCH(bool, used);
    testsupport::TempDataDir dir;
    const QString runtime = dir.subdir(sub);
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), mode_t(mode)) == 0);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString name = SingleInstance::serverName(dir.path());
    SingleInstance copy(dir.path());
    const bool claimed = copy.claim();
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
    QCOMPARE(QFileInfo(name).absolutePath() == runtime, used);
    QVERIFY(claimed);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
