// The editor program itself, built with the test update key: its command
// line, update check, key check, grab and data folder.
#include "editor/app/commandline.h"
#include "tests/platform/ecdsatestsigner.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

namespace {

using Run = testsupport::ProgramRun;

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class TstEditorProgram : public QObject
{
    Q_OBJECT
private slots:
    void versionLine();
    void helpListsEveryOption();
    void helpAllEndsTheRun();
    void versionWinsOverHelp();
    void badOptionEndsWithOne();
    void notBuiltModesSaySo_data();
    void notBuiltModesSaySo();
    void updateCheck_data();
    void updateCheck();
    void selfTests_data();
    void selfTests();
    void keyTest_data();
    void keyTest();
    void keyTestLeavesAnUnreadableFileAlone();
    void grabWritesPicture_data();
    void grabWritesPicture();
    void relativeDataDirIsMadeUnderWorkingFolder();

private:
    Run run(const QStringList &args, const QMap<QString, QString> &env = {}, const QString &cwd = QString(),
            int timeoutMs = 30000)
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("HOME"), m_home.path());
        e.insert(QStringLiteral("XDG_DATA_HOME"), m_home.subdir(QStringLiteral("share")));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.subdir(QStringLiteral("config")));
        e.remove(QStringLiteral("JORV_EDITOR_UPDATE_FEED"));
        // The montage test's real clips are given only by the tests that make them.
        e.remove(QStringLiteral("JORV_TEST_CLIP"));
        e.remove(QStringLiteral("JORV_TEST_CLIP2"));
        for (auto it = env.constBegin(); it != env.constEnd(); ++it)
            e.insert(it.key(), it.value());
        p.setProcessEnvironment(e);
        if (!cwd.isEmpty())
            p.setWorkingDirectory(cwd);
        return testsupport::runToEnd(p, QStringLiteral(JORV_EDITOR_TEST_PROGRAM), args, timeoutMs);
    }

    testsupport::TempDataDir m_home;
};

void TstEditorProgram::versionLine()
{
    const Run r = run({QStringLiteral("--version")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("JORV Editor 0.2.0\n"));
}

void TstEditorProgram::helpListsEveryOption()
{
    const Run r = run({QStringLiteral("--help")});
    QCOMPARE(r.code, 0);
    QCOMPARE(editor::editorOptions().size(), 38);
    const QString flat = r.out.simplified();
    for (const editor::EditorOption &o : editor::editorOptions()) {
        QString name = QStringLiteral("--") + QLatin1String(o.name);
        if (*o.valueName)
            name += QStringLiteral(" <%1>").arg(QLatin1String(o.valueName));
        QVERIFY2(flat.contains(name + QLatin1Char(' ')), qPrintable(name));
        QVERIFY2(flat.contains(QString::fromUtf8(o.help).simplified()), o.help);
    }
    QVERIFY(flat.contains(QStringLiteral("files A project to open, or media files for --selftest.")));
}

void TstEditorProgram::helpAllEndsTheRun()
{
    const Run r = run({QStringLiteral("--help-all")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("--update-check")));
}

void TstEditorProgram::versionWinsOverHelp()
{
    const Run r = run({QStringLiteral("--help"), QStringLiteral("--version")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("JORV Editor 0.2.0\n"));
}

void TstEditorProgram::badOptionEndsWithOne()
{
    Run r = run({QStringLiteral("--grab")});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("JORV Editor: Missing value after '--grab'.")));
    r = run({QStringLiteral("--no-such")});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("JORV Editor: Unknown option 'no-such'.")));
    QVERIFY(r.out.isEmpty());
}

void TstEditorProgram::selfTests_data()
{
    QTest::addColumn<QStringList>("args"); // "<dir>" stands for a folder not made yet
    QTest::addColumn<int>("okLines");
    QTest::addColumn<QString>("last");
    // Two modes: the earlier of the dispatch order runs.
    QTest::newRow("edittest over keytest") << QStringList{"--keytest", "--edittest"} << 19 << "edit: all ok";
    QTest::newRow("animtest") << QStringList{"--animtest", "<dir>"} << 15 << "animation: all ok";
    QTest::newRow("colourtest") << QStringList{"--colourtest", "<dir>"} << 19 << "colour: all ok";
    QTest::newRow("vfxtest") << QStringList{"--vfxtest", "<dir>"} << 16 << "vfx: all ok";
    QTest::newRow("montagetest") << QStringList{"--montagetest"} << 40 << "all montage checks passed";
    QTest::newRow("montagetest first") << QStringList{"--qctest", "q", "--montagetest"} << 40
                                       << "all montage checks passed";
}

void TstEditorProgram::selfTests()
{
    QFETCH(QStringList, args);
    QFETCH(int, okLines);
    QFETCH(QString, last);
    testsupport::TempDataDir dir;
    testsupport::TempDataDir folder;
    args.replaceInStrings(QStringLiteral("<dir>"), folder.path() + QStringLiteral("/out"));
    const Run r = run(QStringList{QStringLiteral("--data-dir"), dir.path()} + args);
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ok   "))).size(), okLines);
    QVERIFY2(lines.filter(QRegularExpression(QStringLiteral("^FAIL "))).isEmpty(), qPrintable(r.out));
    QCOMPARE(lines.last(), last);
}

void TstEditorProgram::notBuiltModesSaySo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("mode");
    QTest::newRow("designsheets") << QStringList{"--designsheets", "sheets"} << "--designsheets";
    QTest::newRow("teamtest") << QStringList{"--teamtest", "t"} << "--teamtest";
}

void TstEditorProgram::notBuiltModesSaySo()
{
    QFETCH(QStringList, args);
    QFETCH(QString, mode);
    testsupport::TempDataDir dir;
    const Run r = run(QStringList{QStringLiteral("--data-dir"), dir.path()} + args);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(mode + QStringLiteral(" cannot run in this build yet")), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

void TstEditorProgram::updateCheck_data()
{
    QTest::addColumn<QString>("feedKind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("empty variable") << "none" << 3 << "updates: off";
    QTest::newRow("plain http elsewhere") << "http-elsewhere" << 3 << "updates: off";
    QTest::newRow("unsigned") << "unsigned" << 4 << "not reached";
    QTest::newRow("wrong signer") << "stranger" << 4 << "not reached";
    QTest::newRow("missing feed") << "missing" << 4 << "not reached";
    QTest::newRow("same version") << "same" << 0 << "up to date: 0.2.0";
    QTest::newRow("newer, matching") << "newer" << 0 << "ready: 0.3.0 (Faster export.) %1";
    QTest::newRow("unreachable, then newer") << "second" << 0 << "ready: 0.3.0 (Faster export.) %1";
    QTest::newRow("newer, wrong checksum") << "badsum" << 5 << "download failed: 0.3.0";
}

void TstEditorProgram::updateCheck()
{
    QFETCH(QString, feedKind);
    QFETCH(int, code);
    QFETCH(QString, line);
    const testsupport::EcdsaTestSigner signer(testsupport::updateTestKeyPem());
    QVERIFY(signer.isValid());
    testsupport::TempDataDir dir;
    const QString data = dir.subdir(QStringLiteral("data"));
    const QString updates = data + QStringLiteral("/updates");
    const QString marker = dir.filePath(QStringLiteral("installer-ran"));
    const QByteArray installer = "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n";
    const QString served = dir.filePath(QStringLiteral("served-setup"));
    QVERIFY(writeFile(served, installer));
    // Leftovers: an old installer of ours goes, a file of the user's stays.
    QDir().mkpath(updates);
    QVERIFY(writeFile(updates + QStringLiteral("/JORV-Editor-0.1.0-Setup"), "old"));
    QVERIFY(writeFile(updates + QStringLiteral("/readme.txt"), "mine"));

    QJsonObject p;
    p.insert(QStringLiteral("product"), QStringLiteral("JORV Editor"));
    p.insert(QStringLiteral("version"), feedKind == QLatin1String("same") ? QStringLiteral("0.2.0") : QStringLiteral("0.3.0"));
    p.insert(QStringLiteral("url"), QUrl::fromLocalFile(served).toString());
    p.insert(QStringLiteral("notes"), QStringLiteral("Faster export."));
    const QByteArray digest = QCryptographicHash::hash(feedKind == QLatin1String("badsum") ? QByteArray("x") : installer,
                                                       QCryptographicHash::Sha256).toHex();
    p.insert(QStringLiteral("sha256"), QString::fromLatin1(digest.toUpper()));
    p.insert(QStringLiteral("size"), installer.size());
    QByteArray feed = signer.signedFeed(p);
    if (feedKind == QLatin1String("unsigned"))
        feed = "{\"payload\":\"" + QJsonDocument(p).toJson(QJsonDocument::Compact).toBase64() + "\"}";
    if (feedKind == QLatin1String("stranger"))
        feed = testsupport::EcdsaTestSigner().signedFeed(p);
    const QString feedPath = dir.filePath(QStringLiteral("feed.json"));
    QVERIFY(writeFile(feedPath, feed));
    QString feedText = QUrl::fromLocalFile(feedPath).toString();
    if (feedKind == QLatin1String("none"))
        feedText.clear();
    else if (feedKind == QLatin1String("http-elsewhere"))
        feedText = QStringLiteral("http://updates.example/feed.json");
    else if (feedKind == QLatin1String("missing"))
        feedText = QUrl::fromLocalFile(dir.filePath(QStringLiteral("nothing.json"))).toString();
    else if (feedKind == QLatin1String("second"))
        feedText = QUrl::fromLocalFile(dir.filePath(QStringLiteral("nothing.json"))).toString() + QLatin1Char('|')
            + feedText;

    const Run r = run({QStringLiteral("--update-check"), QStringLiteral("--data-dir"), data},
                      {{QStringLiteral("JORV_EDITOR_UPDATE_FEED"), feedText}});
    const QString installerPath = updates + QStringLiteral("/JORV-Editor-0.3.0-Setup");
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, line.arg(installerPath) + QLatin1Char('\n'));
    QVERIFY(QFile::exists(updates + QStringLiteral("/readme.txt")));
    if (line.startsWith(QLatin1String("ready"))) {
        QFile f(installerPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), installer);
        QVERIFY(!QFile::exists(updates + QStringLiteral("/JORV-Editor-0.1.0-Setup")));
    } else {
        QVERIFY(!QFile::exists(installerPath));
        QVERIFY(!QFile::exists(installerPath + QStringLiteral(".part")));
    }
    if (feedKind == QLatin1String("same"))
        QVERIFY(!QFile::exists(updates + QStringLiteral("/JORV-Editor-0.1.0-Setup")));
    QTest::qWait(200);
    QVERIFY2(!QFile::exists(marker), "the installer must never be started by the check");
}

void TstEditorProgram::keyTest_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::newRow("no own keys") << QByteArray("language=ru\n");
    // The user's own key for a command the check rebinds.
    QTest::newRow("own save key") << QByteArray("language=ru\n\n[keyboard]\nsave=F5\ntoolBlade=\n");
}

void TstEditorProgram::keyTest()
{
    QFETCH(QByteArray, ini);
    testsupport::TempDataDir dir;
    const QString path = dir.filePath(QStringLiteral("editor.ini"));
    QVERIFY(writeFile(path, ini));
    for (int pass = 0; pass < 2; ++pass) {
        const Run r = run({QStringLiteral("--keytest"), QStringLiteral("--data-dir"), dir.path()});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("keyboard: all ok\n"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), ini);
    }
}

void TstEditorProgram::keyTestLeavesAnUnreadableFileAlone()
{
    testsupport::TempDataDir dir;
    // A folder in the settings file's place cannot be read as one.
    const QString ini = dir.subdir(QStringLiteral("editor.ini"));
    QVERIFY(writeFile(ini + QStringLiteral("/inside"), "kept\n"));
    const Run r = run({QStringLiteral("--keytest"), QStringLiteral("--data-dir"), dir.path()});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QStringLiteral("FAIL the settings file cannot be read, so it was left untouched\nkeyboard: 1 failed\n"));
    QVERIFY(QFileInfo(ini).isDir());
    QVERIFY(QFile::exists(ini + QStringLiteral("/inside")));
}

void TstEditorProgram::grabWritesPicture_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QSize>("dialog"); // the dialog picture's size; empty: any; invalid: none
    QTest::newRow("grab") << QStringList() << QSize(-1, -1);
    // Without a project the queue check is passed over and the window starts.
    QTest::newRow("queuetest without a project")
        << QStringList{QStringLiteral("--queuetest"), QStringLiteral("q")} << QSize(-1, -1);
    // The modal dialogs are pictured open, and the exit leaves them unaccepted.
    QTest::newRow("keyboard") << QStringList{"--select", "keyboard"} << QSize(0, 0);
    QTest::newRow("performance") << QStringList{"--select", "performance"} << QSize(0, 0);
    // Programme templates are not in this build: the project stays as it was.
    QTest::newRow("template -1") << QStringList{"--select", "template:-1"} << QSize(-1, -1);
    // The splash at twice its size under the dialog's name.
    QTest::newRow("splash") << QStringList{"--select", "splash"} << QSize(1200, 680);
    QTest::newRow("mixer page strip 2") << QStringList{"--select", "mixerpage:2"} << QSize(-1, -1);
    QTest::newRow("colour page") << QStringList{"--select", "colour5", "--at", "12"} << QSize(-1, -1);
    QTest::newRow("transitions filtered") << QStringList{"--select", "transitions:7:light leak"} << QSize(-1, -1);
    QTest::newRow("library folder") << QStringList{"--select", "library:tgroup:news:3"} << QSize(-1, -1);
}

void TstEditorProgram::grabWritesPicture()
{
    QFETCH(QStringList, extra);
    QFETCH(QSize, dialog);
    testsupport::TempDataDir dir;
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    const QString dialogShot = dir.filePath(QStringLiteral("shot-dialog.png"));
    const Run r = run(QStringList{QStringLiteral("--grab"), shot, QStringLiteral("--data-dir"), dir.path(),
                                  QStringLiteral("--language"), QStringLiteral("en")}
                          + extra,
                      {{QStringLiteral("JORV_GRAB_SIZE"), QStringLiteral("800x500")}});
    QCOMPARE(r.code, 0);
    const QImage image(shot);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(800, 500));
    const QImage dialogImage(dialogShot);
    if (!dialog.isValid()) {
        QVERIFY2(dialogImage.isNull(), "a dialog picture was written");
    } else {
        QVERIFY2(!dialogImage.isNull(), "no dialog picture");
        if (!dialog.isEmpty())
            QCOMPARE(dialogImage.size(), dialog);
    }
    // Nothing a dialog would save is saved.
    QSettings ini(dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    QVERIFY(ini.childKeys().filter(QStringLiteral("keyboard")).isEmpty());
    ini.beginGroup(QStringLiteral("keyboard"));
    QVERIFY(ini.childKeys().isEmpty());
}

void TstEditorProgram::relativeDataDirIsMadeUnderWorkingFolder()
{
    testsupport::TempDataDir dir;
    const Run r = run({QStringLiteral("--keytest"), QStringLiteral("--data-dir"), QStringLiteral("rel/data")}, {},
                      dir.path());
    QCOMPARE(r.code, 0);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("rel/data"))).isDir());
}

QTEST_GUILESS_MAIN(TstEditorProgram)
#include "tst_editorprogram.moc"
