// The render queue's file: what a restart reads back.
#include "editor/export/renderqueue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

class TestRenderQueue : public QObject
{
    Q_OBJECT

private slots:
    void interruptedFilmsWaitAgain()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("render-queue.json");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            R"({"jobs":[{"id":"a","output":"/f/a.mp4","state":"rendering"},{"id":"b","output":"/f/b.mp4","state":"done"}]})");
        f.close();
        RenderQueue queue(path);
        QCOMPARE(queue.restore(), 1);
        QCOMPARE(queue.jobs().size(), 2);
        QCOMPARE(queue.job("a")->state, RenderQueue::JobState::Queued);
        QCOMPARE(queue.job("b")->state, RenderQueue::JobState::Done);
    }

    void oversizedFileIsNotRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("render-queue.json");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"jobs":[{"id":"a","output":"/f/a.mp4","state":"rendering"}]})");
        // Sparse: the size is there without the disk space.
        QVERIFY(f.resize(RenderQueue::kMaxFileBytes + 1));
        f.close();
        RenderQueue queue(path);
        QCOMPARE(queue.restore(), 0);
        QVERIFY(queue.jobs().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRenderQueue)
#include "tst_renderqueue.moc"
