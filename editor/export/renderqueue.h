#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace editor {

// The background render queue kept in a file of the data folder. A film
// that was rendering when the program ended is interrupted and is rendered
// again from the start. The exporter that runs the jobs arrives with export;
// until then a started job stays rendering.
class RenderQueue : public QObject
{
    Q_OBJECT
public:
    enum class JobState { Queued, Rendering, Done, Failed };
    struct Job
    {
        QString id;
        QString output;
        JobState state = JobState::Queued;
    };

    // The largest queue file read.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    explicit RenderQueue(const QString &queueFile, QObject *parent = nullptr);

    const QString &queueFile() const { return m_file; }
    const QList<Job> &jobs() const { return m_jobs; }
    const Job *job(const QString &id) const;
    // Reads the file and puts interrupted films back in the queue; their count.
    int restore();
    // Starts the next queued film.
    void start();
    bool isRendering() const;

signals:
    void jobFinished(const QString &id, bool ok, const QString &message);
    void allDone();

private:
    QString m_file;
    QList<Job> m_jobs;
};

} // namespace editor
