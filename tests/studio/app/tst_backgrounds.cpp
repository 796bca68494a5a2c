/*
 * Checks how background videos are copied out, recognised as built-in and listed. Each test points
 * a new StudioContext at a backgrounds folder inside its own temporary directory, so nothing
 * carries over between tests. Asking for a built-in by name is what puts its file there, and the
 * later checks work on that copy.
 */
#include "studio/app/backgrounds.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestBackgrounds : public QObject
{
    Q_OBJECT
private slots:
    void builtinCopiedOut();
    void builtinCheck_data();
    void builtinCheck();
    void namesList();
};

void TestBackgrounds::builtinCopiedOut()
{
    testsupport::TempDataDir dir;
    StudioContext context;
    // The folder does not exist yet, so backgroundVideoPath has to create it as well as the file.
    context.setBackgroundsFolder(dir.filePath("backgrounds"));
    const QStringList names = builtinBackgroundNames();
    QVERIFY(!names.isEmpty());
    const QString path = backgroundVideoPath(context, names.first());
    QCOMPARE(path, dir.filePath("backgrounds/" + names.first()));
    QVERIFY(QFileInfo(path).size() > 1000);
    QVERIFY(QFileInfo(path).isWritable());
    QVERIFY(backgroundVideoPath(context, "none.mp4").isEmpty());
    // Joined to the folder without a check, this name would point one level above it.
    QVERIFY(backgroundVideoPath(context, "../" + names.first()).isEmpty());
    QVERIFY(backgroundVideoPath(context, QString()).isEmpty());
}

void TestBackgrounds::builtinCheck_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("builtin");
    QTest::newRow("built-in in folder") << "backgrounds/Blue_Studio.mp4" << true;
    QTest::newRow("own video in folder") << "backgrounds/mine.mp4" << false;
    QTest::newRow("built-in name elsewhere") << "elsewhere/Blue_Studio.mp4" << false;
    // Begins with the right folder but resolves to elsewhere/Blue_Studio.mp4, so comparing only
    // the start of the path would wrongly give true.
    QTest::newRow("climbing path") << "backgrounds/../elsewhere/Blue_Studio.mp4" << false;
}

void TestBackgrounds::builtinCheck()
{
    QFETCH(QString, relative);
    QFETCH(bool, builtin);
    testsupport::TempDataDir dir;
    StudioContext context;
    context.setBackgroundsFolder(dir.filePath("backgrounds"));
    QVERIFY(builtinBackgroundNames().contains("Blue_Studio.mp4"));
    // Called only for its side effect: it puts the file in place that is copied to elsewhere
    // below.
    backgroundVideoPath(context, "Blue_Studio.mp4");
    QDir().mkpath(dir.filePath("elsewhere"));
    QFile::copy(dir.filePath("backgrounds/Blue_Studio.mp4"), dir.filePath("elsewhere/Blue_Studio.mp4"));
    QFile mine(dir.filePath("backgrounds/mine.mp4"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.close();
    QCOMPARE(isBuiltinBackground(context, dir.filePath(relative)), builtin);
}

void TestBackgrounds::namesList()
{
    testsupport::TempDataDir dir;
    StudioContext context;
    context.setBackgroundsFolder(dir.filePath("backgrounds"));
    QDir().mkpath(dir.filePath("backgrounds"));
    QFile own(dir.filePath("backgrounds/A_own_clip.mov"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.close();
    QFile text(dir.filePath("backgrounds/readme.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.close();
    const auto list = backgroundVideoNames(context);
    const int builtin = builtinBackgroundNames().size();
    // The extra one is the .mov; readme.txt is not counted.
    QCOMPARE(list.size(), builtin + 1);
    QCOMPARE(list.first().first, QString("Blue Studio"));
    // By alphabet "A own clip" would come before "Blue Studio"; being last shows that own files
    // follow the built-ins.
    QCOMPARE(list.last().first, QString("A own clip"));
}

QTEST_GUILESS_MAIN(TestBackgrounds)
#include "tst_backgrounds.moc"
