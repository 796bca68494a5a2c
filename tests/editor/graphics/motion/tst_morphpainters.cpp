// Shape morphing: every look at four times and three sizes drawn the same
// way twice, on two threads and out of order, with ink in the kind's colour;
// the caption, the look fallbacks and the shapes' growth from nothing.

#include "paintertest.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using namespace editor;

// Renders the shape morphing looks at chosen times and compares whole images, since the drawing of
// a frame must depend on nothing but the clip, the size and the time. The table-driven test goes
// through the public kinds, while drawLook() calls the two painters directly, so that look numbers
// outside a painter's own range can be tried too. Looks 0 to 5 belong to the first painter and 6
// to 19 to the second.
class TestMorphPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void caption();
    void lookFallback();
    void nothingAtTheStart_data();
    void nothingAtTheStart();
};

namespace {

constexpr int kLooks = 20;

using paintertest::blank;
using paintertest::clipOf;
using paintertest::draw;
using paintertest::hasColour;
using paintertest::hasHue;
using paintertest::inkBox;

int firstKind()
{
    // Asks for the first kind of category 6, so that look numbers can be added to it without a
    // fixed kind number.
    return paintertest::firstKindIn(6);
}

QImage drawLook(int look, double t, const QString &text, QSize size = QSize(480, 270), bool more = false,
                double seconds = 5)
{
    // Look 6 and above go to the second painter in any case; passing more = true sends a lower
    // look there as well.
    more = more || look >= 6;
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The clip carries the first kind of the category whatever the look, so direct drawings differ
    // by the painter's look argument alone. Time is passed in frames at 25 a second: t = 2 is
    // frame 50.
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, seconds), t * 25, 25, 0);
    if (more)
        drawMorphMore(c, look);
    else
        drawMorph(c, look);
    return image;
}

} // namespace

void TestMorphPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    // If the category has another size, the function returns here before a row is added.
    QCOMPARE(MotionGraphics::kindsIn(6), kLooks);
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

void TestMorphPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    // For a 5 second kind these are 0, 1, 2.5 and 4.9 s. The last two fall between frames, at 62.5
    // and 122.5.
    const QList<double> times = {0.0, 1.0, length / 2, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // The reference images were made forwards on this thread. Going backwards, with two drawings
    // running at once, shows up a painter that keeps something from the previous frame or shares
    // data between threads.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    QVERIFY(first.at(1) != blank(size) || first.at(2) != blank(size));
    // The 176 x 99 images are left out of the colour check. On the larger ones the exact colour is
    // looked for first, and its hue is accepted instead.
    if (size.width() >= 1080) {
        bool coloured = false;
        for (const QImage &image : first)
            coloured = coloured || hasColour(image, MotionGraphics::colour(kind));
        for (const QImage &image : first)
            coloured = coloured || hasHue(image, MotionGraphics::colour(kind));
        QVERIFY(coloured);
    }
}

void TestMorphPainters::caption()
{
    // Only the first line, trimmed; invisible until 0.6 s.
    QCOMPARE(drawLook(0, 2, QStringLiteral("  HELLO \nMORE")), drawLook(0, 2, QStringLiteral("HELLO")));
    // A blank first line means no caption; the second line does not move up in its place.
    QCOMPARE(drawLook(0, 2, QStringLiteral("  \nMORE")), drawLook(0, 2, QString()));
    QCOMPARE(drawLook(0, 0.5, QStringLiteral("HELLO")), drawLook(0, 0.5, QString()));
    QVERIFY(drawLook(0, 1.2, QStringLiteral("HELLO")) != drawLook(0, 1.2, QString()));
    // The caption stands at 0.88 h.
    QImage image = drawLook(14, 5, QStringLiteral("HELLO"), QSize(480, 270));
    // The same frame without a caption. The pixels that differ between the two are the caption's,
    // whatever the shapes around it do.
    const QImage bare = drawLook(14, 5, QString(), QSize(480, 270));
    QRect box;
    for (int y = 0; y < 270; ++y)
        for (int x = 0; x < 480; ++x)
            if (image.pixel(x, y) != bare.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    // 0.88 x 270 = 237.6, give or take three pixels.
    QVERIFY(std::abs(box.center().y() - 0.88 * 270) <= 3);
}

void TestMorphPainters::lookFallback()
{
    for (double t : {1.0, 3.0}) {
        QImage viaFirst = blank(QSize(480, 270));
        {
            QPainter p(&viaFirst);
            p.setRenderHint(QPainter::Antialiasing);
            Ctx c = motionContext(&p, viaFirst.size(), clipOf(firstKind(), QString(), 5), t * 25, 25, 0);
            // Called directly, because drawLook() would send look 9 to the second painter. The
            // first one draws a look it does not have as look 5.
            drawMorph(c, 9);
        }
        QCOMPARE(viaFirst, drawLook(5, t, QString()));
        // The second painter draws a look it does not have as look 19, below its range (3) as well
        // as above it (25).
        QCOMPARE(drawLook(3, t, QString(), QSize(480, 270), true), drawLook(19, t, QString()));
        QCOMPARE(drawLook(25, t, QString()), drawLook(19, t, QString()));
    }
}

void TestMorphPainters::nothingAtTheStart_data()
{
    QTest::addColumn<int>("look");
    // Looks 1, 10, 12, 14 and 17 are not in the list.
    for (int look : {0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 15, 16, 18, 19})
        QTest::newRow(qPrintable(MotionGraphics::name(firstKind() + look))) << look;
}

void TestMorphPainters::nothingAtTheStart()
{
    QFETCH(int, look);
    // The caption text is given on purpose: it too must be invisible at 0 s.
    QCOMPARE(drawLook(look, 0, QStringLiteral("CAPTION")), blank(QSize(480, 270)));
}

QTEST_MAIN(TestMorphPainters)
#include "tst_morphpainters.moc"
