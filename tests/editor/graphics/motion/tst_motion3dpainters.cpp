// 3D motion graphics: every look at four times and three sizes drawn the
// same way twice, on two threads and out of order, with ink in the kind's
// colour; the titles, the look fallbacks and the looks at their start.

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

// Compares rendered frames of the 3D looks, first through the public kinds and then through the
// two painters behind them. drawLook() picks the painter by look number, 0 to 5 for the first and
// 6 to 19 for the second, and can force the second. The cases at 0 s fix how the looks begin: some
// with an empty frame, others with solids shrunk to the centre.
class TestMotion3DPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void titles();
    void lookFallback();
    void nothingAtTheStart_data();
    void nothingAtTheStart();
    void solidsOfSizeZero();
    void orbitAtTheCentre();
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
    // The first kind of category 1; adding a look number to it gives the kind of that look.
    return paintertest::firstKindIn(1);
}

QImage drawLook(int look, double t, const QString &text, QSize size = QSize(480, 270), bool more = false,
                double seconds = 5)
{
    // Without this a look of 6 or more would reach the first painter and come out as its fallback.
    more = more || look >= 6;
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The clip's kind stays the first of the category for any look, so the look argument alone
    // selects the drawing. t is turned into frames at 25 a second.
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, seconds), t * 25, 25, 0);
    if (more)
        draw3DMore(c, look);
    else
        draw3D(c, look);
    return image;
}

} // namespace

void TestMotion3DPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    // Guards the rows below: with fewer looks than kLooks, the last kinds would belong to the next
    // category.
    QCOMPARE(MotionGraphics::kindsIn(1), kLooks);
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

void TestMotion3DPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    // Start, 1 s, middle and just before the end; a 6 second kind gives 0, 1, 3 and 5.9 s.
    const QList<double> times = {0.0, 1.0, length / 2, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Each frame is drawn again in reverse order by two threads together. A random sequence
    // carried on from frame to frame, or a shared buffer, would make one of them differ.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // One of the two middle times is enough, as a look may still be empty at the other.
    QVERIFY(first.at(1) != blank(size) || first.at(2) != blank(size));
    if (size.width() >= 1080) {
        bool coloured = false;
        for (const QImage &image : first)
            coloured = coloured || hasColour(image, MotionGraphics::colour(kind));
        // Shading can change the brightness in all parts of a solid, so the hue counts when the
        // exact colour is nowhere to be found.
        for (const QImage &image : first)
            coloured = coloured || hasHue(image, MotionGraphics::colour(kind));
        QVERIFY(coloured);
    }
}

void TestMotion3DPainters::titles()
{
    // A blank first line draws no title; the cube wave never has one.
    for (int look : {0, 3, 6, 13, 19}) {
        // The second line is not moved up when the first is blank, so the frame equals one without
        // any text.
        QCOMPARE(drawLook(look, 2, QStringLiteral("   \nSECOND")), drawLook(look, 2, QString()));
        // Shows that these looks do draw a title; without it the comparison above would hold for a
        // look that ignores its text.
        QVERIFY(drawLook(look, 2, QStringLiteral("TITLE")) != drawLook(look, 2, QString()));
    }
    QCOMPARE(drawLook(11, 2, QStringLiteral("TITLE")), drawLook(11, 2, QString()));
}

void TestMotion3DPainters::lookFallback()
{
    // Both times are after the start. At 0 s the helix is still blank, and two empty frames would
    // be equal whatever look was chosen.
    for (double t : {1.0, 3.0}) {
        const QImage helix = drawLook(5, t, QString());
        // The first painter draws a number outside 0 to 5 as look 5: the next one up, a negative
        // one and a far larger one are tried.
        for (int look : {6, -1, 40}) {
            QImage viaFirst = blank(QSize(480, 270));
            {
                QPainter p(&viaFirst);
                p.setRenderHint(QPainter::Antialiasing);
                Ctx c = motionContext(&p, viaFirst.size(), clipOf(firstKind(), QString(), 5), t * 25, 25, 0);
                draw3D(c, look);
            }
            QCOMPARE(viaFirst, helix);
        }
        const QImage galaxy = drawLook(19, t, QString());
        // For the second painter the fallback is look 19. Numbers 0 and 5 belong to the first
        // painter and count as out of range here.
        for (int look : {0, 5, 20, -1})
            QCOMPARE(drawLook(look, t, QString(), QSize(480, 270), true), galaxy);
        // Two neighbouring looks inside the range must not end up in the same drawing.
        QVERIFY(drawLook(7, t, QString()) != drawLook(8, t, QString()));
    }
}

void TestMotion3DPainters::nothingAtTheStart_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<bool>("more");
    QTest::newRow("Ring tunnel") << 1 << false;
    QTest::newRow("Cube field") << 4 << false;
    QTest::newRow("Double helix") << 5 << false;
    QTest::newRow("Circle tunnel") << 7 << true;
    QTest::newRow("Starfield") << 12 << true;
    QTest::newRow("Rising columns") << 14 << true;
}

void TestMotion3DPainters::nothingAtTheStart()
{
    QFETCH(int, look);
    QFETCH(bool, more);
    // The text is empty, so the blank frame speaks for the shapes alone.
    QCOMPARE(drawLook(look, 0, QString(), QSize(480, 270), more), blank(QSize(480, 270)));
}

void TestMotion3DPainters::solidsOfSizeZero()
{
    // At 0 s the cube and the gem have size 0: only their white edges' dot at the centre remains.
    for (int look : {0, 6}) {
        const QRect box = inkBox(drawLook(look, 0, QString(), QSize(480, 270)), 0);
        // Three pixels leave room for the antialiased dot, which can spread to the pixels beside
        // the centre (240, 135).
        QVERIFY(box.width() <= 3 && box.height() <= 3);
        QVERIFY(std::abs(box.center().x() - 240) <= 1 && std::abs(box.center().y() - 135) <= 1);
    }
}

void TestMotion3DPainters::orbitAtTheCentre()
{
    // At 0 s the seven spheres sit on the centre; nothing reaches far from it.
    const QRect box = inkBox(drawLook(3, 0, QString(), QSize(1920, 1080)), 10);
    QVERIFY(box.isValid());
    QVERIFY(std::abs(box.center().x() - 960) <= 2 && std::abs(box.center().y() - 540) <= 2);
    // The bound is 2 x 0.2 x 1080 / 2.8 + 4, about 158 pixels: a sphere's size enlarged by the
    // perspective, plus a small margin.
    QVERIFY(box.width() <= 2 * 0.2 * 1080 / 2.8 + 4);
}

QTEST_MAIN(TestMotion3DPainters)
#include "tst_motion3dpainters.moc"
