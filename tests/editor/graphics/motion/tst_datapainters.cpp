// Data-driven animation: the series model and step clock, `sampleSeries` and
// `seriesRanks` as tables, and every look of the first painter at three times
// and three sizes drawn the same way twice, on two threads and out of order.

#include "paintertest.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/datapieces.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using namespace editor;

// Checks the data-driven animations at two levels: numbers read from `DataSeries`, `sampleSeries`
// and `seriesRanks`, and whole frames compared pixel for pixel. Text goes through a clip and
// `motionContext` into a painter, and the test then compares the frame with one drawn from other
// input or searches it for a colour. `everyLook` draws through the shared `draw`, while the other
// picture tests use `drawLook`, which calls `drawData` or `drawDataMore` itself. Looks are
// numbered from 0 within the group, and a kind is `firstKind()` plus the look.
class TestDataPainters : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests and pairs `parsing` with `parsing_data` by name.
    // Renaming one of a pair alone leaves `QFETCH` without its table.
    void parsing_data();
    void parsing();
    void sampling_data();
    void sampling();
    void ranks();
    void stepClock_data();
    void stepClock();
    void everyLook_data();
    void everyLook();
    void fallbackSeries();
    void samePictures_data();
    void samePictures();
    void lookFallback();
    void tickerArrows();
    void manySeries();
};

namespace {

constexpr int kLooks = 20;

using paintertest::blank;
using paintertest::clipOf;
using paintertest::draw;

// Tests add a look number to this, so the kinds of group 11 have to be consecutive: look 19 is
// `firstKind() + 19`.
int firstKind()
{
    return paintertest::firstKindIn(11);
}

// `ByLook` sends looks 0 to 5 to `drawData` and 6 and up to `drawDataMore`. `First` and `More`
// force one painter, so that `lookFallback` can hand it a look from the other's range.
enum class Painter { ByLook, First, More };

// Calls a painter directly, by default the one the dispatcher picks for the look.
QImage drawLook(int look, double t, const QString &text, QSize size = QSize(480, 270), double seconds = 6,
                Painter painter = Painter::ByLook)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The position is given in frames at 25 per second, so 2 s becomes frame 50. The clip has the
    // group's first kind whichever look is drawn; the look number passed to the painter is what
    // selects the picture.
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, seconds), t * 25, 25, 0);
    if (painter == Painter::More || (painter == Painter::ByLook && look >= 6))
        drawDataMore(c, look);
    else
        drawData(c, look);
    return image;
}

DataSeries seriesOf(const QString &text, double t, double seconds)
{
    // The context needs a painter, but the callers read just numbers from the series, so one small
    // image is reused. Only one painter may be active on an image at a time, so this helper must
    // not be called from two threads at once.
    static QImage image = blank(QSize(64, 36));
    QPainter p(&image);
    const Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, seconds), t * 25, 25, 0);
    return DataSeries(c);
}

CounterRow rowOf(QList<double> values)
{
    CounterRow row;
    row.label = QStringLiteral("S");
    row.values = values;
    return row;
}

// Each channel may differ by `tolerance`, and alpha must be strictly above `minAlpha`. A band
// painted at 0.12 has an alpha of about 31, which the default of 120 would pass over; `everyLook`
// therefore asks for 20.
bool hasColour(const QImage &image, const QColor &colour, int tolerance = 10, int minAlpha = 120)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor k = image.pixelColor(x, y);
            if (k.alpha() > minAlpha && std::abs(k.red() - colour.red()) <= tolerance
                && std::abs(k.green() - colour.green()) <= tolerance && std::abs(k.blue() - colour.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

} // namespace

void TestDataPainters::parsing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QList<double>>("values");
    // Without a colon the numbers are taken from the whole line, including the 1 in "Q1", and the
    // label is the text in front of the first of them.
    QTest::newRow("no colon") << "Q1 2024 15 20"
                              << "Q" << QList<double>{1, 2024, 15, 20};
    // A comma ends a number even between digits, so "1,000" becomes the two steps 1 and 0 rather
    // than one thousand.
    QTest::newRow("comma separates") << "Price: 1,000"
                                     << "Price" << QList<double>{1, 0};
    QTest::newRow("last colon splits") << "a:b: 5"
                                       << "a:b" << QList<double>{5};
    // A line without a number still yields one value, 0, so the row is not dropped.
    QTest::newRow("no number") << "Sales"
                               << "Sales" << QList<double>{0};
    QTest::newRow("steps") << "Name: 10, 20, 30"
                           << "Name" << QList<double>{10, 20, 30};
    // A non-finite entry keeps its place as 0; dropping it would move the 5 from step 1 to step 0.
    QTest::newRow("non-finite read as 0") << "X: nan, 5, inf"
                                          << "X" << QList<double>{0, 5, 0};
}

void TestDataPainters::parsing()
{
    QFETCH(QString, line);
    QFETCH(QString, label);
    QFETCH(QList<double>, values);
    const DataSeries d = seriesOf(line, 0, 5);
    // `QCOMPARE` leaves the function when it fails, so the `at(0)` calls below run only when there
    // is a row to read.
    QCOMPARE(d.n, 1);
    QCOMPARE(d.series.at(0).label, label);
    QCOMPARE(d.series.at(0).values, values);
}

void TestDataPainters::sampling_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("expected");
    QTest::newRow("half way") << QList<double>{0, 10} << 0.5 << 5.0;
    // Movement between steps is eased: 4 × 0.25³ = 0.0625 of the way from 0 to 10 is 0.625, where
    // a straight line would give 2.5. The half-way row alone could not tell the two apart.
    QTest::newRow("quarter eased") << QList<double>{0, 10} << 0.25 << 0.625;
    // A step beyond the last index holds the last value.
    QTest::newRow("past the end") << QList<double>{0, 10} << 7.0 << 10.0;
    QTest::newRow("whole step") << QList<double>{3, 8, 1} << 2.0 << 1.0;
    QTest::newRow("single value") << QList<double>{4} << 1.5 << 4.0;
    QTest::newRow("start") << QList<double>{3, 8} << 0.0 << 3.0;
}

void TestDataPainters::sampling()
{
    QFETCH(QList<double>, values);
    QFETCH(double, step);
    QFETCH(double, expected);
    QCOMPARE(sampleSeries(rowOf(values), step), expected);
}

void TestDataPainters::ranks()
{
    // At step 0 the values are 10, 30 and 30: the two 30s take ranks 0 and 1 in line order and the
    // 10 takes rank 2. At step 1 they are 50, 50 and 20, which gives 0, 1, 2.
    const QList<CounterRow> series = {rowOf({10, 50}), rowOf({30, 50}), rowOf({30, 20})};
    QCOMPARE(seriesRanks(series, 0), (QList<double>{2, 0, 1}));
    // Equal values keep line order.
    QCOMPARE(seriesRanks(series, 1), (QList<double>{0, 1, 2}));
    QCOMPARE(seriesRanks({}, 0), QList<double>{});
}

void TestDataPainters::stepClock_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("step");
    QTest::newRow("before 0.3 s") << "A: 1, 2, 3" << 0.2 << 6.0 << 0.0;
    QTest::newRow("last step 1 s before the end") << "A: 1, 2, 3" << 5.0 << 6.0 << 2.0;
    // The clock runs from 0.3 s to 5 s in a 6 s clip, and 2.65 s is the middle of that, so two
    // transitions stand at step 1. The time is frame 66.25; rounding it to a whole frame would
    // miss the expected step.
    QTest::newRow("middle") << "A: 1, 2, 3" << 2.65 << 6.0 << 1.0;
    QTest::newRow("one value stays 0") << "A: 5" << 3.0 << 6.0 << 0.0;
    // In a 1 s clip the end point, 1 s before the end, would come before the 0.3 s start, so the
    // run lasts 0.5 s instead: (0.55 - 0.3) / 0.5 = 0.5.
    QTest::newRow("short clip runs over 0.5 s") << "A: 1, 2" << 0.55 << 1.0 << 0.5;
    QTest::newRow("longest series sets the steps") << "A: 1, 2\nB: 1, 2, 3, 4" << 5.0 << 6.0 << 3.0;
}

void TestDataPainters::stepClock()
{
    QFETCH(QString, text);
    QFETCH(double, t);
    QFETCH(double, seconds);
    QFETCH(double, step);
    // An absolute tolerance is used because several expected steps are 0, where the relative
    // comparison `QCOMPARE` makes for doubles is of little use.
    QVERIFY(std::abs(seriesOf(text, t, seconds).step - step) < 1e-9);
}

void TestDataPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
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

void TestDataPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    const QList<double> times = {0.0, 1.0, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Going backwards through the times and drawing each frame on two pool threads exposes state
    // kept from an earlier frame or shared between painters. Every result must equal the frame
    // first drawn in order on this thread.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // The frame at 0 s is held to repeatability only, since a look may not have entered yet.
    QVERIFY(first.at(1) != blank(size));
    QVERIFY(first.at(2) != blank(size));
    // The ticker's bands carry the colour faintly, at 0.12.
    if (size.width() >= 1080)
        QVERIFY(hasColour(first.at(1), MotionGraphics::colour(kind), 10, 20)
                || hasColour(first.at(2), MotionGraphics::colour(kind), 10, 20));
}

void TestDataPainters::fallbackSeries()
{
    const QString typed = QStringLiteral("A: 10, 40, 80\nB: 30, 35, 60\nC: 50, 20, 90");
    for (int look = 0; look < kLooks; ++look) {
        for (double t : {1.0, 3.0}) {
            QCOMPARE(drawLook(look, t, QString()), drawLook(look, t, typed));
            QCOMPARE(drawLook(look, t, QStringLiteral(" \n\t\n")), drawLook(look, t, typed));
        }
    }
    // `steps` counts values, not transitions: three values per series give 3, while `step` ends at
    // 2.
    QCOMPARE(seriesOf(QString(), 0, 5).steps, 3);
}

void TestDataPainters::samePictures_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("percent grid: 150 fills all") << 2 << 1.6 << "Done: 150"
                                                 << "Done: 100";
    QTest::newRow("percent grid: -5 fills none") << 2 << 1.6 << "Done: -5"
                                                 << "Done: 0";
    // A total of 0 offers no ratio, so each side gets half, as with 7 and 7. Equal frames also
    // rule out printing the raw values.
    QTest::newRow("comparison: zeros split evenly") << 3 << 2.0 << "Yes: 0\nNo: 0"
                                                    << "Yes: 7\nNo: 7";
    QTest::newRow("comparison: negatives count 0") << 3 << 2.0 << "Yes: -4\nNo: 5"
                                                   << "Yes: 0\nNo: 5";
    // At 5 s of a 6 s clip the clock stands at step 3, beyond A's last index of 1, so A must look
    // as if its 9 had been typed for the remaining steps.
    QTest::newRow("series of 2 holds its last value") << 0 << 5.0 << "A: 1, 9\nB: 1, 2, 3, 4"
                                                      << "A: 1, 9, 9, 9\nB: 1, 2, 3, 4";
    QTest::newRow("gauge over time: 150") << 12 << 3.0 << "S: 150"
                                          << "S: 100";
    QTest::newRow("progress: 250 fills the track") << 19 << 3.0 << "A: 250"
                                                   << "A: 100";
    QTest::newRow("progress: negative") << 19 << 3.0 << "A: -8"
                                        << "A: 0";
    // A counts as 0 in the total too, so B takes the whole pie instead of 5 out of 2.
    QTest::newRow("pie: negatives share 0") << 7 << 3.0 << "A: -3\nB: 5"
                                            << "A: 0\nB: 5";
    QTest::newRow("bubbles: negatives draw none") << 1 << 2.0 << "A: -3\nB: 5"
                                                  << "A: -3\nB: 5";
}

// The comparison covers every pixel, so a clamped value must also be printed clamped wherever the
// look shows its number.
void TestDataPainters::samePictures()
{
    QFETCH(int, look);
    QFETCH(double, t);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QCOMPARE(drawLook(look, t, a), drawLook(look, t, b));
}

void TestDataPainters::lookFallback()
{
    // A painter given a look outside its own range draws its last one: 5 for `drawData`, 19 for
    // `drawDataMore`. Look 9 belongs to the second painter and 3 to the first, hence the forced
    // painter.
    const QString text = QStringLiteral("JORV: 10, 12\nNEWS: 30, 28");
    for (int look : {9, 19, -1, 100})
        QCOMPARE(drawLook(look, 2, text, QSize(480, 270), 6, Painter::First), drawLook(5, 2, text));
    for (int look : {25, 3, -1})
        QCOMPARE(drawLook(look, 2, text, QSize(480, 270), 6, Painter::More), drawLook(19, 2, text));
}

void TestDataPainters::tickerArrows()
{
    const QColor green(60, 200, 110), red(230, 70, 70);
    // A series that does not change counts as not falling, so its arrow is green.
    const QImage same = drawLook(5, 3, QStringLiteral("A: 5, 5, 5"));
    QVERIFY(hasColour(same, green, 2));
    QVERIFY(!hasColour(same, red, 2));
    const QImage falling = drawLook(5, 3, QStringLiteral("A: 9, 5, 1"));
    QVERIFY(hasColour(falling, red, 2));
    QVERIFY(!hasColour(falling, green, 2));
}

void TestDataPainters::manySeries()
{
    // 100000 rows share 270 pixels of height, about 0.0027 pixel each. The values repeat, so
    // ranking meets many ties as well.
    QStringList lines;
    for (int i = 0; i < 100000; ++i)
        lines.append(QStringLiteral("Row %1: %2, %3").arg(i).arg(i % 97).arg(i % 13));
    const QString text = lines.join(QLatin1Char('\n'));
    // Rows under a pixel high cannot show and are not drawn.
    for (int look : {4, 5, 10, 15, 19})
        QCOMPARE(drawLook(look, 2, text), blank(QSize(480, 270)));
    // The race is not expected to be blank, only to finish and to give the same frame twice.
    const QImage race = drawLook(0, 2, text);
    QCOMPARE(race, drawLook(0, 2, text));
}

// `Q_OBJECT` is used in a .cpp file here, so the generated moc code has to be included after the
// class.
QTEST_MAIN(TestDataPainters)
#include "tst_datapainters.moc"
