// The programme overlay on its own: a test database, an engine that never
// starts and a bare window in place of the studio.
#include "studio/ui/graphics/overlaysarea.h"

#include "tests/support/studioareaservices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// A test can seed db between construction and make(): settings and scenes put there first are what
// load() and loadTicker() find. The counters and the shown list record the calls the area makes
// back into its host.
struct Area : testsupport::StudioAreaServices
{
    QPushButton tickerKey;
    std::unique_ptr<OverlaysArea> area;
    int inputs = 0;
    int tables = 0;
    QStringList shown;

    void make()
    {
        OverlaysArea::Host host;
        host.addGraphics = [](OverlayInputs *) {};
        host.subtitlesPanel = [] { return nullptr; };
        host.playoutWindow = [] { return nullptr; };
        host.tickerWindow = [] { return nullptr; };
        host.tickerKey = [this] { return &tickerKey; };
        host.publishTables = [this] { ++tables; };
        host.refreshMonitorItems = [] {};
        host.refreshInputs = [this] { ++inputs; };
        host.openFile = [](const QString &, const QString &) { return QString(); };
        host.showStatus = [](const QString &, int) {};
        // Logs "stored" here and "shown" in showSettings, so a test can check the order of the two
        // calls as well as the calls themselves.
        host.storeClockFlags = [this](bool onAir, bool date) {
            db.setSetting(QStringLiteral("clock/onAir"), onAir);
            db.setSetting(QStringLiteral("clock/date"), date);
            shown << QStringLiteral("stored");
        };
        host.showSettings = [this] { shown << QStringLiteral("shown"); };
        // The window, context, database and engine belong to the base struct, so they are
        // destroyed after area, which holds pointers to them.
        area = std::make_unique<OverlaysArea>(OverlaysArea::Services{&window, &context, &db, &engine}, std::move(host));
        area->load(db);
        area->buildOverlays(nullptr, nullptr, nullptr);
        area->loadTicker();
        area->showOverlayList(-1);
        area->rebuildOverlay();
    }
};

// An image layer without a file. Its visible flag keeps the default, which the tests take to be
// on: "A", never touched, comes back checked.
Source image(const char *name)
{
    Source s;
    s.kind = int(SourceKind::Image);
    s.name = QString::fromLatin1(name);
    s.rect = QRectF(0.1, 0.1, 0.2, 0.2);
    return s;
}

} // namespace

class TestOverlaysArea : public QObject
{
    Q_OBJECT
private slots:
    void sourcesListedStoredAndOnAir();
    void olderSceneTickerBecomesTheMainTicker();
    void clockFlagsStoredThenShown();
    void rowKeysGreyWithoutARow();
};

// Edit, delete and the moves act on the current row: greyed with none, and a
// move greyed at the end it would go past.
void TestOverlaysArea::rowKeysGreyWithoutARow()
{
    Area a;
    a.make();
    QWidget *dialog = a.area->overlayList()->window();
    // The keys are looked up by object name in the top-level window around the list; an unknown
    // name gives null.
    auto key = [dialog](const char *name) { return dialog->findChild<QPushButton *>(QLatin1String(name)); };
    // One digit for each key in the order edit, delete, up, down: "1101" means that only "up" is
    // greyed.
    auto enabled = [&] {
        QString out;
        for (const char *name : {"overlayEdit", "overlayDelete", "overlayUp", "overlayDown"})
            out += key(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    };
    QCOMPARE(enabled(), QStringLiteral("0000"));
    // Filling the list makes no row current, so the keys stay greyed until one is chosen.
    a.area->setOverlaySources({image("A"), image("B")});
    QCOMPARE(enabled(), QStringLiteral("0000"));
    a.area->overlayList()->setCurrentRow(0); // B, on top
    QCOMPARE(enabled(), QStringLiteral("1101"));
    // The moved source stays the current row, so the keys change with its new place: at the bottom
    // "down" is greyed instead of "up".
    key("overlayDown")->click();
    QCOMPARE(a.area->overlayList()->currentItem()->text(), QStringLiteral("B"));
    QCOMPARE(a.area->overlayList()->currentRow(), 1);
    QCOMPARE(enabled(), QStringLiteral("1110"));
    // Deleting B leaves A in the list but no current row, so a second click cannot delete A by
    // accident.
    key("overlayDelete")->click();
    QCOMPARE(a.area->overlaySources().size(), 1);
    QCOMPARE(enabled(), QStringLiteral("0000"));
}

void TestOverlaysArea::sourcesListedStoredAndOnAir()
{
    Area a;
    a.make();
    a.area->setOverlaySources({image("A"), image("B")});
    QListWidget *list = a.area->overlayList();
    QCOMPARE(list->item(0)->text(), QStringLiteral("B")); // topmost first
    // The list runs opposite to the sources: row 0 is source 1, so unticking the top row hides B.
    list->item(0)->setCheckState(Qt::Unchecked);
    QVERIFY(!a.area->overlaySources()[1].visible);
    // The overlay sources, then the main ticker; the engine draws the same.
    QCOMPARE(a.area->overlayScene().sources.size(), 3);
    QCOMPARE(a.area->overlayScene().sources[2].kind, int(SourceKind::Ticker));
    QCOMPARE(a.engine.overlayCompositor.scene().sources.size(), 3);
    // The count starts with make(), so it takes in calls made while the area was built.
    QCOMPARE(a.inputs, 2);

    // Another area on the same database finds them, hidden as they were.
    Area b;
    // The stored list must be copied before make(), since that is when the area reads it.
    b.db.setSetting(QStringLiteral("overlay/sources"), a.db.setting(QStringLiteral("overlay/sources")));
    b.make();
    QCOMPARE(b.area->overlaySources().size(), 2);
    QCOMPARE(b.area->overlayList()->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(b.area->overlayList()->item(1)->checkState(), Qt::Checked);
}

void TestOverlaysArea::olderSceneTickerBecomesTheMainTicker()
{
    Area a;
    const qint64 scene = a.db.addScene(QStringLiteral("News"));
    Source old;
    old.kind = int(SourceKind::Ticker);
    old.text = QStringLiteral("Polls close at eight");
    old.rect = QRectF(0, 0.9, 1, 0.08);
    a.db.addSource(scene, old);
    a.make();
    // The id -1 marks the main ticker, which is no longer a source of a scene.
    QCOMPARE(a.area->ticker().id, qint64(-1));
    QCOMPARE(a.area->ticker().text, QStringLiteral("Polls close at eight"));
    // The old ticker source is taken out of its scene, but the scene itself stays.
    QVERIFY(a.db.loadScenes().first().sources.isEmpty());
    QVERIFY(a.tickerKey.styleSheet().isEmpty());

    Source on = a.area->ticker();
    on.visible = true;
    a.area->setTicker(on);
    QVERIFY(a.tickerKey.styleSheet().contains(QStringLiteral("#c62828")));
    // With no overlay sources the ticker is the first layer; in the test with two it is the third.
    QVERIFY(a.area->overlayScene().sources.first().visible);
    QVERIFY(a.tables > 0); // the band moved the lower line
    const QJsonObject stored =
        QJsonDocument::fromJson(a.db.setting(QStringLiteral("ticker/main")).toString().toUtf8()).object();
    QCOMPARE(stored.value(QLatin1String("visible")).toBool(), true);
}

void TestOverlaysArea::clockFlagsStoredThenShown()
{
    Area a;
    a.make();
    a.area->setClockFlags(true, true);
    QCOMPARE(a.shown, (QStringList{QStringLiteral("stored"), QStringLiteral("shown")}));
    // The clock comes last in the scene, after the ticker.
    QCOMPARE(a.area->overlayScene().sources.last().kind, int(SourceKind::Clock));
    QCOMPARE(a.area->overlayScene().sources.last().text, QStringLiteral("dd.MM  HH:mm"));
    // The date flag alone draws nothing: with the clock off air no clock layer is left.
    a.area->setClockFlags(false, true);
    for (const Source &layer : a.area->overlayScene().sources)
        QVERIFY(layer.kind != int(SourceKind::Clock));
}

QTEST_MAIN(TestOverlaysArea)
#include "tst_overlaysarea.moc"
