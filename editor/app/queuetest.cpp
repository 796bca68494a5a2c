/*
 * Runs the render queue end to end on a real project and counts the checks that fail. Three
 * RenderQueue objects use the same JSON file in turn: the first writes the jobs, the second
 * recovers and renders them, the third shows that the finished list was saved. Between the first
 * two the file is edited by hand so that one job looks cut off in the middle of rendering.
 * Rendering needs the application's event loop, which this code starts and which ends on the
 * queue's signal or on a timeout.
 */
#include "editor/app/queuetest.h"

#include "editor/app/batchmodes.h"
#include "editor/export/containerformat.h"
#include "editor/export/exportpreset.h"
#include "editor/export/renderqueue.h"
#include "editor/model/document.h"
#include "editor/model/editorcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace editor {

namespace {

// Ten minutes for all three films together.
constexpr int kQueueTimeoutMs = 600000;

// Builds a job from a preset that must exist, because the lookup result is dereferenced unchecked.
// The two video presets are cut down to 360x640 and 640x360; the audio preset keeps its settings.
RenderJob queueTestJob(const QString &preset, const Project &project, const QString &folder)
{
    RenderJob job;
    job.name = QStringLiteral("queue test");
    job.format = preset;
    job.project = project.writeDocument();
    const ExportPreset &chosen = *findExportPreset(preset);
    job.settings = presetSettings(chosen, project);
    if (preset == QLatin1String("ig-reels"))
        job.settings.size = QSize(360, 640);
    else if (preset == QLatin1String("yt-720"))
        job.settings.size = QSize(640, 360);
    // An explicit codec wins; an empty one falls back on the hevc flag. The result only helps to
    // choose the file suffix and is not written back to the job.
    const QString codec = job.settings.codec.isEmpty()
                              ? (job.settings.hevc ? QStringLiteral("hevc") : QStringLiteral("h264"))
                              : job.settings.codec;
    job.settings.path = folder + QStringLiteral("/queue-") + preset + QLatin1Char('.')
                        + outputSuffix(chosen.container, codec);
    return job;
}

// Rewrites the saved queue so that its first job has state 1, which the next queue is expected to
// count as interrupted. The other jobs and members are kept. False means the file could not be
// read or written, or holds no jobs.
bool markFirstJobRendering(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QJsonObject top = QJsonDocument::fromJson(in.readAll()).object();
    in.close();
    QJsonArray jobs = top.value(QStringLiteral("jobs")).toArray();
    if (jobs.isEmpty())
        return false;
    QJsonObject first = jobs.at(0).toObject();
    first.insert(QStringLiteral("state"), 1);
    jobs.replace(0, first);
    top.insert(QStringLiteral("jobs"), jobs);
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && out.write(QJsonDocument(top).toJson(QJsonDocument::Indented)) >= 0;
}

} // namespace

int queueTestMode(const std::shared_ptr<const EditorContext> &context, const QString &folderArg,
                  const QString &projectPath)
{
    // Absolute, so the recovered films pass the check on their paths.
    const QString folder = QDir(folderArg).absolutePath();
    QDir().mkpath(folder);
    QFile file(projectPath);
    Project project;
    QString error;
    if (!file.open(QIODevice::ReadOnly) || !readProjectDocument(file.readAll(), project, error)) {
        printLine(QStringLiteral("FAIL open: ") + error);
        return 2;
    }
    int failures = 0;
    ExportServices services;
    services.context = context;
    services.mediaFolder = QFileInfo(projectPath).absolutePath();
    const QString queuePath = folder + QStringLiteral("/render-queue.json");
    // A list left by an earlier run would add its jobs to the count of three checked below.
    QFile::remove(queuePath);

    QStringList outputs;
    {
        // The block destroys this queue before its file is edited, so the edit and the second
        // queue do not compete with a live first one.
        RenderQueue first(queuePath);
        for (const QString &preset : {QStringLiteral("yt-720"), QStringLiteral("ig-reels"), QStringLiteral("wav16")}) {
            const RenderJob job = queueTestJob(preset, project, folder);
            // An old film must not satisfy the size check at the end.
            QFile::remove(job.settings.path);
            outputs << job.settings.path;
            first.addJob(job);
        }
        checkLine(failures, first.jobs().size() == 3, QStringLiteral("three films in the queue"));
    }
    // The result is not needed: if the edit fails, the check for one interrupted film fails too.
    markFirstJobRendering(queuePath);

    RenderQueue second(queuePath);
    second.setServices(services);
    checkLine(failures, second.interruptedCount() == 1, QStringLiteral("the interrupted film is found again"));
    // With an empty list value(0) gives a default job, whose empty id the next check is there to
    // catch.
    const RenderJob firstJob = second.jobs().value(0);
    checkLine(failures, firstJob.state == RenderState::Waiting && !firstJob.id.isEmpty(),
              QStringLiteral("and waits to be rendered again"));

    int finishedFilms = 0;
    QObject::connect(&second, &RenderQueue::jobFinished, &second, [&finishedFilms] { ++finishedFilms; });
    QObject::connect(&second, &RenderQueue::allDone, &second, [](int ok, int failed) {
        printLine(QStringLiteral("queue done: %1 ok, %2 failed").arg(ok).arg(failed));
        QCoreApplication::exit(0);
    });
    // Starts the queue from inside the event loop. Were it to finish before exec(), its call to
    // exit() would have no effect and the loop would run until the timeout.
    QTimer::singleShot(0, &second, [&second] { second.start(); });
    QTimer timeout;
    timeout.setSingleShot(true);
    // Any code but 0 tells a timeout from the queue's own end.
    QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(9); });
    timeout.start(kQueueTimeoutMs);
    const int result = QCoreApplication::exec();
    timeout.stop();
    checkLine(failures, result == 0, QStringLiteral("the queue finished in time"));
    checkLine(failures, finishedFilms == 3, QStringLiteral("three films reported"));

    for (const RenderJob &job : second.jobs()) {
        const QString f = job.format;
        checkLine(failures, job.state == RenderState::Ready, f + QStringLiteral(" ready: ") + job.message);
        // These checks expect the first attempt of every film, the audio one included, to fail and
        // the second to succeed with the software encoder. A film that renders at the first
        // attempt therefore counts as a failure.
        checkLine(failures, job.attempts == 2,
                  f + QStringLiteral(" failed once and was tried again (%1 attempts)").arg(job.attempts));
        checkLine(failures, job.settings.encoder == QLatin1String("software"),
                  f + QStringLiteral(" was tried again with the processor's encoder"));
    }
    for (const QString &path : outputs) {
        const QString name = QFileInfo(path).fileName();
        const qint64 size = QFileInfo(path).size();
        // A missing file has size 0, so this also checks that the film exists.
        checkLine(failures, size > 1000, name + QStringLiteral(" written (%1 bytes)").arg(size));
        checkLine(failures, !QFile::exists(path + QStringLiteral(".part")), name + QStringLiteral(" has no part file left"));
    }
    {
        // A fresh object has only the file to go by, so this tests what was saved and not what the
        // second queue still holds in memory.
        RenderQueue third(queuePath);
        checkLine(failures, third.interruptedCount() == 0 && third.jobs().size() == 3,
                  QStringLiteral("the finished list is kept on disk"));
    }
    printLine(failures ? QStringLiteral("queue: %1 failed").arg(failures) : QStringLiteral("queue: all ok"));
    return failures ? 1 : 0;
}

} // namespace editor
