/*
 * Checks the conversion of scenes that still hold Old3D sources into scenes with their own
 * Studio3D source. Each case writes up to two SQLite copies, a backup in the data folder and the
 * separate program's database, then fills a live Database and runs restore3DStudios on it. The
 * shot named in an old source's text leads to a scene in one of the copies, which supplies the
 * studio path, the set-up and the keyed sources; otherwise the ready-made studio is used. Further
 * tests cover cleanLinkedSetup and the folder where the separate database is looked for. That
 * folder depends on an environment variable shared by the whole process, so the order in which it
 * is set matters.
 */
#include "studio/graphics/studio3d/restore.h"

#include "studio/app/database.h"
#include "tests/support/tempdatadir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QTest>

namespace {

// Sources with this text are brought along with a studio, whatever their kind, and must arrive
// with the text unchanged. In the cases below a source without it stays behind.
const char *const kKeyed = "key:#00b140:40:40:100:0:0:0:0:0:0";
// The leading colon makes this a Qt resource path, so the fallback does not depend on a file on
// disk.
const QString kReadyMade = QStringLiteral(":/studios/JORV News Studio.glb");

// The tables of a studio database, as the copies carry them.
const char *const kLayout =
    "CREATE TABLE scenes (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL DEFAULT '', position INTEGER "
    "NOT NULL DEFAULT 0);"
    "CREATE TABLE sources (id INTEGER PRIMARY KEY AUTOINCREMENT, scene_id INTEGER NOT NULL, position INTEGER NOT "
    "NULL DEFAULT 0, kind INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL DEFAULT '', x REAL NOT NULL DEFAULT 0, y "
    "REAL NOT NULL DEFAULT 0, w REAL NOT NULL DEFAULT 1, h REAL NOT NULL DEFAULT 1, visible INTEGER NOT NULL DEFAULT "
    "1, text TEXT NOT NULL DEFAULT '', color TEXT NOT NULL DEFAULT '#ffffffff', path TEXT NOT NULL DEFAULT '', "
    "font_pct REAL NOT NULL DEFAULT 8);"
    "CREATE TABLE settings (key TEXT PRIMARY KEY, value);";

// A copy written by the sqlite3 program, as the other program left it.
void writeCopy(const QString &path, const QString &rows)
{
    // Neither QProcess nor sqlite3 creates missing folders, and the path may lie several levels
    // below one that exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess sqlite;
    // The test needs the sqlite3 program on the search path; without it waitForStarted fails.
    sqlite.start(QStringLiteral("sqlite3"), {path});
    QVERIFY(sqlite.waitForStarted());
    sqlite.write((QString::fromLatin1(kLayout) + rows).toUtf8());
    // Ends the input. Without this sqlite3 would go on waiting for statements and waitForFinished
    // would run into its timeout.
    sqlite.closeWriteChannel();
    QVERIFY(sqlite.waitForFinished());
    QCOMPARE(sqlite.exitCode(), 0);
}

// Builds one row as SQL text. The values go between single quotes as they are, so they must not
// contain a single quote; the double quotes of JSON are fine. No row in scenes is needed, as the
// lookup goes by scene_id.
QString source(int scene, int position, SourceKind kind, const QString &name, const QString &text,
               const QString &path = QString())
{
    return QStringLiteral("INSERT INTO sources (scene_id, position, kind, name, text, path) VALUES (%1, %2, %3, '%4', "
                          "'%5', '%6');")
        .arg(scene)
        .arg(position)
        .arg(int(kind))
        .arg(name, text, path);
}

Source layer(SourceKind kind, const QString &name, const QString &text = QString())
{
    Source s;
    s.kind = int(kind);
    s.name = name;
    s.text = text;
    return s;
}

// Puts order, kind and name into one string, so that a single comparison covers a whole scene. In
// the expected texts 2 is a Text source and 21 a Studio3D source.
QString kindsAndNames(const Scene &scene)
{
    QStringList out;
    for (const Source &s : scene.sources)
        out.append(QStringLiteral("%1:%2").arg(s.kind).arg(s.name));
    return out.join(QLatin1Char(' '));
}

const QString kBackupStudio = QStringLiteral("/studios/Backup.glb");
// Taken from the backup, this set-up comes back whole, with the scene id 4 of its screen. A set-up
// from the separate program loses such ids.
const QString kBackupSetup = QStringLiteral("{\"camera\":\"Cam A\",\"screens\":{\"JORV_Screen_1\":\"4\"}}");

} // namespace

class TestRestore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cases_data();
    void cases();
    void cleanSetup_data();
    void cleanSetup();
    void separateFolder();
};

void TestRestore::init()
{
    // Runs before each test function and data row, so a folder set by one row cannot reach the
    // next.
    qunsetenv("JORV_3D_DATA_DIR");
}

void TestRestore::cases_data()
{
    QTest::addColumn<QString>("backup");    // rows of the backup, empty for none
    QTest::addColumn<QString>("separate");  // rows of the separate program's database
    QTest::addColumn<QStringList>("shots"); // one scene per entry, "|" between its linked sources
    // Counts converted scenes, not sources: two linked sources in one scene still give 1.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("firstScene"); // kinds and names after the restore
    QTest::addColumn<bool>("noCopy");

    // The shot "bs12" stands for scene 12 of the backup. Of its four sources the studio gives path
    // and set-up, the two keyed ones follow it in their order, and the plain camera is left out.
    const QString scene12 = source(12, 0, SourceKind::Camera, "keyed", kKeyed)
        + source(12, 1, SourceKind::Camera, "plain", "")
        + source(12, 2, SourceKind::Studio3D, "3D", kBackupSetup, kBackupStudio)
        + source(12, 3, SourceKind::VideoFile, "keyed film", kKeyed);
    const QString camera = QString::number(int(SourceKind::Camera));
    const QString video = QString::number(int(SourceKind::VideoFile));

    // There is no copy here either, but with nothing to convert no message may appear.
    QTest::newRow("nothing linked") << QString() << QString() << QStringList() << 0 << QString() << QString()
                                    << QStringLiteral("2:title") << false;
    QTest::newRow("no copy: the ready-made studio for each")
        << QString() << QString() << QStringList{"{\"shot\":\"bs12\"}", "{\"shot\":\"x\"}"} << 2 << kReadyMade
        << QString() << QStringLiteral("2:title 21:linked 2:after") << true;
    QTest::newRow("backup scene with its keyed people")
        << scene12 << QString() << QStringList{"{\"shot\":\"bs12\"}"} << 1 << kBackupStudio << kBackupSetup
        << QStringLiteral("2:title 21:linked %1:keyed %2:keyed film 2:after").arg(camera, video) << false;
    // Backup scene 12 exists but holds no Studio3D source, so "bs12" is looked up as an identifier
    // in the separate database. The key link3d/uid/5 leads to scene 5 there. The people come from
    // that scene as well: "guest" arrives and "backup keyed" does not. The peopleScenes entry is
    // dropped from the set-up.
    QTest::newRow("backup scene without a studio: the separate program by the same text")
        << source(12, 0, SourceKind::Camera, "backup keyed", kKeyed)
        << QStringLiteral("INSERT INTO settings VALUES ('link3d/uid/5', 'bs12');")
            + source(5, 0, SourceKind::Studio3D, "3D", "{\"camera\":\"B\",\"peopleScenes\":[\"3\"]}",
                     "/studios/Separate.glb")
            + source(5, 1, SourceKind::Network, "guest", kKeyed)
        << QStringList{"{\"shot\":\"bs12\"}"} << 1 << QStringLiteral("/studios/Separate.glb")
        << QStringLiteral("{\"camera\":\"B\"}")
        << QStringLiteral("2:title 21:linked %1:guest 2:after").arg(int(SourceKind::Network)) << false;
    // The scene id is the end of the settings key and the identifier is its value, so "abc-1"
    // leads to scene 7.
    QTest::newRow("separate program by its identifier")
        << QString()
        << QStringLiteral("INSERT INTO settings VALUES ('link3d/uid/7', 'abc-1');")
            + source(7, 0, SourceKind::Studio3D, "3D", "{}", "/studios/Sep.glb")
        << QStringList{"{\"shot\":\"abc-1\"}"} << 1 << QStringLiteral("/studios/Sep.glb") << QStringLiteral("{}")
        << QStringLiteral("2:title 21:linked 2:after") << false;
    // Both copies exist, so there is no message, although neither knows "zzz". The keyed sources
    // of scene 12 must not slip in, since nothing links to them.
    QTest::newRow("unknown identifier: ready-made, people not taken")
        << scene12 << QStringLiteral("INSERT INTO settings VALUES ('link3d/uid/7', 'abc-1');")
        << QStringList{"{\"shot\":\"zzz\"}"} << 1 << kReadyMade << QString()
        << QStringLiteral("2:title 21:linked 2:after") << false;
    // The bare text equals a valid shot name, but the shot is read from a JSON object, so it leads
    // nowhere.
    QTest::newRow("a text that is no object") << scene12 << QString() << QStringList{"bs12"} << 1 << kReadyMade
                                              << QString() << QStringLiteral("2:title 21:linked 2:after") << false;
    QTest::newRow("\"BS\" is no backup shot")
        << scene12 << QString() << QStringList{"{\"shot\":\"BS12\"}"} << 1 << kReadyMade << QString()
        << QStringLiteral("2:title 21:linked 2:after") << false;
    // The first linked source becomes the studio and the second is removed. The keyed people are
    // added once, not once per linked source.
    QTest::newRow("second linked source deleted")
        << scene12 << QString() << QStringList{"{\"shot\":\"bs12\"}|{\"shot\":\"bs12\"}"} << 1 << kBackupStudio
        << kBackupSetup << QStringLiteral("2:title 21:linked %1:keyed %2:keyed film 2:after").arg(camera, video)
        << false;
}

void TestRestore::cases()
{
    QFETCH(QString, backup);
    QFETCH(QString, separate);
    QFETCH(QStringList, shots);
    QFETCH(int, count);
    QFETCH(QString, path);
    QFETCH(QString, setup);
    QFETCH(QString, firstScene);
    QFETCH(bool, noCopy);

    testsupport::TempDataDir data;
    const QString separateFolder = data.subdir(QStringLiteral("separate"));
    // Set in every row, even when no separate database is written, so that the lookup cannot fall
    // back to the folder in the data home.
    qputenv("JORV_3D_DATA_DIR", QFile::encodeName(separateFolder));
    // An empty text means that the file does not exist at all, which is not the same as a database
    // without rows. The message about a missing copy depends on it.
    if (!backup.isEmpty())
        writeCopy(data.filePath(QStringLiteral("studio-before-3d-split.db")), backup);
    if (!separate.isEmpty())
        writeCopy(QDir(separateFolder).filePath(QStringLiteral("studio3d.db")), separate);

    Database db;
    QString why;
    QVERIFY2(db.open(data.path(), &why), qPrintable(why));
    // A scene without a linked source, which must come through the conversion unchanged.
    const qint64 plain = db.addScene(QStringLiteral("Plain"));
    db.addSource(plain, layer(SourceKind::Text, QStringLiteral("title")));
    QList<qint64> linkedIds;
    for (const QString &shot : shots) {
        const qint64 scene = db.addScene(QStringLiteral("Linked"));
        if (linkedIds.isEmpty())
            linkedIds.append(scene);
        db.addSource(scene, layer(SourceKind::Text, QStringLiteral("title")));
        for (const QString &text : shot.split(QLatin1Char('|'))) {
            Source old = layer(SourceKind::Old3D, QStringLiteral("linked"), text);
            // Rectangle and font size differ from the column defaults, so the checks below notice
            // if the new source does not take them over from the old one.
            old.rect = QRectF(0.1, 0.2, 0.5, 0.6);
            old.fontPct = 12;
            db.addSource(scene, old);
        }
        db.addSource(scene, layer(SourceKind::Text, QStringLiteral("after")));
    }

    // Starts at -1 so that the call has to write the number, even when it is 0.
    int converted = -1;
    QString message;
    QVERIFY(restore3DStudios(db, data.path(), &converted, &message));
    QCOMPARE(converted, count);
    QCOMPARE(message.isEmpty(), !noCopy);
    // Qt keeps connections by name for the whole process. Both have to be removed after use, or
    // the copies would stay registered and the second call below would meet the same names.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("studio3d-return-before")));
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("studio3d-return-separate")));

    const QList<Scene> scenes = db.loadScenes();
    QCOMPARE(scenes.size(), 1 + shots.size());
    QCOMPARE(kindsAndNames(scenes[0]), QStringLiteral("2:title"));
    if (shots.isEmpty())
        return;
    QCOMPARE(kindsAndNames(scenes[1]), firstScene);
    // Index 1 is where the linked source stood, between "title" and "after"; the studio has to
    // take that very place.
    const Source &studio = scenes[1].sources[1];
    QCOMPARE(studio.path, path);
    QCOMPARE(studio.text, setup);
    QCOMPARE(studio.rect, QRectF(0.1, 0.2, 0.5, 0.6));
    QCOMPARE(studio.fontPct, 12.0);
    for (const Scene &scene : scenes)
        for (const Source &s : scene.sources)
            QVERIFY(s.kind != int(SourceKind::Old3D));
    // Covers what lies between the studio and "after". With two people the scene has five sources,
    // so the loop visits 2 and 3; without people it has three and the loop does not run.
    for (int i = 2; i < scenes[1].sources.size() - 1; ++i)
        QCOMPARE(scenes[1].sources[i].text, QString::fromLatin1(kKeyed));

    // A second start finds nothing to do.
    QVERIFY(restore3DStudios(db, data.path(), &converted, &message));
    QCOMPARE(converted, 0);
    QCOMPARE(kindsAndNames(db.loadScenes()[1]), firstScene);
}

void TestRestore::cleanSetup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Valid JSON that is not an object is treated like unreadable text: both give an empty object,
    // never an empty string.
    QTest::newRow("not an object") << QStringLiteral("[1]") << QStringLiteral("{}");
    QTest::newRow("not JSON") << QStringLiteral("bs12") << QStringLiteral("{}");
    // The screens and peopleScenes keys go entirely, while panels and cams lose just the scene of
    // each entry. The expected text lists cams before panels because QJsonObject keeps its keys
    // sorted.
    QTest::newRow("scene ids dropped")
        << QStringLiteral("{\"camera\":\"A\",\"screens\":{\"S\":\"3\"},\"peopleScenes\":[\"4\"],"
                          "\"panels\":[{\"scene\":\"9\",\"width\":2}],\"cams\":[{\"name\":\"C\",\"scene\":\"8\"}]}")
        << QStringLiteral("{\"camera\":\"A\",\"cams\":[{\"name\":\"C\"}],\"panels\":[{\"width\":2}]}");
    // An empty list is not removed; only the order of the keys changes.
    QTest::newRow("empty lists kept as they were")
        << QStringLiteral("{\"panels\":[],\"lens\":50}") << QStringLiteral("{\"lens\":50,\"panels\":[]}");
}

void TestRestore::cleanSetup()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(cleanLinkedSetup(text), expected);
}

void TestRestore::separateFolder()
{
    testsupport::TempDataDir data;
    const QString home =
        QDir(data.subdir(QStringLiteral("xdg_data_home"))).filePath(QStringLiteral("Quennic/JORV 3D Studio"));
    qunsetenv("JORV_3D_DATA_DIR");
    QCOMPARE(QFileInfo(studio3dDatabasePath()).absolutePath(), QFileInfo(home).absoluteFilePath());
    // A variable that is set but empty counts as not set, so the path must stay in the data home.
    qputenv("JORV_3D_DATA_DIR", QByteArray());
    QCOMPARE(QFileInfo(studio3dDatabasePath()).absolutePath(), QFileInfo(home).absoluteFilePath());

    // Set, it is the one place looked at: a copy in the data home is not used.
    writeCopy(QDir(home).filePath(QStringLiteral("studio3d.db")),
              QStringLiteral("INSERT INTO settings VALUES ('link3d/uid/7', 'abc');")
                  + source(7, 0, SourceKind::Studio3D, "3D", "{}", "/studios/Home.glb"));
    const QString elsewhere = data.subdir(QStringLiteral("elsewhere"));
    qputenv("JORV_3D_DATA_DIR", QFile::encodeName(elsewhere));
    QCOMPARE(studio3dDatabasePath(), QDir(elsewhere).filePath(QStringLiteral("studio3d.db")));

    // The order matters. The first pass still has the variable pointing at a folder without a
    // database and gets the ready-made studio. The second pass unsets it and finds the copy in the
    // data home. The loop never sets the variable again, so with false first both passes would
    // find that copy.
    for (const bool set : {true, false}) {
        Database db;
        QString why;
        // Each pass opens its own folder, so the second starts without the converted scene of the
        // first and index 0 is its own scene.
        QVERIFY(db.open(data.subdir(set ? QStringLiteral("a") : QStringLiteral("b")), &why));
        if (!set)
            qunsetenv("JORV_3D_DATA_DIR");
        const qint64 scene = db.addScene(QStringLiteral("Linked"));
        db.addSource(scene, layer(SourceKind::Old3D, QStringLiteral("linked"), QStringLiteral("{\"shot\":\"abc\"}")));
        int count = 0;
        // The message argument is left out here, as it is optional.
        QVERIFY(restore3DStudios(db, db.folder(), &count));
        QCOMPARE(count, 1);
        QCOMPARE(db.loadScenes()[0].sources[0].path, set ? kReadyMade : QStringLiteral("/studios/Home.glb"));
    }
}

QTEST_GUILESS_MAIN(TestRestore)
#include "tst_restore.moc"
