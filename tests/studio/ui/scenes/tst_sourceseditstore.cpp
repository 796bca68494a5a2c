// Source edits of the sources window: the engine has each step at once, the
// database the end of the burst in one write transaction.
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/scenes/sourceseditstore.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QtEndian>

#include <memory>

namespace {

// Counts the rows written to "sources" from now on.
void countSourceWrites(Database &db)
{
    // Call this after the set-up writes, as the count starts at zero here. A SQLite trigger fires
    // once per updated row, so two rows changed in one transaction count as 2; inserts and deletes
    // are not counted.
    QSqlQuery q(db.connection());
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE writes (n INTEGER)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO writes VALUES (0)")));
    QVERIFY(q.exec(
        QStringLiteral("CREATE TRIGGER counted AFTER UPDATE ON sources BEGIN UPDATE writes SET n = n + 1; END")));
}

// Gives -1 when the counter cannot be read, which no test can mistake for "no writes yet".
int sourceWrites(const Database &db)
{
    QSqlQuery q(db.connection());
    return q.exec(QStringLiteral("SELECT n FROM writes")) && q.next() ? q.value(0).toInt() : -1;
}

// SQLite's file change counter: one more for every write transaction.
quint32 changeCounter(const QString &file)
{
    // Reads the file header directly, past the open connection: four big-endian bytes at offset
    // 24. Gives 0 if the file cannot be opened or is too short.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(24))
        return 0;
    const QByteArray bytes = f.read(4);
    return bytes.size() == 4 ? qFromBigEndian<quint32>(bytes.constData()) : 0;
}

// Loads the scenes anew for each call, so it shows what the database holds and not what a window
// keeps in memory. It looks at the first scene only and gives an empty Source when there is no
// such layer; the index must not be negative.
Source stored(const Database &db, int index)
{
    const QList<Scene> scenes = db.loadScenes();
    return scenes.isEmpty() || index >= scenes.first().sources.size() ? Source() : scenes.first().sources[index];
}

} // namespace

class TestSourcesEditStore : public QObject
{
    Q_OBJECT
private slots:
    void burstStoredOnce_data();
    void burstStoredOnce();
    void laterDirectWriteKept();
    void oneTransaction();
};

void TestSourcesEditStore::burstStoredOnce_data()
{
    QTest::addColumn<int>("steps");
    // Steps go round this list by step % size. With 8 steps on {0, 1}, the odd steps edit layer 1
    // and the even ones layer 0, four each.
    QTest::addColumn<QList<int>>("layers"); // the layer each step edits
    QTest::newRow("one step") << 1 << QList<int>{0};
    QTest::newRow("slider drag, one layer") << 12 << QList<int>{0};
    QTest::newRow("digits on two layers") << 8 << QList<int>{0, 1};
}

void TestSourcesEditStore::burstStoredOnce()
{
    QFETCH(int, steps);
    QFETCH(QList<int>, layers);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 scene = db.addScene(QStringLiteral("S1"));
    for (int i = 0; i < 2; ++i) {
        Source s;
        s.kind = int(SourceKind::SolidColor);
        s.name = QStringLiteral("L%1").arg(i);
        s.rect = QRectF(0, 0, 0.5, 0.5);
        db.addSource(scene, s);
    }
    auto w = std::make_unique<MainWindow>(&db);
    QTRY_VERIFY(w->sceneState()->selectedScene() != nullptr);
    // A copy, so it remains the picture of the layers before the burst.
    const QList<Source> before = w->sceneState()->selectedScene()->sources;
    QCOMPARE(before.size(), 2);

    // Installed only once the window is up, so that writes made during its start are not counted.
    countSourceWrites(db);
    QList<Source> last = before;
    for (int step = 1; step <= steps; ++step) {
        const int layer = layers[step % layers.size()];
        // Each step builds on the layer's last state, as a real drag does. Step 12 puts the left
        // edge at 0.12.
        Source s = last[layer];
        s.rect.moveLeft(step / 100.0);
        s.text = QStringLiteral("step %1").arg(step);
        last[layer] = s;
        emit w->sourcesWindow()->sourceChanged(layer, s);
        // The engine draws the step now.
        QCOMPARE(w->engine()->previewCompositor.scene().sources[layer].rect, s.rect);
        // The database must still hold the position from before the burst, at each step.
        QCOMPARE(stored(db, layer).rect, before[layer].rect);
    }
    // Half the delay after the last step, the write must still be waiting.
    QTest::qWait(SourcesEditStore::kDelayMs / 2);
    QCOMPARE(sourceWrites(db), 0);
    // One write is expected for each layer touched, not for each step: 12 steps on one layer give
    // 1, 8 steps on two layers give 2.
    const int edited = int(QSet<int>(layers.begin(), layers.end()).size());
    QTRY_COMPARE_WITH_TIMEOUT(sourceWrites(db), edited, 5 * SourcesEditStore::kDelayMs);
    for (int layer = 0; layer < 2; ++layer) {
        QCOMPARE(stored(db, layer).rect, last[layer].rect);
        QCOMPARE(stored(db, layer).text, last[layer].text);
    }
    // Leaves time for a second, unwanted write of the same burst to show itself.
    QTest::qWait(2 * SourcesEditStore::kDelayMs);
    QCOMPARE(sourceWrites(db), edited);
}

void TestSourcesEditStore::laterDirectWriteKept()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    Source held;
    held.kind = int(SourceKind::Text);
    held.id = db.addSource(db.addScene(QStringLiteral("S1")), held);
    // The store is given ids and looks the source up through this callback, which answers null for
    // an id it does not know.
    SourcesEditStore store(&db, [&held](qint64 id) { return id == held.id ? &held : nullptr; });

    held.text = QStringLiteral("typed");
    store.edited(held.id);
    // Another part of the window writes the same layer before the burst ends.
    held.path = QStringLiteral("chosen.png");
    db.updateSource(held);
    QVERIFY(store.pending());
    // The flush has to write the layer as it is now. A copy taken at edited() would hold the typed
    // text but not the path, and would wipe "chosen.png" from the row.
    store.flush();
    QVERIFY(!store.pending());
    QCOMPARE(stored(db, 0).text, QStringLiteral("typed"));
    QCOMPARE(stored(db, 0).path, QStringLiteral("chosen.png"));
}

void TestSourcesEditStore::oneTransaction()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 scene = db.addScene(QStringLiteral("S1"));
    QList<Source> held(3);
    for (Source &s : held)
        s.id = db.addSource(scene, s);
    SourcesEditStore store(&db, [&held](qint64 id) -> const Source * {
        for (const Source &s : held)
            if (s.id == id)
                return &s;
        return nullptr;
    });
    // Read after the three layers are added, since those writes raise the counter too.
    const quint32 counter = changeCounter(db.filePath());
    for (int i = 0; i < held.size(); ++i) {
        held[i].name = QStringLiteral("edited %1").arg(i);
        store.edited(held[i].id);
    }
    QCOMPARE(changeCounter(db.filePath()), counter);
    QTRY_VERIFY_WITH_TIMEOUT(!store.pending(), 5 * SourcesEditStore::kDelayMs);
    // Three edited rows raise the counter by one only, so they were written in a single
    // transaction.
    QCOMPARE(changeCounter(db.filePath()), counter + 1);
    for (int i = 0; i < held.size(); ++i)
        QCOMPARE(stored(db, i).name, held[i].name);
}

QTEST_MAIN(TestSourcesEditStore)
#include "tst_sourceseditstore.moc"
