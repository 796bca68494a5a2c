/*
 * Checks the performance settings kept in editor.ini under "performance/" and the values worked
 * out from them. A store takes its folder from load(), and later store() calls write to the ini
 * file there; before any load it holds values in memory alone. Limits are applied on the way in
 * from the file, not on the way out, so many cases write, load and then compare. The remaining
 * cases cover the memory limit, the choice of cache folder and the free space report.
 */
#include "editor/app/performancesettings.h"
#include "tests/support/tempdatadir.h"

#include <QSettings>
#include <QTest>

using editor::PerformanceSettings;

// Qt Test runs the slots in the order they are declared, so the first one must stay at the top.
class TstPerformanceSettings : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: nothing has loaded yet in this process.
    void storeBeforeLoadWritesNothing();
    void freshFolderGivesDefaults();
    void clampsOnLoad_data();
    void clampsOnLoad();
    void roundTripKeepsOtherSettings();
    void outOfRangeStoredUnchangedComesBackClamped();
    void memoryLimit_data();
    void memoryLimit();
    void cacheFolderRules();
    void folderSizesFindNearestFolder();

private:
    // The QSettings object writes its changes out when it is destroyed at the end of this
    // function, so the file is complete before the caller loads it.
    static void writeIni(const QString &folder, const QString &key, const QVariant &value)
    {
        QSettings ini(folder + QStringLiteral("/editor.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("performance/") + key, value);
    }
};

void TstPerformanceSettings::storeBeforeLoadWritesNothing()
{
    testsupport::TempDataDir dir;
    editor::PerformanceStore store;
    PerformanceSettings s;
    s.threads = 7;
    store.store(s);
    // The values are taken over in memory even though there is no folder to write them to.
    QCOMPARE(store.settings().threads, 7);
    // With no data folder known, the cache falls back to a place under the system's temporary
    // folder.
    QVERIFY(store.cacheFolder().startsWith(QDir::tempPath()));
    QVERIFY(store.cacheFolder().endsWith(QStringLiteral("/JORV Editor/cache")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("editor.ini"))));
    store.store(PerformanceSettings());
}

void TstPerformanceSettings::freshFolderGivesDefaults()
{
    testsupport::TempDataDir dir;
    editor::PerformanceStore store;
    store.load(dir.path());
    const PerformanceSettings s = store.settings();
    QVERIFY(s == PerformanceSettings());
    QCOMPARE(s.decode, QStringLiteral("auto"));
    QCOMPARE(s.gpu, -1);
    QCOMPARE(s.encoder, QStringLiteral("auto"));
    QCOMPARE(s.diskCacheGb, 20);
    QCOMPARE(s.lowSpaceGb, 5);
    QVERIFY(s.diskCache && s.backgroundRender && s.smartRender);
}

// The stored value is a QVariant so that a row can put text where a number belongs. Each row
// writes one key and leaves the others absent.
void TstPerformanceSettings::clampsOnLoad_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("loaded");
    QTest::newRow("threads 200") << "threads" << QVariant(200) << 64;
    QTest::newRow("threads -3") << "threads" << QVariant(-3) << 0;
    // Text that is no number loads as 0, which is inside the range for threads.
    QTest::newRow("threads text") << "threads" << QVariant(QStringLiteral("many")) << 0;
    QTest::newRow("ram 100000") << "ramCacheMb" << QVariant(100000) << 65536;
    QTest::newRow("ram text") << "ramCacheMb" << QVariant(QStringLiteral("x")) << 0;
    QTest::newRow("disk 0") << "diskCacheGb" << QVariant(0) << 1;
    QTest::newRow("disk 5000") << "diskCacheGb" << QVariant(5000) << 2000;
    // Unreadable text ends at the lower bound of 1, not at the default of 20.
    QTest::newRow("disk text") << "diskCacheGb" << QVariant(QStringLiteral("big")) << 1;
    QTest::newRow("low 0") << "lowSpaceGb" << QVariant(0) << 1;
    QTest::newRow("low 2000") << "lowSpaceGb" << QVariant(2000) << 1000;
    QTest::newRow("scale 2") << "playbackScale" << QVariant(2) << 2;
    QTest::newRow("scale 4") << "playbackScale" << QVariant(4) << 4;
    // The playback scale is a choice, not a range: 2 and 4 are kept, and the other values tried
    // here become 1 instead of moving to the nearest one.
    QTest::newRow("scale 3") << "playbackScale" << QVariant(3) << 1;
    QTest::newRow("scale 8") << "playbackScale" << QVariant(8) << 1;
    QTest::newRow("scale 0") << "playbackScale" << QVariant(0) << 1;
    QTest::newRow("scale -1") << "playbackScale" << QVariant(-1) << 1;
    QTest::newRow("scale text") << "playbackScale" << QVariant(QStringLiteral("half")) << 1;
    // The GPU number is not limited on load, so even -7 comes back as stored.
    QTest::newRow("gpu as stored") << "gpu" << QVariant(-7) << -7;
}

void TstPerformanceSettings::clampsOnLoad()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(int, loaded);
    testsupport::TempDataDir dir;
    editor::PerformanceStore store;
    writeIni(dir.path(), key, stored);
    store.load(dir.path());
    const PerformanceSettings s = store.settings();
    // Maps the row's key to the loaded field. A key missing here would read as 0 and could match a
    // row that expects 0, so a new key in the data needs an entry here too.
    const QHash<QString, int> values{{QStringLiteral("threads"), s.threads},
                                     {QStringLiteral("ramCacheMb"), s.ramCacheMb},
                                     {QStringLiteral("diskCacheGb"), s.diskCacheGb},
                                     {QStringLiteral("lowSpaceGb"), s.lowSpaceGb},
                                     {QStringLiteral("playbackScale"), s.playbackScale},
                                     {QStringLiteral("gpu"), s.gpu}};
    QCOMPARE(values.value(key), loaded);
}

void TstPerformanceSettings::roundTripKeepsOtherSettings()
{
    testsupport::TempDataDir dir;
    editor::PerformanceStore store;
    {
        // The inner block destroys this object, and so writes the file, before the store loads it.
        QSettings ini(dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("language"), QStringLiteral("ru"));
        ini.setValue(QStringLiteral("keyboard/save"), QStringLiteral("Ctrl+S"));
    }
    store.load(dir.path());
    // The numbers lie within the load limits (8 threads of at most 64, 3000 MB of at most 65536, a
    // scale of 2), so clamping can't alter the round trip.
    PerformanceSettings s;
    s.decode = QStringLiteral("vaapi");
    s.gpu = 1;
    s.encoder = QStringLiteral("software");
    s.threads = 8;
    s.ramCacheMb = 3000;
    s.playbackScale = 2;
    s.diskCache = false;
    s.cacheDir = dir.filePath(QStringLiteral("my cache"));
    s.diskCacheGb = 50;
    s.backgroundRender = false;
    s.smartRender = false;
    s.lowSpaceGb = 10;
    store.store(s);
    // Without this second load the comparison would only see the values still in memory.
    store.load(dir.path());
    QVERIFY(store.settings() == s);

    // A fresh reader checks that store() left keys outside its own group alone, and that plain
    // text forms reach the file.
    QSettings ini(dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("language")).toString(), QStringLiteral("ru"));
    QCOMPARE(ini.value(QStringLiteral("keyboard/save")).toString(), QStringLiteral("Ctrl+S"));
    QCOMPARE(ini.value(QStringLiteral("performance/diskCache")).toString(), QStringLiteral("false"));
    QCOMPARE(ini.value(QStringLiteral("performance/threads")).toString(), QStringLiteral("8"));
}

void TstPerformanceSettings::outOfRangeStoredUnchangedComesBackClamped()
{
    testsupport::TempDataDir dir;
    editor::PerformanceStore store;
    store.load(dir.path());
    PerformanceSettings s;
    s.threads = 500;
    s.playbackScale = 3;
    store.store(s);
    // store() keeps 500 both in memory and in the file. Only the next load() brings it down to 64,
    // and turns the scale of 3 into 1.
    QCOMPARE(store.settings().threads, 500);
    QSettings ini(dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("performance/threads")).toInt(), 500);
    store.load(dir.path());
    QCOMPARE(store.settings().threads, 64);
    QCOMPARE(store.settings().playbackScale, 1);
}

// With 0 set, the limit is an eighth of the machine's memory, held between 512 and 4096 MB: 8192 /
// 8 = 1024, 2048 / 8 = 256 becomes 512, and 131072 / 8 = 16384 becomes 4096.
void TstPerformanceSettings::memoryLimit_data()
{
    QTest::addColumn<int>("ramCacheMb");
    QTest::addColumn<qint64>("totalMb");
    QTest::addColumn<int>("limit");
    QTest::newRow("8 GiB") << 0 << qint64(8192) << 1024;
    QTest::newRow("4 GiB") << 0 << qint64(4096) << 512;
    QTest::newRow("2 GiB") << 0 << qint64(2048) << 512;
    QTest::newRow("16 GiB") << 0 << qint64(16384) << 2048;
    QTest::newRow("64 GiB") << 0 << qint64(65536) << 4096;
    QTest::newRow("128 GiB") << 0 << qint64(131072) << 4096;
    // A total of 0 means the size is not known, and gives a fixed 1024 instead of the lower bound.
    QTest::newRow("unknown") << 0 << qint64(0) << 1024;
    // A limit set by hand is used as it is, even below the 512 floor.
    QTest::newRow("set 300") << 300 << qint64(131072) << 300;
}

void TstPerformanceSettings::memoryLimit()
{
    QFETCH(int, ramCacheMb);
    QFETCH(qint64, totalMb);
    QFETCH(int, limit);
    QCOMPARE(editor::memoryCacheLimitFor(ramCacheMb, totalMb), limit);
}

void TstPerformanceSettings::cacheFolderRules()
{
    testsupport::TempDataDir dir;
    editor::PerformanceStore store;
    store.load(dir.path());
    QCOMPARE(store.cacheFolder(), dir.path() + QStringLiteral("/cache"));
    PerformanceSettings s = store.settings();
    s.cacheDir = QStringLiteral("/mnt/Cache");
    // The new folder counts at once, with no load in between.
    store.store(s);
    QCOMPARE(store.cacheFolder(), QStringLiteral("/mnt/Cache"));
    s.ramCacheMb = 300;
    store.store(s);
    QCOMPARE(store.memoryCacheLimitMb(), 300);
}

void TstPerformanceSettings::folderSizesFindNearestFolder()
{
    testsupport::TempDataDir dir;
    editor::PerformanceStore store;
    store.load(dir.path());
    PerformanceSettings s = store.settings();
    // None of these folders exists, so the search climbs from "not/made/yet" to the nearest one
    // that does, the temporary folder itself.
    s.cacheDir = dir.filePath(QStringLiteral("not/made/yet"));
    s.lowSpaceGb = 1000;
    store.store(s);

    // An empty path gives no entry. Here the project path is empty, so the list holds the cache
    // and the export.
    QList<editor::FolderSpace> spaces = editor::folderSizes(store, QString(), dir.filePath(QStringLiteral("out/x")));
    QCOMPARE(spaces.size(), 2);
    QCOMPARE(spaces.at(0).name, QStringLiteral("cache"));
    QCOMPARE(spaces.at(0).path, dir.path());
    QCOMPARE(spaces.at(1).name, QStringLiteral("export"));
    QCOMPARE(spaces.at(1).path, dir.path());
    for (const editor::FolderSpace &f : std::as_const(spaces)) {
        QVERIFY(!f.root.isEmpty());
        QVERIFY(f.totalMb >= f.freeMb);
        // The threshold is set in GB and the space measured in MB: 1000 GB is 1024000 MB, and
        // exactly that much free is not yet low.
        QCOMPARE(f.low, f.freeMb < 1000 * 1024);
    }
    // Now the export path is empty and the project takes the second place, after the cache.
    spaces = editor::folderSizes(store, dir.filePath(QStringLiteral("film.jorvedit")), QString());
    QCOMPARE(spaces.size(), 2);
    QCOMPARE(spaces.at(1).name, QStringLiteral("project"));
}

QTEST_GUILESS_MAIN(TstPerformanceSettings)
#include "tst_performancesettings.moc"
