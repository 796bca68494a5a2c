#pragma once

#include <QDateTime>
#include <QString>

// The one way libraries add an entry to the studio's event log. Engines
// include this header only; the studio's EventLog (studio/app) installs
// itself as the sink when it is made, so no library needs the application
// shell to log.
enum class LogLevel { Info, Warning, Error };

// "INFO", "WARNING", "ERROR" as the daily files write them.
QString logLevelWord(LogLevel level);
// The stored number of a level (0, 1, 2); numbers outside clamp to the ends.
int logLevelNumber(LogLevel level);
LogLevel logLevelFromNumber(int number);

// Receives every entry; called on the logging thread, so it must be thread-safe.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void addEvent(const QDateTime &time, LogLevel level, const QString &area, const QString &text) = 0;
};

// Entries logged before a sink is installed wait (the newest kMaxPendingLogEntries)
// and are handed over, with their own times, when one is. nullptr detaches.
constexpr int kMaxPendingLogEntries = 5000;
void installLogSink(LogSink *sink);

// Adds one entry stamped with the current local time; safe from any thread,
// never fails towards the caller.
void logEvent(LogLevel level, const QString &area, const QString &text);
