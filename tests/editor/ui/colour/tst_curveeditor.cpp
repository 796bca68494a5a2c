// The curve editor: clicks insert points on the curve, drags keep points
// 0.01 apart, removal and straightening, and the drawn path is the grade's
// own curve table.
#include "editor/ui/colour/curveeditor.h"

#include "editor/effects/gradestages.h"

#include <QTest>

using namespace editor;

namespace {

using Points = QList<QPointF>;

// One call of the change callback. mouse() fills it by position as {c, p, f}, so the field order
// has to match the callback's argument order.
struct Report
{
    int channel = -1;
    Points points;
    bool finished = false;
};

// One mouse step in curve coordinates: 'p' press, 'r' right press, 'm' move, 'u' release, 'd' double click.
struct Step
{
    char kind;
    QPointF at;
};

} // namespace

// Both types need this to travel through QVariant, which is how addColumn() and QFETCH carry the
// step lists.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(QList<Step>)

class TstCurveEditor : public QObject
{
    Q_OBJECT

private slots:
    void mouse_data();
    void mouse();
    void drawsTheGradeTable();
    void keepsItsListsWhileDragging();
    void refusesOutsideAndDisabled();
};

namespace {

// Points are mapped with toWidget() at the editor's current size, so resize must come first.
// Rounding to a whole pixel shifts a point by up to half a pixel, about 0.002 on a 224 px plot.
void run(CurveEditor &e, const Step &s)
{
    const QPoint at = e.toWidget(s.at).toPoint();
    switch (s.kind) {
    case 'p':
        QTest::mousePress(&e, Qt::LeftButton, {}, at);
        break;
    case 'r':
        QTest::mousePress(&e, Qt::RightButton, {}, at);
        break;
    case 'm': {
        // A move has no button of its own, so the held left button goes in the buttons argument.
        // sendEvent() delivers at once, so the reports are in before the next step runs.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), e.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&e, &move);
        break;
    }
    case 'u':
        QTest::mouseRelease(&e, Qt::LeftButton, {}, at);
        break;
    case 'd':
        QTest::mouseDClick(&e, Qt::LeftButton, {}, at);
        break;
    }
}

// The curve's own height at x, as the table gives it.
double onCurve(const Points &points, double x)
{
    // x must lie in 0..1 to stay inside the 256 entries: 0.6 reads entry 153, and the byte is
    // scaled back to 0..1.
    return curveTable(points)[std::lround(255 * x)] / 255.0;
}

// The tolerance of 0.006 absorbs the pixel rounding in run() yet is smaller than the 0.01 gap
// between points. Comparing sizes first keeps b[i] in range and lets an empty list match only
// another empty one.
bool near(const Points &a, const Points &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x() - b[i].x()) > 0.006 || std::abs(a[i].y() - b[i].y()) > 0.006)
            return false;
    return true;
}

} // namespace

// Values in a row follow the column order. In rows with 0 reports, the last two columns are only
// fillers, since mouse() returns before it reads them.
void TstCurveEditor::mouse_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<Points>("start");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("reports");
    QTest::addColumn<Points>("last");
    QTest::addColumn<bool>("finished");

    const Points s = {{0, 0}, {0.3, 0.5}, {1, 1}};
    // The click is at height 0.2, but the new point takes its height from the curve, so inserting
    // it leaves the click's own y unused.
    QTest::newRow("click between points lies on the curve")
        << 1 << s << QList<Step>{{'p', {0.6, 0.2}}} << 1 << Points{{0, 0}, {0.3, 0.5}, {0.6, onCurve(s, 0.6)}, {1, 1}}
        << false;
    const Points inner = {{0.2, 0.1}, {0.8, 0.9}};
    QTest::newRow("left of the first point adds nothing")
        << 0 << inner << QList<Step>{{'p', {0.05, 0.05}}} << 0 << Points{} << false;
    QTest::newRow("right of the last point adds nothing")
        << 0 << inner << QList<Step>{{'p', {0.95, 0.9}}} << 0 << Points{} << false;
    // Press, move and release each report once. Only x is held back, to 0.3 - 0.01 = 0.29, while y
    // follows the mouse to 0.1.
    QTest::newRow("first point stops before the second")
        << 2 << s << QList<Step>{{'p', {0, 0}}, {'m', {0.6, 0.1}}, {'u', {0.6, 0.1}}} << 3
        << Points{{0.29, 0.1}, {0.3, 0.5}, {1, 1}} << true;
    QTest::newRow("inner point stops before its neighbour")
        << 0 << s << QList<Step>{{'p', {0.3, 0.5}}, {'m', {1.0, 0.7}}} << 2 << Points{{0, 0}, {0.99, 0.7}, {1, 1}}
        << false;
    QTest::newRow("inner point stops after its neighbour")
        << 0 << Points{{0, 0}, {0.2, 0.3}, {0.5, 0.5}, {1, 1}} << QList<Step>{{'p', {0.5, 0.5}}, {'m', {0.1, 0.4}}} << 2
        << Points{{0, 0}, {0.2, 0.3}, {0.21, 0.4}, {1, 1}} << false;
    QTest::newRow("last point stops after the one before") << 0 << s << QList<Step>{{'p', {1, 1}}, {'m', {0.1, 0.8}}}
                                                           << 2 << Points{{0, 0}, {0.3, 0.5}, {0.31, 0.8}} << false;
    // The press alone completes the edit: one report, already finished, with no release step.
    QTest::newRow("right click removes an inner point")
        << 3 << Points{{0, 0}, {0.3, 0.5}, {0.6, 0.4}, {1, 1}} << QList<Step>{{'r', {0.3, 0.5}}} << 1
        << Points{{0, 0}, {0.6, 0.4}, {1, 1}} << true;
    QTest::newRow("right click keeps the first point")
        << 3 << s << QList<Step>{{'r', {0, 0}}} << 0 << Points{} << false;
    QTest::newRow("right click keeps the last point") << 3 << s << QList<Step>{{'r', {1, 1}}} << 0 << Points{} << false;
    QTest::newRow("an empty channel reports nothing on a right click")
        << 0 << Points{} << QList<Step>{{'r', {1, 1}}} << 0 << Points{} << false;
    QTest::newRow("an empty channel starts from the end points")
        << 1 << Points{} << QList<Step>{{'p', {0.5, 0.5}}} << 1 << Points{{0, 0}, {0.5, 0.5}, {1, 1}} << false;
    QTest::newRow("double click straightens") << 2 << s << QList<Step>{{'d', {0.5, 0.5}}} << 1 << Points{} << true;
    // Once the first point is back at (0, 0), only the two diagonal end points remain, and that is
    // reported as an empty list.
    QTest::newRow("end points back on the diagonal report no curve")
        << 0 << Points{{0, 0.2}, {1, 1}} << QList<Step>{{'p', {0, 0.2}}, {'m', {0, 0}}, {'u', {0, 0}}} << 3 << Points{}
        << true;
}

void TstCurveEditor::mouse()
{
    QFETCH(int, channel);
    QFETCH(Points, start);
    QFETCH(QList<Step>, steps);
    QFETCH(int, reports);
    QFETCH(Points, last);
    QFETCH(bool, finished);

    CurveEditor e;
    e.resize(300, 240);
    e.setMouseTracking(true);
    CurveEditor::Curves curves;
    curves[channel] = start;
    e.setCurves(curves);
    e.setChannel(channel);
    QList<Report> seen;
    // Set after the curves and the channel, so that only the steps can add to the list.
    e.setOnCurveChanged([&](int c, const Points &p, bool f) { seen.append({c, p, f}); });
    for (const Step &s : std::as_const(steps))
        run(e, s);

    QCOMPARE(seen.size(), reports);
    // Also keeps seen.last() below from being called on an empty list.
    if (reports == 0)
        return;
    // Only the last report of a gesture may be marked finished.
    for (int i = 0; i + 1 < seen.size(); ++i)
        QVERIFY(!seen[i].finished);
    QCOMPARE(seen.last().channel, channel);
    QVERIFY2(near(seen.last().points, last), qPrintable(QString::number(seen.last().points.size())));
    QCOMPARE(seen.last().finished, finished);
}

void TstCurveEditor::drawsTheGradeTable()
{
    CurveEditor e;
    e.resize(400, 240);
    CurveEditor::Curves curves;
    curves[2] = {{0, 0.1}, {0.25, 0.6}, {0.7, 0.55}, {1, 0.9}};
    e.setCurves(curves);
    const std::array<uint8_t, 256> table = curveTable(curves[2]);
    const QPainterPath path = e.curvePath(2);
    QCOMPARE(path.elementCount(), 256);
    const QRectF plot = e.plotRect();
    // The plot is a centred square with an 8 px margin: 240 - 2 * 8 = 224 high, and (400 - 224) /
    // 2 = 88 from the left.
    QCOMPARE(plot, QRectF(88, 8, 224, 224));
    for (int i = 0; i < 256; ++i) {
        const QPainterPath::Element el = path.elementAt(i);
        QCOMPARE(el.x, plot.left() + plot.width() * i / 255.0);
        // Widget y grows downwards, so heights are measured up from the bottom edge. Width serves
        // as height because the plot is square.
        QCOMPARE(el.y, plot.bottom() - plot.width() * table[i] / 255.0);
    }
}

void TstCurveEditor::keepsItsListsWhileDragging()
{
    CurveEditor e;
    e.resize(300, 240);
    const Points s = {{0, 0}, {0.5, 0.5}, {1, 1}};
    CurveEditor::Curves curves;
    curves[0] = s;
    e.setCurves(curves);
    run(e, {'p', {0.5, 0.5}});
    run(e, {'m', {0.5, 0.8}});
    // Passing empty lists in mid-drag must not replace the points being dragged; the same call
    // after the release does clear them.
    e.setCurves(CurveEditor::Curves{});
    QVERIFY(e.isDragging());
    QVERIFY(near(e.curves()[0], {{0, 0}, {0.5, 0.8}, {1, 1}}));
    run(e, {'u', {0.5, 0.8}});
    e.setCurves(CurveEditor::Curves{});
    QVERIFY(e.curves()[0].isEmpty());
}

void TstCurveEditor::refusesOutsideAndDisabled()
{
    CurveEditor e;
    e.resize(400, 240);
    int reports = 0;
    e.setOnCurveChanged([&](int, const Points &, bool) { ++reports; });
    const QRectF plot = e.plotRect();
    // 12 px left of the plot is too far out to report, so the count of 1 below comes from the
    // second press alone.
    QTest::mousePress(&e, Qt::LeftButton, {}, QPoint(int(plot.left()) - 12, 120));
    QTest::mousePress(&e, Qt::LeftButton, {}, QPoint(int(plot.left()) - 6, int(plot.bottom())));
    QCOMPARE(reports, 1); // within 8 px of the square: on the first point
    // Ends the drag before the editor is disabled; the counter is reset afterwards, so a report
    // from this release doesn't matter.
    QTest::mouseRelease(&e, Qt::LeftButton, {}, QPoint(int(plot.left()) - 6, int(plot.bottom())));
    e.setEnabled(false);
    reports = 0;
    // The same spot on an empty channel inserts a point when the editor is enabled, so only the
    // disabled state can keep the count at 0.
    QTest::mousePress(&e, Qt::LeftButton, {}, e.toWidget({0.5, 0.5}).toPoint());
    QCOMPARE(reports, 0);
}

// Creates the QApplication that widgets need before any test runs.
QTEST_MAIN(TstCurveEditor)
#include "tst_curveeditor.moc"
