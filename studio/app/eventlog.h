#pragma once

#include "common/logevent.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

// The studio's one event log. Entries are kept in memory for the diagnostics
// window and written to daily files ("events-<date>.log", "system-<date>.log").
// The system log receives Qt's own messages through a message handler; the
// event log receives logEvent (common/logevent.h), whose sink it is.
class EventLog : public QObject, private LogSink
{
    Q_OBJECT
public:
    struct Entry
    {
        QDateTime time;
        LogLevel level = LogLevel::Info;
        QString area;
        QString text;
    };

    static constexpr int kMaxEntries = 5000;
    static constexpr int kKeepDays = 32;

    static EventLog *instance();

    // Sets the folder of the daily files, creates it, removes old "*.log"
    // files and installs the Qt message handler (once per process).
    void setFolder(const QString &path);
    QString folder() const;

    void addEvent(LogLevel level, const QString &area, const QString &text);
    void addSystem(LogLevel level, const QString &area, const QString &text);

    QList<Entry> eventEntries() const;
    QList<Entry> systemEntries() const;

    // "%1  %2  %3  %4": time, level word padded to 7, area padded to 11, text.
    static QString formatLine(const Entry &entry);
    static QString levelWord(LogLevel level);
    // Today's file of a kind ("events" or "system") in the current folder.
    QString filePath(const QString &kind, const QDate &day = QDate::currentDate()) const;

    // Removes regular "*.log" files of the folder last modified kKeepDays or
    // more days before now; returns how many went.
    static int removeOldLogs(const QString &folder, const QDateTime &now = QDateTime::currentDateTime());

signals:
    void eventAdded(const EventLog::Entry &entry);
    void systemAdded(const EventLog::Entry &entry);

private:
    EventLog();
    void addEvent(const QDateTime &time, LogLevel level, const QString &area, const QString &text) override;
    void append(bool system, const QDateTime &time, LogLevel level, const QString &area, const QString &text);

    mutable QMutex m_mutex;
    QString m_folder;
    QList<Entry> m_events;
    QList<Entry> m_system;
};

Q_DECLARE_METATYPE(EventLog::Entry)
