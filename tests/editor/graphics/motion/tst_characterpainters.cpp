// Character animation: every look at four times and three sizes drawn the
// same way twice, on two threads and out of order, with ink in the kind's
// colour; the text fallbacks, the look fallbacks and the timed details.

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

// Draws the character looks off screen and compares whole images to pin down text, timing and
// fallbacks. drawLook sends looks 0 to 5 to drawCharacter and the rest to drawCharacterMore, as
// the looks are split between two painters. everyLook goes by kind through the shared draw helper
// and checks repeatability and colour, while the other tests call drawLook with chosen times,
// texts and clip lengths. A pair that must match is often set against one that must differ, so
// that an ignored input cannot pass unnoticed.
class TestCharacterPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void textFallback_data();
    void textFallback();
    void lookFallback();
    void shortClipsMoveAsOneSecond_data();
    void shortClipsMoveAsOneSecond();
    void talkingFaceTypes();
    void captionFades();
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
    return paintertest::firstKindIn(9);
}

// The more flag can only add to the split by index: it forces a look below 6 into
// drawCharacterMore, but false does not bring a look of 6 or above back to drawCharacter. The
// seconds argument sets the clip length, which changes how some looks move.
QImage drawLook(int look, double t, const QString &text, QSize size = QSize(480, 270), bool more = false,
                double seconds = 5)
{
    more = more || look >= 6;
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, seconds), t * 25, 25, 0);
    if (more)
        drawCharacterMore(c, look);
    else
        drawCharacter(c, look);
    return image;
}

} // namespace

void TestCharacterPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QCOMPARE(MotionGraphics::kindsIn(9), kLooks);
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

void TestCharacterPainters::everyLook()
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
    // One inked frame out of the two is enough, since a character may be out of the picture at one
    // of these times.
    QVERIFY(first.at(1) != blank(size) || first.at(2) != blank(size));
    if (size.width() >= 1080) {
        bool coloured = false;
        for (const QImage &image : first)
            coloured = coloured || hasColour(image, MotionGraphics::colour(kind));
        // A second chance for looks whose ink never comes close to the exact colour: a match in
        // hue on any of the four frames also passes.
        for (const QImage &image : first)
            coloured = coloured || hasHue(image, MotionGraphics::colour(kind));
        QVERIFY(coloured);
    }
}

void TestCharacterPainters::textFallback_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Point") << 8 << QStringLiteral("Look!");
    QTest::newRow("Thinking") << 11 << QStringLiteral("Hmm...");
    QTest::newRow("Talking face") << 5 << QStringLiteral("Hi!");
}

void TestCharacterPainters::textFallback()
{
    QFETCH(int, look);
    QFETCH(QString, typed);
    for (double t : {1.0, 2.0, 3.5}) {
        QCOMPARE(drawLook(look, t, QString()), drawLook(look, t, typed));
        // Spaces alone have to bring up the same default words as no text.
        QCOMPARE(drawLook(look, t, QStringLiteral("  ")), drawLook(look, t, typed));
    }
}

void TestCharacterPainters::lookFallback()
{
    // Each painter replaces an index it does not own with its own last look: drawCharacter goes to
    // 5 and drawCharacterMore to 19.
    for (double t : {1.0, 3.0}) {
        QImage viaFirst = blank(QSize(480, 270));
        {
            // This painter is set up by hand because drawLook would pass look 9 on to
            // drawCharacterMore. The inner scope ends the painter before the image is compared.
            QPainter p(&viaFirst);
            p.setRenderHint(QPainter::Antialiasing);
            Ctx c = motionContext(&p, viaFirst.size(), clipOf(firstKind(), QStringLiteral("HI"), 5), t * 25, 25, 0);
            drawCharacter(c, 9);
        }
        QCOMPARE(viaFirst, drawLook(5, t, QStringLiteral("HI")));
        QCOMPARE(drawLook(25, t, QStringLiteral("HI")), drawLook(19, t, QStringLiteral("HI")));
        // Look 2 belongs to the first painter, so forcing it into the second must give look 19 and
        // not the look 2 drawing.
        QCOMPARE(drawLook(2, t, QStringLiteral("HI"), QSize(480, 270), true), drawLook(19, t, QStringLiteral("HI")));
    }
}

void TestCharacterPainters::shortClipsMoveAsOneSecond_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<double>("shorter");
    QTest::addColumn<double>("second");
    QTest::newRow("Walk") << 0 << 0.6 << 1.0;
    // Run has a higher floor than the other rows: a 1 s clip already moves like one of 1.25 s.
    QTest::newRow("Run") << 6 << 1.0 << 1.25;
    QTest::newRow("Sad walk") << 15 << 0.6 << 1.0;
    QTest::newRow("Bird") << 18 << 0.6 << 1.0;
}

void TestCharacterPainters::shortClipsMoveAsOneSecond()
{
    QFETCH(int, look);
    QFETCH(double, shorter);
    QFETCH(double, second);
    QCOMPARE(drawLook(look, 0.4, QString(), QSize(480, 270), false, shorter),
             drawLook(look, 0.4, QString(), QSize(480, 270), false, second));
    // Without this a look that ignored the clip length altogether would pass the comparison above.
    QVERIFY(drawLook(look, 0.4, QString(), QSize(480, 270), false, 5)
            != drawLook(look, 0.4, QString(), QSize(480, 270), false, second));
}

void TestCharacterPainters::talkingFaceTypes()
{
    // No bubble before 0.5 s; no letters before 1.1 s; then 20 a second.
    QCOMPARE(drawLook(5, 0.45, QStringLiteral("ABC")), drawLook(5, 0.45, QStringLiteral("XYZ")));
    // The bubble is up by now but still empty, so its picture must not depend on the text to come.
    QCOMPARE(drawLook(5, 1.05, QStringLiteral("ABC")), drawLook(5, 1.05, QStringLiteral("XYZ")));
    QVERIFY(drawLook(5, 1.2, QStringLiteral("ABC")) != drawLook(5, 1.2, QStringLiteral("XYZ")));
    // 0.06 s after typing starts, 0.06 * 20 = 1.2 gives one whole letter, so only the shared A is
    // visible and the differing letters behind it do not matter.
    QCOMPARE(drawLook(5, 1.16, QStringLiteral("ABC")), drawLook(5, 1.16, QStringLiteral("AXY")));
}

void TestCharacterPainters::captionFades()
{
    // The ball's caption is there from the first frame; the others fade in from 0.5 s.
    QVERIFY(drawLook(4, 0, QStringLiteral("BOING")) != drawLook(4, 0, QString()));
    QCOMPARE(drawLook(1, 0.4, QStringLiteral("HELLO")), drawLook(1, 0.4, QString()));
    QVERIFY(drawLook(1, 1.0, QStringLiteral("HELLO")) != drawLook(1, 1.0, QString()));
    // Look 0 shows no caption at all: well after the others have begun to fade in, typed text
    // still changes nothing.
    QCOMPARE(drawLook(0, 2, QStringLiteral("HELLO")), drawLook(0, 2, QString()));
}

QTEST_MAIN(TestCharacterPainters)
#include "tst_characterpainters.moc"
