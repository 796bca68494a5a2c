// Reads of outside data with an end: a peer that never stops sending, a
// process that never stops writing, and the entries of a folder that are not
// plain files (a link to /dev/zero, a FIFO, a link out of the folder), with
// this process's resident memory read while they run.
#include "common/boundedread.h"
#include "tests/support/httppeer.h"
#include "tests/support/residentmemory.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// In KiB, to match residentKib. 300 MiB is far above the 4 MiB cap, so ordinary allocations pass
// while a read without an end does not.
constexpr qint64 kMemoryRoomKib = 300 * 1024;
constexpr qint64 kCap = 4 * 1024 * 1024;

// Travels through the data tables as an int and is cast back in the tests.
enum class Entry { Plain, ZeroLink, Fifo, LinkOut, LinkIn, Large };

// Makes the entry "e.jvpxf" in folder; the link out points at a plain file beside the folder.
void makeEntry(Entry kind, const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("e.jvpxf"));
    const QByteArray content = "{\"plain\":true}";
    // The file is closed when the lambda returns, so the bytes are on disk before a link is made
    // to it or a test reads it.
    auto writeFile = [](const QString &p, const QByteArray &bytes) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    switch (kind) {
    case Entry::Plain:
        writeFile(path, content);
        break;
    case Entry::ZeroLink:
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case Entry::Fifo:
        // Opening a FIFO for reading normally blocks until a writer comes, and none ever does
        // here, so a careless read would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Entry::LinkOut:
        // The suffix is added to the folder's own path, so for "packs" the target is
        // "packs-outside.jvpxf" next to it.
        writeFile(folder + QStringLiteral("-outside.jvpxf"), content);
        QVERIFY(QFile::link(folder + QStringLiteral("-outside.jvpxf"), path));
        break;
    case Entry::LinkIn:
        // The target has another extension, so a listing of *.jvpxf finds the link alone and its
        // size stays 1.
        writeFile(QDir(folder).filePath(QStringLiteral("real.data")), content);
        QVERIFY(QFile::link(QDir(folder).filePath(QStringLiteral("real.data")), path));
        break;
    case Entry::Large:
        // One byte over the cap, the smallest size that has to be refused.
        writeFile(path, QByteArray(kCap + 1, 'x'));
        break;
    }
}

} // namespace

class TestBoundedRead : public QObject
{
    Q_OBJECT
private slots:
    void folderEntries_data();
    void folderEntries();
    void writesIntoFolder_data();
    void writesIntoFolder();
    void endlessReply();
    void endlessProcessKeepsItsTail();
    void endlessSocketIsCut();
};

void TestBoundedRead::folderEntries_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("taken");
    QTest::newRow("plain file") << int(Entry::Plain) << true;
    QTest::newRow("link to /dev/zero") << int(Entry::ZeroLink) << false;
    QTest::newRow("FIFO") << int(Entry::Fifo) << false;
    QTest::newRow("link out of the folder") << int(Entry::LinkOut) << false;
    QTest::newRow("link inside the folder") << int(Entry::LinkIn) << true;
    QTest::newRow("file over the cap") << int(Entry::Large) << false;
}

// Reads one entry by the strict folder rule, lists the folder, then reads the same path by the
// looser rule for files picked by hand.
void TestBoundedRead::folderEntries()
{
    QFETCH(int, kind);
    QFETCH(bool, taken);
    testsupport::TempDataDir home;
    const QString folder = home.subdir(QStringLiteral("packs"));
    makeEntry(Entry(kind), folder);
    const QString path = QDir(folder).filePath(QStringLiteral("e.jvpxf"));
    // Taken after the entry is made, so that only the reads and the listing count.
    const qint64 before = testsupport::residentKib();

    QByteArray bytes;
    QCOMPARE(readFolderFile(path, kCap, &bytes), taken);
    // A refused read leaves the array empty, with no partial content in it.
    QCOMPARE(bytes, taken ? QByteArray("{\"plain\":true}") : QByteArray());
    const QFileInfoList listed = folderFiles(folder, {QStringLiteral("*.jvpxf")});
    const bool large = Entry(kind) == Entry::Large;
    // The listing judges the kind of entry and not its size: the file over the cap is listed
    // although reading it is refused.
    QCOMPARE(listed.size(), taken || large ? 1 : 0);
    QVERIFY(testsupport::residentKib() - before < kMemoryRoomKib);
    // A file picked by hand may be a link anywhere, as long as it lands on a plain file.
    const bool plainTarget = taken || Entry(kind) == Entry::LinkOut;
    QCOMPARE(readRegularFile(path, kCap, &bytes), plainTarget);
}

// Stricter than reading: a link inside the folder may be read, but nothing is appended through it.
void TestBoundedRead::writesIntoFolder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("appended");
    QTest::newRow("plain file") << int(Entry::Plain) << true;
    QTest::newRow("link to /dev/zero") << int(Entry::ZeroLink) << false;
    QTest::newRow("FIFO") << int(Entry::Fifo) << false;
    QTest::newRow("link out of the folder") << int(Entry::LinkOut) << false;
    QTest::newRow("link inside the folder") << int(Entry::LinkIn) << false;
}

// A write replaces the name itself and never the target of a link there; an
// append goes into a plain file of the folder only. Both end at once.
void TestBoundedRead::writesIntoFolder()
{
    QFETCH(int, kind);
    QFETCH(bool, appended);
    testsupport::TempDataDir home;
    const QString folder = home.subdir(QStringLiteral("packs"));
    makeEntry(Entry(kind), folder);
    const QString path = QDir(folder).filePath(QStringLiteral("e.jvpxf"));
    // Noted now, because the replace below puts a plain file where the link was.
    const QString target = QFileInfo(path).symLinkTarget();
    // Gives an empty array when the read is refused, so the checks on a FIFO or /dev/zero come out
    // false instead of waiting.
    const auto bytesOf = [](const QString &p) {
        QByteArray bytes;
        readRegularFile(p, 1024, &bytes);
        return bytes;
    };
    // Stays empty unless the link leads to a plain file, which skips the comparison after the
    // replace.
    const QByteArray targetBefore = Entry(kind) == Entry::LinkOut || Entry(kind) == Entry::LinkIn ? bytesOf(target) : QByteArray();

    FileRefusal why = FileRefusal::None;
    QCOMPARE(appendFolderFile(path, "more", &why), appended);
    // A reason is set exactly when the append is refused.
    QCOMPARE(why == FileRefusal::None, appended);
    QCOMPARE(bytesOf(path).endsWith("more"), appended);
    // Must succeed for every kind in the table, even where the append was refused, since only the
    // name is replaced.
    QVERIFY(replaceFolderFile(path, "new", &why));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(bytesOf(path), QByteArray("new"));
    if (!targetBefore.isEmpty())
        QCOMPARE(bytesOf(target), targetBefore);
    // A second name of the file now: appends stay out, a replace leaves the other name be.
    const QString other = QDir(folder).filePath(QStringLiteral("other.hard"));
    // Both names now share one file holding "new". An append would change it under both, while a
    // replace puts a fresh file under path and leaves "new" under the other.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    QVERIFY(!appendFolderFile(path, "more", &why));
    QCOMPARE(int(why), int(FileRefusal::SecondName));
    QVERIFY(replaceFolderFile(path, "newer"));
    QCOMPARE(bytesOf(other), QByteArray("new"));
    // A folder that is a link to another is not written into.
    const QString elsewhere = home.subdir(QStringLiteral("elsewhere"));
    QVERIFY(QFile::link(elsewhere, QDir(folder).filePath(QStringLiteral("sub"))));
    // x.json does not exist yet, so the refusal comes from the linked folder on the way to it.
    QVERIFY(!replaceFolderFile(QDir(folder).filePath(QStringLiteral("sub/x.json")), "{}", &why));
    QCOMPARE(int(why), int(FileRefusal::LinkOut));
    QVERIFY(!appendFolderFile(QDir(folder).filePath(QStringLiteral("sub/x.json")), "{}"));
    QVERIFY(QDir(elsewhere).isEmpty());
}

void TestBoundedRead::endlessReply()
{
    testsupport::EndlessPeer peer;
    BoundedNetworkAccess network(nullptr, kCap);
    const qint64 before = testsupport::residentKib();
    qint64 peak = 0;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(peer.url() + QStringLiteral("/forecast"))));
    // Memory is sampled while data arrives, because a reading after the end could miss the peak.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [&peak] { peak = std::max(peak, testsupport::residentKib()); });
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 60000);
    QVERIFY(replyOverCap(reply));
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    // Shows that the peer really sent more than the cap, so the reply was not ended by some
    // earlier failure.
    QVERIFY2(peer.sent() > kCap, qPrintable(QString::number(peer.sent())));
    QVERIFY2(peak - before < kMemoryRoomKib, qPrintable(QString::number(peak - before)));
    QVERIFY(replyJson(reply).isNull()); // what was cut off is never parsed
    delete reply;
}

void TestBoundedRead::endlessProcessKeepsItsTail()
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray tail;
    qint64 taken = 0;
    QObject::connect(&process, &QProcess::readyRead, &process, [&] {
        // Counted before readTail takes the bytes out of the process.
        taken += process.bytesAvailable();
        readTail(&process, &tail, 1024);
    });
    const qint64 before = testsupport::residentKib();
    process.start(QStringLiteral("yes"), {QStringLiteral("progress = 50%")});
    QVERIFY(process.waitForStarted());
    // Waits until more than 256 MiB have passed through, while the tail may hold 1024 bytes at
    // most.
    QTRY_VERIFY_WITH_TIMEOUT(taken > 64 * kCap, 60000);
    QVERIFY(tail.size() <= 1024);
    // Shows that the newest bytes are kept: the line is 15 bytes long, so the first 1024 bytes
    // would end in "prog" instead.
    QVERIFY(tail.endsWith("progress = 50%\n"));
    QVERIFY(testsupport::residentKib() - before < kMemoryRoomKib);
    // yes never ends by itself. It has to be gone before this scope closes, because tail and
    // taken, which the handler writes to, are destroyed before process.
    process.kill();
    process.waitForFinished();
}

void TestBoundedRead::endlessSocketIsCut()
{
    QLocalServer server;
    // The process id keeps test runs at the same time from claiming one server name.
    QVERIFY(server.listen(QStringLiteral("jorv-bounded-%1").arg(QCoreApplication::applicationPid())));
    QByteArray said;
    bool cut = false;
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&] {
        QLocalSocket *socket = server.nextPendingConnection();
        // The pointer is captured by value because the local variable is gone when data arrives;
        // said and cut belong to the test and outlive the handler.
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [&, socket] {
            if (!readWithin(socket, &said, 256)) {
                cut = true;
                socket->abort();
            }
        });
    });
    QLocalSocket client;
    client.connectToServer(server.serverName());
    QVERIFY(client.waitForConnected());
    const QByteArray piece(64 * 1024, 'a');
    for (int i = 0; i < 64 && !cut; ++i) {
        client.write(piece);
        client.waitForBytesWritten(100);
        // Server and client share this thread, so the server accepts and reads only when events
        // are processed. The 100 ms limit above keeps a full socket buffer from blocking the loop.
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(cut);
    // The cap of 256 plus one byte: the extra byte tells too much from exactly enough, and the
    // rest of the 64 KiB piece is not taken.
    QCOMPARE(said.size(), 257);
}

QTEST_MAIN(TestBoundedRead)
#include "tst_boundedread.moc"
