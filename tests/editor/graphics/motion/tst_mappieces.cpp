// Map pieces: the seeded city grid, the route styles, the vehicles and the pin.

#include "editor/graphics/motion/mappieces.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace editor;

// Checks the map drawing pieces by their geometry and by the pixels they leave. The grid test runs
// once for each of three seeds and works on plain numbers, while the other tests draw into a fresh
// transparent image and compare it with a second drawing, a blank image or one known pixel. Small
// helpers build those images, so a route check varies just the line style, the drawn fraction and
// the time.
class TestMapPieces : public QObject
{
    Q_OBJECT

private slots:
    void grid_data();
    void grid();
    void routeStyles();
    void vehicles();
    void pin();
};

namespace {

QImage blank(QSize size = QSize(200, 200))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

MapStyle styleOf(int line)
{
    // Slot 0 holds the opaque ground colour that the hollow-road check looks for again, slot 7 the
    // line style. A negative style wraps in the unsigned slot: -2 is stored as 4294967294.
    MapStyle s{};
    s[0] = 0xff102030u;
    s[7] = quint32(line);
    return s;
}

QImage route(int line, double fraction, double time = 0)
{
    QImage image = blank(QSize(300, 60));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The path runs level from x = 20 to x = 280, so pixel (150, 30) lies on its centre line,
    // halfway along.
    QPainterPath path(QPointF(20, 30));
    path.lineTo(280, 30);
    drawRoute(p, path, fraction, styleOf(line), Qt::red, 1, time);
    return image;
}

} // namespace

void TestMapPieces::grid_data()
{
    QTest::addColumn<int>("seed");
    for (int seed : {3, 4, 10})
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void TestMapPieces::grid()
{
    QFETCH(int, seed);
    const CityGrid g = cityGrid(seed);
    QCOMPARE(g.columns.first(), -200.0);
    QCOMPARE(g.rows.first(), -200.0);
    QVERIFY(g.columns.last() < 1800 && g.rows.last() < 1200);
    // With the first column at -200 and steps of at least 70, at most 29 columns fit below 1800.
    for (int i = 1; i < g.columns.size(); ++i) {
        const double step = g.columns.at(i) - g.columns.at(i - 1);
        QVERIFY(step >= 70 && step < 140);
    }
    for (int i = 1; i < g.rows.size(); ++i) {
        const double step = g.rows.at(i) - g.rows.at(i - 1);
        QVERIFY(step >= 60 && step < 120);
    }
    QCOMPARE(g.river.elementCount(), 25);
    QCOMPARE(g.river.elementAt(0).x, -300.0);
    // Element 24 is the last of the 25. The river starts 100 left of the first column and ends
    // beyond the last one.
    QCOMPARE(g.river.elementAt(24).x, 2100.0);
    // The tilt leaves this point where it is, so it is the centre the city turns about.
    QCOMPARE(g.tilt.map(QPointF(800, 500)), QPointF(800, 500));
    const CityGrid again = cityGrid(seed);
    QCOMPARE(again.columns, g.columns);
    QCOMPARE(again.rows, g.rows);
}

void TestMapPieces::routeStyles()
{
    QCOMPARE(route(3, 0), blank(QSize(300, 60)));
    QCOMPARE(route(0, 1), route(7, 1)); // both neon
    QCOMPARE(route(-2, 1), route(7, 1));
    // The road is hollow: its middle has the ground colour.
    QCOMPARE(QColor::fromRgba(route(2, 1).pixel(150, 30)), QColor(0x10, 0x20, 0x30));
    // Marching dashes move with time.
    QVERIFY(route(4, 1, 0) != route(4, 1, 0.25));
}

void TestMapPieces::vehicles()
{
    const auto draw = [](int kind, double angle, const QColor &colour) {
        QImage image = blank();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        drawVehicle(p, kind, QPointF(100, 100), angle, 60, colour, 0.5);
        // The painter is as it was.
        if (p.transform() != QTransform())
            return QImage();
        return image;
    };
    QCOMPARE(draw(1, 90, Qt::red), draw(1, 0, Qt::red)); // the walker stays upright
    // Kind 9 is drawn like kind 0.
    QCOMPARE(draw(0, 30, Qt::red), draw(9, 30, Qt::red));
    QCOMPARE(draw(6, 0, Qt::red), draw(6, 0, Qt::blue)); // the taxi is yellow whatever the colour
    // At angle 0 and size 60, x = 130 is half the size to the right of the centre at 100.
    QCOMPARE(QColor::fromRgba(draw(6, 0, Qt::red).pixel(130, 100)), QColor(255, 204, 0));
    QVERIFY(draw(3, 0, Qt::red) != blank());
}

void TestMapPieces::pin()
{
    QImage none = blank();
    {
        // The inner block ends the painter before the image is compared.
        QPainter p(&none);
        drawMapPin(p, QPointF(100, 150), 26, Qt::red, 0);
    }
    QCOMPARE(none, blank());
    QImage image = blank();
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        drawMapPin(p, QPointF(100, 150), 26, Qt::red, 1);
    }
    // The white dot sits 27.3 pixels above the tip.
    QCOMPARE(QColor::fromRgba(image.pixel(100, qRound(150 - 27.3))), QColor(Qt::white));
    QCOMPARE(QColor::fromRgba(image.pixel(100, 150 - 10)), QColor(Qt::red));
}

QTEST_MAIN(TestMapPieces)
#include "tst_mappieces.moc"
