// Every kind of graphic on air at once over a 3D studio, as the last
// graphics to land asked, and the 3D studio window at work beside the air: a ticker, the QR title, a name title, the news
// strap, a template-14 CG page and slate 1400 over a kind-21 studio whose
// screen shows a second scene, recorded at 1080p30. The figures: the
// engine's compose and tick from its timing lines, the share of ticks
// composed within 25 ms, and the recording's frames per second.
#include "bench/studio/ui/studiowindowbench.h"
#include "bench/support/ticktimings.h"
#include "studio/app/database.h"
#include "studio/graphics/cgpage.h"
#include "studio/graphics/titleswindow.h"
#include "studio/graphics/titles/newsstrap.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/studio/graphics/studio3d/gltffixture.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

using namespace studiobench;

// A floor, a back wall and one screen, with a talent mark.
QString studioModel()
{
    GltfFixture f;
    const int uv = f.floats({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2", 2);
    const int quad = f.indices({0, 1, 2, 0, 2, 3});
    const auto plane = [&](std::vector<float> corners, const char *name, QJsonArray colour) {
        const int pos = f.floats(corners, "VEC3", 3);
        const int material = f.append(
            "materials", QJsonObject{{"name", QString::fromLatin1(name)},
                                     {"pbrMetallicRoughness", QJsonObject{{"baseColorFactor", colour}}}});
        return f.node(QJsonObject{{"name", QString::fromLatin1(name)},
                                  {"mesh", f.mesh(QJsonObject{{"POSITION", pos}, {"TEXCOORD_0", uv}}, quad, material)}});
    };
    const int floor = plane({-8, 0, 6, 8, 0, 6, 8, 0, -6, -8, 0, -6}, "Floor", QJsonArray{0.3, 0.3, 0.35, 1});
    const int wall = plane({-8, 0, -3, 8, 0, -3, 8, 6, -3, -8, 6, -3}, "Wall", QJsonArray{0.2, 0.25, 0.5, 1});
    const int screen = plane({-2, 1.2f, -2.9f, 2, 1.2f, -2.9f, 2, 3.45f, -2.9f, -2, 3.45f, -2.9f}, "JORV_Screen_Main",
                             QJsonArray{1, 1, 1, 1});
    const int talent = f.node(QJsonObject{{"name", "JORV_Talent_1"}, {"translation", QJsonArray{1.5, 0, 0}}});
    f.roots(QJsonArray{floor, wall, screen, talent});
    const QString path = workDir().filePath(QStringLiteral("studio.glb"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(f.glb());
    return path;
}

// Frames and seconds of the first video stream.
QPair<double, double> recordedLength(const QString &file)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=nb_read_frames:format=duration"), QStringLiteral("-of"),
                 QStringLiteral("default=nw=1"), file});
    if (!probe.waitForFinished(60000))
        return {};
    double frames = 0, seconds = 0;
    for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList pair = line.trimmed().split(QLatin1Char('='));
        if (pair.size() == 2 && pair[0] == QLatin1String("nb_read_frames"))
            frames = pair[1].toDouble();
        else if (pair.size() == 2 && pair[0] == QLatin1String("duration"))
            seconds = pair[1].toDouble();
    }
    return {frames, seconds};
}

void BM_EverythingOnAir(benchmark::State &state)
{
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    const QString model = studioModel();
    benchsupport::TickTimings ticks;
    QPair<double, double> recorded;
    for (auto _ : state) {
        QFile::remove(timing);
        Database db;
        db.open(workDir().filePath(QStringLiteral("everything")), nullptr);
        const qint64 studio = db.addScene(QStringLiteral("Studio"));
        const qint64 second = db.addScene(QStringLiteral("Screen"));
        db.addSource(second, layer(int(SourceKind::Image), QRectF(0, 0, 1, 1), backgroundPicture()));
        db.addSource(second, layer(int(SourceKind::Clock), QRectF(0.05, 0.05, 0.3, 0.15)));

        const QJsonObject setup{{"screens", QJsonObject{{"JORV_Screen_Main", double(second)}}},
                                {"free", QJsonObject{{"position", QJsonArray{0, 1.7, 7}},
                                                     {"target", QJsonArray{0, 1.6, 0}},
                                                     {"lens", 30}}}};
        if (state.range(1))
            db.addSource(studio, layer(int(SourceKind::Studio3D), QRectF(0, 0, 1, 1), model,
                                       QString::fromUtf8(QJsonDocument(setup).toJson(QJsonDocument::Compact))));
        else
            db.addSource(studio, layer(int(SourceKind::Image), QRectF(0, 0, 1, 1), backgroundPicture()));
        Source ticker = layer(int(SourceKind::Ticker), QRectF(0, 0.93, 1, 0.06), QString(),
                              QStringLiteral("Markets close higher as the storm moves east; roads reopen in the valley"));
        ticker.fontPct = 4;
        db.addSource(studio, ticker);
        Source qr = layer(int(SourceKind::QrCode), QRectF(0.84, 0.05, 0.12, 0.26), QStringLiteral("Vote now"),
                          QStringLiteral("https://example.org/vote?show=evening"));
        qr.color = Qt::black;
        db.addSource(studio, qr);
        Source title = layer(int(SourceKind::NameTitle), QRectF(0.05, 0.62, 0.5, 0.1),
                             QStringLiteral("lt|0|#ff0e1421|#ffffffff|"), QStringLiteral("Anna Petrosyan\nCorrespondent"));
        title.color = QColor(0xd6, 0x1f, 0x2c);
        db.addSource(studio, title);
        NewsStrap look;
        look.lines = {QStringLiteral("The first headline of the hour"), QStringLiteral("A second headline")};
        Source strap = layer(int(SourceKind::TitleVariant), QRectF(0.03, 0.72, 0.94, 0.2), look.toJson());
        strap.color = QColor(214, 31, 44);
        db.addSource(studio, strap);
        CgPage page = CgPage::fromTemplate(14).withFields({{QStringLiteral("Headline"), QStringLiteral("News")}});
        page.takenAt = QDateTime::currentMSecsSinceEpoch();
        db.addSource(studio, layer(int(SourceKind::AudienceOverlay), QRectF(0, 0, 1, 1), page.toJsonText()));
        db.addSource(studio, layer(int(SourceKind::Gfx), QRectF(0, 0, 1, 1), QStringLiteral("{\"style\":1400}"),
                                   QStringLiteral("0.05;0.93")));

        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.sceneState()->selectRow(0);
        w.recordings()->configureTestRecording({QStringLiteral("program")}, workDir().filePath(QStringLiteral("rec")),
                                               QStringLiteral("ts"), 1080, 15000);
        w.onAir()->goLive();
        w.recordings()->startRecording();
        settleOnAir(timing);
        QEventLoop loop;
        QTimer::singleShot(int(state.range(0)) * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        ticks = benchsupport::readTickTimings(timing);
        const QStringList files = w.recordings()->recordingFiles();
        stopOnAir(w);
        if (!files.isEmpty())
            recorded = recordedLength(files.first());
    }
    int within = 0;
    for (double ms : std::as_const(ticks.composeMs))
        within += ms <= 25 ? 1 : 0;
    state.counters["ticks"] = double(ticks.composeMs.size());
    benchsupport::reportStageTimes(state, ticks);
    state.counters["compose_within_25ms_pct"] =
        ticks.composeMs.isEmpty() ? 0 : 100.0 * within / double(ticks.composeMs.size());
    state.counters["recorded_frames"] = recorded.first;
    state.counters["recorded_s"] = recorded.second;
    state.counters["recorded_fps"] = recorded.second > 0 ? recorded.first / recorded.second : 0;
}

// The 3D studio window open on Preview's studio while Program, a studio
// scene too, is on air and recorded: the share of the GUI thread's time its
// own work takes (the window's preview draws on the pool), and the engine's
// compose and tick.
void BM_StudioWindowOnAir(benchmark::State &state)
{
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    const QString studio = QStringLiteral(":/studios/JORV News Studio.glb");
    benchsupport::TickTimings ticks;
    double guiShare = 0;
    for (auto _ : state) {
        QFile::remove(timing);
        Database db;
        db.open(workDir().filePath(QStringLiteral("studiowindow")), nullptr);
        for (const char *name : {"On air", "Next"}) {
            const qint64 id = db.addScene(QString::fromLatin1(name));
            db.addSource(id, layer(int(SourceKind::Studio3D), QRectF(0, 0, 1, 1), studio));
            db.addSource(id, layer(int(SourceKind::Clock), QRectF(0.03, 0.03, 0.1, 0.06)));
        }
        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.sceneState()->selectRow(0);
        w.recordings()->configureTestRecording({QStringLiteral("program")}, workDir().filePath(QStringLiteral("rec3d")),
                                               QStringLiteral("ts"), 1080, 15000);
        w.onAir()->goLive();
        w.recordings()->startRecording();
        w.sceneState()->selectRow(1); // the window works on Preview's studio
        w.studio3D()->openStudio3DWindow();
        settleOnAir(timing);
        const double cpu0 = threadCpuMs();
        QElapsedTimer t;
        t.start();
        QEventLoop loop;
        QTimer::singleShot(int(state.range(0)) * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        guiShare = 100.0 * (threadCpuMs() - cpu0) / double(t.elapsed());
        ticks = benchsupport::readTickTimings(timing);
        stopOnAir(w);
    }
    state.counters["gui_thread_pct"] = guiShare;
    state.counters["ticks"] = double(ticks.composeMs.size());
    benchsupport::reportStageTimes(state, ticks);
}

// A 3D studio scene alone on Program and recorded (0), then with a second view of it on
// Preview, Preview recorded too and a cut halfway (1): compose and tick, and the gaps of
// more than 50 ms between ticks (the engine fell behind), overall and in the second after the cut.
void BM_Studio3DTake(benchmark::State &state)
{
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    const QString model = studioModel();
    const bool take = state.range(1) != 0;
    benchsupport::TickTimings ticks;
    int lateAfterTake = 0;
    bool taken = false;
    for (auto _ : state) {
        QFile::remove(timing);
        Database db;
        db.open(workDir().filePath(take ? QStringLiteral("take3d") : QStringLiteral("alone3d")), nullptr);
        const auto view = [](QJsonArray position) {
            const QJsonObject setup{
                {"free", QJsonObject{{"position", position}, {"target", QJsonArray{0, 1.6, 0}}, {"lens", 30}}}};
            return QString::fromUtf8(QJsonDocument(setup).toJson(QJsonDocument::Compact));
        };
        const qint64 wide = db.addScene(QStringLiteral("Wide"));
        db.addSource(wide, layer(int(SourceKind::Studio3D), QRectF(0, 0, 1, 1), model, view({0, 1.7, 7})));
        const qint64 close = db.addScene(QStringLiteral("Close"));
        db.addSource(close, layer(int(SourceKind::Studio3D), QRectF(0, 0, 1, 1), model, view({1.5, 1.6, 4})));
        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.sceneState()->selectRow(0);
        w.recordings()->configureTestRecording(take ? QStringList{QStringLiteral("program"), QStringLiteral("preview")}
                                                    : QStringList{QStringLiteral("program")},
                                               workDir().filePath(QStringLiteral("rec3dtake")), QStringLiteral("ts"),
                                               1080, 15000);
        w.onAir()->goLive();
        w.recordings()->startRecording();
        if (take)
            w.sceneState()->selectRow(1);
        settleOnAir(timing);
        QEventLoop loop;
        double takenAt = -1; // on the engine's tick clock: the last tick before the take
        if (take)
            QTimer::singleShot(int(state.range(0)) * 500, &w, [&] {
                const benchsupport::TickTimings before = benchsupport::readTickTimings(timing);
                takenAt = before.atMs.isEmpty() ? -1 : before.atMs.last();
                taken = w.sceneState()->takeWithTransition(0, 0);
            });
        QTimer::singleShot(int(state.range(0)) * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        ticks = benchsupport::readTickTimings(timing);
        stopOnAir(w);
        QList<double> afterTake;
        for (double at : std::as_const(ticks.atMs))
            if (takenAt >= 0 && at >= takenAt && at <= takenAt + 1000)
                afterTake.append(at);
        lateAfterTake = benchsupport::gapsLongerThan(afterTake, 50);
    }
    state.counters["ticks"] = double(ticks.composeMs.size());
    benchsupport::reportStageTimes(state, ticks);
    state.counters["late_ticks"] = benchsupport::gapsLongerThan(ticks.atMs, 50);
    if (take) {
        state.counters["taken"] = taken ? 1 : 0;
        state.counters["late_ticks_after_take"] = lateAfterTake;
    }
}

// The titles window's name title taken over a picture on Program, the
// window showing Program and Preview as it does on air: the engine's
// compose of every tick from the take on (the entrance included), its
// median and 99th percentile, read from the timing lines; the on_ figures
// are those of the ticks while the title is on, before it leaves by itself.
void BM_NameTitleWindow(benchmark::State &state)
{
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    benchsupport::TickTimings ticks;
    double takenAt = 0, leftAt = -1;
    for (auto _ : state) {
        Database db;
        db.open(workDir().filePath(QStringLiteral("nametitle")), nullptr);
        const qint64 scene = db.addScene(QStringLiteral("Studio"));
        db.addSource(scene, layer(int(SourceKind::Image), QRectF(0, 0, 1, 1), backgroundPicture()));
        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.sceneState()->selectRow(0);
        TitlesWindow *titles = w.graphics()->titlesWindow();
        titles->setStyle(int(state.range(1)));
        titles->setPerson(QStringLiteral("Anna Petrosyan"), QStringLiteral("Correspondent"));
        settleOnAir(timing);
        // On the engine's tick clock: the last tick before the take, and the
        // last before the title left by itself (its hide-after time).
        const auto lastTick = [&] {
            const benchsupport::TickTimings now = benchsupport::readTickTimings(timing);
            return now.atMs.isEmpty() ? 0.0 : now.atMs.last();
        };
        takenAt = lastTick();
        titles->takePerson(titles->indexOfPerson(QStringLiteral("Anna Petrosyan")));
        const QMetaObject::Connection left = QObject::connect(titles, &TitlesWindow::titleChanged, titles, [&] {
            if (leftAt < 0 && !titles->titleSource().visible)
                leftAt = lastTick();
        });
        runOnAirFor(int(state.range(0)));
        QObject::disconnect(left);
        ticks = benchsupport::readTickTimings(timing);
        titles->setTitleOnAir(false);
    }
    QList<double> whileOn;
    for (qsizetype i = 0; i < ticks.atMs.size() && i < ticks.composeMs.size(); ++i)
        if (ticks.atMs[i] > takenAt && (leftAt < 0 || ticks.atMs[i] <= leftAt))
            whileOn.append(ticks.composeMs[i]);
    state.counters["ticks"] = double(ticks.composeMs.size());
    state.counters["compose_median_ms"] = benchsupport::percentileOf(ticks.composeMs, 0.5);
    state.counters["compose_p99_ms"] = benchsupport::percentileOf(ticks.composeMs, 0.99);
    // The title's own time on air, from the take to its leaving.
    state.counters["on_ticks"] = double(whileOn.size());
    state.counters["on_ms"] = leftAt < 0 ? -1 : leftAt - takenAt;
    state.counters["on_median_ms"] = benchsupport::percentileOf(whileOn, 0.5);
    state.counters["on_p99_ms"] = benchsupport::percentileOf(whileOn, 0.99);
    state.counters["limit_median_ms"] = 0.5;
    state.counters["limit_p99_ms"] = 1.0;
}

} // namespace

// Seconds on air from the take, and the title's style.
BENCHMARK(BM_NameTitleWindow)->Args({20, 0})->Args({20, 8})->Args({20, 15})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StudioWindowOnAir)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

// Seconds on air; over the 3D studio (1) or, for comparison, a picture (0).
BENCHMARK(BM_EverythingOnAir)->Args({10, 1})->Args({10, 0})->Iterations(1)->Unit(benchmark::kSecond);
// Seconds on air; alone on Program (0) or with Preview recorded and a take (1).
BENCHMARK(BM_Studio3DTake)->Args({10, 0})->Args({10, 1})->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return studiobench::runWindowBenchmarks(argc, argv);
}
