/*
 * Checks SlideStore against real files in temporary folders, with time moved by hand on a
 * ManualClock so that no test has to sleep. The read counters carry most of the proof: an answer
 * with an unchanged count came from memory, one with a higher count from disk. Listings, places
 * and pictures are tested apart, each with a fresh store. The last test also gives the store a
 * thread pool whose single thread it blocks, which keeps a load waiting for as long as the test
 * needs.
 */
#include "studio/graphics/studio3d/slides.h"

#include "studio/model/studioclock.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A failed QVERIFY returns from this helper alone: the calling test is marked as failed but runs
// on.
void writePicture(const QString &path, const QSize &size, bool alpha = false)
{
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    image.fill(alpha ? QColor(10, 200, 30, 128) : QColor(10, 200, 30));
    QVERIFY(image.save(path));
}

QStringList names(const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths)
        out.append(QFileInfo(p).fileName());
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after.
class TestSlides : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void listingIsCached();
    void steps_data();
    void steps();
    void pictures_data();
    void pictures();
    void tenPicturesKept();
    void pictureUnderWayIsNotAwaited();
};

void TestSlides::order_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");
    // Sorted as plain text, 10.png would come before 2.png and B.jpg before a.JPG.
    QTest::newRow("numbers by value, letters without case")
        << QStringList{"10.png", "B.jpg", "2.png", "a.JPG", "1.png"}
        << QStringList{"1.png", "2.png", "10.png", "a.JPG", "B.jpg"};
    QTest::newRow("every picture name, nothing else")
        << QStringList{"c.tiff", "b.tif", "a.webp", "d.gif", "e.bmp", "f.jpeg", "notes.txt", "g.PNG"}
        << QStringList{"a.webp", "b.tif", "c.tiff", "d.gif", "e.bmp", "f.jpeg", "g.PNG"};
    QTest::newRow("empty folder") << QStringList{"readme.md"} << QStringList{};
}

void TestSlides::order()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    for (const QString &f : files) {
        QFile file(dir.filePath(f));
        // The files stay empty, so the listing has to go by name and cannot depend on readable
        // picture data.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A folder with a picture's name must not be listed, not even in the row that expects nothing.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
    SlideStore store(std::make_shared<ManualClock>());
    const QStringList listed = store.list(dir.path());
    QCOMPARE(names(listed), expected);
    for (const QString &p : listed)
        QCOMPARE(QFileInfo(p).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QVERIFY(store.list(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

void TestSlides::listingIsCached()
{
    QTemporaryDir dir;
    writePicture(dir.filePath("1.png"), {8, 8});
    // The first look is at 5000, so 7999 is still inside the 3000 ms and 8000 is the first moment
    // outside.
    auto clock = std::make_shared<ManualClock>(5000);
    SlideStore store(clock);
    QCOMPARE(store.list(dir.path()).size(), 1);
    clock->advance(2999);
    QCOMPARE(store.list(dir.path()).size(), 1);
    QCOMPARE(store.folderReads(), 1);

    // Unchanged after the fresh time: the folder's time is read, not its files.
    clock->advance(1);
    // This look at 8000 also starts a new 3000 ms, which is why the added file stays unseen until
    // 11000.
    QCOMPARE(store.list(dir.path()).size(), 1);
    QCOMPARE(store.folderReads(), 1);

    // A file added is served late, at most 3000 ms after the last look.
    writePicture(dir.filePath("2.png"), {8, 8});
    // The folder's own time moves on, whatever the file system's resolution.
    const QDateTime later = QFileInfo(dir.path()).lastModified().addSecs(10);
    const struct timespec times[2] = {{later.toSecsSinceEpoch(), 0}, {later.toSecsSinceEpoch(), 0}};
    // The second entry is the modification time. It must be set after 2.png is written, since
    // creating a file stamps the folder again.
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(dir.path()).constData(), times, 0), 0);
    clock->advance(2999);
    QCOMPARE(store.list(dir.path()).size(), 1);
    clock->advance(1);
    QCOMPARE(names(store.list(dir.path())), (QStringList{"1.png", "2.png"}));
    QCOMPARE(store.folderReads(), 2);
}

// In rows with changed false the previous column is a filler: steps() then compares with the place
// before the step.
void TestSlides::steps_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("previous");
    QTest::addColumn<bool>("changed");
    QTest::newRow("forward wraps") << 4 << 1 << 5 << 0 << 4 << true;
    // 0 - 1 = -1 wraps to 4.
    QTest::newRow("back wraps") << 0 << -1 << 5 << 4 << 0 << true;
    QTest::newRow("long step") << 1 << 7 << 5 << 3 << 1 << true;
    // 1 - 12 = -11, and C++ gives -11 % 5 = -1, so a negative remainder has to be lifted by 5 to
    // reach 4.
    QTest::newRow("long step back") << 1 << -12 << 5 << 4 << 1 << true;
    // A remainder by 0 is undefined, so an empty count has to be caught before the division.
    QTest::newRow("count 0 changes nothing") << 2 << 1 << 0 << 2 << -1 << false;
    // 2 + 5 = 7 lands on 2 again, which counts as no change although the step is not 0.
    QTest::newRow("a whole turn keeps previous and time") << 2 << 5 << 5 << 2 << -1 << false;
}

void TestSlides::steps()
{
    QFETCH(int, from);
    QFETCH(int, step);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(int, previous);
    QFETCH(bool, changed);
    auto clock = std::make_shared<ManualClock>(100);
    SlideStore store(clock);
    const SlidePlace none = store.position(42);
    QCOMPARE(none.index, 0);
    QCOMPARE(none.previous, -1);
    QCOMPARE(none.since, qint64(-1));
    // Reach the start in one step; previous then reads 0 unless from is 0.
    store.setPosition(42, from, 100);
    const SlidePlace start = store.position(42);
    clock->advance(250);
    // A step that changes the index stamps it with 250, the advance alone without the 100 the
    // clock was made with. One that changes nothing must leave the old stamp.
    store.setPosition(42, step, count);
    const SlidePlace p = store.position(42);
    QCOMPARE(p.index, index);
    if (changed) {
        QCOMPARE(p.previous, previous);
        QCOMPARE(p.since, qint64(250));
    } else {
        QCOMPARE(p.previous, start.previous);
        QCOMPARE(p.since, start.since);
    }
    // Each id has its own place, so moving 42 leaves 43 at the start.
    QCOMPARE(store.position(43).index, 0);
}

void TestSlides::pictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<QSize>("kept");
    QTest::addColumn<int>("format");
    // The smaller ratio decides: 1920 / 4000 = 0.48 and 1080 / 3000 = 0.36, so both sides are
    // scaled by 0.36. The 64 x 32 row shows that small pictures are not enlarged.
    QTest::newRow("photo fitted") << QSize(4000, 3000) << false << QSize(1440, 1080) << int(QImage::Format_RGB32);
    QTest::newRow("full HD as it is") << QSize(1920, 1080) << false << QSize(1920, 1080) << int(QImage::Format_RGB32);
    QTest::newRow("tall fitted") << QSize(1000, 2160) << false << QSize(500, 1080) << int(QImage::Format_RGB32);
    QTest::newRow("clear parts premultiplied")
        << QSize(64, 32) << true << QSize(64, 32) << int(QImage::Format_ARGB32_Premultiplied);
}

void TestSlides::pictures()
{
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    QFETCH(QSize, kept);
    QFETCH(int, format);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.png");
    writePicture(path, size, alpha);
    SlideStore store(std::make_shared<ManualClock>());
    const QImage picture = store.image(path);
    QCOMPARE(picture.size(), kept);
    QCOMPARE(int(picture.format()), format);
    QCOMPARE(store.image(path).size(), kept);
    QCOMPARE(store.pictureReads(), 1);
}

// Eleven small files against room for ten. What is dropped depends on the last use and not on the
// order of loading, which the read count makes visible.
void TestSlides::tenPicturesKept()
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 11; ++i) {
        paths.append(dir.filePath(QStringLiteral("%1.png").arg(i)));
        writePicture(paths.last(), {4, 4});
    }
    const QString broken = dir.filePath("broken.png");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    SlideStore store(std::make_shared<ManualClock>());
    for (int i = 0; i < 10; ++i)
        QVERIFY(!store.image(paths[i]).isNull());
    QCOMPARE(store.pictureReads(), 10);
    QVERIFY(!store.image(paths[0]).isNull()); // used again: now the newest
    QCOMPARE(store.pictureReads(), 10);
    QVERIFY(!store.image(paths[10]).isNull()); // pushes out 1, the least recent
    QCOMPARE(store.pictureReads(), 11);
    // Without the second use above, 0 would have been the oldest and this would cost a read.
    store.image(paths[0]);
    QCOMPARE(store.pictureReads(), 11);
    store.image(paths[1]);
    QCOMPARE(store.pictureReads(), 12);

    // An unreadable file is remembered as nothing to draw.
    QVERIFY(store.image(broken).isNull());
    QVERIFY(store.image(broken).isNull());
    // The failed load counts as one read, 12 + 1 = 13, and the second request is answered from
    // memory.
    QCOMPARE(store.pictureReads(), 13);
}

void TestSlides::pictureUnderWayIsNotAwaited()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.png");
    writePicture(path, {16, 16});
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    // Starts with no permits, so the pool's thread blocks in acquire() until release() below.
    QSemaphore hold;
    pool.start([&hold] { hold.acquire(); }); // the only thread is busy
    SlideStore store(std::make_shared<ManualClock>(), &pool);
    store.prefetch(path);
    // Waiting here would hang the test, since release() comes later on this same thread.
    QVERIFY(store.image(path).isNull()); // another task has it: not waited for
    store.prefetch(path);                // already under way: no second task
    hold.release();
    // The pool must be idle before counting. One read shows that the two prefetch calls led to a
    // single load.
    pool.waitForDone();
    QCOMPARE(store.pictureReads(), 1);
    QCOMPARE(store.image(path).size(), QSize(16, 16));
    QCOMPARE(store.pictureReads(), 1);
    // An empty path must not be counted as a read.
    store.prefetch(QString());
    store.prefetch(path); // cached: nothing to do
    pool.waitForDone();
    QCOMPARE(store.pictureReads(), 1);
}

// QImage needs no window system, so a core application is enough. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSlides)
#include "tst_slides.moc"
