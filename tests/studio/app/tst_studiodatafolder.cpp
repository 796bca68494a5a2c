/*
 * Checks how the studio picks its data folder, takes over an older database, finds the editor
 * program and registers its command line options. The folder tests steer the code through
 * environment variables and confirm the result on disk. The option tests read the table from
 * studioOptions(), both directly and through a QCommandLineParser filled by addStudioOptions(). A
 * data table then pins help texts word for word.
 */
#include "studio/app/datafolder.h"
#include "studio/app/studiooptions.h"
#include "tests/support/tempdatadir.h"

#include <QCommandLineParser>
#include <QDir>
#include <QSet>
#include <QTest>

#include <algorithm>

class TestDataFolder : public QObject
{
    Q_OBJECT
private slots:
    void optionThenEnvironment();
    void editorBesideStudio();
    void legacyDatabaseCopied();
    void optionsRegistered();
    void optionHelpTexts_data();
    void optionHelpTexts();
};

// The variable is set before the first call, so that call also shows that a given folder wins over
// the environment. The empty argument in the second call is what lets the variable decide.
void TestDataFolder::optionThenEnvironment()
{
    testsupport::TempDataDir dir;
    qputenv("TREMOLA_DATA_DIR", QFile::encodeName(dir.filePath("from-env")));
    // The path has to come back tidied: "given/../chosen" becomes the absolute path of "chosen".
    // The folder must also exist after the call, as the next check shows.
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
    // Just these 15 characters are written, so the migration has to succeed without a usable
    // database in the file.
    old.write("SQLite format 3");
    old.close();
    qputenv("TREMOLA_LEGACY_DIR", QFile::encodeName(legacy));
    const QString folder = dir.subdir("data");
    QVERIFY(migrateLegacyDatabase(folder));
    QVERIFY(QFile::exists(folder + "/studio.db"));
    // The old file must still be there: the migration copies and does not move.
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
        // Names go into the set as QString, so duplicates are found by text and not by pointer.
        // The parser needs each name to be unique.
        QVERIFY2(!names.contains(o.name), o.name);
        names.insert(o.name);
        QVERIFY2(*o.help, o.name);
    }
    QCommandLineParser parser;
    addStudioOptions(parser);
    // The first entry stands for the program name and is skipped by parse(), which returns false
    // on an unknown option instead of ending the process.
    QVERIFY(parser.parse({"Tremola", "--data-dir", "/x", "--drag-dividers", "--ui-test", "a@1;b@2"}));
    QCOMPARE(parser.value("data-dir"), QString("/x"));
    QVERIFY(parser.isSet("drag-dividers"));
    // These three options are not in the parsed list, so the values are their registered defaults.
    QCOMPARE(parser.value("update-countdown"), QString("60"));
    QCOMPARE(parser.value("height"), QString("720"));
    QCOMPARE(parser.value("record-kbps"), QString("15000"));
    QCOMPARE(studioVersionText(), QString("JORV Tremola 0.1.200"));
}

void TestDataFolder::optionHelpTexts_data()
{
    // The windows that act on these options name them with these texts.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("help");
    QTest::newRow("update-countdown") << "update-countdown" << "Seconds of notice before an update installs.";
    QTest::newRow("ui-test") << "ui-test" << "Timed window commands, written as command@ms and separated by a semicolon.";
    QTest::newRow("control-test") << "control-test" << "Commands for the Control window, separated by a semicolon.";
    QTest::newRow("drag-dividers") << "drag-dividers" << "Drag the section dividers one second after start.";
    QTest::newRow("monitor-drag") << "monitor-drag"
                                  << "Drag on a monitor: name:fromX,fromY,toX,toY[,shift]; several separated by a semicolon.";
    QTest::newRow("grid-click") << "grid-click" << "Click a Screen 2 tile: <row>:p for Program, <row>:v for Preview.";
    QTest::newRow("pick-transition") << "pick-transition" << "Choose a transition in its window: style:milliseconds.";
    QTest::newRow("console-knob") << "console-knob" << "Turn a knob on the audio console, written as key|knob|value.";
    QTest::newRow("add-logo") << "add-logo" << "Add this picture as a logo over Program.";
    QTest::newRow("effects-preset") << "effects-preset" << "Choose this preset for the selected scene.";
    // An empty help text means that the option only has to be registered; its wording is not
    // compared.
    QTest::newRow("live-after") << "live-after" << QString();
}

void TestDataFolder::optionHelpTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, help);
    const auto &options = studioOptions();
    const auto it = std::find_if(options.begin(), options.end(),
                                 [&](const StudioOption &o) { return name == QLatin1String(o.name); });
    // A failed check returns from the function, so the end iterator is not dereferenced below.
    QVERIFY2(it != options.end(), qPrintable(name));
    if (!help.isEmpty())
        QCOMPARE(QString::fromUtf8(it->help), help);
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_studiodatafolder.moc"
