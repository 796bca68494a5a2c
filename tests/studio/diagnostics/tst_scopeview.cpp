// The picture scope: the waveform's columns and figures, the vectorscope's
// trace against its colour-bar targets.
#include "studio/diagnostics/scopeview.h"

#include <QTest>

namespace {

// One colour all over, so that a correct vectorscope trace is a single cell.
QImage filled(QSize size, QRgb color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The histogram cells that hold a trace.
QList<QPoint> traced(const QImage &scope)
{
    // Cells come row by row from the top, and a cell without a trace is fully transparent.
    QList<QPoint> cells;
    for (int y = 0; y < scope.height(); ++y)
        for (int x = 0; x < scope.width(); ++x)
            if (qAlpha(scope.pixel(x, y)) > 0)
                cells.append({x, y});
    return cells;
}

} // namespace

// The tests feed even pictures, whose place in each scope can be worked out by hand, and look for
// the cells with a trace. Some go through ScopeView, which keeps picture and figures between
// calls; others call the free image functions directly, where null pointers stand for figures that
// are not wanted.
class TestScopeView : public QObject
{
    Q_OBJECT
private slots:
    void greyAtTheCentre();
    void redOnItsTarget();
    void paradeWidths_data();
    void paradeWidths();
    void waveformFigures_data();
    void waveformFigures();
    void veryWidePicture();
};

// Grey has no colour difference, so both axes stay at their middle, 128. A null picture afterwards
// clears the scope image.
void TestScopeView::greyAtTheCentre()
{
    ScopeView scope(1);
    scope.setPicture(filled({640, 360}, qRgb(128, 128, 128)));
    QCOMPARE(traced(scope.scopeImage()), QList<QPoint>{QPoint(128, 128)});
    QCOMPARE(scope.saturationPercent(), 0.0);
    scope.setPicture({});
    QVERIFY(scope.scopeImage().isNull());
}

void TestScopeView::redOnItsTarget()
{
    const QImage red = filled({640, 360}, qRgb(191, 0, 0)); // 75 % red
    double saturation = 0;
    const QList<QPoint> cells = traced(vectorscopeImage(red, 1, &saturation));
    QCOMPARE(cells.size(), 1);
    // The "R" target of 75 % bars: Cb and Cr of (0.75, 0, 0) at 240 histogram pixels a unit.
    const double y = 0.2126 * 0.75, cb = (0 - y) / 1.8556, cr = (0.75 - y) / 1.5748;
    const double r = 191.0 / 255, yr = 0.2126 * r;
    // With 191 / 255 = 0.749 the sums are 107.4 across and 38.1 down, cut to cell (107, 38).
    QCOMPARE(cells[0], QPoint(int(240 * ((0 - yr) / 1.8556) + 128), int(128 - 240 * ((r - yr) / 1.5748))));
    // The exact target is (107.4, 38.0); the allowance of 1.5 covers the cut to whole cells and
    // 191 being not quite 75 %.
    QVERIFY(std::abs(cells[0].x() - (240 * cb + 128)) <= 1.5);
    QVERIFY(std::abs(cells[0].y() - (128 - 240 * cr)) <= 1.5);
    QVERIFY(saturation > 50);
    // Twice the distance from the centre puts red at 128 - 2 * 89.9, a row above the image. Such a
    // point is dropped, not held at the edge.
    QVERIFY(traced(vectorscopeImage(red, 2, nullptr)).isEmpty()); // outside the histogram at zoom 2
}

void TestScopeView::paradeWidths_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("luma 480") << 0 << 480 << 480;
    QTest::newRow("RGB parade 480") << 1 << 480 << 480;
    QTest::newRow("YCbCr parade 480") << 2 << 480 << 480;
    // A third of 30 would be 10 columns, under the least width of 16, so the image grows to 3 * 16
    // = 48.
    QTest::newRow("parade of 30 keeps 16 a part") << 1 << 30 << 48;
}

void TestScopeView::paradeWidths()
{
    QFETCH(int, mode);
    QFETCH(int, width);
    QFETCH(int, columns);
    const QImage wave = waveformImage(filled({1920, 1080}, qRgb(200, 100, 50)), mode, width, nullptr, nullptr, nullptr);
    QCOMPARE(wave.width(), columns);
    QCOMPARE(wave.height(), 256);
    // Level 0 is the bottom row, 255, so a level of 200 shows in row 55. The parts are of equal
    // width, and the blue of 50 starts the third.
    if (mode == 1) { // red in the first part at 200, green in the second at 100
        QVERIFY(qAlpha(wave.pixel(0, 255 - 200)) > 0);
        QVERIFY(qAlpha(wave.pixel(columns / 3, 255 - 100)) > 0);
        QVERIFY(qAlpha(wave.pixel(2 * columns / 3, 255 - 50)) > 0);
    }
}

void TestScopeView::waveformFigures_data()
{
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<double>("darkest");
    QTest::addColumn<double>("brightest");
    QTest::addColumn<double>("top");
    QTest::newRow("white") << qRgb(255, 255, 255) << 100.0 << 100.0 << 100.0;
    QTest::newRow("black") << qRgb(0, 0, 0) << 0.0 << 0.0 << 0.0;
}

void TestScopeView::waveformFigures()
{
    QFETCH(QRgb, color);
    QFETCH(double, darkest);
    QFETCH(double, brightest);
    QFETCH(double, top);
    ScopeView scope(0);
    scope.setPicture(filled({320, 180}, color));
    // The bound is absolute because QCOMPARE's closeness for doubles is relative and leaves almost
    // no room around 0.
    QVERIFY(std::abs(scope.darkestPercent() - darkest) < 1e-9);
    QVERIFY(std::abs(scope.brightestPercent() - brightest) < 1e-9);
    QCOMPARE(scope.topPercent(), top);
    scope.setPicture({});
    QCOMPARE(scope.topPercent(), top); // a null picture leaves the figures
}

void TestScopeView::veryWidePicture()
{
    // Shrunk to 480 columns in proportion, two rows would become 0.24 of a row. The picture must
    // still leave a trace in each column.
    const QImage wave = waveformImage(filled({4000, 2}, qRgb(10, 10, 10)), 0, 480, nullptr, nullptr, nullptr);
    QCOMPARE(traced(wave).size(), 480); // one row, one cell a column
    QCOMPARE(traced(vectorscopeImage(filled({4000, 2}, qRgb(10, 10, 10)), 1, nullptr)).size(), 1);
}

QTEST_MAIN(TestScopeView)
#include "tst_scopeview.moc"
