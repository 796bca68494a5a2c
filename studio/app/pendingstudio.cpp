#include "studio/app/pendingstudio.h"
#include "studio/app/database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

const char kPendingDb[] = "pending.db";
const char kPendingNote[] = "pending.json";
constexpr qint64 kMaxNoteBytes = 64 * 1024;

// Settings that belong to the operator's machine rather than to a studio.
bool carriedOver(const QString &key)
{
    return key.startsWith(QLatin1String("ui/")) || key.startsWith(QLatin1String("update/"));
}

bool renameOver(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void moveAside(const QString &folder)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir(folder);
    for (const char *name : {kPendingDb, kPendingNote}) {
        const QString from = dir.filePath(QString::fromLatin1(name));
        if (QFileInfo::exists(from)) {
            const QFileInfo info(from);
            QFile::rename(from, dir.filePath(QStringLiteral("%1-damaged-%2.%3")
                                                 .arg(info.completeBaseName(), stamp, info.suffix())));
        }
    }
}

} // namespace

bool PendingStudio::prepare(const QString &folder, const QString &databaseFile, const QJsonObject &note, QString *error)
{
    const QString failure = tr("The studio could not be prepared in %1.").arg(QDir::toNativeSeparators(folder));
    const QDir dir(folder);
    const QString db = dir.filePath(QString::fromLatin1(kPendingDb));
    const QString noteFile = dir.filePath(QString::fromLatin1(kPendingNote));
    // An older note must not pair with the new database if we fail below.
    QFile::remove(noteFile);
    const QString temp = dir.filePath(QStringLiteral(".pending-%1.part").arg(QUuid::createUuid().toString(QUuid::Id128)));
    if (!QDir().mkpath(folder) || !QFile::copy(databaseFile, temp) || !renameOver(temp, db)) {
        QFile::remove(temp);
        if (error)
            *error = failure;
        return false;
    }
    QSaveFile out(noteFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(note).toJson(QJsonDocument::Compact)) < 0
        || !out.commit()) {
        QFile::remove(db);
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

PendingStudio::Outcome PendingStudio::apply(const QString &folder)
{
    Outcome outcome;
    const QDir dir(folder);
    const QString pendingDb = dir.filePath(QString::fromLatin1(kPendingDb));
    const QString pendingNote = dir.filePath(QString::fromLatin1(kPendingNote));
    const QString studioDb = dir.filePath(QStringLiteral("studio.db"));
    if (!QFileInfo::exists(pendingDb) && !QFileInfo::exists(pendingNote))
        return outcome;
    outcome.happened = true;
    const QString notPlaced = tr("The new studio could not be put in place; the previous one is still open.");
    outcome.message = notPlaced;

    QJsonObject note;
    bool sound = QFileInfo::exists(pendingDb) && QFileInfo::exists(pendingNote);
    if (sound) {
        QFile f(pendingNote);
        QJsonParseError parse{};
        sound = f.open(QIODevice::ReadOnly) && f.size() <= kMaxNoteBytes;
        if (sound) {
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse);
            sound = parse.error == QJsonParseError::NoError && doc.isObject();
            note = doc.object();
        }
    }
    sound = sound && Database::checkIntegrity(pendingDb, nullptr);
    if (!sound) {
        moveAside(folder);
        return outcome;
    }

    // The old studio is kept before anything changes; without that copy
    // nothing is replaced.
    QList<QPair<QString, QVariant>> carried;
    if (QFileInfo::exists(studioDb)) {
        Database old;
        QString error;
        bool kept = false;
        if (old.open(folder, &error)) {
            kept = old.backup(QStringLiteral("before-change"), &error);
            QSqlQuery q(old.connection());
            if (q.exec(QStringLiteral("SELECT key, value FROM settings"))) {
                while (q.next()) {
                    if (carriedOver(q.value(0).toString()))
                        carried.append({q.value(0).toString(), q.value(1)});
                }
            }
            old.close();
        } else {
            // A studio too damaged to open is still kept, byte for byte.
            const QString backups = dir.filePath(QStringLiteral("backups"));
            QDir().mkpath(backups);
            const QString target = QDir(backups).filePath(
                QStringLiteral("%1 before-change.db").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"))));
            QFile::remove(target);
            kept = QFile::copy(studioDb, target);
        }
        if (!kept)
            return outcome;
    }

    {
        Database incoming;
        QString error;
        const QString staging = dir.filePath(QStringLiteral(".pending-open"));
        QDir(staging).removeRecursively();
        QDir().mkpath(staging);
        // Open the pending file under the studio's name in a side folder so
        // that the tables are checked and completed before it goes live.
        const QString staged = QDir(staging).filePath(QStringLiteral("studio.db"));
        if (!QFile::rename(pendingDb, staged)) {
            QDir(staging).removeRecursively();
            return outcome;
        }
        bool ok = incoming.open(staging, &error);
        if (ok) {
            for (const auto &kv : std::as_const(carried))
                incoming.setSetting(kv.first, kv.second);
            if (note.value(QStringLiteral("why")).toString() == QLatin1String("profile"))
                incoming.setSetting(QStringLiteral("studio/profile"), note.value(QStringLiteral("profile")).toString());
            incoming.close();
        }
        // Journals of the old file would be replayed into the new one.
        for (const char *side : {"-journal", "-wal", "-shm"})
            QFile::remove(studioDb + QLatin1String(side));
        if (!ok || !renameOver(staged, studioDb)) {
            QFile::rename(staged, pendingDb);
            QDir(staging).removeRecursively();
            moveAside(folder);
            return outcome;
        }
        QDir(staging).removeRecursively();
    }
    QFile::remove(pendingNote);
    outcome.applied = true;
    const QString why = note.value(QStringLiteral("why")).toString();
    if (why == QLatin1String("profile"))
        outcome.message = tr("Studio profile %1 is open.").arg(note.value(QStringLiteral("profile")).toString());
    else if (why == QLatin1String("backup"))
        outcome.message = tr("The backup is open. The studio as it was before is kept in the backups.");
    else
        outcome.message = tr("The imported studio is open. The previous one is kept in the backups.");
    return outcome;
}
