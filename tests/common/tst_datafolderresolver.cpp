/*
 * Checks which folder DataFolderResolver picks and what it leaves behind. The order test takes
 * away one source after another, from the option through the environment variable and the place
 * beside the program to the user's own folder. The other tests cover a link standing beside the
 * program and the names that make up the user's folder. Folders are laid out under a temporary
 * directory made afresh for each run.
 */
#include "common/datafolderresolver.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestDataFolderResolver : public QObject
{
    Q_OBJECT
private slots:
    void order_data();
    void order();
    void linkBesideFollowsPolicy_data();
    void linkBesideFollowsPolicy();
    void userFolderNamedByPolicy();
};

namespace {

constexpr char kVariable[] = "JORV_TEST_DATA_FOLDER";

} // namespace

void TestDataFolderResolver::order_data()
{
    // Folders are relative to the test's own folder; "-" means not given.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("besideWritable");
    QTest::addColumn<QString>("expected"); // "user" for the user's folder
    QTest::addColumn<bool>("takenOver");
    // The detour and the closing slash must be gone from the answer: given/../chosen/ comes back
    // as chosen.
    QTest::newRow("option first") << "given/../chosen/" << "env" << true << "chosen" << false;
    QTest::newRow("then the variable") << "-" << "env" << true << "env" << false;
    // This is the one row where the take-over callback is expected to run.
    QTest::newRow("then beside the program") << "-" << "-" << true << "program/data" << true;
    QTest::newRow("else the user's folder") << "-" << "-" << false << "user" << false;
}

void TestDataFolderResolver::order()
{
    QFETCH(QString, option);
    QFETCH(QString, environment);
    QFETCH(bool, besideWritable);
    QFETCH(QString, expected);
    QFETCH(bool, takenOver);
    testsupport::TempDataDir dir;
    const QString program = dir.subdir(QStringLiteral("program"));
    if (!besideWritable) {
        // A plain file where the folder would be: it can never be made.
        QFile blocker(program + QStringLiteral("/data"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // The variable must be set before resolve is called; encodeName gives the path in the bytes
    // the system uses for file names.
    if (environment != QLatin1String("-"))
        qputenv(kVariable, QFile::encodeName(dir.filePath(environment)));
    DataFolderPolicy policy;
    policy.environmentVariable = QString::fromLatin1(kVariable);
    policy.organizationName = QStringLiteral("Maker");
    policy.applicationName = QStringLiteral("Program");
    QStringList takeOvers;
    // The callback holds takeOvers by reference, so the list must live as long as the policy and
    // the resolver can call it.
    policy.takeOver = [&takeOvers](const QString &folder) { takeOvers.append(folder); };
    const DataFolderResolver resolver(policy);
    const QString got = resolver.resolve(option == QLatin1String("-") ? QString() : dir.filePath(option), program);
    // Cleared before the checks, because a failing QCOMPARE returns at once and would leave the
    // variable set for the next row.
    qunsetenv(kVariable);

    // The user's folder differs from machine to machine, so the resolver itself is asked for it.
    const QString want = expected == QLatin1String("user") ? resolver.userFolder() : dir.filePath(expected);
    QCOMPARE(got, DataFolderResolver::cleanAbsolute(want));
    QVERIFY(!got.endsWith(QLatin1Char('/')));
    QVERIFY(QFileInfo(got).isDir());
    // A take-over must be reported exactly once, with the same path that resolve returned.
    QCOMPARE(takeOvers, takenOver ? QStringList{got} : QStringList());
    // No file of this name may stay in the chosen folder.
    QVERIFY(!QFile::exists(got + QStringLiteral("/.write-test")));
}

void TestDataFolderResolver::linkBesideFollowsPolicy_data()
{
    QTest::addColumn<bool>("mayBeLink");
    QTest::newRow("link followed") << true;
    QTest::newRow("link refused") << false;
}

void TestDataFolderResolver::linkBesideFollowsPolicy()
{
    QFETCH(bool, mayBeLink);
    testsupport::TempDataDir dir;
    const QString program = dir.subdir(QStringLiteral("program"));
    QVERIFY(QFile::link(dir.subdir(QStringLiteral("elsewhere")), program + QStringLiteral("/data")));
    DataFolderPolicy policy;
    policy.besideMayBeLink = mayBeLink;
    policy.organizationName = QStringLiteral("Maker");
    policy.applicationName = QStringLiteral("Program");
    const DataFolderResolver resolver(policy);
    const QString got = resolver.resolve(QString(), program);
    const QString user = DataFolderResolver::cleanAbsolute(resolver.userFolder());
    // A followed link is returned under its own path, not that of its target. A refused one sends
    // the choice on to the user's folder.
    QCOMPARE(got, mayBeLink ? program + QStringLiteral("/data") : user);
    // Checked through the target, so it would also find a file written by way of the link.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("elsewhere/.write-test"))));
}

void TestDataFolderResolver::userFolderNamedByPolicy()
{
    testsupport::TempDataDir dir;
    // These names differ from the policy's, so the endings below show which pair was used.
    QCoreApplication::setOrganizationName(QStringLiteral("Own"));
    QCoreApplication::setApplicationName(QStringLiteral("Self"));
    DataFolderPolicy named;
    named.userLocation = QStandardPaths::AppLocalDataLocation;
    named.organizationName = QStringLiteral("Quennic");
    named.applicationName = QStringLiteral("JORV Editor");
    QVERIFY(DataFolderResolver(named).userFolder().endsWith(QStringLiteral("/Quennic/JORV Editor")));
    // The application's own names are put back, and used when none are given.
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Own"));
    QVERIFY(DataFolderResolver(DataFolderPolicy()).userFolder().endsWith(QStringLiteral("/Own/Self")));
}

QTEST_GUILESS_MAIN(TestDataFolderResolver)
#include "tst_datafolderresolver.moc"
