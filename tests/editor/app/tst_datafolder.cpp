/*
 * Checks how the editor picks its data folder and its language, using temporary folders in place
 * of the real ones. A folder given by the caller comes first, then "data" beside the program, then
 * the user's own folder if that one cannot be used. Whether it can be used is tried with a probe
 * file, so several tests plant something under the probe's name. The language tests cover the
 * choice of a code and then the loading of its catalogue.
 */
#include "editor/app/datafolder.h"
#include "editor/app/languagechoice.h"
#include "common/translator.h"
#include "tests/support/tempdatadir.h"

#include <QCoreApplication>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TstDataFolder : public QObject
{
    Q_OBJECT
private slots:
    void givenFolderIsMadeAbsolute();
    void writableProgramFolderIsUsed();
    void unwritableProgramFolderFallsBackToUser();
    void probeNeverOpensAPlantedLink();
    void leftoverProbeDoesNotMoveTheFolder();
    void language_data();
    void language();
    void installsOnlyRealCatalogues();
};

void TstDataFolder::givenFolderIsMadeAbsolute()
{
    testsupport::TempDataDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString got = editor::resolveDataDirFrom(QStringLiteral("a/b/"), QStringLiteral("/nonexistent"));
    // The working folder belongs to the whole process. It is put back before the checks, because a
    // failed QCOMPARE returns at once and would leave later tests in a temporary folder.
    QDir::setCurrent(old);
    // The canonical path is needed in case the temporary folder is reached through a link. The
    // slash at the end of "a/b/" is gone.
    QCOMPARE(got, QDir(dir.path()).canonicalPath() + QStringLiteral("/a/b"));
    QVERIFY(QFileInfo(got).isDir());
}

void TstDataFolder::writableProgramFolderIsUsed()
{
    testsupport::TempDataDir dir;
    const QString got = editor::resolveDataDirFrom(QString(), dir.path());
    QCOMPARE(got, dir.path() + QStringLiteral("/data"));
    // The probe file must not stay behind.
    QVERIFY(!QFile::exists(got + QStringLiteral("/.write-test")));
}

void TstDataFolder::unwritableProgramFolderFallsBackToUser()
{
    if (::geteuid() == 0)
        QSKIP("root writes everywhere; the fallback is checked by a planted link instead");
    testsupport::TempDataDir dir;
    const QString program = dir.subdir(QStringLiteral("program"));
    QDir().mkpath(program + QStringLiteral("/data"));
    ::chmod(QFile::encodeName(program + QStringLiteral("/data")).constData(), 0555);
    // The folder is read-only just for this call. Its mode is put back before the check, which
    // would return early on failure.
    const QString got = editor::resolveDataDirFrom(QString(), program);
    ::chmod(QFile::encodeName(program + QStringLiteral("/data")).constData(), 0755);
    QVERIFY(got.endsWith(QStringLiteral("/Quennic/JORV Editor")));
}

void TstDataFolder::probeNeverOpensAPlantedLink()
{
    testsupport::TempDataDir dir;
    const QString program = dir.subdir(QStringLiteral("program"));
    const QString data = program + QStringLiteral("/data");
    QDir().mkpath(data);
    const QString victim = dir.filePath(QStringLiteral("victim"));
    {
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    QVERIFY(QFile::link(victim, data + QStringLiteral("/.write-test")));
    // The link's target could be written to, so the folder must be refused because of the link
    // itself. Opening the link for writing could have emptied the victim, which is read back
    // below.
    QVERIFY(!editor::isWritableFolder(data));
    QFile f(victim);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("precious"));

    // The folder itself as a link is not used either: the user folder is.
    const QString program2 = dir.subdir(QStringLiteral("program2"));
    // The target is an ordinary folder made by the test; being reached through a link is what
    // rules it out.
    QVERIFY(QFile::link(dir.subdir(QStringLiteral("elsewhere")), program2 + QStringLiteral("/data")));
    const QString got = editor::resolveDataDirFrom(QString(), program2);
    QVERIFY2(got.endsWith(QStringLiteral("/Quennic/JORV Editor")), qPrintable(got));
    QVERIFY(got.startsWith(dir.path())); // under the test's XDG_DATA_HOME
}

void TstDataFolder::leftoverProbeDoesNotMoveTheFolder()
{
    testsupport::TempDataDir dir;
    const QString data = dir.subdir(QStringLiteral("program")) + QStringLiteral("/data");
    QDir().mkpath(data);
    {
        QFile f(data + QStringLiteral("/.write-test"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(editor::resolveDataDirFrom(QString(), dir.filePath(QStringLiteral("program"))), data);
    QVERIFY(!QFile::exists(data + QStringLiteral("/.write-test")));
}

void TstDataFolder::language_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("code");
    QTest::newRow("Russian system") << "" << "" << "ru_RU" << "ru";
    // Among these system languages Russian alone is taken over; English and German both give "hy".
    // English is still possible as a stored choice, as the "stored" row shows.
    QTest::newRow("English system") << "" << "" << "en_US" << "hy";
    QTest::newRow("German system") << "" << "" << "de_DE" << "hy";
    QTest::newRow("stored") << "" << "en" << "ru_RU" << "en";
    // The three sources disagree on purpose: the option beats the stored value, which beats the
    // system.
    QTest::newRow("option wins") << "de" << "ru" << "ru_RU" << "de";
}

void TstDataFolder::language()
{
    QFETCH(QString, option);
    QFETCH(QString, stored);
    QFETCH(QString, system);
    QFETCH(QString, code);
    QCOMPARE(editor::chooseLanguage(option, stored, QLocale(system)), code);
}

void TstDataFolder::installsOnlyRealCatalogues()
{
    Translator t;
    // False means that no catalogue was installed, yet the property still takes the code, for "en"
    // and for "de".
    QVERIFY(!editor::installLanguage(QCoreApplication::instance(), QStringLiteral("en"), &t));
    QCOMPARE(QCoreApplication::instance()->property("uiLanguage").toString(), QStringLiteral("en"));
    QVERIFY(!editor::installLanguage(QCoreApplication::instance(), QStringLiteral("de"), &t));
    QCOMPARE(QCoreApplication::instance()->property("uiLanguage").toString(), QStringLiteral("de"));
    // A code that is really a path must be turned down, even though it ends in a language name.
    QVERIFY(!editor::installLanguage(QCoreApplication::instance(), QStringLiteral("../hy"), &t));
    QVERIFY(editor::installLanguage(QCoreApplication::instance(), QStringLiteral("ru"), &t));
    QCOMPARE(QCoreApplication::translate("ShellWindow", "Version %1"), QStringLiteral("Версия %1"));
    // A translator works for the whole application, so it is taken out before t goes out of scope.
    QCoreApplication::removeTranslator(&t);
}

// Makes a QCoreApplication without a GUI, which installsOnlyRealCatalogues needs for instance().
QTEST_GUILESS_MAIN(TstDataFolder)
#include "tst_datafolder.moc"
