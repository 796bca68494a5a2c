// Kinetic typography: the word split, every look at four times and three
// sizes drawn the same way twice, on two threads and out of order, with ink
// in the kind's colour; the text fallbacks, the look fallbacks and the
// looks' worked edge cases.

#include "paintertest.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/painterhelpers.h"
#include "editor/model/project.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using namespace editor;

// Checks the kinetic typography looks, partly by comparing frames and partly by measuring the ink
// in one frame against positions worked out from the frame size and the font. `drawLook` renders a
// look at a given time and calls `drawKinetic` or `drawKineticMore`; `everyLook` uses the shared
// `draw` with the sample texts instead. The measuring tests mostly use 1920 × 1080, so their
// fractions of width and height turn into pixel positions. Where text width matters they take font
// metrics from `Ctx::typeFont`, so the expected size follows the font that is installed.
class TestKineticPainters : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
    void everyLook_data();
    void everyLook();
    void emptyTextFallback_data();
    void emptyTextFallback();
    void spacesKeepSlideStackBars();
    void lookFallback();
    void typewriterCursorAtTheStart();
    void wordScrollStart();
    void slotMachineFirstWordBelow();
    void strobeFlash();
    void circleTextFits();
};

namespace {

constexpr int kLooks = 20;

using paintertest::blank;
using paintertest::clipOf;
using paintertest::draw;
using paintertest::hasColour;
using paintertest::inkBox;

int firstKind()
{
    return paintertest::firstKindIn(2);
}

QImage drawLook(int look, double t, const QString &text, QSize size = QSize(480, 270), bool more = false,
                double seconds = 5)
{
    // `more` can force the second painter but not the first: look 6 and up always goes to
    // `drawKineticMore`. `lookFallback` therefore calls `drawKinetic` itself for look 9.
    more = more || look >= 6;
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The second painter gets a clip of kind `firstKind() + 6`, so the colour to expect from looks
    // 6 and up is that kind's, as in `strobeFlash`.
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind() + (more ? 6 : 0), text, seconds), t * 25, 25, 0);
    if (more)
        drawKineticMore(c, look);
    else
        drawKinetic(c, look);
    return image;
}

} // namespace

void TestKineticPainters::words_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("words");
    // Words run on across the lines in order, and double spaces, an empty line and outer spaces
    // produce no empty words.
    QTest::newRow("three lines") << QStringList{"MAKE  IT", "", "  MOVE "} << QStringList{"MAKE", "IT", "MOVE"};
    // A tab separates like a space. Case is kept and a repeated word stays, so "a" appears twice.
    QTest::newRow("tabs and case kept") << QStringList{"a\tb", "A a"} << QStringList{"a", "b", "A", "a"};
    QTest::newRow("empty list") << QStringList{} << QStringList{};
    QTest::newRow("spaces only") << QStringList{"   ", " "} << QStringList{};
}

void TestKineticPainters::words()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, words);
    QCOMPARE(splitWords(lines), words);
}

void TestKineticPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    // Fails before any row is made if the group no longer has `kLooks` kinds, so a new look cannot
    // go untested.
    QCOMPARE(MotionGraphics::kindsIn(2), kLooks);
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

void TestKineticPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    const QList<double> times = {0.0, 1.0, length / 2, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // One of the two frames is enough here, since a look may be between words at either moment.
    QVERIFY(first.at(1) != blank(size) || first.at(2) != blank(size));
    if (size.width() >= 1080) {
        // Some looks colour only a second line or a later word.
        bool coloured = false;
        for (const QImage &image : first)
            coloured = coloured || hasColour(image, MotionGraphics::colour(kind));
        // Many words on two lines give each look the chance to reach its coloured part. The `||`
        // stops drawing further frames once the colour has been found.
        const QString longer = QStringLiteral("Every word has its moment and every line its beat\nA second line");
        for (double t : times)
            coloured = coloured || hasColour(draw(kind, size, t, longer), MotionGraphics::colour(kind));
        QVERIFY(coloured);
    }
}

void TestKineticPainters::emptyTextFallback_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("typed");
    for (int look = 0; look < kLooks; ++look)
        QTest::newRow(qPrintable(MotionGraphics::name(firstKind() + look)))
            << look << (look == 12 ? QStringLiteral("JORV EDITOR") : QStringLiteral("JORV"));
}

void TestKineticPainters::emptyTextFallback()
{
    QFETCH(int, look);
    QFETCH(QString, typed);
    for (double t : {0.4, 1.5, 3.0}) {
        QCOMPARE(drawLook(look, t, QString()), drawLook(look, t, typed));
        // Look 2 treats a line of spaces as text and still draws its bar, which
        // `spacesKeepSlideStackBars` measures.
        if (look != 2)
            QCOMPARE(drawLook(look, t, QStringLiteral("   ")), drawLook(look, t, typed));
    }
}

void TestKineticPainters::spacesKeepSlideStackBars()
{
    // The line of spaces keeps its bar (its advance plus 0.04 w) and shows no text.
    const QSize size(1920, 1080);
    const QImage image = drawLook(2, 3, QStringLiteral("    "), size);
    Ctx c;
    // The bar's padding is 0.04 × 1920 = 76.8 pixels on top of the advance of four spaces at 86.4
    // pixels. The bounding box of the ink equals the bar because spaces leave no ink of their own.
    const double bar =
        QFontMetricsF(c.typeFont(0.08 * 1080, true)).horizontalAdvance(QStringLiteral("    ")) + 0.04 * 1920;
    const QRect box = inkBox(image);
    QVERIFY2(std::abs(box.width() - bar) <= 2, qPrintable(QString::number(box.width())));
    // Rows are 0.12 of the height and the bar fills 0.9 of its row: 116.6 pixels.
    QVERIFY(std::abs(box.height() - 0.9 * 0.12 * 1080) <= 2);
    QCOMPARE(image.pixelColor(960, 540).rgb(), MotionGraphics::colour(firstKind()).rgb());
}

void TestKineticPainters::lookFallback()
{
    const QString text = QStringLiteral("ONE TWO\nTHREE");
    QImage viaFirst = blank(QSize(480, 270));
    {
        // The inner block ends the painter before the image is compared. Frame 50 at 25 frames per
        // second is the 2 s used on the other side.
        QPainter p(&viaFirst);
        p.setRenderHint(QPainter::Antialiasing);
        Ctx c = motionContext(&p, viaFirst.size(), clipOf(firstKind(), text, 5), 50, 25, 0);
        drawKinetic(c, 9);
    }
    QCOMPARE(viaFirst, drawLook(5, 2, text));
    QCOMPARE(drawLook(25, 2, text), drawLook(19, 2, text));
    QCOMPARE(drawLook(-1, 2, text, QSize(480, 270), true), drawLook(19, 2, text));
}

void TestKineticPainters::typewriterCursorAtTheStart()
{
    // At 0 s no letter is typed yet, so the only ink is the cursor in front of the first line: 4
    // pixels right of 230.4 and about 23 wide.
    const QImage image = drawLook(3, 0, QStringLiteral("AB\nCD"), QSize(1920, 1080));
    const QRect box = inkBox(image);
    QVERIFY2(std::abs(box.left() - (0.12 * 1920 + 4)) <= 1, qPrintable(QString::number(box.left())));
    QVERIFY(std::abs(box.width() - 0.012 * 1920) <= 2);
    Ctx c;
    const QFontMetricsF m(c.typeFont(0.06 * 1080, false));
    // Two lines are centred on y = 540, so the first begins one full line height above it.
    QVERIFY(std::abs(box.top() - (540 - m.height())) <= 1);
}

void TestKineticPainters::wordScrollStart()
{
    // P = -1: word 0 one row below the centre at three quarters size, faded to 0.55.
    const QImage image = drawLook(6, 0, QStringLiteral("ALPHA BETA"), QSize(1920, 1080));
    const QRect box = inkBox(image, 100);
    // One row is 0.16 × 1080 = 172.8 pixels, which puts the word's centre near y = 712.8.
    QVERIFY(std::abs(box.center().y() - (540 + 0.16 * 1080)) <= 0.02 * 1080);
    Ctx c;
    const double full = QFontMetricsF(c.typeFont(0.12 * 1080, true)).horizontalAdvance(QStringLiteral("ALPHA"));
    QVERIFY(std::abs(box.width() - 0.75 * full) <= 0.05 * full);
    // Letter edges are only partly covered, so the highest alpha in the box stands for the word's
    // opacity: 0.55 × 255 is about 140.
    int strongest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    QVERIFY(std::abs(strongest - 0.55 * 255) <= 2);
}

void TestKineticPainters::slotMachineFirstWordBelow()
{
    // At 0 s word 0 is a row below the window: only the guide lines show.
    const QImage image = drawLook(14, 0, QStringLiteral("IDEA PLAN"), QSize(1920, 1080));
    // The window is 183.6 pixels high, from 448.2 to 631.8. The scan stays 4 pixels or more inside
    // it to keep clear of the guide lines, and looks at every third column to save time.
    const double r = 0.17 * 1080;
    for (int y = int(540 - r / 2) + 4; y < int(540 + r / 2) - 4; ++y)
        for (int x = 0; x < 1920; x += 3)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    QVERIFY(image != blank(QSize(1920, 1080)));
}

void TestKineticPainters::strobeFlash()
{
    // Slots of 1.5 s for two words in 3.5 s: the first tenth fills the frame.
    const QColor colour = MotionGraphics::colour(firstKind() + 6);
    const QImage flash = drawLook(15, 0.1, QStringLiteral("NOW LIVE"), QSize(480, 270), false, 3.5);
    // 0.1 s lies within the first 0.15 s of the slot. The corner is read because the flash reaches
    // it and the words do not, and 0.85 × 255 = 216.75 rounds to 217.
    QCOMPARE(qAlpha(flash.pixel(3, 3)), int(std::lround(0.85 * 255)));
    const QColor corner = flash.pixelColor(3, 3);
    QVERIFY(std::abs(corner.red() - colour.red()) <= 2 && std::abs(corner.green() - colour.green()) <= 2);
    QCOMPARE(qAlpha(drawLook(15, 0.5, QStringLiteral("NOW LIVE"), QSize(480, 270), false, 3.5).pixel(3, 3)), 0);
    // The second slot starts at 1.5 s, so 1.6 s is again 0.1 s into a flash; 0.5 s above falls
    // between the two.
    QCOMPARE(qAlpha(drawLook(15, 1.6, QStringLiteral("NOW LIVE"), QSize(480, 270), false, 3.5).pixel(3, 3)),
             int(std::lround(0.85 * 255)));
}

void TestKineticPainters::circleTextFits()
{
    const QSize size(1920, 1080);
    // 200 characters are more than the largest ring can hold at full size, so this tests the upper
    // limit.
    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("WORD ");
    const QRect big = inkBox(drawLook(19, 3, longText, size), 60);
    // The ink has to stay within 0.46 of the height from the centre, 993.6 pixels across. The
    // lower bound of 842.4 makes sure the ring has really grown and not just shrunk its text.
    QVERIFY2(big.width() <= 2 * 0.46 * 1080, qPrintable(QString::number(big.width())));
    QVERIFY(big.width() >= 2 * 0.39 * 1080);
    // A short ring keeps the least radius, 0.12 h: its letters stand just outside it.
    const QImage small = drawLook(19, 3, QStringLiteral("A"), size);
    // One letter covers only a small part of the ring, so its bounding box says nothing about the
    // radius. The farthest ink from the centre (960, 540) does: it must lie between 129.6 and
    // 194.4 pixels.
    double farthest = 0;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            if (qAlpha(small.pixel(x, y)) > 60)
                farthest = std::max(farthest, std::hypot(x - 960.0, y - 540.0));
    QVERIFY2(farthest >= 0.12 * 1080 && farthest <= 0.12 * 1080 + 0.06 * 1080, qPrintable(QString::number(farthest)));
}

QTEST_MAIN(TestKineticPainters)
#include "tst_kineticpainters.moc"
