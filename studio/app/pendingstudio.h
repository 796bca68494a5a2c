#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class SettingsStore;

// A studio prepared by a profile, a backup or an import waits in the data
// folder as "pending.db" with its note "pending.json" until the next start.
class PendingStudio
{
    Q_DECLARE_TR_FUNCTIONS(PendingStudio)
public:
    struct Outcome
    {
        bool happened = false; // something was pending
        bool applied = false;
        QString message;       // the status-bar text for the operator
        bool newerKept = false; // the studio changed after it was prepared and stays
    };

    // What waits for the next start, and whether the studio open now was
    // changed after it was prepared (then nothing replaces it unasked).
    struct Waiting
    {
        bool pending = false;
        bool changedSince = false;
        QJsonObject note;
        QDateTime prepared;
        QDateTime changed;  // when the studio open now was last written
        QString language;   // the studio's own interface language
    };

    // Copies the database file and writes its note, with the time and what
    // the studio open now holds; "The studio could not be prepared in %1." on
    // failure. The note is written last, so a pending
    // studio without its note is never taken for a complete one.
    static bool prepare(const QString &folder, const QString &databaseFile, const QJsonObject &note, QString *error);

    // Put in place at start-up, before the database opens: keeps the old
    // studio as a "before-change" backup, carries the interface and update
    // settings over, then replaces "studio.db". A damaged pending studio is
    // moved aside so that it is not retried at every start.
    // A studio file or another machine's copy never brings this machine's
    // listeners, PINs, passwords, secrets and folders: apply keeps the old
    // studio's own, unless the note says {"machine": "file"} (the user chose
    // to take them, or the copy is this machine's own backup).
    // A studio changed after the pending one was prepared stays in place, and
    // the pending one waits, unless overNewer (the user chose it).
    static Outcome apply(const QString &folder, bool overNewer = false);

    static Waiting waiting(const QString &folder);
    // The user kept the studio as it is: the pending one goes.
    static Outcome discard(const QString &folder, const Waiting &waiting);
    // The question of a start whose studio changed after the pending one was
    // prepared, naming both times, and its two answers.
    static QString newerQuestion(const Waiting &waiting);
    // "the imported studio", "the backup" or "the studio profile <name>".
    static QString whatWaits(const Waiting &waiting);
    static QString openPendingAnswer(const Waiting &waiting);
    static QString keepCurrentAnswer();

    // What the database file would switch on or point elsewhere, against the
    // studio open now, one line each for the user; empty when nothing.
    static QStringList machineOffers(const QString &databaseFile, const SettingsStore &own);
    // Whether the database file was written by a studio of this machine
    // (its "studio/machine" is this studio's).
    static bool sameMachine(const QString &databaseFile, const SettingsStore &own);
    // Gives a studio its machine mark when it has none yet.
    static void markMachine(SettingsStore &store);
    // Takes the mark out of a copy that leaves the machine (a studio file),
    // so that no copy made from it passes for this machine's own.
    static bool forgetMachine(const QString &databaseFile);
};

inline bool preparePendingStudio(const QString &folder, const QString &databaseFile,
                                 const QJsonObject &note, QString *error)
{
    return PendingStudio::prepare(folder, databaseFile, note, error);
}

inline PendingStudio::Outcome applyPendingStudio(const QString &folder, bool overNewer = false)
{
    return PendingStudio::apply(folder, overNewer);
}
