#pragma once

#include "editor/export/encodesettings.h"
#include "editor/export/exporter.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace editor {

// A job's state, stored in the queue file as its number.
enum class RenderState { Waiting = 0, Rendering = 1, Ready = 2, Failed = 3, Stopped = 4 };

// One film of the queue: a frozen copy of the project and of its settings,
// so later edits of the open project never change a queued film.
struct RenderJob
{
    QString id;
    QString name;
    QString format;
    QByteArray project; // the project document
    EncodeSettings settings;
    RenderState state = RenderState::Waiting;
    int attempts = 0; // starts since it was added or put back
    qint64 done = 0;  // last progress; never stored
    qint64 total = 0;
    QString message;
    QDateTime added;
    QDateTime finished;
    // Read back from the queue file rather than added in this session; its
    // output path is then checked before anything is written.
    bool recovered = false;
};

// Renders films one after another in the background through one exporter,
// keeping its jobs in a file so waiting, finished and failed films survive a
// restart. Every call runs on the GUI thread.
class RenderQueue : public QObject
{
    Q_OBJECT
public:
    using State = RenderState;
    using Job = RenderJob;

    // The largest queue file read.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    // Reads the file at once; the queue is off until start().
    explicit RenderQueue(const QString &path, QObject *parent = nullptr);
    ~RenderQueue() override;

    void setServices(const ExportServices &services) { m_exporter->setServices(services); }

    QString addJob(Job job);
    void start();
    void pauseAfterCurrent();
    void stopCurrent();
    void renderAgain(const QString &id);
    void removeJob(const QString &id);
    void moveJob(const QString &id, int delta);
    void clearFinished();
    // The program is being closed on purpose while a film renders: the film
    // is stored so that the next start counts it as interrupted once, not as
    // a film that keeps bringing the program down.
    void prepareQuit();

    std::optional<Job> findJob(const QString &id) const;
    const Job *job(const QString &id) const;
    const QList<Job> &jobs() const { return m_jobs; }
    bool isRunning() const { return m_running; }
    bool isRendering() const { return !m_currentId.isEmpty(); }
    QString currentId() const { return m_currentId; }
    int interruptedCount() const { return m_interruptedCount; }
    // The films found interrupted when the file was read.
    int restore() const { return m_interruptedCount; }
    const QString &queueFile() const { return m_path; }

    static QString stateText(const Job &job);
    // The message of a film found interrupted, and of one found interrupted
    // a second time, which is not started again.
    static QString interruptedText();
    static QString interruptedTwiceText();

signals:
    void changed();
    void progress(const QString &id, qint64 done, qint64 total);
    void jobFinished(const QString &id, bool ok, const QString &message);
    void allDone(int ok, int failed);
    // The file could not be written; sent once per queue, so the loss of
    // the queue at the next start never comes as a surprise.
    void saveFailed(const QString &why);

private:
    void startNext();
    void scheduleNext();
    void exportProgress(qint64 done, qint64 total);
    void exportFinished(bool ok, const QString &message);
    void load();
    void save();
    Job *jobById(const QString &id);
    void failJobAtStart(Job &job, const QString &message);

    bool m_failOnce = false;
    QString m_path;
    QList<Job> m_jobs;
    Exporter *m_exporter = nullptr;
    QString m_currentId;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_saveFailureReported = false;
    int m_interruptedCount = 0;
    int m_readyCount = 0;
    int m_failedCount = 0;
};

// Whether a film read back from the queue file may be written where its
// settings say: an absolute path whose suffix fits the container, and no
// file there unless it is a regular file this job wrote itself.
bool recoveredOutputAllowed(const RenderJob &job, QString *why);

} // namespace editor
