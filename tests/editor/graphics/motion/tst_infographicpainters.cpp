// Infographic animation: every look at three times and three sizes drawn the
// same way twice, on two threads and out of order, with ink in the kind's
// colour; the fallback rows, the row parsing, the scale, the clamps and the
// look fallbacks.

#include "paintertest.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/infographicpieces.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/model/project.h"

#include <QLocale>
#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using namespace editor;

// Checks the infographic animations by comparing rendered frames, and the numbers behind them by
// reading `InfographicData` directly. `drawLook` builds a 5 s clip from typed rows and calls
// `drawInfographic` or `drawInfographicMore`, while `everyLook` goes through the shared `draw`
// with each kind's own sample text and length. Two tables work against each other: `sameRows`
// lists inputs that must give equal frames, and `differentRows` lists near neighbours that must
// not. The tests are independent of one another except for the default locale, which
// `counterGroupsByLocale` changes and puts back.
class TestInfographicPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void fallbackRows_data();
    void fallbackRows();
    void sameRows_data();
    void sameRows();
    void differentRows_data();
    void differentRows();
    void lookFallback();
    void coloursAndShares();
    void barHeights_data();
    void barHeights();
    void counterGroupsByLocale();
    void manyRows();
};

namespace {

constexpr int kLooks = 20;

using paintertest::blank;
using paintertest::clipOf;
using paintertest::draw;

// Kinds of group 10 are addressed as this number plus a look from 0 to 19, so they have to follow
// one another without gaps.
int firstKind()
{
    return paintertest::firstKindIn(10);
}

// `First` and `More` override the split at look 6, which lets a test pass a painter a look it does
// not own.
enum class Painter { ByLook, First, More };

// Calls the painter directly, by default the one the dispatcher picks for the look.
QImage drawLook(int look, double t, const QString &text, QSize size = QSize(480, 270),
                Painter painter = Painter::ByLook)
{
    const bool more = painter == Painter::More || (painter == Painter::ByLook && look >= 6);
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, 5), t * 25, 25, 0);
    if (more)
        drawInfographicMore(c, look);
    else
        drawInfographic(c, look);
    return image;
}

// Pixels with an alpha of 120 or less are ignored, so faint tints and thinly covered edges do not
// count as the colour. One matching pixel is enough.
bool hasColour(const QImage &image, const QColor &colour, int tolerance = 10)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor k = image.pixelColor(x, y);
            if (k.alpha() > 120 && std::abs(k.red() - colour.red()) <= tolerance
                && std::abs(k.green() - colour.green()) <= tolerance && std::abs(k.blue() - colour.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

} // namespace

void TestInfographicPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    // Ties `kLooks` to the real size of the group. If a look is added or removed this fails before
    // any row is made, instead of leaving the new look untested or naming a kind of another group.
    QCOMPARE(MotionGraphics::kindsIn(10), kLooks);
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

void TestInfographicPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    // Start, entrance and a moment just before the end; the last depends on the kind's own length.
    const QList<double> times = {0.0, 1.0, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Each frame is drawn again on two pool threads, latest time first. A painter that kept a
    // value from the previous frame, or shared one between threads, would differ from the frames
    // drawn in order above.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // Ink is required from 1 s on; the frame at 0 s may still be empty.
    QVERIFY(first.at(1) != blank(size));
    QVERIFY(first.at(2) != blank(size));
    if (size.width() >= 1080)
        QVERIFY(hasColour(first.at(1), MotionGraphics::colour(kind))
                || hasColour(first.at(2), MotionGraphics::colour(kind)));
}

void TestInfographicPainters::fallbackRows_data()
{
    QTest::addColumn<int>("look");
    for (int look = 0; look < kLooks; ++look)
        QTest::newRow(qPrintable(MotionGraphics::name(firstKind() + look))) << look;
}

void TestInfographicPainters::fallbackRows()
{
    QFETCH(int, look);
    // The rows used when nothing is typed. The text of spaces, tabs and line breaks must count as
    // nothing typed too, rather than as rows with blank labels.
    const QString typed = QStringLiteral("A: 40\nB: 70\nC: 55");
    // `drawLook` makes clips of 5 s, so 4.9 s shows the look just before its end and 1 s an early
    // state.
    for (double t : {1.0, 4.9}) {
        const QImage expected = drawLook(look, t, typed);
        QCOMPARE(drawLook(look, t, QString()), expected);
        QCOMPARE(drawLook(look, t, QStringLiteral("  \n\n \t")), expected);
    }
}

void TestInfographicPainters::sameRows_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // A number is found without a colon as well, and the label must come out as "Mobile" with
    // nothing left over, since it is drawn in both frames.
    QTest::newRow("line without colon") << 0 << 2.0 << "Mobile 58\nTV: 8"
                                        << "Mobile: 58\nTV: 8";
    // Infographic rows hold one value each; the further numbers on a line must not change the
    // picture.
    QTest::newRow("first number only") << 4 << 3.0 << "A: 10, 40, 80\nB: 5"
                                       << "A: 10\nB: 5";
    // A non-finite value would spoil the scale that all rows share, so it has to become 0 before
    // that is worked out.
    QTest::newRow("nan reads as 0") << 0 << 2.0 << "A: nan\nB: 70"
                                    << "A: 0\nB: 70";
    QTest::newRow("inf reads as 0") << 6 << 2.0 << "A: inf\nB: 70"
                                    << "A: 0\nB: 70";
    // The fifth row must leave no trace, not even through the scale or the spacing of the four
    // that are shown.
    QTest::newRow("rings: four at most") << 3 << 3.0 << "a: 1\nb: 2\nc: 3\nd: 4\ne: 5"
                                         << "a: 1\nb: 2\nc: 3\nd: 4";
    // Values are limited to 0 to 100 for the arc and for whatever number is printed, because the
    // whole frame is compared.
    QTest::newRow("rings: above 100") << 3 << 3.0 << "a: 150"
                                      << "a: 100";
    QTest::newRow("rings: negative") << 3 << 3.0 << "a: -20"
                                     << "a: 0";
    QTest::newRow("cards: four at most") << 11 << 3.0 << "a: 1\nb: 2\nc: 3\nd: 4\ne: 5"
                                         << "a: 1\nb: 2\nc: 3\nd: 4";
    // Both values come to 7 when rounded to tens, so the picture is the same. `differentRows` has
    // the other side of the boundary, where 76 comes to 8.
    QTest::newRow("people: 70 and 74") << 10 << 4.9 << "Phone: 70"
                                       << "Phone: 74";
    QTest::newRow("people: above 100") << 10 << 4.9 << "Phone: 150"
                                       << "Phone: 100";
    QTest::newRow("people: first row only") << 10 << 4.9 << "Phone: 70\nTV: 20"
                                            << "Phone: 70";
    QTest::newRow("gauge: first row only") << 12 << 2.0 << "Speed: 78\nB: 1"
                                           << "Speed: 78";
    QTest::newRow("gauge: above 100") << 12 << 4.9 << "Speed: 130"
                                      << "Speed: 100";
    QTest::newRow("percent list: 150") << 15 << 4.9 << "a: 150"
                                       << "a: 100";
    QTest::newRow("percent list: -5") << 15 << 4.9 << "a: -5"
                                      << "a: 0";
    // With a single row there is no opponent, so the row is set against itself.
    QTest::newRow("versus: one row") << 17 << 3.0 << "Before: 32"
                                     << "Before: 32\nBefore: 32";
    // The total is 0 in both texts, which also covers shares that have nothing to divide by.
    QTest::newRow("donut: negatives count 0") << 1 << 3.0 << "a: -5\nb: 0"
                                              << "a: 0\nb: 0";
    QTest::newRow("counter: first row only") << 2 << 3.0 << "Viewers: 120\nB: 4"
                                             << "Viewers: 120";
}

void TestInfographicPainters::sameRows()
{
    QFETCH(int, look);
    QFETCH(double, t);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QCOMPARE(drawLook(look, t, a), drawLook(look, t, b));
}

void TestInfographicPainters::differentRows_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // 74 rounds down to 7 tens and 76 up to 8. Without this row a painter that ignored the value
    // would still satisfy `sameRows`.
    QTest::newRow("people: 74 and 76") << 10 << 4.9 << "Phone: 74"
                                       << "Phone: 76";
    // Together with the five-row case in `sameRows` this fixes the limit at exactly four: a fourth
    // row shows and a fifth does not.
    QTest::newRow("rings: fifth row unseen, fourth seen") << 3 << 3.0 << "a: 1\nb: 2\nc: 3"
                                                          << "a: 1\nb: 2\nc: 3\nd: 4";
    QTest::newRow("gauge: 78 and 86 at rest") << 12 << 4.9 << "Speed: 78"
                                              << "Speed: 86";
}

void TestInfographicPainters::differentRows()
{
    QFETCH(int, look);
    QFETCH(double, t);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QVERIFY(drawLook(look, t, a) != drawLook(look, t, b));
}

void TestInfographicPainters::lookFallback()
{
    const QString text = QStringLiteral("Idea: 2023\nCut: 2024\nRelease: 2025");
    for (double t : {1.0, 3.0}) {
        // Look 9 belongs to the second painter, so the first one falls back to its last look, 5.
        // The second falls back to 19 in the same way, both for a look that is too low and for one
        // past the end.
        QCOMPARE(drawLook(9, t, text, QSize(480, 270), Painter::First), drawLook(5, t, text));
        QCOMPARE(drawLook(-1, t, text, QSize(480, 270), Painter::First), drawLook(5, t, text));
        QCOMPARE(drawLook(3, t, text, QSize(480, 270), Painter::More), drawLook(19, t, text));
        QCOMPARE(drawLook(25, t, text), drawLook(19, t, text));
    }
    // Pie and funnel share the legend; only the pie's reads percentages.
    QVERIFY(drawLook(7, 3, text) != drawLook(14, 3, text));
}

void TestInfographicPainters::coloursAndShares()
{
    QImage image = blank(QSize(64, 36));
    QPainter p(&image);
    Ctx c =
        motionContext(&p, image.size(), clipOf(firstKind(), QStringLiteral("a: 30\nb: -10\nc: 10\nd: 0"), 5), 0, 25, 0);
    const InfographicData d(c);
    // The values are 30, -10, 10 and 0. The negative one counts as 0 in the total, so that is 40
    // and the shares are 30/40 = 0.75, 0 and 10/40 = 0.25.
    QCOMPARE(d.n, 4);
    QCOMPARE(d.peak, 30.0);
    QCOMPARE(d.total, 40.0);
    QCOMPARE(d.share(0), 0.75);
    QCOMPARE(d.share(1), 0.0);
    QCOMPARE(d.share(2), 0.25);
    // Row 0 has the clip's own colour, rows 1 and 2 have hues turned by 45 and 200, and row 3 is
    // back at the clip's colour.
    QCOMPARE(d.colour(0), c.colour);
    QCOMPARE(d.colour(1), vividHue(c.colour, 45));
    QCOMPARE(d.colour(2), vividHue(c.colour, 200));
    QCOMPARE(d.colour(3), c.colour);
    // Rows spread evenly from 0 to 1, the first at 0 and the last at 1.
    QCOMPARE(d.fraction(0), 0.0);
    QCOMPARE(d.fraction(3), 1.0);

    Ctx small = motionContext(&p, image.size(), clipOf(firstKind(), QStringLiteral("a: 0.5\nb: -3"), 5), 0, 25, 0);
    const InfographicData s(small);
    // The peak never drops below 1, so a lone 0.5 is half height instead of full, and rows of
    // zeros do not divide by 0.
    QCOMPARE(s.peak, 1.0);
    QCOMPARE(s.share(1), 0.0);
    Ctx one = motionContext(&p, image.size(), clipOf(firstKind(), QStringLiteral("Only"), 5), 0, 25, 0);
    const InfographicData o(one);
    QCOMPARE(o.n, 1);
    QCOMPARE(o.value(0), 0.0);
    QCOMPARE(o.label(0), QStringLiteral("Only"));
    // A single row sits in the middle, where dividing its index by the row count minus one would
    // be 0/0. Its share is 0 because the total is 0.
    QCOMPARE(o.fraction(0), 0.5);
    QCOMPARE(o.share(0), 0.0);
}

void TestInfographicPainters::barHeights_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("top");
    // 480x270: baseline 210.6, top limit 54.
    QTest::newRow("peak row full height") << "A: 80" << 54.0;
    // The bar may rise 210.6 - 54 = 156.6 pixels, and half of that puts its top at 132.3.
    QTest::newRow("values under 1 scale against 1") << "A: 0.5" << 210.6 - 0.5 * 156.6;
    // A quarter of 156.6 is 39.15, so the top is at 171.45.
    QTest::newRow("quarter of 1") << "A: 0.25" << 210.6 - 0.25 * 156.6;
}

void TestInfographicPainters::barHeights()
{
    QFETCH(QString, text);
    QFETCH(double, top);
    const QImage image = drawLook(0, 4.9, text);
    const QColor colour = MotionGraphics::colour(firstKind());
    // With one row the bar stands across the middle column, x = 240. The scan goes down that
    // column a pixel at a time, and the first match is the bar's top. If nothing matches, -1 stays
    // and fails the check below.
    int first = -1;
    for (int y = 0; y < image.height() && first < 0; ++y)
        if (hasColour(image.copy(240, y, 1, 1), colour))
            first = y;
    QVERIFY(std::abs(first - top) <= 1.5);
}

void TestInfographicPainters::counterGroupsByLocale()
{
    // A default-constructed `QLocale` takes the current default, which is kept here to be put
    // back.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QImage english = drawLook(2, 4.9, QStringLiteral("Viewers: 1250000"));
    // 500 has no thousands separator, so it must look alike in both locales. That shows the
    // difference in the large number comes from the grouping and not from something else in the
    // locale.
    const QImage englishSmall = drawLook(2, 4.9, QStringLiteral("Viewers: 500"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QImage german = drawLook(2, 4.9, QStringLiteral("Viewers: 1250000"));
    const QImage germanSmall = drawLook(2, 4.9, QStringLiteral("Viewers: 500"));
    // The default locale is global to the process. It is restored before the checks because a
    // failing check returns at once and would leave later tests running in German.
    QLocale::setDefault(saved);
    QVERIFY(english != german);
    QCOMPARE(englishSmall, germanSmall);
}

void TestInfographicPainters::manyRows()
{
    // 100000 rows across 480 pixels leave about 0.005 pixel for each.
    QStringList lines;
    for (int i = 0; i < 100000; ++i)
        lines.append(QStringLiteral("Row %1: %2").arg(i).arg(i % 97));
    const QString text = lines.join(QLatin1Char('\n'));
    // The bars would be under a pixel wide: only the baseline is drawn.
    const QImage image = drawLook(0, 3, text);
    QCOMPARE(image, drawLook(0, 3, text));
    // No bar may show in the kind's colour, yet the frame is not blank because of the baseline.
    QVERIFY(!hasColour(image, MotionGraphics::colour(firstKind())));
    QVERIFY(image != blank(image.size()));
    // Rows under a pixel high are not drawn either; pie and funnel keep their visible legend rows.
    for (int look : {6, 15})
        QCOMPARE(drawLook(look, 3, text), blank(image.size()));
    // These looks may still draw something, so they only have to finish and repeat themselves.
    for (int look : {7, 8, 14, 18, 19})
        QCOMPARE(drawLook(look, 3, text), drawLook(look, 3, text));
}

QTEST_MAIN(TestInfographicPainters)
#include "tst_infographicpainters.moc"
