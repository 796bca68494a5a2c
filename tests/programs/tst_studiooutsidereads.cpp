// The real studio over folder entries that never end or never answer: its
// effect packs window over a folder with a link to /dev/zero and a FIFO
// beside a real pack, with the studio's peak resident memory against the
// same window over the real pack alone.
#include "studio/app/sealedpack.h"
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

constexpr qint64 kMemoryRoomKib = 300 * 1024;

enum class Hostile { None, ZeroLink, Fifo, Both };

// The studio's own effects folder under the run's data folder, with one real pack in it.
QString effectsFolder(const testsupport::TempDataDir &home)
{
    const QString folder = QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("effects"));
    QDir().mkpath(folder);
    QFile pack(QDir(folder).filePath(QStringLiteral("sunrise.jvpxf")));
    if (pack.open(QIODevice::WriteOnly))
        pack.write(SealedPack::seal({{"format", "jorv-effect-pack"}, {"name", "Sunrise"}, {"fx", QJsonObject{}}}));
    return folder;
}

testsupport::ProgramRun packsWindow(const testsupport::TempDataDir &home, const QString &picture)
{
    return testsupport::runProgramMeasured(
        QStringLiteral("Tremola"),
        {QStringLiteral("--language"), QStringLiteral("en"), QStringLiteral("--ui-test"),
         QStringLiteral("packwin=%1").arg(picture), QStringLiteral("--quit-after"), QStringLiteral("3")},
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

private:
    qint64 m_plainPeakKib = -1;
};

void TestStudioOutsideReads::initTestCase()
{
    testsupport::TempDataDir home;
    effectsFolder(home);
    const testsupport::ProgramRun plain = packsWindow(home, home.filePath(QStringLiteral("plain.png")));
    QCOMPARE(plain.code, 0);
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
    if (hostile == int(Hostile::ZeroLink) || hostile == int(Hostile::Both))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), QDir(folder).filePath(QStringLiteral("zero.jvpxf"))));
    if (hostile == int(Hostile::Fifo) || hostile == int(Hostile::Both))
        QCOMPARE(::mkfifo(QFile::encodeName(QDir(folder).filePath(QStringLiteral("wait.jvpxf"))).constData(), 0600),
                 0);
    if (hostile == int(Hostile::Both))
        for (int i = 0; i < 4; ++i)
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"),
                                QDir(folder).filePath(QStringLiteral("zero%1.jvpxf").arg(i))));

    const QString picture = home.filePath(QStringLiteral("packs.png"));
    const testsupport::ProgramRun run = packsWindow(home, picture);
    QVERIFY2(run.code == 0, qPrintable(run.err.right(2000)));
    qInfo("peak %lld KiB, %lld KiB over the plain run", run.peakKib, run.peakKib - m_plainPeakKib);
    QVERIFY2(run.peakKib - m_plainPeakKib < kMemoryRoomKib,
             qPrintable(QStringLiteral("%1 KiB above the plain run").arg(run.peakKib - m_plainPeakKib)));
    // The real pack beside them is listed as ever.
    const QImage window(picture);
    QVERIFY(!window.isNull());
    QVERIFY(testsupport::readLightWords(window, window.rect(), 2, 6).contains(QStringLiteral("Sunrise")));
}

QTEST_MAIN(TestStudioOutsideReads)
#include "tst_studiooutsidereads.moc"
