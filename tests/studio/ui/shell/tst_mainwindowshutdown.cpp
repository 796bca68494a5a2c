// The main window's destructor with running jobs: every output leaves the
// engine before its encoder stops, and the stops come in their fixed order.
#include "studio/app/database.h"
#include "studio/engine/streamencoder.h"
#include "studio/guests/pelmo.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/shutdownarea.h"
#include "tests/support/tempdatadir.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

// Destroys the main window while real encoders are recording and checks the order of the steps it
// leaves in a log. The window's shutdown observer and the encoders write to the same string list,
// so a line's position tells when its step happened. Encoders are started and live before they are
// handed to the window as jobs, and they remain the test's own, so their state can be read after
// the window is gone. Further tests cover a window without jobs, the time stamp of the busy state
// and a resource sample still running at the end.
MixSource silence()
{
    MixSource s;
    s.open = [] { return 1; };
    // Two floats for every frame, one for each channel: 480 frames fill 960 values.
    s.read = [](int, float *out, int frames) { std::fill(out, out + 2 * frames, 0.0f); };
    return s;
}

// An encoder that records to a file and notes in the shared log when its
// stop begins.
StreamEncoder *spyEncoder(const QString &name, const QString &file, QStringList *log)
{
    // The caller owns the encoder; both callers put it into a unique_ptr at once.
    auto *e = new StreamEncoder(silence());
    // The expected "stop encoder ..." lines carry this name, which is how the steps of several
    // encoders are told apart.
    e->setObjectName(name);
    EncoderSettings s;
    s.size = QSize(320, 180);
    s.videoKbps = 400;
    s.destinations = {{QStringLiteral("file"), file, QString()}};
    e->start(s);
    QElapsedTimer t;
    t.start();
    // Gives up after 20 seconds without an error, so a caller that depends on the Live state has
    // to check it. The waiting runs the event loop, which lets state changes be delivered.
    while (e->state() != StreamEncoder::Live && t.elapsed() < 20000)
        QTest::qWait(20);
    // Connected only after the start, so nothing from before is logged. The direct connection
    // writes the line at the moment of the change; a queued one would wait for the event loop and
    // land too late in the order.
    QObject::connect(
        e, &StreamEncoder::stateChanged, e,
        [log, name](StreamEncoder::State state) {
            if (state == StreamEncoder::Idle)
                log->append(QStringLiteral("idle ") + name);
        },
        Qt::DirectConnection);
    return e;
}

// Wraps an encoder without taking ownership, at the picture size spyEncoder set. The scene
// recordings pass OwnScene in place of the default kind.
OutputConfig output(StreamEncoder *e, OutputConfig::Kind kind = OutputConfig::Program)
{
    OutputConfig c;
    c.kind = kind;
    c.encoder = e;
    c.size = QSize(320, 180);
    return c;
}

// Gives -1 for a line that isn't in the log, which the order check below relies on.
qsizetype indexOf(const QStringList &log, const QString &line)
{
    return log.indexOf(line);
}

} // namespace

class TestMainWindowShutdown : public QObject
{
    Q_OBJECT
private slots:
    void everyJobRunning();
    void idleStopsNothing();
    void busyWhileRecording();
    void waitsForResourceSample();
};

void TestMainWindowShutdown::everyJobRunning()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 a = db.addScene(QStringLiteral("A"));
    const qint64 b = db.addScene(QStringLiteral("B"));
    // Declared before the encoders and the window because both write to it, so it is destroyed
    // after them.
    QStringList log;
    std::vector<std::unique_ptr<StreamEncoder>> owned;
    auto make = [&](const char *name) -> StreamEncoder * {
        owned.emplace_back(
            spyEncoder(QString::fromLatin1(name), dir.filePath(QString::fromLatin1(name) + ".ts"), &log));
        return owned.back().get();
    };
    auto w = std::make_unique<MainWindow>(&db);
    // Set before the first job is adopted, so that the count of engine outputs is in the log when
    // it is checked.
    w->shutdown()->setShutdownObserver([&log](const QString &step) { log.append(step); });
    StreamEncoder *recording = make("recording");
    StreamEncoder *sceneA = make("sceneA");
    StreamEncoder *sceneB = make("sceneB");
    StreamEncoder *montage = make("montage");
    StreamEncoder *iso = make("iso");
    StreamEncoder *extra = make("extra");
    StreamEncoder *screen = make("screen");
    w->recordings()->adoptJob(RecordingsArea::OutputJob::Recording, {output(recording)});
    // Two jobs of the same kind, told apart by the id of their scene.
    w->recordings()->adoptJob(RecordingsArea::OutputJob::SceneRecording, {output(sceneA, OutputConfig::OwnScene)}, a);
    w->recordings()->adoptJob(RecordingsArea::OutputJob::SceneRecording, {output(sceneB, OutputConfig::OwnScene)}, b);
    w->recordings()->adoptJob(RecordingsArea::OutputJob::Montage, {output(montage)});
    w->recordings()->adoptJob(RecordingsArea::OutputJob::Iso, {output(iso)});
    w->recordings()->adoptJob(RecordingsArea::OutputJob::Destinations, {output(extra)});
    w->recordings()->adoptJob(RecordingsArea::OutputJob::OutputWindow, {output(screen)});
    w->onAir()->addExtraEncoder(extra);
    w->outputs()->addOutputEncoder(screen);
    // One output for each of the seven adopted jobs.
    QCOMPARE(log.last(), QStringLiteral("engine outputs 7"));
    // The handler is there while the window lives; the last check finds it gone with the window.
    QVERIFY(Pelmo::instance().handlers().readMix);
    for (const auto &e : owned)
        QCOMPARE(e->state(), StreamEncoder::Live);
    // Emptied so that the first line afterwards is the first step of the shutdown.
    log.clear();
    w.reset();

    // The engine lets go of every output before any encoder stops.
    QCOMPARE(log.first(), QStringLiteral("engine outputs 0"));
    // Later reports of the engine's outputs may follow, but each has to say 0: an output put back
    // during the shutdown would show up here.
    for (const QString &line : std::as_const(log))
        if (line.startsWith(QLatin1String("engine outputs")))
            QCOMPARE(line, QStringLiteral("engine outputs 0"));
    // These steps must come in this order, though other lines, such as the encoders' idle notes,
    // may stand between them. The main encoder is the window's own and stops without having been
    // adopted as a job.
    const QStringList order{QStringLiteral("stop encoder recording"),   QStringLiteral("recording stopped"),
                            QStringLiteral("stop encoder sceneA"),      QStringLiteral("stop encoder montage"),
                            QStringLiteral("montage stopped"),          QStringLiteral("stop encoder iso"),
                            QStringLiteral("stop encoder mainEncoder"), QStringLiteral("stop encoder extra"),
                            QStringLiteral("stop encoder screen"),      QStringLiteral("scene sender deleted"),
                            QStringLiteral("engine shut down"),         QStringLiteral("inputs closed")};
    // Starting at -1 makes a missing step fail as well: its index is -1, which isn't greater.
    qsizetype previous = -1;
    for (const QString &step : order) {
        const qsizetype at = indexOf(log, step);
        QVERIFY2(at > previous, qPrintable(step + " in " + log.join(" | ")));
        previous = at;
    }
    // Compared with the montage only, so the order of the two scene recordings between themselves
    // is left open.
    QVERIFY(indexOf(log, QStringLiteral("stop encoder sceneB")) < indexOf(log, QStringLiteral("stop encoder montage")));
    // The montage files are written but the editor is not started.
    QVERIFY(!log.contains(QStringLiteral("montage stopped, editor started")));
    for (const auto &e : owned)
        QCOMPARE(e->state(), StreamEncoder::Idle);
    QVERIFY(!Pelmo::instance().handlers().readMix);
}

void TestMainWindowShutdown::idleStopsNothing()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    QStringList log;
    auto w = std::make_unique<MainWindow>(&db);
    w->shutdown()->setShutdownObserver([&log](const QString &step) { log.append(step); });
    w.reset();
    // The whole log is compared, so any additional step fails. Even without jobs the outputs are
    // cleared and the main encoder is told to stop.
    QCOMPARE(log,
             (QStringList{QStringLiteral("engine outputs 0"), QStringLiteral("stop encoder mainEncoder"),
                          QStringLiteral("scene sender deleted"), QStringLiteral("engine shut down"),
                          QStringLiteral("inputs closed")}));
}

void TestMainWindowShutdown::busyWhileRecording()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    QStringList log;
    auto w = std::make_unique<MainWindow>(&db);
    w->recordings()->updateBusyState();
    QVERIFY(!w->recordings()->busy());
    // Zero stands for never having been busy, until the first job sets a time.
    QCOMPARE(w->recordings()->lastBusyMs(), 0);
    std::unique_ptr<StreamEncoder> recording(spyEncoder(QStringLiteral("rec"), dir.filePath("rec.ts"), &log));
    w->recordings()->adoptJob(RecordingsArea::OutputJob::Recording, {output(recording.get())});
    QVERIFY(w->recordings()->busy());
    QVERIFY(w->recordings()->lastBusyMs() > 0);
    QTest::qWait(20);
    // Taken while recording, as the lower bound for the stamp at the end.
    const qint64 during = w->recordings()->lastBusyMs();
    w->recordings()->stopRecording();
    QVERIFY(!w->recordings()->busy());
    const qint64 ended = w->recordings()->lastBusyMs();
    QVERIFY(ended >= during); // the end is stamped once more
    QTest::qWait(20);
    // Updated once more while idle and after a pause: the stamp has to stay at the moment the
    // recording ended, not move on with the clock.
    w->recordings()->updateBusyState();
    QCOMPARE(w->recordings()->lastBusyMs(), ended); // then no longer
}

void TestMainWindowShutdown::waitsForResourceSample()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    QStringList log;
    // Atomic, so that it can be set from another thread, and declared before the window, so that
    // it still exists when a late sample writes to it.
    std::atomic<bool> finished{false};
    auto w = std::make_unique<MainWindow>(&db);
    w->shutdown()->setShutdownObserver([&log](const QString &step) { log.append(step); });
    w->header()->setResourceSampler([&finished] {
        // Long enough that the sample is still running when the window is destroyed right after
        // asking for it.
        QThread::msleep(300);
        finished = true;
        return ResourceUsage{};
    });
    w->header()->sampleResources();
    w.reset();
    // True only if the destructor waited the sample out. The log then shows that this wait came
    // before all other steps.
    QVERIFY(finished.load());
    QCOMPARE(log.first(), QStringLiteral("resource sample waited"));
}

QTEST_MAIN(TestMainWindowShutdown)
#include "tst_mainwindowshutdown.moc"
