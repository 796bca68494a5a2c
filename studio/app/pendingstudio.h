#pragma once

#include <QCoreApplication>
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
    };

    // Copies the database file and writes its note; "The studio could not be
    // prepared in %1." on failure. The note is written last, so a pending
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
    static Outcome apply(const QString &folder);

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

inline PendingStudio::Outcome applyPendingStudio(const QString &folder)
{
    return PendingStudio::apply(folder);
}
