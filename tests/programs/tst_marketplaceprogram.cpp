// JorvMarketplace as a program: its command line, --list against a fresh
// folder, the local web server and editor.ini, and --grab.

#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QUuid>

namespace {

const QString kProgram = QStringLiteral(JORV_BIN_DIR "/JorvMarketplace");

testsupport::ProgramRun run(const QStringList &args, const testsupport::TempDataDir &home,
                            const QString &url = QString(), int timeoutMs = 60000)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("HOME", home.path());
    e.insert("XDG_CONFIG_HOME", home.subdir("config"));
    e.insert("XDG_DATA_HOME", home.subdir("share"));
    e.remove("JORV_MARKETPLACE_URL");
    if (!url.isEmpty())
        e.insert("JORV_MARKETPLACE_URL", url);
    p.setProcessEnvironment(e);
    return testsupport::runToEnd(p, kProgram, args, timeoutMs);
}

QStringList lines(const QString &out)
{
    return out.split('\n', Qt::SkipEmptyParts);
}

// A folder on the local web server with this catalogue, or empty without one.
QString serveCatalogue(const QByteArray &json)
{
    const QString root = qEnvironmentVariable("JORV_TEST_HTTP_ROOT");
    const QString port = qEnvironmentVariable("JORV_TEST_HTTP_PORT");
    if (root.isEmpty() || port.isEmpty())
        return QString();
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(root + "/" + name);
    QFile f(root + "/" + name + "/catalog.json");
    f.open(QIODevice::WriteOnly);
    f.write(json);
    return QString("http://127.0.0.1:%1/%2/").arg(port, name);
}

// Alpha names no currency: it is priced in dollars.
const QByteArray kTwoEntries =
    R"({"entries":[{"id":"a","name":"Alpha","price":5},)"
    R"({"id":"b","name":"Beta","price":1.5,"currency":"EUR","parts":[{"file":"x"},{"file":"y"}]}]})";

} // namespace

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
};

void TestMarketplaceProgram::helpListsTheOptionsInOrder()
{
    testsupport::TempDataDir home;
    const testsupport::ProgramRun r = run({"--help"}, home);
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains("JORV Marketplace: effect packs for JORV Editor and JORV Tremola."));
    qsizetype at = r.out.indexOf("--version");
    QVERIFY(at > r.out.indexOf("--help"));
    for (const char *option : {"--language <code>", "--data-dir <folder>", "--grab <png>", "--open <index>", "--list",
                               "--for <program>"}) {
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
    QVERIFY(r.out.isEmpty());
}

void TestMarketplaceProgram::listOnAFreshFolder()
{
    testsupport::TempDataDir home;
    const QString data = home.filePath("fresh");
    const testsupport::ProgramRun r = run({"--data-dir", data, "--list"}, home);
    QCOMPARE(r.code, 0);
    const QStringList out = lines(r.out);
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
        QSettings ini(data + "/editor.ini", QSettings::IniFormat);
        ini.setValue("marketplace/url", url);
    }
    const testsupport::ProgramRun r = run({"--data-dir", data, "--list"}, home);
    QCOMPARE(r.code, 0);
    QCOMPARE(lines(r.out).size(), 5);
    QCOMPARE(lines(r.out).at(2), "catalogue: " + data + "/marketplace-test");
}

void TestMarketplaceProgram::closedPortAtOnce()
{
    testsupport::TempDataDir home;
    QElapsedTimer clock;
    clock.start();
    const testsupport::ProgramRun r =
        run({"--data-dir", home.filePath("d"), "--list"}, home, "http://127.0.0.1:1/shop/");
    QCOMPARE(r.code, 0);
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
    QVERIFY2(clock.elapsed() >= 19000 && clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(lines(r.out).size(), 3);
    QVERIFY(r.err.contains("within 20 seconds"));
}

void TestMarketplaceProgram::defaultFolderBesideTheProgram()
{
    // The build's program folder is writable, so "data" beside it is used.
    testsupport::TempDataDir home;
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
    const testsupport::ProgramRun r =
        run({"--data-dir", data, "--for", "live", "--open", "abc", "--grab", png}, home);
    QCOMPARE(r.code, 0);
    QVERIFY(clock.elapsed() >= 1400);
    QImage shot;
    QVERIFY(shot.load(png, "PNG"));
    QVERIFY(shot.width() > 100 && shot.height() > 100);
    QSettings ini(data + "/editor.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("marketplace/program").toInt(), 2);
    const testsupport::ProgramRun editing = run({"--data-dir", data, "--for", "Live", "--grab", png}, home);
    QCOMPARE(editing.code, 0);
    QSettings again(data + "/editor.ini", QSettings::IniFormat);
    QCOMPARE(again.value("marketplace/program").toInt(), 1);
}

void TestMarketplaceProgram::grabThatCannotSaveFails()
{
    testsupport::TempDataDir home;
    const testsupport::ProgramRun r =
        run({"--data-dir", home.filePath("d"), "--grab", home.filePath("no/such/folder/shot.png")}, home);
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("could not be saved"));
}

QTEST_GUILESS_MAIN(TestMarketplaceProgram)
#include "tst_marketplaceprogram.moc"
