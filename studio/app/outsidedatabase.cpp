/*
 * Opens a SQLite file under a named Qt connection and reads it with SQLite's protective switches
 * set before the first statement. The constructor leaves the object either open or closed with a
 * reason in the error text, and the reading methods give an empty or false result when it is
 * closed. Callers first ask columns which names are stored in a plain table, then pass those to
 * readRows. The destructor closes and removes the connection, so copies of it must be gone by
 * then.
 */
#include "studio/app/outsidedatabase.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

QAtomicInt g_outsideCounter;

// Doubles inner quotes so a name stays one SQL identifier: a"b becomes "a""b".
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Before the first statement, which is when SQLite reads the file's schema.
bool guard(const QSqlDatabase &db)
{
    // The driver hands out its native handle inside a QVariant; the type name is compared before
    // the cast, so another kind of handle is refused.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.data());
    if (!raw)
        return false;
    // SQLite writes the resulting state into this variable, and a switch counts only when that
    // state is the one asked for. One refusal makes the whole open fail.
    int on = -1;
    return sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, &on) == SQLITE_OK && on == 1
        && sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &on) == SQLITE_OK && on == 0
        && sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &on) == SQLITE_OK && on == 0
        && sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &on) == SQLITE_OK && on == 0
        && sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &on) == SQLITE_OK && on == 0;
}

} // namespace

OutsideDatabase::OutsideDatabase(const QString &path, const QString &connectionName)
    : m_name(connectionName.isEmpty() ? QStringLiteral("outside-%1").arg(g_outsideCounter.fetchAndAddRelaxed(1))
                                      : connectionName)
{
    if (!QFileInfo(path).isFile()) {
        m_error = QStringLiteral("no such file");
        return;
    }
    {
        // The inner block ends this handle's life before removeDatabase, which expects no copies
        // of the connection in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(path);
        m_open = db.open() && guard(db);
        if (!m_open) {
            // When the file opened but guard refused it, the driver may hold no error, so a fixed
            // text stands in.
            m_error = db.lastError().isValid() ? db.lastError().text() : QStringLiteral("not opened read-only");
            db.close();
        }
    }
    if (!m_open)
        QSqlDatabase::removeDatabase(m_name);
}

OutsideDatabase::~OutsideDatabase()
{
    if (!m_open)
        return;
    // The false argument keeps Qt from opening the connection again just to close it.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase OutsideDatabase::connection() const
{
    return m_open ? QSqlDatabase::database(m_name, false) : QSqlDatabase();
}

bool OutsideDatabase::intact()
{
    if (!m_open)
        return false;
    // The check gives a single "ok" row for a sound file and descriptions of the damage otherwise.
    QSqlQuery q(connection());
    return q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() && q.value(0).toString() == QLatin1String("ok");
}

QStringList OutsideDatabase::columns(const QString &table, const QStringList &wanted)
{
    if (!m_open)
        return {};
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?"));
    q.addBindValue(table);
    // A virtual table would be read by a module the file names.
    if (!q.exec() || !q.next()
        || q.value(0).toString().trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
        return {};
    QStringList stored;
    // Hidden and generated columns are left out: a generated one runs the file's expression.
    if (!q.exec(QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoted(table))))
        return {};
    while (q.next())
        if (q.value(QStringLiteral("hidden")).toInt() == 0)
            stored << q.value(QStringLiteral("name")).toString();
    QStringList found;
    // Walking wanted rather than stored gives the caller's order; the names are compared with
    // case.
    for (const QString &name : wanted)
        if (stored.contains(name))
            found << name;
    return found;
}

bool OutsideDatabase::readRows(const QString &table, const QStringList &columns,
                               const std::function<void(const QVariantList &)> &row)
{
    if (!m_open || columns.isEmpty())
        return false;
    QStringList names;
    for (const QString &c : columns)
        names << quoted(c);
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1String(", ")), quoted(table)))) {
        m_error = q.lastError().text();
        return false;
    }
    QVariantList values;
    while (q.next()) {
        values.clear();
        for (int i = 0; i < columns.size(); ++i)
            values << q.value(i);
        row(values);
    }
    // next() returns false at the end and on an error alike, so the two are told apart here. Rows
    // handed out before an error are not taken back.
    if (q.lastError().isValid()) {
        m_error = q.lastError().text();
        return false;
    }
    return true;
}
