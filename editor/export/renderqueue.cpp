/*
 * Keeps a list of films to render, saves it as JSON and works through it with one exporter, one
 * film at a time. startNext takes the first waiting job, marks it as current and starts the
 * exporter; exportFinished settles the result, clears the mark and schedules startNext again, so
 * the chain runs until no job waits or m_running is cleared. m_currentId is the shared lock: while
 * it is set, no other job starts and that job cannot be removed or restarted. Changes to the list
 * are saved as they happen, which lets load recognise a job that was rendering when the program
 * ended.
 */
#include "editor/export/renderqueue.h"

#include "common/openfailure.h"
#include "editor/export/containerformat.h"
#include "editor/model/document.h"
#include "editor/model/project.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>
#include <QUuid>

namespace editor {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// Drops milliseconds and carries no zone, so a time reads back as local time in whole seconds. An
// invalid time becomes an empty string, which timeOf turns back into an invalid one.
QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(kTimeFormat) : QString();
}

QDateTime timeOf(const QJsonValue &v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODate);
}

// Progress and the recovered flag are left out, as they only mean something within one run of the
// program.
QJsonObject jobToJson(const RenderJob &job)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), job.id);
    o.insert(QStringLiteral("name"), job.name);
    o.insert(QStringLiteral("format"), job.format);
    o.insert(QStringLiteral("project"), QString::fromUtf8(job.project));
    o.insert(QStringLiteral("settings"), job.settings.toJson());
    // Stored as a number, so the order of the RenderState values is part of the file format.
    o.insert(QStringLiteral("state"), int(job.state));
    o.insert(QStringLiteral("attempts"), job.attempts);
    o.insert(QStringLiteral("message"), job.message);
    o.insert(QStringLiteral("added"), timeText(job.added));
    o.insert(QStringLiteral("finished"), timeText(job.finished));
    return o;
}

RenderJob jobFromJson(const QJsonObject &o)
{
    RenderJob job;
    job.id = o.value(QStringLiteral("id")).toString();
    job.name = o.value(QStringLiteral("name")).toString();
    job.format = o.value(QStringLiteral("format")).toString();
    job.project = o.value(QStringLiteral("project")).toString().toUtf8();
    job.settings = EncodeSettings::fromJson(o.value(QStringLiteral("settings")).toObject());
    // Clamped before the cast so that a damaged file cannot yield a value outside the enum: 9
    // becomes 4, -1 becomes 0, and a missing entry counts as 0.
    job.state = RenderState(qBound(0, o.value(QStringLiteral("state")).toInt(0), 4));
    job.attempts = o.value(QStringLiteral("attempts")).toInt(0);
    job.message = o.value(QStringLiteral("message")).toString();
    job.added = timeOf(o.value(QStringLiteral("added")));
    job.finished = timeOf(o.value(QStringLiteral("finished")));
    // Makes startNext check the output path with recoveredOutputAllowed before this job may write.
    job.recovered = true;
    return job;
}

} // namespace

QString RenderQueue::interruptedText()
{
    return tr("Interrupted; it starts again from the beginning");
}

QString RenderQueue::interruptedTwiceText()
{
    return tr("Interrupted twice; it is not started again by itself");
}

RenderQueue::RenderQueue(const QString &path, QObject *parent)
    : QObject(parent),
      m_failOnce(qEnvironmentVariableIsSet("JORV_TEST_RENDER_FAIL_ONCE")),
      m_path(path),
      m_exporter(new Exporter(this))
{
    load();
    // Queued, so both slots run from the event loop after the exporter's emit has returned, never
    // inside start() or cancel().
    connect(m_exporter, &Exporter::progress, this, &RenderQueue::exportProgress, Qt::QueuedConnection);
    connect(m_exporter, &Exporter::finished, this, &RenderQueue::exportFinished, Qt::QueuedConnection);
}

RenderQueue::~RenderQueue()
{
    // The file is left as it is, so a film rendering now is found
    // interrupted at the next start; the exporter's destructor waits.
    m_exporter->cancel();
}

// The pointer leads into m_jobs and holds only until the list is next changed.
RenderJob *RenderQueue::jobById(const QString &id)
{
    for (Job &j : m_jobs)
        if (j.id == id)
            return &j;
    return nullptr;
}

std::optional<RenderJob> RenderQueue::findJob(const QString &id) const
{
    if (const Job *j = job(id))
        return *j;
    return std::nullopt;
}

const RenderJob *RenderQueue::job(const QString &id) const
{
    for (const Job &j : m_jobs)
        if (j.id == id)
            return &j;
    return nullptr;
}

// Takes over the name, format, project and settings; the id and all progress fields are set
// afresh, whatever the caller put there. The job starts only if the queue is already running, and
// then from the event loop, so the caller has the id first.
QString RenderQueue::addJob(Job job)
{
    job.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    job.state = State::Waiting;
    job.added = QDateTime::currentDateTime();
    job.attempts = 0;
    job.done = job.total = 0;
    job.message.clear();
    job.finished = QDateTime();
    job.recovered = false;
    m_jobs.append(job);
    save();
    emit changed();
    if (m_running)
        scheduleNext();
    return job.id;
}

void RenderQueue::start()
{
    // The counts cover one run: pressing start again while running keeps them, and allDone reports
    // them at the end.
    if (!m_running) {
        m_running = true;
        m_readyCount = m_failedCount = 0;
    }
    emit changed();
    startNext();
}

// The current film goes on to its end; the startNext that follows it sees m_running cleared and
// returns.
void RenderQueue::pauseAfterCurrent()
{
    m_running = false;
    emit changed();
}

void RenderQueue::stopCurrent()
{
    if (m_currentId.isEmpty())
        return;
    // Set before cancelling, so that exportFinished records the job as stopped instead of trying
    // it again. The queue keeps running and moves on to the next waiting job.
    m_stopRequested = true;
    m_exporter->cancel();
}

void RenderQueue::renderAgain(const QString &id)
{
    Job *j = jobById(id);
    if (!j || id == m_currentId)
        return;
    // The finish time stays, because recoveredOutputAllowed needs it to recognise the film's
    // earlier output as its own. With attempts back at 0 the job again gets its automatic second
    // try.
    j->state = State::Waiting;
    j->attempts = 0;
    j->done = 0;
    j->message.clear();
    save();
    emit changed();
    if (m_running)
        scheduleNext();
}

void RenderQueue::removeJob(const QString &id)
{
    if (id == m_currentId)
        return;
    m_jobs.removeIf([&id](const Job &j) { return j.id == id; });
    save();
    emit changed();
}

void RenderQueue::moveJob(const QString &id, int delta)
{
    for (int i = 0; i < m_jobs.size(); ++i) {
        if (m_jobs.at(i).id == id) {
            // Clamped to the ends of the list: in a list of five, index 3 moved by 4 gives 7 and
            // lands at 4. The sum is 64-bit so that a large delta cannot overflow.
            const qint64 to = qBound<qint64>(0, qint64(i) + delta, m_jobs.size() - 1);
            m_jobs.move(i, int(to));
            break;
        }
    }
    save();
    emit changed();
}

// Failed and stopped jobs stay in the list, where they can still be rendered again.
void RenderQueue::clearFinished()
{
    m_jobs.removeIf([](const Job &j) { return j.state == State::Ready; });
    save();
    emit changed();
}

// An ordinary quit must not count as a second interruption. A job restarted after an interruption
// still carries that message while it renders, and load would mark it failed; without the message,
// load treats it as interrupted for the first time and lets it wait again.
void RenderQueue::prepareQuit()
{
    Job *j = jobById(m_currentId);
    if (!j || j->message != interruptedText())
        return;
    j->message.clear();
    save();
}

QString RenderQueue::stateText(const Job &job)
{
    switch (job.state) {
    case State::Waiting:
        return job.message.isEmpty() ? tr("Waiting") : tr("Waiting") + QStringLiteral(" \u00B7 ") + job.message;
    case State::Rendering:
        // The total is 0 until the first progress arrives, hence the guard; 50 of 200 shows 25.
        return tr("Rendering %1 %").arg(job.total > 0 ? job.done * 100 / job.total : 0);
    case State::Ready: {
        // A film drawn without a part it could not use says which, beside "Ready".
        const QString without =
            QCoreApplication::translate("editor::Exporter", "Rendered without: %1").section(QLatin1Char('%'), 0, 0);
        // Shows the message only from the translated "Rendered without: " onwards; any other text
        // in it is left out.
        const qsizetype at = job.message.indexOf(without);
        return at < 0 ? tr("Ready") : tr("Ready") + QStringLiteral(" \u00B7 ") + job.message.mid(at);
    }
    case State::Failed:
        return tr("Failed: %1").arg(job.message);
    case State::Stopped:
        return tr("Stopped");
    }
    return QString();
}

// Goes through the event loop, so the caller finishes first and a run of failing jobs does not
// recurse. Surplus calls do no harm, since startNext returns when a job is current or the queue is
// not running.
void RenderQueue::scheduleNext()
{
    QTimer::singleShot(0, this, &RenderQueue::startNext);
}

// For a job that never reached the exporter: m_currentId is still empty, so the next job can
// follow at once. There is no second try.
void RenderQueue::failJobAtStart(Job &job, const QString &message)
{
    job.state = State::Failed;
    job.message = message;
    ++m_failedCount;
    save();
    emit jobFinished(job.id, false, message);
    emit changed();
    scheduleNext();
}

void RenderQueue::startNext()
{
    if (!m_running || !m_currentId.isEmpty())
        return;
    Job *next = nullptr;
    for (Job &j : m_jobs) {
        if (j.state == State::Waiting) {
            next = &j;
            break;
        }
    }
    // The end of a run. allDone is left out when nothing became ready or failed, for instance when
    // the only job was stopped.
    if (!next) {
        m_running = false;
        emit changed();
        if (m_readyCount + m_failedCount > 0)
            emit allDone(m_readyCount, m_failedCount);
        return;
    }
    Project project;
    QString error;
    if (!readProjectDocument(next->project, project, error)) {
        failJobAtStart(*next, error);
        return;
    }
    QString why;
    if (next->recovered && !recoveredOutputAllowed(*next, &why)) {
        failJobAtStart(*next, why);
        return;
    }
    m_currentId = next->id;
    next->state = State::Rendering;
    ++next->attempts;
    next->done = 0;
    // A copy, so the changes below apply to this export only and are not saved with the job.
    EncodeSettings settings = next->settings;
    // attempts has just been raised, so only the first try is broken and the second one shows the
    // retry working.
    if (m_failOnce && next->attempts == 1)
        settings.codec = QStringLiteral("broken-for-test");
    // Rendered beside the editing, so it yields the processor to it.
    settings.background = true;
    QDir().mkpath(QFileInfo(settings.path).absolutePath());
    // Saved as rendering before the export begins; this entry on disk is how load finds out that
    // the program ended midway.
    save();
    emit changed();
    m_exporter->start(project, settings);
}

void RenderQueue::exportProgress(qint64 done, qint64 total)
{
    Job *j = jobById(m_currentId);
    if (!j)
        return;
    j->done = done;
    j->total = total;
    emit progress(j->id, done, total);
}

void RenderQueue::exportFinished(bool ok, const QString &message)
{
    const QString id = m_currentId;
    // Cleared before anything else, or the startNext scheduled below would return at once.
    m_currentId.clear();
    Job *j = jobById(id);
    bool reported = false;
    if (j) {
        j->finished = QDateTime::currentDateTime();
        // Success is tested first, so a film that completed despite a stop request still counts as
        // ready.
        if (ok) {
            j->state = State::Ready;
            j->message = message;
            ++m_readyCount;
            reported = true;
        } else if (m_stopRequested) {
            j->state = State::Stopped;
            j->message = message;
        } else if (j->attempts >= 2) {
            j->state = State::Failed;
            j->message = message;
            ++m_failedCount;
            reported = true;
        } else {
            // First failure: the job waits again with the software encoder, a change that is saved
            // with it. It is not reported through jobFinished, which is kept for final results; a
            // second failure finds attempts at 2 and ends as failed.
            j->state = State::Waiting;
            j->settings.encoder = QStringLiteral("software");
            j->message = tr("Failed (%1); trying again with the processor's encoder").arg(message);
        }
    }
    m_stopRequested = false;
    save();
    if (reported)
        emit jobFinished(id, ok, message);
    emit changed();
    scheduleNext();
}

void RenderQueue::load()
{
    QFile f(m_path);
    // A file grown beyond any real queue is not read into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileBytes)
        return;
    const QJsonArray jobs =
        QJsonDocument::fromJson(f.read(kMaxFileBytes)).object().value(QStringLiteral("jobs")).toArray();
    for (const QJsonValue &v : jobs) {
        Job job = jobFromJson(v.toObject());
        // Entries without an id or project are skipped, and of two with the same id the first is
        // kept, since all lookups go by id.
        if (job.id.isEmpty() || job.project.isEmpty() || jobById(job.id))
            continue;
        if (job.state == State::Rendering) {
            // Found rendering a second time: it keeps ending the program, so
            // it waits for the user instead of starting a crash loop.
            if (job.message == interruptedText()) {
                job.state = State::Failed;
                job.message = interruptedTwiceText();
            } else {
                job.state = State::Waiting;
                job.attempts = 0;
                job.message = interruptedText();
            }
            ++m_interruptedCount;
        }
        m_jobs.append(job);
    }
    if (m_interruptedCount > 0)
        save();
}

void RenderQueue::save()
{
    QJsonArray array;
    for (const Job &j : m_jobs)
        array.append(jobToJson(j));
    QJsonObject top;
    top.insert(QStringLiteral("jobs"), array);
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous queue
    // in place. Only the first failure is reported, as saving happens at almost every step.
    QSaveFile file(m_path);
    const bool ok = file.open(QIODevice::WriteOnly)
                    && file.write(QJsonDocument(top).toJson(QJsonDocument::Compact)) >= 0 && file.commit();
    if (ok || m_saveFailureReported)
        return;
    m_saveFailureReported = true;
    emit saveFailed(OpenFailure::reason(file, OpenFailure::Way::Write));
}

// Decides whether a job read from disk may write to its path: the path must be absolute, its
// suffix must fit the format, and anything already there must be a plain file this job wrote. On
// refusal, why receives the text, if given.
bool recoveredOutputAllowed(const RenderJob &job, QString *why)
{
    const QString path = job.settings.path;
    const QFileInfo info(path);
    auto refuse = [why, &path](const QString &text) {
        if (why)
            *why = text.arg(QDir::toNativeSeparators(path));
        return false;
    };
    if (path.isEmpty() || !info.isAbsolute())
        return refuse(RenderQueue::tr("The film's file name is not a full path: %1"));
    const QString suffix = outputSuffix(containerOf(job.settings), job.settings.videoCodec());
    if (info.suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        return refuse(RenderQueue::tr("The film's file name does not fit its format: %1"));
    // exists() follows links and is false for a dangling one, so links are tested separately and
    // refused below.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isSymLink() || !info.isFile())
        return refuse(RenderQueue::tr("The film would replace something that is not a plain file: %1"));
    // Its own film: last written while the job ran, between being added and
    // finishing (a second of slack for file systems that round times).
    const QDateTime written = info.lastModified();
    // A job that never finished has no finish time, so an existing file is refused. With a saved
    // finish of 12:00:05, a film written up to 12:00:07 still passes, which also covers the
    // dropped milliseconds.
    const bool own = job.added.isValid() && job.finished.isValid() && written >= job.added.addSecs(-1)
                     && written <= job.finished.addSecs(2);
    if (!own)
        return refuse(RenderQueue::tr("The film would replace a file it did not write: %1"));
    return true;
}

} // namespace editor
