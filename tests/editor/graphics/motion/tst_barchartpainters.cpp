// Bar charts: every look at three times and three sizes drawn the same way
// twice, on two threads and out of order; the data and option lines, the axis
// steps, sorting, highlight, the all-zero axis, the cap on laid-out bars and
// the names of crowded bars.

#include "paintertest.h"

#include "editor/graphics/motion/barchartpieces.h"
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>
#include <cstring>

using namespace editor;

// Checks bar charts at two levels. The helpers that parse items and options, choose bars, scale
// the axis and format numbers are called directly and compared with worked values. The painters
// are then run on text made of a title line, a data line and an options line, and the pictures are
// compared pixel for pixel or searched for a colour. Exact comparison works only while drawing
// depends on nothing but its arguments, which everyLook checks with repeated, reversed and
// threaded draws. Each test with a _data partner runs once for every row that partner adds.
class TestBarChartPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void lookFallback();
    void items_data();
    void items();
    void itemValueBits_data();
    void itemValueBits();
    void options_data();
    void options();
    void axis_data();
    void axis();
    void numbers();
    void sorting();
    void laidOutBars();
    void crowdedNames_data();
    void crowdedNames();
    void noNumberDrawsNothing();
    void allZeroAxis();
    void highlight_data();
    void highlight();
    void fallbackData();
    void forms();
    void pastExplicitTop();
};

namespace {

// everyLook_data compares this with the size of the category, so a look added there without
// raising this number fails the test.
constexpr int kLooks = 8;

using paintertest::blank;
using paintertest::clipOf;
using paintertest::draw;

// Category 23 holds the bar charts. Their kinds are consecutive, so firstKind() + look is the kind
// of a look.
int firstKind()
{
    return paintertest::firstKindIn(23);
}

// Calls drawBarCharts directly, so a look outside 0..7 can be passed as well. The clip keeps the
// first kind and 8 seconds whatever the look; times become frames at 25 a second, so t = 3 is
// frame 75.
QImage drawLook(int look, double t, const QString &text, QSize size = QSize(960, 540))
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, 8), t * 25, 25, 0);
    drawBarCharts(c, look);
    return image;
}

// Stricter on alpha than the paintertest reader of the same name, which the using lines leave out.
// Near-opaque ink is asked for because soft edges and translucent names hold blended colours, and
// un-premultiplying a faint pixel loses precision.
bool hasColour(const QImage &image, const QColor &colour, int tolerance = 6)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor k = image.pixelColor(x, y);
            if (k.alpha() > 240 && std::abs(k.red() - colour.red()) <= tolerance
                && std::abs(k.green() - colour.green()) <= tolerance && std::abs(k.blue() - colour.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

// Names each bar after its index, so {1, 2} becomes "0" with 1 and "1" with 2.
QList<BarItem> itemsOf(const QList<double> &values)
{
    QList<BarItem> out;
    for (qsizetype i = 0; i < values.size(); ++i)
        out.append({QString::number(i), values.at(i)});
    return out;
}

} // namespace

void TestBarChartPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QCOMPARE(MotionGraphics::kindsIn(23), kLooks);
    for (int look = 0; look < kLooks; ++look) {
        // A landscape, a tiny and a portrait frame for each look give 24 rows.
        for (const QSize size : {QSize(1920, 1080), QSize(176, 99), QSize(1080, 1920)}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3")
                                         .arg(MotionGraphics::name(firstKind() + look))
                                         .arg(size.width())
                                         .arg(size.height())))
                << firstKind() + look << size;
        }
    }
}

void TestBarChartPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    const QList<double> times = {0.0, 1.0, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Goes backwards and draws each time on two threads at once. State kept from an earlier draw,
    // or shared between threads, would make a picture differ from the first pass.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // The picture at time 0 may be empty, as a chart can still be about to appear, so only the
    // later two must show ink.
    QVERIFY(first.at(1) != blank(size));
    QVERIFY(first.at(2) != blank(size));
}

void TestBarChartPainters::lookFallback()
{
    const QString text = QStringLiteral("Night\nA 4; B 9; C 6");
    // 8 is the first number past the end; it, a negative and a far larger one must all draw as
    // look 7.
    for (int look : {8, -1, 99})
        QCOMPARE(drawLook(look, 2, text), drawLook(7, 2, text));
}

void TestBarChartPainters::items_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("name and value") << "Online 80; Retail 64" << QStringList{"Online", "Retail"}
                                    << QList<double>{80, 64};
    // A bar sign splits items just as a semicolon does; "none" has no number, so it is left out
    // and not drawn as zero.
    QTest::newRow("bar separates, a part without number dropped")
        << "A 1 | none; B 2.5" << QStringList{"A", "B"} << QList<double>{1, 2.5};
    QTest::newRow("percent sign after a space") << "Share 40 %" << QStringList{"Share"} << QList<double>{40};
    QTest::newRow("digits and colons in the name") << "22:00 40" << QStringList{"22:00"} << QList<double>{40};
    QTest::newRow("only a number") << "12" << QStringList{""} << QList<double>{12};
    QTest::newRow("decimal comma, negative") << "Loss -3,5" << QStringList{"Loss"} << QList<double>{-3.5};
    QTest::newRow("no number anywhere") << "Title" << QStringList{} << QList<double>{};
    // The number is the leftmost run that reaches the end.
    QTest::newRow("last of several numbers")
        << "Q1 2024 15;12 34" << QStringList{"Q1 2024", "12"} << QList<double>{15, 34};
    // A number holds at most one separator and starts with a digit: "1.2.3" splits into "1." and
    // 2.3, and ",5" into "," and 5.
    QTest::newRow("two separators") << "1.2.3;a,5;,5" << QStringList{"1.", "a,", ","} << QList<double>{2.3, 5, 5};
    // A minus counts only when it touches the digits, so "A - 5" is 5 with the minus left in the
    // name, and "--5" gives one minus to each side.
    QTest::newRow("signs") << "A - 5; B -7; --5; -0.5" << QStringList{"A -", "B", "-", ""}
                           << QList<double>{5, -7, -5, -0.5};
    // "z 3." and "w 5 %%" end in something other than a number with one optional %, so they are
    // dropped. "5%5" keeps its first % in the name, and the blank part at the end adds nothing.
    QTest::newRow("nothing after the number but spaces and one %")
        << "x 12 %  ;y\t9\t%\t; 5%5 ; z 3.; w 5 %%; 7%;  ;" << QStringList{"x", "y", "5%", ""}
        << QList<double>{12, 9, 5, 7};
    QTest::newRow("letters beyond ASCII")
        << "Café 7; Ärger 1,5 %" << QStringList{"Café", "Ärger"} << QList<double>{7, 1.5};
}

void TestBarChartPainters::items()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QList<double>, values);
    const QList<BarItem> got = parseBarItems(text);
    // The counts are compared before the loop, since one part wrongly kept or dropped would shift
    // every later pair or index past the end of names.
    QCOMPARE(got.size(), names.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        QCOMPARE(got.at(i).name, names.at(i));
        QCOMPARE(got.at(i).value, values.at(i));
    }
}

// Every value is the double toDouble reads from the number, to the last bit
// (sign of zero, rounding of long fractions, numbers too long to read exactly).
void TestBarChartPainters::itemValueBits_data()
{
    QTest::addColumn<QString>("number");
    for (const char *n : {"-0", "007", "0.1", "2,675", "-0,30", "0.123456789012345", "3.14159265358979",
                          "99999999999999.9", "123456789012345", "-999999999999999", "1234567890123456",
                          "9007199254740993", "1.0000000000000001", "0.00000000000000001", "17976931348623157"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestBarChartPainters::itemValueBits()
{
    QFETCH(QString, number);
    const QList<BarItem> got = parseBarItems(QStringLiteral("A ") + number + QStringLiteral(" %"));
    QCOMPARE(got.size(), 1);
    const double want = QString(number).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    quint64 a = 0, b = 0;
    // The bits are compared because == takes -0 and 0 as equal and QCOMPARE on doubles allows a
    // small difference.
    std::memcpy(&a, &got.first().value, sizeof a);
    std::memcpy(&b, &want, sizeof b);
    QCOMPARE(a, b);
}

void TestBarChartPainters::options_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("legend");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("colours");
    // 200 is read as a percentage and gives 2.0. The rows below also show the values left when a
    // word is absent: speed 1, decimals -1 and max 0, the last two meaning automatic.
    QTest::newRow("words, numbers and colours")
        << "horizontal legend speed 200 decimals 2 #ff0000 #00ff00" << true << true << 2.0 << 2 << 0.0 << 2;
    QTest::newRow("speed 10 is 25 %") << "speed=10" << false << false << 0.25 << -1 << 0.0 << 0;
    QTest::newRow("speed 900 is 400 %") << "speed;900" << false << false << 4.0 << -1 << 0.0 << 0;
    QTest::newRow("decimals 7 gives 3") << "decimals, 7" << false << false << 1.0 << 3 << 0.0 << 0;
    QTest::newRow("max -5 is automatic") << "max -5" << false << false << 1.0 << -1 << 0.0 << 0;
    QTest::newRow("max nan reads 0") << "max nan" << false << false << 1.0 << -1 << 0.0 << 0;
    // An infinite value counts as 0 %, which is then raised to the lowest speed, 0.25.
    QTest::newRow("speed inf reads 0") << "speed inf" << false << false << 0.25 << -1 << 0.0 << 0;
    QTest::newRow("max 10, case ignored") << "MAX 10 Vertical" << false << false << 1.0 << -1 << 10.0 << 0;
    QTest::newRow("a last word without value") << "speed" << false << false << 1.0 << -1 << 0.0 << 0;
    // Colours need a # and valid digits, so neither "#zz" nor the name "red" is added to the list.
    QTest::newRow("unknown words and bad colours") << "wide #zz red" << false << false << 1.0 << -1 << 0.0 << 0;
}

void TestBarChartPainters::options()
{
    QFETCH(QString, text);
    BarOptions o;
    o.parse(text);
    QTEST(o.horizontal, "horizontal");
    QTEST(o.legend, "legend");
    QTEST(o.speed, "speed");
    QTEST(o.decimals, "decimals");
    QTEST(o.max, "max");
    // QTEST needs the same type as the column, and size() is a qsizetype.
    QTEST(int(o.colours.size()), "colours");
}

void TestBarChartPainters::axis_data()
{
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("top");
    // The top is the first multiple of the step that reaches the largest value: 99 with steps of
    // 20 gives 100.
    QTest::newRow("99") << 99.0 << 0.0 << 20.0 << 100.0;
    QTest::newRow("7.8") << 7.8 << 0.0 << 2.0 << 8.0;
    // A value already on a step gets no extra one, so the top is 100 and not 120.
    QTest::newRow("exact 100") << 100.0 << 0.0 << 20.0 << 100.0;
    // Five steps of 2.5 end at 12.5, close above 12.
    QTest::newRow("12 steps 2.5") << 12.0 << 0.0 << 2.5 << 12.5;
    QTest::newRow("0.3") << 0.3 << 0.0 << 0.1 << 0.3;
    // A typed top replaces the largest value, and the step is then worked out from 10 and not from
    // 7.
    QTest::newRow("explicit top") << 7.0 << 10.0 << 2.0 << 10.0;
    // Without a positive value the axis still has a height, so dividing by the top cannot be a
    // division by zero.
    QTest::newRow("all zero runs 0..1") << 0.0 << 0.0 << 0.2 << 1.0;
    QTest::newRow("all negative runs 0..1") << -40.0 << 0.0 << 0.2 << 1.0;
}

void TestBarChartPainters::axis()
{
    QFETCH(double, largest);
    QFETCH(double, max);
    const BarAxis a = barAxis(largest, max);
    QTEST(a.step, "step");
    QTEST(a.top, "top");
}

void TestBarChartPainters::numbers()
{
    // The options start from those of look 6, and the typed words are then laid over them.
    BarOptions o = BarOptions::forLook(6);
    o.parse(QStringLiteral("prefix $ suffix M"));
    const QList<BarItem> items = parseBarItems(QStringLiteral("A 4.2; B 7.8"));
    const int d = barDecimals(items, o.decimals);
    QCOMPARE(d, 1);
    QCOMPARE(barNumberText(7.8, d, o.prefix, o.suffix), QStringLiteral("$7.8M"));
    const BarAxis a = barAxis(7.8, o.max);
    // The axis labels use the same number of decimals as the bars, so even zero is written with
    // one.
    QCOMPARE(barNumberText(0, d, o.prefix, o.suffix), QStringLiteral("$0.0M"));
    QCOMPARE(barNumberText(a.top, d, o.prefix, o.suffix), QStringLiteral("$8.0M"));
    QCOMPARE(barDecimals(parseBarItems(QStringLiteral("A 4; B 8")), -1), 0);
    // Rounding to one decimal leaves zero, which must not keep its minus sign.
    QCOMPARE(barNumberText(-0.01, 1, QString(), QString()), QStringLiteral("0.0"));
}

void TestBarChartPainters::sorting()
{
    BarOptions o;
    o.sort = true;
    // Sorting puts the largest first and keeps the typed order among equals: b before d at 9, a
    // before c at 5. The length of 1000 leaves room for all five.
    const QList<BarItem> sorted = barsToLay(parseBarItems(QStringLiteral("a 5; b 9; c 5; d 9; e 1")), o, 1000);
    QStringList names;
    for (const BarItem &item : sorted)
        names.append(item.name);
    QCOMPARE(names, QStringList({"b", "d", "a", "c", "e"}));
    o.sort = false;
    QCOMPARE(barsToLay(parseBarItems(QStringLiteral("a 5; b 9")), o, 1000).first().name, QStringLiteral("a"));
}

void TestBarChartPainters::laidOutBars()
{
    BarOptions o;
    const QList<BarItem> many = itemsOf(QList<double>(100000, 3.0));
    // 100 pixels shared by 62 bars is about 1.6 each, gap included; the other 99938 items are not
    // laid out.
    QCOMPARE(barsToLay(many, o, 100).size(), 62); // each bar at least one pixel thick
    o.style = BarOptions::Lollipop;
    // Lollipops need more room, about 8 pixels each, so only 12 fit.
    QCOMPARE(barsToLay(many, o, 100).size(), 12);
    // With no length at all one bar is still laid out, so the list is not empty.
    QCOMPARE(barsToLay(itemsOf({1, 2}), o, 0).size(), 1);

    QString data;
    for (int i = 0; i < 100000; ++i)
        data += QStringLiteral("R%1 %2;").arg(i).arg(i % 17);
    const QImage a = drawLook(0, 3, QStringLiteral("Many\n") + data);
    QCOMPARE(a, drawLook(0, 3, QStringLiteral("Many\n") + data));
    QVERIFY(a != blank(a.size()));
}

void TestBarChartPainters::crowdedNames_data()
{
    // Where each layout puts its names on a 960x540 picture.
    QTest::addColumn<int>("look");
    // Each strip must leave out the bars, whose solid ink would exceed the limit on alpha. The
    // plot ends at y 432, so the strips below it start at 436.
    QTest::addColumn<QRect>("strip");
    QTest::newRow("under columns") << 0 << QRect(115, 436, 730, 104);
    QTest::newRow("beside bars") << 2 << QRect(0, 108, 160, 324);
    QTest::newRow("tilted") << 5 << QRect(0, 436, 690, 104);
}

// Names at 85 % opacity: ones drawn over each other would build up to full
// ink; crowded names keep only those with room, so none is overlaid, and the
// ones kept still show.
void TestBarChartPainters::crowdedNames()
{
    QFETCH(int, look);
    QFETCH(QRect, strip);
    QString data;
    for (int i = 0; i < 3000; ++i)
        data += QStringLiteral("Name %1 %2;").arg(i).arg(i % 9 + 1);
    // 3 seconds in, the names have had time to appear; 3000 of them are far more than fit side by
    // side.
    const QImage image = drawLook(look, 3, QStringLiteral("Crowd\n") + data);
    int most = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        for (int x = strip.left(); x <= strip.right(); ++x)
            most = std::max(most, qAlpha(image.pixel(x, y)));
    }
    QVERIFY2(most > 150, qPrintable(QString::number(most)));
    // 85 % of 255 is 216.75, so 218 leaves room for rounding. Two names on top of each other would
    // reach about 249.
    QVERIFY2(most <= 218, qPrintable(QString::number(most)));
}

void TestBarChartPainters::noNumberDrawsNothing()
{
    // Without a single number even the title is left out, so the frame stays fully transparent.
    for (int look = 0; look < kLooks; ++look)
        QCOMPARE(drawLook(look, 3, QStringLiteral("Title\nno numbers; here")), blank(QSize(960, 540)));
}

void TestBarChartPainters::allZeroAxis()
{
    for (int look = 0; look < kLooks; ++look) {
        // Both strings lack a positive value and so use the axis from 0 to 1. The picture must be
        // repeatable and not empty, which a division by zero could spoil.
        for (const QString &data : {QStringLiteral("A 0; B 0"), QStringLiteral("A -3; B -7; C 0")}) {
            const QImage a = drawLook(look, 3, QStringLiteral("Zero\n") + data);
            QCOMPARE(a, drawLook(look, 3, QStringLiteral("Zero\n") + data));
            QVERIFY(a != blank(a.size()));
        }
    }
}

void TestBarChartPainters::highlight_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("green");
    // Flat square bars alternate red and green; highlight greys all but the first largest.
    QTest::newRow("equal maxima: the first keeps its colour") << "A 9; B 9" << true << false;
    // The bars are red, green, red. C equals B but comes later, so it turns grey and no red is
    // left.
    QTest::newRow("the largest second") << "A 1; B 9; C 9" << false << true;
}

void TestBarChartPainters::highlight()
{
    QFETCH(QString, data);
    const QImage image = drawLook(0, 4, QStringLiteral("H\n%1\nhighlight #ff0000 #00ff00").arg(data));
    QTEST(hasColour(image, QColor(255, 0, 0)), "red");
    QTEST(hasColour(image, QColor(0, 255, 0)), "green");
    // The same chart without the word shows both colours, so a colour missing above is the work of
    // highlight.
    const QImage plain = drawLook(0, 4, QStringLiteral("H\n%1\n#ff0000 #00ff00").arg(data));
    QVERIFY(hasColour(plain, QColor(255, 0, 0)));
    QVERIFY(hasColour(plain, QColor(0, 255, 0)));
}

void TestBarChartPainters::fallbackData()
{
    // Empty text and text of blanks must both draw as if this title and data had been typed.
    const QString data = QStringLiteral("Online 80; Retail 64; Partners 99; Direct 87; Events 72");
    for (int look = 0; look < kLooks; ++look) {
        QCOMPARE(drawLook(look, 3, QString()), drawLook(look, 3, QStringLiteral("Revenue by channel\n") + data));
        QCOMPARE(drawLook(look, 3, QStringLiteral(" \n  ")),
                 drawLook(look, 3, QStringLiteral("Revenue by channel\n") + data));
    }
}

void TestBarChartPainters::forms()
{
    // The newline at the end makes whatever is appended the options line.
    const QString data = QStringLiteral("T\nA 4; B 9; C 6\n");
    // The corner word makes no difference to 3d bars, while the outline bars on the next line must
    // change with it.
    QCOMPARE(drawLook(3, 4, data + "3d rounded"), drawLook(3, 4, data + "3d square"));
    QVERIFY(drawLook(7, 4, data + "outline rounded") != drawLook(7, 4, data + "outline square"));
    const QImage two = drawLook(0, 4, data + "horizontal legend speed 200 decimals 2 #ff0000 #00ff00");
    QVERIFY(hasColour(two, QColor(255, 0, 0)));
    QVERIFY(hasColour(two, QColor(0, 255, 0)));
    // Twice the speed: at 0.6 s the chart is where it is at 1.2 s otherwise.
    QCOMPARE(drawLook(0, 0.6, data + "horizontal legend speed 200 decimals 2 #ff0000 #00ff00"),
             drawLook(0, 1.2, data + "horizontal legend decimals 2 #ff0000 #00ff00"));
    // An item without a name still gets its bar.
    QVERIFY(hasColour(drawLook(0, 4, QStringLiteral("T\n12\n#ff0000")), QColor(255, 0, 0)));
}

void TestBarChartPainters::pastExplicitTop()
{
    // One bar of 50 on an axis to 10 stops 5 % above the top: the plot runs
    // from y 108 to 432 on a 960 x 540 frame, so the bar ends at 91.8.
    const QImage image = drawLook(0, 4, QStringLiteral("T\nA 50\nmax 10 #ff0000"));
    const QColor red(255, 0, 0);
    // 5 % of the plot height of 324 is 16.2, and 108 - 16.2 = 91.8. y 95 is therefore inside the
    // part above the axis top, and y 89 is past the bar's end.
    QCOMPARE(image.pixelColor(480, 95), red);
    QVERIFY(image.pixelColor(480, 89) != red);
}

QTEST_MAIN(TestBarChartPainters)
#include "tst_barchartpainters.moc"
