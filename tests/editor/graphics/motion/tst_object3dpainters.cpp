// 3D objects: every look at four times and three sizes drawn the same way
// twice, on two threads and out of order, with ink in the kind's colour; the
// caption, the look fallbacks, the popping size and the cube stack.

#include "paintertest.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/meshdrawing.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using namespace editor;

// Draws the 3D object looks into small images and compares those images with each other, so no
// stored reference pictures are needed. everyLook goes through the shared draw helper with a kind
// number, while most other tests call the two painters directly through drawLook with a look
// number counted from the group's first kind. Exact equality shows that a frame depends on its
// inputs alone. The cube stack is tested on its mesh, without painting.
class TestObject3DPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void caption();
    void lookFallback();
    void nothingAtTheStart_data();
    void nothingAtTheStart();
    void fullSize();
    void cubeStack_data();
    void cubeStack();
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
    return paintertest::firstKindIn(13);
}

QImage drawLook(int look, double t, const QString &text, QSize size = QSize(480, 270), bool more = false,
                double seconds = 5)
{
    // Looks 0 to 5 belong to drawObject3D and looks from 6 to drawObject3DMore. Passing more as
    // true sends a low look to the second painter as well, which lookFallback uses.
    more = more || look >= 6;
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The clip keeps the group's first kind whatever the look, so two looks that should match
    // differ in nothing but the look number. Seconds become frames at 25 per second: 1.2 s is
    // frame 30.
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, seconds), t * 25, 25, 0);
    if (more)
        drawObject3DMore(c, look);
    else
        drawObject3D(c, look);
    return image;
}

} // namespace

void TestObject3DPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QCOMPARE(MotionGraphics::kindsIn(13), kLooks);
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

void TestObject3DPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    const QList<double> times = {0.0, 1.0, length / 2, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // The times run backwards here, so anything a painter kept from an earlier frame would show as
    // a difference from the first, forward pass.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        // Both draws are started before either result is awaited, so they can overlap and expose
        // state shared between threads.
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // Frame 0 may be empty, but the look must show something at 1 s or halfway through.
    QVERIFY(first.at(1) != blank(size) || first.at(2) != blank(size));
    // The 176 pixel wide frame is left out of the colour check. In the larger ones a single image
    // out of the four is enough, by colour or by hue.
    if (size.width() >= 1080) {
        bool coloured = false;
        for (const QImage &image : first)
            coloured = coloured || hasColour(image, MotionGraphics::colour(kind));
        for (const QImage &image : first)
            coloured = coloured || hasHue(image, MotionGraphics::colour(kind));
        QVERIFY(coloured);
    }
}

// Each check compares two whole frames of the same look and time, so the cube cancels out and a
// difference can come from the text alone.
void TestObject3DPainters::caption()
{
    // The first line, trimmed, from 0.6 s; no fallback.
    QCOMPARE(drawLook(1, 2, QStringLiteral("  CUBE \nMORE")), drawLook(1, 2, QStringLiteral("CUBE")));
    QCOMPARE(drawLook(1, 2, QStringLiteral("   ")), drawLook(1, 2, QString()));
    QCOMPARE(drawLook(1, 0.5, QStringLiteral("CUBE")), drawLook(1, 0.5, QString()));
    QVERIFY(drawLook(1, 1.2, QStringLiteral("CUBE")) != drawLook(1, 1.2, QString()));
}

void TestObject3DPainters::lookFallback()
{
    for (double t : {1.0, 3.0}) {
        // The first painter takes the look modulo 6.
        for (int look : {6, 12}) {
            // Painted by hand because drawLook would send looks 6 and 12 to the other painter. The
            // hint and the clip must match drawLook's, or the exact comparison fails.
            QImage viaFirst = blank(QSize(480, 270));
            {
                QPainter p(&viaFirst);
                p.setRenderHint(QPainter::Antialiasing);
                Ctx c = motionContext(&p, viaFirst.size(), clipOf(firstKind(), QString(), 5), t * 25, 25, 0);
                drawObject3D(c, look);
            }
            QCOMPARE(viaFirst, drawLook(0, t, QString()));
        }
        // The second painter draws look 19 for a number past its range, such as 20, and for one
        // below it, such as 2.
        QCOMPARE(drawLook(20, t, QString()), drawLook(19, t, QString()));
        QCOMPARE(drawLook(2, t, QString(), QSize(480, 270), true), drawLook(19, t, QString()));
    }
}

void TestObject3DPainters::nothingAtTheStart_data()
{
    QTest::addColumn<int>("look");
    // Looks 1, 5, 6, 7, 13, 15 and 16 are not held to this rule.
    for (int look : {0, 2, 3, 4, 8, 9, 10, 11, 12, 14, 17, 18, 19})
        QTest::newRow(qPrintable(MotionGraphics::name(firstKind() + look))) << look;
}

void TestObject3DPainters::nothingAtTheStart()
{
    // No size at 0 s: at most the faces' edge pen (or the planet's dots) on the centre.
    QFETCH(int, look);
    const QRect box = inkBox(drawLook(look, 0, QString()), 0);
    if (!box.isValid())
        return;
    // In the 270 pixel high frame look 14 may cover 0.03 * 270 + 3 = 11.1 pixels each way, the
    // others 3.
    const double most = look == 14 ? 0.03 * 270 + 3 : 3;
    QVERIFY2(box.width() <= most && box.height() <= most, qPrintable(QString::number(box.width())));
    // The objects sit 0.04 of the height above the middle: 135 - 10.8 = 124.2, so the box's
    // whole-number centre must be at y 124 or 125.
    QVERIFY(std::abs(box.center().x() - 240) <= 1 && std::abs(box.center().y() - (135 - 0.04 * 270)) <= 1);
}

void TestObject3DPainters::fullSize()
{
    // From 0.9 s the cube is 0.3 h pixels per unit: its corners at 0.8 units.
    const QSize size(1920, 1080);
    Clip clip = clipOf(firstKind() + 1, QString(), 5);
    QImage a = blank(size), b = blank(size);
    {
        QPainter p(&a);
        Ctx c = motionContext(&p, size, clip, 1.0 * 25, 25, 0);
        drawObject3D(c, 1);
    }
    {
        QPainter p(&b);
        Ctx c = motionContext(&p, size, clip, 0.52 * 25, 25, 0);
        drawObject3D(c, 1);
    }
    // At 0.52 s the pop peaks at about 1.1 times the size.
    QVERIFY(inkBox(b, 200).height() > inkBox(a, 200).height());
}

void TestObject3DPainters::cubeStack_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("lift");
    QTest::newRow("0 s: every slab 2.5 above") << 0.0 << 2.5;
    QTest::newRow("1.4 s: all landed") << 1.4 << 0.0;
}

void TestObject3DPainters::cubeStack()
{
    QFETCH(double, t);
    QFETCH(double, lift);
    // The mesh needs no painter here; the time is the one field set.
    Ctx c;
    c.t = t;
    const Mesh stack = cubeStackMesh(c);
    QCOMPARE(int(stack.size()), 18);
    for (int i = 0; i < 3; ++i) {
        double top = 1e9, bottom = -1e9, wide = 0;
        // Faces come in slab order, six to a slab, so slab 1 owns faces 6 to 11.
        for (int f = 6 * i; f < 6 * i + 6; ++f) {
            for (const Point3 &p : stack.at(f)) {
                top = std::min(top, p.y);
                bottom = std::max(bottom, p.y);
                wide = std::max(wide, p.x);
            }
        }
        // Smaller y is higher. The slabs rest at 0.6, 0.14 and -0.32, and at 0 s the lift of 2.5
        // puts the first at -1.9. With a height of 0.44 and a step of 0.46, a gap of 0.02 stays
        // between them.
        const double rest = 0.6 - 0.46 * i;
        QVERIFY(std::abs((top + bottom) / 2 - (rest - lift)) < 1e-9);
        QVERIFY(std::abs(bottom - top - 0.44) < 1e-9);
        QVERIFY(std::abs(wide - (0.5 - 0.1 * i)) < 1e-9);
    }
}

QTEST_MAIN(TestObject3DPainters)
#include "tst_object3dpainters.moc"
