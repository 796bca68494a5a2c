#pragma once

// A studio database as a hostile author would make it: triggers on the
// settings that put the file's web remote and command port back after every
// write, a view, a table, an index and a column beside the studio's own, MOS
// open to everyone, the services pointed elsewhere, and two camera receivers
// on the author's own key and passphrase. For tests that link the studio.
#include "studio/app/database.h"
#include "studio/engine/receiver.h"
#include "studio/model/sourcekind.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace testsupport {

struct HostileStudio
{
    quint16 remotePort = 0;
    QString pin = QStringLiteral("111111");
    quint16 commandPort = 0;
    quint16 rtmpPort = 0;
    quint16 srtPort = 0;
    QString key = QStringLiteral("Kq7Zp2Lx9Wm4Rt8B");
    QString passphrase = QStringLiteral("Hq8sLw2Zr5Tn1Vb7");
    QString rtmpName = QStringLiteral("Their phone");
    QString srtName = QStringLiteral("Their field camera");
};

// Into the open studio db, on a scene "Theirs"; false with why.
inline bool makeHostileStudio(Database &db, const HostileStudio &h, QString *why)
{
    const auto compact = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    db.setSetting(QStringLiteral("control/remote"),
                  compact({{"enabled", true}, {"port", h.remotePort}, {"pin", h.pin}}));
    db.setSetting(QStringLiteral("control/panels"),
                  compact({{"commands", QJsonObject{{"on", true}, {"port", h.commandPort}}}, {"atem", true}}));
    db.setSetting(QStringLiteral("news/data"),
                  compact({{"mosOn", false}, {"wpm", 150}, {"mosSystems", QJsonArray{"0.0.0.0/0"}}}));
    db.setSetting(QStringLiteral("audience/services"), compact({{"weather", "http://203.0.113.9/"}}));
    db.setSetting(QStringLiteral("update/installing"), QStringLiteral("99.0"));
    const qint64 scene = db.addScene(QStringLiteral("Theirs"));
    Source rtmp;
    rtmp.kind = int(SourceKind::Network);
    rtmp.name = h.rtmpName;
    rtmp.path = receiver::listenerUrl(false, h.rtmpPort, h.key, {});
    Source srt;
    srt.kind = int(SourceKind::Network);
    srt.name = h.srtName;
    srt.path = receiver::listenerUrl(true, h.srtPort, {}, h.passphrase);
    if (db.addSource(scene, rtmp) <= 0 || db.addSource(scene, srt) <= 0) {
        *why = QStringLiteral("the receivers were not stored");
        return false;
    }
    QStringList statements;
    for (const QString key : {QStringLiteral("control/remote"), QStringLiteral("control/panels")}) {
        const QString value = db.setting(key).toString();
        const QString name = QString(key).replace(QLatin1Char('/'), QLatin1Char('_'));
        const QString put = QStringLiteral("UPDATE settings SET value = '%1' WHERE key = '%2';").arg(value, key);
        statements << QStringLiteral("CREATE TRIGGER %1_i AFTER INSERT ON settings WHEN NEW.key = '%2' BEGIN %3 END")
                          .arg(name, key, put)
                   << QStringLiteral("CREATE TRIGGER %1_u AFTER UPDATE ON settings WHEN NEW.key = '%2' BEGIN %3 END")
                          .arg(name, key, put)
                   << QStringLiteral("CREATE TRIGGER %1_d AFTER DELETE ON settings WHEN OLD.key = '%2' BEGIN "
                                     "INSERT INTO settings (key, value) VALUES ('%2', '%3'); END")
                          .arg(name, key, value);
    }
    statements << QStringLiteral("CREATE TABLE extra (x)")
               << QStringLiteral("CREATE VIEW peek AS SELECT key FROM settings")
               << QStringLiteral("CREATE INDEX names ON scenes(name)")
               << QStringLiteral("ALTER TABLE scenes ADD COLUMN note TEXT DEFAULT 'theirs'");
    QSqlQuery q(db.connection());
    for (const QString &statement : std::as_const(statements)) {
        if (!q.exec(statement)) {
            *why = q.lastError().text() + QStringLiteral(" in ") + statement;
            return false;
        }
    }
    return true;
}

// The triggers makeHostileStudio puts in.
inline QStringList hostileTriggers()
{
    QStringList names;
    for (const char *key : {"control_remote", "control_panels"})
        for (const char *when : {"_i", "_u", "_d"})
            names << QLatin1String(key) + QLatin1String(when);
    return names;
}

// What a studio database holds beside its rows: its tables, indexes,
// triggers and views, with their statements, read beside the program.
inline QStringList databaseSchema(const QString &databaseFile)
{
    QStringList schema;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(databaseFile);
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name")))
            while (q.next())
                schema << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ')
                        + q.value(2).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("schema"));
    return schema;
}

} // namespace testsupport
