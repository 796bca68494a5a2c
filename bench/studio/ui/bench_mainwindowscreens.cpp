// The main window with its scene bank of eight live thumbnails, Screen 2's
// grid of every scene and the master control view open: the frame engine's
// tick, and the GUI thread's own CPU time as a share of one core.
#include "bench/support/ticktimings.h"
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/ui/mainwindow.h"
#include "studio/ui/mastercontrolwindow.h"
#include "studio/ui/previewwidget.h"
#include "studio/ui/scenegrid.h"
#include "studio/ui/scenethumbnail.h"
#include "studio/ui/thumbnailstrip.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <numeric>

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

void waitExposed(QWidget *w)
{
    QElapsedTimer t;
    t.start();
    while ((!w->windowHandle() || !w->windowHandle()->isExposed()) && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// CPU time of the calling thread, user and system, in nanoseconds.
qint64 threadCpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return (qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000
            + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec)
           * 1000;
}

QString backgroundPicture()
{
    const QString path = workDir().filePath(QStringLiteral("studio.png"));
    if (QFile::exists(path))
        return path;
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(QColor(30, 50, 80));
    {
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
        Source picture;
        picture.kind = int(SourceKind::Image);
        picture.path = background;
        picture.name = background;
        db.addSource(id, picture);
        Source text;
        text.kind = int(SourceKind::Text);
        text.rect = QRectF(0.05, 0.8, 0.6, 0.08);
        text.text = QStringLiteral("Guest %1, the evening programme").arg(i + 1);
        text.name = text.text;
        db.addSource(id, text);
        Source clock;
        clock.kind = int(SourceKind::Clock);
        clock.rect = QRectF(0.03, 0.03, 0.1, 0.06);
        db.addSource(id, clock);
    }
}

// Argument 0: the monitors alone (the bank hidden); 1: the bank as the
// window starts; 2: the bank, Screen 2's grid and the master control view.
void BM_ViewsOpen(benchmark::State &state)
{
    const bool noBank = state.range(0) == 0;
    const bool allViews = state.range(0) == 2;
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    int thumbnailPaints = 0, tilePaints = 0, monitorPaints = 0;
    double guiShare = 0;
    for (auto _ : state) {
        QFile::remove(timing);
        Database db;
        db.open(workDir().filePath(QStringLiteral("views%1").arg(state.range(0))), nullptr);
        addScenes(db, 8);
        // A stored divider state: no first-start Standard re-shows the sections.
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.selectRow(1);
        if (noBank)
            w.setSectionHidden(w.bankStrip(), true);
        for (PreviewWidget *m : {w.programMonitor(), w.previewMonitor()})
            QObject::connect(m, &PreviewWidget::painted, [&monitorPaints] { ++monitorPaints; });
        for (SceneThumbnail *t : w.sceneThumbnails())
            QObject::connect(t, &SceneThumbnail::painted, [&thumbnailPaints] { ++thumbnailPaints; });
        if (allViews) {
            // Screen 2's button opens the grid and hands the engine every scene.
            for (QPushButton *b : w.findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Screen 2"))
                    b->setChecked(true);
            w.extraScreens().first()->resize(1920, 1080);
            waitExposed(w.extraScreens().first());
            w.masterControl()->show();
            waitExposed(w.masterControl());
            QObject::connect(w.sceneGrid(), &SceneGrid::tilePainted, [&tilePaints] { ++tilePaints; });
        }
        // A real event loop: it sleeps until there is work, so the GUI
        // thread's time is its own work and not a polling loop's.
        const qint64 cpuStart = threadCpuNs();
        QElapsedTimer t;
        t.start();
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        guiShare = double(threadCpuNs() - cpuStart) / double(t.nsecsElapsed()) * 100.0;
    }
    const benchsupport::TickTimings ticks = benchsupport::readTickTimings(timing);
    if (!ticks.found) {
        state.SkipWithError("no timing lines");
        return;
    }
    state.counters["ticks"] = double(ticks.composeMs.size());
    state.counters["compose_ms"] = benchsupport::meanOf(ticks.composeMs);
    state.counters["tick_ms"] = benchsupport::meanOf(ticks.wholeMs);
    state.counters["tick_p99_ms"] = benchsupport::percentileOf(ticks.wholeMs, 0.99);
    state.counters["gui_core_pct"] = guiShare;
    state.counters["thumbnail_paints"] = thumbnailPaints;
    state.counters["tile_paints"] = tilePaints;
    state.counters["monitor_paints"] = monitorPaints;
}

} // namespace

BENCHMARK(BM_ViewsOpen)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("JORV_TICK_TIMING"))
        qputenv("JORV_TICK_TIMING", workDir().filePath(QStringLiteral("ticks.txt")).toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
