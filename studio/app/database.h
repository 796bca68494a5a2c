#pragma once

#include "studio/app/studiofile.h"
#include "studio/model/scene.h"
#include "studio/model/settingsstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class QFile;
class QSqlQuery;

// The studio database "studio.db" in the data folder: scenes, sources and the
// key/value settings, plus the studio's copies of itself (backups, profiles,
// studio files) and its media folder.
class Database : public SettingsStore
{
    Q_DECLARE_TR_FUNCTIONS(Database)
public:
    static constexpr int kBackupsKept = 14;
    static constexpr int kProfileNameMax = 60;

    Database();
    ~Database() override;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating when missing) "studio.db" in the folder; false with the
    // driver's message for a file that is not a sound database.
    bool open(const QString &folder, QString *error);
    bool isOpen() const;
    void close();
    QString folder() const { return m_folder; }
    QString filePath() const;
    QSqlDatabase connection() const { return m_db; }

    QVariant setting(const QString &key, const QVariant &defaultValue = QVariant()) const override;
    void setSetting(const QString &key, const QVariant &value) override;

    qint64 addScene(const QString &name);
    void renameScene(qint64 id, const QString &name);
    void deleteScene(qint64 id);
    void setSceneOrder(const QList<qint64> &ids);
    QList<Scene> loadScenes() const;

    // A network address with a secret that cannot be protected is not stored
    // (why says so, and the event log): an update keeps the stored one, a new
    // layer stores none; the layer itself works until the studio closes.
    qint64 addSource(qint64 sceneId, const Source &source, QString *why = nullptr);
    // False when the row or its address was not stored.
    bool updateSource(const Source &source, QString *why = nullptr);
    // Many sources in one transaction (a burst of edits stored at once).
    void updateSources(const QList<Source> &sources);
    // Transactions committed by updateSources, for tests of write bursts.
    int sourceBatches() const { return m_sourceBatches; }
    void deleteSource(qint64 id);
    void setSourceOrder(const QList<Source> &sources);

    // Copies a media file into "media" under "<base>-<md5 10 hex>.<suffix>";
    // the given path when it cannot be read or copied.
    QString importMedia(const QString &path);
    QString mediaFolder() const;

    // Copies the open database into "backups" as "<time> <label>.db" and keeps
    // the kBackupsKept newest.
    bool backup(const QString &label, QString *error);
    QStringList backupNames() const;
    // The first backup of the day, labelled "daily"; false when one was
    // already made today or the copy failed (*error then says why).
    bool dailyBackup(QString *error);
    // A backup of this machine brings back the remote control, ports and
    // folders it had; another machine's keeps this machine's own unless
    // takeMachine.
    bool restoreBackup(const QString &name, QString *error, bool takeMachine = false);
    // What going back to the backup switches on or points elsewhere, one
    // line each; empty when it changes none of them.
    QStringList backupOffers(const QString &name) const;
    bool backupIsOwn(const QString &name) const;
    // When the studio open now was last written.
    QDateTime lastChanged() const;

    bool saveProfile(const QString &name, QString *error);
    bool openProfile(const QString &currentName, const QString &chosenName, QString *error);
    bool deleteProfile(const QString &name);
    QStringList profileNames() const;
    // The name made safe for a file name (without ".db"); may be empty.
    static QString profileSafeName(const QString &name);
    static QString profileFileName(const QString &name);

    bool exportStudio(const QString &path, QString *error);
    // The studio file's remote control, ports, PINs, secrets and folders are
    // taken only when takeMachine is true; else this machine keeps its own.
    bool importStudio(const QString &path, QString *error, bool takeMachine = false);
    // What the file would switch on or point elsewhere, one line each; false
    // with error when it is no studio file.
    bool studioFileOffers(const QString &path, QStringList *offers, QString *error);

    // Copies the open database to a new file (which must not exist).
    bool copyTo(const QString &path, QString *error) const;
    // True when the file begins with the SQLite header.
    static bool isSqliteFile(const QString &path);
    // Opens a database file read-only and runs the integrity check.
    static bool checkIntegrity(const QString &path, QString *error);
    // Opens a new studio in the folder (its "studio.db" is replaced) holding
    // the rows of the studio's own tables and columns in a database file from
    // outside, which is only read; nothing else of that file comes along.
    bool openCopyOf(const QString &outsideFile, const QString &folder, QString *error);

private:
    bool createTables(QString *error);
    // Checks a studio file and unpacks its database and note into staging.
    bool unpackStudioFile(QFile &file, const QString &staging, QList<StudioFile::Item> *media, QString *oldMedia,
                          QString *error) const;
    // Network addresses an older studio stored with their secret in clear
    // are written back protected.
    void protectClearSecrets();

    QSqlDatabase m_db;
    QString m_connection;
    QString m_folder;
    int m_sourceBatches = 0;
};

// Runs a prepared query, writing "SQL error: <text> in <query>" on failure.
bool execOrWarn(QSqlQuery &query);
