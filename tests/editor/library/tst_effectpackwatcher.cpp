/*
 * Checks that a watcher over a folder of effect packs tells of packs put in or taken away from
 * outside, and that the shared store then lists what is there. Each test opens a store on a
 * temporary folder, lets the watcher create that folder, spies on packsChanged, changes the files
 * and then reads installed(). The watcher has to exist before a file is written there, because it
 * makes the folder.
 */
#include "editor/library/myeffects.h"
#include "editor/library/effectpack.h"
#include "editor/library/effectpackwatcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

namespace {

QByteArray pack(const QString &id)
{
    EffectPack p;
    p.id = id;
    p.name = id;
    p.video = true;
    return p.toBytes();
}

// Another process copies the file in.
void copyByAnotherProcess(const QString &from, const QString &to)
{
    QCOMPARE(QProcess::execute("cp", {from, to}), 0);
}

} // namespace

class TestEffectPackWatcher : public QObject
{
    Q_OBJECT
private slots:
    void listsCopiedPacksSoon();
    void watchesAgainWhenRemade();
};

void TestEffectPackWatcher::listsCopiedPacksSoon()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("data/effects");
    const std::shared_ptr<MyEffects> mine = MyEffects::at(folder);
    EffectPackWatcher watcher(mine);
    QVERIFY(QFileInfo(folder).isDir()); // made at start-up
    QSignalSpy changed(&watcher, &EffectPackWatcher::packsChanged);
    // Written outside the watched folder, so that the finished copy is what sets off the signal.
    QFile source(dir.filePath("source.jvpxf"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(pack("copied"));
    source.close();
    // The mixed capitals check that the extension is matched whatever its case.
    copyByAnotherProcess(source.fileName(), folder + "/Copied.JvPxF");
    // From the copy's end: starting the copying process takes long on a busy machine.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(changed.wait(1500));
    QVERIFY(clock.elapsed() < 1500);
    QCOMPARE(mine->installed().size(), qsizetype(1));
    QCOMPARE(mine->installed().first().id, QString("copied"));
    // Another file beside them is no change.
    changed.clear();
    QFile note(folder + "/note.txt");
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.close();
    QVERIFY(!changed.wait(600));
}

void TestEffectPackWatcher::watchesAgainWhenRemade()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("effects");
    const std::shared_ptr<MyEffects> mine = MyEffects::at(folder);
    EffectPackWatcher watcher(mine);
    QSignalSpy changed(&watcher, &EffectPackWatcher::packsChanged);
    QFile first(folder + "/a.jvpxf");
    QVERIFY(first.open(QIODevice::WriteOnly));
    first.write(pack("a"));
    first.close();
    QVERIFY(changed.wait(1500));
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(changed.wait(1500));
    QVERIFY(mine->installed().isEmpty());
    QVERIFY(QDir().mkpath(folder));
    // Lets the event loop run so that the watcher can take up the new folder before the pack
    // lands; the clear after it drops signals from the remaking.
    QTest::qWait(100);
    changed.clear();
    QFile second(dir.filePath("b.jvpxf"));
    QVERIFY(second.open(QIODevice::WriteOnly));
    second.write(pack("b"));
    second.close();
    copyByAnotherProcess(second.fileName(), folder + "/b.jvpxf");
    QVERIFY(changed.wait(1500));
    QCOMPARE(mine->installed().size(), qsizetype(1));
}

// No widgets are used, so an application object without a display is enough.
QTEST_GUILESS_MAIN(TestEffectPackWatcher)
#include "tst_effectpackwatcher.moc"
