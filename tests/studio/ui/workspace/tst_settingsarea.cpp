// The settings area on its own, over a database on real files: parts load and
// save in the order they were added, a burst of changes is one delayed write,
// and the migrations of older stores run once.
#include "studio/ui/workspace/settingsarea.h"

#include "studio/app/database.h"
#include "tests/support/tempdatadir.h"

#include <QTest>

namespace {

using Values = QList<QPair<QString, QVariant>>;

// Checks SettingsArea by adding small parts made of lambdas, then comparing what it collects with
// what reaches the database. Each part may offer load, settings and state functions; the area
// calls them in turn and writes the values that come back. This helper strips the values so that
// the order of the keys can be compared alone. The area works on a pointer to the database, so
// each test opens the database before it makes the area.
QStringList keysOf(const Values &values)
{
    QStringList keys;
    for (const auto &v : values)
        keys << v.first;
    return keys;
}

} // namespace

class TestSettingsArea : public QObject
{
    Q_OBJECT
private slots:
    void partsLoadAndSaveInOrder()
    {
        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        // Stored before the load and different from the default 0, so a value of 5 afterwards can
        // only come from the database.
        db.setSetting(QStringLiteral("test/a"), 5);
        SettingsArea area({&db});
        QStringList loaded;
        int a = 0;
        area.addPart({.load =
                          [&](Database &d) {
                              loaded << QStringLiteral("a");
                              a = d.setting(QStringLiteral("test/a"), 0).toInt();
                          },
                      .settings =
                          [&](Values *values) {
                              values->append({QStringLiteral("test/a"), a});
                          }});
        area.addPart({.load = [&](Database &) { loaded << QStringLiteral("b"); },
                      .settings =
                          [](Values *values) {
                              values->append({QStringLiteral("test/b"), 1});
                          },
                      .state =
                          [](Values *values) {
                              values->append({QStringLiteral("test/state1"), 1});
                          }});
        // Every function of a part is optional; this one has only state, so it adds nothing to the
        // load order or to the settings.
        area.addPart({.state = [](Values *values) { values->append({QStringLiteral("test/state2"), 2}); }});
        area.load();
        QCOMPARE(loaded, QStringList({"a", "b"}));
        QCOMPARE(a, 5);

        // The record's keys first, then each part's in the order added.
        const QStringList keys = keysOf(area.settingsValues());
        // More than two keys means that the area has put keys of its own ahead of those from the
        // parts.
        QVERIFY(keys.size() > 2);
        QCOMPARE(keys.mid(keys.size() - 2), QStringList({"test/a", "test/b"}));
        QCOMPARE(keysOf(area.stateValues()), QStringList({"test/state1", "test/state2"}));

        area.saveSettings(); // a fresh store takes the whole record once
        QVERIFY(area.lastSettingsSave().written > 0);
        area.saveSettings();
        // Nothing has changed since the first save, so no value is written again.
        QCOMPARE(area.lastSettingsSave().written, 0);
        a = 6;
        area.saveSettings();
        // Only test/a went from 5 to 6, so just that one value is written and not the whole
        // record.
        QCOMPARE(area.lastSettingsSave().written, 1);
        QCOMPARE(db.setting(QStringLiteral("test/a")).toInt(), 6);
        // The count goes up with each call, including the second one, which wrote nothing.
        QCOMPARE(area.saveCount(), 3);
    }

    void burstWritesOnce()
    {
        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        SettingsArea area({&db});
        area.addPart({.state = [](Values *values) { values->append({QStringLiteral("test/state"), 1}); }});
        area.load();
        area.learnState();
        // Sets 5000, 5100 and 5200 in turn; the single write must hold the last of them.
        for (int kbps = 5000; kbps < 5300; kbps += 100) {
            BroadcastSettings b = area.settings();
            b.kbps = kbps;
            area.setSettings(b);
        }
        // No event loop has run since the changes, so the delayed write is still waiting and the
        // count is still 0.
        QVERIFY(area.savePending());
        QCOMPARE(area.saveCount(), 0);
        // Runs the event loop until the timer has fired, for at most five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(area.saveCount(), 1, 5000);
        QVERIFY(area.lastSettingsSave().transaction); // the state and the settings in one
        QCOMPARE(db.setting(QStringLiteral("output/kbps")).toInt(), 5200);
        QCOMPARE(db.setting(QStringLiteral("test/state")).toInt(), 1);
        QVERIFY(!area.savePending());
    }

    void migrationMarkers_data()
    {
        QTest::addColumn<bool>("migrated");
        QTest::addColumn<bool>("program");
        QTest::addColumn<int>("sceneSound");
        // Without the markers, loading turns the stored program value from false to true and the
        // scene sound from 2 to 1.
        QTest::newRow("older store") << false << true << 1;
        QTest::newRow("migrated store keeps its values") << true << false << 2;
    }

    void migrationMarkers()
    {
        QFETCH(bool, migrated);
        QFETCH(bool, program);
        QFETCH(int, sceneSound);
        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        // Both rows start from the same two values, so any difference in the result comes from the
        // markers alone.
        db.setSetting(QStringLiteral("record/program"), false);
        db.setSetting(QStringLiteral("record/sceneSound"), 2);
        if (migrated) {
            db.setSetting(QStringLiteral("record/whatVersion"), 1);
            db.setSetting(QStringLiteral("record/soundVersion"), 2);
        }
        SettingsArea area({&db});
        area.load();
        // After loading, the markers stand at 1 and 2 in both rows, so the next start finds the
        // store already migrated.
        QCOMPARE(db.setting(QStringLiteral("record/whatVersion")).toInt(), 1);
        QCOMPARE(db.setting(QStringLiteral("record/soundVersion")).toInt(), 2);
        QCOMPARE(area.settings().recordProgram, program);
        QCOMPARE(area.settings().recordSceneSound, sceneSound);
    }
};

// No widgets are used here, so a core application is enough; it still provides the event loop for
// the delayed write.
QTEST_GUILESS_MAIN(TestSettingsArea)
#include "tst_settingsarea.moc"
