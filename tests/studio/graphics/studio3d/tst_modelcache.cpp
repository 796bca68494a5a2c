/*
 * Checks that loadModel hands out one shared model per path while the file's modification time
 * stays the same, and that it remembers a failed load in the same way. The tests write small files
 * through writeAt, load them and compare raw pointers to tell a cached model from a newly read
 * one. A changed time or a call to forgetModel leads to a new read. The cache outlives a single
 * test, so the tests use separate file names.
 */
#include "studio/graphics/studio3d/modelcache.h"

#include "gltffixture.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace Studio3D;

namespace {

// Writes bytes and stamps the file with a chosen modification time, so tests
// do not depend on the file system's time resolution.
void writeAt(const QString &path, const QByteArray &bytes, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    QVERIFY(file.flush()); // a later flush would stamp the time anew
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

class TestModelCache : public QObject
{
    Q_OBJECT

private slots:
    void unchangedFileSharesOneModel();
    void newTimeReadsAnew();
    void sameTimeKeepsModelUntilForgotten();
    void failureIsReportedOnce();
    void threadsShareTheModel();

private:
    QTemporaryDir m_dir;
    const QDateTime m_time = QDateTime::fromSecsSinceEpoch(1700000000);
};

void TestModelCache::unchangedFileSharesOneModel()
{
    const QString path = m_dir.filePath("one.glb");
    writeAt(path, GltfFixture::cube().glb(), m_time);
    // A marker text: neither the first load nor a cache hit may write to the message when it
    // succeeds.
    QString why = "untouched";
    const auto first = loadModel(path, &why);
    QVERIFY(first);
    QCOMPARE(first->path, path);
    QCOMPARE(loadModel(path, &why).get(), first.get());
    QCOMPARE(why, QString("untouched"));
    // Forgetting a path that was never loaded must leave the other entries alone, which the next
    // load confirms.
    forgetModel(m_dir.filePath("not cached.glb"));
    QCOMPARE(loadModel(path, nullptr).get(), first.get());
}

void TestModelCache::newTimeReadsAnew()
{
    const QString path = m_dir.filePath("two.glb");
    writeAt(path, GltfFixture::cube("Old").glb(), m_time);
    const auto old = loadModel(path, nullptr);
    QVERIFY(old);
    // Five seconds later on the same path is enough to make the cached entry stale.
    writeAt(path, GltfFixture::cube("New").glb(), m_time.addSecs(5));
    const auto fresh = loadModel(path, nullptr);
    QVERIFY(fresh);
    QVERIFY(fresh.get() != old.get());
    QCOMPARE(fresh->partNames, QStringList{"New"});
    // The old holder still draws from a whole model.
    QCOMPARE(old->partNames, QStringList{"Old"});
    QCOMPARE(old->triangles.size(), size_t(12));
}

void TestModelCache::sameTimeKeepsModelUntilForgotten()
{
    const QString path = m_dir.filePath("three.glb");
    writeAt(path, GltfFixture::cube("Kept").glb(), m_time);
    const auto kept = loadModel(path, nullptr);
    QVERIFY(kept);
    // Two bytes replace a whole cube, yet the time is equal, so the cache still answers with the
    // old model. Neither size nor content is looked at.
    writeAt(path, "{}", m_time);
    QCOMPARE(loadModel(path, nullptr).get(), kept.get());
    forgetModel(path);
    QString why;
    QVERIFY(!loadModel(path, &why));
    QCOMPARE(why, QString("This is not a glTF file."));
    QCOMPARE(kept->partNames, QStringList{"Kept"});
}

void TestModelCache::failureIsReportedOnce()
{
    const QString path = m_dir.filePath("four.glb");
    QString why;
    QVERIFY(!loadModel(path, &why));
    QCOMPARE(why, QString("The file cannot be opened."));
    // The missing file's failure is cached too: the second load gives null again but leaves the
    // message alone.
    why = "untouched";
    QVERIFY(!loadModel(path, &why));
    QCOMPARE(why, QString("untouched"));

    // The file now exists and has a time, so it is tried again. Four bytes are too short for a
    // binary glTF header, hence the new reason.
    writeAt(path, "glTF", m_time);
    QVERIFY(!loadModel(path, &why));
    QCOMPARE(why, QString("This is not a glTF file."));
    why = "untouched";
    QVERIFY(!loadModel(path, &why));
    QCOMPARE(why, QString("untouched"));

    writeAt(path, GltfFixture::cube().glb(), m_time.addSecs(1));
    QVERIFY2(loadModel(path, &why), qPrintable(why));
    QCOMPARE(why, QString("untouched"));
}

void TestModelCache::threadsShareTheModel()
{
    const QString path = m_dir.filePath("five.glb");
    writeAt(path, GltfFixture::cube().glb(), m_time);
    // Sized before the threads start, so each thread writes its own element and the vector never
    // moves.
    std::vector<std::shared_ptr<const Model>> got(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&got, &path, i] { got[i] = loadModel(path, nullptr); });
    for (std::thread &t : threads)
        t.join();
    // Racing misses may each read once; afterwards every caller gets one model.
    for (const auto &m : got)
        QVERIFY(m && m->triangles.size() == 12);
    const auto settled = loadModel(path, nullptr);
    QCOMPARE(loadModel(path, nullptr).get(), settled.get());
}

QTEST_GUILESS_MAIN(TestModelCache)
#include "tst_modelcache.moc"
