/*
 * Renders weather boards into small images and checks their pixels: cities taking turns, the
 * progress bar, the strip's columns, icons and backgrounds. A second group guards the drawing from
 * kept pictures, which must look like the direct drawing, follow each edit and come out the same
 * when the work is spread over the cores. The last group goes through the weather source kind and
 * the compositor, whose frames have to match the board at the frame's time. The renders depend on
 * the board, the time in milliseconds and the city, where -1 lets the cities take turns.
 */
#include "studio/engine/compositor.h"
#include "studio/graphics/weatherboard.h"
#include "studio/graphics/weatherlayers.h"
#include "studio/graphics/weatherpainters.h"
#include "studio/model/scene.h"
#include "studio/model/sourcekind.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

constexpr int kW = 640;
constexpr int kH = 360;
// Pure magenta, so that the bar and the lit dot can be told by exact colour from the rest of a
// board.
const QColor kAccent(255, 0, 255);

// With a colour under the board, a test can tell where the board left the picture untouched.
QImage render(const WeatherBoard &board, qint64 t, int city, const QColor &under = Qt::black, QSize size = {kW, kH})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(under);
    QPainter p(&image);
    board.paint(p, QRectF(QPointF(0, 0), QSizeF(size)), t, city);
    return image;
}

// Three cities whose skies differ where no content or effect is drawn.
WeatherBoard threeCities()
{
    WeatherBoard b;
    b.accent = kAccent;
    for (const auto &[name, condition] : {std::pair{"A", 0}, std::pair{"B", 2}, std::pair{"C", 9}}) {
        WeatherBoard::City c = WeatherBoard::newCity(QString::fromLatin1(name));
        c.condition = condition;
        b.cities.append(c);
    }
    return b;
}

// The sample board in a layout and background, every city in the condition.
WeatherBoard defaultBoardIn(int layout, int background, int condition)
{
    WeatherBoard b = WeatherBoard::makeDefault();
    b.layout = layout;
    b.background = background;
    for (WeatherBoard::City &c : b.cities)
        c.condition = condition;
    return b;
}

// Counts the pixels of exactly the accent colour in a row. Blended edge pixels do not count, so a
// bar may measure a pixel or so short.
int accentRun(const QImage &image, int y)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixelColor(x, y) == kAccent;
    return n;
}

} // namespace

class TestWeatherPaint : public QObject
{
    Q_OBJECT
private slots:
    void citiesTakeTurns_data();
    void citiesTakeTurns();
    void progressBar_data();
    void progressBar();
    void noDotsOrBarForOneCity();
    void stripColumns_data();
    void stripColumns();
    void shortDayNamesForFiveDays();
    void overPictureHasNoSky();
    void crescent();
    void sameTimeSamePicture();
    void emptyRectDrawsNothing();
    void keptPicturesLookTheSame_data();
    void keptPicturesLookTheSame();
    void keptPicturesFollowTheBoard();
    void picturesGoOnAroundTheDrawing_data();
    void picturesGoOnAroundTheDrawing();
    void boardsLookTheSameOnAllCores_data();
    void boardsLookTheSameOnAllCores();
    void layerDrawsItsBoard();
    void layerFollowsAnEditedPath();
    void programDrawsTheBoardAtTheFrameTime();
};

// Each city has 8000 ms and fades in over the first 700 of them. At 350 the opacity is 350 / 700 =
// 0.5, and at 24000 = 3 · 8000 the round starts again with the last city under the first.
void TestWeatherPaint::citiesTakeTurns_data()
{
    QTest::addColumn<qint64>("t");
    QTest::addColumn<int>("from"); // city under the fade
    QTest::addColumn<int>("to");   // city fading in
    QTest::addColumn<double>("opacity");
    QTest::newRow("0: the last fades to the first") << qint64(0) << 2 << 0 << 0.0;
    QTest::newRow("350: half way") << qint64(350) << 2 << 0 << 0.5;
    QTest::newRow("700: the first alone") << qint64(700) << 0 << 0 << 1.0;
    QTest::newRow("8000: the second begins") << qint64(8000) << 0 << 1 << 0.0;
    QTest::newRow("24000: again from the third") << qint64(24000) << 2 << 0 << 0.0;
}

void TestWeatherPaint::citiesTakeTurns()
{
    QFETCH(qint64, t);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, opacity);
    const WeatherBoard b = threeCities();
    const QPoint corner(int(kW * 0.02), int(kH * 0.985)); // below the cards and the bar
    // The two cities are also drawn alone at the same t, so that a moving sky is at the same point
    // in the three pictures compared.
    const QColor shown = render(b, t, -1).pixelColor(corner);
    const QColor a = render(b, t, from).pixelColor(corner);
    const QColor c = render(b, t, to).pixelColor(corner);
    // If both cities had the same colour here, the comparison below would prove nothing. The row
    // at 700 ms has one city on both sides and is let through.
    QVERIFY(a != c || from == to);
    // Each piece of the city fading in is drawn at the opacity, so a mid-fade
    // pixel lies between the two cities rather than on their exact mix.
    for (int (QColor::*channel)() const : {&QColor::red, &QColor::green, &QColor::blue}) {
        const int lo = std::min((a.*channel)(), (c.*channel)()), hi = std::max((a.*channel)(), (c.*channel)());
        const int expected = int(std::lround((a.*channel)() * (1 - opacity) + (c.*channel)() * opacity));
        // At the ends of the fade the colour may be off by one level of rounding. In between it
        // must lie more than two levels inside the range of the two cities, which asks each
        // channel to differ enough between them.
        const int got = (shown.*channel)();
        if (opacity == 0 || opacity == 1)
            QVERIFY2(std::abs(got - expected) <= 1, qPrintable(shown.name() + a.name() + c.name()));
        else
            QVERIFY2(got > lo + 2 && got < hi - 2, qPrintable(shown.name() + a.name() + c.name()));
    }
}

// The bar shows how much of the current city's period has passed, t mod 8000 over 8000. At 12000
// that is 4000 / 8000, half of the full 0.88 · 640 = 563 pixels, so 282 pixels; at 8000 it is back
// to nothing.
void TestWeatherPaint::progressBar_data()
{
    QTest::addColumn<qint64>("t");
    QTest::addColumn<double>("share");
    QTest::newRow("start of a period") << qint64(8000) << 0.0;
    QTest::newRow("half") << qint64(12000) << 0.5;
    QTest::newRow("just before the end") << qint64(7999) << 7999.0 / 8000;
}

void TestWeatherPaint::progressBar()
{
    QFETCH(qint64, t);
    QFETCH(double, share);
    WeatherBoard b = threeCities();
    b.background = int(WeatherBackground::DarkStudio);
    const QImage image = render(b, t, -1);
    // The bar's top is at 343.8, so the first row that it covers fully is 344.
    const int y = int(kH * 0.955) + 1;
    QVERIFY2(std::abs(accentRun(image, y) - kW * 0.88 * share) <= 1.5,
             qPrintable(QString::number(accentRun(image, y))));
}

void TestWeatherPaint::noDotsOrBarForOneCity()
{
    WeatherBoard b = threeCities();
    b.background = int(WeatherBackground::DarkStudio);
    const int barY = int(kH * 0.955) + 1;
    const QPoint dot(int(kW - kW * 0.06 - 2 * kH * 0.02), int(kH * 0.06)); // the last dot's centre
    const QImage turns = render(b, 12000, -1);
    QVERIFY(accentRun(turns, barY) > 0);
    QVERIFY(turns.pixelColor(QPoint(int(kW - kW * 0.06 - kH * 0.02), int(kH * 0.06))) == kAccent); // city 1 lit
    // With a fixed city there is no turn to show, whether the index is valid or past the end. At
    // 12000 ms a bar would be half full, so a zero here does not come from an empty bar.
    for (const QImage &image : {render(b, 12000, 1), render(b, 12000, 7)}) {
        QCOMPARE(accentRun(image, barY), 0);
        QVERIFY(image.pixelColor(dot) != kAccent);
    }
    QCOMPARE(render(b, 12000, 7), render(b, 12000, 2)); // past the end: the last city
    // One city on the board has the same effect as a fixed one, even with -1.
    b.cities.resize(1);
    QCOMPARE(accentRun(render(b, 12000, -1), barY), 0);
}

void TestWeatherPaint::stripColumns_data()
{
    QTest::addColumn<bool>("parts");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("columns");
    // On 400 × 400 the room holds trunc(122.8 / 36) = 3 columns; on 1600 × 200 five.
    QTest::newRow("narrow: the parts only") << true << 5 << 400 << 400 << 3;
    QTest::newRow("narrow, no parts: days as fit") << false << 5 << 400 << 400 << 3;
    QTest::newRow("wide: parts and days") << true << 2 << 1600 << 200 << 5;
    QTest::newRow("wide: days as fit") << true << 5 << 1600 << 200 << 5;
}

void TestWeatherPaint::stripColumns()
{
    QFETCH(bool, parts);
    QFETCH(int, days);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, columns);
    WeatherBoard b = threeCities();
    b.layout = int(WeatherLayout::Strip);
    b.background = int(WeatherBackground::DarkStudio);
    b.showParts = parts;
    b.days = days;
    const double W = width, H = height, F = H * 0.15;
    const QImage image = render(b, 0, 0, Qt::black, QSize(width, height));
    // Where the columns begin and how much width they share, by the layout's own arithmetic. For
    // 400 × 400, F is 60, x4 is 251.2 and a is 380 - 251.2 - 6 = 122.8.
    const double x4 = W * 0.05 + W * 0.19 + F * 0.12 + F * 0.9 + W * 0.1 + W * 0.135;
    const double a = W * 0.95 - x4 - F * 0.1;
    // For 400 × 400 this is row 322.
    const int y = int(H * 0.93 - F - H * 0.02 + F * 0.3); // under the labels, over the icons
    // A separator is thin and may fall on either side of a fractional x, so the brighter of two
    // neighbouring pixels is taken and compared with the ground three pixels to the left.
    const auto separatorAt = [&](double x) {
        const int line = std::max(image.pixelColor(int(x), y).lightness(), image.pixelColor(int(x) + 1, y).lightness());
        return line > image.pixelColor(int(x) - 3, y).lightness() + 10;
    };
    for (int i = 0; i < columns; ++i)
        QVERIFY2(separatorAt(x4 + i * a / columns), qPrintable(QString::number(i)));
    // With three columns the lines stand at 251, 292 and 333. A fourth column would move the
    // second line to 282, so nothing may be found there.
    QVERIFY(!separatorAt(x4 + a / (columns + 1)));
}

// Cards name the days short when there are five, long otherwise: a name
// written out in that form draws the same picture.
void TestWeatherPaint::shortDayNamesForFiveDays()
{
    for (int days : {4, 5}) {
        WeatherBoard generated = threeCities();
        generated.days = days;
        WeatherBoard written = generated;
        // A day without a name of its own gets a generated one. The loop writes the same names by
        // hand, so the board's forecast needs at least five entries.
        for (int j = 0; j < days; ++j)
            written.cities[0].forecast[j].name = weatherDayName(j, days > 4);
        QCOMPARE(render(written, 900, 0), render(generated, 900, 0));
        // The other form must change the picture; otherwise the comparison above would also pass
        // if names were not drawn at all.
        written.cities[0].forecast[0].name = weatherDayName(0, days <= 4);
        QVERIFY(render(written, 900, 0) != render(generated, 900, 0));
    }
}

void TestWeatherPaint::overPictureHasNoSky()
{
    WeatherBoard b = threeCities();
    b.cities[0].condition = int(WeatherCondition::Snow); // effects everywhere, were they drawn
    b.background = int(WeatherBackground::OverPicture);
    const QImage over = render(b, 5000, 0, Qt::red);
    // Three points outside the cards: a corner, a gap in the middle and the left margin. Red has
    // to come through there unchanged.
    for (const QPoint &pt : {QPoint(kW * 0.98, kH * 0.98), QPoint(kW * 0.545, kH * 0.66), QPoint(kW * 0.02, kH * 0.3)})
        QCOMPARE(over.pixelColor(pt), QColor(Qt::red));
    QVERIFY(over.pixelColor(QPoint(kW * 0.3, kH * 0.1)) != QColor(Qt::red)); // the card panel
    b.background = int(WeatherBackground::Sky);
    // The same corner under the sky background shows that red was kept above by the choice of
    // background.
    QVERIFY(render(b, 5000, 0, Qt::red).pixelColor(QPoint(kW * 0.98, kH * 0.98)) != QColor(Qt::red));
}

void TestWeatherPaint::crescent()
{
    const auto icon = [](int condition) {
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // The rectangle is twice as wide as high. The moon is sized by the height, with a radius
        // of 26, and centred at (100, 50).
        paintWeatherIcon(p, QRectF(0, 0, 200, 100), condition, 1234);
        return image;
    };
    const QImage night = icon(9);
    // Two conditions share the night icon, while the one for condition 0 must differ.
    QCOMPARE(icon(12), night);
    QVERIFY(icon(0) != night);
    const double R = 100 * 0.26;
    const QColor body = night.pixelColor(QPoint(int(100 - 0.6 * R), int(50 + 0.3 * R)));
    QCOMPARE(body, QColor(250, 236, 180));
    // The bite is cut out and not painted over: the pixel is fully transparent, so whatever lies
    // behind the icon shows in it.
    QCOMPARE(night.pixelColor(QPoint(int(100 + 0.55 * R), int(50 - 0.35 * R))).alpha(), 0); // the bite
}

// The picture follows from the board and the time alone, with no clock or chance in it. 8345 lies
// in the fade from the first city to the thunderstorm, and 55 ms later something must have moved.
void TestWeatherPaint::sameTimeSamePicture()
{
    WeatherBoard b = threeCities();
    b.cities[1].condition = int(WeatherCondition::Thunderstorm);
    QCOMPARE(render(b, 8345, -1), render(b, 8345, -1));
    QVERIFY(render(b, 8345, -1) != render(b, 8400, -1));
}

// A null rectangle must leave the image as it was.
void TestWeatherPaint::emptyRectDrawsNothing()
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QPainter p(&image);
    WeatherBoard::makeDefault().paint(p, QRectF(), 0, -1);
    p.end();
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::red));
}

// The rows mix layouts, backgrounds and conditions, and two of the times fall within a change:
// 8350 is the middle of a fade, and at 500 the map is still coming in.
void TestWeatherPaint::keptPicturesLookTheSame_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("background");
    QTest::addColumn<int>("condition");
    QTest::addColumn<qint64>("t");
    QTest::newRow("whole, rain") << int(WeatherLayout::WholeBoard) << int(WeatherBackground::Sky)
                                 << int(WeatherCondition::Rain) << qint64(4321);
    QTest::newRow("whole, sun, fading") << int(WeatherLayout::WholeBoard) << int(WeatherBackground::DarkStudio)
                                        << int(WeatherCondition::Sunny) << qint64(8350);
    QTest::newRow("whole over the picture") << int(WeatherLayout::WholeBoard) << int(WeatherBackground::OverPicture)
                                            << int(WeatherCondition::Snow) << qint64(1234);
    QTest::newRow("strip, thunder") << int(WeatherLayout::Strip) << int(WeatherBackground::Sky)
                                    << int(WeatherCondition::Thunderstorm) << qint64(2500);
    QTest::newRow("box, fog") << int(WeatherLayout::Box) << int(WeatherBackground::Sky) << int(WeatherCondition::Fog)
                              << qint64(900);
    QTest::newRow("map, coming in") << int(WeatherLayout::Map) << int(WeatherBackground::Sky)
                                    << int(WeatherCondition::PartlyCloudy) << qint64(500);
    QTest::newRow("map over the picture") << int(WeatherLayout::Map) << int(WeatherBackground::OverPicture)
                                          << int(WeatherCondition::Windy) << qint64(5000);
}

// A board on whole pixels is drawn from kept pictures; the same board a hair
// off them is drawn shape by shape. The two look the same.
void TestWeatherPaint::keptPicturesLookTheSame()
{
    QFETCH(int, layout);
    QFETCH(int, background);
    QFETCH(int, condition);
    QFETCH(qint64, t);
    const WeatherBoard b = defaultBoardIn(layout, background, condition);
    const auto draw = [&](double width) {
        QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(90, 40, 20));
        QPainter p(&image);
        b.paint(p, QRectF(0, 0, width, kH), t, -1);
        return image;
    };
    // A width short by a ten-thousandth of a pixel is no longer whole, which rules out the kept
    // pictures but moves no shape visibly.
    const QImage drawn = draw(kW - 1e-4);
    for (int round = 0; round < 2; ++round) { // drawing the pictures, then taking them
        const QImage kept = draw(kW);
        qint64 total = 0;
        int far = 0;
        for (int y = 0; y < kH; ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(kept.constScanLine(y));
            const auto *c = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
            for (int x = 0; x < kW; ++x) {
                // A pixel counts by its worst channel, so a shift in a single colour is not
                // averaged away.
                const int d = std::max({std::abs(qRed(a[x]) - qRed(c[x])), std::abs(qGreen(a[x]) - qGreen(c[x])),
                                        std::abs(qBlue(a[x]) - qBlue(c[x]))});
                total += d;
                far += d > 24;
            }
        }
        const double mean = double(total) / (kW * kH);
        // Two limits, for two kinds of error. The mean catches a slight difference spread over the
        // whole board. The count catches a few badly wrong pixels that the mean would hide: fewer
        // than 230400 / 2000 = 115 may be off by more than 24 levels.
        QVERIFY2(mean < 0.6, qPrintable(QString::number(mean)));
        QVERIFY2(far < kW * kH / 2000, qPrintable(QString::number(far)));
    }
}

// Every edit that shows is drawn, however often the board was drawn before.
void TestWeatherPaint::keptPicturesFollowTheBoard()
{
    WeatherBoard b = WeatherBoard::makeDefault();
    // This first drawing leaves pictures to be reused. If a field that shows were left out when
    // deciding whether a kept picture still fits, the edited board would come out equal to first.
    const QImage first = render(b, 3000, 0);
    const QList<std::function<void(WeatherBoard &)>> edits{
        [](WeatherBoard &x) { x.cities[0].temperature = 31; },
        [](WeatherBoard &x) { x.cities[0].forecast[1].low = -9; },
        [](WeatherBoard &x) { x.cities[0].parts[2].temperature = 3; },
        [](WeatherBoard &x) { x.cities[0].name = QStringLiteral("Dilijan"); },
        [](WeatherBoard &x) { x.accent = QColor(20, 200, 90); },
        [](WeatherBoard &x) { x.heading = QStringLiteral("Tomorrow"); },
    };
    for (const auto &edit : edits) {
        WeatherBoard changed = b;
        edit(changed);
        QVERIFY(render(changed, 3000, 0) != first);
    }
    // The edited boards in between must not have replaced what belongs to the original.
    QCOMPARE(render(b, 3000, 0), first);
}

// The holes cover the awkward cases: one lying inside two others, holes reaching beyond the image
// on both sides, no hole at all, and a painter with a clip of its own.
void TestWeatherPaint::picturesGoOnAroundTheDrawing_data()
{
    QTest::addColumn<QList<QRect>>("holes");
    QTest::addColumn<int>("groundAlpha"); // a see-through ground shows a pixel put on twice
    QTest::addColumn<bool>("clipped");
    QTest::newRow("apart") << QList<QRect>{{40, 30, 90, 70}, {400, 200, 120, 100}} << 255 << false;
    QTest::newRow("overlapping") << QList<QRect>{{40, 30, 200, 120}, {150, 90, 200, 150}, {160, 100, 20, 20}} << 200
                                 << false;
    QTest::newRow("past the edges") << QList<QRect>{{-30, -20, 150, 100}, {560, 300, 200, 200}} << 200 << false;
    QTest::newRow("none") << QList<QRect>{} << 200 << false;
    QTest::newRow("clipped painter") << QList<QRect>{{40, 30, 90, 70}} << 255 << true;
}

// Drawing inside the holes while the pictures go on around them gives the pixels of putting the pictures on
// first and drawing afterwards.
void TestWeatherPaint::picturesGoOnAroundTheDrawing()
{
    QFETCH(QList<QRect>, holes);
    QFETCH(int, groundAlpha);
    QFETCH(bool, clipped);
    const QSize size(kW, kH);
    // The alpha is part of the key. Under a fixed key the rows with 200 could be handed the opaque
    // ground of an earlier row.
    const auto ground = weatherlayers::cached("test ground " + QByteArray::number(groundAlpha), size, [&](QPainter &q) {
        QLinearGradient g(0, 0, kW, kH);
        g.setColorAt(0, QColor(10, 60, 120, groundAlpha));
        g.setColorAt(1, QColor(200, 120, 40, groundAlpha));
        q.fillRect(QRect(QPoint(0, 0), size), g);
    });
    const auto veil = weatherlayers::cached("test veil", size, [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(Qt::NoPen);
        q.setBrush(QColor(255, 255, 255, 90));
        // The ellipses run along the diagonal from (30, 20) to about (616, 347), so holes cut
        // through some of them.
        for (int i = 0; i < 12; ++i)
            q.drawEllipse(QPointF(30 + 53.3 * i, 20 + 29.7 * i), 40, 25);
    });
    const auto spot = weatherlayers::cached("test spot", QSize(30, 30), [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing);
        q.setBrush(QColor(0, 0, 0, 140));
        q.drawEllipse(QRectF(2, 2, 26, 26));
    });
    // The list goes from bottom to top. The spots at (50, 40) and (170, 110) fall into holes of
    // some rows, and the last one reaches past the bottom edge, 340 + 30 = 370 against 360.
    const std::vector<weatherlayers::Placed> pictures{{{0, 0}, ground},
                                                      {{0, 0}, veil, true},
                                                      {{50, 40}, spot},
                                                      {{170, 110}, spot},
                                                      {{600, 340}, spot}};
    const auto drawInHoles = [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 230, 0, 200), 3));
        p.setBrush(QColor(0, 200, 90, 120));
        // The drawing has to stay inside its hole. The pen is 3 wide and reaches 1.5 beyond the
        // ellipse, so an inset of 3 leaves room for the soft edge too.
        for (const QRect &hole : holes)
            p.drawEllipse(QRectF(hole).adjusted(3, 3, -3, -3));
    };
    const auto draw = [&](bool around) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(90, 40, 20));
        QPainter p(&image);
        if (clipped)
            p.setClipRect(QRect(5, 5, kW - 10, kH - 10));
        if (around) {
            // The drawing is handed over as a function, since it has to take place while the
            // pictures are being put on; in the other branch it simply follows them.
            weatherlayers::blitAllAround(p, pictures, holes, [&] { drawInHoles(p); });
        } else {
            weatherlayers::blitAll(p, pictures);
            drawInHoles(p);
        }
        p.end();
        return image;
    };
    // Exact equality: a pixel left out at the rim of a hole, or blended twice, fails the test.
    QCOMPARE(draw(true), draw(false));
}

void TestWeatherPaint::boardsLookTheSameOnAllCores_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("condition");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<double>("shift"); // of the painter, with the board's rectangle still on whole pixels
    QTest::newRow("whole, rain") << int(WeatherLayout::WholeBoard) << int(WeatherCondition::Rain) << qint64(4321)
                                 << 0.0;
    QTest::newRow("whole, rain, half a pixel off")
        << int(WeatherLayout::WholeBoard) << int(WeatherCondition::Rain) << qint64(4321) << 0.5;
    QTest::newRow("whole, showers") << int(WeatherLayout::WholeBoard) << int(WeatherCondition::Showers) << qint64(777)
                                    << 0.0;
    QTest::newRow("whole, thunder flash")
        << int(WeatherLayout::WholeBoard) << int(WeatherCondition::Thunderstorm) << qint64(6550) << 0.0;
    QTest::newRow("map, coming in") << int(WeatherLayout::Map) << int(WeatherCondition::PartlyCloudy) << qint64(500)
                                    << 0.0;
    // Runs up to and including ClearNight, so each condition's effects are tried on the map.
    for (int condition = 0; condition <= int(WeatherCondition::ClearNight); ++condition)
        QTest::addRow("map, %s", qPrintable(weatherConditionName(condition)))
            << int(WeatherLayout::Map) << condition << qint64(3000) << 0.0;
    QTest::newRow("map, half a pixel off")
        << int(WeatherLayout::Map) << int(WeatherCondition::Rain) << qint64(3000) << 0.5;
}

// The kept pictures go on by hand on all cores while the frame thread draws: the board looks as it does
// where a clip that cuts nothing makes every piece go on through the engine, one after another.
void TestWeatherPaint::boardsLookTheSameOnAllCores()
{
    QFETCH(int, layout);
    QFETCH(int, condition);
    QFETCH(qint64, t);
    QFETCH(double, shift);
    const WeatherBoard b = defaultBoardIn(layout, int(WeatherBackground::Sky), condition);
    const auto draw = [&](bool inOrder) {
        QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(90, 40, 20));
        QPainter p(&image);
        // The clip is the image itself and removes nothing; it is there to force the
        // one-after-another way.
        if (inOrder)
            p.setClipRect(image.rect());
        p.translate(shift, 0);
        // The rectangle is moved back by what the painter was moved, so the board covers the same
        // pixels in each row. With a shift of 0.5 the painter's transform is still not on whole
        // pixels, and that case must give equal pictures as well.
        b.paint(p, QRectF(-shift, 0, kW, kH), t, 0);
        p.end();
        return image;
    };
    const QImage inOrder = draw(true);
    for (int round = 0; round < 2; ++round) // drawing the pictures, then taking them
        QCOMPARE(draw(false), inOrder);
}

// A weather layer draws the board of its path at the frame's time, cities in turn.
namespace {

// What the weather kind draws of a layer with the board path at t, over black.
QImage drawnLayer(const QString &path, qint64 t)
{
    // Has to come before the lookup by kind. The tests call this several times in one process, so
    // registering again must do no harm.
    registerWeatherKind();
    const SourceKindInfo *kind = SourceKinds::byStored(int(SourceKind::Weather));
    // A null image equals no rendered board, so a kind that was not registered makes the comparing
    // test fail instead of crash.
    if (!kind || !kind->draw)
        return QImage();
    Source layer;
    layer.kind = int(SourceKind::Weather);
    layer.path = path;
    Compositor compositor(nullptr);
    QImage drawn(kW, kH, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::black);
    QPainter p(&drawn);
    kind->draw(compositor, p, layer, QRect(0, 0, kW, kH), QSize(kW, kH), t);
    p.end();
    return drawn;
}

} // namespace

void TestWeatherPaint::layerDrawsItsBoard()
{
    WeatherBoard b = threeCities();
    b.cities[1].condition = int(WeatherCondition::Rain);
    // The expected board goes through its text too, so anything the JSON rounds or leaves out is
    // the same on both sides. The times are the start, the middle of a fade (8350) and the third
    // city standing alone, 1000 ms into its turn.
    for (qint64 t : {qint64(0), qint64(8350), qint64(17000)})
        QCOMPARE(drawnLayer(b.toJson(), t), render(WeatherBoard::fromJson(b.toJson()), t, -1));
}

// The layer's board is read again as soon as its text is edited, and back.
void TestWeatherPaint::layerFollowsAnEditedPath()
{
    WeatherBoard rain = threeCities();
    rain.cities[0].condition = int(WeatherCondition::Rain);
    WeatherBoard snow = rain;
    snow.cities[0].condition = int(WeatherCondition::Snow);
    snow.cities[0].temperature = -4;
    // The time stays the same, so just the text can change the picture. Text that is no board must
    // draw what fromJson() makes of it, and the return to the first text must not show the one
    // before.
    for (const QString &path : {rain.toJson(), snow.toJson(), QStringLiteral("not a board"), rain.toJson()})
        QCOMPARE(drawnLayer(path, 3000), render(WeatherBoard::fromJson(path), 3000, -1));
}

// The compositor draws a weather layer of the scene at the frame's time.
void TestWeatherPaint::programDrawsTheBoardAtTheFrameTime()
{
    registerWeatherKind();
    WeatherBoard b = threeCities();
    b.background = int(WeatherBackground::DarkStudio);
    Source layer;
    layer.id = 5;
    layer.kind = int(SourceKind::Weather);
    // The layer's rectangle is given in shares of the frame, so this one fills it.
    layer.rect = QRectF(0, 0, 1, 1);
    layer.path = b.toJson();
    Scene scene;
    scene.id = 1;
    scene.sources = {layer};
    Compositor compositor(nullptr);
    compositor.setScene(scene);
    const int barY = int(kH * 0.955) + 1;
    // 18000 is 2000 ms into the third city's turn, a quarter of the bar, or 141 pixels. Two
    // different times show that the frame's time reaches the board.
    for (const auto &[t, share] : {std::pair{qint64(12000), 0.5}, std::pair{qint64(18000), 0.25}}) {
        // Brought to a known format, as the compositor may return frames in another.
        const QImage frame = compositor.render(QSize(kW, kH), t).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(std::abs(accentRun(frame, barY) - kW * 0.88 * share) <= 2,
                 qPrintable(QString::number(accentRun(frame, barY))));
    }
}

QTEST_MAIN(TestWeatherPaint)
#include "tst_weatherpaint.moc"
