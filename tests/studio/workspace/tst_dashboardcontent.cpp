// The broadcast dashboard: its tile grid, the tall and one-line tiles, state
// colours, and asking the studio only while shown.
#include "studio/workspace/dashboardcontent.h"

#include "studio/workspace/workspacestudio.h"
#include "tests/support/readwords.h"

#include <QTest>

// Checks DashboardContent through its static grid calculation, its grabbed pixels and the number
// of times it asks the studio for tiles. The studio's tiles function is a lambda over local
// variables, so a test changes the state or counts calls from outside. Activation makes the
// content fetch tiles, painting then uses the ones it holds, and the panel's size alone decides
// between tall tiles, one-line tiles and none.
class TestDashboardContent : public QObject
{
    Q_OBJECT
private slots:
    void grid_data();
    void grid();
    void paintsTiles();
    void asksOnlyWhileActive();
    void withoutTiles();
    void narrowTilesKeepTheirWords_data();
    void narrowTilesKeepTheirWords();
};

void TestDashboardContent::grid_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QSize>("tile");
    // The widths fit 5 pixels at each edge and gaps of 6: 1000 - 10 - 5 * 6 = 960, and 960 / 6 =
    // 160. Height is capped at 90, although three rows would have room for more.
    QTest::newRow("13 in 1000 x 600") << 13 << QSize(1000, 600) << 6 << 3 << QSize(160, 90);
    // Two columns give (400 - 10 - 6) / 2 = 192. Thirteen tiles then need seven rows, the last one
    // half filled.
    QTest::newRow("13 in 400 x 200") << 13 << QSize(400, 200) << 2 << 7 << QSize(192, 22);
    // One column remains even where the tile gets narrower than those of the other rows.
    QTest::newRow("narrow panel") << 5 << QSize(100, 600) << 1 << 5 << QSize(90, 90);
    // Columns never outnumber the tiles here: two tiles share the width, (1000 - 10 - 6) / 2 =
    // 492, instead of leaving places empty.
    QTest::newRow("fewer tiles than room") << 2 << QSize(1000, 300) << 2 << 1 << QSize(492, 90);
    // The grid gives a height even when it is too low for text; paintsTiles shows that such tiles
    // are then left out.
    QTest::newRow("too low") << 13 << QSize(1000, 60) << 6 << 3 << QSize(160, 13);
}

void TestDashboardContent::grid()
{
    QFETCH(int, count);
    QFETCH(QSize, panel);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QSize, tile);
    const DashboardContent::Grid g = DashboardContent::grid(count, panel);
    QCOMPARE(g.columns, columns);
    QCOMPARE(g.rows, rows);
    QCOMPARE(g.tile, tile);
}

namespace {

QList<WorkspaceStudio::Tile> tiles(int n, int state)
{
    QList<WorkspaceStudio::Tile> out;
    for (int i = 0; i < n; ++i)
        out.append({QStringLiteral("Label %1").arg(i), QStringLiteral("Value"), state});
    return out;
}

// grab() renders the widget without showing it. The resize comes first because the layout follows
// from the size.
QImage paint(DashboardContent &d, QSize size)
{
    d.resize(size);
    return d.grab().toImage();
}

} // namespace

void TestDashboardContent::paintsTiles()
{
    int state = 1;
    WorkspaceStudio studio;
    // The lambda reads state anew at each call, so the assignments below take effect at the next
    // fetch.
    studio.tiles = [&state] { return tiles(13, state); };
    DashboardContent d(&studio, nullptr);
    // With this attribute Qt does not clear the widget first, so the content has to paint each
    // pixel itself, the gaps included.
    QVERIFY(d.testAttribute(Qt::WA_OpaquePaintEvent));
    QCOMPARE(d.settings(), QJsonObject());
    QCOMPARE(d.title(), QStringLiteral("Broadcast dashboard"));
    d.setActive(true);
    QImage tall = paint(d, QSize(1000, 600));
    QCOMPARE(tall.pixelColor(2, 2), QColor(10, 13, 18));    // the background between tiles
    QCOMPARE(tall.pixelColor(6, 50), QColor(40, 190, 90));  // the good state's stripe
    QCOMPARE(tall.pixelColor(100, 30), QColor(20, 25, 34)); // the tile
    // Three rows of 90 with two gaps of 6 end at 5 + 270 + 12 = 287, so 300 lies below them.
    QCOMPARE(tall.pixelColor(6, 300), QColor(10, 13, 18));  // below the third row
    // A state past 3 paints like the alarm.
    state = 7;
    // Activating again fetches again at once; without it the grab would still show the earlier
    // state.
    d.setActive(true);
    QCOMPARE(paint(d, QSize(1000, 600)).pixelColor(6, 50), QColor(226, 55, 50));
    state = -2;
    d.setActive(true);
    QCOMPARE(paint(d, QSize(1000, 600)).pixelColor(6, 50), QColor(70, 80, 96));
    // One-line tiles of 22 pixels still paint; tiles of 13 pixels leave the background only.
    const QImage line = paint(d, QSize(400, 200));
    // The first tile spans y from 5 to 26 here, so 15 is in its stripe, still in the colour for a
    // state below zero.
    QCOMPARE(line.pixelColor(6, 15), QColor(70, 80, 96));
    const QImage low = paint(d, QSize(1000, 60));
    // y = 10 would be within the first tile, 13 pixels high from 5, so the background colour shows
    // that nothing was drawn there.
    QCOMPARE(low.pixelColor(6, 10), QColor(10, 13, 18));
    QCOMPARE(low.pixelColor(100, 10), QColor(10, 13, 18));
}

void TestDashboardContent::narrowTilesKeepTheirWords_data()
{
    QTest::addColumn<QSize>("size"); // of the panel, which holds the one tile
    QTest::addColumn<bool>("tall");
    // The narrowest tiles, tall and in one line.
    QTest::newRow("tall") << QSize(150 + 10, 90 + 10) << true;
    QTest::newRow("one line") << QSize(150 + 10, 30) << false;
}

void TestDashboardContent::narrowTilesKeepTheirWords()
{
    QFETCH(QSize, size);
    QFETCH(bool, tall);
    WorkspaceStudio studio;
    studio.tiles = [] {
        return QList<WorkspaceStudio::Tile>{{QStringLiteral("Remote"), QStringLiteral("1 connected"), 1}};
    };
    DashboardContent d(&studio, nullptr);
    d.setActive(true);
    const QImage picture = paint(d, size);
    // The value read back whole, not cut short.
    const QRect tile(5, 5, size.width() - 10, size.height() - 10);
    // Looks only where the value stands, so the label is not read along with it: the lower half of
    // a tall tile, right of the stripe, or the right two thirds of a one-line tile. For the
    // latter, 150 / 3 moves the left side from 5 to 55.
    const QRect value = tall ? tile.adjusted(10, tile.height() / 2, 0, 0) : tile.adjusted(tile.width() / 3, 0, 0, 0);
    QCOMPARE(testsupport::readLightWords(picture, value, 4), QStringLiteral("1 connected"));
}

void TestDashboardContent::asksOnlyWhileActive()
{
    int calls = 0;
    WorkspaceStudio studio;
    studio.tiles = [&calls] {
        ++calls;
        return tiles(2, 0);
    };
    DashboardContent d(&studio, nullptr);
    QCOMPARE(calls, 0);
    d.setActive(true);
    // The first fetch happens within setActive, before any event loop runs.
    QCOMPARE(calls, 1);
    QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 3000); // once a second
    d.setActive(false);
    const int stopped = calls;
    // Longer than the one-second period, so a timer left running would show up as another call.
    QTest::qWait(1300);
    QCOMPARE(calls, stopped);
    QCOMPARE(d.tiles().size(), 2); // the last tiles stay
}

void TestDashboardContent::withoutTiles()
{
    // The function is empty, and calling an empty std::function throws, so the content has to test
    // it first. The null studio below needs the same care.
    WorkspaceStudio studio; // offers no tiles
    DashboardContent d(&studio, nullptr);
    d.setActive(true);
    QVERIFY(d.tiles().isEmpty());
    const QImage image = paint(d, QSize(300, 200));
    QCOMPARE(image.pixelColor(150, 100), QColor(10, 13, 18));
    DashboardContent bare(nullptr, nullptr);
    bare.setActive(true);
    QVERIFY(bare.tiles().isEmpty());
}

QTEST_MAIN(TestDashboardContent)
#include "tst_dashboardcontent.moc"
