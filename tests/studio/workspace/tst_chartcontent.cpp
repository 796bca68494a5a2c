// The data chart: settings, the values menu with its groups and the limit of
// eight, sampling while active, the line scale and grid labels, lines and bars.
#include "studio/workspace/chartcontent.h"
#include "studio/workspace/workspacestudio.h"

#include <QAction>
#include <QDateTime>
#include <QJsonArray>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

// Checks ChartContent without showing a window. A WorkspaceStudio is given a readings function,
// the chart pulls name-to-number maps through it, and the tests look at the settings, menu
// entries, stored samples or grabbed pixels that result. Samples enter either by setActive(true),
// which takes one at once, or by sampleAt with a time the test chooses, so no test waits for a
// timer. Small helpers turn menus and images into values that can be compared. Qt Test runs the
// slots in the order declared and calls settings once for each row of settings_data.
class TestChartContent : public QObject
{
    Q_OBJECT
private slots:
    void settings_data();
    void settings();
    void valuesMenu();
    void eighthSeriesLimit();
    void historyKeepsOneHour();
    void gridLabelsOfAConstant();
    void linesAtTheRightEdge();
    void barsNow();
};

namespace {

// The map sorts by name, so the chart meets Data, Poll, Sound and Studio whatever the order
// written here. The part before the dot forms the menu's groups: valuesMenu expects a separator
// wherever it changes.
QMap<QString, double> readings()
{
    return {{"Studio.Processor %", 12.5}, {"Studio.Memory MB", 800}, {"Sound.Mic dBFS", -20},
            {"Poll.Yes", 3},              {"Poll.No", 1},             {"Data.Score", 2}};
}

// Flattens a menu to one string per entry, so order, separators and check marks are compared in
// one go: a checked Poll.No becomes "[x] Poll.No" and a separator "-".
QStringList entries(QMenu &menu)
{
    QStringList out;
    for (QAction *a : menu.actions())
        out.append(a->isSeparator() ? QStringLiteral("-") : (a->isChecked() ? "[x] " : "") + a->text());
    return out;
}

// Matches the plain text of the action, without the "[x] " that entries() adds. Callers
// dereference the result, so the name must be one that the menu holds.
QAction *entry(QMenu &menu, const QString &text)
{
    for (QAction *a : menu.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Counts the columns from fromX up to, but not including, toX that hold the exact colour. Pixels
// blended at the edge of a smoothed line do not match.
int colouredColumns(const QImage &image, QColor colour, int fromX, int toX)
{
    int n = 0;
    for (int x = fromX; x < toX; ++x)
        for (int y = 26; y < image.height(); ++y) // below the legend
            if (image.pixelColor(x, y) == colour) {
                ++n;
                // One hit settles the column; going on would count a steep line several times in
                // the same column.
                break;
            }
    return n;
}

} // namespace

void TestChartContent::settings_data()
{
    QTest::addColumn<QJsonObject>("given");
    QTest::addColumn<QJsonObject>("saved");
    QTest::addColumn<QString>("title");
    QTest::newRow("defaults") << QJsonObject() << QJsonObject{{"series", QJsonArray()}, {"mode", "line"}, {"minutes", 5}}
                              << "Data chart";
    QTest::newRow("bars of two") << QJsonObject{{"series", QJsonArray{"Studio.Processor %", "Poll.Yes"}}, {"mode", "bars"}, {"minutes", 60}}
                                 << QJsonObject{{"series", QJsonArray{"Studio.Processor %", "Poll.Yes"}}, {"mode", "bars"}, {"minutes", 60}}
                                 << "Data chart: Studio.Processor %, Poll.Yes";
    // Neither value is accepted. The mode is matched with its case, so "Bars" falls back to
    // "line", and 30 becomes 1, not the 5 that stands for missing minutes.
    QTest::newRow("30 minutes and a capital B") << QJsonObject{{"mode", "Bars"}, {"minutes", 30}}
                                                << QJsonObject{{"series", QJsonArray()}, {"mode", "line"}, {"minutes", 1}}
                                                << "Data chart";
}

void TestChartContent::settings()
{
    QFETCH(QJsonObject, given);
    QFETCH(QJsonObject, saved);
    QFETCH(QString, title);
    // Settings and title must work with a null studio, since nothing is sampled here.
    ChartContent c(nullptr, given, nullptr);
    QCOMPARE(c.kind, 16);
    QCOMPARE(c.settings(), saved);
    QCOMPARE(c.title(), title);
}

void TestChartContent::valuesMenu()
{
    WorkspaceStudio studio;
    ChartContent none(&studio, {}, nullptr);
    QMenu empty;
    // This studio has no readings function yet, so the chart has to cope with an empty one and
    // offers a single disabled entry as a notice.
    none.fillValuesMenu(&empty);
    QCOMPARE(entries(empty), QStringList{"No live numbers yet"});
    QVERIFY(!empty.actions().first()->isEnabled());

    studio.readings = readings;
    ChartContent c(&studio, {{"series", QJsonArray{"Poll.No"}}}, nullptr);
    QMenu menu;
    c.fillValuesMenu(&menu);
    QCOMPARE(entries(menu), (QStringList{"Data.Score", "-", "[x] Poll.No", "Poll.Yes", "-", "Sound.Mic dBFS", "-",
                                         "Studio.Memory MB", "Studio.Processor %"}));
    QSignalSpy changed(&c, &WorkspaceContent::changed);
    // setChecked makes the action emit toggled, as a click would, and the chart follows. The
    // series go from Poll.No through both names to Studio.Processor % alone, with one changed
    // signal for each step.
    entry(menu, "Studio.Processor %")->setChecked(true);
    entry(menu, "Poll.No")->setChecked(false);
    QCOMPARE(c.series(), QStringList{"Studio.Processor %"});
    QCOMPARE(changed.size(), 2);
    QCOMPARE(c.title(), QStringLiteral("Data chart: Studio.Processor %"));
}

void TestChartContent::eighthSeriesLimit()
{
    WorkspaceStudio studio;
    studio.readings = [] {
        QMap<QString, double> m;
        for (int i = 0; i < 10; ++i)
            m.insert(QStringLiteral("Data.v%1").arg(i), i);
        return m;
    };
    ChartContent c(&studio, {}, nullptr);
    QMenu menu;
    c.fillValuesMenu(&menu);
    // The actions stand in name order, v0 to v9, so the first eight are taken and v8 and v9 are
    // refused.
    for (QAction *a : menu.actions())
        a->setChecked(true);
    QCOMPARE(c.series().size(), 8);
    QCOMPARE(c.series().last(), QStringLiteral("Data.v7"));
    // A second menu is filled from the series the chart really holds; the actions of the first
    // were all told to be checked and would prove less.
    QMenu again;
    c.fillValuesMenu(&again);
    QVERIFY(!entry(again, "Data.v8")->isChecked());
    QVERIFY(entry(again, "Data.v7")->isChecked());
}

void TestChartContent::historyKeepsOneHour()
{
    // The readings function holds a reference to this counter, so it is declared before the studio
    // and the charts and outlives them.
    int asked = 0;
    WorkspaceStudio studio;
    studio.readings = [&asked] {
        ++asked;
        return QMap<QString, double>{{"Data.a", 1}, {"Data.b", 2}};
    };
    ChartContent c(&studio, {{"series", QJsonArray{"Data.a"}}}, nullptr);
    QCOMPARE(asked, 0);
    c.setActive(true); // samples at once
    QCOMPARE(asked, 1);
    c.setActive(false);
    // A new chart, because c already holds a sample stamped by the real clock, which would not fit
    // the made-up times below.
    ChartContent timed(&studio, {{"series", QJsonArray{"Data.a"}}}, nullptr);
    const qint64 t0 = 1'000'000'000'000;
    // Steps of 100 s from 0 to 3700 give 38 samples. At the last one the limit lies at 3700 - 3600
    // = 100 s: the sample exactly on it stays, and only the one at 0 goes.
    for (int s = 0; s <= 3700; s += 100)
        timed.sampleAt(t0 + s * 1000LL);
    // Every reported name keeps samples, the chosen or not, for one hour.
    const QList<ChartContent::Sample> b = timed.history("Data.b");
    QVERIFY(!b.isEmpty());
    QCOMPARE(b.last().ms, t0 + 3700000);
    QVERIFY(b.first().ms >= t0 + 3700000 - 3600000);
    QCOMPARE(b.first().ms, t0 + 100000);
}

void TestChartContent::gridLabelsOfAConstant()
{
    WorkspaceStudio studio;
    studio.readings = [] { return QMap<QString, double>{{"Data.x", 42}}; };
    ChartContent c(&studio, {{"series", QJsonArray{"Data.x"}}}, nullptr);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    c.sampleAt(now - 2000);
    c.sampleAt(now - 1000);
    const auto [bottom, span] = c.lineScale(now);
    // A constant has no range of its own. The numbers fit 42 widened by 1 each way to 41 and 43,
    // then a margin of 8 % of that 2 at both ends: 41 - 0.16 = 40.84 and 2 + 0.32 = 2.32.
    QVERIFY(qAbs(bottom - 40.84) < 1e-9);
    QVERIFY(qAbs(span - 2.32) < 1e-9);
    // Labels depend on the default locale, and another one could write a decimal comma. The five
    // labels are 2.32 / 4 = 0.58 apart, and trailing zeros are dropped: 42, not 42.00.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(ChartContent::gridLabels(bottom, span), (QStringList{"40.84", "41.42", "42", "42.58", "43.16"}));
    // With no samples in the window the scale is 0 to 1 with its margins.
    ChartContent empty(&studio, {{"series", QJsonArray{"Data.x"}}}, nullptr);
    const auto [b0, s0] = empty.lineScale(now);
    QVERIFY(qAbs(b0 + 0.08) < 1e-9);
    QVERIFY(qAbs(s0 - 1.16) < 1e-9);
}

void TestChartContent::linesAtTheRightEdge()
{
    double value = 10;
    WorkspaceStudio studio;
    studio.readings = [&value] { return QMap<QString, double>{{"Data.x", value}}; };
    ChartContent c(&studio, {{"series", QJsonArray{"Data.x"}}, {"minutes", 60}}, nullptr);
    c.resize(660, 300);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Samples go in oldest first, with values falling from 20 to 10.
    for (int s = 10; s >= 0; --s) {
        value = 10 + s;
        c.sampleAt(now - s * 1000LL);
    }
    const QImage image = c.canvas()->grab().toImage();
    const QColor blue(80, 160, 255);
    // Ten seconds of an hour: the line lies at the plot's right edge only.
    QCOMPARE(colouredColumns(image, blue, 48, 500), 0);
    // Ten seconds are 1/360 of the hour, less than two pixels even if the plot took all 660, so
    // any count above zero is enough.
    QVERIFY(colouredColumns(image, blue, 600, 660) > 0);
    QCOMPARE(image.pixelColor(20, 150), QColor(10, 13, 18));
    // Without series the canvas asks for a choice.
    ChartContent none(&studio, {}, nullptr);
    none.resize(400, 200);
    QVERIFY(!none.canvas()->grab().toImage().isNull());
}

void TestChartContent::barsNow()
{
    WorkspaceStudio studio;
    studio.readings = [] { return QMap<QString, double>{{"Data.a", 10}, {"Data.b", 5}, {"Data.c", -3}}; };
    // Data.gone has no reading, as after a saved source has vanished, and the chart must still
    // paint the others.
    ChartContent c(&studio, {{"series", QJsonArray{"Data.a", "Data.b", "Data.c", "Data.gone"}}, {"mode", "bars"}}, nullptr);
    c.resize(400, 300);
    c.sampleAt(QDateTime::currentMSecsSinceEpoch());
    const QImage image = c.canvas()->grab().toImage();
    // Row height min(252 / 4 - 6, 36) = 36, bars 20 high from the row's top + 15.
    const int width = c.canvas()->width() - 16 - 70;
    // 26 is the top of the first row, 15 more reach its bar, and 5 more land inside the bar rather
    // than on its edge.
    const int firstBarY = 26 + 15 + 5; // below the first row's name
    QCOMPARE(image.pixelColor(8 + width - 2, firstBarY), QColor(80, 160, 255)); // the largest fills the width
    // Rows lie 36 + 6 = 42 pixels apart. The value 5 against the largest, 10, gives half the
    // width, and 3 pixels to either side of the middle leave room for rounding.
    QCOMPARE(image.pixelColor(8 + width / 2 - 3, firstBarY + 42), QColor(255, 140, 50)); // half of it
    QVERIFY(image.pixelColor(8 + width / 2 + 3, firstBarY + 42) != QColor(255, 140, 50));
    QVERIFY(image.pixelColor(12, firstBarY + 84) != QColor(80, 210, 120)); // a negative value has no length
}

QTEST_MAIN(TestChartContent)
#include "tst_chartcontent.moc"
