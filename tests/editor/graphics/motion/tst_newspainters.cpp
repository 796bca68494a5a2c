// News stories: every look at three times and three sizes drawn the same way
// twice, on two threads and out of order; the card's place on wide and upright
// frames, the picture window opening onto the footage, the text fallbacks and
// the look fallbacks.

#include "paintertest.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motiontext.h"
#include "editor/graphics/motion/newspainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using namespace editor;

// Draws the news story looks into images that start transparent, then compares whole images or
// probes single pixels, where alpha 0 means nothing was painted. Most tests go through drawLook,
// which hands the look number straight to drawNewsStories and so can pass numbers outside the
// table. The others draw by kind, with the look added to the first kind of category 19. Since the
// same input must give the same pixels, many tests draw two variants and ask only whether they are
// equal.
class TestNewsPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void styles();
    void textFallback();
    void lookFallback();
    void wideCard();
    void uprightCard();
    void windowOpens_data();
    void windowOpens();
    void footageShows();
    void callToActionFrom1400ms();
    void liveReportTwoTagLines();
};

namespace {

constexpr int kLooks = 8;
// Six lines, one for each slot of a story. The fifth is the call to action, which
// callToActionFrom1400ms varies.
const QString kStory = QStringLiteral("BREAKING\nA headline of a few words\nMonday\nCity desk\nRead on\nJORV World");

using paintertest::blank;
using paintertest::clipOf;
using paintertest::draw;

int firstKind()
{
    return paintertest::firstKindIn(19);
}

QImage drawLook(int look, double t, const QString &text, QSize size = QSize(540, 960))
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Seconds become a frame position at 25 frames a second and may fall between frames: 1.39 s is
    // 34.75. The clip has the first kind for every look, as the look goes separately to the call
    // below.
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, 8), t * 25, 25, 0);
    drawNewsStories(c, look);
    return image;
}

// Checks columns from up to but not including to. Any pixel that is not fully transparent counts
// as drawn, however faint.
bool columnsClear(const QImage &image, int from, int to)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = from; x < to; ++x) {
            if (image.pixel(x, y) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

void TestNewsPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    // Ties kLooks to the program's own table, so a look added there fails here until the count and
    // the loops below follow.
    QCOMPARE(MotionGraphics::kindsIn(19), kLooks);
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

void TestNewsPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    const QList<double> times = {0.0, 1.0, length - 0.1};
    QList<QImage> first;
    // The reference images are drawn first, one after another on this thread.
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Goes from the last time back to the first and draws each twice at once. State carried over
    // from an earlier frame or shared between threads would change an image.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // The card fades in from nothing.
    QCOMPARE(first.at(0), blank(size));
    // A painter that drew nothing would pass the comparisons above, so the later times must show
    // something.
    QVERIFY(first.at(1) != blank(size));
    QVERIFY(first.at(2) != blank(size));
}

void TestNewsPainters::styles()
{
    const auto &rows = newsStyles();
    QCOMPARE(rows.at(0).first, QColor(12, 12, 15));
    QCOMPARE(rows.at(0).second, QColor(70, 8, 20));
    QCOMPARE(rows.at(4).second, QColor(46, 18, 90));
    QCOMPARE(rows.at(7).first, QColor(246, 243, 236));
    // Only the last row, whose first colour is the pale one, is marked light.
    for (int i = 0; i < kLooks; ++i)
        QCOMPARE(rows.at(std::size_t(i)).light, i == 7);
}

void TestNewsPainters::textFallback()
{
    // An empty tag, headline, call to action and channel have default texts; the third and fourth
    // lines have none and stay blank. Lines of spaces or tabs count as empty too.
    const QString typed = QStringLiteral("BREAKING NEWS\nHeadline\n\n\nRead more\nJORV News");
    for (int look = 0; look < kLooks; ++look) {
        // The call to action appears only from 1.4 s, so its default can be seen at 2.5 s but not
        // at 1 s.
        for (double t : {1.0, 2.5}) {
            QCOMPARE(drawLook(look, t, QString()), drawLook(look, t, typed));
            QCOMPARE(drawLook(look, t, QStringLiteral(" \n\t\n \n \n \n ")), drawLook(look, t, typed));
        }
    }
}

void TestNewsPainters::lookFallback()
{
    const QImage paper = drawLook(7, 2, kStory);
    // Numbers past the end of the table draw as its last look, 7, colours and layout alike.
    QCOMPARE(drawLook(8, 2, kStory), paper);
    QCOMPARE(drawLook(20, 2, kStory), paper);
    // Below the table the layout is the paper's, the colours the first row's.
    const QImage below = drawLook(-1, 2, kStory);
    QVERIFY(below != paper);
    QCOMPARE(below.pixelColor(4, 100), QColor(12, 12, 15));
    QCOMPARE(paper.pixelColor(4, 100), QColor(246, 243, 236));
}

void TestNewsPainters::wideCard()
{
    const QSize size(1920, 1080);
    const QImage image = draw(firstKind(), size, 2, kStory);
    // A 9:16 card 0.92 of the height tall, centred at 0.74 of the width.
    const double height = 0.92 * 1080, width = height * 9 / 16;
    const int left = int(std::floor(0.74 * 1920 - width / 2)), right = int(std::ceil(0.74 * 1920 + width / 2));
    const int top = int(std::floor(0.5 * 1080 - height / 2));
    QVERIFY(columnsClear(image, 0, left));
    QVERIFY(columnsClear(image, right, 1920));
    // An empty image would pass both column checks, so the card itself must be there and opaque.
    QVERIFY(image.pixelColor(left + 40, top + 200).alpha() == 255);
    // Rounded corners of 44 card units.
    QCOMPARE(image.pixelColor(left + 1, top + 1).alpha(), 0);
    QCOMPARE(image.pixelColor(left + 30, top + 30).alpha(), 255);
}

void TestNewsPainters::uprightCard()
{
    const QImage image = draw(firstKind(), QSize(1080, 1920), 2, kStory);
    // Edge to edge with square corners.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 255);
    QCOMPARE(image.pixelColor(1079, 1919).alpha(), 255);
    QCOMPARE(image.pixelColor(1079, 0).alpha(), 255);
}

void TestNewsPainters::windowOpens_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<bool>("centreOpen");
    QTest::addColumn<bool>("nearTopOpen");
    QTest::newRow("closed at 0.2 s") << 0.2 << false << false;
    QTest::newRow("closed at 0.25 s") << 0.25 << false << false;
    // The window grows outward from its middle: at this time the centre is open while the point
    // near the top edge is still covered.
    QTest::newRow("opening at 0.6 s") << 0.6 << true << false;
    QTest::newRow("open at 0.95 s") << 0.95 << true << true;
    QTest::newRow("open at 3 s") << 3.0 << true << true;
}

void TestNewsPainters::windowOpens()
{
    QFETCH(double, t);
    QFETCH(bool, centreOpen);
    QFETCH(bool, nearTopOpen);
    // Look 0 on an upright frame of card size: its window is (60, 640, 960, 820).
    const QImage image = drawLook(0, t, kStory, QSize(1080, 1920));
    // The window reaches from 640 to 1460, so 1050 is its middle and 650 lies just 10 below its
    // top edge.
    QCOMPARE(image.pixelColor(540, 1050).alpha() == 0, centreOpen);
    QCOMPARE(image.pixelColor(540, 650).alpha() == 0, nearTopOpen);
    // Left of the window the card must be there at each time. Early on it is still fading in, so
    // any alpha above 0 will do.
    QVERIFY(image.pixelColor(30, 1050).alpha() > 0);
}

void TestNewsPainters::footageShows()
{
    QImage red(QSize(480, 270), QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(220, 20, 30));
    for (int look = 0; look < kLooks; ++look) {
        const QImage shown = MotionGraphics::preview(firstKind() + look, red.size(), 3, red, kStory);
        QVERIFY(shown != red);
        // The left of a wide frame and the middle of the picture window stay the footage.
        for (int y = 0; y < red.height(); y += 9) {
            // At 480 x 270 the card begins near x 285, so columns below 280 must be the footage,
            // bit for bit.
            for (int x = 0; x < 280; x += 7)
                QCOMPARE(shown.pixel(x, y), red.pixel(x, y));
        }
    }
    const QImage upright(QSize(270, 480), QImage::Format_ARGB32_Premultiplied);
    QImage still = upright;
    still.fill(QColor(220, 20, 30));
    const QImage window = MotionGraphics::preview(firstKind(), still.size(), 3, still, kStory);
    // The frame is a quarter of card size: this pixel is (540, 1048) in card units, in the middle
    // of the window, and the next one is (540, 80), above it.
    QCOMPARE(window.pixel(135, 262), still.pixel(135, 262));
    QVERIFY(window.pixel(135, 20) != still.pixel(135, 20));
}

void TestNewsPainters::callToActionFrom1400ms()
{
    const QString a = QStringLiteral("T\nH\nD\nS\nRead more\nC"), b = QStringLiteral("T\nH\nD\nS\nWatch now\nC");
    for (int look : {0, 4, 7}) {
        // The two texts differ only in the fifth line, so equal images mean that it is not yet
        // drawn.
        QCOMPARE(drawLook(look, 1.39, a), drawLook(look, 1.39, b));
        QVERIFY(drawLook(look, 1.6, a) != drawLook(look, 1.6, b));
    }
}

void TestNewsPainters::liveReportTwoTagLines()
{
    const QFont f = MotionGraphics::captionFont(30, 900, false);
    // The third line is no wider than the others, so the box keeps its size.
    const QString two = QStringLiteral("NORTHERN MOUNTAINS");
    const QString three = two + QStringLiteral(" TONIGHT");
    // Confirms that the two texts wrap to two and three lines with the font in use; otherwise the
    // comparison below would prove nothing about the third line being dropped.
    QCOMPARE(wrapWords(two, f, 220).size(), 2);
    QCOMPARE(wrapWords(three, f, 220).size(), 3);
    QCOMPARE(drawLook(3, 3, three), drawLook(3, 3, two));
    // Shows that the tag is drawn at all, without which the equality above would hold for any
    // text.
    QVERIFY(drawLook(3, 3, QStringLiteral("ONE")) != drawLook(3, 3, QStringLiteral("TWO")));
}

QTEST_MAIN(TestNewsPainters)
#include "tst_newspainters.moc"
