/*
 * Keeps a studio's scenes, layers and settings in one SQLite file, and makes backups, profiles and
 * studio files from it. open comes first: it narrows the file's rights, creates and checks the
 * tables and protects addresses still in clear; after that the row methods work on m_db. Backups
 * and profiles are written by copyTo under a temporary name and then renamed. A restored backup, a
 * chosen profile or an imported studio does not replace the open database but goes to
 * PendingStudio::prepare. Rows of an outside file are copied into a schema made here.
 */
#include "studio/app/database.h"
#include "studio/app/outsidedatabase.h"
#include "studio/app/pendingstudio.h"
#include "studio/app/studiofile.h"

#include "common/logevent.h"
#include "platform/secretstore.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace {

// Numbers the connection names of all Database objects and of importStudio. Qt keeps connections
// by name, and adding one under a name in use would replace the connection behind it.
QAtomicInt g_connectionCounter;

const char kNoteName[] = "note.json";
const char kDatabaseName[] = "studio.db";
const char kStudioFileFormat[] = "jorv-studio-1";
constexpr int kStudioFileVersion = 1;
// Limits for the sizes an imported file declares, checked before anything is unpacked: 64 KiB for
// the note, 2 GiB for the database, 16 GiB for all entries. The large two start with a qint64, as
// 2 * 1024 * 1024 * 1024 would overflow an int.
constexpr qint64 kMaxNoteBytes = 64 * 1024;
constexpr qint64 kMaxImportedDatabase = qint64(2) * 1024 * 1024 * 1024;
constexpr qint64 kMaxImportedTotal = qint64(16) * 1024 * 1024 * 1024;

QString timeStamp()
{
    // Largest unit first and fixed widths, so the names sort by time and dailyBackup can find a
    // day by the first ten characters.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

// A name that stays inside its folder: no separators, no "." or "..",
// no control characters, not hidden.
bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name.size() > 255 || name.startsWith(QLatin1Char('.')))
        return false;
    for (QChar c : name) {
        // The backslash and the colon are ordinary characters in a Linux file name but not on
        // Windows, so names with them are refused too.
        if (c.unicode() < 32 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return false;
    }
    return true;
}

QFileInfoList newestFirst(const QString &folder)
{
    QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.db")}, QDir::Files);
    // Ordered by the file's modification time, not by the time in its name. The sort is stable, so
    // files with equal times keep the order of the listing.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() > b.lastModified();
    });
    return files;
}

QString uniqueTemp(const QString &folder, const QString &stem)
{
    // The random id keeps two writers apart, and the ending keeps the file out of the *.db
    // listings. Callers pass the target's own folder, because a rename in one step works only
    // within one file system.
    return QDir(folder).filePath(QStringLiteral(".%1-%2.part").arg(stem, QUuid::createUuid().toString(QUuid::Id128)));
}

// std::rename semantics: replaces the target in one step.
bool replaceFile(const QString &from, const QString &to)
{
    // QFile::rename would fail on an existing target, where the C call replaces it.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool sameContents(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    // Different sizes settle it without hashing. A file that cannot be opened counts as different,
    // so importStudio goes on to another name instead of taking it for the same.
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash ha(QCryptographicHash::Sha256), hb(QCryptographicHash::Sha256);
    ha.addData(&fa);
    hb.addData(&fb);
    return ha.result() == hb.result();
}

// The studio's file and its copies hold protected secrets and the show
// itself: no other local account reads them.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder needs the execute right to be entered.
constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnly | QFileDevice::ExeOwner;

// A null QString binds as NULL, which the text columns do not take.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// A network layer's address can carry a stream key, an SRT passphrase or a
// camera's password: such an address is kept protected for the user. An
// address stored in clear by an older studio still reads as it is.
bool addressHoldsSecret(const Source &s)
{
    if (s.kind != int(SourceKind::Network))
        return false;
    // A user name without a password does not count as a secret here.
    const QString address = s.path.trimmed();
    return address.contains(QLatin1String("passphrase="), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("rtmp://0.0.0.0")) || !QUrl(address).password().isEmpty();
}

// A path that cannot be protected is bound as NULL, which the statements
// read as "keep what is stored" (the layer still works until the studio
// closes): never in clear, never empty over the stored one.
QVariant storedPath(const Source &s, QString *why)
{
    // Other paths stay readable in the file, because exportStudio and importStudio compare them
    // with the media folder.
    if (!addressHoldsSecret(s))
        return text(s.path);
    QString stored;
    QString reason;
    if (platform::SecretStore::protectText(s.path, &stored, &reason))
        return stored;
    logEvent(LogLevel::Error, QStringLiteral("studio"),
             QStringLiteral("The address of the layer %1 was not stored, the one stored before is kept: %2")
                 .arg(s.name, reason));
    if (why)
        *why = reason;
    // updateSource turns this NULL into the stored path, addSource into an empty one, as a new row
    // has nothing stored yet.
    return QVariant(QMetaType(QMetaType::QString));
}

QString readPath(int kind, const QString &stored)
{
    // Only network layers go through the secret store; storedPath writes the path of any other
    // kind as it is.
    return kind == int(SourceKind::Network) ? platform::SecretStore::unprotectText(stored) : stored;
}

// The stored columns of a source, in the order kind, name, x, y, w, h,
// visible, text, color, path, font_pct.
// False with why when the path is bound as NULL (see storedPath).
bool bindSourceColumns(QSqlQuery &q, const Source &s, QString *why)
{
    // The values are bound by position, so this order has to match the ? marks in addSource and
    // updateSource, which bind their own ids before or after this run.
    q.addBindValue(s.kind);
    q.addBindValue(text(s.name));
    q.addBindValue(s.rect.x());
    q.addBindValue(s.rect.y());
    q.addBindValue(s.rect.width());
    q.addBindValue(s.rect.height());
    q.addBindValue(s.visible ? 1 : 0);
    q.addBindValue(text(s.text));
    // Keeps the alpha: a half-transparent red is stored as #80ff0000, and loadScenes reads it back
    // with QColor::fromString.
    q.addBindValue(s.color.name(QColor::HexArgb));
    const QVariant path = storedPath(s, why);
    q.addBindValue(path);
    q.addBindValue(s.fontPct);
    return !path.isNull();
}


// Table names here are constants of this file, never outside input.
void deleteRow(const QSqlDatabase &db, const QString &table, qint64 id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table));
    q.addBindValue(id);
    execOrWarn(q);
}

// A row's position becomes its index in ids: {7, 3, 9} gives row 7 position 0, row 3 position 1
// and row 9 position 2. Rows not in the list keep their old position, so the list has to be
// complete for the order to hold.
void setPositions(QSqlDatabase db, const QString &table, const QList<qint64> &ids)
{
    // One transaction, so the new order costs one commit instead of one for each row.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE %1 SET position = ? WHERE id = ?").arg(table));
    // After exec the next addBindValue starts at the first mark again, so the one prepared
    // statement serves all rows.
    for (int i = 0; i < ids.size(); ++i) {
        q.addBindValue(i);
        q.addBindValue(ids[i]);
        execOrWarn(q);
    }
    db.commit();
}

// The tables and columns of the studio's own schema, the only ones a file
// from outside brings: its rows are copied into a database made here.
struct KnownTable
{
    const char *name;
    // The first column is the table's key, which openCopyOf insists on; keep it in front.
    QStringList columns;
};

// The order counts: scenes come before sources, as each source refers to a scene and foreign keys
// are on while the rows are copied. A column added in createTables has to be added here too, or it
// is lost on import.
const KnownTable kKnownTables[] = {
    {"scenes", {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("position")}},
    {"sources",
     {QStringLiteral("id"), QStringLiteral("scene_id"), QStringLiteral("position"), QStringLiteral("kind"),
      QStringLiteral("name"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("h"),
      QStringLiteral("visible"), QStringLiteral("text"), QStringLiteral("color"), QStringLiteral("path"),
      QStringLiteral("font_pct")}},
    {"settings", {QStringLiteral("key"), QStringLiteral("value")}},
};

} // namespace

bool execOrWarn(QSqlQuery &query)
{
    if (query.exec())
        return true;
    // lastQuery is the text with its ? marks, so the bound values, paths among them, are not
    // printed with it.
    qWarning().noquote() << "SQL error:" << query.lastError().text() << "in" << query.lastQuery();
    return false;
}

// The name is fixed for the life of the object, and each open uses it again.
Database::Database()
    : m_connection(QStringLiteral("studio-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    close();
}

void Database::close()
{
    if (m_db.isValid()) {
        m_db.close();
        // Qt wants no QSqlDatabase object to hold the connection when it is removed, so the member
        // is emptied first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool Database::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

QString Database::filePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(kDatabaseName));
}

bool Database::open(const QString &folder, QString *error)
{
    // An object that is already open can be opened on another folder; on failure it ends up
    // closed.
    close();
    m_folder = QDir(folder).absolutePath();
    QDir().mkpath(m_folder);
    // Made owner-only before SQLite writes a byte; its journals take the
    // file's own rights. Files of an older studio are narrowed too.
    if (QFile file(filePath()); file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        file.close();
    // The empty suffix stands for the database file itself.
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFileInfo::exists(filePath() + suffix))
            QFile::setPermissions(filePath() + suffix, kOwnerOnly);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(filePath());
    if (!m_db.open()) {
        if (error)
            *error = m_db.lastError().text();
        close();
        return false;
    }
    // Has to run before the calls below, which read and write these tables.
    if (!createTables(error)) {
        close();
        return false;
    }
    protectClearSecrets();
    PendingStudio::markMachine(*this);
    return true;
}

void Database::protectClearSecrets()
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT id, path FROM sources WHERE kind = ?"));
    q.addBindValue(int(SourceKind::Network));
    if (!q.exec())
        return;
    // Collected first, so that no row is changed while the SELECT is still being read.
    QList<std::pair<qint64, QString>> clear;
    while (q.next()) {
        Source s;
        s.kind = int(SourceKind::Network);
        s.path = q.value(1).toString();
        // A protected value is strict Base64 around data that isProtected knows; other values
        // count as clear. The abort option matters: without it Qt skips characters outside the
        // alphabet, and an ordinary address would decode to something as well.
        const auto decoded =
            QByteArray::fromBase64Encoding(s.path.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!(decoded && platform::SecretStore::isProtected(decoded.decoded)) && addressHoldsSecret(s))
            clear.append({q.value(0).toLongLong(), s.path});
    }
    // Written back protected; one that cannot be stays as it was and still works.
    for (const auto &[id, path] : std::as_const(clear)) {
        QString stored;
        QString why;
        if (!platform::SecretStore::protectText(path, &stored, &why))
            return;
        QSqlQuery u(m_db);
        u.prepare(QStringLiteral("UPDATE sources SET path = ? WHERE id = ?"));
        u.addBindValue(stored);
        u.addBindValue(id);
        u.exec();
    }
    if (!clear.isEmpty())
        QSqlQuery(m_db).exec(QStringLiteral("VACUUM")); // no page keeps the clear text
}

bool Database::createTables(QString *error)
{
    // Run at each open. SQLite keeps foreign_keys per connection, not in the file, so it has to be
    // set every time, and outside a transaction. The CREATE statements pass over what exists, so
    // they do not add a new column to an older table.
    const char *statements[] = {
        "PRAGMA foreign_keys = ON",
        // A value written over, a secret in clear among them, leaves no copy in the file's free pages.
        "PRAGMA secure_delete = ON",
        "CREATE TABLE IF NOT EXISTS scenes (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL DEFAULT '',"
        " position INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS sources (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " scene_id INTEGER NOT NULL REFERENCES scenes(id) ON DELETE CASCADE,"
        " position INTEGER NOT NULL DEFAULT 0, kind INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL DEFAULT '',"
        " x REAL NOT NULL DEFAULT 0, y REAL NOT NULL DEFAULT 0, w REAL NOT NULL DEFAULT 1, h REAL NOT NULL DEFAULT 1,"
        " visible INTEGER NOT NULL DEFAULT 1, text TEXT NOT NULL DEFAULT '', color TEXT NOT NULL DEFAULT '#ffffffff',"
        " path TEXT NOT NULL DEFAULT '', font_pct REAL NOT NULL DEFAULT 8)",
        "CREATE INDEX IF NOT EXISTS sources_scene ON sources(scene_id, position)",
        "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value)",
    };
    QSqlQuery q(m_db);
    for (const char *sql : statements) {
        if (!q.exec(QString::fromLatin1(sql))) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    // A damaged file may still open and take the statements above; the
    // quick check reads every page of it.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()
        || q.value(0).toString() != QLatin1String("ok")) {
        // The check can run without an SQL error and still report damage; lastError is empty then,
        // and the message is made here.
        if (error)
            *error = q.lastError().isValid() ? q.lastError().text()
                                             : tr("The database file is damaged.");
        return false;
    }
    return true;
}

QVariant Database::setting(const QString &key, const QVariant &defaultValue) const
{
    if (!isOpen())
        return defaultValue;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT value FROM settings WHERE key = ?"));
    q.addBindValue(key);
    // The default stands for a missing row or a failed query. A key stored with NULL gives back a
    // null QVariant, not the default.
    if (execOrWarn(q) && q.next())
        return q.value(0);
    return defaultValue;
}

void Database::setSetting(const QString &key, const QVariant &value)
{
    if (!isOpen())
        return;
    QSqlQuery q(m_db);
    // One row per key: a second write to the same key updates it. The value column is declared
    // without a type, so SQLite keeps a number as a number and a text as a text.
    q.prepare(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    q.addBindValue(key);
    q.addBindValue(value);
    execOrWarn(q);
}

qint64 Database::addScene(const QString &name)
{
    QSqlQuery q(m_db);
    // MAX of an empty table is NULL, so COALESCE makes it -1 and the first scene gets position 0;
    // after positions 0 to 2 the next is 3.
    q.prepare(QStringLiteral("INSERT INTO scenes (name, position) "
                             "VALUES (?, (SELECT COALESCE(MAX(position), -1) + 1 FROM scenes))"));
    q.addBindValue(text(name));
    if (!execOrWarn(q))
        return 0;
    return q.lastInsertId().toLongLong();
}

void Database::renameScene(qint64 id, const QString &name)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE scenes SET name = ? WHERE id = ?"));
    q.addBindValue(text(name));
    q.addBindValue(id);
    execOrWarn(q);
}

void Database::deleteScene(qint64 id)
{
    // The scene's sources go with it through ON DELETE CASCADE, which works because createTables
    // switched foreign_keys on.
    deleteRow(m_db, QStringLiteral("scenes"), id);
}

void Database::setSceneOrder(const QList<qint64> &ids)
{
    setPositions(m_db, QStringLiteral("scenes"), ids);
}

QList<Scene> Database::loadScenes() const
{
    QList<Scene> scenes;
    if (!isOpen())
        return scenes;
    QSqlQuery q(m_db);
    // The id settles equal positions, so the order is the same at each load.
    q.prepare(QStringLiteral("SELECT id, name FROM scenes ORDER BY position, id"));
    if (!execOrWarn(q))
        return scenes;
    // From a scene's id to its place in the list, so that one query over all sources fills every
    // scene instead of one query for each.
    QHash<qint64, int> index;
    while (q.next()) {
        Scene s;
        s.id = q.value(0).toLongLong();
        s.name = q.value(1).toString();
        index.insert(s.id, scenes.size());
        scenes.append(s);
    }
    QSqlQuery r(m_db);
    r.prepare(QStringLiteral("SELECT id, scene_id, kind, name, x, y, w, h, visible, text, color, path, font_pct "
                             "FROM sources ORDER BY scene_id, position, id"));
    if (!execOrWarn(r))
        return scenes;
    while (r.next()) {
        // A source whose scene was not loaded is passed over.
        const auto it = index.constFind(r.value(1).toLongLong());
        if (it == index.constEnd())
            continue;
        Source s;
        s.id = r.value(0).toLongLong();
        s.kind = r.value(2).toInt();
        s.name = r.value(3).toString();
        s.rect = QRectF(r.value(4).toDouble(), r.value(5).toDouble(), r.value(6).toDouble(), r.value(7).toDouble());
        s.visible = r.value(8).toBool();
        s.text = r.value(9).toString();
        s.color = QColor::fromString(r.value(10).toString());
        // A color that cannot be read becomes white, the column's own default.
        if (!s.color.isValid())
            s.color = Qt::white;
        s.path = readPath(s.kind, r.value(11).toString());
        s.fontPct = r.value(12).toDouble();
        scenes[*it].sources.append(s);
    }
    return scenes;
}

qint64 Database::addSource(qint64 sceneId, const Source &s, QString *why)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "INSERT INTO sources (scene_id, position, kind, name, x, y, w, h, visible, text, color, path, font_pct) "
        "VALUES (?, (SELECT COALESCE(MAX(position), -1) + 1 FROM sources WHERE scene_id = ?), "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, COALESCE(?, ''), ?)"));
    // Bound twice: once for the column and once for the subquery that finds the next position
    // within this scene.
    q.addBindValue(sceneId);
    q.addBindValue(sceneId);
    // The result is not used: a layer whose path could not be protected is still added, with an
    // empty path, and the caller learns of it through why.
    bindSourceColumns(q, s, why);
    if (!execOrWarn(q))
        return 0;
    return q.lastInsertId().toLongLong();
}

bool Database::updateSource(const Source &s, QString *why)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE sources SET kind = ?, name = ?, x = ?, y = ?, w = ?, h = ?, visible = ?, "
                             "text = ?, color = ?, path = COALESCE(?, path), font_pct = ? WHERE id = ?"));
    // Bound before the id, whose mark stands last, in the WHERE clause.
    const bool pathStored = bindSourceColumns(q, s, why);
    q.addBindValue(s.id);
    // False can also mean that the row was updated except for its path, so it does not prove that
    // nothing was written.
    return execOrWarn(q) && pathStored;
}

void Database::updateSources(const QList<Source> &sources)
{
    if (sources.isEmpty())
        return;
    // The batch is committed once, so moving twenty layers does not cost twenty commits. A layer
    // whose update fails is logged or reported by updateSource, and the others are still written.
    m_db.transaction();
    for (const Source &s : sources)
        updateSource(s);
    m_db.commit();
    // Counts the batches written; an empty list returned above and is not counted.
    ++m_sourceBatches;
}

void Database::deleteSource(qint64 id)
{
    deleteRow(m_db, QStringLiteral("sources"), id);
}

void Database::setSourceOrder(const QList<Source> &sources)
{
    // Only the ids are used. Positions start at 0 and order the layers within one scene, so pass
    // all layers of a single scene.
    QList<qint64> ids;
    ids.reserve(sources.size());
    for (const Source &s : sources)
        ids.append(s.id);
    setPositions(m_db, QStringLiteral("sources"), ids);
}

QString Database::mediaFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("media"));
}

// Copies a file into the media folder and returns the copy's path. On failure the path given comes
// back, so the layer goes on using the original file.
QString Database::importMedia(const QString &path)
{
    const QFileInfo info(path);
    const QString media = mediaFolder();
    // A file already in the media folder is used where it is. The folder has to exist for this,
    // because the canonical path of a missing one is empty and two empty ones would be equal.
    if (info.absoluteDir().canonicalPath() == QDir(media).canonicalPath() && QDir(media).exists())
        return path;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return path;
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (!md5.addData(&in))
        return path;
    // Ten hex digits of the contents' hash go into the name, so logo.png becomes something like
    // logo-3f2a9c01de.png. The same file imported twice shares one copy, and a changed file of the
    // same name gets its own.
    const QString digest = QString::fromLatin1(md5.result().toHex().left(10));
    QString name = info.completeBaseName() + QLatin1Char('-') + digest;
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    if (!QDir().mkpath(media))
        return path;
    const QString target = QDir(media).filePath(name);
    // Name and digest agree, so the file there is taken as this one and not copied again.
    if (QFileInfo::exists(target))
        return target;
    // A copy that fails half way never appears under the final name.
    const QString temp = uniqueTemp(media, QStringLiteral("import"));
    if (!QFile::copy(path, temp)) {
        QFile::remove(temp);
        return path;
    }
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        // QFile::rename refuses an existing target; if another import was faster, its file is
        // used.
        return QFileInfo::exists(target) ? target : path;
    }
    return target;
}

bool Database::copyTo(const QString &path, QString *error) const
{
    QSqlQuery q(m_db);
    // Gives a consistent, compacted copy of the open database, with changes that still sit in the
    // write-ahead log, which a plain file copy could miss. SQLite refuses it inside a transaction.
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(path);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        // Removes what a failed copy left behind, so path has to be a fresh name and not a file
        // worth keeping.
        QFile::remove(path);
        return false;
    }
    QFile::setPermissions(path, kOwnerOnly);
    return true;
}

bool Database::isSqliteFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // An SQLite file starts with these 16 bytes, the closing zero among them. The explicit size
    // takes that zero in, and a shorter file reads fewer bytes and does not match.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

bool Database::checkIntegrity(const QString &path, QString *error)
{
    // The cheap look at the header comes first, so a file of another kind gets its own message and
    // is not reported as damaged.
    if (!isSqliteFile(path)) {
        if (error)
            *error = tr("The file is not a studio database.");
        return false;
    }
    OutsideDatabase file(path);
    if (!file.isOpen()) {
        if (error)
            *error = file.error();
        return false;
    }
    if (!file.intact()) {
        if (error)
            *error = tr("The studio database is damaged.");
        return false;
    }
    return true;
}

// Builds a new studio.db in folder from the rows of an outside file and leaves this object open on
// it. Only the tables and columns in kKnownTables are copied, so triggers, views and extra tables
// of the outside file stay behind.
bool Database::openCopyOf(const QString &outsideFile, const QString &folder, QString *error)
{
    const QString damaged = tr("The studio database is damaged.");
    if (!checkIntegrity(outsideFile, error))
        return false;
    OutsideDatabase file(outsideFile);
    const QString target = QDir(QDir(folder).absolutePath()).filePath(QString::fromLatin1(kDatabaseName));
    // The side files go with the old database, since SQLite could otherwise try to apply a
    // left-over journal to the new one.
    for (const char *side : {"", "-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(side));
    if (!open(folder, error))
        return false;
    // The mark made by open is not the file's: the file's own, if any, is copied.
    QSqlQuery(m_db).exec(QStringLiteral("DELETE FROM settings"));
    m_db.transaction();
    // Ends up true only if each table present was read. In the loop the read call stands before
    // "&& read", so the tables after a failed one are still tried.
    bool read = true;
    for (const KnownTable &table : kKnownTables) {
        const QString name = QString::fromLatin1(table.name);
        // A known column that is not in this list is left out of the INSERT and takes the default
        // from createTables.
        const QStringList columns = file.columns(name, table.columns);
        // A row is known by its key; without it the table is not the studio's.
        if (!columns.contains(table.columns.first()))
            continue;
        // One mark for each column: three columns give "?, ?, ?".
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery insert(m_db);
        // OR IGNORE passes over duplicate keys and NULL in a NOT NULL column. It does not cover
        // foreign keys: a source without its scene makes the insert fail, and that result is
        // deliberately not counted as a read error.
        insert.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                           .arg(name, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", "))));
        // A row the studio's schema refuses (a missing scene, a value of the
        // wrong kind) is left out, as the studio itself would never have stored it.
        read = file.readRows(name, columns, [&insert](const QVariantList &row) {
            // Bound by index, so the values have to come in the order of columns.
            for (qsizetype i = 0; i < row.size(); ++i)
                insert.bindValue(int(i), row[i]);
            insert.exec();
        }) && read;
    }
    if (!read || !m_db.commit()) {
        // Roll back, close, then remove: the file must not be deleted while the connection still
        // has it open.
        m_db.rollback();
        close();
        QFile::remove(target);
        if (error)
            *error = damaged;
        return false;
    }
    // open ran this on empty tables; the copied rows may bring addresses in clear, so it runs
    // again.
    protectClearSecrets();
    return true;
}

bool Database::backup(const QString &label, QString *error)
{
    const QString folder = QDir(m_folder).filePath(QStringLiteral("backups"));
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = tr("The folder %1 could not be made.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // The copy is written before its rights can be narrowed.
    QFile::setPermissions(folder, kOwnerOnlyFolder);
    const QString safeLabel = profileSafeName(label);
    // The result reads "yyyy-MM-dd HH-mm-ss label.db"; dailyBackup relies on the date in front and
    // the label at the end.
    const QString target = QDir(folder).filePath(QStringLiteral("%1 %2.db").arg(timeStamp(), safeLabel));
    // Through a temporary name: VACUUM INTO refuses an existing file, and a
    // second backup in the same second replaces the first whole.
    const QString temp = uniqueTemp(folder, QStringLiteral("backup"));
    if (!copyTo(temp, error))
        return false;
    if (!replaceFile(temp, target)) {
        QFile::remove(temp);
        if (error)
            *error = tr("The backup could not be written.");
        return false;
    }
    const QFileInfoList files = newestFirst(folder);
    // The list starts with the newest file, so those from index kBackupsKept on are the oldest.
    // All labels share this count, so a backup made before a profile change can push out a daily
    // one.
    for (int i = kBackupsKept; i < files.size(); ++i)
        QFile::remove(files[i].absoluteFilePath());
    return true;
}

QStringList Database::backupNames() const
{
    QStringList names;
    for (const QFileInfo &info : newestFirst(QDir(m_folder).filePath(QStringLiteral("backups"))))
        names.append(info.fileName());
    return names;
}

// False both when today's backup is already there and when making one failed; error is set only in
// the second case.
bool Database::dailyBackup(QString *error)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (const QString &name : backupNames()) {
        if (name.startsWith(today) && name.endsWith(QLatin1String(" daily.db")))
            return false;
    }
    return backup(QStringLiteral("daily"), error);
}

bool Database::restoreBackup(const QString &name, QString *error, bool takeMachine)
{
    // Only the file name part is used, so a name with folders in it still looks in the backups
    // folder.
    const QString plain = QFileInfo(name).fileName();
    const QString path = QDir(QDir(m_folder).filePath(QStringLiteral("backups"))).filePath(plain);
    if (plain.isEmpty() || !QFileInfo(path).isFile() || !isSqliteFile(path)) {
        if (error)
            *error = tr("The backup %1 is no longer there.").arg(plain);
        return false;
    }
    QJsonObject note{{QStringLiteral("why"), QStringLiteral("backup")}};
    // The note says to take the machine's settings from the file when the caller asks for it or
    // when sameMachine finds that the backup belongs here.
    if (takeMachine || PendingStudio::sameMachine(path, *this))
        note.insert(QStringLiteral("machine"), QStringLiteral("file"));
    // The open database is not changed here; the backup is only handed on together with its note.
    return PendingStudio::prepare(m_folder, path, note, error);
}

QStringList Database::backupOffers(const QString &name) const
{
    const QString path = QDir(QDir(m_folder).filePath(QStringLiteral("backups"))).filePath(QFileInfo(name).fileName());
    if (!isSqliteFile(path))
        return {};
    // Offers from the same file that restoreBackup would take, so that a caller can ask before it
    // sets takeMachine.
    return PendingStudio::machineOffers(path, *this);
}

bool Database::backupIsOwn(const QString &name) const
{
    const QString path = QDir(QDir(m_folder).filePath(QStringLiteral("backups"))).filePath(QFileInfo(name).fileName());
    return isSqliteFile(path) && PendingStudio::sameMachine(path, *this);
}

QDateTime Database::lastChanged() const
{
    QDateTime newest = QFileInfo(filePath()).lastModified();
    // With a write-ahead log, changes reach the main file only at a checkpoint, so its own time
    // can lag behind that of the side files.
    for (const char *side : {"-wal", "-journal"}) {
        const QFileInfo info(filePath() + QLatin1String(side));
        if (info.exists() && info.lastModified() > newest)
            newest = info.lastModified();
    }
    return newest;
}

QString Database::profileSafeName(const QString &name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString safe;
    safe.reserve(name.size());
    // Each refused character turns into a hyphen, so "Show 1/2: Live" becomes "Show 1-2- Live".
    for (QChar c : name)
        safe.append(c.unicode() < 32 || forbidden.contains(c) ? QLatin1Char('-') : c);
    safe = safe.trimmed();
    // Leading dots would hide the file. A name of dots alone ends up empty, which the profile
    // methods take as no name.
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    safe.truncate(kProfileNameMax);
    // Cutting may leave a trailing space, which a file name should not end in.
    return safe.trimmed();
}

QString Database::profileFileName(const QString &name)
{
    const QString safe = profileSafeName(name);
    // Names that differ only in replaced characters share a file: A/B and A:B both give A-B.db.
    return safe.isEmpty() ? QString() : safe + QStringLiteral(".db");
}

bool Database::saveProfile(const QString &name, QString *error)
{
    const QString file = profileFileName(name);
    if (file.isEmpty()) {
        if (error)
            *error = tr("Give the profile a name.");
        return false;
    }
    const QString folder = QDir(m_folder).filePath(QStringLiteral("profiles"));
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = tr("The folder %1 could not be made.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QFile::setPermissions(folder, kOwnerOnlyFolder);
    const QString temp = uniqueTemp(folder, QStringLiteral("profile"));
    if (!copyTo(temp, error))
        return false;
    // An existing profile of this name is replaced in one step and stays whole until then.
    if (!replaceFile(temp, QDir(folder).filePath(file))) {
        QFile::remove(temp);
        if (error)
            *error = tr("The profile could not be written.");
        return false;
    }
    return true;
}

bool Database::openProfile(const QString &currentName, const QString &chosenName, QString *error)
{
    const QString chosen = profileSafeName(chosenName);
    const QString path = QDir(QDir(m_folder).filePath(QStringLiteral("profiles"))).filePath(chosen + QStringLiteral(".db"));
    if (chosen.isEmpty() || !QFileInfo(path).isFile()) {
        if (error)
            *error = tr("The profile %1 is no longer there.").arg(chosenName);
        return false;
    }
    // The current profile is saved first, so its latest changes are not lost by the switch. When
    // the chosen one is the same, saving is skipped, as it would overwrite the very file that is
    // to be opened.
    if (!currentName.isEmpty() && profileSafeName(currentName) != chosen && !saveProfile(currentName, error))
        return false;
    // Made before anything is prepared; if it fails, the switch stops here.
    if (!backup(QStringLiteral("before-profile"), error))
        return false;
    // A profile this machine did not save keeps no receiver's secret.
    return PendingStudio::prepare(m_folder, path,
                                  QJsonObject{{QStringLiteral("profile"), chosen},
                                              {QStringLiteral("why"), QStringLiteral("profile")},
                                              {QStringLiteral("own"), PendingStudio::sameMachine(path, *this)}},
                                  error);
}

bool Database::deleteProfile(const QString &name)
{
    const QString file = profileFileName(name);
    if (file.isEmpty())
        return false;
    return QFile::remove(QDir(QDir(m_folder).filePath(QStringLiteral("profiles"))).filePath(file));
}

QStringList Database::profileNames() const
{
    QStringList names;
    const QFileInfoList files = QDir(QDir(m_folder).filePath(QStringLiteral("profiles")))
                                    .entryInfoList({QStringLiteral("*.db")}, QDir::Files);
    for (const QFileInfo &info : files)
        names.append(info.completeBaseName());
    // Sorted without regard to case, so "alpha" stands before "Beta".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool Database::exportStudio(const QString &path, QString *error)
{
    const QString failure = tr("The file %1 could not be written.").arg(QDir::toNativeSeparators(path));
    // The staging folder lies inside the studio's own folder and deletes itself with its contents
    // on every return, so no copied database is left behind.
    QTemporaryDir staging(QDir(m_folder).filePath(QStringLiteral(".export-XXXXXX")));
    const QString dbCopy = staging.filePath(QString::fromLatin1(kDatabaseName));
    const QString notePath = staging.filePath(QString::fromLatin1(kNoteName));
    // The order counts: the copy needs the folder, and forgetMachine works on the copy, so the
    // open studio keeps what is taken out there.
    if (!staging.isValid() || !copyTo(dbCopy, nullptr) || !PendingStudio::forgetMachine(dbCopy)) {
        if (error)
            *error = failure;
        return false;
    }
    const QJsonObject note{
        {QStringLiteral("format"), QString::fromLatin1(kStudioFileFormat)},
        {QStringLiteral("version"), kStudioFileVersion},
        {QStringLiteral("mediaFolder"), QDir(mediaFolder()).absolutePath()},
        {QStringLiteral("exported"), QDateTime::currentDateTime().toString(Qt::ISODate)},
    };
    QSaveFile noteFile(notePath);
    if (!noteFile.open(QIODevice::WriteOnly) || noteFile.write(QJsonDocument(note).toJson()) < 0 || !noteFile.commit()) {
        if (error)
            *error = failure;
        return false;
    }
    QList<QPair<QString, QString>> entries{{QString::fromLatin1(kDatabaseName), dbCopy},
                                           {QString::fromLatin1(kNoteName), notePath}};
    // The media the studio uses: source files that lie in its media folder.
    const QString media = QDir(mediaFolder()).absolutePath();
    // Keeps a name from being packed twice, since unpackStudioFile refuses a file with a repeated
    // entry.
    QSet<QString> names;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT DISTINCT path FROM sources WHERE path <> ''"));
    if (execOrWarn(q)) {
        while (q.next()) {
            const QFileInfo info(q.value(0).toString());
            // Files elsewhere on the disk are not packed, and their layers keep the path they
            // have. Network addresses name no file in this folder and drop out here as well.
            if (info.isFile() && info.absolutePath() == media && isPlainFileName(info.fileName())
                && !names.contains(info.fileName())) {
                names.insert(info.fileName());
                entries.append({QStringLiteral("media/") + info.fileName(), info.absoluteFilePath()});
            }
        }
    }
    QString reason;
    if (!StudioFile::write(path, entries, &reason)) {
        if (error)
            *error = reason.isEmpty()
                ? failure
                : tr("The file %1 could not be written: %2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    return true;
}

// The shared first half of studioFileOffers and importStudio: it checks the entry list, then the
// note, and then rebuilds the database. On success staging holds a studio.db made with this
// program's schema. The media are only listed, and file stays open so that importStudio can
// extract them.
bool Database::unpackStudioFile(QFile &file, const QString &staging, QList<StudioFile::Item> *media, QString *oldMedia,
                                QString *error) const
{
    const QString shown = QDir::toNativeSeparators(file.fileName());
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("The file %1 could not be opened.").arg(shown));
    const QString notStudio = tr("The file %1 is not a studio file.").arg(shown);
    const QString damaged = tr("The studio file %1 is damaged.").arg(shown);
    QList<StudioFile::Item> items;
    if (!StudioFile::list(&file, &items))
        return fail(notStudio);

    // Every entry must be one that a studio file holds; anything else (a
    // path that climbs out, an absolute name, a stray file) refuses the file.
    const StudioFile::Item *dbItem = nullptr;
    // Both pointers lead into items, so that list must not change until they have been extracted.
    const StudioFile::Item *noteItem = nullptr;
    media->clear();
    QSet<QString> seen;
    qint64 total = 0;
    for (const StudioFile::Item &item : items) {
        // With two entries of one name it would be open which of them counts, so the file is
        // refused.
        if (seen.contains(item.name))
            return fail(notStudio);
        seen.insert(item.name);
        // The sizes are those the entry list declares; they are summed here and held against the
        // limits before a byte is written.
        total += item.size;
        if (item.name == QLatin1String(kDatabaseName))
            dbItem = &item;
        else if (item.name == QLatin1String(kNoteName))
            noteItem = &item;
        else if (item.name.startsWith(QLatin1String("media/")) && isPlainFileName(item.name.mid(6)))
            media->append(item);
        else
            return fail(notStudio);
    }
    // Entries are stored, not compressed, so together they cannot be larger
    // than the file: more means entries share bytes, and a small file would
    // unpack into many large copies.
    if (!dbItem || !noteItem || dbItem->size > kMaxImportedDatabase || noteItem->size > kMaxNoteBytes
        || total > kMaxImportedTotal || total > file.size())
        return fail(notStudio);

    // The file's database is only read: its rows go into a studio made here.
    const QString theirsDb = QDir(staging).filePath(QStringLiteral("theirs.db"));
    const QString stagedNote = QDir(staging).filePath(QString::fromLatin1(kNoteName));
    if (!StudioFile::extract(&file, *dbItem, theirsDb) || !StudioFile::extract(&file, *noteItem, stagedNote))
        return fail(damaged);
    QFile noteFile(stagedNote);
    noteFile.open(QIODevice::ReadOnly);
    // A note that cannot be read or parsed gives an empty object, whose empty format is refused by
    // the next check.
    const QJsonObject note = QJsonDocument::fromJson(noteFile.readAll()).object();
    noteFile.close();
    if (note.value(QStringLiteral("format")).toString() != QLatin1String(kStudioFileFormat))
        return fail(notStudio);
    // The same or a lower version passes, and a missing one reads as 0.
    if (note.value(QStringLiteral("version")).toInt() > kStudioFileVersion)
        return fail(tr("The file %1 was made by a newer JORV Tremola.").arg(shown));
    // A second Database with a connection of its own, opened on the staging folder. It is closed
    // before the staged file is opened again elsewhere.
    Database copy;
    const bool copied = copy.openCopyOf(theirsDb, staging, nullptr);
    copy.close();
    QFile::remove(theirsDb);
    if (!copied)
        return fail(damaged);
    *oldMedia = QDir::cleanPath(note.value(QStringLiteral("mediaFolder")).toString());
    return true;
}

bool Database::studioFileOffers(const QString &path, QStringList *offers, QString *error)
{
    offers->clear();
    QFile file(path);
    // The file is unpacked just as for an import, but the folder vanishes on return; only the
    // offers are kept, and the studio's media and database are not touched.
    QTemporaryDir staging(QDir(m_folder).filePath(QStringLiteral(".import-XXXXXX")));
    if (!staging.isValid()) {
        if (error)
            *error = tr("The studio could not be prepared in %1.").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    QList<StudioFile::Item> media;
    QString oldMedia;
    if (!unpackStudioFile(file, staging.path(), &media, &oldMedia, error))
        return false;
    *offers = PendingStudio::machineOffers(staging.filePath(QString::fromLatin1(kDatabaseName)), *this);
    return true;
}

bool Database::importStudio(const QString &path, QString *error, bool takeMachine)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // Opened by unpackStudioFile and still needed below to extract the media.
    QFile file(path);
    const QString damaged = tr("The studio file %1 is damaged.").arg(QDir::toNativeSeparators(path));
    QTemporaryDir staging(QDir(m_folder).filePath(QStringLiteral(".import-XXXXXX")));
    if (!staging.isValid())
        return fail(tr("The studio could not be prepared in %1.").arg(QDir::toNativeSeparators(m_folder)));
    const QString stagedDb = staging.filePath(QString::fromLatin1(kDatabaseName));
    QList<StudioFile::Item> mediaItems;
    QString oldMedia;
    if (!unpackStudioFile(file, staging.path(), &mediaItems, &oldMedia, error))
        return false;

    // Media: each file lands in this studio's media folder; a different file
    // that already has the name gets a new one, and the sources follow.
    const QString media = QDir(mediaFolder()).absolutePath();
    QHash<QString, QString> renamed;
    if (!mediaItems.isEmpty() && !QDir().mkpath(media))
        return fail(tr("The studio could not be prepared in %1.").arg(QDir::toNativeSeparators(m_folder)));
    for (const StudioFile::Item &item : std::as_const(mediaItems)) {
        // Cuts off "media/", six characters: media/logo.png gives logo.png. The rest was checked
        // as a plain name while unpacking.
        const QString name = item.name.mid(6);
        const QString temp = uniqueTemp(media, QStringLiteral("import"));
        if (!StudioFile::extract(&file, item, temp))
            return fail(damaged);
        QString finalName = name;
        const QFileInfo base(name);
        // Ends at a free name or at a file with the same contents. If logo.png is taken by a
        // different picture, logo (2).png is tried, then logo (3).png; base stays the first name,
        // so the numbers do not pile up.
        for (int n = 2; QFileInfo::exists(QDir(media).filePath(finalName)); ++n) {
            if (sameContents(temp, QDir(media).filePath(finalName)))
                break;
            finalName = base.completeBaseName() + QStringLiteral(" (%1)").arg(n)
                        + (base.suffix().isEmpty() ? QString() : QLatin1Char('.') + base.suffix());
        }
        const QString target = QDir(media).filePath(finalName);
        // The loop stopped at an existing file because its contents are the same, so the extracted
        // copy is dropped and that file is used.
        if (QFileInfo::exists(target))
            QFile::remove(temp);
        else if (!QFile::rename(temp, target)) {
            QFile::remove(temp);
            return fail(tr("The studio could not be prepared in %1.").arg(QDir::toNativeSeparators(m_folder)));
        }
        // Recorded even when the name did not change, since the folder in front of it can differ
        // from the exporting studio's.
        renamed.insert(name, target);
    }

    // Point the sources that used the exporting studio's media at ours.
    {
        const QString conn = QStringLiteral("import-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
        bool ok = true;
        {
            // The inner block ends the life of db and its queries before removeDatabase below,
            // which wants the connection no longer in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(stagedDb);
            ok = db.open();
            if (ok) {
                QSqlQuery sel(db);
                QList<QPair<qint64, QString>> updates;
                if (sel.exec(QStringLiteral("SELECT id, path FROM sources WHERE path <> ''"))) {
                    while (sel.next()) {
                        const QFileInfo info(sel.value(1).toString());
                        const QString dir = QDir::cleanPath(info.absolutePath());
                        // Only a path that lay directly in the old media folder and whose file
                        // came along is changed. With /a/media as the old folder,
                        // /a/media/logo.png is pointed at the new file, while /b/logo.png stays as
                        // it is.
                        if (!oldMedia.isEmpty() && dir == oldMedia && renamed.contains(info.fileName()))
                            updates.append({sel.value(0).toLongLong(), renamed.value(info.fileName())});
                    }
                }
                db.transaction();
                QSqlQuery upd(db);
                upd.prepare(QStringLiteral("UPDATE sources SET path = ? WHERE id = ?"));
                for (const auto &u : updates) {
                    upd.addBindValue(u.second);
                    upd.addBindValue(u.first);
                    // The statement stands before "&& ok", so each row is tried and one failure is
                    // still remembered.
                    ok = execOrWarn(upd) && ok;
                }
                ok = db.commit() && ok;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
        if (!ok)
            return fail(damaged);
    }
    QJsonObject note{{QStringLiteral("why"), QStringLiteral("import")}};
    if (takeMachine)
        note.insert(QStringLiteral("machine"), QStringLiteral("file"));
    // Has to be called before staging goes out of scope, because stagedDb is deleted with it.
    return PendingStudio::prepare(m_folder, stagedDb, note, error);
}
