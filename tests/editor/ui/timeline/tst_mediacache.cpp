// The media cache: one job per path on its own pool, thumbnail times, results.
#include "editor/ui/timeline/mediacache.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

using namespace editor;

namespace {

// Describes a file without touching the disk. The id keeps its default, so two results with the
// same path differ only in what the caller changes.
Media file(const QString &path, qint64 durationUs, bool video, bool audio, bool still = false)
{
    Media m;
    m.path = path;
    m.durationUs = durationUs;
    m.hasVideo = video;
    m.hasAudio = audio;
    m.still = still;
    return m;
}

// Decoders that count their calls and note the times asked for.
struct Counting
{
    // Atomic because the decoders run on pool threads while the test reads the counts from its
    // own.
    std::atomic<int> pictures{0};
    std::atomic<int> peaks{0};
    // Guards times: the pool has two threads, so two jobs may append at once.
    QMutex lock;
    QList<qint64> times;

    // The lambdas hold this, so the Counting must outlive the cache that uses them. The tests
    // declare it before the cache, which makes it go after it.
    MediaCache::Decoders decoders()
    {
        return {[this](const QString &, qint64 timeUs, QSize size) {
                    ++pictures;
                    {
                        QMutexLocker hold(&lock);
                        times.append(timeUs);
                    }
                    // Made at the size asked for, so the size of a stored thumbnail tells what the
                    // cache requested.
                    QImage image(size, QImage::Format_RGB32);
                    image.fill(Qt::green);
                    return image;
                },
                [this](const QString &) {
                    ++peaks;
                    // Two values, so a waveform of size 2 is recognised as this decoder's work.
                    return std::vector<float>{0.5f, 1.0f};
                }};
    }
};

} // namespace

class TstMediaCache : public QObject
{
    Q_OBJECT
private slots:
    void thumbnailTime_data();
    void thumbnailTime();
    void onePathIsOneJob();
    void soundOnlyAndSilentVideo();
    void generatedMediaStartNothing();
    void jobsRunOnTheirOwnNicedPool();
    void aDestroyedCacheDropsLateResults();
};

void TstMediaCache::thumbnailTime_data()
{
    QTest::addColumn<qint64>("durationUs");
    QTest::addColumn<bool>("still");
    QTest::addColumn<qint64>("timeUs");
    // A tenth of the length, held to 2 s, fits both video rows: 30 s would give 3 s and is cut to
    // 2 s, while 10 s gives 1 s. A still shows the same picture throughout, so it is read at 0
    // whatever its length.
    QTest::newRow("30 s video at 2 s") << qint64(30000000) << false << qint64(2000000);
    QTest::newRow("10 s video at 1 s") << qint64(10000000) << false << qint64(1000000);
    QTest::newRow("still at 0") << qint64(40000000) << true << qint64(0);
}

void TstMediaCache::thumbnailTime()
{
    QFETCH(qint64, durationUs);
    QFETCH(bool, still);
    QFETCH(qint64, timeUs);
    // Checks the computed time by itself first; the rest makes sure that a real request hands the
    // same time to the decoder, and does so once.
    QCOMPARE(MediaCache::thumbnailTimeUs(file(QStringLiteral("a"), durationUs, true, false, still)), timeUs);
    Counting counting;
    MediaCache cache;
    cache.setDecoders(counting.decoders());
    QSignalSpy updated(&cache, &MediaCache::updated);
    cache.request(file(QStringLiteral("/m/a.mp4"), durationUs, true, false, still));
    QTRY_COMPARE(updated.size(), 1);
    QCOMPARE(counting.times, QList<qint64>({timeUs}));
}

// Three requests for one path must lead to one job and one signal, which stands for the thumbnail
// and the waveform together.
void TstMediaCache::onePathIsOneJob()
{
    Counting counting;
    MediaCache cache;
    cache.setDecoders(counting.decoders());
    QSignalSpy updated(&cache, &MediaCache::updated);
    const Media a = file(QStringLiteral("/m/a.mp4"), 5000000, true, true);
    cache.request(a);
    cache.request(a);
    Media twin = a;
    // Same path, other id: jobs are told apart by path, so a file that is in the project twice is
    // decoded once.
    twin.id = 99;
    cache.request(twin);
    // The event loop hasn't turned since the requests, so the path still counts as pending and
    // neither result can be seen, even if a worker is already done.
    QVERIFY(cache.isPending(a.path));
    QVERIFY(cache.thumbnail(a.path).isNull());
    QVERIFY(!cache.waveform(a.path));
    QTRY_COMPARE(updated.size(), 1);
    QCOMPARE(updated.first().at(0).toString(), a.path);
    QCOMPARE(cache.thumbnail(a.path).size(), QSize(256, 144));
    QCOMPARE(cache.waveform(a.path)->size(), size_t(2));
    // Done is final: asking again starts nothing.
    cache.request(a);
    // Gives a wrongly started second job time to run and be counted before the totals are checked.
    QTest::qWait(50);
    QCOMPARE(counting.pictures.load(), 1);
    QCOMPARE(counting.peaks.load(), 1);
    QCOMPARE(updated.size(), 1);
}

// A missing stream is skipped without holding up the rest: each file still reports once, and the
// decoder for the stream it lacks isn't called.
void TstMediaCache::soundOnlyAndSilentVideo()
{
    Counting counting;
    MediaCache cache;
    cache.setDecoders(counting.decoders());
    QSignalSpy updated(&cache, &MediaCache::updated);
    cache.request(file(QStringLiteral("/m/song.wav"), 5000000, false, true));
    cache.request(file(QStringLiteral("/m/silent.mp4"), 5000000, true, false));
    QTRY_COMPARE(updated.size(), 2);
    QVERIFY(cache.thumbnail(QStringLiteral("/m/song.wav")).isNull());
    QCOMPARE(cache.waveform(QStringLiteral("/m/song.wav"))->size(), size_t(2));
    QVERIFY(!cache.thumbnail(QStringLiteral("/m/silent.mp4")).isNull());
    // Present but empty, unlike the null waveform of a file that isn't done yet. Callers can tell
    // "no sound" from "still to come" by this.
    QVERIFY(cache.waveform(QStringLiteral("/m/silent.mp4")));
    QVERIFY(cache.waveform(QStringLiteral("/m/silent.mp4"))->empty());
    QCOMPARE(counting.pictures.load(), 1);
    QCOMPARE(counting.peaks.load(), 1);
}

void TstMediaCache::generatedMediaStartNothing()
{
    Counting counting;
    MediaCache cache;
    cache.setDecoders(counting.decoders());
    // Generated media have no file and so no path. Both entries share the empty path, and the
    // single isPending() check below covers them together.
    Media title = file(QString(), 0, true, false);
    title.generator = QStringLiteral("text");
    Media nested = file(QString(), 0, true, true);
    nested.generator = QStringLiteral("sequence");
    cache.request(title);
    cache.request(nested);
    QVERIFY(!cache.isPending(QString()));
    QTest::qWait(30);
    QCOMPARE(counting.pictures.load(), 0);
}

void TstMediaCache::jobsRunOnTheirOwnNicedPool()
{
    MediaCache cache;
    // Long decoding on the global pool would hold up other work that uses it, so the cache has a
    // pool of its own, limited to two threads.
    QVERIFY(cache.pool() != QThreadPool::globalInstance());
    QCOMPARE(cache.pool()->maxThreadCount(), 2);
    // Outside the range of nice values, -20 to 19, so it can't be taken for a real one if the
    // decoder never ran.
    std::atomic<int> nice{-100};
    cache.setDecoders({[&nice](const QString &, qint64, QSize) {
                           // Linux keeps the nice value per thread, so asking with the thread id
                           // from inside the decoder gives the worker's own value and not that of
                           // the test's main thread.
                           nice = getpriority(PRIO_PROCESS, id_t(gettid()));
                           return QImage();
                       },
                       [](const QString &) { return std::vector<float>(); }});
    QSignalSpy updated(&cache, &MediaCache::updated);
    cache.request(file(QStringLiteral("/m/a.mp4"), 1000000, true, false));
    // The null picture returned above still ends the job with a signal: a failed decode is
    // reported too.
    QTRY_COMPARE(updated.size(), 1);
    QCOMPARE(nice.load(), 10);
}

void TstMediaCache::aDestroyedCacheDropsLateResults()
{
    // Starts with nothing to acquire, so the decoder blocks until the helper thread releases it.
    // This keeps the job unfinished while the cache is being deleted.
    QSemaphore release;
    auto *cache = new MediaCache;
    cache->setDecoders({[&release](const QString &, qint64, QSize) {
                            release.acquire();
                            return QImage(8, 8, QImage::Format_RGB32);
                        },
                        [](const QString &) { return std::vector<float>(); }});
    cache->request(file(QStringLiteral("/m/a.mp4"), 1000000, true, false));
    // The cache waits for its running job, which finishes after the cache is gone.
    std::thread later([&release] {
        // The short sleep lets the delete below start first, so the destructor meets a job that is
        // still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release.release();
    });
    // Blocks until the running job has ended. The release has to come from another thread, because
    // this one is held here.
    delete cache;
    later.join();
    // Delivers whatever the job may have queued for the deleted cache. There is nothing to
    // compare: the test passes if a late result is dropped and not handed to freed memory.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QTEST_MAIN(TstMediaCache)
#include "tst_mediacache.moc"
