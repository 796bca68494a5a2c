// The graphics area on its own: its windows, a manual clock and counters in
// place of the overlay, the save and the quick keys.
#include "studio/ui/graphics/graphicsarea.h"

#include "studio/app/database.h"
#include "studio/graphics/cgwindow.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/engine/overlaybuilder.h"
#include "tests/support/tempdatadir.h"

#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The host's callbacks capture this, so an Area must stay where it was built. The area is declared
// after the key and all but a few plain records, and its callbacks only touch members of this
// struct.
struct Area
{
    testsupport::TempDataDir dir;
    Database db;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(5000);
    std::shared_ptr<StudioContext> context = std::make_shared<StudioContext>();
    QPushButton gfxKey;
    std::unique_ptr<GraphicsArea> area;
    int rebuilds = 0;
    // Counted apart from rebuilds, because a title that leaves asks for a second rebuild once its
    // leave is over.
    int laterRebuilds = 0;
    int saves = 0;
    QStringList tickers;

    Area()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        // The context and CgWindow share this one clock, so a single advance() moves time for
        // both.
        context->setClock(clock);
        GraphicsArea::Host host;
        host.rebuildOverlay = [this] { ++rebuilds; };
        host.rebuildOverlayLater = [this] { ++laterRebuilds; };
        host.requestSave = [this] { ++saves; };
        host.setTicker = [this](const Source &ticker) { tickers << ticker.text; };
        host.refreshQuickKeyLights = [] {};
        host.assignQuickKey = [](int, const QString &, const QString &) {};
        host.gfxKey = [this] { return &gfxKey; };
        area = std::make_unique<GraphicsArea>(GraphicsArea::Services{context, &db}, std::move(host));
        area->wireGraphicsWindows(new CgWindow(&db, nullptr, clock), new TitlesWindow, nullptr, new TickerWindow);
        area->wireGfx(new GfxWindow(&db));
    }
    // The windows are created without a parent and deleted here, while the area still exists to
    // hand out their pointers.
    ~Area()
    {
        delete area->cgWindow();
        delete area->titlesWindow();
        delete area->tickerWindow();
        delete area->gfxWindow();
    }
    // Filled afresh on each call, so the result follows the clock and the windows as they are at
    // that moment.
    OverlayInputs inputs()
    {
        OverlayInputs in;
        area->fillOverlayInputs(in);
        return in;
    }
};

} // namespace

class TestGraphicsArea : public QObject
{
    Q_OBJECT
private slots:
    void titleGoesOnAirLeavesAndIsStored();
    void gfxCommandsTakeAndLight();
};

void TestGraphicsArea::titleGoesOnAirLeavesAndIsStored()
{
    Area a;
    TitlesWindow *titles = a.area->titlesWindow();
    titles->setPerson(QStringLiteral("Anna Petrosyan"), QStringLiteral("Correspondent"));
    titles->setTitleOnAir(true);
    QVERIFY(a.rebuilds > 0);
    QVERIFY(a.saves > 0);
    QVERIFY(a.inputs().nameTitle && a.inputs().nameTitle->visible);

    QList<QPair<QString, QVariant>> values;
    // Appends only what has not been saved yet: one pair after the edit, none once saveTitles()
    // has stored it.
    a.area->appendStateValues(&values);
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.first().first, QStringLiteral("titles/main"));
    QVERIFY(values.first().second.toString().contains(QStringLiteral("Anna Petrosyan")));
    a.area->saveTitles();
    QVERIFY(a.db.setting(QStringLiteral("titles/main"), QString()).toString().contains("Anna Petrosyan"));
    values.clear();
    a.area->appendStateValues(&values);
    QVERIFY(values.isEmpty());

    // Taken off, the title stays while it plays its leave, then goes.
    titles->setTitleOnAir(false);
    const OverlayInputs leaving = a.inputs();
    QVERIFY(leaving.nameTitle && !leaving.nameTitle->visible);
    QVERIFY(a.laterRebuilds > 0);
    // Advancing by exactly kKeepMs is already enough for the title to drop out of the inputs.
    a.clock->advance(OverlayBuilder::kKeepMs);
    QVERIFY(!a.inputs().nameTitle);

    a.area->tickerWindow()->setText(QStringLiteral("Polls close at eight"));
    QCOMPARE(a.tickers.last(), QStringLiteral("Polls close at eight"));
}

void TestGraphicsArea::gfxCommandsTakeAndLight()
{
    Area a;
    QVERIFY(a.area->runGfxTestCommand(QStringLiteral("gfxtake=1205")));
    GfxWindow &gfx = *a.area->gfxWindow();
    QCOMPARE(gfx.onAirItem(gfxSectionOf(1205)).type, 1205);
    // The answer has three states: lit, dark, or no value when the id is not a GFX action.
    QCOMPARE(a.area->gfxActionLit(QStringLiteral("gfx:1205")), std::optional<bool>(true));
    // The negation tests for no value, not for false; a GFX action that is merely dark would fail
    // here.
    QVERIFY(!a.area->gfxActionLit(QStringLiteral("cg.off")));
    QVERIFY(a.gfxKey.styleSheet().contains(QStringLiteral("#c62828")));
    // The inputs keep one entry for each section, indexed by the section number and not by the
    // type.
    QVERIFY(a.inputs().gfx[size_t(gfxSectionOf(1205))]);

    QVERIFY(a.area->runGfxCommand(QStringLiteral("gfxAllOff")));
    QVERIFY(!gfx.anyOnAir());
    QVERIFY(a.gfxKey.styleSheet().isEmpty());
    QVERIFY(!a.area->runGfxCommand(QStringLiteral("gfxSpin")));
    // The quick action toggles, and after gfxAllOff nothing is on air, so this press takes the
    // item. An id of another kind returns false.
    QVERIFY(a.area->runGfxQuickAction(QStringLiteral("gfx:1205")));
    QVERIFY(gfx.anyOnAir());
    QVERIFY(!a.area->runGfxQuickAction(QStringLiteral("cg.off")));
}

QTEST_MAIN(TestGraphicsArea)
#include "tst_graphicsarea.moc"
