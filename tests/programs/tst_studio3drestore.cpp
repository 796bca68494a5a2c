// The real studio program brings back a scene once linked to the separate
// 3D studio program: its start converts it from the backup and logs it once.
#include "studio/app/database.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty text, so a missing log fails the later count with 0
// found instead of stopping here.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The name is built from the current date on each call, and the text is read afresh, so a call
// after a program run sees the lines that run added.
QString eventLog(const QString &data)
{
    return readAll(QDir(data).filePath(
        QStringLiteral("logs/events-%1.log").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))));
}

} // namespace

class TestStudio3DRestore : public QObject
{
    Q_OBJECT
private slots:
    void linkedSceneIsDrawnAgain();
};

void TestStudio3DRestore::linkedSceneIsDrawnAgain()
{
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    {
        // The block ends the life of this Database before the program is started on the same
        // folder.
        Database db;
        QVERIFY(db.open(data, nullptr));
        Source linked;
        linked.kind = int(SourceKind::Old3D);
        linked.name = QStringLiteral("3D link");
        // The shot ends in 12, the id that the scene has in the backup below. The scene added here
        // gets its own id from addScene().
        linked.text = QStringLiteral("{\"shot\":\"bs12\"}");
        db.addSource(db.addScene(QStringLiteral("Talk")), linked);
        db.setSetting(QStringLiteral("output/height"), 360);
    }
    // The backup of before the split, written by sqlite3: scene 12 holds the
    // studio and a keyed camera.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {QDir(data).filePath(QStringLiteral("studio-before-3d-split.db"))});
    QVERIFY(sqlite.waitForStarted());
    sqlite.write("CREATE TABLE scenes (id INTEGER PRIMARY KEY, name TEXT, position INTEGER);"
                 "CREATE TABLE sources (id INTEGER PRIMARY KEY, scene_id INTEGER, position INTEGER, kind INTEGER,"
                 " name TEXT, x REAL DEFAULT 0, y REAL DEFAULT 0, w REAL DEFAULT 1, h REAL DEFAULT 1,"
                 " visible INTEGER DEFAULT 1, text TEXT DEFAULT '', color TEXT DEFAULT '#ffffffff',"
                 " path TEXT DEFAULT '', font_pct REAL DEFAULT 8);"
                 "CREATE TABLE settings (key TEXT PRIMARY KEY, value);"
                 "INSERT INTO scenes VALUES (12, 'Talk', 0);"
                 "INSERT INTO sources (scene_id, position, kind, name, text, path) VALUES"
                 " (12, 0, 21, '3D studio', '{\"camera\":\"Cam A\"}', ':/studios/JORV Talk Show Studio.glb'),"
                 " (12, 1, 4, 'Guest', 'key:#00b140:40:40:100:0:0:0:0:0:0', 'cam-guest');");
    // sqlite3 reads its SQL from standard input until the end of input. Without this close it
    // would go on waiting and waitForFinished() would time out.
    sqlite.closeWriteChannel();
    QVERIFY(sqlite.waitForFinished());
    QCOMPARE(sqlite.exitCode(), 0);

    const QString line = QStringLiteral("1 scenes of the 3D studio are drawn in Tremola again");
    // Both runs share one data folder and one log. The count must be 1 after the first run, and
    // still 1 after the second.
    for (int run = 0; run < 2; ++run) {
        const auto r = testsupport::runProgram(QStringLiteral("Tremola"),
                                               {QStringLiteral("--quit-after"), QStringLiteral("1")}, home, 90000);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(eventLog(data).count(line), 1); // the second start logs nothing
    }
    QVERIFY(eventLog(data).contains(QStringLiteral("studio3d")));
    Database db;
    QVERIFY(db.open(data, nullptr));
    const QList<Scene> scenes = db.loadScenes();
    QCOMPARE(scenes.size(), 1);
    // One linked source has become two, as scene 12 of the backup has two rows.
    QCOMPARE(scenes[0].sources.size(), 2);
    QCOMPARE(scenes[0].sources[0].kind, int(SourceKind::Studio3D));
    // The name stays that of the linked source, not the backup's "3D studio", while path and text
    // come from the backup row.
    QCOMPARE(scenes[0].sources[0].name, QStringLiteral("3D link"));
    QCOMPARE(scenes[0].sources[0].path, QStringLiteral(":/studios/JORV Talk Show Studio.glb"));
    QCOMPARE(scenes[0].sources[0].text, QStringLiteral("{\"camera\":\"Cam A\"}"));
    QCOMPARE(scenes[0].sources[1].kind, int(SourceKind::Camera));
    QCOMPARE(scenes[0].sources[1].path, QStringLiteral("cam-guest"));
}

QTEST_GUILESS_MAIN(TestStudio3DRestore)
#include "tst_studio3drestore.moc"
