/*
 * Draws the map layout of a weather board into images of 1280 × 720 and judges it by comparing
 * pixels. initTestCase() seals a square test map into a pack and lists its folder, after which
 * boards can name that map and its cities. The tests then mostly render two boards that differ in
 * one respect at the same time, so that the rest of the picture cancels out. Where a position
 * matters, mapped() repeats the layout's own arithmetic to find the pixel of a place, and
 * changed() gives the bounds of what differs around it.
 */
#include "studio/graphics/weatherboard.h"
#include "studio/graphics/weathermap.h"
#include "studio/graphics/weatherpainters.h"

#include "common/effectpackcontainer.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr int kW = 1280;
constexpr int kH = 720;

QJsonObject place(const QString &en, double lat, double lon)
{
    return QJsonObject{{QStringLiteral("en"), en}, {QStringLiteral("lat"), lat}, {QStringLiteral("lon"), lon}};
}

QImage render(const WeatherBoard &board, qint64 t)
{
    QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    board.paint(p, QRectF(0, 0, kW, kH), t, -1);
    return image;
}

// A city name that the map does not know is put on the board all the same; dropping it is left to
// the drawing.
WeatherBoard boardOf(const QString &map, const QStringList &names)
{
    WeatherBoard b;
    b.layout = int(WeatherLayout::Map);
    b.map = map;
    b.date = QStringLiteral("Friday");
    for (const QString &n : names)
        b.cities.append(WeatherBoard::newCity(n));
    return b;
}

// Where the layout puts a projected point of a map.
QPointF mapped(const WeatherMap &map, double lat, double lon)
{
    // The map is scaled to fit this area and centred in it. The square test map is 10 units high
    // and 10 · cos 5° = 9.96 wide, so the height decides: s = 568.8 / 10 = 56.88 pixels a unit.
    // Spot, in the middle of the box, lands in the middle of the area, at (441.6, 406.8).
    const QRectF A(kW * 0.035, kH * 0.17, kW * 0.62, kH * 0.79);
    const QRectF B = map.projectedBounds();
    const double s = std::min(A.height() / B.height(), A.width() / B.width());
    const QPointF p = map.project(lat, lon);
    return QPointF(p.x() * s + A.center().x() - B.center().x() * s, p.y() * s + A.center().y() - B.center().y() * s);
}

// The pixels where two pictures differ, away from a marker at P.
QRect changed(const QImage &a, const QImage &b, const QPointF &P)
{
    // Stays a null rectangle if nothing differs. The circle left out has a radius of 21.6 pixels,
    // while a label starts about 10 pixels from P. Since the label is 50 pixels high, its edge
    // still shows above and below the circle, so the bounds reach it.
    QRect box;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && QLineF(P, QPointF(x, y)).length() > kH * 0.03)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TestWeatherMapLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void labelsComeInTurn();
    void unknownCitiesSkipped();
    void placement_data();
    void placement();
    void labelWidth();
    void unknownMap();
    void overPicture();
    void countryMapShowsItsLakes_data();
    void countryMapShowsItsLakes();

private:
    // Has to outlive initTestCase(), as the tests look the map up from the pack kept here.
    QTemporaryDir m_dir;
    QString m_long; // a name whose label fits left of the eastern edge, not right of it
};

void TestWeatherMapLayout::initTestCase()
{
    // weatherFont() needs a painter, and a single pixel is enough to have one.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&probe);
    // The label's height is 0.07 of the picture's, 50.4 pixels, and its font size 0.3 of that,
    // 15.12. The same 15.12 is added to the text's width as the label's padding.
    const QFontMetricsF names(weatherFont(painter, kH * 0.07 * 0.3, true));
    // The city of this name sits at x = 725. A label of 620 pixels on its right would end near
    // 1355, past the picture's 1280, while on its left it starts near 95.
    while (names.horizontalAdvance(m_long) + kH * 0.07 * 0.3 < 620)
        m_long += QLatin1Char('W');
    // Around Spot, 60 px east and 45 px north or south of it.
    const double east = 5 + 60 / (56.88 * std::cos(5 * M_PI / 180)), north = 45 / 56.88;
    const QJsonObject doc{{"id", "square"},
                          {"names", QJsonObject{{"en", "Square"}}},
                          {"box", QJsonArray{0.0, 0.0, 10.0, 10.0}},
                          {"focus", QJsonArray{QJsonArray{QJsonArray{2, 2}, QJsonArray{8, 2}, QJsonArray{8, 8}}}},
                          {"cities",
                           QJsonArray{place("Spot", 5, 5), place(m_long, 5, 10), place("North", 9, 3),
                                      place("South", 1, 7), place("Northeast", 5 + north, east),
                                      place("Southeast", 5 - north, east)}}};
    QFile f(m_dir.filePath("square.jvpmap"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(sealPack(QJsonObject{{"format", "jorv-map-pack"}, {"version", 1}, {"map", doc}}));
    f.close();
    // The listing makes the map known to byName(), which the boards depend on.
    QVERIFY(WeatherMap::available({m_dir.path()}).contains("square"));
}

// Each picture must equal that of a board holding just the cities shown by then, and differ from
// one with a city fewer. At 200 ms, for example, Spot and North are there and South leaves no
// trace yet.
void TestWeatherMapLayout::labelsComeInTurn()
{
    const QStringList names{"Spot", "North", "South"};
    // Each row: time, how many labels are drawn by then.
    for (const auto &[t, shown] : {std::pair{0, 0}, std::pair{140, 1}, std::pair{200, 2}, std::pair{310, 3}}) {
        const QImage picture = render(boardOf("square", names), t);
        QCOMPARE(picture == render(boardOf("square", names.mid(0, shown)), t), true);
        if (shown > 0)
            QVERIFY(picture != render(boardOf("square", names.mid(0, shown - 1)), t));
    }
}

// An unknown city must not use up a turn either. At 200 ms two labels are out, so North would
// still be absent if Atlantis counted as the second.
void TestWeatherMapLayout::unknownCitiesSkipped()
{
    for (qint64 t : {0, 100, 200, 350, 700})
        QCOMPARE(render(boardOf("square", {"Spot", "Atlantis", "North"}), t),
                 render(boardOf("square", {"Spot", "North"}), t));
}

// Sides are tried in the order right, left, above, below. Spot's label covers x 452 to 561 and y
// 382 to 432. Northeast lies at (502, 362), so its label would span y 337 to 387 and meet Spot's
// on either side, but above it ends at 352. Southeast, at (502, 452), meets it above as well, from
// 391 to 442, and goes below. Using m_long here works because Qt Test runs initTestCase() before
// any data function.
void TestWeatherMapLayout::placement_data()
{
    QTest::addColumn<QStringList>("cities"); // where the last one's label goes
    QTest::addColumn<QString>("side");
    QTest::newRow("right") << QStringList{"Spot"} << "right";
    QTest::newRow("left when the right is taken") << QStringList{"Spot", "Spot"} << "left";
    QTest::newRow("above when both sides are taken") << QStringList{"Spot", "Northeast"} << "above";
    QTest::newRow("below when above is taken too") << QStringList{"Spot", "Southeast"} << "below";
    QTest::newRow("no room: right") << QStringList{"Spot", "Spot", "Spot"} << "right";
    QTest::newRow("left at the edge") << QStringList{m_long} << "left";
}

void TestWeatherMapLayout::placement()
{
    QFETCH(QStringList, cities);
    QFETCH(QString, side);
    const QString city = cities.last();
    const auto map = WeatherMap::byName("square");
    const WeatherMap::City &at =
        *std::find_if(map->cities.begin(), map->cities.end(), [&](const auto &c) { return c.nameEn == city; });
    const QPointF P = mapped(*map, at.latitude, at.longitude);
    // Both boards are drawn at 5000 ms, when the labels have come in, and differ in the last city
    // alone.
    const QRect box = changed(render(boardOf("square", cities), 5000),
                              render(boardOf("square", cities.mid(0, cities.size() - 1)), 5000), P);
    QVERIFY(!box.isEmpty());
    // The gap between place and label is 2 · r, about 10 pixels. The 2 or 3 pixels of slack below
    // allow for soft edges and rounding.
    const double r = kH * 0.007, D = kH * 0.07;
    const QPointF c = box.center();
    if (side == "right")
        QVERIFY2(box.left() >= P.x() + 2 * r - 2 && std::abs(c.y() - P.y()) < 3,
                 qPrintable(QString::number(box.left())));
    else if (side == "left")
        QVERIFY(box.right() <= P.x() - 2 * r + 2 && std::abs(c.y() - P.y()) < 3);
    else if (side == "above")
        QVERIFY(box.bottom() <= P.y() - 2 * r + 2 && std::abs(c.x() - P.x()) < 3 && box.top() >= P.y() - 2 * r - D - 2);
    else
        QVERIFY(box.top() >= P.y() + 2 * r - 2 && std::abs(c.x() - P.x()) < 3);
}

// A short name gets the least width, 50.4 · 2.164 = 109 pixels; a long one widens the label to its
// text and padding.
void TestWeatherMapLayout::labelWidth()
{
    const auto map = WeatherMap::byName("square");
    const QPointF P = mapped(*map, 5, 5);
    const double D = kH * 0.07;
    const QRect shortName = changed(render(boardOf("square", {"Spot"}), 5000), render(boardOf("square", {}), 5000), P);
    QVERIFY2(std::abs(shortName.width() - D * 2.164) <= 2, qPrintable(QString::number(shortName.width())));
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&probe);
    const double wide = QFontMetricsF(weatherFont(p, D * 0.3, true)).horizontalAdvance(m_long) + D * 0.3;
    const QPointF edge = mapped(*map, 5, 10);
    const QRect longName =
        changed(render(boardOf("square", {m_long}), 5000), render(boardOf("square", {}), 5000), edge);
    QVERIFY2(std::abs(longName.width() - wide) <= 2, qPrintable(QString::number(longName.width())));
}

void TestWeatherMapLayout::unknownMap()
{
    const QImage none = render(boardOf("nowhere", {"Spot", "Yerevan"}), 5000);
    QCOMPARE(none, render(boardOf("nowhere", {}), 5000));
    const QImage known = render(boardOf("square", {}), 5000);
    // The middle of the map's area, (441, 406), and a point on the line between map and panel, x =
    // 889.
    const QPoint inMap(int(kW * 0.035 + kW * 0.31), int(kH * 0.17 + kH * 0.395));
    const int divider = int(kW * 0.035 + kW * 0.62 + kW * 0.04);
    QVERIFY(none.pixel(inMap) != known.pixel(inMap));
    QVERIFY(none.pixel(divider, kH / 2) != known.pixel(divider, kH / 2));
    // Ground only there: the diagonal sky gradient's colours.
    const QColor ground = none.pixelColor(inMap);
    QVERIFY(ground.blue() > ground.green() && ground.green() > ground.red());
    QVERIFY(none.pixel(kW / 2, kH - 2) != qRgb(0, 0, 0));
}

void TestWeatherMapLayout::overPicture()
{
    WeatherBoard b = boardOf("square", {});
    b.background = int(WeatherBackground::OverPicture);
    const QImage picture = render(b, 0);
    QCOMPARE(picture.pixel(kW - 3, kH - 3), qRgb(0, 0, 0));                // no ground
    // The point (64, 144) lies in the map's area but left of the square map, which begins near x =
    // 158.
    QCOMPARE(picture.pixel(int(kW * 0.05), int(kH * 0.2)), qRgb(0, 0, 0)); // no graticule outside the land
}

void TestWeatherMapLayout::countryMapShowsItsLakes_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<bool>("water");
    QTest::newRow("Lake Sevan, the middle of its big basin") << 40.40 << 45.28 << true;
    QTest::newRow("Lake Sevan, the small basin") << 40.58 << 45.05 << true;
    QTest::newRow("Yerevan's plain") << 40.05 << 44.55 << false;
    QTest::newRow("Gavar, on the western shore") << 40.36 << 45.08 << false;
}

// The built-in country map, drawn: the lake in the lake's colour, the land
// around it in the country's.
void TestWeatherMapLayout::countryMapShowsItsLakes()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(bool, water);
    const auto map = WeatherMap::byName("armenia");
    QVERIFY(map);
    // A board without cities, so no marker or label can cover the sampled points.
    const QImage shot = render(boardOf("armenia", {}), 5000);
    const QColor c = shot.pixelColor(mapped(*map, lat, lon).toPoint());
    const QColor lake(11, 44, 82);
    // Three levels of slack in each channel, as the pixel is a blend of drawing steps and may be
    // off by rounding.
    const bool isLake = std::abs(c.red() - lake.red()) <= 3 && std::abs(c.green() - lake.green()) <= 3
        && std::abs(c.blue() - lake.blue()) <= 3;
    QVERIFY2(isLake == water, qPrintable(c.name()));
}

// Measuring and drawing text needs a GUI application.
QTEST_MAIN(TestWeatherMapLayout)
#include "tst_weathermaplayout.moc"
