#pragma once

// Collects the event log's lines ("area: text", or "level area: text" when
// levels are asked for) while it lives, for tests that check what was logged.
#include "common/logevent.h"

#include <QMutex>
#include <QStringList>

#include <utility>

namespace testsupport {

class LogLines : public LogSink
{
public:
    enum class Levels { Left, Shown };
    explicit LogLines(Levels levels = Levels::Left) : m_levels(levels) { installLogSink(this); }
    ~LogLines() override { installLogSink(nullptr); }
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    void addEvent(const QDateTime &, LogLevel level, const QString &area, const QString &text) override
    {
        QMutexLocker lock(&m_mutex);
        m_lines.append(m_levels == Levels::Shown ? QStringLiteral("%1 %2: %3").arg(logLevelNumber(level)).arg(area, text)
                                                 : area + QStringLiteral(": ") + text);
    }
    // The lines logged since the last call.
    QStringList taken()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_lines, {});
    }

private:
    const Levels m_levels;
    QMutex m_mutex;
    QStringList m_lines;
};

} // namespace testsupport
