/*
 * Makes the scenes and takes the measurements that a studio window benchmark strings together. Its
 * files go into one temporary folder, where the pictures and the clip are made on first use and
 * found by name afterwards. An on-air run fills the database, settles, measures the GUI thread's
 * processor time over a blocking loop and then stops. The other waits turn the event loop instead
 * of sleeping, so the window goes on working meanwhile.
 */
#include "bench/studio/ui/studiowindowbench.h"

#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"

#include "studio/app/database.h"
#include "studio/model/sourcekind.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/shell/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <ctime>

namespace studiobench {

// The folder is created at the first call and removed with its contents when the static object is
// destroyed at exit, so paths inside it hold for the whole run.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

void waitExposed(QWidget *w)
{
    QElapsedTimer t;
    t.start();
    // The window handle is null until the native window exists, so it is tested first. Running out
    // of time is not reported to the caller.
    while ((!w->windowHandle() || !w->windowHandle()->isExposed()) && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

Source layer(int kind, const QRectF &rect, const QString &path, const QString &text)
{
    Source s;
    s.kind = kind;
    s.rect = rect;
    s.path = path;
    s.text = text;
    // A layer with neither text nor path, such as the clock, gets an empty name.
    s.name = text.isEmpty() ? path : text;
    return s;
}

QString backgroundPicture()
{
    const QString path = workDir().filePath(QStringLiteral("studio.png"));
    if (QFile::exists(path))
        return path;
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(QColor(30, 50, 80));
    {
        // The inner scope ends the painter before the picture is saved.
        QPainter p(&picture);
        p.setBrush(QColor(200, 150, 120));
        p.drawEllipse(QRect(700, 200, 520, 800));
    }
    picture.save(path);
    return path;
}

void addScenes(Database &db, int count)
{
    const QString background = backgroundPicture();
    for (int i = 0; i < count; ++i) {
        const qint64 id = db.addScene(QStringLiteral("Scene %1").arg(i + 1));
        db.addSource(id, layer(int(SourceKind::Image), QRectF(0, 0, 1, 1), background));
        db.addSource(id,
                     layer(int(SourceKind::Text), QRectF(0.05, 0.8, 0.6, 0.08), QString(),
                           QStringLiteral("Guest %1, the evening programme").arg(i + 1)));
        db.addSource(id, layer(int(SourceKind::Clock), QRectF(0.03, 0.03, 0.1, 0.06)));
    }
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void settleOnAir(const QString &timing)
{
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QFile::remove(timing);
}

double runOnAirFor(int seconds)
{
    const double cpu0 = threadCpuMs();
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    // An unset or non-numeric variable reads as 0 and leaves the caller's seconds in force.
    const int chosen = qEnvironmentVariableIntValue("JORV_ONAIR_SECONDS");
    QTimer::singleShot((chosen > 0 ? chosen : seconds) * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    // 3000 ms of processor time over 20000 ms gives 15; work done on other threads does not count.
    return 100.0 * (threadCpuMs() - cpu0) / double(t.elapsed());
}

void stopOnAir(MainWindow &w)
{
    w.recordings()->stopRecording();
    w.onAir()->markStopping();
    QElapsedTimer stop;
    stop.start();
    while (w.onAir()->airState() != StreamEncoder::Idle && stop.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

int runWindowBenchmarks(int argc, char **argv)
{
    // Qt reads the platform when the application object is built, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("JORV_TICK_TIMING"))
        qputenv("JORV_TICK_TIMING", workDir().filePath(QStringLiteral("ticks.txt")).toLocal8Bit());
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}

bool addOnAirScene(Database &db)
{
    const QString clip = benchsupport::makeBusyClip(workDir().path());
    // Leaves before the database is touched, so a failed clip adds no half-made scene.
    if (clip.isEmpty())
        return false;
    const QString logo = workDir().filePath(QStringLiteral("logo.png"));
    if (!QFile::exists(logo)) {
        QImage logoPicture(400, 200, QImage::Format_ARGB32_Premultiplied);
        logoPicture.fill(QColor(255, 255, 255, 160));
        logoPicture.save(logo);
    }
    const qint64 id = db.addScene(QStringLiteral("Studio"));
    Source camera = layer(int(SourceKind::VideoFile), QRectF(0, 0, 1, 1), clip);
    camera.visible = true;
    db.addSource(id, camera);
    db.addSource(id, layer(int(SourceKind::Image), QRectF(0.8, 0.03, 0.17, 0.12), logo));
    db.addSource(id, layer(int(SourceKind::Clock), QRectF(0.03, 0.03, 0.1, 0.06)));
    Source ticker = layer(int(SourceKind::Ticker), QRectF(0, 0.9, 1, 0.07), QString(),
                          QStringLiteral("Markets close higher as the storm moves east; roads reopen in the valley"));
    ticker.fontPct = 4;
    db.addSource(id, ticker);
    return true;
}

} // namespace studiobench
