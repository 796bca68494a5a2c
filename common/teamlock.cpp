/*
 * Names a project's team folder and judges from the lock file in it whether a user holds the
 * editing lock. look() compares the file's bytes with those of its previous call and remembers
 * when they last changed, so one watcher has to be kept between calls and given the same steady
 * clock. teamLockHolder() uses a throwaway watcher, which judges by first sight alone.
 */
#include "common/teamlock.h"

#include "common/boundedread.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

QString teamFolderBeside(const QString &projectPath)
{
    const QFileInfo info(projectPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".jorvteam");
}

TeamLockWatch::Seen TeamLockWatch::look(const QString &lockFile, qint64 steadyMs)
{
    Seen seen;
    QByteArray bytes;
    // A failed read or an empty file forgets the lock, so the next one read is a first sight
    // again.
    if (!readRegularFile(lockFile, kMaxLockBytes, &bytes) || bytes.isEmpty()) {
        reset();
        return seen;
    }
    seen.record = QJsonDocument::fromJson(bytes).object();
    const QDateTime beat =
        QDateTime::fromString(seen.record.value(QStringLiteral("beat")).toString(), Qt::ISODate);
    if (!m_seen) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        qint64 silent = -1;
        for (const QDateTime &witness : {beat, QFileInfo(lockFile).lastModified().toUTC()}) {
            if (!witness.isValid())
                continue;
            const qint64 age = witness.secsTo(now);
            if (age >= -kAheadSeconds)
                silent = silent < 0 ? std::max<qint64>(0, age) : std::min(silent, std::max<qint64>(0, age));
        }
        // With no usable witness silent is still -1 and becomes 0, as if just heard.
        silent = std::max<qint64>(0, silent);
        // A watched file 300 s old counts as 120 - 35 = 85 s silent, leaving 35 s for a new beat.
        if (m_watching)
            silent = std::min(silent, kFreshSeconds - kFirstSightSeconds);
        m_changedAt = steadyMs - silent * 1000;
        m_seen = true;
        m_bytes = bytes;
    } else if (bytes != m_bytes) {
        m_changedAt = steadyMs;
        m_bytes = bytes;
    }
    seen.silentMs = std::max<qint64>(0, steadyMs - m_changedAt);
    seen.user = seen.record.value(QStringLiteral("user")).toString();
    seen.fresh = !seen.user.isEmpty() && beat.isValid() && seen.silentMs <= kFreshSeconds * 1000;
    if (!seen.fresh)
        seen.user.clear();
    return seen;
}

void TeamLockWatch::reset()
{
    m_seen = false;
    m_bytes.clear();
    m_changedAt = 0;
}

bool isTeamProject(const QString &projectPath)
{
    return QFileInfo(teamFolderBeside(projectPath) + QStringLiteral("/team.json")).isFile();
}

QString teamLockHolder(const QString &projectPath)
{
    const QString folder = teamFolderBeside(projectPath);
    if (!isTeamProject(projectPath))
        return {};
    return TeamLockWatch(false).look(folder + QStringLiteral("/lock.json"), 0).user;
}
