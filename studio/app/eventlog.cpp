#include "studio/app/eventlog.h"

#include "common/logcategories.h"
#include "common/redaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

namespace {

QtMessageHandler g_previousHandler = nullptr;
thread_local bool t_inHandler = false;

LogLevel levelOf(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg:
        return LogLevel::Warning;
    case QtCriticalMsg:
    case QtFatalMsg:
        return LogLevel::Error;
    default:
        return LogLevel::Info;
    }
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Anything the log itself provokes (a warning from a file write, say)
    // goes only to the previous handler, so the log never recurses.
    if (!t_inHandler) {
        t_inHandler = true;
        const QString area = context.category && qstrcmp(context.category, "default") != 0
            ? logAreaOfCategory(context.category)
            : QStringLiteral("qt");
        EventLog::instance()->addSystem(levelOf(type), area, message);
        t_inHandler = false;
    }
    // The terminal, or whatever file a launcher keeps it in, is masked the same way.
    if (g_previousHandler)
        g_previousHandler(type, context, redactedText(message));
}

QString oneLine(QString text)
{
    // One entry is one line of the daily file, whatever the text holds.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

EventLog::EventLog()
{
    qRegisterMetaType<EventLog::Entry>();
}

void EventLog::addEvent(const QDateTime &time, LogLevel level, const QString &area, const QString &text)
{
    append(false, time, level, area, text);
}

EventLog *EventLog::instance()
{
    static EventLog *log = [] {
        auto *made = new EventLog; // lives for the whole process
        // Signals are delivered on the GUI thread whoever logs first.
        if (QCoreApplication::instance())
            made->moveToThread(QCoreApplication::instance()->thread());
        installLogSink(made);
        return made;
    }();
    return log;
}

void EventLog::setFolder(const QString &path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    removeOldLogs(path);
    {
        QMutexLocker lock(&m_mutex);
        m_folder = path;
    }
    static bool installed = false;
    if (!installed) {
        installed = true;
        g_previousHandler = qInstallMessageHandler(messageHandler);
    }
}

QString EventLog::folder() const
{
    QMutexLocker lock(&m_mutex);
    return m_folder;
}

int EventLog::removeOldLogs(const QString &folder, const QDateTime &now)
{
    int removed = 0;
    const QDateTime limit = now.addDays(-kKeepDays);
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.log")},
                                                           QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &info : files) {
        // Only plain files: a link or a device named "*.log" is left alone.
        if (info.isSymLink() || !info.isFile())
            continue;
        if (info.lastModified() <= limit && QFile::remove(info.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

QString EventLog::levelWord(LogLevel level)
{
    return logLevelWord(level);
}

QString EventLog::formatLine(const Entry &entry)
{
    return QStringLiteral("%1  %2  %3  %4")
        .arg(entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             levelWord(entry.level).leftJustified(7),
             oneLine(entry.area).leftJustified(11),
             oneLine(entry.text));
}

QString EventLog::filePath(const QString &kind, const QDate &day) const
{
    QMutexLocker lock(&m_mutex);
    if (m_folder.isEmpty())
        return QString();
    return QDir(m_folder).filePath(QStringLiteral("%1-%2.log").arg(kind, day.toString(QStringLiteral("yyyy-MM-dd"))));
}

void EventLog::addEvent(LogLevel level, const QString &area, const QString &text)
{
    append(false, QDateTime::currentDateTime(), level, area, text);
}

void EventLog::addSystem(LogLevel level, const QString &area, const QString &text)
{
    append(true, QDateTime::currentDateTime(), level, area, text);
}

void EventLog::append(bool system, const QDateTime &time, LogLevel level, const QString &area, const QString &text)
{
    // Written here, so no entry of any kind, nor a report made of them, carries a key or passphrase.
    Entry entry{time, level, area, redactedText(text)};
    {
        QMutexLocker lock(&m_mutex);
        QList<Entry> &list = system ? m_system : m_events;
        list.append(entry);
        if (list.size() > kMaxEntries)
            list.remove(0, list.size() - kMaxEntries);
        if (!m_folder.isEmpty()) {
            const QString kind = system ? QStringLiteral("system") : QStringLiteral("events");
            QFile file(QDir(m_folder).filePath(
                QStringLiteral("%1-%2.log").arg(kind, entry.time.date().toString(QStringLiteral("yyyy-MM-dd")))));
            // What the studio did is for its own user only: a new day's file is
            // made so, and one an older studio left readable is narrowed.
            constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
            constexpr QFileDevice::Permissions others = QFileDevice::ExeOwner | QFileDevice::ReadGroup
                | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                | QFileDevice::ExeOther;
            if (file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly)) {
                if (file.permissions() & others)
                    file.setPermissions(ownerOnly);
                file.write((formatLine(entry) + QLatin1Char('\n')).toUtf8());
            }
        }
    }
    // Always queued, so listeners run on the log's (GUI) thread and never
    // inside the caller's locks.
    QMetaObject::invokeMethod(this, [this, entry, system] {
        if (system)
            emit systemAdded(entry);
        else
            emit eventAdded(entry);
    }, Qt::QueuedConnection);
}

QList<EventLog::Entry> EventLog::eventEntries() const
{
    QMutexLocker lock(&m_mutex);
    return m_events;
}

QList<EventLog::Entry> EventLog::systemEntries() const
{
    QMutexLocker lock(&m_mutex);
    return m_system;
}
