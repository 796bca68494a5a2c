// The video-tools folder: accepted files, free names, and names that never
// reach outside the folder.
#include "editor/export/videotools.h"

#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace editor;

// The source video is made once and shared; each test that fills a tools folder makes its own data
// directory, so names and listings start from nothing.
class TstVideoTools : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void addingNeverOverwrites();
    void refusals_data();
    void refusals();
    void lookups_data();
    void lookups();
    void listing();
    void withoutAnEffectsFolder();

private:
    testsupport::TempDataDir m_dir;
    QString m_clip;
};

void TstVideoTools::initTestCase()
{
    // The clip has to be a real video, since add() refuses a file that does not decode.
    m_clip = m_dir.filePath(QStringLiteral("clip.mp4"));
    testsupport::VideoSpec spec;
    spec.width = 64;
    spec.height = 36;
    spec.frames = 5;
    QString why;
    QVERIFY2(testsupport::makeVideo(m_clip, spec, &why), qPrintable(why));
}

void TstVideoTools::addingNeverOverwrites()
{
    testsupport::TempDataDir data;
    // The constructor takes the effects folder, and the tools folder is its sibling:
    // <data>/effects gives <data>/video-tools. The effects folder itself need not exist.
    VideoTools tools(data.filePath(QStringLiteral("effects")));
    QCOMPARE(tools.folder(), data.filePath(QStringLiteral("video-tools")));
    QString why;
    QCOMPARE(tools.add(m_clip, &why), QStringLiteral("clip.mp4"));
    // The number goes before the suffix and starts at 2.
    QCOMPARE(tools.add(m_clip, &why), QStringLiteral("clip 2.mp4"));
    QCOMPARE(tools.add(m_clip, &why), QStringLiteral("clip 3.mp4"));
    // "clip 2.mp4" comes before "clip.mp4" because a space sorts before a dot.
    QCOMPARE(tools.list(),
             QStringList({QStringLiteral("clip 2.mp4"), QStringLiteral("clip 3.mp4"), QStringLiteral("clip.mp4")}));
    // The suffix is matched in either case, and the file keeps its own spelling.
    const QString upper = m_dir.filePath(QStringLiteral("Flare.MP4"));
    QFile::copy(m_clip, upper);
    QCOMPARE(tools.add(upper, &why), QStringLiteral("Flare.MP4"));
    // Only the last suffix is dropped.
    QCOMPARE(VideoTools::displayName(QStringLiteral("a.b.mov")), QStringLiteral("a.b"));
    QCOMPARE(VideoTools::displayName(QStringLiteral("flare.mp4")), QStringLiteral("flare"));
}

void TstVideoTools::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // The folder and the missing path have an accepted suffix, yet get this message too: it stands
    // for whatever is not an existing file of these kinds. The broken gif passes that check and
    // fails at decoding, with a message of its own.
    const QString suffixes = QStringLiteral(
        "Only a video or a picture can become a video tool (.mov, .mp4, .webm, .mkv, .avi, .gif, .png, .webp).");
    QTest::newRow("a folder") << "folder.mp4" << suffixes;
    QTest::newRow("a missing path") << "missing.mp4" << suffixes;
    QTest::newRow("a text file") << "notes.txt" << suffixes;
    QTest::newRow("a gif that does not decode") << "broken.gif"
                                                << "broken.gif could not be read as a video.";
}

void TstVideoTools::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    testsupport::TempDataDir data;
    // m_dir is shared by the rows, so this runs again for each; mkpath succeeds on a folder
    // already there. missing.mp4 is left unmade for its row.
    QDir(m_dir.path()).mkpath(QStringLiteral("folder.mp4"));
    for (const char *text : {"notes.txt", "broken.gif"}) {
        QFile f(m_dir.filePath(QString::fromLatin1(text)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file closes at the end of each round, so the bytes are on disk before add() reads
        // them.
        f.write("not a picture");
    }
    VideoTools tools(data.filePath(QStringLiteral("effects")));
    QString why;
    QVERIFY(tools.add(m_dir.filePath(name), &why).isEmpty());
    QCOMPARE(why, message);
    QVERIFY(tools.list().isEmpty());
}

void TstVideoTools::lookups_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("the tool") << "clip.mp4" << true;
    QTest::newRow("missing") << "other.mp4" << false;
    // From the tools folder this leads to a real file, made in the test below, so the lookup fails
    // because of the name and not for want of a file. The hidden file and the folder exist as
    // well.
    QTest::newRow("forward slash") << "../effects/clip.mp4" << false;
    QTest::newRow("backslash") << "sub\\clip.mp4" << false;
    QTest::newRow("hidden") << ".hidden.mp4" << false;
    QTest::newRow("a folder") << "folder.mp4" << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("empty") << "" << false;
}

void TstVideoTools::lookups()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    testsupport::TempDataDir data;
    VideoTools tools(data.filePath(QStringLiteral("effects")));
    QString why;
    QCOMPARE(tools.add(m_clip, &why), QStringLiteral("clip.mp4"));
    QDir(tools.folder()).mkdir(QStringLiteral("folder.mp4"));
    QFile::copy(m_clip, tools.folder() + QStringLiteral("/.hidden.mp4"));
    QDir(data.path()).mkdir(QStringLiteral("effects"));
    QFile::copy(m_clip, data.filePath(QStringLiteral("effects/clip.mp4")));
    // path() is asked first, as remove() deletes the file it finds.
    QCOMPARE(!tools.path(name).isEmpty(), found);
    QCOMPARE(tools.remove(name), found);
    // A refused name leaves every file where it was.
    QVERIFY(QFile::exists(data.filePath(QStringLiteral("effects/clip.mp4"))));
    QVERIFY(QFile::exists(tools.folder() + QStringLiteral("/.hidden.mp4")));
    // clip.mp4 is gone in the one row that names it and kept in the others.
    QCOMPARE(QFile::exists(tools.folder() + QStringLiteral("/clip.mp4")), !found);
}

void TstVideoTools::listing()
{
    testsupport::TempDataDir data;
    VideoTools tools(data.filePath(QStringLiteral("effects")));
    QVERIFY(tools.list().isEmpty());
    // Files are written straight into the folder here, without add(), so it has to be there first.
    QDir().mkpath(tools.folder());
    for (const char *name : {"b.apng", "A.m4v", "c.txt", "d.webp"}) {
        // The files are empty: list() goes by suffix and does not decode. It leaves out c.txt and
        // the folder e.mp4.
        QFile f(tools.folder() + QLatin1Char('/') + QString::fromLatin1(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QDir(tools.folder()).mkdir(QStringLiteral("e.mp4"));
    QCOMPARE(tools.list(), QStringList({QStringLiteral("A.m4v"), QStringLiteral("b.apng"), QStringLiteral("d.webp")}));
    // Judged by the name, in either case of the suffix.
    QVERIFY(VideoTools::isVideoToolFile(QStringLiteral("/x/y.WEBM")));
    QVERIFY(!VideoTools::isVideoToolFile(QStringLiteral("/x/y.jpg")));
}

void TstVideoTools::withoutAnEffectsFolder()
{
    // With an empty effects path there is no folder to work in: add() fails with a reason, while
    // list() and path() answer empty.
    VideoTools tools{QString()};
    QString why;
    QVERIFY(tools.add(m_clip, &why).isEmpty());
    QCOMPARE(why, QStringLiteral("The folder for video tools could not be made."));
    QVERIFY(tools.list().isEmpty());
    QVERIFY(tools.path(QStringLiteral("clip.mp4")).isEmpty());
}

QTEST_GUILESS_MAIN(TstVideoTools)
#include "tst_videotools.moc"
