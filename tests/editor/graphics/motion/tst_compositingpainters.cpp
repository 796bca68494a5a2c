// Motion design compositing: every look at three times and three sizes drawn
// the same way twice, on two threads and out of order; the footage showing
// through each look, the look fallbacks of both painters, the text fallbacks,
// the typed data lines and the tape's time code.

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

// Draws the compositing looks over empty images or plain red footage and checks what they cover,
// what they leave alone and which text they use. The looks are split between drawCompositing, for
// 0 to 5, and drawCompositingMore, for the rest; drawLook picks one by index or is told which to
// use. everyLook and footageShows go through MotionGraphics by kind instead, as paint and preview
// do the choosing there. With footage of a single colour, a changed pixel can only come from the
// look itself.
class TestCompositingPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void footageShows_data();
    void footageShows();
    void circleWindow();
    void lookFallback();
    void samePictures_data();
    void samePictures();
    void differentPictures_data();
    void differentPictures();
};

namespace {

constexpr int kLooks = 20;
const QString kText = QStringLiteral("THE TITLE\nA smaller line\nAnd one more");
// Strong in red and weak in green and blue, so the added-light check on the red channel has a high
// floor to hold.
const QColor kRed(220, 20, 30);

using paintertest::clipOf;

int firstKind()
{
    return paintertest::firstKindIn(14);
}

// Every pixel gets the same value, which lets the tests read the footage colour from any position,
// such as pixel(0, 0).
QImage filled(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

QImage blank(QSize size)
{
    return filled(size, Qt::transparent);
}

// Uses the kind's own length for the clip and goes through the public entry point, so the choice
// of painter is tested along with the drawing.
QImage draw(int kind, QSize size, double t, const QString &text)
{
    QImage image = blank(size);
    MotionGraphics::paint(image, clipOf(kind, text, MotionGraphics::seconds(kind)), t * 25, 25, 0);
    return image;
}

// First and More force one painter even for a look it does not own, which is how the fallbacks are
// reached; ByLook splits at 6.
enum class Painter { ByLook, First, More };

// A null under gives an empty 480x270 picture. Otherwise the look is painted on a copy: QImage
// shares its data until written to, so the caller's footage stays as it was and can be compared
// afterwards.
QImage drawLook(int look, double t, const QString &text, Painter painter = Painter::ByLook, double seconds = 6,
                const QImage &under = {})
{
    QImage image = under.isNull() ? blank(QSize(480, 270)) : under;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, seconds), t * 25, 25, 0);
    if (painter == Painter::More || (painter == Painter::ByLook && look >= 6))
        drawCompositingMore(c, look);
    else
        drawCompositing(c, look);
    return image;
}

// Share of pixels, from 0 to 1, whose stored value is exactly the same in both images. The under
// image must be at least as large as shown, because the loops follow the size of shown.
double untouched(const QImage &shown, const QImage &under)
{
    qint64 same = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            same += shown.pixel(x, y) == under.pixel(x, y);
    }
    return double(same) / double(shown.width() * shown.height());
}

} // namespace

void TestCompositingPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QCOMPARE(MotionGraphics::kindsIn(14), kLooks);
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

void TestCompositingPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    const QList<double> times = {0.0, 1.0, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // The forward pass above is the reference; drawing again from the last time to the first, two
    // threads at once, must not depend on what was drawn before.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    QVERIFY(first.at(1) != blank(size));
    QVERIFY(first.at(2) != blank(size));
}

void TestCompositingPainters::footageShows_data()
{
    QTest::addColumn<int>("look");
    for (int look = 0; look < kLooks; ++look)
        QTest::newRow(qPrintable(MotionGraphics::name(firstKind() + look))) << look;
}

void TestCompositingPainters::footageShows()
{
    QFETCH(int, look);
    const QImage red = filled(QSize(480, 270), kRed);
    for (double t : {1.0, 3.0}) {
        const QImage shown = MotionGraphics::preview(firstKind() + look, red.size(), t, red,
                                                     MotionGraphics::sampleText(firstKind() + look));
        // The look has to change something, or the checks on surviving footage below would pass
        // for an empty drawing.
        QVERIFY(shown != red);
        if (look == 11) {
            // Light is added: the footage is brightened, never covered.
            for (int y = 0; y < red.height(); y += 3) {
                // Every third pixel each way is sampled, and only the red channel is compared,
                // with 220 as the floor.
                for (int x = 0; x < red.width(); x += 3)
                    QVERIFY(qRed(shown.pixel(x, y)) >= kRed.red());
            }
        } else if (look == 19) {
            // The middle of the roaming spot keeps the footage.
            const QPoint spot(int(240 + 0.3 * 480 * std::sin(0.9 * t)), int(135 + 0.15 * 270 * std::sin(1.3 * t)));
            QCOMPARE(shown.pixel(spot), red.pixel(spot));
        } else {
            // Most of the picture is the footage itself, untouched.
            QVERIFY2(untouched(shown, red) > 0.4, qPrintable(QString::number(untouched(shown, red))));
        }
    }
}

void TestCompositingPainters::circleWindow()
{
    const QImage red = filled(QSize(480, 270), kRed);
    // 8 % of the diagonal: hypot(480, 270) is about 550.7, so this is about 44 pixels, the reach
    // the window has from the start.
    const double far = 0.08 * std::hypot(480, 270);
    for (double t : {0.0, 1.0, 2.5}) {
        const QImage shown = drawLook(3, t, QString(), Painter::First, 6, red);
        QCOMPARE(shown.pixel(240, 135), red.pixel(240, 135));
        // 240 + 44 - 4 = 280, just inside the right edge of the smallest window, so it shows
        // footage at all three times. The corner tested next stays covered throughout.
        QCOMPARE(shown.pixel(240 + int(far) - 4, 135), red.pixel(0, 0));
        QVERIFY(shown.pixel(2, 2) != red.pixel(2, 2));
    }
    // Open by a second: the window reaches 0.42 of the height further out.
    const QImage open = drawLook(3, 2.5, QString(), Painter::First, 6, red);
    // Fully open the reach is 44.06 + 113.4, cut to 157, so x = 393 is still footage.
    QCOMPARE(open.pixel(240 + int(far + 0.42 * 270) - 4, 135), red.pixel(0, 0));
    // At 0 s the point 50 pixels below the centre lies outside the window and must be covered,
    // which proves that it starts small.
    QVERIFY(drawLook(3, 0, QString(), Painter::First, 6, red).pixel(240, 135 + int(far) + 6) != red.pixel(0, 0));
}

void TestCompositingPainters::lookFallback()
{
    for (int look : {7, -1, 19})
        QCOMPARE(drawLook(look, 2, kText, Painter::First), drawLook(5, 2, kText, Painter::First));
    // Look 3 is a valid look of the other painter, yet here it counts as unknown, just like 25 and
    // -4.
    for (int look : {3, 25, -4})
        QCOMPARE(drawLook(look, 2, kText, Painter::More), drawLook(19, 2, kText, Painter::More));
    // The two fallbacks must be different pictures, otherwise a mix-up between the painters would
    // go unseen.
    QVERIFY(drawLook(5, 2, kText) != drawLook(19, 2, kText));
}

void TestCompositingPainters::samePictures_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<double>("ta");
    QTest::addColumn<QString>("a");
    QTest::addColumn<double>("tb");
    QTest::addColumn<QString>("b");
    QTest::newRow("tape date fallback") << 17 << 2.0 << "" << 2.0 << "JAN. 01 2026";
    // A blank first line brings the date back even when a body follows, and that body is not
    // drawn.
    QTest::newRow("tape blank title") << 17 << 2.0 << "  \nbody" << 2.0 << "JAN. 01 2026";
    // 75.4 s and 75.9 s have the tracking band below the frame and one time code.
    QTest::newRow("tape time code within a second") << 17 << 75.4 << "T" << 75.9 << "T";
    // An empty first line draws no tag, and the second line does not move up to take its place.
    QTest::newRow("frame without tag") << 0 << 2.0 << "" << 2.0 << "\nsecond line";
    QTest::newRow("stripes without title") << 5 << 2.0 << " " << 2.0 << "\nsecond line";
    QTest::newRow("picture frame without tag") << 10 << 2.0 << "" << 2.0 << " ";
    // Lines with nothing but spaces are dropped, so they add nothing to the ticker.
    QTest::newRow("one line leaves the ticker empty") << 18 << 3.0 << "T" << 3.0 << "T\n   \n ";
    QTest::newRow("hud types nothing before 0.4 s") << 4 << 0.2 << "ABC\nDEF\nGHI" << 0.2 << "XYZ\nUVW\nRST";
    // Typing starts at 0.4 s, so 0.1 s later two characters are out, and what follows them, or how
    // long the line is, must not show yet.
    QTest::newRow("hud shows 2 characters at 0.5 s") << 4 << 0.5 << "ABCDEF" << 0.5 << "ABxyz";
    QTest::newRow("hud second line starts at 0.7 s") << 4 << 0.7 << "AB\nCDEF" << 0.7 << "AB\nXYZ";
    QTest::newRow("lines are trimmed") << 8 << 2.0 << "  T  \n  b  " << 2.0 << "T\nb";
}

void TestCompositingPainters::samePictures()
{
    QFETCH(int, look);
    QFETCH(double, ta);
    QFETCH(QString, a);
    QFETCH(double, tb);
    QFETCH(QString, b);
    // An hour-long clip keeps times such as 75.4 s inside it and well away from its end.
    QCOMPARE(drawLook(look, ta, a, Painter::ByLook, 3600), drawLook(look, tb, b, Painter::ByLook, 3600));
}

void TestCompositingPainters::differentPictures_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<double>("ta");
    QTest::addColumn<QString>("a");
    QTest::addColumn<double>("tb");
    QTest::addColumn<QString>("b");
    QTest::newRow("tape time code by the second") << 17 << 75.4 << "T" << 71.4 << "T";
    // The texts differ only in their second character, so B is already on screen at 0.5 s.
    // Together with the matching row in samePictures_data this sets the count at exactly two.
    QTest::newRow("hud third character at 0.5 s") << 4 << 0.5 << "ABCDEF" << 0.5 << "AXCDEF";
    // Counterpart of the empty ticker row: a real second line has to be visible at the same 3 s.
    QTest::newRow("ticker body") << 18 << 3.0 << "T\nbody" << 3.0 << "T";
    QTest::newRow("frame tag") << 0 << 2.0 << "A" << 2.0 << "";
    QTest::newRow("letterbox body") << 9 << 2.0 << "A\nB" << 2.0 << "A";
}

void TestCompositingPainters::differentPictures()
{
    QFETCH(int, look);
    QFETCH(double, ta);
    QFETCH(QString, a);
    QFETCH(double, tb);
    QFETCH(QString, b);
    QVERIFY(drawLook(look, ta, a, Painter::ByLook, 3600) != drawLook(look, tb, b, Painter::ByLook, 3600));
}

QTEST_MAIN(TestCompositingPainters)
#include "tst_compositingpainters.moc"
