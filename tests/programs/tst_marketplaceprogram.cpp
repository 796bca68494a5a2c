// JorvMarketplace as a program: its command line, --list against a fresh
// folder, the local web server and editor.ini, and --grab.

#include "common/effectpackcontainer.h"
#include "tests/support/packfixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QUuid>

namespace {

// JORV_BIN_DIR has to be a string literal itself, as it is joined to the rest of the path at
// compile time.
const QString kProgram = QStringLiteral(JORV_BIN_DIR "/JorvMarketplace");

// Runs the program to its end in a world of its own: home, configuration and data folders all lie
// under the test's temporary folder. An empty url means that no catalogue address is given through
// the environment.
testsupport::ProgramRun run(const QStringList &args, const testsupport::TempDataDir &home,
                            const QString &url = QString(), int timeoutMs = 60000, bool measured = false)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Lets the program open and grab its window on a machine without a display.
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("HOME", home.path());
    e.insert("XDG_CONFIG_HOME", home.subdir("config"));
    e.insert("XDG_DATA_HOME", home.subdir("share"));
    // An address inherited from the tester's shell would otherwise reach the program and change
    // what the tests without a url see.
    e.remove("JORV_MARKETPLACE_URL");
    if (!url.isEmpty())
        e.insert("JORV_MARKETPLACE_URL", url);
    p.setProcessEnvironment(e);
    // The messages are compared in English; without a choice the program speaks Armenian.
    QStringList withLanguage = args;
    // The language goes in front, so an option that lacks its value stays last: "--open" becomes
    // "--language en --open" and still has nothing after it.
    if (!args.contains(QStringLiteral("--language")))
        withLanguage = QStringList{QStringLiteral("--language"), QStringLiteral("en")} + args;
    // Only the measured run is relied on for peakKib, which listPassesOverBombPacks reads.
    return measured ? testsupport::runToEndMeasured(p, kProgram, withLanguage, timeoutMs)
                    : testsupport::runToEnd(p, kProgram, withLanguage, timeoutMs);
}

// Empty parts are skipped, so the newline that ends the output does not count as one more line.
QStringList lines(const QString &out)
{
    return out.split('\n', Qt::SkipEmptyParts);
}

// A folder on the local web server with this catalogue, or empty without one.
QString serveCatalogue(const QByteArray &json)
{
    // Both variables are needed: the root to write the catalogue on disk, the port to reach it
    // over HTTP. Callers skip their test on an empty result.
    const QString root = qEnvironmentVariable("JORV_TEST_HTTP_ROOT");
    const QString port = qEnvironmentVariable("JORV_TEST_HTTP_PORT");
    if (root.isEmpty() || port.isEmpty())
        return QString();
    // A fresh name for each call keeps catalogues of different tests and runs apart, and without
    // braces it needs no escaping in a URL.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(root + "/" + name);
    // The file is closed when f leaves scope, so the whole catalogue is on disk before the caller
    // can use the address.
    QFile f(root + "/" + name + "/catalog.json");
    f.open(QIODevice::WriteOnly);
    f.write(json);
    // The address is that of the folder, with its closing slash, and not of catalog.json in it.
    return QString("http://127.0.0.1:%1/%2/").arg(port, name);
}

// Makes the missing parent folders too. QVERIFY returns from this helper alone: if the file does
// not open, the test is marked as failed but its caller runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Alpha names no currency: it is priced in dollars.
const QByteArray kTwoEntries =
    R"({"entries":[{"id":"a","name":"Alpha","price":5},)"
    R"({"id":"b","name":"Beta","price":1.5,"currency":"EUR","parts":[{"file":"x"},{"file":"y"}]}]})";

} // namespace

// Each test starts the built program as a separate process and judges it by exit code, output,
// time taken and the files it leaves. Nothing is shared between tests but the web server's root.
class TestMarketplaceProgram : public QObject
{
    Q_OBJECT
private slots:
    void helpListsTheOptionsInOrder();
    void version();
    void badCommandLines_data();
    void badCommandLines();
    void listOnAFreshFolder();
    void listFromTheServer();
    void listFromEditorIni();
    void closedPortAtOnce();
    void silentServerAtTwentySeconds();
    void defaultFolderBesideTheProgram();
    void grabWritesAPicture();
    void grabThatCannotSaveFails();
    void listPrintsEachEntryOnOneLine();
    void listPassesOverBombPacks();
    void hugeEntryOpensQuickly();
};

void TestMarketplaceProgram::helpListsTheOptionsInOrder()
{
    testsupport::TempDataDir home;
    const testsupport::ProgramRun r = run({"--help"}, home);
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains("JORV Marketplace: effect packs for JORV Editor and JORV Tremola."));
    qsizetype at = r.out.indexOf("--version");
    // An absent "--version" gives -1, which can't be greater than any result of indexOf, so this
    // also proves that the option is there.
    QVERIFY(at > r.out.indexOf("--help"));
    for (const char *option : {"--language <code>", "--data-dir <folder>", "--grab <png>", "--open <index>", "--list",
                               "--for <program>"}) {
        // Each option must stand after the one before it. An absent one gives -1 and fails the
        // same check, as at is never negative here.
        const qsizetype next = r.out.indexOf(QLatin1String(option));
        QVERIFY2(next > at, option);
        at = next;
    }
}

void TestMarketplaceProgram::version()
{
    testsupport::TempDataDir home;
    const testsupport::ProgramRun r = run({"--version"}, home);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out.trimmed(), QString("JORV Marketplace 0.2.0"));
}

void TestMarketplaceProgram::badCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown option") << QStringList{"--bogus"};
    QTest::newRow("open without value") << QStringList{"--open"};
    QTest::newRow("data-dir without value") << QStringList{"--data-dir"};
}

void TestMarketplaceProgram::badCommandLines()
{
    QFETCH(QStringList, args);
    testsupport::TempDataDir home;
    const testsupport::ProgramRun r = run(args, home);
    QCOMPARE(r.code, 1);
    // Standard output stays empty on a bad command line, so a script that reads it never takes a
    // complaint for a result.
    QVERIFY(r.out.isEmpty());
}

void TestMarketplaceProgram::listOnAFreshFolder()
{
    testsupport::TempDataDir home;
    const QString data = home.filePath("fresh");
    const testsupport::ProgramRun r = run({"--data-dir", data, "--list"}, home);
    QCOMPARE(r.code, 0);
    const QStringList out = lines(r.out);
    // Three head lines and at least one entry; this also guards the reads of out[0] to out[3]
    // below.
    QVERIFY(out.size() > 3);
    QCOMPARE(out[0], "data: " + data);
    QCOMPARE(out[1], "my effects: " + data + "/effects (0 packs)");
    QCOMPARE(out[2], "catalogue: test, " + data + "/marketplace-test");
    QVERIFY(out[3].startsWith("  jorv-corvale  "));
    QVERIFY(out[3].endsWith("  12 effects"));
}

void TestMarketplaceProgram::listFromTheServer()
{
    const QString url = serveCatalogue(kTwoEntries);
    if (url.isEmpty())
        QSKIP("No local web server (scripts/test starts it).");
    testsupport::TempDataDir home;
    const QString data = home.filePath("d");
    const testsupport::ProgramRun r = run({"--data-dir", data, "--list"}, home, url);
    QCOMPARE(r.code, 0);
    // Alpha has neither currency nor parts and shows as "5.00 USD" and one effect; Beta's 1.5
    // becomes "1.50 EUR", with its two parts counted. The catalogue line lacks the "test, " that
    // listOnAFreshFolder expects when no address is set.
    QCOMPARE(lines(r.out),
             (QStringList{"data: " + data, "my effects: " + data + "/effects (0 packs)",
                          "catalogue: " + data + "/marketplace-test", "  a  Alpha  5.00 USD  1 effects",
                          "  b  Beta  1.50 EUR  2 effects"}));
    QVERIFY(r.err.isEmpty() || !r.err.contains("catalogue unreadable"));
}

void TestMarketplaceProgram::listFromEditorIni()
{
    const QString url = serveCatalogue(kTwoEntries);
    if (url.isEmpty())
        QSKIP("No local web server (scripts/test starts it).");
    testsupport::TempDataDir home;
    const QString data = home.filePath("d");
    QDir().mkpath(data);
    {
        // The block ends the life of ini, which writes the file; without it the program could
        // start before the address is on disk.
        QSettings ini(data + "/editor.ini", QSettings::IniFormat);
        ini.setValue("marketplace/url", url);
    }
    // No url is passed, so the address can come only from editor.ini.
    const testsupport::ProgramRun r = run({"--data-dir", data, "--list"}, home);
    QCOMPARE(r.code, 0);
    // Three head lines and the two entries of kTwoEntries.
    QCOMPARE(lines(r.out).size(), 5);
    QCOMPARE(lines(r.out).at(2), "catalogue: " + data + "/marketplace-test");
}

void TestMarketplaceProgram::closedPortAtOnce()
{
    testsupport::TempDataDir home;
    QElapsedTimer clock;
    clock.start();
    // Nothing is expected to listen on port 1, so the connection is refused at once. An
    // unreachable catalogue is no failure of the list: the code is 0, the three head lines are
    // printed and the reason goes to standard error.
    const testsupport::ProgramRun r =
        run({"--data-dir", home.filePath("d"), "--list"}, home, "http://127.0.0.1:1/shop/");
    QCOMPARE(r.code, 0);
    // Ten seconds is half the time limit that silentServerAtTwentySeconds checks, so a run that
    // waited for it would fail here.
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(lines(r.out).size(), 3);
    QVERIFY2(r.err.contains("catalogue unreadable"), qPrintable(r.err));
}

void TestMarketplaceProgram::silentServerAtTwentySeconds()
{
    const QString port = qEnvironmentVariable("JORV_TEST_HTTP_PORT");
    if (port.isEmpty())
        QSKIP("No local web server (scripts/test starts it).");
    testsupport::TempDataDir home;
    QElapsedTimer clock;
    clock.start();
    const testsupport::ProgramRun r = run({"--data-dir", home.filePath("d"), "--list"}, home,
                                          QString("http://127.0.0.1:%1/silent/shop/").arg(port));
    QCOMPARE(r.code, 0);
    // The lower bound proves that the program really waited, with a second to spare for timer
    // slack; the upper one leaves ten seconds for start and exit.
    QVERIFY2(clock.elapsed() >= 19000 && clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(lines(r.out).size(), 3);
    QVERIFY(r.err.contains("within 20 seconds"));
}

void TestMarketplaceProgram::defaultFolderBesideTheProgram()
{
    // The build's program folder is writable, so "data" beside it is used.
    testsupport::TempDataDir home;
    // Without --data-dir the program uses the real folder in the build tree, not one under home,
    // so only the first line is checked: the rest depends on what that folder holds.
    const testsupport::ProgramRun r = run({"--list"}, home);
    QCOMPARE(r.code, 0);
    QCOMPARE(lines(r.out).value(0), QString("data: " + QDir::cleanPath(QStringLiteral(JORV_BIN_DIR) + "/data")));
}

void TestMarketplaceProgram::grabWritesAPicture()
{
    testsupport::TempDataDir home;
    const QString data = home.filePath("d");
    const QString png = home.filePath("shot.png");
    QElapsedTimer clock;
    clock.start();
    // "abc" is no index, and the run must still succeed and write its picture.
    const testsupport::ProgramRun r =
        run({"--data-dir", data, "--for", "live", "--open", "abc", "--grab", png}, home);
    QCOMPARE(r.code, 0);
    // The picture is taken 1.5 s after start-up, so a run that ends sooner cannot have waited for
    // it; 100 ms are allowed for timers.
    QVERIFY(clock.elapsed() >= 1400);
    QImage shot;
    QVERIFY(shot.load(png, "PNG"));
    QVERIFY(shot.width() > 100 && shot.height() > 100);
    QSettings ini(data + "/editor.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("marketplace/program").toString(), QStringLiteral("live"));
    // The value of --for is matched by case: "Live" is not "live", and the stored choice turns
    // from "live" to "editing".
    const testsupport::ProgramRun editing = run({"--data-dir", data, "--for", "Live", "--grab", png}, home);
    QCOMPARE(editing.code, 0);
    QSettings again(data + "/editor.ini", QSettings::IniFormat);
    QCOMPARE(again.value("marketplace/program").toString(), QStringLiteral("editing"));
}

void TestMarketplaceProgram::grabThatCannotSaveFails()
{
    testsupport::TempDataDir home;
    // The folders in this path do not exist, and the program must report that instead of making
    // them or ending with 0.
    const testsupport::ProgramRun r =
        run({"--data-dir", home.filePath("d"), "--grab", home.filePath("no/such/folder/shot.png")}, home);
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("could not be saved"));
}

// Texts of a catalogue never forge lines of the list; an entry without a
// currency, or with an empty one, is priced in dollars.
void TestMarketplaceProgram::listPrintsEachEntryOnOneLine()
{
    testsupport::TempDataDir home;
    const QString data = home.filePath("d");
    // Placed where the program keeps its test catalogue, so no server is needed. The doubled
    // backslashes leave the escapes for the JSON parser, and the line breaks are real ones only
    // once the name is read.
    writeFile(
        data + "/marketplace-test/catalog.json",
        "{\"entries\":[{\"id\":\"a\\tb\",\"name\":\"Evil\\ndata: /forged\\r\\nmy effects: /x (9 packs)\",\"price\":1},"
        "{\"id\":\"c\",\"name\":\"Plain\",\"price\":2,\"currency\":\"\"},{\"id\":\"d\",\"name\":\"Null\",\"currency\":"
        "null}]}");
    const testsupport::ProgramRun r = run({"--data-dir", data, "--list"}, home);
    QCOMPARE(r.code, 0);
    // Each control character turns into one space: the tab gives "a b", "\n" one space and "\r\n"
    // two. A break let through would add an element to this list. The last entry has no price and
    // shows 0.00.
    QCOMPARE(lines(r.out),
             (QStringList{"data: " + data, "my effects: " + data + "/effects (0 packs)",
                          "catalogue: test, " + data + "/marketplace-test",
                          "  a b  Evil data: /forged  my effects: /x (9 packs)  1.00 USD  1 effects",
                          "  c  Plain  2.00 USD  1 effects", "  d  Null  0.00 USD  1 effects"}));
}

// Packs that unfold into gigabytes are refused under their caps: the list
// counts only the good pack, quickly and in little memory.
void TestMarketplaceProgram::listPassesOverBombPacks()
{
    testsupport::TempDataDir home;
    const QString data = home.filePath("d");
    for (int n = 0; n < 3; ++n) {
        const QByteArray bomb = testsupport::keyBombPack(n);
        // Small on disk, so the size of the file alone does not tell how much it unfolds to.
        QVERIFY(bomb.size() < 1024 * 1024);
        writeFile(data + QString("/effects/bomb-%1.jvpxf").arg(n), bomb);
    }
    // Its name sorts after the bombs, and counting it shows that a refused pack does not end the
    // search.
    writeFile(data + "/effects/good.jvpxf",
              PackContainer::sealText(
                  "{\"format\":\"jorv-effect-pack\",\"id\":\"good\",\"name\":\"Good\",\"video\":true}"));
    QElapsedTimer clock;
    clock.start();
    // The default url and timeout are spelled out only to reach the last argument, which asks for
    // the memory measurement.
    const testsupport::ProgramRun r = run({"--data-dir", data, "--list"}, home, QString(), 60000, true);
    const qint64 took = clock.elapsed();
    QCOMPARE(r.code, 0);
    QCOMPARE(lines(r.out).value(1), "my effects: " + data + "/effects (1 packs)");
    QVERIFY2(took < 5000, qPrintable(QString::number(took)));
    // A peak of 0 would pass the upper bound below without anything having been measured.
    QVERIFY(r.peakKib > 0);
    QVERIFY2(r.peakKib < 200 * 1024, qPrintable(QString::number(r.peakKib)));
}

// An entry of more parts than a shop holds is left out, and the window
// opens at once instead of laying out a card for each.
void TestMarketplaceProgram::hugeEntryOpensQuickly()
{
    testsupport::TempDataDir home;
    const QString data = home.filePath("d");
    QByteArray catalogue = "{\"entries\":[{\"id\":\"huge\",\"name\":\"Huge\",\"parts\":[{}";
    // Starts at 1 because the text already holds the first "{}", which makes 1390000 parts. At
    // three bytes for each further one the catalogue comes to about 4.17 million bytes, just below
    // the 4194304 checked next, so it is the number of parts that is tested and not a file over 4
    // MiB.
    for (int i = 1; i < 1390000; ++i)
        catalogue += ",{}";
    catalogue += "]},{\"id\":\"small\",\"name\":\"Small\",\"parts\":[{\"name\":\"one\"},{\"name\":\"two\"}]}]}";
    QVERIFY(catalogue.size() < 4 * 1024 * 1024);
    writeFile(data + "/marketplace-test/catalog.json", catalogue);
    const testsupport::ProgramRun list = run({"--data-dir", data, "--list"}, home);
    QCOMPARE(list.code, 0);
    // The three head lines are dropped; the entry after the huge one must still be listed.
    QCOMPARE(lines(list.out).mid(3), QStringList{"  small  Small  0.00 USD  2 effects"});
    // Timed anew, so the run with --list above does not count towards the limit for the window.
    QElapsedTimer clock;
    clock.start();
    const testsupport::ProgramRun r = run({"--data-dir", data, "--open", "0", "--grab", home.filePath("s.png")}, home);
    QCOMPARE(r.code, 0);
    // The picture is taken 1.5 s after start-up.
    QVERIFY2(clock.elapsed() < 1500 + 2000 + 1500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(QFileInfo(home.filePath("s.png")).size() > 0);
}

// This process needs no GUI application: QImage loads the pictures without one, and the windows
// belong to the program it starts.
QTEST_GUILESS_MAIN(TestMarketplaceProgram)
#include "tst_marketplaceprogram.moc"
