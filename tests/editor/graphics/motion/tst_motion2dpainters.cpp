// 2D motion graphics: every look at three times and three sizes drawn the
// same way twice, on two threads and out of order, with ink in the kind's
// colour; the look fallbacks and the looks' worked edge cases.

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/model/project.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using namespace editor;

// Tests the flat looks on two levels. Whole kinds are painted through MotionGraphics::paint() and
// checked for repeatable frames and the right colour, while drawLook() calls the painters directly
// with a look number, an exact time and a long clip. The worked cases then compare ink boxes and
// single pixels with positions computed from the frame's width and height. Their numbers therefore
// mirror the painters' layout, and a change of layout there has to be followed here.
class TestMotion2DPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void lookFallback();
    void emptyAtTheStart_data();
    void emptyAtTheStart();
    void rippleDotsAtTheStart();
    void checkerFlip();
    void blockRevealWithoutTitle();
    void pillStack();
    void bouncingShapesRest();
    void singleLineNoSubtitle();
    void confettiFallsAway();
};

namespace {

constexpr int kLooks = 20;

QImage blank(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

Clip clipOf(int kind, const QString &text, double seconds)
{
    Clip clip;
    // Clip length is in frames at 25 a second: 5 s becomes 125.
    clip.length = std::llround(seconds * 25);
    clip.fx->overlay = kind;
    clip.fx->text = text;
    return clip;
}

// Draws a kind the way the program does. A length of zero or less, as in the default, stands for
// the kind's own length.
QImage draw(int kind, QSize size, double t, const QString &text, double seconds = -1)
{
    QImage image = blank(size);
    MotionGraphics::paint(image, clipOf(kind, text, seconds > 0 ? seconds : MotionGraphics::seconds(kind)), t * 25, 25,
                          0);
    return image;
}

// The painter called directly with any look index, the fade left out.
QImage drawLook(int look, double t, const QString &text, QSize size = QSize(480, 270), bool more = false)
{
    // Looks from 6 up belong to the second painter; more = true sends a lower or negative look
    // there to try its fallback.
    more = more || look >= 6;
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The 60 second clip, 1500 frames, keeps the tested times far from the clip's end. The kind is
    // 0 or 6, so that looks of the second painter take the colour of kind 6, which checkerFlip()
    // relies on.
    Ctx c = motionContext(&p, image.size(), clipOf(more ? 6 : 0, text, 60), t * 25, 25, 0);
    if (!more)
        draw2D(c, look);
    else
        draw2DMore(c, look);
    return image;
}

// Looks for one pixel that is nearly the wanted colour. pixelColor() divides the stored channels
// by alpha, so at an alpha of 121 one stored step is about 2.1 levels. The tolerance of 4 absorbs
// that rounding, and fainter pixels are passed over.
bool hasColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor k = image.pixelColor(x, y);
            // Some looks fade their colour; the hue itself must show.
            if (k.alpha() > 120 && std::abs(k.red() - colour.red()) <= 4 && std::abs(k.green() - colour.green()) <= 4
                && std::abs(k.blue() - colour.blue()) <= 4)
                return true;
        }
    }
    return false;
}

// Bounds of the pixels that are at least half opaque, so faint antialiased rims do not widen the
// box. No such pixel gives a null rectangle.
QRect inkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 127)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

void TestMotion2DPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    int first = -1;
    // Also fetches the first kind of category 0. A wrong count ends the function before any row is
    // added.
    QCOMPARE(MotionGraphics::kindsIn(0, &first), kLooks);
    for (int look = 0; look < kLooks; ++look) {
        for (const QSize size : {QSize(1920, 1080), QSize(176, 99), QSize(1080, 1920)}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3")
                                         .arg(MotionGraphics::name(first + look))
                                         .arg(size.width())
                                         .arg(size.height())))
                << first + look << size;
        }
    }
}

void TestMotion2DPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    // The last time is 0.1 s before the end, when the clip is still running.
    const QList<double> times = {0.0, 1.0, length / 2, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Repeats the frames in the opposite order and on two threads at once. Equality with the first
    // pass means that no frame depends on the one drawn before it or on a drawing going on beside
    // it.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // The colour has to show at 1 s or halfway in the two larger sizes. The small size must just
    // have some ink at 1 s.
    if (size.width() >= 1080)
        QVERIFY(hasColour(first.at(1), MotionGraphics::colour(kind))
                || hasColour(first.at(2), MotionGraphics::colour(kind)));
    QVERIFY(first.at(1) != blank(size));
}

void TestMotion2DPainters::lookFallback()
{
    const QString text = QStringLiteral("JORV\nTwo");
    QCOMPARE(drawLook(7 - 2, 2, text), drawLook(5, 2, text));
    QImage viaFirst = blank(QSize(480, 270));
    {
        QPainter p(&viaFirst);
        p.setRenderHint(QPainter::Antialiasing);
        Ctx c = motionContext(&p, viaFirst.size(), clipOf(0, text, 60), 50, 25, 0);
        // Look 7 is handed to the first painter directly, which drawLook() would not do. That
        // painter has looks 0 to 5 and draws 7 as 5.
        draw2D(c, 7);
    }
    QCOMPARE(viaFirst, drawLook(5, 2, text));
    // The second painter falls back to look 19 on both sides of its range, for 25 and for -3.
    QCOMPARE(drawLook(25, 2, text), drawLook(19, 2, text));
    QCOMPARE(drawLook(-3, 2, text, QSize(480, 270), true), drawLook(19, 2, text));
}

void TestMotion2DPainters::emptyAtTheStart_data()
{
    QTest::addColumn<int>("look");
    QTest::newRow("Sunburst rays: no length at 0 s") << 15;
    QTest::newRow("Falling bars: no height at 0 s") << 8;
}

void TestMotion2DPainters::emptyAtTheStart()
{
    QFETCH(int, look);
    // No text is given, so a title cannot leave ink in the frame.
    QCOMPARE(drawLook(look, 0, QString()), blank(QSize(480, 270)));
}

void TestMotion2DPainters::rippleDotsAtTheStart()
{
    // Every one of the 288 dots has a radius of 1 pixel at 0 s.
    const QImage image = drawLook(19, 0, QString(), QSize(1920, 1080));
    const QRect box = inkBox(image);
    // Rings are 0.055 of the height apart, 59.4 pixels here, so the eighth has a radius of 475.2.
    // With one pixel of dot on either side the box is 952.4 wide.
    const double outer = 0.055 * 8 * 1080;
    QVERIFY(std::abs(box.width() - (2 * outer + 2)) <= 3);
    int dots = 0;
    // Ring r has 8r dots, and 8 x (1 + 2 + ... + 8) = 288. Neighbours on a ring are about 47
    // pixels apart and rings 59, so each sampled pixel belongs to a dot of its own.
    for (int r = 1; r <= 8; ++r) {
        for (int i = 0; i < 8 * r; ++i) {
            const double a = 2 * M_PI * i / (8 * r);
            // floor() picks the pixel that contains the dot's centre; rounding could pick the one
            // beside it.
            const QPoint at(int(std::floor(960 + 0.055 * r * 1080 * std::cos(a))),
                            int(std::floor(540 + 0.055 * r * 1080 * std::sin(a))));
            dots += qAlpha(image.pixel(at)) > 0;
        }
    }
    QCOMPARE(dots, 288);
}

void TestMotion2DPainters::checkerFlip()
{
    // The top-left cell has no width at 0.25 s and its shaded accent face at 0.5 s.
    const QSize size(1200, 700);
    const QPoint cell(50, 50);
    // Halfway through the turn the cell is seen edge-on, so the pixel inside it is empty.
    QCOMPARE(qAlpha(drawLook(16, 0.25, QString(), size).pixel(cell)), 0);
    // The accent is the kind's colour with its hue moved by 40, then shaded by 0.6 like the front
    // face. rgb() leaves alpha out of the comparison.
    const QColor accent = shadeColour(vividHue(MotionGraphics::colour(6), 40), 0.6);
    QCOMPARE(drawLook(16, 0.5, QString(), size).pixelColor(cell).rgb(), accent.rgb());
    QCOMPARE(drawLook(16, 0, QString(), size).pixelColor(cell).rgb(),
             shadeColour(MotionGraphics::colour(6), 0.6).rgb());
}

void TestMotion2DPainters::blockRevealWithoutTitle()
{
    // After the block has left only the underline stays: as wide as "JORV" plus 6%.
    const QSize size(1920, 1080);
    const QImage image = drawLook(14, 3, QString(), size);
    // Setting just the height is enough for this context to make the font. 108 is a tenth of the
    // 1080 pixel height.
    Ctx c;
    c.height = 1080;
    // 0.06 x 1920 adds 115.2 pixels to the measured word. The width is that of the default word
    // although no title was given.
    const double width = QFontMetricsF(c.typeFont(108, true)).horizontalAdvance(QStringLiteral("JORV")) + 0.06 * 1920;
    const QRect box = inkBox(image);
    QVERIFY2(std::abs(box.width() - width) <= 2, qPrintable(QString::number(box.width())));
    // Letters would make the box far taller than 14 pixels.
    QVERIFY(box.height() <= 14);
    // Typing the default word itself does draw it, so an empty title is not the same as that word.
    QVERIFY(drawLook(14, 3, QStringLiteral("JORV"), size) != image);
}

void TestMotion2DPainters::pillStack()
{
    // The blank line between the second and third word must not take a place in the stack.
    const QImage image = drawLook(18, 5, QStringLiteral("One\nTwo\n\nThree\nFour"), QSize(1920, 1080));
    const QRect box = inkBox(image);
    const double P = 108;
    // Four pills of height 108 at a pitch of 129.6 reach 3 x 129.6 + 108 = 496.8 pixels. A fifth
    // place for the blank line would make it 626.4.
    QVERIFY(std::abs(box.height() - (3 * 1.2 * P + P)) <= 2);
    QVERIFY(std::abs(box.center().y() - 540) <= 2);
    // With no text at all the stack shows one pill with the default word.
    QCOMPARE(drawLook(18, 5, QString(), QSize(480, 270)), drawLook(18, 5, QStringLiteral("JORV"), QSize(480, 270)));
}

void TestMotion2DPainters::bouncingShapesRest()
{
    // The circle comes to rest centred 0.18 w left of the middle at cy - 0.05 h, 0.09 h in radius.
    const QImage image = drawLook(3, 4, QString(), QSize(1920, 1080));
    QRect left;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 760; ++x)
            if (qAlpha(image.pixel(x, y)) > 127)
                left |= QRect(x, y, 1, 1);
    QVERIFY(std::abs(left.center().x() - (960 - 0.18 * 1920)) <= 2);
    QVERIFY(std::abs(left.center().y() - (540 - 0.05 * 1080)) <= 2);
    // The diameter is 2 x 0.09 x 1080 = 194.4 pixels.
    QVERIFY(std::abs(left.height() - 2 * 0.09 * 1080) <= 2);
    // At 0 s the shapes are above the frame.
    QCOMPARE(drawLook(3, 0, QString()), blank(QSize(480, 270)));
}

void TestMotion2DPainters::singleLineNoSubtitle()
{
    // A second line of spaces counts as no subtitle, and the title keeps the place it has alone.
    QCOMPARE(drawLook(4, 3, QStringLiteral("THE STORY\n   ")), drawLook(4, 3, QStringLiteral("THE STORY")));
    QVERIFY(drawLook(4, 3, QStringLiteral("THE STORY\nChapter one")) != drawLook(4, 3, QStringLiteral("THE STORY")));
}

void TestMotion2DPainters::confettiFallsAway()
{
    QVERIFY(drawLook(11, 2, QString()) != blank(QSize(480, 270)));
    // 40 s is frame 1000 of 1500, so the frame is empty because the pieces have fallen out of it
    // and not because the clip is over.
    QCOMPARE(drawLook(11, 40, QString()), blank(QSize(480, 270)));
}

QTEST_MAIN(TestMotion2DPainters)
#include "tst_motion2dpainters.moc"
