// Without a display there is no OpenGL here: the worker never starts, every
// request answers null and the studio layer draws the worked example in software;
// the worker thread's stop is checked with a thread of the test's own.
#include "studio/graphics/studio3d/gpu.h"
#include "studio/graphics/studio3d/gpuworker.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/software.h"
#include "tests/support/mediafixtures.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Studio3D;

class TestGpuFallback : public QObject
{
    Q_OBJECT

private slots:
    void noDisplayDrawsInSoftware()
    {
        QTemporaryDir dir;
        QVERIFY(testsupport::write3DFixtures(dir.path()));
        QString why;
        const auto model = loadModel(dir.filePath(QStringLiteral("marker.glb")), &why);
        QVERIFY2(model, qPrintable(why));
        startGpu();
        QVERIFY(!gpuReady(&why));
        QCOMPARE(why, QStringLiteral("The graphics card was not prepared."));
        Setup s;
        s.free = true;
        s.position = {0.0f, 1.6f, 10.0f};
        s.target = {0.0f, 1.6f, 0.0f};
        RenderRequest r;
        r.model = model;
        r.size = QSize(1920, 1080);
        r.view = viewAt(*model, s, 1.0, 0.5, 0.5, 1920.0 / 1080.0, 0, 0);
        QVERIFY(renderOnGpu(r).isNull());
        QImage out;
        std::vector<float> depth;
        renderSoftware(*model, r.view.viewProjection.constData(), r.size, {}, out, depth);
        QCOMPARE(out.pixelColor(1440, 540), QColor(0, 255, 0));
        shutdownGpu();
    }

    // A worker thread stuck past the limit is logged and left alive, never deleted; one
    // that stops is deleted with its worker.
    void stuckWorkerThreadLeftAlive()
    {
        QSemaphore stuck;
        QPointer<QThread> thread = new QThread;
        QPointer<QObject> worker = new QObject;
        worker->moveToThread(thread);
        thread->start();
        QSemaphore started;
        QMetaObject::invokeMethod(
            worker,
            [&stuck, &started] {
                started.release();
                stuck.acquire();
            },
            Qt::QueuedConnection);
        QVERIFY(started.tryAcquire(1, 5000));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not stop within 200 ms")));
        QVERIFY(!Studio3DGpu::stopWorkerThread(thread, worker, 200));
        QVERIFY(thread && worker && thread->isRunning());
        stuck.release();
        QVERIFY(thread->wait(5000));
        QVERIFY(Studio3DGpu::stopWorkerThread(thread, worker, 200));
        QVERIFY(!thread && !worker);
    }
};

int main(int argc, char **argv)
{
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestGpuFallback test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gpufallback.moc"
