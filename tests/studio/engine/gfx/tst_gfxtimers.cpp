/*
 * Checks the on-air clocks at two levels: the time state read from an item, and the pixels of the
 * finished picture. The small helpers first build a context or draw a full 1920 x 1080 frame, then
 * measure colours and brightness in it. The picture tests work out by hand, as shares of the frame
 * height, where a bar, segment or card should be and probe there, so a change in a design's layout
 * must be followed here. Every picture is drawn for a stated time in milliseconds, so no test
 * waits for a real clock.
 */
#include "studio/engine/gfx/gfxtimerclock.h"

#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxitem.h"
#include "studio/engine/gfx/gfxpicture.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;

// Fills in just what the clock reading needs and sets no painter, so the result is for
// gfxTimerState and not for drawing.
GfxPaintContext contextAt(const GfxItem &item, double timeMs)
{
    GfxPaintContext c;
    // The context keeps a pointer, so the item must outlive it; passing a temporary item would
    // leave it dangling once the full expression ends.
    c.item = &item;
    c.width = kW;
    c.height = kH;
    c.timeMs = timeMs;
    return c;
}

// Draws over opaque black, so translucent parts come out darker instead of transparent and can be
// judged by grey value. An exit time of -1 means the item is not leaving.
QImage draw(const GfxItem &item, double timeMs, double exitMs = -1)
{
    QImage picture(kW, kH, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    renderGfx(item, painter, QRectF(0, 0, kW, kH), timeMs, exitMs, 0.05, 0.93);
    painter.end();
    return picture;
}

// Compares each channel by itself and ignores alpha.
bool near(QRgb a, const QColor &b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
        && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Pixels in the row y between x0 and x1 that show the colour.
int runOf(const QImage &picture, int y, int x0, int x1, const QColor &color)
{
    // Matches are counted wherever they lie, so gaps do not end the run. The tolerance of 12 per
    // channel drops most of the antialiased end pixels.
    int n = 0;
    for (int x = x0; x < x1; ++x)
        n += near(picture.pixel(x, y), color, 12);
    return n;
}

int brightest(const QImage &picture, const QRect &area)
{
    int best = 0;
    // Every second row and column is enough for large digits and reads a quarter of the pixels; a
    // single bright pixel could be missed.
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            best = std::max(best, qGray(picture.pixel(x, y)));
    return best;
}

} // namespace

class TestGfxTimers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the _data slot first and then runs the slot of the same name once for each
    // row, so the two names must stay paired.
    void readsDurations_data();
    void readsDurations();
    void clockTexts_data();
    void clockTexts();
    void blinks_data();
    void blinks();
    void finishedDigitsDim();
    void progressBarFills_data();
    void progressBarFills();
    void countdownScreenHalfRun();
    void flipCardsRiseInTurn_data();
    void flipCardsRiseInTurn();
    void everyDesignDrawsInside_data();
    void everyDesignDrawsInside();
    void keptGlowFollowsSizeAndText();
};

void TestGfxTimers::readsDurations_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");
    QTest::newRow("seconds") << "45" << 45.0;
    QTest::newRow("minutes") << "10:00" << 600.0;
    QTest::newRow("hours") << "1:30:00" << 5400.0;
    QTest::newRow("fraction") << "1.5" << 1.5;
    QTest::newRow("spaces") << " 2 : 05 " << 125.0;
    // One unreadable piece spoils the whole text: the result is 0, not the 5 minutes before the
    // colon.
    QTest::newRow("empty piece") << "5:" << 0.0;
    QTest::newRow("word") << "soon" << 0.0;
    QTest::newRow("four pieces") << "1:2:3:4" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void TestGfxTimers::readsDurations()
{
    QFETCH(QString, text);
    QFETCH(double, seconds);
    QCOMPARE(parseGfxDuration(text), seconds);
}

void TestGfxTimers::clockTexts_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<double>("fraction");
    QTest::newRow("full at start") << "10:00" << 0.0 << "10:00" << false << 1.0;
    // Counting down rounds up to whole seconds: 599.001 s left still reads 10:00, while the
    // fraction keeps the exact time.
    QTest::newRow("just before a second") << "10:00" << 999.0 << "10:00" << false << (600 - 0.999) / 600;
    QTest::newRow("one second in") << "10:00" << 1000.0 << "09:59" << false << 599.0 / 600;
    QTest::newRow("half run") << "10:00" << 300000.0 << "05:00" << false << 0.5;
    // Half a second left reads 00:01, so 00:00 appears only when the clock has really finished.
    QTest::newRow("last second") << "10:00" << 599500.0 << "00:01" << false << 0.5 / 600;
    QTest::newRow("reaches zero") << "10:00" << 600000.0 << "00:00" << true << 0.0;
    QTest::newRow("stays finished") << "10:00" << 900000.0 << "00:00" << true << 0.0;
    QTest::newRow("plain seconds") << "90" << 0.0 << "01:30" << false << 1.0;
    QTest::newRow("hours") << "2:00:00" << 0.0 << "2:00:00" << false << 1.0;
    QTest::newRow("below an hour") << "2:00:00" << 3601000.0 << "59:59" << false << 3599.0 / 7200;
    // Any start that parses to zero or less counts up instead. Such a clock never finishes, and
    // its fraction is the part of the current minute that has passed.
    QTest::newRow("up from zero") << "" << 0.0 << "00:00" << false << 0.0;
    // Counting up rounds down: 61.5 s reads 01:01, and 1.5 s of the second minute gives 1.5 / 60.
    QTest::newRow("up, zero text") << "00:00" << 61500.0 << "01:01" << false << 1.5 / 60;
    QTest::newRow("up, negative") << "-5" << 59999.0 << "00:59" << false << 59.999 / 60;
    QTest::newRow("up, word") << "later" << 30000.0 << "00:30" << false << 0.5;
    QTest::newRow("up past an hour") << "" << 3600000.0 << "1:00:00" << false << 0.0;
    QTest::newRow("up, hour and a bit") << "" << 3725000.0 << "1:02:05" << false << 5.0 / 60;
    // A time before the start is held at zero and does not show a negative clock.
    QTest::newRow("before air") << "" << -500.0 << "00:00" << false << 0.0;
}

void TestGfxTimers::clockTexts()
{
    QFETCH(QString, from);
    QFETCH(double, timeMs);
    GfxItem item = GfxItem::defaults(1700);
    item.text2 = from;
    const GfxTimerState s = gfxTimerState(contextAt(item, timeMs));
    QTEST(s.text, "text");
    QTEST(s.finished, "finished");
    QFETCH(double, fraction);
    // An absolute tolerance is used because QCOMPARE on doubles is relative and becomes far too
    // strict when the expected fraction is 0.
    QVERIFY2(std::abs(s.fraction - fraction) < 1e-9, qPrintable(QString::number(s.fraction)));
}

void TestGfxTimers::blinks_data()
{
    QTest::addColumn<bool>("finished");
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<double>("factor");
    // 600 ms would fall in the dim part of the period, so this row shows that only a finished
    // clock blinks.
    QTest::newRow("running") << false << 600.0 << 1.0;
    // The period is 900 ms: bright for the first 520, then dim. Starting at 900 * 700 checks that
    // the phase holds after many periods.
    QTest::newRow("finished, bright") << true << 900.0 * 700 + 519 << 1.0;
    QTest::newRow("finished, dim from 520") << true << 900.0 * 700 + 520 << 0.25;
    QTest::newRow("finished, dim to 899") << true << 900.0 * 700 + 899 << 0.25;
    QTest::newRow("finished, bright again") << true << 900.0 * 701 << 1.0;
}

void TestGfxTimers::blinks()
{
    QFETCH(bool, finished);
    QFETCH(double, timeMs);
    GfxTimerState s;
    s.finished = finished;
    QTEST(gfxBlinkFactor(s, timeMs), "factor");
}

void TestGfxTimers::finishedDigitsDim()
{
    // Big digits countdown screen, finished: the digits' brightest pixel drops in the dim phase.
    GfxItem item = GfxItem::defaults(1735);
    item.text2 = QStringLiteral("0:10");
    // The middle of the screen, columns 576 to 1343 and rows 432 to 647, where the digits stand.
    const QRect digits(int(0.3 * kW), int(0.4 * kH), int(0.4 * kW), int(0.2 * kH));
    // The ten seconds are over at 10000 ms. 10800 is 12 whole periods of 900, so adding 100 lands
    // in the bright part and adding 700 in the dim part.
    const int bright = brightest(draw(item, 10800 + 100), digits);
    const int dim = brightest(draw(item, 10800 + 700), digits);
    QVERIFY2(bright > 240, qPrintable(QString::number(bright)));
    QVERIFY2(dim < 140, qPrintable(QString::number(dim)));
    // A running clock does not blink.
    QCOMPARE(brightest(draw(item, 5400 + 700), digits) > 240, true);
}

void TestGfxTimers::progressBarFills_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<double>("share");
    // Taken one second in, so 59 of 60 seconds remain and the bar is just short of full.
    QTest::newRow("full") << "1:00" << 1000.0 << 59.0 / 60;
    QTest::newRow("half") << "1:00" << 30000.0 << 0.5;
    QTest::newRow("empty at the end") << "1:00" << 60000.0 << 0.0;
    QTest::newRow("counting up fills the minute") << "" << 45000.0 << 0.75;
    QTest::newRow("and starts again") << "" << 75000.0 << 0.25;
}

void TestGfxTimers::progressBarFills()
{
    QFETCH(QString, from);
    QFETCH(double, timeMs);
    QFETCH(double, share);
    GfxItem item = GfxItem::defaults(1710);
    item.text2 = from;
    item.text3.clear();
    // The accent and the second colour are far apart, so a pixel of the track cannot pass for a
    // filled one.
    item.accent = QColor(0, 220, 0);
    item.color2 = QColor(20, 20, 60);
    const QImage picture = draw(item, timeMs);
    const double th = 0.058 * kH;
    const double pw = 0.36 * kH;
    // The panel ends at 94.5 % of the width. With pw = 388.8 and th = 62.64 the track starts near
    // x = 1444 and is about 351 px long.
    const double left = 0.945 * kW - pw + 0.3 * th;
    const double track = pw - 0.6 * th;
    const int y = int(0.05 * kH + th + 0.3 * 0.008 * kH);
    // The search reaches 4 px past both ends of the track, so a fill that runs over is counted and
    // fails. At half the count should be about 176.
    const int filled = runOf(picture, y, int(left) - 4, int(left + track) + 4, item.accent);
    QVERIFY2(std::abs(filled - share * track) <= 3, qPrintable(QStringLiteral("%1 of %2").arg(filled).arg(track)));

    // Segments light the same share of twelve.
    item.type = 1725;
    const QImage segments = draw(item, timeMs);
    const double sg = 0.004 * kH;
    const double sw = 0.3 * kH;
    // Eleven gaps lie between twelve segments: (324 - 32.4 - 47.52) / 12 gives 20.34 px for each.
    const double sgw = (sw - 0.03 * kH - 11 * sg) / 12;
    const double panelLeft = 0.945 * kW - sw;
    const double panelBottom = 0.05 * kH + 0.07 * kH + 0.012 * kH + 0.022 * kH;
    const int sy = int(panelBottom - 0.012 * kH - 0.01 * kH + 0.006 * kH);
    int lit = 0;
    for (int i = 0; i < 12; ++i)
        lit += near(segments.pixel(int(panelLeft + 0.015 * kH + i * (sgw + sg) + sgw / 2), sy), item.accent, 12);
    // The share is rounded to whole segments: 59 / 60 of twelve is 11.8 and lights all twelve,
    // 0.75 lights nine.
    QCOMPARE(lit, int(std::lround(share * 12)));
}

void TestGfxTimers::countdownScreenHalfRun()
{
    GfxPicRequest request;
    QString why;
    // The number after the @ is the time in milliseconds. The item keeps its default text, so
    // these checks depend on that default being a ten minute run.
    QVERIFY(GfxPicRequest::parse(QStringLiteral("1735:0:0@300000=b.png"), &request, &why));
    const QImage half = renderGfxPicture(request, QSize(kW, kH));
    const QColor ember(255, 106, 61);
    QCOMPARE(QColor(half.pixel(700, 749)), ember);
    // Beyond the fill the picture must still be opaque: this design covers the whole frame.
    const QRgb unfilled = half.pixel(1100, 749);
    QVERIFY(!near(unfilled, ember, 60));
    QCOMPARE(qAlpha(unfilled), 255);
    // The end of the fill sits in the middle of the line.
    QVERIFY(near(half.pixel(955, 749), ember, 2));
    QVERIFY(!near(half.pixel(965, 749), ember, 60));

    // At the start the same column is not lit, so this line fills as time passes, unlike the
    // corner bar, which empties.
    QVERIFY(GfxPicRequest::parse(QStringLiteral("1735:0:0@0=b.png"), &request, &why));
    QVERIFY(!near(renderGfxPicture(request, QSize(kW, kH)).pixel(700, 749), ember, 60));
    // Finished: the whole line is the accent.
    QVERIFY(GfxPicRequest::parse(QStringLiteral("1735:0:0@600100=b.png"), &request, &why));
    // 600100 ms is 700 ms into a blink period, the dim part, so this also shows that the line
    // keeps its full colour while the digits dim.
    QCOMPARE(QColor(renderGfxPicture(request, QSize(kW, kH)).pixel(1300, 749)), ember);
}

void TestGfxTimers::flipCardsRiseInTurn_data()
{
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<int>("card");  // index among the cards
    QTest::addColumn<int>("delay"); // its start: 150 ms plus 60 ms per character, colon included
    // The clock reads 09:30, so the characters are 0, 9, colon, 3, 0. Card 1 is character 1 and
    // starts at 150 + 60 = 210; card 2 is character 3 and starts at 150 + 180 = 330.
    QTest::newRow("second card starting") << 380.0 << 1 << 210;
    QTest::newRow("third card after the colon") << 380.0 << 2 << 330;
    QTest::newRow("last card not yet") << 380.0 << 3 << 390;
    QTest::newRow("first card overshooting") << 380.0 << 0 << 150;
    QTest::newRow("all settled") << 1200.0 << 3 << 390;
}

void TestGfxTimers::flipCardsRiseInTurn()
{
    QFETCH(double, timeMs);
    QFETCH(int, card);
    QFETCH(int, delay);
    GfxItem item = GfxItem::defaults(1737);
    item.text2 = QStringLiteral("9:30");
    item.color2 = QColor(40, 40, 90);
    const QImage picture = draw(item, timeMs);
    const double cw = 0.2 * kH;
    const double g = 0.022 * kH;
    const double cc = 0.07 * kH;
    const double tw = 4 * (cw + g) + cc;
    // tw counts a gap after every card, the last one too; adding g back takes that one off, so the
    // row is centred by what is visible.
    const double x0 = (kW - tw + g) / 2;
    const double x = x0 + card * (cw + g) + (card >= 2 ? cc : 0) + 0.13 * cw; // beside the digit
    const double y0 = 0.35 * kH;
    // Each card takes 500 ms to rise 0.06 of the height, about 65 px. At 380 ms card 1 is (380 -
    // 210) / 500 = 0.34 through its time. An eased value above 1 puts the edge above y0.
    const double expected = y0 + (1 - easeOutBack((timeMs - delay) / 500)) * 0.06 * kH;
    // The card's top edge is the sharpest step down the column near y0.
    int edge = -1;
    int best = 0;
    // The window runs from 43 px above the resting edge to 97 px below it, which holds both the
    // overshoot and a card that has not started.
    for (int y = int(y0 - 0.04 * kH); y < int(y0 + 0.09 * kH); ++y) {
        const int step = std::abs(qGray(picture.pixel(int(x), y)) - qGray(picture.pixel(int(x), y - 1)));
        // Only a strictly larger step replaces the best one, so the topmost of equal steps wins. A
        // flat column leaves the edge at -1 and fails below.
        if (step > best) {
            best = step;
            edge = y;
        }
    }
    QVERIFY2(std::abs(edge - expected) <= 2,
             qPrintable(QStringLiteral("edge %1, expected %2").arg(edge).arg(expected)));
}

void TestGfxTimers::everyDesignDrawsInside_data()
{
    QTest::addColumn<int>("type");
    for (int type = 1700; type < 1740; ++type)
        QTest::newRow(qPrintable(QString::number(type))) << type;
}

void TestGfxTimers::everyDesignDrawsInside()
{
    QFETCH(int, type);
    GfxItem item = GfxItem::defaults(type);
    QImage picture(kW, kH, QImage::Format_ARGB32_Premultiplied);
    for (const double t : {0.0, 2500.0, 3725000.0}) {
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // An opacity other than 1 shows whether a design puts the painter back as it found it.
        painter.setOpacity(0.5);
        renderGfx(item, painter, QRectF(0, 0, kW, kH), t, -1, 0.05, 0.93);
        QCOMPARE(painter.opacity(), 0.5);
        painter.end();
        const QRect b = opaqueBounds(picture);
        // At 0 ms the entrance may not have drawn anything yet, so only the restored opacity is
        // checked.
        if (t == 0)
            continue;
        QVERIFY(!b.isEmpty());
        // Types below 1735 must keep to the right margin and the top line, with 4 px to spare for
        // soft edges. From 1735 on the designs fill the screen and have no such limit.
        if (type < 1735)
            QVERIFY2(b.right() <= int(0.945 * kW) + 4 && b.top() >= int(0.05 * kH) - 4,
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
    }
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderGfx(item, painter, QRectF(0, 0, kW, kH), 5000, 500, 0.05, 0.93);
    painter.end();
    QVERIFY(opaqueBounds(picture).isEmpty());
}

void TestGfxTimers::keptGlowFollowsSizeAndText()
{
    // The Ring, Flip cards and Neon screens keep their strokes per thread: a preview drawn in between,
    // or a new second, must not leave the programme with the wrong picture.
    for (const int type : {1736, 1737, 1739}) {
        const GfxItem other = GfxItem::defaults(type);
        const QImage first = draw(other, 5000);
        QImage preview(640, 360, QImage::Format_ARGB32_Premultiplied);
        preview.fill(Qt::black);
        {
            QPainter painter(&preview);
            renderGfx(other, painter, QRectF(0, 0, 640, 360), 5000, -1, 0.05, 0.93);
        }
        // The next second must look different, or the comparison after it would prove nothing.
        // Going back to 5000 ms must then give exactly the first picture.
        QVERIFY(draw(other, 6000) != first);
        QCOMPARE(draw(other, 5000), first);
    }
    const GfxItem item = GfxItem::defaults(1739);
    QImage scaled(kW, kH, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::black);
    {
        // The braces end the painter before the picture is read below.
        QPainter painter(&scaled);
        painter.scale(0.5, 0.5);
        renderGfx(item, painter, QRectF(0, 0, kW, kH), 5000, -1, 0.05, 0.93);
    }
    // The same second drawn at half scale matches the half-size picture drawn directly.
    QImage half(960, 540, QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::black);
    {
        QPainter painter(&half);
        renderGfx(item, painter, QRectF(0, 0, 960, 540), 5000, -1, 0.05, 0.93);
    }
    const QRect digits(int(0.3 * 960), int(0.4 * 540), int(0.4 * 960), int(0.2 * 540));
    int differing = 0;
    for (int y = digits.top(); y <= digits.bottom(); ++y)
        for (int x = digits.left(); x <= digits.right(); ++x)
            differing += std::abs(qGray(half.pixel(x, y)) - qGray(scaled.pixel(x, y))) > 40;
    QVERIFY2(differing < digits.width() * digits.height() / 50, qPrintable(QString::number(differing)));
}

// Drawing text needs the fonts of a QGuiApplication, which this macro sets up.
QTEST_MAIN(TestGfxTimers)
#include "tst_gfxtimers.moc"
