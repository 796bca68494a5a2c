// The real studio over outside data that never ends or never answers: its
// effect packs window over a folder with a link to /dev/zero and a FIFO
// beside a real pack, and its live data over a weather service and a feed
// that answer 200 with no length and never end, with the studio's peak
// resident memory against the packs window over the real pack alone.
#include "studio/app/database.h"
#include "studio/app/sealedpack.h"
#include "tests/support/httppeer.h"
#include "tests/support/programrun.h"
#include "tests/support/readwords.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTest>

#include <sys/stat.h>

namespace {

// The most a run may peak above the plain run, 307200 KiB. The tests compare with a strict
// less-than: if the plain run peaked at 200000 KiB, a peak of 507199 passes and 507200 fails.
constexpr qint64 kMemoryRoomKib = 300 * 1024;

// Travels through the test table as an int, so rows cast it on the way in and the test compares
// against casts.
enum class Hostile { None, ZeroLink, Fifo, Both };

// The studio's own effects folder under the run's data folder, with one real pack in it.
QString effectsFolder(const testsupport::TempDataDir &home)
{
    const QString folder = QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("effects"));
    QDir().mkpath(folder);
    QFile pack(QDir(folder).filePath(QStringLiteral("sunrise.jvpxf")));
    // The studio's own sealing makes this a real pack. Its name, Sunrise, is the word
    // effectPacksWindow later looks for in the window's picture, so the two must change together.
    if (pack.open(QIODevice::WriteOnly))
        pack.write(SealedPack::seal({{"format", "jorv-effect-pack"}, {"name", "Sunrise"}, {"fx", QJsonObject{}}}));
    return folder;
}

// Both the plain run and the runs over hostile files go through here with the same arguments, so
// that their peaks differ only by what lies in the effects folder. The caller fills that folder
// first.
testsupport::ProgramRun packsWindow(const testsupport::TempDataDir &home, const QString &picture)
{
    return testsupport::runProgramMeasured(QStringLiteral("Tremola"),
                                           {QStringLiteral("--language"), QStringLiteral("en"),
                                            QStringLiteral("--ui-test"), QStringLiteral("packwin=%1").arg(picture),
                                            QStringLiteral("--quit-after"), QStringLiteral("3")},
                                           home, 120000);
}

} // namespace

class TestStudioOutsideReads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void effectPacksWindow_data();
    void effectPacksWindow();
    void endlessServices_data();
    void endlessServices();

private:
    // Peak of the plain run, set once by initTestCase and subtracted in both tests; -1 means not
    // measured yet.
    qint64 m_plainPeakKib = -1;
};

// Qt Test calls this before the other tests and runs none of them if it fails, so they can count
// on a measured baseline.
void TestStudioOutsideReads::initTestCase()
{
    testsupport::TempDataDir home;
    effectsFolder(home);
    const testsupport::ProgramRun plain = packsWindow(home, home.filePath(QStringLiteral("plain.png")));
    QCOMPARE(plain.code, 0);
    // A peak of zero would be no measurement, and every difference taken from it would be the
    // whole size of the program.
    QVERIFY(plain.peakKib > 0);
    m_plainPeakKib = plain.peakKib;
}

void TestStudioOutsideReads::effectPacksWindow_data()
{
    QTest::addColumn<int>("hostile");
    QTest::newRow("link to /dev/zero") << int(Hostile::ZeroLink);
    QTest::newRow("FIFO") << int(Hostile::Fifo);
    QTest::newRow("both, and more links") << int(Hostile::Both);
}

void TestStudioOutsideReads::effectPacksWindow()
{
    QFETCH(int, hostile);
    testsupport::TempDataDir home;
    const QString folder = effectsFolder(home);
    // Both satisfies this condition and the next, so that row gets the link and the FIFO together.
    // The link carries the real pack's suffix, and reading through it never reaches an end of
    // file.
    if (hostile == int(Hostile::ZeroLink) || hostile == int(Hostile::Both))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), QDir(folder).filePath(QStringLiteral("zero.jvpxf"))));
    // Nothing in this test opens the FIFO for writing, so an ordinary blocking open for reading
    // would wait on it. mkfifo returns 0 on success.
    if (hostile == int(Hostile::Fifo) || hostile == int(Hostile::Both))
        QCOMPARE(::mkfifo(QFile::encodeName(QDir(folder).filePath(QStringLiteral("wait.jvpxf"))).constData(), 0600), 0);
    // Adds zero0 to zero3 beside zero.jvpxf, which makes five endless links in all; the names must
    // differ because link fails on an existing one.
    if (hostile == int(Hostile::Both))
        for (int i = 0; i < 4; ++i)
            QVERIFY(
                QFile::link(QStringLiteral("/dev/zero"), QDir(folder).filePath(QStringLiteral("zero%1.jvpxf").arg(i))));

    const QString picture = home.filePath(QStringLiteral("packs.png"));
    const testsupport::ProgramRun run = packsWindow(home, picture);
    // The exit code comes before the memory check, since a run that died early could have a low
    // peak and seem to pass.
    QVERIFY2(run.code == 0, qPrintable(run.err.right(2000)));
    qInfo("peak %lld KiB, %lld KiB over the plain run", run.peakKib, run.peakKib - m_plainPeakKib);
    QVERIFY2(run.peakKib - m_plainPeakKib < kMemoryRoomKib,
             qPrintable(QStringLiteral("%1 KiB above the plain run").arg(run.peakKib - m_plainPeakKib)));
    // The real pack beside them is listed as ever.
    const QImage window(picture);
    QVERIFY(!window.isNull());
    QVERIFY(testsupport::readLightWords(window, window.rect(), 2, 6).contains(QStringLiteral("Sunrise")));
}

void TestStudioOutsideReads::endlessServices_data()
{
    // Kind 3 is the row for the weather service and kind 1 the one for the feed; the number goes
    // straight into the datasrc argument.
    QTest::addColumn<int>("kind");     // of the live data source
    QTest::addColumn<QString>("path"); // its address at the peer; empty: the weather service's own
    QTest::newRow("weather service") << 3 << QString();
    QTest::newRow("data feed") << 1 << QStringLiteral("/feed.json");
}

void TestStudioOutsideReads::endlessServices()
{
    QFETCH(int, kind);
    QFETCH(QString, path);
    // Outlives the studio's run, so its counts of connections and bytes can still be read after
    // the program has ended.
    testsupport::EndlessPeer peer;
    testsupport::TempDataDir home;
    {
        // The block closes the database before the studio starts on the same data folder.
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        // Points the weather service at the peer. The feed row reaches the peer by its own full
        // address instead.
        db.setSetting(QStringLiteral("audience/services"), QStringLiteral("{\"weather\":\"%1\"}").arg(peer.url()));
    }
    // The weather row asks for a city, giving datasrc=3|Town|Yerevan|, while the feed row gives
    // the peer's URL with /feed.json on its end.
    const QString address = path.isEmpty() ? QStringLiteral("Yerevan") : peer.url() + path;
    const testsupport::ProgramRun run =
        testsupport::runProgramMeasured(QStringLiteral("Tremola"),
                                        {QStringLiteral("--language"), QStringLiteral("en"),
                                         QStringLiteral("--ui-test"),
                                         QStringLiteral("datasrc=%1|Town|%2|").arg(kind).arg(address),
                                         QStringLiteral("--quit-after"), QStringLiteral("10")},
                                        home, 120000);
    QVERIFY2(run.code == 0, qPrintable(run.err.right(2000)));
    qInfo("peer sent %lld MiB; peak %lld KiB, %lld KiB over the plain run", peer.sent() >> 20, run.peakKib,
          run.peakKib - m_plainPeakKib);
    // These two checks keep the memory check from passing for nothing: the studio must have
    // connected, and the peer must have sent more than 32 MiB.
    QVERIFY(peer.connections() >= 1);
    QVERIFY(peer.sent() > 32LL * 1024 * 1024);
    QVERIFY2(run.peakKib - m_plainPeakKib < kMemoryRoomKib,
             qPrintable(QStringLiteral("%1 KiB above the plain run").arg(run.peakKib - m_plainPeakKib)));
}

QTEST_MAIN(TestStudioOutsideReads)
#include "tst_studiooutsidereads.moc"
