/*
 * Runs openStudioMarketplace() against small shell scripts that stand in for the programs and
 * checks which one of them really started. Each row says which scripts lie in a temporary folder;
 * the started script reports its name and arguments in ran.txt, which the test then compares. As
 * the report comes from another process, the test has to wait for it.
 */
#include "studio/app/marketplacestart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestMarketplaceStart : public QObject
{
    Q_OBJECT

private slots:
    void startsOneProgram_data();
    void startsOneProgram();
};

namespace {

// A program that writes its own name and arguments into ran.txt beside it;
// not executable, it exists but does not start.
void makeProgram(const QString &path, bool runnable)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho \"$(basename \"$0\") $*\" > \"$(dirname \"$0\")/ran.txt\"\n");
    f.close();
    f.setPermissions(runnable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                              : QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

void TestMarketplaceStart::startsOneProgram_data()
{
    QTest::addColumn<int>("marketplace"); // 0 missing, 1 present, 2 present but not startable
    QTest::addColumn<bool>("editor");
    QTest::addColumn<QString>("ran");
    // The marketplace is preferred whenever it starts; the editor with --marketplace is the
    // fallback.
    QTest::newRow("marketplace") << 1 << true << "JorvMarketplace --for live";
    QTest::newRow("marketplace without editor") << 1 << false << "JorvMarketplace --for live";
    QTest::newRow("editor instead") << 0 << true << "JorvEditor --marketplace";
    QTest::newRow("marketplace refuses") << 2 << true << "JorvEditor --marketplace";
    // A null text stands for "nothing starts", which turns the test to the failure message.
    QTest::newRow("neither") << 0 << false << QString();
}

void TestMarketplaceStart::startsOneProgram()
{
    QFETCH(int, marketplace);
    QFETCH(bool, editor);
    QFETCH(QString, ran);
    QTemporaryDir dir;
    // The space in the folder name makes a path that gets split on the way to the program fail
    // here.
    const QString folder = dir.filePath("JORV Editor");
    QVERIFY(QDir().mkpath(folder));
    if (marketplace > 0)
        makeProgram(folder + "/JorvMarketplace", marketplace == 1);
    if (editor)
        makeProgram(folder + "/JorvEditor", true);
    QString why;
    // The editor's path is passed even in rows where that file does not exist; the marketplace
    // lies in the same folder.
    const bool started = openStudioMarketplace(folder + "/JorvEditor", &why);
    QCOMPARE(started, !ran.isEmpty());
    if (ran.isEmpty()) {
        QCOMPARE(why, QString("JORV Editor was not found in %1. Reinstall JORV Tremola to add it.").arg(folder));
        return;
    }
    QVERIFY(why.isEmpty());
    QFile report(folder + "/ran.txt");
    // The shell creates ran.txt empty before echo fills it, so existence alone would let the test
    // read too early.
    QTRY_VERIFY_WITH_TIMEOUT(report.exists() && report.size() > 0, 5000);
    QVERIFY(report.open(QIODevice::ReadOnly));
    // trimmed() drops the newline that echo adds.
    QCOMPARE(QString::fromUtf8(report.readAll()).trimmed(), ran);
}

QTEST_GUILESS_MAIN(TestMarketplaceStart)
#include "tst_marketplacestart.moc"
