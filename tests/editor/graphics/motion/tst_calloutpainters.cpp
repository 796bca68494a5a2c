// Callouts: every look at three times and three sizes drawn the same way
// twice, on two threads and out of order, with ink in the kind's colour; the
// title fallback, the countdown numbers, the rows of the figures sheet and the condensed font.

#include "editor/graphics/motion/calloutpieces.h"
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

// Renders callout looks into off-screen images and compares them pixel for pixel. everyLook draws
// by kind through the shared draw helper, while the other picture tests use drawLook, which hands
// drawCallouts a bare look index, so indices outside the table can be tried too. Many cases prove
// what a picture shows by naming a second input that must give the identical image, and the
// differentPictures rows show that such a comparison does notice a change. Qt Test runs a _data
// slot first and then its test once per row.
class TestCalloutPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void titleFallback();
    void lookFallback();
    void samePictures_data();
    void samePictures();
    void differentPictures_data();
    void differentPictures();
    void condensed();
};

namespace {

// Looks are numbered 0 to 7 here, and the kind of a look is firstKind() + look, so the kinds of
// this group have to stay consecutive.
constexpr int kLooks = 8;

using paintertest::blank;
using paintertest::clipOf;
using paintertest::draw;

int firstKind()
{
    return paintertest::firstKindIn(17);
}

// Paints one look on a fresh image, with t in seconds turned into a frame position at 25 frames a
// second. Nothing rounds it here: 2.95 s becomes frame 73.75. The clip is of the first kind
// whatever the look; only the look argument picks the drawing.
QImage drawLook(int look, double t, const QString &text, QSize size = QSize(960, 540))
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, 8), t * 25, 25, 0);
    drawCallouts(c, look);
    return image;
}

// Stops at the first pixel that is within the tolerance on red, green and blue alike. Pixels with
// alpha of 120 or less are passed over, so a faint edge does not count as ink.
bool hasColour(const QImage &image, const QColor &colour, int tolerance = 10)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor k = image.pixelColor(x, y);
            if (k.alpha() > 120 && std::abs(k.red() - colour.red()) <= tolerance
                && std::abs(k.green() - colour.green()) <= tolerance && std::abs(k.blue() - colour.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

} // namespace

void TestCalloutPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    // A changed number of kinds fails here, before any row is added, rather than leaving new looks
    // untested.
    QCOMPARE(MotionGraphics::kindsIn(17), kLooks);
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

void TestCalloutPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    // The last time stays 0.1 s short of the end, so the clip is still running there.
    const QList<double> times = {0.0, 1.0, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Going backwards after the forward pass would expose a painter that keeps state from an
    // earlier frame, and the paired runs one that shares state between threads.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        // Both lambdas hold i by reference, so both results have to be collected before the loop
        // moves on.
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // Only the two later frames must have ink; an empty picture at 0 s is accepted.
    QVERIFY(first.at(1) != blank(size));
    QVERIFY(first.at(2) != blank(size));
    // A width of 1080 lets the landscape and the portrait size in and leaves out 176x99. The
    // colour may turn up at either of the later times.
    if (size.width() >= 1080)
        QVERIFY(hasColour(first.at(1), MotionGraphics::colour(kind))
                || hasColour(first.at(2), MotionGraphics::colour(kind)));
}

void TestCalloutPainters::titleFallback()
{
    for (int look = 0; look < kLooks; ++look) {
        if (look == 3)
            continue; // the steps fall back to their own list
        for (double t : {1.0, 2.0}) {
            QCOMPARE(drawLook(look, t, QString()), drawLook(look, t, QStringLiteral("TITLE")));
            // Text made only of spaces and line breaks counts as empty.
            QCOMPARE(drawLook(look, t, QStringLiteral("  \n ")), drawLook(look, t, QStringLiteral("TITLE")));
        }
    }
    QCOMPARE(drawLook(3, 2, QString()), drawLook(3, 2, QStringLiteral("PLAN\nBUILD\nLAUNCH")));
}

void TestCalloutPainters::lookFallback()
{
    const QString text = QStringLiteral("COASTAL VILLA\nLake Sevan");
    // 8 is the first index past the table; it, a negative one and a far one all draw as look 7,
    // the last.
    for (int look : {8, -1, 99})
        QCOMPARE(drawLook(look, 2, text), drawLook(7, 2, text));
}

void TestCalloutPainters::samePictures_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<double>("ta");
    QTest::addColumn<QString>("a");
    QTest::addColumn<double>("tb");
    QTest::addColumn<QString>("b");
    // The anchor pulses every 1.6 s, so frames 1.6 s apart differ only in what counts.
    QTest::newRow("countdown at 2.95 s reads 02 14 36") << 2 << 2.95 << "T\n02 14 37" << 1.35 << "T\n02 14 36";
    // Three seconds have run out by 4.4 s, so the picture equals a countdown that started at zero,
    // taken one pulse earlier at 2.8 s.
    QTest::newRow("countdown 0 0 3 at 4.4 s reads zeros") << 2 << 4.4 << "T\n0 0 3" << 2.8 << "T\n00 00 00";
    QTest::newRow("countdown stays at zeros") << 2 << 6.0 << "T\n0 0 3" << 4.4 << "T\n0 0 3";
    // A single typed number replaces only the first group, and the other two come from the default
    // 02 14 37.
    QTest::newRow("countdown 7 reads 07 14 37") << 2 << 1.35 << "T\n7" << 1.35 << "T\n07 14 37";
    QTest::newRow("countdown fallback") << 2 << 1.35 << "T" << 1.35 << "T\n02 14 37";
    // The first line is the heading, so nine rows are typed here and the last two, h and i, must
    // leave no trace.
    QTest::newRow("spec sheet keeps 7 rows") << 4 << 4.9 << "S\na|1\nb|2\nc|3\nd|4\ne|5\nf|6\ng|7\nh|8\ni|9" << 4.9
                                             << "S\na|1\nb|2\nc|3\nd|4\ne|5\nf|6\ng|7";
    QTest::newRow("spec sheet colour splits as bar") << 4 << 4.9 << "S\nWeight: 1.2 kg" << 4.9 << "S\nWeight | 1.2 kg";
    QTest::newRow("title is trimmed") << 0 << 3.0 << "  GLOBAL  \n sub " << 3.0 << "GLOBAL\nsub";
}

void TestCalloutPainters::samePictures()
{
    QFETCH(int, look);
    QFETCH(double, ta);
    QFETCH(QString, a);
    QFETCH(double, tb);
    QFETCH(QString, b);
    QCOMPARE(drawLook(look, ta, a), drawLook(look, tb, b));
}

void TestCalloutPainters::differentPictures_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // Pairs with the seven-row limit in samePictures_data: the limit must not cut in at six.
    QTest::newRow("spec sheet: the seventh row shows") << 4 << "S\na|1\nb|2\nc|3\nd|4\ne|5\nf|6"
                                                       << "S\na|1\nb|2\nc|3\nd|4\ne|5\nf|6\ng|7";
    QTest::newRow("steps: a fourth step") << 3 << "A\nB\nC"
                                          << "A\nB\nC\nD";
    QTest::newRow("title box: sub-label") << 0 << "A"
                                          << "A\nsub";
}

void TestCalloutPainters::differentPictures()
{
    QFETCH(int, look);
    QFETCH(QString, a);
    QFETCH(QString, b);
    // At 4.9 s of the 8 s clip the rows and steps compared here must already be visible, or the
    // two pictures would match.
    QVERIFY(drawLook(look, 4.9, a) != drawLook(look, 4.9, b));
}

void TestCalloutPainters::condensed()
{
    Ctx c;
    // 0.4 would round to 0, which is no valid pixel size for a QFont, so the result is held at 1.
    QCOMPARE(condensedFont(c, 0.4, true).pixelSize(), 1);
    QCOMPARE(condensedFont(c, 20.6, false).pixelSize(), 21);
    QCOMPARE(condensedFont(c, 20, true).weight(), QFont::Bold);
    QCOMPARE(condensedFont(c, 20, false).weight(), QFont::Normal);
    // A default Ctx gives the condensed family; a font set in the Ctx takes its place at the head
    // of the list, as the last check shows.
    QCOMPARE(condensedFont(c, 20, false).families().first(), QStringLiteral("Bahnschrift SemiBold Condensed"));
    c.font = QStringLiteral("Liberation Serif");
    QCOMPARE(condensedFont(c, 20, false).families().first(), QStringLiteral("Liberation Serif"));
}

QTEST_MAIN(TestCalloutPainters)
#include "tst_calloutpainters.moc"
