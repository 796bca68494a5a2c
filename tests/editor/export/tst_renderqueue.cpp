// The background render queue: its file, its states and real films.
#include "editor/export/renderqueue.h"

#include "editor/export/exportpreset.h"
#include "editor/model/document.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

namespace {

// The numbers used for state in this file are 0 waiting, 1 rendering, 2 ready, 3 failed and 4
// stopped. The project defaults to "{}" because a job whose project text is empty is dropped on
// load. Attempts start at 1, so a test can tell a count that was kept from one that was set back
// to 0.
QJsonObject storedJob(const QString &id, int state, const QByteArray &project = "{}",
                      const QString &message = QString())
{
    return {{"id", id}, {"name", id}, {"format", "yt-720"}, {"project", QString::fromUtf8(project)},
            {"settings", QJsonObject{{"path", QString("/films/" + id + ".mp4")}}}, {"state", state}, {"attempts", 1},
            {"message", message}, {"added", "2026-05-01T10:00:00"}, {"finished", ""}};
}

// The local QFile closes when the helper returns, so the bytes are on disk before the caller
// builds a queue on the same path. A failed QVERIFY leaves this helper only; the test is marked
// failed but its body runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads the queue's file from disk, past the queue object, so a test sees what was stored and not
// what is held in memory. A file that cannot be opened, is not JSON or has no "jobs" gives an
// empty array, so callers check the size or a value and not merely that the call worked.
QJsonArray fileJobs(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value("jobs").toArray();
}

} // namespace

class TestRenderQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() before each test function and each data row. The variable set by the
    // encoder retry test belongs to the whole process and would otherwise still be set for the
    // films of the tests after it.
    void init() { qunsetenv("JORV_TEST_RENDER_FAIL_ONCE"); }
    void noFileIsAnEmptyQueueAndWritesNothing();
    void loading_data();
    void loading();
    void interruptedFilmIsStoredWaitingAtOnce();
    void oversizedFileIsNotRead();
    void fileForm();
    void startWithNothingWaiting();
    void filmsRenderInOrder();
    void progressNeverReachesTheFile();
    void everyFilmIsTriedAgainOnTheProcessorsEncoder();
    void unreadableProjectFailsAndTheQueueGoesOn();
    void stopThenNextFilm();
    void pauseThenStartDuringAFilm();
    void listEdits();
    void recoveredOutputPaths_data();
    void recoveredOutputPaths();
    void recoveredJobIsNotWrittenOverAForeignFile();
    void failedSaveIsReportedOnce();
    void readyFilmNamesWhatItWasDrawnWithout();

private:
    RenderJob filmJob(const QString &file) const;

    // Holds source.mkv, which the project in m_project points to, so it has to live as long as the
    // test object and not just for one test.
    QTemporaryDir m_media;
    // The project document written once in initTestCase(). Films made with filmJob() carry these
    // bytes, and tests that need another project replace them in the job.
    QByteArray m_project;
};

// Builds the one source clip and project that the rendering tests share. Ten frames of 160 by 90
// keep a render short. If a check fails here, Qt Test skips the test functions, which could not
// render without the clip.
void TestRenderQueue::initTestCase()
{
    testsupport::VideoSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.frames = 10;
    spec.withTone = true;
    QVERIFY(testsupport::makeVideo(m_media.filePath("source.mkv"), spec));
    m_project = testsupport::filmProject(m_media.filePath("source.mkv"), QSize(160, 90), 10, true).writeDocument();
}

// A film whose look file is refused is ready, and its line says it was drawn without the look.
void TestRenderQueue::readyFilmNamesWhatItWasDrawnWithout()
{
    QTemporaryDir dir;
    const QString look = dir.filePath("big.cube");
    // The header announces a table of 300 steps per axis, which is 300 x 300 x 300 = 27,000,000
    // entries, and a single entry follows, so the file cannot be taken as a look.
    writeFile(look, "LUT_3D_SIZE 300\n0 0 0\n");
    RenderJob job = filmJob(dir.filePath("a.mp4"));
    Project p;
    QString error;
    // A job carries its project as document bytes, so the look is put in by reading those bytes,
    // editing the clips and writing them back.
    QVERIFY(readProjectDocument(job.project, p, error));
    for (qsizetype i = 0; i < p.clips.size(); ++i)
        p.clips[i].fx.edit().lut = look;
    job.project = p.writeDocument();
    RenderQueue queue(dir.filePath("render-queue.json"));
    const QString id = queue.addJob(job);
    QSignalSpy done(&queue, &RenderQueue::allDone);
    queue.start();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 120000);
    // The job is copied once allDone has arrived, so the checks below all look at the same final
    // state.
    const RenderJob made = *queue.findJob(id);
    QCOMPARE(made.state, RenderState::Ready);
    // The state text gives the look's file name without its folder, followed by the reason it was
    // refused.
    QCOMPARE(RenderQueue::stateText(made),
             QStringLiteral("Ready \u00B7 Rendered without: big.cube: This is not a 3D .cube look file."));
    QVERIFY(QFileInfo(made.settings.path).size() > 1000);
}

// Makes a job as a new film would have it: the preset's settings worked out for the shared
// project, with the output path set to the given file. The job's name is the file name up to its
// first dot, so "out/a.mp4" gives "a".
RenderJob TestRenderQueue::filmJob(const QString &file) const
{
    Project p;
    QString error;
    readProjectDocument(m_project, p, error);
    RenderJob job;
    job.name = QFileInfo(file).baseName();
    job.format = QStringLiteral("yt-720");
    job.project = m_project;
    job.settings = presetSettings(*findExportPreset(QStringLiteral("yt-720")), p);
    // Replaces the size that came with the preset by the size of the source clip, so the test
    // films stay small.
    job.settings.size = QSize(160, 90);
    job.settings.path = file;
    return job;
}

// Building a queue must not create its file; the file first appears when there is something to
// store, as fileForm() shows with addJob().
void TestRenderQueue::noFileIsAnEmptyQueueAndWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("render-queue.json");
    RenderQueue queue(path);
    QVERIFY(queue.jobs().isEmpty());
    QCOMPARE(queue.interruptedCount(), 0);
    QVERIFY(!queue.isRunning());
    QVERIFY(!QFile::exists(path));
}

// Each row gives one stored job and what the queue must make of it. A job found rendering goes
// back to waiting with 0 attempts and the interrupted message. That message marks it: found
// rendering again with it, the job fails and keeps its attempts. States outside 0 to 4 go to the
// nearest end, so 7 becomes 4 and -1 becomes 0.
void TestRenderQueue::loading_data()
{
    QTest::addColumn<QJsonObject>("job");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("interrupted");
    QTest::newRow("waiting kept") << storedJob("a", 0) << 1 << 0 << 1 << "" << 0;
    QTest::newRow("rendering found interrupted")
        << storedJob("a", 1) << 1 << 0 << 0 << RenderQueue::interruptedText() << 1;
    QTest::newRow("interrupted twice fails")
        << storedJob("a", 1, "{}", RenderQueue::interruptedText()) << 1 << 3 << 1
        << RenderQueue::interruptedTwiceText() << 1;
    QTest::newRow("state 7 is stopped") << storedJob("a", 7) << 1 << 4 << 1 << "" << 0;
    QTest::newRow("state -1 is waiting") << storedJob("a", -1) << 1 << 0 << 1 << "" << 0;
    // With a count of 0, loading() returns before it compares state, attempts and message, so
    // those columns are fillers in this row and the next.
    QTest::newRow("empty project dropped") << storedJob("a", 0, "") << 0 << 0 << 0 << "" << 0;
    QTest::newRow("empty id dropped") << storedJob("", 0) << 0 << 0 << 0 << "" << 0;
}

void TestRenderQueue::loading()
{
    QFETCH(QJsonObject, job);
    QFETCH(int, count);
    QTemporaryDir dir;
    const QString path = dir.filePath("render-queue.json");
    writeFile(path, QJsonDocument(QJsonObject{{"jobs", QJsonArray{job}}}).toJson());
    RenderQueue queue(path);
    QCOMPARE(queue.jobs().size(), count);
    // Compared before the early return, so the dropped jobs are also shown not to count as
    // interrupted.
    QTEST(queue.interruptedCount(), "interrupted");
    if (!count)
        return;
    const RenderJob &j = queue.jobs().first();
    QTEST(int(j.state), "state");
    QTEST(j.attempts, "attempts");
    QTEST(j.message, "message");
    // The stored text has no zone and is read as local time, which is what this QDateTime
    // constructor makes too.
    QCOMPARE(j.added, QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
    // An empty "finished" text loads as an invalid time, which is how a film that has not ended is
    // told apart.
    QVERIFY(!j.finished.isValid());
    // Jobs that come from the file are marked as recovered, whatever their state.
    QVERIFY(j.recovered);
}

void TestRenderQueue::interruptedFilmIsStoredWaitingAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("render-queue.json");
    writeFile(path, QJsonDocument(QJsonObject{{"jobs", QJsonArray{storedJob("a", 1)}}}).toJson());
    RenderQueue queue(path);
    // No event loop runs between the constructor and this read, so the change from rendering to
    // waiting has to be written by the constructor itself and not by a later, queued save.
    const QJsonArray stored = fileJobs(path);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0)["state"].toInt(), 0);
    QCOMPARE(stored.at(0)["attempts"].toInt(), 0);
    QCOMPARE(stored.at(0)["message"].toString(), RenderQueue::interruptedText());
}

void TestRenderQueue::oversizedFileIsNotRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("render-queue.json");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{"jobs", QJsonArray{storedJob("a", 1)}}}).toJson());
    // Sparse: the size is there without the disk space.
    QVERIFY(f.resize(RenderQueue::kMaxFileBytes + 1));
    // Closed before the queue is built, so the constructor meets the file at its full size, one
    // byte over the limit.
    f.close();
    RenderQueue queue(path);
    QCOMPARE(queue.interruptedCount(), 0);
    QVERIFY(queue.jobs().isEmpty());
}

// Fixes the form of the stored file: compact JSON, the set of keys, the id as a lower case UUID
// without braces, and times to the second with no zone.
void TestRenderQueue::fileForm()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("render-queue.json");
    RenderQueue queue(path);
    QSignalSpy changed(&queue, &RenderQueue::changed);
    const QString id = queue.addJob(filmJob(dir.filePath("a.mp4")));
    // Adding a film sends changed once, before addJob() returns.
    QCOMPARE(changed.size(), 1);
    QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(id).hasMatch());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Line breaks inside the project text are stored as an escaped backslash and n, so a raw
    // newline byte could only come from indented output.
    QVERIFY(!bytes.contains('\n'));
    const QJsonObject job = QJsonDocument::fromJson(bytes).object()["jobs"].toArray().at(0).toObject();
    // QJsonObject::keys() returns sorted keys whatever their order in the file, so this shows
    // which keys exist; the order on disk is checked on the raw bytes below.
    QCOMPARE(job.keys(), QStringList({"added", "attempts", "finished", "format", "id", "message", "name", "project",
                                      "settings", "state"}));
    QCOMPARE(job["id"].toString(), id);
    QCOMPARE(job["state"].toInt(), 0);
    QCOMPARE(job["finished"].toString(), QString());
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$").match(job["added"].toString()).hasMatch());
    // The project travels as a JSON string and has to come back byte for byte.
    QCOMPARE(job["project"].toString().toUtf8(), m_project);
    // Keys in alphabetical order in the bytes themselves.
    QVERIFY(bytes.indexOf("\"added\"") < bytes.indexOf("\"attempts\""));
    // Quotes within the stored project text are escaped with a backslash, so a key inside that
    // text cannot match these searches.
    QVERIFY(bytes.indexOf("\"project\"") < bytes.indexOf("\"settings\""));
}

// With nothing to render, start() sends changed twice and has switched itself off again by the
// time it returns. allDone stays silent, since no film was rendered in this run.
void TestRenderQueue::startWithNothingWaiting()
{
    QTemporaryDir dir;
    RenderQueue queue(dir.filePath("render-queue.json"));
    QSignalSpy changed(&queue, &RenderQueue::changed);
    QSignalSpy done(&queue, &RenderQueue::allDone);
    queue.start();
    QCOMPARE(changed.size(), 2);
    QVERIFY(!queue.isRunning());
    // Gives a queued allDone the chance to arrive before the test claims there was none.
    QCoreApplication::processEvents();
    QCOMPARE(done.size(), 0);
}

void TestRenderQueue::filmsRenderInOrder()
{
    QTemporaryDir dir;
    RenderQueue queue(dir.filePath("render-queue.json"));
    // The folder "out" does not exist yet; both films must still appear in it, so rendering has to
    // create the output's folder.
    const QString a = queue.addJob(filmJob(dir.filePath("out/a.mp4")));
    const QString b = queue.addJob(filmJob(dir.filePath("out/b.mp4")));
    QSignalSpy finished(&queue, &RenderQueue::jobFinished);
    QSignalSpy done(&queue, &RenderQueue::allDone);
    QSignalSpy progress(&queue, &RenderQueue::progress);
    queue.start();
    // start() takes up the first film before it returns, so its id and state can be checked
    // without running the event loop.
    QCOMPARE(queue.currentId(), a);
    QCOMPARE(queue.findJob(a)->state, RenderState::Rendering);
    QVERIFY(queue.stateText(*queue.findJob(a)).startsWith("Rendering "));
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 120000);
    // allDone carries the number of ready films and then the number of failed ones, here 2 and 0.
    QCOMPARE(done.first().at(0).toInt(), 2);
    QCOMPARE(done.first().at(1).toInt(), 0);
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.at(0).at(0).toString(), a);
    QCOMPARE(finished.at(1).at(0).toString(), b);
    QVERIFY(!progress.isEmpty());
    for (const QString &id : {a, b}) {
        const RenderJob job = *queue.findJob(id);
        QCOMPARE(job.state, RenderState::Ready);
        QCOMPARE(RenderQueue::stateText(job), QStringLiteral("Ready"));
        QCOMPARE(job.attempts, 1);
        QVERIFY(job.finished.isValid());
        QVERIFY(QFileInfo(job.settings.path).size() > 1000);
        // The ".part" file beside the output is gone once the film is ready.
        QVERIFY(!QFile::exists(job.settings.path + ".part"));
    }
    QVERIFY(!queue.isRunning());
}

// The file is written when a film starts and when it ends, never while it renders.
void TestRenderQueue::progressNeverReachesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("render-queue.json");
    RenderQueue queue(path);
    const QString a = queue.addJob(filmJob(dir.filePath("a.mp4")));
    QSignalSpy done(&queue, &RenderQueue::allDone);
    queue.start();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read after start(), so this copy already has the film stored as rendering. It is the
    // reference for each progress step.
    const QByteArray atStart = file.readAll();
    file.close();
    QCOMPARE(fileJobs(path).first().toObject().value("state").toInt(), 1);
    int steps = 0;
    int changedWhileRendering = 0;
    connect(&queue, &RenderQueue::progress, &queue, [&] {
        ++steps;
        QFile now(path);
        // A file that cannot be opened counts as changed too, so a moment in which it is missing
        // or locked is not passed over.
        changedWhileRendering += int(!now.open(QIODevice::ReadOnly) || now.readAll() != atStart);
    });
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 120000);
    // Without at least one progress step the comparison above would never have run, and a count of
    // 0 changes would prove nothing.
    QVERIFY(steps > 0);
    QCOMPARE(changedWhileRendering, 0);
    QCOMPARE(fileJobs(path).first().toObject().value("state").toInt(), 2);
    QCOMPARE(queue.findJob(a)->state, RenderState::Ready);
}

void TestRenderQueue::everyFilmIsTriedAgainOnTheProcessorsEncoder()
{
    // With this variable set, even to an empty value, the first attempt at the film fails, and the
    // second one, on the software encoder, succeeds.
    qputenv("JORV_TEST_RENDER_FAIL_ONCE", "");
    QTemporaryDir dir;
    RenderQueue queue(dir.filePath("render-queue.json"));
    const QString id = queue.addJob(filmJob(dir.filePath("a.mp4")));
    // Kept from before the render, because the retry may switch the encoder but must leave the
    // codec alone.
    const QString codec = queue.findJob(id)->settings.codec;
    QSignalSpy done(&queue, &RenderQueue::allDone);
    QStringList texts;
    // The message about the second try is there only between the two attempts and is gone when the
    // film is ready, so the text is recorded at each changed signal.
    connect(&queue, &RenderQueue::changed, &queue, [&] { texts << RenderQueue::stateText(queue.jobs().first()); });
    queue.start();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 120000);
    const RenderJob job = queue.jobs().first();
    QCOMPARE(job.state, RenderState::Ready);
    QCOMPARE(job.attempts, 2);
    QCOMPARE(job.settings.encoder, QStringLiteral("software"));
    QCOMPARE(job.settings.codec, codec);
    // The reason inside the brackets is left open; just the wording before and after it is fixed.
    const bool retried = std::any_of(texts.cbegin(), texts.cend(), [](const QString &t) {
        return t.startsWith(QStringLiteral("Waiting \u00B7 Failed ("))
               && t.endsWith(QStringLiteral("); trying again with the processor's encoder"));
    });
    QVERIFY2(retried, qPrintable(texts.join(" | ")));
}

void TestRenderQueue::unreadableProjectFailsAndTheQueueGoesOn()
{
    QTemporaryDir dir;
    RenderQueue queue(dir.filePath("render-queue.json"));
    RenderJob broken = filmJob(dir.filePath("x.mp4"));
    // The broken film is added first, so the good one can only become ready if the queue moves on
    // after a failure.
    broken.project = "this is no project";
    const QString x = queue.addJob(broken);
    const QString a = queue.addJob(filmJob(dir.filePath("a.mp4")));
    QSignalSpy finished(&queue, &RenderQueue::jobFinished);
    QSignalSpy done(&queue, &RenderQueue::allDone);
    queue.start();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 120000);
    QCOMPARE(finished.first().at(0).toString(), x);
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(queue.findJob(x)->state, RenderState::Failed);
    // The project is found unreadable before an attempt is counted, so the count stays at 0 and
    // there is no second try.
    QCOMPARE(queue.findJob(x)->attempts, 0);
    QVERIFY(RenderQueue::stateText(*queue.findJob(x)).startsWith("Failed: "));
    QCOMPARE(queue.findJob(a)->state, RenderState::Ready);
    QCOMPARE(done.first().at(0).toInt(), 1);
    QCOMPARE(done.first().at(1).toInt(), 1);
}

// Stopping ends the current film and not the run: the next film is still rendered and allDone
// still comes.
void TestRenderQueue::stopThenNextFilm()
{
    QTemporaryDir dir;
    RenderQueue queue(dir.filePath("render-queue.json"));
    const QString a = queue.addJob(filmJob(dir.filePath("a.mp4")));
    const QString b = queue.addJob(filmJob(dir.filePath("b.mp4")));
    QSignalSpy finished(&queue, &RenderQueue::jobFinished);
    QSignalSpy done(&queue, &RenderQueue::allDone);
    queue.start();
    // stopCurrent() is called before the event loop has run, and the film is still the current one
    // when it returns; it reaches the stopped state later.
    queue.stopCurrent();
    // The film being rendered can be neither removed nor put back.
    QSignalSpy changed(&queue, &RenderQueue::changed);
    queue.removeJob(a);
    queue.renderAgain(a);
    // The spy was made after stopCurrent(), so a signal here could only come from removeJob() or
    // renderAgain(), and both must leave the film as it is without one.
    QCOMPARE(changed.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 120000);
    QCOMPARE(queue.findJob(a)->state, RenderState::Stopped);
    QCOMPARE(queue.findJob(b)->state, RenderState::Ready);
    // A stopped film sends no jobFinished, so the one signal belongs to b.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toString(), b);
    QVERIFY(!QFile::exists(dir.filePath("a.mp4.part")));
}

// Starting again while the paused film still renders clears the counts and
// starts nothing beside it; the queue goes on when that film ends.
void TestRenderQueue::pauseThenStartDuringAFilm()
{
    QTemporaryDir dir;
    RenderQueue queue(dir.filePath("render-queue.json"));
    RenderJob broken = filmJob(dir.filePath("x.mp4"));
    broken.project = "this is no project";
    const QString x = queue.addJob(broken);
    const QString a = queue.addJob(filmJob(dir.filePath("a.mp4")));
    const QString b = queue.addJob(filmJob(dir.filePath("b.mp4")));
    QSignalSpy done(&queue, &RenderQueue::allDone);
    QStringList startedOrder;
    // Notes each film once, in the order in which it is first seen rendering. The broken film
    // fails without being seen in that state, so it is missing from the expected list.
    connect(&queue, &RenderQueue::changed, &queue, [&] {
        if (queue.isRendering() && !startedOrder.contains(queue.currentId()))
            startedOrder << queue.currentId();
    });
    queue.start();
    QTRY_COMPARE_WITH_TIMEOUT(queue.currentId(), a, 20000);
    QCOMPARE(queue.findJob(x)->state, RenderState::Failed);
    queue.pauseAfterCurrent();
    // isRunning() tells whether the queue will go on to another film, not whether one is
    // rendering: after the pause it is false while a is still the current film.
    QVERIFY(!queue.isRunning());
    queue.start();
    QVERIFY(queue.isRunning());
    QCOMPARE(queue.currentId(), a);
    QCOMPARE(queue.findJob(b)->state, RenderState::Waiting);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 120000);
    QCOMPARE(startedOrder, QStringList({a, b}));
    QCOMPARE(queue.findJob(a)->state, RenderState::Ready);
    QCOMPARE(queue.findJob(b)->state, RenderState::Ready);
    // The failure before the second start is not counted.
    QCOMPARE(done.first().at(0).toInt(), 2);
    QCOMPARE(done.first().at(1).toInt(), 0);
}

// Works on a loaded list that is never started, so the order and states change through the edits
// alone. With ids of one letter, order() gives the whole list as one short word.
void TestRenderQueue::listEdits()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("render-queue.json");
    QJsonArray stored{storedJob("a", 2), storedJob("b", 3), storedJob("c", 4), storedJob("d", 2)};
    writeFile(path, QJsonDocument(QJsonObject{{"jobs", stored}}).toJson());
    RenderQueue queue(path);
    auto order = [&queue] {
        QString s;
        for (const RenderJob &j : queue.jobs())
            s += j.id;
        return s;
    };
    QSignalSpy changed(&queue, &RenderQueue::changed);
    queue.moveJob("a", -1);
    queue.moveJob("d", +1);
    QCOMPARE(order(), QStringLiteral("abcd"));
    // Moves past either end leave the order alone but still send changed once each.
    QCOMPARE(changed.size(), 2);
    QVERIFY(!fileJobs(path).isEmpty());
    // The offset counts places: a goes from index 0 to 2, so abcd becomes bcad.
    queue.moveJob("a", 2);
    QCOMPARE(order(), QStringLiteral("bcad"));
    // An offset beyond the list is held at its end, so d at index 3 moved by -10 lands at index 0.
    queue.moveJob("d", -10);
    QCOMPARE(order(), QStringLiteral("dbca"));
    queue.clearFinished();
    // Clearing takes out the ready films d and a; the failed b and the stopped c stay and can
    // still be rendered again.
    QCOMPARE(order(), QStringLiteral("bc"));
    queue.renderAgain("b");
    QCOMPARE(queue.findJob("b")->state, RenderState::Waiting);
    QCOMPARE(queue.findJob("b")->attempts, 0);
    queue.removeJob("c");
    QCOMPARE(order(), QStringLiteral("b"));
    QCOMPARE(fileJobs(path).size(), 1);
}

// The name column is the output file, except for "relative", which is a marker for a path without
// a folder. The setup column says what is put at that path before the check.
void TestRenderQueue::recoveredOutputPaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("absent") << "film.mp4"
                            << "" << true;
    QTest::newRow("relative") << "relative"
                              << "" << false;
    QTest::newRow("suffix of another container") << "film.sh"
                                                 << "" << false;
    QTest::newRow("a foreign file") << "film.mp4"
                                    << "foreign" << false;
    QTest::newRow("its own film") << "film.mp4"
                                  << "own" << true;
    QTest::newRow("a folder") << "film.mp4"
                              << "folder" << false;
    QTest::newRow("a link") << "film.mp4"
                            << "link" << false;
}

void TestRenderQueue::recoveredOutputPaths()
{
    QFETCH(QString, name);
    QFETCH(QString, setup);
    QFETCH(bool, allowed);
    QTemporaryDir dir;
    RenderJob job = filmJob(name == "relative" ? QStringLiteral("film.mp4") : dir.filePath(name));
    // The job was added a minute ago, so a file written during this test is newer than the job in
    // both the "foreign" and the "own" row.
    job.added = QDateTime::currentDateTime().addSecs(-60);
    if (setup == "foreign" || setup == "own")
        writeFile(job.settings.path, "film");
    // The two rows have the same file and differ in the finish time alone. For "own" the time is
    // taken after the file was written; for "foreign" it lies 30 seconds back, so the file was
    // written after the film had ended.
    if (setup == "own")
        job.finished = QDateTime::currentDateTime();
    if (setup == "foreign")
        job.finished = QDateTime::currentDateTime().addSecs(-30);
    if (setup == "folder")
        QVERIFY(QDir().mkpath(job.settings.path));
    // The link's target does not exist. A plain exists() check follows the link and would report
    // the path as free, yet it must be refused.
    if (setup == "link")
        QVERIFY(QFile::link(dir.filePath("elsewhere"), job.settings.path));
    QString why;
    QCOMPARE(recoveredOutputAllowed(job, &why), allowed);
    // A reason is given exactly when the path is refused.
    QCOMPARE(why.isEmpty(), allowed);
}

void TestRenderQueue::recoveredJobIsNotWrittenOverAForeignFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("render-queue.json");
    const QString target = dir.filePath("notes.mp4");
    writeFile(target, "somebody else's file");
    QJsonObject job = storedJob("a", 0, m_project);
    // Real settings replace the bare path of storedJob(), and the project is readable, so the file
    // already at the output path is what makes this film fail.
    job["settings"] = filmJob(target).settings.toJson();
    writeFile(path, QJsonDocument(QJsonObject{{"jobs", QJsonArray{job}}}).toJson());
    RenderQueue queue(path);
    QSignalSpy done(&queue, &RenderQueue::allDone);
    queue.start();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    QCOMPARE(queue.jobs().first().state, RenderState::Failed);
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Failing is not enough: the file must also keep its old content.
    QCOMPARE(f.readAll(), QByteArray("somebody else's file"));
}

// The queue's own folder is missing and is not created, so both additions fail to save. The first
// one reports it, the second stays quiet, and both films remain in the list in memory.
void TestRenderQueue::failedSaveIsReportedOnce()
{
    QTemporaryDir dir;
    RenderQueue queue(dir.filePath("missing/folder/render-queue.json"));
    QSignalSpy failed(&queue, &RenderQueue::saveFailed);
    queue.addJob(filmJob(dir.filePath("a.mp4")));
    queue.addJob(filmJob(dir.filePath("b.mp4")));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(queue.jobs().size(), 2);
}

// Uses a QCoreApplication, so these tests, real renders included, need no display.
QTEST_GUILESS_MAIN(TestRenderQueue)
#include "tst_renderqueue.moc"
