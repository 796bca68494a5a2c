/*
 * Exercises the studio's SQLite store against real files: tables, settings, scenes with their
 * sources, media import, protected addresses and the files' permissions. Each test opens a
 * Database on its own temporary folder and mostly goes through its public calls, turning to
 * db.connection() or the disk where those cannot show the result. Two tests also change state of
 * the whole process, the file size limit with its signal and an environment variable, and set it
 * back at their end.
 */
#include "studio/app/database.h"
#include "tests/support/loglines.h"
#include "tests/support/nosecretkey.h"
#include "tests/support/tempdatadir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

namespace {

// Gives back the path, or an empty string when opening fails or fewer bytes are taken than given,
// so callers test isEmpty(). Empty content counts as success, since 0 bytes written equals size 0.
// The file is closed on return, so the caller can import it at once.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void createsTablesWithForeignKeys();
    void settings_data();
    void settings();
    void scenesAndSources();
    void networkAddressThatCannotBeProtected_data();
    void networkAddressThatCannotBeProtected();
    void deletingSceneTakesItsSources();
    void importMedia();
    void importMediaEdgeCases();
    void importMediaCopyFailsHalfWay();
    void damagedFileRefused();
    void secretsAndCopiesKeptFromOthers();
};

void TestDatabase::createsTablesWithForeignKeys()
{
    testsupport::TempDataDir dir;
    Database db;
    QString error;
    QVERIFY2(db.open(dir.path(), &error), qPrintable(error));
    QVERIFY(QFile::exists(dir.filePath("studio.db")));
    QCOMPARE(db.folder(), QDir(dir.path()).absolutePath());
    QStringList tables = db.connection().tables();
    for (const char *t : {"scenes", "sources", "settings"})
        QVERIFY2(tables.contains(t), t);
    // SQLite keeps this switch per connection, so it has to be asked on the Database's own
    // connection; a second one would tell nothing about it.
    QSqlQuery q(db.connection());
    QVERIFY(q.exec("PRAGMA foreign_keys") && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestDatabase::settings_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text") << QVariant(QString("hy"));
    QTest::newRow("int") << QVariant(1500);
    QTest::newRow("json bytes") << QVariant(QByteArray("{\"a\":[1,2]}"));
}

void TestDatabase::settings()
{
    QFETCH(QVariant, value);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // An absent key gives the caller's default, or an invalid QVariant when there is none.
    QCOMPARE(db.setting("x/y", 7).toInt(), 7);
    QVERIFY(!db.setting("x/y").isValid());
    db.setSetting("x/y", value);
    db.setSetting("x/y", value); // replaces, never a second row
    // Compared as text so that one check serves every row: the int 1500 has to read back as
    // "1500". Bytes get an exact comparison too.
    QCOMPARE(db.setting("x/y").toString(), value.toString());
    if (value.typeId() == QMetaType::QByteArray)
        QCOMPARE(db.setting("x/y").toByteArray(), value.toByteArray());
    QSqlQuery q(db.connection());
    QVERIFY(q.exec("SELECT COUNT(*) FROM settings WHERE key = 'x/y'") && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // A key with quotes is just a key.
    db.setSetting("it's \"odd\"; DROP TABLE settings", true);
    QCOMPARE(db.setting("it's \"odd\"; DROP TABLE settings").toBool(), true);
    QVERIFY(db.connection().tables().contains("settings"));
}

void TestDatabase::scenesAndSources()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 a = db.addScene("A");
    const qint64 b = db.addScene("B");
    QVERIFY(a > 0 && b > a);
    Source s1;
    s1.kind = int(SourceKind::Text);
    s1.name = "Title";
    s1.rect = QRectF(0.1, 0.2, 0.3, 0.4);
    s1.visible = false;
    s1.text = "Hello";
    s1.color = QColor(10, 20, 30, 40);
    s1.path = "/x/y.png";
    s1.fontPct = 12.5;
    s1.id = db.addSource(a, s1);
    Source s2;
    s2.name = "Second";
    s2.id = db.addSource(a, s2);
    QVERIFY(s1.id > 0 && s2.id > s1.id);

    QList<Scene> scenes = db.loadScenes();
    QCOMPARE(scenes.size(), 2);
    QCOMPARE(scenes[0].name, QString("A"));
    QCOMPARE(scenes[0].sources.size(), 2);
    // A reference into scenes, so it must not be used after scenes is loaded again below.
    const Source &back = scenes[0].sources[0];
    QCOMPARE(back.kind, s1.kind);
    QCOMPARE(back.rect, s1.rect);
    QCOMPARE(back.visible, false);
    QCOMPARE(back.text, s1.text);
    QCOMPARE(back.color, s1.color);
    QCOMPARE(back.path, s1.path);
    QCOMPARE(back.fontPct, 12.5);
    QCOMPARE(scenes[0].sources[1].name, QString("Second"));
    // Nothing but the name was set on s2, so white and the full 0,0,1,1 rectangle are the defaults
    // of Source surviving the round trip.
    QCOMPARE(scenes[0].sources[1].color, QColor(Qt::white));
    QCOMPARE(scenes[0].sources[1].rect, QRectF(0, 0, 1, 1));

    db.setSceneOrder({b, a});
    db.renameScene(a, "Renamed");
    db.setSourceOrder({s2, s1});
    s1.name = "Changed";
    // Runs after the reordering on purpose: changing a source's columns must not move it, so s1 is
    // still expected second.
    db.updateSource(s1);
    scenes = db.loadScenes();
    QCOMPARE(scenes[0].id, b);
    QCOMPARE(scenes[1].name, QString("Renamed"));
    QCOMPARE(scenes[1].sources[0].id, s2.id);
    QCOMPARE(scenes[1].sources[1].name, QString("Changed"));
    db.deleteSource(s2.id);
    QCOMPARE(db.loadScenes()[1].sources.size(), 1);
}

void TestDatabase::networkAddressThatCannotBeProtected_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("kept"); // the address read at the next start
    // The refused change leaves the old address in place, while a new layer has no earlier one and
    // reads back empty.
    QTest::newRow("a changed address") << true << "srt://cam:9000?passphrase=old-pass";
    QTest::newRow("a new layer") << false << ""; // never in clear
}

void TestDatabase::networkAddressThatCannotBeProtected()
{
    QFETCH(bool, update);
    QFETCH(QString, kept);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 scene = db.addScene("A");
    Source s;
    s.kind = int(SourceKind::Network);
    s.name = "Camera";
    s.path = "srt://cam:9000?passphrase=old-pass";
    // Stored while the key can still be used, so this row has an earlier address to fall back on.
    if (update)
        s.id = db.addSource(scene, s);
    {
        testsupport::NoSecretKey noKey;
        QVERIFY(noKey.isValid());
        testsupport::LogLines log(testsupport::LogLines::Levels::Shown);
        log.taken(); // what was logged before the test
        s.name = "Camera 2";
        s.path = "srt://cam:9000?passphrase=new-pass";
        QString why;
        if (update) {
            // An update reports the refused address by returning false, although the new name is
            // stored all the same.
            QVERIFY(!db.updateSource(s, &why));
        } else {
            s.id = db.addSource(scene, s, &why);
            // Adding still gives a valid id, so here only the text in why tells the caller that
            // the address was left out.
            QVERIFY(s.id > 0);
        }
        // Refused: the address stored before stays, and the caller and the event log are told why.
        QVERIFY2(why.contains(noKey.folder()), qPrintable(why));
        const QStringList lines = log.taken();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("2 studio: The address of the layer Camera 2 was not stored, the one "
                                          "stored before is kept: "),
                 qPrintable(lines.first()));
        QVERIFY(!lines.first().contains("pass="));
    }
    // noKey has gone out of scope by now, so the stored address is read back without it in force.
    const QList<Scene> scenes = db.loadScenes();
    QCOMPARE(scenes[0].sources.size(), 1);
    QCOMPARE(scenes[0].sources[0].name, QString("Camera 2")); // the other columns are stored
    QCOMPARE(scenes[0].sources[0].path, kept);
}

void TestDatabase::deletingSceneTakesItsSources()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 a = db.addScene("A");
    db.addSource(a, Source());
    db.addSource(a, Source());
    db.deleteScene(a);
    QSqlQuery q(db.connection());
    // Counts the whole table without naming the scene, so rows left behind without a parent would
    // show up as well.
    QVERIFY(q.exec("SELECT COUNT(*) FROM sources") && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestDatabase::importMedia()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir("studio"), nullptr));
    const QString original = writeFile(dir.filePath("My clip.v2.mp4"), "not really a film");
    QVERIFY(!original.isEmpty());
    const QString md5 = QCryptographicHash::hash("not really a film", QCryptographicHash::Md5).toHex().left(10);
    const QString stored = db.importMedia(original);
    // Only the last suffix is split off: "My clip.v2.mp4" becomes "My clip.v2", a dash, the first
    // ten hex digits of the content's MD5, then ".mp4".
    QCOMPARE(stored, QDir(db.mediaFolder()).filePath("My clip.v2-" + md5 + ".mp4"));
    QVERIFY(QFile::exists(stored));
    QCOMPARE(db.importMedia(original), stored);   // the copy is reused
    QCOMPARE(db.importMedia(stored), stored);     // already in the media folder
    // No half files or temporary names are left.
    QCOMPARE(QDir(db.mediaFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestDatabase::importMediaEdgeCases()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir("studio"), nullptr));
    const QString missing = dir.filePath("missing.mov");
    QCOMPARE(db.importMedia(missing), missing);
    // A media folder that cannot be made: the given path comes back and
    // nothing is written under the final name.
    QVERIFY(!writeFile(db.mediaFolder(), QByteArray()).isEmpty());
    const QString file = writeFile(dir.filePath("a.png"), "png");
    QVERIFY(!file.isEmpty());
    QCOMPARE(db.importMedia(file), file);
}

void TestDatabase::importMediaCopyFailsHalfWay()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir("studio"), nullptr));
    const QString file = writeFile(dir.filePath("big.mov"), QByteArray(512 * 1024, 'm'));
    QVERIFY(!file.isEmpty());
    QVERIFY(QDir().mkpath(db.mediaFolder()));
    // The copy runs out of room half way: files may not grow past 64 KiB.
    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
    // The default action of SIGXFSZ ends the process; ignored, it lets the write past the limit
    // fail with an error that importMedia can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered, because a process without privileges can raise that again up
    // to the unchanged hard limit.
    small.rlim_cur = 64 * 1024;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    // The result is kept and compared only after the limit is restored: a failing check returns
    // from the test at once and would leave later tests with 64 KiB files.
    const QString stored = db.importMedia(file);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(stored, file);
    // Neither a half copy under the final name nor a temporary one is left.
    QCOMPARE(QDir(db.mediaFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    // With room again the same import works.
    QVERIFY(db.importMedia(file) != file);
}

void TestDatabase::damagedFileRefused()
{
    testsupport::TempDataDir dir;
    QFile f(dir.filePath("studio.db"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // These bytes lack the header every SQLite file starts with. SQLite reads a file on first use,
    // not when connecting, so open has to run a statement to notice.
    f.write(QByteArray(4096, 'z'));
    f.close();
    Database db;
    QString error;
    QVERIFY(!db.open(dir.path(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!db.isOpen());
}

// The last test is defined below main, which works because its slot is declared in the class
// above.
QTEST_GUILESS_MAIN(TestDatabase)
void TestDatabase::secretsAndCopiesKeptFromOthers()
{
    testsupport::TempDataDir dir;
    // Set before the first Database is opened, so the key file of this test lies in the temporary
    // directory, outside the scanned studio folder.
    qputenv("JORV_SECRET_KEY_FILE", dir.filePath("secret.key").toUtf8());
    const QString folder = dir.subdir("studio");
    const QString rtmp = QStringLiteral("rtmp://0.0.0.0:1941/live/keykey4242");
    const QString srt = QStringLiteral("srt://0.0.0.0:9006?mode=listener&passphrase=Sesame-at-rest-77&pbkeylen=16");
    {
        // As an older studio left them: in clear, readable by everyone.
        Database old;
        QVERIFY(old.open(folder, nullptr));
        const qint64 scene = old.addScene(QStringLiteral("Cameras"));
        Source s;
        s.kind = int(SourceKind::Network);
        s.path = QStringLiteral("rtsp://10.0.0.9/plain");
        QVERIFY(old.addSource(scene, s) > 0);
        QSqlQuery q(old.connection());
        // Plain SQL goes past addSource, which puts the address into the column in clear. No WHERE
        // is needed while the table holds one row; the second update names id 2 to spare the
        // first.
        QVERIFY(q.exec(QStringLiteral("UPDATE sources SET path = '%1'").arg(rtmp)));
        QVERIFY(old.addSource(scene, s) > 0);
        QVERIFY(q.exec(QStringLiteral("UPDATE sources SET path = '%1' WHERE id = 2").arg(srt)));
    }
    QFile::setPermissions(QDir(folder).filePath("studio.db"), QFile::permissions(QDir(folder).filePath("studio.db"))
                                                                  | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    {
        Database db;
        QVERIFY(db.open(folder, nullptr));
        QStringList read;
        for (const Source &s : db.loadScenes().value(0).sources)
            read.append(s.path);
        QCOMPARE(read, (QStringList{rtmp, srt})); // still read as they were
        QVERIFY(db.backup(QStringLiteral("daily"), nullptr));
        QVERIFY(db.saveProfile(QStringLiteral("Show"), nullptr));
    }
    // Neither secret in any file; every file for its owner only.
    int files = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Raw bytes are searched rather than queried, as SQLite can leave replaced text in unused
        // parts of a file where no SELECT would find it.
        const QByteArray bytes = f.readAll();
        QVERIFY2(!bytes.contains("keykey4242"), qPrintable(f.fileName()));
        QVERIFY2(!bytes.contains("Sesame-at-rest-77"), qPrintable(f.fileName()));
        // Qt also reports the current user's rights in the User bits; these are masked out so that
        // exactly owner read and write must remain, and a group, other or execute bit fails.
        QCOMPARE(f.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ++files;
    }
    // Also guards the loop itself, which would pass without checking anything if the folder were
    // empty, and catches side files left behind.
    QCOMPARE(files, 3); // the studio, its backup and the profile
    for (const char *sub : {"backups", "profiles"})
        QCOMPARE(QFileInfo(QDir(folder).filePath(sub)).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
    qunsetenv("JORV_SECRET_KEY_FILE");
}

#include "tst_database.moc"
