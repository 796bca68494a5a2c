/*
 * Replaces the studio database at start-up with one prepared earlier, keeping this machine's own
 * settings. A prepared copy and its note wait in the data folder; apply checks them, compares the
 * present studio's digest with the one in the note, backs the studio up, builds the new one in a
 * side folder and renames it into place. A caller can first use waiting to put the choice to the
 * user, then answer with apply or discard. The table of machine settings steers the digest, the
 * list of what was left out and the merge.
 */
#include "studio/app/pendingstudio.h"
#include "platform/secretstore.h"
#include "studio/app/database.h"
#include "studio/app/outsidedatabase.h"
#include "studio/engine/receiver.h"
#include "studio/model/settingsstore.h"
#include "studio/sources/sourceids.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

const char kPendingDb[] = "pending.db";
const char kPendingNote[] = "pending.json";
// A larger note is refused by readNote, so apply treats the pending studio as damaged.
constexpr qint64 kMaxNoteBytes = 64 * 1024;

// Holds a random mark set by markMachine; sameMachine compares it to tell whether a file was
// written on this machine.
const char kMachineKey[] = "studio/machine";
// The note's time of preparing and digest of the studio open then.
const char kPreparedMember[] = "prepared";
const char kStudioMember[] = "studio";

// Settings that belong to the operator's machine rather than to a studio.
bool carriedOver(const QString &key)
{
    // Such settings are left out of the digest, copied from the old studio into the new one, and
    // removed from the new one when the old studio lacks them and the file's machine settings were
    // not chosen.
    return key.startsWith(QLatin1String("ui/")) || key.startsWith(QLatin1String("update/"))
        || key == QLatin1String(kMachineKey);
}

// What this machine opens to the network, the credentials that let others
// in, its secrets and the folders it writes to: a studio file or another
// machine's copy never brings them. Members name the JSON members of a
// setting that are the machine's; none, the whole setting is.
struct MachineSetting
{
    const char *key;
    // Unused slots are null, and the loops stop at the first null or at the end of the array.
    const char *members[8];
};

// Adding a row is enough for the digest and the merge. The line shown to the user comes from
// describe, where a whole setting without a branch of its own is reported as an account key.
const MachineSetting kMachineSettings[] = {
    {"control/remote", {}},
    {"control/panels", {"tsl", "ross", "skaarhoj", "commands", "switcherPassword"}},
    {"control/signals", {"nmos", "nmosPort", "gpiUdp", "nodeId"}},
    {"news/data", {"mosOn", "mosPort", "mosId", "mosSystems"}},
    {"audience/pagePort", {}},
    {"audience/services", {}},
    {"studio3d/file", {}},
    {"receiver/internet", {}},
    {"output/external", {}},
    {"receiver/publicHost", {}},
    {"record/folder", {}},
    {"sceneRec/folder", {}},
    {"iso/folder", {}},
    {"playout/folders", {}},
    {"social/youtubeSecret", {}},
    {"social/kickKey", {}},
    {"social/twitchPass", {}},
};

bool wholeSetting(const MachineSetting &m)
{
    return m.members[0] == nullptr;
}

// Gives values of different types one comparable form: the number 5 and the text "5" both become
// the byte "5".
QByteArray bytesOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
}

// The setting as a JSON object; false when it is stored but is none.
bool objectOf(const QVariant &value, QJsonObject *object)
{
    *object = {};
    // A setting that was never stored counts as an empty object, not as a broken one.
    if (!value.isValid())
        return true;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytesOf(value), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *object = doc.object();
    return true;
}

// The part of a setting that is the studio's rather than the machine's,
// left out too when every start and close writes it by itself (the windows'
// places, secrets sealed anew); invalid when none is.
QVariant studioPart(const QString &key, const QVariant &value)
{
    static const QSet<QString> windows = {
        QStringLiteral("layout/current"), QStringLiteral("layout/bottom4"),  QStringLiteral("layout/sections5"),
        QStringLiteral("layout/work1"),   QStringLiteral("layout/inner1"),   QStringLiteral("layout/keysRow"),
        QStringLiteral("layout/monitors5"), QStringLiteral("workspace/open")};
    static const QRegularExpression screens(QStringLiteral("^layout/screen\\d+(Open|Geometry)$"));
    if (carriedOver(key) || windows.contains(key) || screens.match(key).hasMatch())
        return {};
    const auto machine = std::find_if(std::begin(kMachineSettings), std::end(kMachineSettings),
                                      [&key](const MachineSetting &m) { return key == QLatin1String(m.key); });
    if (machine == std::end(kMachineSettings))
        return value;
    QJsonObject object;
    // A setting that should be an object but does not parse adds nothing to the digest.
    if (wholeSetting(*machine) || !objectOf(value, &object))
        return {};
    for (const char *const *member = machine->members; member < std::end(machine->members) && *member; ++member)
        object.remove(QLatin1String(*member));
    // For "control/signals", {"nmos":true,"a":1} is reduced to {"a":1}, so switching a machine
    // member does not count as a change to the studio. An object with nothing left still gives
    // "{}", which is a valid value.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

using SettingsMap = QHash<QString, QVariant>;

// Runs one statement on a database file through a connection of its own.
bool onFile(const QString &path, bool readOnly, const std::function<bool(QSqlQuery &)> &run)
{
    // The counter gives each call its own connection name, so nested or parallel calls do not
    // replace one another's connection.
    static QAtomicInt counter;
    const QString conn = QStringLiteral("machine-%1").arg(counter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        // The query and then the database handle go out of scope before removeDatabase, which
        // needs the connection to be unused.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = run(q);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

// What the user made of the studio in the file: its tables row by row,
// without the settings it writes by itself. Empty when it cannot be read.
QByteArray studioDigest(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    // The digest is compared across starts, so a change to what goes in, or in which order, makes
    // studios noted before it look changed.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const QVariant &v) {
        const QByteArray bytes = bytesOf(v);
        // Type and length go before the bytes, so "ab" next to "c" hashes differently from "a"
        // next to "bc". A null is marked with -1 and length 0, which keeps it apart from empty
        // text.
        hash.addData(QByteArray(QByteArray::number(v.isNull() ? -1 : v.typeId()) + ':' + QByteArray::number(bytes.size())
                                + ':'));
        hash.addData(bytes);
    };
    const bool read = onFile(path, true, [&](QSqlQuery &q) {
        // Sorting by name makes the digest independent of the order in which the tables were
        // created; SQLite's internal tables are skipped.
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                   "ORDER BY name")))
            return false;
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        for (const QString &table : std::as_const(tables)) {
            hash.addData(QByteArray(table.toUtf8() + '\n'));
            const QString quoted = QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QLatin1String("\"\""))
                + QLatin1Char('"');
            // Sorting by the first column keeps storage order out of the digest as far as that
            // column's values differ.
            if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(quoted)))
                return false;
            // Settings are filtered by studioPart, which relies on the key being the first column
            // and the value the second.
            const bool settings = table == QLatin1String("settings");
            while (q.next()) {
                if (!settings) {
                    for (int i = 0; i < q.record().count(); ++i)
                        add(q.value(i));
                } else if (const QVariant part = studioPart(q.value(0).toString(), q.value(1)); part.isValid()) {
                    add(q.value(0));
                    add(part);
                }
            }
        }
        return true;
    });
    // Half a digest is worth nothing, so one failed statement discards the whole result.
    return read ? hash.result().toHex() : QByteArray();
}

// Reads through OutsideDatabase, as the file may come from elsewhere. Without a plain settings
// table holding both columns the map is empty, the same as for a file without settings.
SettingsMap fileSettings(const QString &path)
{
    SettingsMap values;
    OutsideDatabase file(path);
    const QStringList columns{QStringLiteral("key"), QStringLiteral("value")};
    if (file.columns(QStringLiteral("settings"), columns) == columns)
        file.readRows(QStringLiteral("settings"), columns,
                      [&values](const QVariantList &row) { values.insert(row[0].toString(), row[1]); });
    return values;
}

// Keys this machine has not stored stay out of the map, so offersOf compares the file's value with
// nothing rather than with a default.
SettingsMap ownSettings(const SettingsStore &own)
{
    SettingsMap values;
    for (const MachineSetting &m : kMachineSettings) {
        const QString key = QString::fromLatin1(m.key);
        const QVariant value = own.setting(key);
        if (value.isValid())
            values.insert(key, value);
    }
    return values;
}

// A boolean counts as itself, a number when it is not 0 and a text when it is not empty; 0 is off,
// "1234" is on. Arrays and objects give no text and so count as off.
bool isOn(const QJsonValue &v)
{
    return v.isBool() ? v.toBool() : v.isDouble() ? v.toDouble() != 0 : !v.toString().isEmpty();
}

// One line per thing the file's value switches on or points elsewhere.
QStringList describe(const QString &key, const QJsonObject &file, const QJsonObject &own, const QVariant &fileValue)
{
    QStringList lines;
    // A member the file lacks is no change. One that only the file has is a change, since the
    // machine's side is then undefined.
    const auto changed = [&](const char *member) {
        return file.contains(QLatin1String(member))
            && file.value(QLatin1String(member)) != own.value(QLatin1String(member));
    };
    const auto on = [&](const char *member) { return isOn(file.value(QLatin1String(member))); };
    const auto number = [&](const char *member, int fallback) {
        return file.value(QLatin1String(member)).toInt(fallback);
    };
    if (key == QLatin1String("control/remote")) {
        // The remote is mentioned even if both sides have it on, as soon as port, PIN or stations
        // differ. The fallback port is shown when the file gives no number.
        if (on("enabled") && (changed("enabled") || changed("port") || changed("pin") || changed("stations")))
            lines << PendingStudio::tr("The web remote on port %1, with the file's PIN").arg(number("port", 8740));
    } else if (key == QLatin1String("control/panels")) {
        // Each kind is an object with its own "on" and "port". A difference in it matters only
        // while the file has it on.
        for (const char *kind : {"tsl", "ross", "skaarhoj", "commands"}) {
            const QJsonObject panel = file.value(QLatin1String(kind)).toObject();
            if (changed(kind) && panel.value(QLatin1String("on")).toBool())
                lines << PendingStudio::tr("The control port %1 (%2)")
                             .arg(panel.value(QLatin1String("port")).toInt())
                             .arg(QLatin1String(kind));
        }
        if (changed("switcherPassword") && on("switcherPassword"))
            lines << PendingStudio::tr("The file's switcher password");
    } else if (key == QLatin1String("control/signals")) {
        if (on("nmos") && (changed("nmos") || changed("nmosPort")))
            lines << PendingStudio::tr("NMOS on port %1").arg(number("nmosPort", 0));
        if (changed("gpiUdp") && on("gpiUdp"))
            lines << PendingStudio::tr("GPI over UDP on port %1").arg(number("gpiUdp", 0));
    } else if (key == QLatin1String("news/data")) {
        // MOS takes two neighbouring ports, so a mosPort of 5000 is shown as 5000 and 5001.
        if (on("mosOn") && (changed("mosOn") || changed("mosPort")))
            lines
                << PendingStudio::tr("MOS on ports %1 and %2").arg(number("mosPort", 0)).arg(number("mosPort", 0) + 1);
        if (changed("mosSystems") && !file.value(QLatin1String("mosSystems")).toArray().isEmpty())
            lines << PendingStudio::tr("The newsroom systems MOS takes messages from");
    } else if (key == QLatin1String("audience/services")) {
        // This branch and those below it look at no members: offersOf has already found that the
        // whole value differs from this machine's and is not off.
        lines << PendingStudio::tr("The addresses of the audience services");
    } else if (key == QLatin1String("studio3d/file")) {
        lines << PendingStudio::tr("The 3D studio file %1").arg(fileValue.toString());
    } else if (key == QLatin1String("audience/pagePort")) {
        lines << PendingStudio::tr("The audience page on port %1").arg(fileValue.toInt());
    } else if (key == QLatin1String("output/external")) {
        lines << PendingStudio::tr("The file's program outputs to the network");
    } else if (key == QLatin1String("receiver/internet")) {
        if (fileValue.toBool())
            lines << PendingStudio::tr("Cameras from the internet");
    } else if (key == QLatin1String("receiver/publicHost")) {
        lines << PendingStudio::tr("The public address %1").arg(fileValue.toString());
    } else if (key.endsWith(QLatin1String("/folder"))) {
        // Covers the record, sceneRec and iso folders; "playout/folders" does not end this way and
        // holds a list, so it has its own branch.
        lines << PendingStudio::tr("Recordings written to %1").arg(fileValue.toString());
    } else if (key == QLatin1String("playout/folders")) {
        lines << PendingStudio::tr("The playout folders %1").arg(fileValue.toStringList().join(QStringLiteral(", ")));
    } else {
        // What is left are the social accounts' secrets. The line names the setting but not its
        // value, as it is meant to be shown.
        lines << PendingStudio::tr("The file's account keys (%1)").arg(key);
    }
    return lines;
}

// The row is deleted rather than emptied, so the setting reads as one that was never stored.
void removeSetting(Database &db, const QString &key)
{
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("DELETE FROM settings WHERE key = ?"));
    q.addBindValue(key);
    execOrWarn(q);
}

// The machine's own values go into the incoming studio; what this machine
// did not have is taken out, so it stays off.
void keepMachineSettings(Database &incoming, const SettingsMap &old)
{
    for (const MachineSetting &m : kMachineSettings) {
        const QString key = QString::fromLatin1(m.key);
        if (wholeSetting(m)) {
            // For a whole setting the incoming value does not matter: this machine's value
            // replaces it, or the setting goes.
            if (old.contains(key))
                incoming.setSetting(key, old.value(key));
            else
                removeSetting(incoming, key);
            continue;
        }
        const QVariant stored = incoming.setting(key);
        QJsonObject in;
        QJsonObject was;
        // A value that is no object is left for its reader, which takes its defaults.
        if (!objectOf(stored, &in))
            continue;
        // The result may be ignored: if the old value is missing or no object, this one stays
        // empty and the loop takes the listed members out.
        objectOf(old.value(key), &was);
        // With {"nmos":true,"a":1} coming in and {"nmosPort":5} here, the result is
        // {"a":1,"nmosPort":5}: the file's nmos goes, this machine's port comes in, and the member
        // that belongs to the studio stays.
        for (const char *const *member = m.members; member < std::end(m.members) && *member; ++member) {
            const QString name = QString::fromLatin1(*member);
            if (was.contains(name))
                in.insert(name, was.value(name));
            else
                in.remove(name);
        }
        // When neither side had anything, no empty object is written.
        if (stored.isValid() || !in.isEmpty())
            incoming.setSetting(key, QJsonDocument(in).toJson(QJsonDocument::Compact));
    }
}

// A receiver from outside listens only with a secret made here: the sender
// its author set up with the old key or passphrase is not let in. Returns the
// names of the receivers given new ones.
QStringList renewReceiverSecrets(Database &incoming)
{
    QStringList renewed;
    QList<Source> changed;
    for (const Scene &scene : incoming.loadScenes()) {
        for (Source s : scene.sources) {
            // Sources that are not network listeners keep their path, since nothing connects to
            // them with a secret from the file.
            if (s.kind != int(SourceKind::Network) || !isListenerAddress(s.path.trimmed()))
                continue;
            s.path = receiver::withNewSecret(s.path.trimmed());
            changed << s;
            renewed << s.name;
        }
    }
    // The new paths are saved together after the walk over the scenes, not while it is going on.
    incoming.updateSources(changed);
    return renewed;
}

// What the settings of a copy would switch on or point elsewhere, against
// this machine's own, one line each.
QStringList offersOf(const SettingsMap &file, const SettingsMap &mine)
{
    QStringList lines;
    for (const MachineSetting &m : kMachineSettings) {
        const QString key = QString::fromLatin1(m.key);
        // A setting the file does not have cannot switch anything on, so it needs no line.
        if (!file.contains(key))
            continue;
        const QVariant value = file.value(key);
        QJsonObject fileObject;
        QJsonObject ownObject;
        // The web remote is taken over as a whole but stored as an object, so it is still
        // described member by member.
        const bool json = objectOf(value, &fileObject) && (!wholeSetting(m) || key == QLatin1String("control/remote"));
        objectOf(mine.value(key), &ownObject);
        if (json) {
            // A member setting that is no object takes this branch too, but describe finds no
            // members in the empty objects and adds nothing.
            lines << describe(key, fileObject, ownObject, value);
        } else if (bytesOf(value) != bytesOf(mine.value(key)) && !bytesOf(value).isEmpty() && bytesOf(value) != "false"
                   && bytesOf(value) != "0") {
            // Empty, "false" and "0" mean off and are passed over: an audience page port of 0
            // gives no line, while 8080 against a stored 0 does.
            lines << describe(key, {}, {}, value);
        }
    }
    return lines;
}

// POSIX rename replaces an existing target in one step, so a reader finds either the old file or
// the new one. QFile::rename would refuse an existing target.
bool renameOver(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void moveAside(const QString &folder)
{
    // One time stamp serves both files, so a damaged database and its note can be matched later.
    // For instance pending.db keeps its suffix and becomes pending-damaged-, the time, then .db.
    // With the pending names free, the next start does not stumble over them again.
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

// The pending note; false when it is missing, too large or no object.
bool readNote(const QString &path, QJsonObject *note)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxNoteBytes)
        return false;
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse);
    *note = doc.object();
    return parse.error == QJsonParseError::NoError && doc.isObject();
}

// A note of an older studio has no digest: nothing to compare it with.
bool changedSince(const QJsonObject &note, const QString &studioDb)
{
    // The digest decides, not the file time, since merely opening a studio can touch the file. A
    // studio that can no longer be read gives an empty digest, differs from the noted one and so
    // counts as changed.
    const QByteArray was = note.value(QLatin1String(kStudioMember)).toString().toLatin1();
    return !was.isEmpty() && QFileInfo::exists(studioDb) && studioDigest(studioDb) != was;
}

QDateTime lastWritten(const QString &studioDb)
{
    // Recent commits can still lie in SQLite's side files while the main file keeps an earlier
    // time, so the newest of them is taken. The result is shown to the user and decides nothing.
    QDateTime newest = QFileInfo(studioDb).lastModified();
    for (const char *side : {"-wal", "-journal"})
        if (const QFileInfo info(studioDb + QLatin1String(side)); info.exists() && info.lastModified() > newest)
            newest = info.lastModified();
    return newest;
}

QString shownTime(const QDateTime &time)
{
    return QLocale().toString(time.toLocalTime(), QLocale::ShortFormat);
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
    // The copy is written under a unique name and then renamed, so pending.db does not appear half
    // written. The caller's file is copied, not moved.
    const QString temp = dir.filePath(QStringLiteral(".pending-%1.part").arg(QUuid::createUuid().toString(QUuid::Id128)));
    if (!QDir().mkpath(folder) || !QFile::copy(databaseFile, temp) || !renameOver(temp, db)) {
        // Covers a failure at any of the three steps; removing a file that is not there does
        // nothing.
        QFile::remove(temp);
        if (error)
            *error = failure;
        return false;
    }
    QJsonObject stamped = note;
    stamped.insert(QLatin1String(kPreparedMember), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    // Digest of the studio as it is now, for apply to compare with. If there is no studio yet it
    // is empty, and changedSince then reports no change.
    stamped.insert(QLatin1String(kStudioMember),
                   QString::fromLatin1(studioDigest(dir.filePath(QStringLiteral("studio.db")))));
    // The note comes last because it makes the pair valid. QSaveFile puts it in place only on
    // commit, so a broken write leaves no partial note.
    QSaveFile out(noteFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(stamped).toJson(QJsonDocument::Compact)) < 0
        || !out.commit()) {
        // Without its note the database would be treated as damaged at the next start, so it goes
        // as well.
        QFile::remove(db);
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

PendingStudio::Outcome PendingStudio::apply(const QString &folder, bool overNewer)
{
    Outcome outcome;
    const QDir dir(folder);
    const QString pendingDb = dir.filePath(QString::fromLatin1(kPendingDb));
    const QString pendingNote = dir.filePath(QString::fromLatin1(kPendingNote));
    const QString studioDb = dir.filePath(QStringLiteral("studio.db"));
    // With one of the two files present there is something to deal with, but the check below then
    // finds it unsound.
    if (!QFileInfo::exists(pendingDb) && !QFileInfo::exists(pendingNote))
        return outcome;
    outcome.happened = true;
    const QString notPlaced = tr("The new studio could not be put in place; the previous one is still open.");
    // Set in advance, so the early returns below that do not set a message of their own report
    // that the studio was not replaced.
    outcome.message = notPlaced;

    QJsonObject note;
    // The cheap checks come first; the integrity check of the database runs only when the file and
    // a readable note are there.
    const bool sound =
        QFileInfo::exists(pendingDb) && readNote(pendingNote, &note) && Database::checkIntegrity(pendingDb, nullptr);
    if (!sound) {
        moveAside(folder);
        return outcome;
    }
    // Work done after the pending studio was prepared is newer than it.
    if (!overNewer && changedSince(note, studioDb)) {
        Waiting w;
        w.note = note;
        w.prepared = QDateTime::fromString(note.value(QLatin1String(kPreparedMember)).toString(), Qt::ISODateWithMs);
        w.changed = lastWritten(studioDb);
        outcome.newerKept = true;
        outcome.message = tr("The studio was changed on %1, after %2 was prepared on %3: the changed studio stays "
                             "open, and %2 waits for a start where you choose.")
                              .arg(shownTime(w.changed), whatWaits(w), shownTime(w.prepared));
        return outcome;
    }

    // The old studio is kept before anything changes; without that copy
    // nothing is replaced.
    QList<QPair<QString, QVariant>> carried;
    // If the old studio cannot be opened, this and the carried list stay empty. The machine
    // settings are then removed from the new studio instead of being taken from the file, unless
    // the note says to use the file's.
    SettingsMap oldSettings;
    if (QFileInfo::exists(studioDb)) {
        Database old;
        QString error;
        bool kept = false;
        if (old.open(folder, &error)) {
            kept = old.backup(QStringLiteral("before-change"), &error);
            QSqlQuery q(old.connection());
            if (q.exec(QStringLiteral("SELECT key, value FROM settings"))) {
                while (q.next()) {
                    oldSettings.insert(q.value(0).toString(), q.value(1));
                    if (carriedOver(q.value(0).toString()))
                        carried.append({q.value(0).toString(), q.value(1)});
                }
            }
            // Closed before the file is replaced, so no connection still holds the old database.
            old.close();
        } else {
            // A studio too damaged to open is still kept, byte for byte.
            const QString backups = dir.filePath(QStringLiteral("backups"));
            QDir().mkpath(backups);
            const QString target = QDir(backups).filePath(
                QStringLiteral("%1 before-change.db").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"))));
            // QFile::copy does not overwrite, so a copy left from the same second has to go first.
            QFile::remove(target);
            kept = QFile::copy(studioDb, target);
        }
        // The pending files are untouched at this point, so the next start tries again.
        if (!kept)
            return outcome;
    }

    const QString why = note.value(QStringLiteral("why")).toString();
    // The note's "machine" member set to "file" means that the ports, folders and accounts of the
    // file are to be used as they are.
    const bool tookMachine = note.value(QStringLiteral("machine")).toString() == QLatin1String("file");
    QStringList leftOut;
    QStringList renewed;
    {
        Database incoming;
        QString error;
        const QString staging = dir.filePath(QStringLiteral(".pending-open"));
        // A start that was cut short may have left its side folder behind; its files must not mix
        // with this run's.
        QDir(staging).removeRecursively();
        QDir().mkpath(staging);
        // The pending file is read as data into a studio made in a side
        // folder, which goes live only once it is complete.
        const QString theirs = QDir(staging).filePath(QStringLiteral("theirs.db"));
        const QString staged = QDir(staging).filePath(QStringLiteral("studio.db"));
        // Moving the file is the first step that touches the pending pair. If it fails, both files
        // are still in place.
        if (!QFile::rename(pendingDb, theirs)) {
            QDir(staging).removeRecursively();
            return outcome;
        }
        bool ok = incoming.openCopyOf(theirs, staging, &error);
        if (ok) {
            if (!tookMachine) {
                // Read before anything is written, as offersOf must see the file's own values;
                // after keepMachineSettings they would match this machine's.
                SettingsMap copied;
                QSqlQuery q(incoming.connection());
                if (q.exec(QStringLiteral("SELECT key, value FROM settings")))
                    while (q.next())
                        copied.insert(q.value(0).toString(), q.value(1));
                leftOut = offersOf(copied, oldSettings);
                // The update state and the interface are this machine's, whether it had them or not.
                for (auto it = copied.cbegin(); it != copied.cend(); ++it)
                    if (carriedOver(it.key()) && !oldSettings.contains(it.key()))
                        removeSetting(incoming, it.key());
            }
            // Done even when the file's machine settings were chosen: interface, update state and
            // machine mark still come from this computer.
            for (const auto &kv : std::as_const(carried))
                incoming.setSetting(kv.first, kv.second);
            if (!tookMachine) {
                keepMachineSettings(incoming, oldSettings);
                // Receivers keep their secrets only for a profile noted as "own". Imports, backups
                // and other profiles get new ones, unless the file's machine settings were chosen.
                if (why != QLatin1String("profile") || !note.value(QStringLiteral("own")).toBool())
                    renewed = renewReceiverSecrets(incoming);
            }
            if (why == QLatin1String("profile"))
                incoming.setSetting(QStringLiteral("studio/profile"), note.value(QStringLiteral("profile")).toString());
            // Only the staged studio.db is renamed, so the connection is closed first to get its
            // writes into that file.
            incoming.close();
        }
        // Journals of the old file would be replayed into the new one.
        for (const char *side : {"-journal", "-wal", "-shm"})
            QFile::remove(studioDb + QLatin1String(side));
        if (!ok || !renameOver(staged, studioDb)) {
            // The file gets its pending name back, so that moveAside can keep it together with its
            // note under the damaged names.
            QFile::rename(theirs, pendingDb);
            QDir(staging).removeRecursively();
            moveAside(folder);
            return outcome;
        }
        QDir(staging).removeRecursively();
    }
    // Removed once the new studio is in place. If the process stopped just before this, the next
    // start would find a note without a database and move it aside, leaving the new studio open.
    QFile::remove(pendingNote);
    outcome.applied = true;
    QString machine = !tookMachine       ? tr("This computer's remote control, ports and folders stay as they were.")
        : why == QLatin1String("backup") ? tr("The remote control, ports and folders are as they were in the backup.")
                                         : tr("The remote control, ports and folders are the file's.");
    QString keptOut;
    // Both additions start with a space because they are appended to a finished sentence.
    if (!leftOut.isEmpty())
        keptOut += QLatin1Char(' ') + tr("Left out: %1.").arg(leftOut.join(QStringLiteral("; ")));
    if (!renewed.isEmpty())
        keptOut += QLatin1Char(' ')
            + tr("The camera receivers %1 have a new key or passphrase: give the senders the new one.")
                  .arg(renewed.join(QStringLiteral(", ")));
    machine += keptOut;
    if (why == QLatin1String("profile"))
        outcome.message =
            tr("Studio profile %1 is open.").arg(note.value(QStringLiteral("profile")).toString()) + keptOut;
    else if (why == QLatin1String("backup"))
        outcome.message =
            tr("The backup is open. The studio as it was before is kept in the backups.") + QLatin1Char(' ') + machine;
    else
        outcome.message =
            tr("The imported studio is open. The previous one is kept in the backups.") + QLatin1Char(' ') + machine;
    return outcome;
}

// Looks without changing anything, so it can be called before apply to decide whether a question
// is needed. The rest of the result is filled in only when the database exists and the note can be
// read.
PendingStudio::Waiting PendingStudio::waiting(const QString &folder)
{
    Waiting w;
    const QDir dir(folder);
    const QString studioDb = dir.filePath(QStringLiteral("studio.db"));
    w.pending = QFileInfo::exists(dir.filePath(QString::fromLatin1(kPendingDb)))
        && readNote(dir.filePath(QString::fromLatin1(kPendingNote)), &w.note);
    if (!w.pending)
        return w;
    w.prepared = QDateTime::fromString(w.note.value(QLatin1String(kPreparedMember)).toString(), Qt::ISODateWithMs);
    w.changedSince = changedSince(w.note, studioDb);
    w.changed = lastWritten(studioDb);
    if (QFileInfo::exists(studioDb))
        w.language = fileSettings(studioDb).value(QStringLiteral("ui/language")).toString();
    return w;
}

PendingStudio::Outcome PendingStudio::discard(const QString &folder, const Waiting &waiting)
{
    const QDir dir(folder);
    QFile::remove(dir.filePath(QString::fromLatin1(kPendingNote))); // the note first: a lone database is never taken
    QFile::remove(dir.filePath(QString::fromLatin1(kPendingDb)));
    Outcome outcome;
    outcome.happened = true;
    outcome.newerKept = true;
    // The wording comes from the Waiting the caller passes in, since the note has just been
    // removed.
    outcome.message = tr("You kept the studio as it was changed on %1; %2 was not opened.")
                          .arg(shownTime(waiting.changed), whatWaits(waiting));
    return outcome;
}

// Gives a phrase for the middle of a sentence, hence the small first letter. The kinds "profile"
// and "backup" are also told apart in openPendingAnswer and apply, and anything else counts as an
// import; a new kind needs a branch in all three.
QString PendingStudio::whatWaits(const Waiting &waiting)
{
    const QString why = waiting.note.value(QLatin1String("why")).toString();
    if (why == QLatin1String("profile"))
        return tr("the studio profile %1").arg(waiting.note.value(QLatin1String("profile")).toString());
    if (why == QLatin1String("backup"))
        return tr("the backup");
    return tr("the imported studio");
}

QString PendingStudio::newerQuestion(const Waiting &waiting)
{
    // The three values go into one arg call, so a profile name holding "%2" is not taken for a
    // placeholder.
    return tr("The studio was changed on %1, after %2 was prepared on %3 to open at this start.")
               .arg(shownTime(waiting.changed), whatWaits(waiting), shownTime(waiting.prepared))
        + QStringLiteral("\n\n")
        + tr("Which one opens? If %1 opens, the studio as it is now is kept in the backups.").arg(whatWaits(waiting));
}

QString PendingStudio::openPendingAnswer(const Waiting &waiting)
{
    const QString why = waiting.note.value(QLatin1String("why")).toString();
    if (why == QLatin1String("profile"))
        return tr("Open the profile");
    if (why == QLatin1String("backup"))
        return tr("Open the backup");
    return tr("Open the imported studio");
}

QString PendingStudio::keepCurrentAnswer()
{
    return tr("Keep the changed studio");
}

QStringList PendingStudio::machineOffers(const QString &databaseFile, const SettingsStore &own)
{
    // Compares the file with the live settings before anything is prepared, so the user can see
    // what using the file's machine settings would bring.
    QStringList lines = offersOf(fileSettings(databaseFile), ownSettings(own));
    OutsideDatabase file(databaseFile);
    const QStringList columns{QStringLiteral("kind"), QStringLiteral("name"), QStringLiteral("path")};
    if (file.columns(QStringLiteral("sources"), columns) == columns)
        file.readRows(QStringLiteral("sources"), columns, [&lines](const QVariantList &row) {
            // The path is unsealed first, as a sealed text would not be recognised as a listener
            // address. The row follows the order of columns: kind, name, path.
            if (row[0].toInt() == int(SourceKind::Network)
                && isListenerAddress(platform::SecretStore::unprotectText(row[2].toString()).trimmed()))
                lines << tr("The camera receiver %1 with the file's key or passphrase").arg(row[1].toString());
        });
    return lines;
}

bool PendingStudio::sameMachine(const QString &databaseFile, const SettingsStore &own)
{
    const QString mark = own.setting(QString::fromLatin1(kMachineKey)).toString();
    // An empty mark must not match, or two studios that were never marked would pass as the same
    // machine.
    return !mark.isEmpty() && fileSettings(databaseFile).value(QString::fromLatin1(kMachineKey)).toString() == mark;
}

void PendingStudio::markMachine(SettingsStore &store)
{
    // An existing mark is kept, because files written earlier carry it and must still be
    // recognised.
    if (store.setting(QString::fromLatin1(kMachineKey)).toString().isEmpty())
        store.setSetting(QString::fromLatin1(kMachineKey), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

bool PendingStudio::forgetMachine(const QString &databaseFile)
{
    // Opens the file for writing and deletes the mark in it, so sameMachine no longer recognises
    // that file. The result is false when the file cannot be opened or the statement fails.
    return onFile(databaseFile, false, [](QSqlQuery &q) {
        q.prepare(QStringLiteral("DELETE FROM settings WHERE key = ?"));
        q.addBindValue(QString::fromLatin1(kMachineKey));
        return execOrWarn(q);
    });
}
