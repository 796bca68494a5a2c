/*
 * Hands each log entry to the installed sink, or queues it while there is none. One mutex guards
 * both the sink pointer and the queue, so no entry can slip in between the replay of the queue and
 * the first direct call.
 */
#include "common/logevent.h"

#include <QList>
#include <QMutex>

namespace {

struct Pending
{
    QDateTime time;
    LogLevel level;
    QString area;
    QString text;
};

// Not recursive: a sink that called logEvent from its addEvent would deadlock on its own thread.
QMutex g_mutex;
LogSink *g_sink = nullptr;
QList<Pending> g_pending;

} // namespace

QString logLevelWord(LogLevel level)
{
    switch (level) {
    case LogLevel::Warning:
        return QStringLiteral("WARNING");
    case LogLevel::Error:
        return QStringLiteral("ERROR");
    case LogLevel::Info:
        break;
    }
    return QStringLiteral("INFO");
}

int logLevelNumber(LogLevel level)
{
    return static_cast<int>(level);
}

LogLevel logLevelFromNumber(int number)
{
    if (number >= static_cast<int>(LogLevel::Error))
        return LogLevel::Error;
    if (number == static_cast<int>(LogLevel::Warning))
        return LogLevel::Warning;
    return LogLevel::Info;
}

void installLogSink(LogSink *sink)
{
    // The sink is called under the lock, so entries keep their order and a
    // detached sink is never called again.
    QMutexLocker lock(&g_mutex);
    g_sink = sink;
    if (!g_sink)
        return;
    // The queue is emptied here, so a sink installed later does not get the same entries again.
    const QList<Pending> pending = std::exchange(g_pending, {});
    for (const Pending &entry : pending)
        g_sink->addEvent(entry.time, entry.level, entry.area, entry.text);
}

void logEvent(LogLevel level, const QString &area, const QString &text)
{
    // Read before the lock, so a wait for a slow sink does not shift the entry's time.
    const QDateTime now = QDateTime::currentDateTime();
    QMutexLocker lock(&g_mutex);
    if (g_sink) {
        g_sink->addEvent(now, level, area, text);
        return;
    }
    g_pending.append(Pending{now, level, area, text});
    if (g_pending.size() > kMaxPendingLogEntries)
        g_pending.remove(0, g_pending.size() - kMaxPendingLogEntries);
}


