#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// A SQLite file that comes from outside the studio (a studio file, a backup,
// a profile, another program's database) is read as data only: opened
// read-only, in SQLite's defensive mode, with its schema untrusted and its
// triggers and views switched off, so that nothing its author put in the
// schema runs. Only plain tables are read.
class OutsideDatabase
{
public:
    // A missing file opens nothing; the connection has its own name unless one is given.
    explicit OutsideDatabase(const QString &path, const QString &connectionName = QString());
    ~OutsideDatabase();
    OutsideDatabase(const OutsideDatabase &) = delete;
    OutsideDatabase &operator=(const OutsideDatabase &) = delete;

    bool isOpen() const { return m_open; }
    // Why the file did not open or a read failed.
    QString error() const { return m_error; }
    // The connection, for readers that keep the file open while they work.
    QSqlDatabase connection() const;
    QString connectionName() const { return m_name; }

    // SQLite's integrity check passes.
    bool intact();
    // Those of wanted that are stored columns of the plain table, in
    // wanted's order; empty when the file has no such table.
    QStringList columns(const QString &table, const QStringList &wanted);
    // Each row of the columns, in their order; false when they cannot be read.
    bool readRows(const QString &table, const QStringList &columns,
                  const std::function<void(const QVariantList &)> &row);

private:
    QString m_name;
    QString m_error;
    bool m_open = false;
};
