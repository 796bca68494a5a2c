// The painters of the broadcast kinds, drawn offscreen and read back at known
// points of known frames, at 1920 × 1080 and at 1280 × 720 (scale 2/3).
#include "editor/graphics/broadcast/broadcastctx.h"
#include "editor/graphics/broadcast/broadcastdraw.h"
#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/graphics/broadcast/broadcastpainters.h"
#include "editor/model/project.h"

#include <QGuiApplication>
#include <QHash>
#include <QPixmap>
#include <QTest>

#include <cmath>

using namespace editor;

namespace {

// Both graphic and draw convert seconds with this rate, so one frame is 0.04 s and a time such as
// 2.96 s lands on frame 74.
constexpr int kFps = 25;

// The length is rounded to whole frames: 6 s gives 150. A clip without text has to draw the kind's
// sample lines, which the name strap test relies on when it measures "Name Surname". Tests that
// want no lettering pass a line break or a space instead.
Clip graphic(int kind, double seconds, const QString &text = {})
{
    Clip clip;
    clip.fx->overlay = kind;
    clip.fx->text = text;
    clip.length = std::llround(seconds * kFps);
    return clip;
}

// The frame position is handed over unrounded, so 0.5 s is frame 12.5 and an animation can be read
// between two frames.
QImage draw(const Clip &clip, double seconds, int width = 1920, int height = 1080)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined bytes. Without this fill, clear and anyPainted could take
    // leftovers for drawing.
    image.fill(Qt::transparent);
    drawBroadcast(image, clip, seconds * kFps, kFps, 0);
    return image;
}

// Compares the four channels one by one, alpha included, and logs both colours on a mismatch.
// Coordinates are cut to whole pixels, not rounded. pixelColor undoes the premultiplication, which
// costs a little precision on translucent parts, so the default tolerance is 4; opaque flat
// colours can be checked with 0.
bool near(const QImage &image, double x, double y, const QColor &want, int tolerance = 4)
{
    const QColor got = image.pixelColor(int(x), int(y));
    const bool ok = std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance
        && std::abs(got.blue() - want.blue()) <= tolerance && std::abs(got.alpha() - want.alpha()) <= tolerance;
    if (!ok)
        qWarning() << "at" << x << y << "got" << got << "want" << want;
    return ok;
}

// Demands an alpha of exactly 0, so even a faint antialiased edge counts as painted. Callers
// therefore probe a few pixels away from a shape's border.
bool clear(const QImage &image, double x, double y)
{
    return qAlpha(image.pixel(int(x), int(y))) == 0;
}

// Looks at one pixel in four, on even rows and columns. That finds bars and text, but a lone dot
// on an odd row or column would be missed.
bool anyPainted(const QImage &image)
{
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// A context like the one drawBroadcast makes, for measuring.
BroadcastCtx measuring(double width)
{
    BroadcastCtx c;
    c.family = QStringLiteral("Arial");
    c.width = width;
    c.height = width * 9 / 16;
    c.scale = width / 1920;
    // The safe area leaves 5 percent free on each side. At 1920 × 1080 it runs from 96 to 1824
    // across and from 54 to 1026 down, and the positions in the tests are counted from these
    // edges.
    c.safe = QRectF(0.05 * c.width, 0.05 * c.height, 0.9 * c.width, 0.9 * c.height);
    return c;
}

// A frame of the kind painted through a context as drawBroadcast makes it; with inPlace set, on a
// pixmap (not a picture's own rows), so every part is drawn in place on this thread in turn.
QImage framePainted(int kind, void (*paint)(const BroadcastCtx &), QSize size, double seconds, bool inPlace)
{
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p;
    if (inPlace)
        p.begin(&pixmap);
    else
        p.begin(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    BroadcastCtx c = measuring(size.width());
    c.painter = &p;
    // measuring assumes a 16:9 picture, so the height and the safe area are set again from the
    // real size. For 1920 × 420 the safe bottom becomes 399 instead of 1026, while the scale,
    // taken from the width, stays 1.
    c.height = size.height();
    c.safe = QRectF(0.05 * c.width, 0.05 * c.height, 0.9 * c.width, 0.9 * c.height);
    c.fps = 25;
    c.length = broadcastSeconds(kind);
    c.accent = broadcastAccent(kind);
    // The sample text depends on the length in whole seconds, so the lines are made after the
    // length is known.
    c.lines = broadcastSampleText(kind, int(std::lround(c.length))).split(QLatin1Char('\n'));
    c.t = seconds;
    // Held at 0, so a time past the end does not give the painter a negative remainder.
    c.remaining = std::max(c.length - seconds, 0.0);
    paint(c);
    // Painting has to be finished before the pixmap is converted or the frame is returned, as the
    // painter still holds its surface until then.
    p.end();
    return inPlace ? pixmap.toImage() : frame;
}

// Expected colours of the dark and light plates. They are drawn on a transparent picture, so their
// own alpha, 235 or 240, is what near reads back; over an opaque background the values would
// differ.
const QColor kInk(14, 16, 22, 235);
const QColor kLightPill(250, 250, 250, 240);

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// added there. Slots without such a partner run once.
class TstBroadcastPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyKindPaints_data();
    void everyKindPaints();
    void nameStrapOpensAndCloses_data();
    void nameStrapOpensAndCloses();
    void livePillsFromTheRight_data();
    void livePillsFromTheRight();
    void scoreClock_data();
    void scoreClock();
    void scoreBugWithoutClock();
    void brandingClock_data();
    void brandingClock();
    void bannerFlashes_data();
    void bannerFlashes();
    void headlineSlots_data();
    void headlineSlots();
    void onAirClock_data();
    void onAirClock();
    void leaderEnds_data();
    void leaderEnds();
    void colourBars_data();
    void colourBars();
    void skyKinds_data();
    void skyKinds();
    void electionValues_data();
    void electionValues();
    void creditsEndASecondEarly();
    void sideBySideAsInPlace_data();
    void sideBySideAsInPlace();
};

// The loop follows broadcastKindCount, so a newly added kind is tested at both sizes without a new
// row here.
void TstBroadcastPainters::everyKindPaints_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("width");
    for (int width : {1920, 1280})
        for (int kind = 0; kind < broadcastKindCount(); ++kind)
            QTest::addRow("%d at %d", kind, width) << kind << width;
}

void TstBroadcastPainters::everyKindPaints()
{
    QFETCH(int, kind);
    QFETCH(int, width);
    const int height = width * 9 / 16;
    const double seconds = broadcastSeconds(kind);
    // The moment is a little past the middle: 3.3 s for a graphic of 6 s, away from its opening
    // and closing moves.
    const QImage image = draw(graphic(kind, seconds), seconds / 2 + 0.3, width, height);
    QVERIFY(anyPainted(image));
    // A full-frame kind must be opaque right into the corner. The other kinds are overlays and
    // have to leave the top centre untouched, so the picture under them shows.
    if (broadcastFullFrame(kind))
        QCOMPARE(qAlpha(image.pixel(2, 2)), 255);
    else if (kind != 12) // the quote card dims the whole picture
        QVERIFY(clear(image, width / 2, 2));
}

void TstBroadcastPainters::nameStrapOpensAndCloses_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("open"); // fraction of the full width, 0: nothing at all
    QTest::newRow("closed at the start") << 1920 << 0.0 << 0.0;
    QTest::newRow("full at half a second") << 1920 << 0.5 << 1.0;
    // Closing is a movement, not a cut: at 5.8 s of 6 s the right edge stands halfway.
    QTest::newRow("half closed 0.2 s before the end") << 1920 << 5.8 << 0.5;
    QTest::newRow("closed at the end") << 1920 << 6.0 << 0.0;
    QTest::newRow("720p full") << 1280 << 3.0 << 1.0;
    QTest::newRow("720p closed") << 1280 << 0.0 << 0.0;
}

void TstBroadcastPainters::nameStrapOpensAndCloses()
{
    QFETCH(int, width);
    QFETCH(double, t);
    QFETCH(double, open);
    const QImage image = draw(graphic(4, 6), t, width, width * 9 / 16);
    // A closed strap has no edge to measure. It must leave no trace at all, not even the accent
    // bar.
    if (open == 0) {
        QVERIFY(!anyPainted(image));
        return;
    }
    const BroadcastCtx c = measuring(width);
    const double s = c.scale;
    // The strap is as wide as the wider of its two lines plus 70 scaled pixels of padding, but at
    // most three quarters of the safe width, 1296 pixels at 1920. The text is measured with the
    // context's own textWidth, so the expected edge follows the font that is installed.
    const double full = std::min(std::max(c.textWidth(QStringLiteral("Name Surname"), 60, 700),
                                          c.textWidth(QStringLiteral("Role, organisation"), 36, 400))
                                     + 70 * s,
                                 0.75 * c.safe.width());
    // At 1920 the plates start at 110, beside the accent bar between 96 and 110. The role plate
    // begins at 930 and the name plate at 846; at 1280 these distances shrink to two thirds.
    const double left = c.safe.left() + 14 * s;
    const double roleTop = c.safe.bottom() - 96 * s;
    const double nameTop = roleTop - 84 * s;
    QVERIFY(near(image, c.safe.left() + 7 * s, nameTop + 40 * s, QColor(245, 166, 35)));
    QVERIFY(near(image, left + 8 * s, nameTop + 3 * s, QColor(250, 250, 250, 245)));
    QVERIFY(near(image, left + 8 * s, roleTop + 50 * s, kInk));
    // The strap grows from its left end, so only the right edge moves with the open fraction.
    // Probing 3 pixels on either side of it pins the width without touching the antialiased
    // border.
    const double right = left + full * open;
    QVERIFY(near(image, right - 3, roleTop + 50 * s, kInk));
    QVERIFY(clear(image, right + 3, roleTop + 50 * s));
}

void TstBroadcastPainters::livePillsFromTheRight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("nextToTheTime");
    // The middle line is empty, so the red LIVE pill has to move up to the time instead of leaving
    // a hole.
    QTest::newRow("no gap for an empty place") << "LIVE\n\n19:05" << QColor(220, 30, 40);
    QTest::newRow("the place beside the time") << "LIVE\nYEREVAN\n19:05" << kLightPill;
}

void TstBroadcastPainters::livePillsFromTheRight()
{
    QFETCH(QString, text);
    QFETCH(QColor, nextToTheTime);
    const QImage image = draw(graphic(5, 10, text), 5);
    const BroadcastCtx c = measuring(1920);
    // Pills are laid out from the safe right edge inwards. The time takes its text width plus 40
    // pixels; 3 pixels further left must be the gap, and 9 pixels further left already the next
    // pill.
    const double timeWidth = c.textWidth(QStringLiteral("19:05"), 34, 600) + 40;
    const double top = c.safe.top() + 3;
    QVERIFY(near(image, c.safe.right() - 3, top, kInk));
    QVERIFY(clear(image, c.safe.right() + 3, top));
    QVERIFY(clear(image, c.safe.right() - timeWidth - 3, top));
    QVERIFY(near(image, c.safe.right() - timeWidth - 9, top, nextToTheTime));
}

// A leading ">" marks a running clock. Seconds are cut, not rounded, so 5.9 s adds 5. Minutes are
// padded to two digits and may pass 99 without turning into hours: 120:59 plus one second is
// 121:00. A line without the mark comes back unchanged.
void TstBroadcastPainters::scoreClock_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("clock");
    QTest::newRow("start") << ">12:30" << 0.0 << "12:30";
    QTest::newRow("whole seconds") << ">12:30" << 5.9 << "12:35";
    QTest::newRow("a minute on") << ">12:30" << 60.0 << "13:30";
    QTest::newRow("spaces and one digit") << " > 0:05 " << 0.0 << "00:05";
    QTest::newRow("three-digit minutes") << ">120:59" << 1.0 << "121:00";
    QTest::newRow("a word stays") << "HALF TIME" << 30.0 << "HALF TIME";
}

void TstBroadcastPainters::scoreClock()
{
    QFETCH(QString, line);
    QFETCH(double, t);
    // The namespace must be written out, because inside this slot the plain name means the slot
    // itself.
    QTEST(editor::scoreClock(line, t), "clock");
}

void TstBroadcastPainters::scoreBugWithoutClock()
{
    const BroadcastCtx c = measuring(1920);
    const double underline = c.safe.top() + 58;
    // In picture pixels the score part ends at 96 + 428 = 524 and its underline is read at 54 + 58
    // = 112.
    const double end = c.safe.left() + 428;
    // The last line break leaves an empty fifth line, where the clock would stand. Nothing may
    // then be painted to the right of 524, neither the underline nor an empty pill.
    QImage image = draw(graphic(9, 30, QStringLiteral("HOME\n1\nAWAY\n2\n")), 10);
    QVERIFY(near(image, end - 3, underline, QColor(250, 250, 250, 204)));
    QVERIFY(clear(image, end + 3, underline));
    QVERIFY(clear(image, end + 12, c.safe.top() + 4));
    // With a clock line the light pill appears at 534, a spot just inside the area that had to be
    // clear before.
    image = draw(graphic(9, 30, QStringLiteral("HOME\n1\nAWAY\n2\n>45:00")), 10);
    QVERIFY(near(image, end + 10, c.safe.top() + 4, kLightPill));
    QVERIFY(near(image, c.safe.left() + 150 + 4, c.safe.top() + 4, QColor(30, 110, 220)));
}

// The clock word is recognised in English and Russian and in capitals, and it is dropped from the
// result. The time runs on with the clip and wraps at midnight: 23:59 plus 60 s is 00:00. Other
// lines pass through as they are.
void TstBroadcastPainters::brandingClock_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("text");
    QTest::newRow("before midnight") << "clock 23:59" << 0.0 << "23:59";
    QTest::newRow("past midnight") << "clock 23:59" << 60.0 << "00:00";
    QTest::newRow("one-digit hours") << "time 7:05" << 0.0 << "07:05";
    QTest::newRow("capitals") << "CLOCK 19:00" << 0.0 << "19:00";
    QTest::newRow("Russian") << QString::fromUtf8("время 19:00") << 3600.0 << "20:00";
    QTest::newRow("no clock word") << "News at seven" << 10.0 << "News at seven";
}

void TstBroadcastPainters::brandingClock()
{
    QFETCH(QString, line);
    QFETCH(double, t);
    // Qualified for the same reason as the score clock: the slot hides the function of the same
    // name.
    QTEST(editor::brandingClock(line, t), "text");
}

// The banner is lighter shortly after 1 s and again after 2 s, and plain 0.2 s later both times.
// The row at 5.1 s makes sure that the flash does not come back at later whole seconds.
void TstBroadcastPainters::bannerFlashes_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<bool>("light");
    QTest::newRow("1.1 s lighter") << 1.1 << true;
    QTest::newRow("1.3 s plain") << 1.3 << false;
    QTest::newRow("2.1 s lighter") << 2.1 << true;
    QTest::newRow("2.3 s plain for good") << 2.3 << false;
    QTest::newRow("5.1 s plain") << 5.1 << false;
}

void TstBroadcastPainters::bannerFlashes()
{
    QFETCH(double, t);
    QFETCH(bool, light);
    const QImage image = draw(graphic(3, 10), t);
    const BroadcastCtx c = measuring(1920);
    const QColor accent(210, 20, 30);
    // Counting up from the safe bottom past heights of 52, 92 and 70 gives 812, and 3 more pixels
    // lead inside the top part, to row 815.
    const double y = c.safe.bottom() - 52 - 92 - 70 + 3;
    // lighter(135) raises the brightness by 35 percent. Red would go from 210 to 283 and is held
    // at 255, far outside near's tolerance, so the two states cannot be confused.
    QVERIFY(near(image, c.safe.left() + 3, y, light ? accent.lighter(135) : accent));
}

// The slots are a little shorter than an even share. A third of 10 s is 3.33 s, yet the second
// headline must be current at 3.3 s, and the last one stays on at 9.5 s. A slot does not shrink
// below a second either: in a clip of 2 s, 1.5 s is still the second headline, where even thirds
// would give the third.
void TstBroadcastPainters::headlineSlots_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("current");
    QTest::newRow("10 s: first") << 10.0 << 3.1 << 0;
    QTest::newRow("10 s: second at 3.3") << 10.0 << 3.3 << 1;
    QTest::newRow("10 s: third in the last slot") << 10.0 << 9.5 << 2;
    QTest::newRow("2 s: slots of a second") << 2.0 << 1.5 << 1;
}

void TstBroadcastPainters::headlineSlots()
{
    QFETCH(double, seconds);
    QFETCH(double, t);
    QFETCH(int, current);
    const QImage image = draw(graphic(18, seconds, QStringLiteral("HEADLINES\nOne\nTwo\nThree")), t);
    const BroadcastCtx c = measuring(1920);
    const QColor accent(210, 20, 30);
    for (int i = 0; i < 3; ++i) {
        // The markers sit 34 pixels apart, counted back from the safe right edge. For three
        // headlines the probes fall at 1715, 1749 and 1783, on row 1010.
        const double x = c.safe.right() - (3 - i) * 34 - 20 + 13;
        const double y = c.safe.bottom() - 16;
        const QColor got = image.pixelColor(int(x), int(y));
        // Checked without near, since a mismatch is the expected answer for two of the three
        // markers and should not fill the log with warnings.
        const bool isAccent = std::abs(got.red() - accent.red()) < 12 && std::abs(got.green() - accent.green()) < 12;
        QCOMPARE(isAccent, i == current);
    }
}

// The countdown rounds up, so 29.5 s left still reads 00:30, and it stops at 00:00. The second
// line may give the start as minutes or hours; hours are shown only from one hour on, so 90:00
// becomes 1:30:00. A line that cannot be read, or whose number is too large, falls back to the
// clip length, but 0:00 is a valid start and does not.
void TstBroadcastPainters::onAirClock_data()
{
    QTest::addColumn<QString>("line2");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("clock");
    QTest::newRow("30 s at 0") << "" << 30.0 << 0.0 << "00:30";
    QTest::newRow("29.5 left rounds up") << "" << 30.0 << 0.5 << "00:30";
    QTest::newRow("29 left") << "" << 30.0 << 1.0 << "00:29";
    QTest::newRow("over") << "" << 30.0 << 31.0 << "00:00";
    QTest::newRow("an hour") << "1:00:00" << 10.0 << 0.0 << "1:00:00";
    QTest::newRow("an hour less a second") << "1:00:00" << 10.0 << 1.0 << "59:59";
    QTest::newRow("90 minutes") << "90:00" << 10.0 << 0.0 << "1:30:00";
    QTest::newRow("words fall back") << "soon" << 30.0 << 0.0 << "00:30";
    QTest::newRow("hours past 64 bits fall back") << "99999999999999999999999:00:00" << 30.0 << 0.0 << "00:30";
    QTest::newRow("zero") << "0:00" << 30.0 << 0.0 << "00:00";
}

void TstBroadcastPainters::onAirClock()
{
    QFETCH(QString, line2);
    QFETCH(double, length);
    QFETCH(double, t);
    // The text is asked for directly, without a picture. Only the lines, the length and the time
    // are set, so the clock must be worked out from these and not from the remaining time.
    BroadcastCtx c = measuring(1920);
    c.lines = QStringList{QStringLiteral("LIVE IN"), line2};
    c.length = length;
    c.t = t;
    QTEST(onAirClockText(c), "clock");
}

// The rows step over single frames: 74 is grey, 75 is white and 76 is black. The white flash
// therefore lasts exactly one frame, the one with 2 s left, and the leader stays black from there
// to its end.
void TstBroadcastPainters::leaderEnds_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<QColor>("corner");
    QTest::newRow("5 left") << 0.0 << QColor(70, 70, 74);
    QTest::newRow("2.04 left") << 2.96 << QColor(70, 70, 74);
    QTest::newRow("the 2-pop") << 3.0 << QColor(250, 250, 250);
    QTest::newRow("1.96 left: black") << 3.04 << QColor(0, 0, 0);
    QTest::newRow("the end: black") << 5.0 << QColor(0, 0, 0);
}

void TstBroadcastPainters::leaderEnds()
{
    QFETCH(double, t);
    QFETCH(QColor, corner);
    // The blank text keeps lettering off the leader, and the probe near the bottom left corner
    // reads plain background, so no tolerance is needed.
    const QImage image = draw(graphic(7, 5, QStringLiteral(" ")), t);
    QVERIFY(near(image, 5, 1075, corner, 0));
}

// A width of 1366 does not divide by eight. Edges are rounded one by one from the exact eighths:
// 170.75 gives 171, 341.5 gives 342 and 512.25 gives 512. Adding up a rounded bar width would
// drift away from these.
void TstBroadcastPainters::colourBars_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("edges");
    QTest::newRow("1920") << 1920 << QList<int>{0, 240, 480, 720, 960, 1200, 1440, 1680, 1920};
    QTest::newRow("1366") << 1366 << QList<int>{0, 171, 342, 512, 683, 854, 1025, 1195, 1366};
}

void TstBroadcastPainters::colourBars()
{
    QFETCH(int, width);
    QFETCH(QList<int>, edges);
    // White is at full level and the other colours use 191, which is 75 percent of 255.
    const QColor bars[] = {{255, 255, 255}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                           {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {0, 0, 0}};
    // With 768 rows the bars fill the top three quarters, down to row 575, and the ident strip is
    // probed at row 672.
    const int height = 768;
    const QImage image = draw(graphic(11, 30, QStringLiteral("\n")), 1, width, height);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(colourBarEdge(i + 1, width), edges.at(i + 1));
        // The first and the last column of a bar are both read, with no tolerance, so a gap, an
        // overlap or a blended seam between neighbours shows up.
        QVERIFY(near(image, edges.at(i), 10, bars[i], 0));
        QVERIFY(near(image, edges.at(i + 1) - 1, 0.75 * height - 1, bars[i], 0));
    }
    // Only empty lines: no ident over the black quarter.
    for (int x = 0; x < width; x += 7)
        QVERIFY(near(image, x, 0.875 * height, QColor(0, 0, 0), 0));
}

// The more specific word has to win: a thunderstorm with rain is a storm, snow showers are snow,
// and partly cloudy is not plain cloudy. Capitals, temperatures and word endings do not matter,
// and a text that names no weather counts as sunny.
void TstBroadcastPainters::skyKinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sky");
    QTest::newRow("sunny") << "sunny 24/12" << 0;
    QTest::newRow("nothing") << "" << 0;
    QTest::newRow("partly cloudy") << "partly cloudy 19/8" << 1;
    QTest::newRow("cloudy") << "Overcast" << 2;
    QTest::newRow("rain") << "rain 16/9" << 3;
    QTest::newRow("snow showers") << "snow showers" << 4;
    QTest::newRow("thunderstorm with rain") << "thunderstorm with rain" << 5;
    QTest::newRow("fog") << "mist" << 6;
    QTest::newRow("Russian rain") << QString::fromUtf8("Дождь") << 3;
    QTest::newRow("Russian storm") << QString::fromUtf8("грозы") << 5;
    QTest::newRow("Armenian snow") << QString::fromUtf8("ձյուն") << 4;
}

void TstBroadcastPainters::skyKinds()
{
    QFETCH(QString, text);
    QTEST(weatherSkyKind(text), "sky");
}

// A decimal comma and a percent sign are accepted, and a colour may follow the number. Words,
// infinity, nan and numbers too large for a double all become 0, so no bar is sized from a value
// that is not finite.
void TstBroadcastPainters::electionValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("number");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("plain") << "42.5" << 42.5 << QColor();
    QTest::newRow("comma and percent") << "31,2 %" << 31.2 << QColor();
    QTest::newRow("with a colour") << "42.5 #1E90FF" << 42.5 << QColor(0x1e, 0x90, 0xff);
    QTest::newRow("words") << "many" << 0.0 << QColor();
    QTest::newRow("infinite") << "inf" << 0.0 << QColor();
    QTest::newRow("not a number") << "nan" << 0.0 << QColor();
    QTest::newRow("beyond a double") << "1e999" << 0.0 << QColor();
}

void TstBroadcastPainters::electionValues()
{
    QFETCH(QString, value);
    // Starts invalid and has to stay so when the value names no colour; the rows without one
    // expect QColor().
    QColor colour;
    QTEST(electionValue(value, &colour), "number");
    QTEST(colour, "colour");
}

void TstBroadcastPainters::creditsEndASecondEarly()
{
    const Clip clip = graphic(22, 20, QStringLiteral("# Thanks\nDirector: Name Surname"));
    // Compares exactly with the opaque background colour, on every third row and column. Text
    // fading out would already make it false.
    auto onlyBackground = [](const QImage &image) {
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                if (image.pixel(x, y) != qRgb(4, 5, 8))
                    return false;
        return true;
    };
    // The credits of this 20 s clip start out of view, are on screen at 9.5 s and are gone at 19
    // s. The last second shows the empty background only.
    QVERIFY(onlyBackground(draw(clip, 0)));
    QVERIFY(!onlyBackground(draw(clip, 9.5)));
    QVERIFY(onlyBackground(draw(clip, 19)));
    QVERIFY(onlyBackground(draw(clip, 19.8)));
}

// Text and QPixmap need a GUI application object, which this main creates. It only needs the class
// declaration, so the remaining two slots can be defined after it.
QTEST_MAIN(TstBroadcastPainters)
// The full-frame boards draw their backdrop stripes, glass cards and the weather cards' skies side by
// side on pool threads where they lie apart: the same bytes as each drawn in place in turn, as the
// rising and fading cards move, as stripes come near and cross, and on a low frame.
void TstBroadcastPainters::sideBySideAsInPlace_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("seconds");
    // These numbers have to match the keys of the painter table in sideBySideAsInPlace.
    const int weather = 15, markets = 17, fullScreen = 19, opener = 0;
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)})
        for (const double t : {0.0, 0.6, 0.85, 1.0, 1.2, 3.35, 9.7})
            QTest::addRow("weather %dx%d at %.2f s", size.width(), size.height(), t) << weather << size << t;
    // Stripes 3.0-3.5 pixels apart across the turn, and crossing.
    for (const double t : {1.51, 1.6, 1.811, 4.538, 4.8, 5.081})
        QTest::addRow("weather, stripes near at %.3f s", t) << weather << QSize(1920, 1080) << t;
    for (const double t : {1.505, 1.817})
        QTest::addRow("weather 1280x720, stripes near at %.3f s", t) << weather << QSize(1280, 720) << t;
    // The scale follows the width, so cards keep their full-size measures while only 420 rows are
    // there to hold them.
    QTest::newRow("weather, a low frame") << weather << QSize(1920, 420) << 4.0;
    QTest::newRow("weather, a low frame, rising") << weather << QSize(1920, 420) << 0.9;
    for (const double t : {0.5, 0.8, 1.3, 2.5, 9.8})
        QTest::addRow("markets at %.1f s", t) << markets << QSize(1920, 1080) << t;
    for (const double t : {0.7, 1.1, 1.6, 4.0})
        QTest::addRow("full-screen graphic at %.1f s", t) << fullScreen << QSize(1920, 1080) << t;
    for (const double t : {0.4, 1.7, 2.5})
        QTest::addRow("opener at %.1f s", t) << opener << QSize(1920, 1080) << t;
}

void TstBroadcastPainters::sideBySideAsInPlace()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    QFETCH(double, seconds);
    using Paint = void (*)(const BroadcastCtx &);
    // A kind used in the rows must be listed here. For an unknown key value() returns a null
    // pointer, and framePainted calls what it gets.
    const QHash<int, Paint> painters{{15, paintWeatherMap},
                                     {17, paintMarkets},
                                     {19, paintFullScreenGraphic},
                                     {0, paintNewsOpener}};
    const Paint paint = painters.value(kind);
    // Painted once each first: a font lays text out after what it has drawn before on the thread.
    framePainted(kind, paint, size, seconds, true);
    // Both ways of painting are warmed up, so neither of the compared frames is the first to use
    // the fonts.
    framePainted(kind, paint, size, seconds, false);
    const QImage inPlace = framePainted(kind, paint, size, seconds, true);
    // Two empty pictures would also be equal, so the comparison only counts once something has
    // been drawn.
    QVERIFY(anyPainted(inPlace));
    // QCOMPARE looks at size and format as well as the pixels, with no tolerance: one differing
    // pixel fails the row.
    QCOMPARE(framePainted(kind, paint, size, seconds, false), inPlace);
}

#include "tst_broadcastpainters.moc"
