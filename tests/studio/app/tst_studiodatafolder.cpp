#include "studio/app/datafolder.h"
#include "studio/app/studiooptions.h"
#include "tests/support/tempdatadir.h"

#include <QCommandLineParser>
#include <QDir>
#include <QSet>
#include <QTest>

class TestDataFolder : public QObject
{
    Q_OBJECT
private slots:
    void optionThenEnvironment();
    void editorBesideStudio();
    void legacyDatabaseCopied();
    void optionsRegistered();
};

void TestDataFolder::optionThenEnvironment()
{
    testsupport::TempDataDir dir;
    qputenv("TREMOLA_DATA_DIR", QFile::encodeName(dir.filePath("from-env")));
    const QString given = resolveDataFolder(dir.filePath("given/../chosen"));
    QCOMPARE(given, QDir(dir.filePath("chosen")).absolutePath());
    QVERIFY(QDir(given).exists());
    QCOMPARE(resolveDataFolder(QString()), dir.filePath("from-env"));
    QVERIFY(QDir(dir.filePath("from-env")).exists());
    qunsetenv("TREMOLA_DATA_DIR");
}

void TestDataFolder::legacyDatabaseCopied()
{
    testsupport::TempDataDir dir;
    const QString legacy = dir.subdir("legacy");
    QFile old(legacy + "/studio.db");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("SQLite format 3");
    old.close();
    qputenv("TREMOLA_LEGACY_DIR", QFile::encodeName(legacy));
    const QString folder = dir.subdir("data");
    QVERIFY(migrateLegacyDatabase(folder));
    QVERIFY(QFile::exists(folder + "/studio.db"));
    QVERIFY(QFile::exists(legacy + "/studio.db"));
    QVERIFY(!migrateLegacyDatabase(folder)); // never over a studio that is there
    qunsetenv("TREMOLA_LEGACY_DIR");
}

void TestDataFolder::editorBesideStudio()
{
    QCOMPARE(editorExecutable(), QCoreApplication::applicationDirPath() + "/JorvEditor");
}

void TestDataFolder::optionsRegistered()
{
    QSet<QString> names;
    for (const StudioOption &o : studioOptions()) {
        QVERIFY2(!names.contains(o.name), o.name);
        names.insert(o.name);
        QVERIFY2(*o.help, o.name);
    }
    QCommandLineParser parser;
    addStudioOptions(parser);
    QVERIFY(parser.parse({"Tremola", "--data-dir", "/x", "--drag-dividers", "--ui-test", "a@1;b@2"}));
    QCOMPARE(parser.value("data-dir"), QString("/x"));
    QVERIFY(parser.isSet("drag-dividers"));
    QCOMPARE(parser.value("update-countdown"), QString("60"));
    QCOMPARE(parser.value("height"), QString("720"));
    QCOMPARE(parser.value("record-kbps"), QString("15000"));
    QCOMPARE(studioVersionText(), QString("JORV Tremola 0.2.0"));
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_studiodatafolder.moc"
