// The user's files of the walk-through's fixed names: moved aside at the
// start, put back over what the run left at the end.
#include "editor/selftest/walkfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace editor;

namespace {

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as a failure. The file is closed when f goes out of scope, so the bytes
    // are there for the caller.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray read(const QString &path)
{
    QFile f(path);
    // A missing file and an empty one both read as empty bytes, so a caller who must tell them
    // apart has to ask for existence as well.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstWalkFiles : public QObject
{
    Q_OBJECT
private slots:
    void userFilesComeBack_data();
    void userFilesComeBack();
    void namesOutsideTheFolderAreLeftAlone();
};

// The four rows cover each pairing of the two flags. An empty "after" also stands for "no file at
// the end", which is why no row uses an empty file.
void TstWalkFiles::userFilesComeBack_data()
{
    QTest::addColumn<bool>("userFile");
    QTest::addColumn<bool>("runWrites");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("the user's, the run writes its own") << true << true << QByteArray("user");
    QTest::newRow("the user's, the run writes none") << true << false << QByteArray("user");
    QTest::newRow("none of the user's, the run's stays") << false << true << QByteArray("run");
    QTest::newRow("neither") << false << false << QByteArray();
}

void TstWalkFiles::userFilesComeBack()
{
    QFETCH(bool, userFile);
    QFETCH(bool, runWrites);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("test pack.jvpxf"));
    if (userFile)
        QVERIFY(write(path, "user"));
    {
        // The inner block sets the lifetime: files are aside while kept lives and come back when
        // it is destroyed, so the checks on the result must stay below the closing brace. The
        // second name never exists here, and must not be reported as kept.
        WalkFiles kept(dir.path(), {QStringLiteral("test pack.jvpxf"), QStringLiteral("my design.jvbps")});
        QCOMPARE(kept.keptAside(), userFile ? QStringList{QStringLiteral("test pack.jvpxf")} : QStringList());
        // Holds in all four rows: the run starts with the name free, whether or not the user had a
        // file there.
        QVERIFY(!QFile::exists(path));
        if (runWrites)
            QVERIFY(write(path, "run"));
    }
    QCOMPARE(QFile::exists(path), !after.isEmpty());
    QCOMPARE(read(path), after);
    // Nothing of the set-aside folder is left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             after.isEmpty() ? QStringList() : QStringList{QStringLiteral("test pack.jvpxf")});
}

void TstWalkFiles::namesOutsideTheFolderAreLeftAlone()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("inner")));
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    QVERIFY(write(outside, "outside"));
    // Both names resolve to something real, a file beside the inner folder and the folder above
    // it, so they are refused for where they lead and not for being absent. The checks run while
    // kept is alive, when a wrongly moved file would still be gone.
    WalkFiles kept(dir.filePath(QStringLiteral("inner")), {QStringLiteral("../outside.txt"), QStringLiteral("..")});
    QCOMPARE(kept.keptAside(), QStringList());
    QCOMPARE(read(outside), QByteArray("outside"));
}

// No widget is used here, so the test needs no display.
QTEST_GUILESS_MAIN(TstWalkFiles)
#include "tst_walkfiles.moc"
