#pragma once

// The editing lock of a team project as one reader judges it. Members'
// clocks differ, so a beat's own time says little: the lock is in force
// while this reader has seen the lock file change within kFreshSeconds by
// its own steady clock. On first sight the file's time and the beat's time
// are the only witnesses: the more recent of them that is not in the
// reader's future (a fast clock) says how long the holder has been silent,
// and a watching reader gives a lock it meets a beat period at least before
// it judges it silent: a live holder's next beat keeps it, whatever its clock.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

// "film.jorvteam" beside "film.jorvedit".
QString teamFolderBeside(const QString &projectPath);

class TeamLockWatch
{
public:
    static constexpr qint64 kFreshSeconds = 120;
    // A beat or file time this far ahead of the reader is within clock
    // jitter; further ahead it comes from a wrong clock and tells nothing.
    static constexpr qint64 kAheadSeconds = 5;
    static constexpr qint64 kMaxLockBytes = 64 * 1024;
    // How often a holder's editor beats, and the room it is given past that.
    static constexpr qint64 kBeatSeconds = 30;
    static constexpr qint64 kFirstSightSeconds = kBeatSeconds + kAheadSeconds;

    // watching: the reader looks again and again; one that looks once judges at first sight.
    explicit TeamLockWatch(bool watching = true) : m_watching(watching) {}

    struct Seen
    {
        QJsonObject record; // the lock file's fields, empty when none reads
        QString user;
        qint64 silentMs = 0; // since the reader last saw the file change
        bool fresh = false;  // in force: a user, a beat, heard recently
    };

    // Reads the lock file now; steadyMs is the reader's steady clock.
    Seen look(const QString &lockFile, qint64 steadyMs);
    // Forget what was seen, as for another folder.
    void reset();

private:
    bool m_watching = true;
    bool m_seen = false;
    QByteArray m_bytes;
    qint64 m_changedAt = 0;
};

// Whether the project at projectPath is under team work: a program that did
// not read it from its team never writes over it, whoever holds the lock.
bool isTeamProject(const QString &projectPath);

// The member holding the editing lock of the team project at projectPath
// for a reader that looks once; empty when it is not a team project or
// nobody holds it.
QString teamLockHolder(const QString &projectPath);
