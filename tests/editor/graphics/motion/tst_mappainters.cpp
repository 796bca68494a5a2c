// Maps animation: every journey at three times and three sizes drawn the same
// way twice, on two threads and out of order; the counted-up card numbers as a
// table, the street route, the map filling a wide frame and the fallbacks.

#include "paintertest.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/mappainters.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using namespace editor;

// Checks the map journeys both as pictures and through the helpers they are built from: the number
// counter, the theme table, the city grid and the street route. The helpers are called directly
// with small inputs, while drawLook renders whole frames for the fallback and coverage tests. One
// index picks a row of the theme table and also seeds the map, and lookFallback separates these
// two effects by looking for exact theme colours. The tests share constants only and can run in
// any order.
class TestMapPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void countUp_data();
    void countUp();
    void themes();
    void textFallback();
    void lookFallback();
    void streetRoutes();
    void mapFillsWideFrame();
};

namespace {

// Both the number of kinds in category 18 and the number of theme rows that themes() goes through.
constexpr int kLooks = 8;
// Has to match the painter's own default lines word for word, since textFallback expects a clip
// without text to draw the same picture.
const QString kTyped = QStringLiteral("Republic Square\nCascade\n2.4 km\n9 min");

using paintertest::blank;
using paintertest::clipOf;
using paintertest::draw;

int firstKind()
{
    return paintertest::firstKindIn(18);
}

// Draws one frame of a 10 s clip, t seconds in, at 25 frames a second. The index is not limited to
// the catalogue, so -1 and 8 reach drawMaps as they are.
QImage drawLook(int look, double t, const QString &text, QSize size = QSize(480, 270))
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, 10), t * 25, 25, 0);
    // The clip has the first kind for each look, so whatever colour the context holds is replaced
    // by an invalid one; the colours must then come from the look itself.
    c.colour = QColor();
    drawMaps(c, look);
    return image;
}

// Compares all four channels, so only an opaque, unblended pixel matches an opaque theme colour.
// One such pixel is enough.
bool hasExactColour(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

void TestMapPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QCOMPARE(MotionGraphics::kindsIn(18), kLooks);
    for (int look = 0; look < kLooks; ++look) {
        for (const QSize size : {QSize(1920, 1080), QSize(176, 99), QSize(1080, 1920)}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3")
                                         .arg(MotionGraphics::name(firstKind() + look))
                                         .arg(size.width())
                                         .arg(size.height())))
                << firstKind() + look << size;
        }
    }
}

void TestMapPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    const QList<double> times = {0.0, 1.0, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Draws the times again in reverse, twice at once on pool threads; each picture must equal the
    // one made first on this thread.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // The map has to be there in each frame, even at 0 s and just before the end.
    for (const QImage &image : first)
        QVERIFY(image != blank(size));
    // Something must have moved within the first second.
    QVERIFY(first.at(0) != first.at(1));
}

void TestMapPainters::countUp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("shown");
    // The number is scaled by the fraction and the rest of the text is kept: 120 * 0.4 = 48.
    QTest::newRow("whole number") << "120 km" << 0.4 << "48 km";
    // 2.4 * 0.4 = 0.96, which rounds to 1.0 because the result keeps as many decimals as were
    // typed.
    QTest::newRow("keeps one decimal") << "2.4 km" << 0.4 << "1.0 km";
    QTest::newRow("keeps the comma") << "1,5 km" << 0.4 << "0,6 km";
    // 9 * 0.4 = 3.6 is rounded to 4, not cut to 3.
    QTest::newRow("rounds") << "9 min" << 0.4 << "4 min";
    QTest::newRow("no digits") << "a short walk" << 0.4 << "a short walk";
    QTest::newRow("first number only") << "from 10 to 20" << 0.5 << "from 5 to 20";
    // Two typed decimals stay two even at zero, so the text does not change its number of decimals
    // while it counts.
    QTest::newRow("at the start") << "2.40 km" << 0.0 << "0.00 km";
    QTest::newRow("at the end") << "2.4 km" << 1.0 << "2.4 km";
    // Fractions are limited to 0 to 1, so -3 counts as 0 and, in the next row, 7 counts as 1.
    QTest::newRow("fraction below 0") << "12 km" << -3.0 << "0 km";
    QTest::newRow("fraction above 1") << "12 km" << 7.0 << "12 km";
    QTest::newRow("text around") << "about 30km by road" << 0.5 << "about 15km by road";
}

void TestMapPainters::countUp()
{
    QFETCH(QString, text);
    QFETCH(double, fraction);
    QFETCH(QString, shown);
    QCOMPARE(countUpText(text, fraction), shown);
}

void TestMapPainters::themes()
{
    const auto &rows = mapThemes();
    // Fixed samples from three rows, so that a shifted row or column shows up at once.
    QCOMPARE(rows.at(0).at(0), 0xff131a2eu);
    QCOMPARE(rows.at(1).at(6), 0xffd7263du);
    QCOMPARE(rows.at(7).at(4), 0xff12395eu);
    for (int look = 0; look < kLooks; ++look) {
        const MapStyle &row = rows.at(std::size_t(look));
        // The last two cells are small numbers, not colours, and each equals its row index; moving
        // a row means changing them too.
        QCOMPARE(int(row.at(7)), look);
        QCOMPARE(int(row.at(8)), look);
        // The catalogue's colour of each look is its accent.
        QCOMPARE(MotionGraphics::colour(firstKind() + look).rgba(), row.at(6));
    }
}

void TestMapPainters::textFallback()
{
    for (int look = 0; look < kLooks; ++look) {
        for (double t : {1.5, 9.5}) {
            const QImage typed = drawLook(look, t, kTyped);
            QCOMPARE(drawLook(look, t, QString()), typed);
            // Lines of blanks and tabs count as no text.
            QCOMPARE(drawLook(look, t, QStringLiteral("\n \n\t\n")), typed);
            // Only four lines are used; a fifth must not change a pixel.
            QCOMPARE(drawLook(look, t, kTyped + QStringLiteral("\nA fifth line")), typed);
        }
    }
    // A typed name has to alter the picture, or the comparisons above would also pass for a
    // painter that ignored its text.
    QVERIFY(drawLook(0, 5, QStringLiteral("Opera")) != drawLook(0, 5, kTyped));
}

void TestMapPainters::lookFallback()
{
    const QImage boat = drawLook(7, 3, kTyped);
    const QImage past = drawLook(8, 3, kTyped);
    // Past the table: the last row's colours and vehicle, the map seeded by the index.
    QVERIFY(past != boat);
    // Index 8 shows a colour of row 7, and the next check makes sure that it did not fall back to
    // row 0 instead.
    QVERIFY(hasExactColour(past, mapThemes().at(7).at(1)));
    QVERIFY(!hasExactColour(past, mapThemes().at(0).at(1)));
    const QImage below = drawLook(-1, 3, kTyped);
    // Below the table the colours are those of row 0, but the map is seeded with -1 and so differs
    // from that of look 0.
    QVERIFY(below != drawLook(0, 3, kTyped));
    QVERIFY(hasExactColour(below, mapThemes().at(0).at(1)));
}

void TestMapPainters::streetRoutes()
{
    for (int seed = 0; seed < 12; ++seed) {
        // The grid and the route get the same seed, as the route is only meaningful on the grid it
        // was made for.
        const CityGrid layout = buildMapLayout(seed);
        const QPolygonF route = streetRoute(layout, seed);
        QVERIFY(route.size() >= 2);
        QVERIFY(route.size() <= 15);
        // Along the streets: each leg changes one coordinate at most.
        for (qsizetype i = 1; i < route.size(); ++i) {
            const QPointF a = route.at(i - 1), b = route.at(i);
            // Equal neighbours pass as well; only a diagonal leg fails.
            QVERIFY(a.x() == b.x() || a.y() == b.y());
            // contains() compares doubles exactly, so the route has to take its coordinates from
            // the grid; a recomputed value that was slightly off would fail.
            QVERIFY(layout.columns.contains(b.x()));
            QVERIFY(layout.rows.contains(b.y()));
        }
        // Finds the closest street by a linear scan and needs at least one street in the list. The
        // strict comparison keeps the earlier one on a tie: for streets at 300 and 400 and v = 350
        // it returns 300.
        const auto nearest = [](const QList<double> &streets, double v) {
            qsizetype best = 0;
            for (qsizetype i = 1; i < streets.size(); ++i) {
                if (std::abs(streets.at(i) - v) < std::abs(streets.at(best) - v))
                    best = i;
            }
            return streets.at(best);
        };
        // The fixed end points are snapped to the grid, x and y separately, so both ends lie on a
        // crossing: the start at the lower left, the end at the upper right.
        QCOMPARE(route.first(), QPointF(nearest(layout.columns, 360), nearest(layout.rows, 690)));
        QCOMPARE(route.last(), QPointF(nearest(layout.columns, 1240), nearest(layout.rows, 300)));
    }
}

void TestMapPainters::mapFillsWideFrame()
{
    for (int look = 0; look < kLooks; ++look) {
        for (double t : {0.0, 5.0, 9.9}) {
            const QImage image = drawLook(look, t, kTyped);
            // Samples every fifth pixel both ways, 96 x 54 points a frame, which keeps 24 frames
            // quick to check. An alpha under 255 means that the map left a gap or a soft edge.
            for (int y = 0; y < image.height(); y += 5) {
                for (int x = 0; x < image.width(); x += 5)
                    QCOMPARE(qAlpha(image.pixel(x, y)), 255);
            }
        }
    }
}

// Provides main and the application object; the moc include below belongs to the Q_OBJECT class
// declared in this source.
QTEST_MAIN(TestMapPainters)
#include "tst_mappainters.moc"
