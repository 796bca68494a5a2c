// Particle typography: every look at four times and three sizes drawn the
// same way twice, on two threads and out of order, with ink in the kind's
// colour; the text rules, the look fallbacks and the looks' worked edge cases.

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

// Compares frames of the particle text looks with each other, pixel for pixel, to pin down their
// timing, text rules and repeatability. everyLook draws by kind number through the shared helper;
// the remaining tests use drawLook, which picks one of the two painters by look number. Since
// particles must land in the same places whenever a frame is drawn, exact image equality is the
// main tool, and rest, fallback and hidden states are all expressed through it.
class TestParticlePainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void textFallback_data();
    void textFallback();
    void shortTextNotLarger();
    void lookFallback();
    void settled_data();
    void settled();
    void hiddenAtTheStart_data();
    void hiddenAtTheStart();
    void rainbowTravels();
};

namespace {

// everyLook_data checks this against the real size of group 5, so a look added there fails until
// the number is raised here.
constexpr int kLooks = 20;

using paintertest::blank;
using paintertest::clipOf;
using paintertest::draw;
using paintertest::hasColour;
using paintertest::inkBox;

int firstKind()
{
    return paintertest::firstKindIn(5);
}

QImage drawLook(int look, double t, const QString &text, QSize size = QSize(480, 270), bool more = false,
                double seconds = 5)
{
    // drawParticleType handles looks 0 to 5 and drawParticleTypeMore those from 6. Setting more
    // for a low look reaches the second painter's fallback.
    more = more || look >= 6;
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, seconds), t * 25, 25, 0);
    if (more)
        drawParticleTypeMore(c, look);
    else
        drawParticleType(c, look);
    return image;
}

} // namespace

void TestParticlePainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QCOMPARE(MotionGraphics::kindsIn(5), kLooks);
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

void TestParticlePainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    // The last time is 0.1 s before the end, so the closing part of the look is drawn too.
    const QList<double> times = {0.0, 1.0, length / 2, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Going backwards and on two threads at once would expose random numbers or positions carried
    // over from an earlier frame.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    QVERIFY(first.at(1) != blank(size) || first.at(2) != blank(size));
    // The colour is looked for in the two large sizes, and one of the four frames is enough.
    if (size.width() >= 1080) {
        bool coloured = false;
        for (const QImage &image : first)
            coloured = coloured || hasColour(image, MotionGraphics::colour(kind));
        // The fireflies glow in the colour lightened.
        for (const QImage &image : first)
            coloured = coloured || hasColour(image, MotionGraphics::colour(kind).lighter(140));
        QVERIFY(coloured);
    }
}

void TestParticlePainters::textFallback_data()
{
    QTest::addColumn<int>("look");
    for (int look = 0; look < kLooks; ++look)
        QTest::newRow(qPrintable(MotionGraphics::name(firstKind() + look))) << look;
}

void TestParticlePainters::textFallback()
{
    // Empty lines read "JORV"; a third line is never shown.
    QFETCH(int, look);
    // An early and a later moment, so the fallback word has to hold during the entrance as well as
    // afterwards.
    for (double t : {0.5, 2.5}) {
        QCOMPARE(drawLook(look, t, QString()), drawLook(look, t, QStringLiteral("JORV")));
        QCOMPARE(drawLook(look, t, QStringLiteral(" \n  ")), drawLook(look, t, QStringLiteral("JORV")));
        QCOMPARE(drawLook(look, t, QStringLiteral("AB\nCD\nEF")), drawLook(look, t, QStringLiteral("AB\nCD")));
    }
}

// Widths limit the size here: 1.4 * 300 / 3 = 140 for two or three letters and 1.4 * 300 / 4 = 105
// for four.
void TestParticlePainters::shortTextNotLarger()
{
    // In a narrow frame the size is 1.4 w / max(n, 3): two letters as tall as three, four shorter.
    const QSize narrow(300, 1080);
    const int two = inkBox(drawLook(0, 4, QStringLiteral("II"), narrow)).height();
    const int three = inkBox(drawLook(0, 4, QStringLiteral("III"), narrow)).height();
    const int four = inkBox(drawLook(0, 4, QStringLiteral("IIII"), narrow)).height();
    // Particles blur the edge of the ink, so heights within 8 pixels count as equal and the
    // four-letter text must be smaller by more than that.
    QVERIFY(std::abs(two - three) <= 8);
    QVERIFY(four < three - 8);
}

void TestParticlePainters::lookFallback()
{
    const QString text = QStringLiteral("JORV");
    for (double t : {1.0, 4.0}) {
        QImage viaFirst = blank(QSize(480, 270));
        {
            QPainter p(&viaFirst);
            p.setRenderHint(QPainter::Antialiasing);
            Ctx c = motionContext(&p, viaFirst.size(), clipOf(firstKind(), text, 5), t * 25, 25, 0);
            // Called directly because drawLook would route look 9 to the second painter. The first
            // one draws its last look, 5, for it.
            drawParticleType(c, 9);
        }
        QCOMPARE(viaFirst, drawLook(5, t, text));
        // The second painter falls back to look 19 on both sides of its range, here for 3 and for
        // 42.
        QCOMPARE(drawLook(3, t, text, QSize(480, 270), true), drawLook(19, t, text));
        QCOMPARE(drawLook(42, t, text), drawLook(19, t, text));
    }
}

// Each row names two times between which the picture must not change at all, so a particle still
// drifting by a fraction of a pixel can fail it.
void TestParticlePainters::settled_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("Assemble rests in the letters") << 0 << 2.1 << 3.0;
    QTest::newRow("Scan line off the frame from 2 s") << 13 << 2.0 << 3.5;
    QTest::newRow("Explode in arrived") << 6 << 1.7 << 3.0;
}

void TestParticlePainters::settled()
{
    QFETCH(int, look);
    QFETCH(double, from);
    QFETCH(double, to);
    QCOMPARE(drawLook(look, from, QStringLiteral("JORV")), drawLook(look, to, QStringLiteral("JORV")));
}

// These looks must leave the frame empty at 0 s, down to the last pixel, while other looks may
// already show ink.
void TestParticlePainters::hiddenAtTheStart_data()
{
    QTest::addColumn<int>("look");
    QTest::newRow("Rain in") << 4;
    QTest::newRow("Scan") << 13;
    QTest::newRow("Explode in") << 6;
    QTest::newRow("Bubbles") << 18;
}

void TestParticlePainters::hiddenAtTheStart()
{
    QFETCH(int, look);
    QCOMPARE(drawLook(look, 0, QStringLiteral("JORV")), blank(QSize(480, 270)));
}

void TestParticlePainters::rainbowTravels()
{
    // The counterpart of settled(): one second apart, the two frames must differ, so the colours
    // cannot have come to rest.
    QVERIFY(drawLook(17, 2, QStringLiteral("JORV")) != drawLook(17, 3, QStringLiteral("JORV")));
}

// Supplies main() with the application object that fonts need. The moc file included after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestParticlePainters)
#include "tst_particlepainters.moc"
