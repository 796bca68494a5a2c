// Text lines drawn from kept pictures: what titles, straps and crawls draw
// every frame matches QPainter's own text and makes one picture per line.
#include "studio/graphics/cgtextcache.h"

#include "common/fontfallback.h"
#include "tests/support/firstdifference.h"
#include "tests/support/mediafixtures.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

namespace {

// The reference drawText() and the kept picture must get the same flags, or their ink could not be
// compared.
constexpr int kFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

QImage canvas()
{
    QImage image(800, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 30, 40));
    return image;
}

// Pixels brighter than the background: where the text fell.
int inkedPixels(const QImage &image)
{
    // The background's green is 30, so 80 counts a pixel once near-white ink covers about a
    // quarter of it; fainter edge pixels are left out.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGreen(image.pixel(x, y)) > 80;
    return n;
}

// A 1080p frame with a camera's fine grain and hard edges.
QImage cameraFrame()
{
    // Must give the same picture at each call: keptStepsPutDownAsDrawn() compares drawings made on
    // separate copies.
    return testsupport::movingTexturePicture(1920, 1080, 0);
}

// Drawings of a few steps each, as titles draw them over the frame.
void halfClearPanelsAndWords(QPainter &p, const KeptStep &step)
{
    step([&] { p.fillRect(QRectF(96.3, 853, 700.6, 141), QColor(14, 20, 33, 240)); });
    step([&] { p.fillRect(QRectF(120.5, 870.25, 400, 60.5), QColor(214, 31, 44, 150)); });
    QLinearGradient g(96, 0, 896, 0);
    g.setColorAt(0, QColor(0, 0, 0, 150));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    // g is a local captured by reference, so step has to run this before the function returns.
    step([&] { p.fillRect(QRectF(96, 840.4, 800, 160), g); });
    step([&] {
        paintTextLinePicture(&p, QRectF(140, 860, 600, 80), kFlags, QStringLiteral("Anna Petrosyan"),
                             designFont(QStringLiteral("Segoe UI"), 56, 700), QColor(255, 255, 255, 204));
    });
}

void edgesOnWholePixels(QPainter &p, const KeptStep &step)
{
    // Rows meet exactly, at 853 and 935, but columns do not: this bar covers 60% of pixel column
    // 112 and the next panel 70% of it, so the order of blending shows there.
    step([&] { p.fillRect(QRectF(96, 853, 16.6, 141), QColor(214, 31, 44)); });
    step([&] { p.fillRect(QRectF(112.3, 853, 500, 82), QColor(250, 250, 250)); });
    step([&] { p.fillRect(QRectF(112.3, 935, 400, 59), QColor(14, 20, 33, 235)); });
    step([&] { p.fillRect(QRectF(96, 840, 300.5, 13), QColor(0, 0, 0, 90)); });
}

// A rim one pixel wide is drawn as short lines that overlap at its corners.
void hairlineOverGlass(QPainter &p, const KeptStep &step)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 46, 60, 175));
    step([&] { p.drawRoundedRect(QRectF(96.4, 853.6, 600, 100), 8.3, 8.3); });
    // Pen and brush are changed between the steps, so a step draws with whatever p holds when it
    // runs.
    p.setPen(QPen(QColor(255, 255, 255, 50), 1));
    p.setBrush(Qt::NoBrush);
    step([&] { p.drawRoundedRect(QRectF(96.4, 853.6, 600, 100), 8.3, 8.3); });
}

using StepDrawing = void (*)(QPainter &, const KeptStep &);
// Test rows pick a drawing by its index here, so a new one goes at the end.
const StepDrawing kStepDrawings[] = {halfClearPanelsAndWords, edgesOnWholePixels, hairlineOverGlass};

} // namespace

class TestCgTextCache : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each data row too, which lets the counts below start from zero.
    void init() { cgClearTextCache(); }
    void lineMatchesDrawnText_data();
    void lineMatchesDrawnText();
    void movesAndFadesReuseOnePicture();
    void turnedPainterDrawsNothing();
    void keptStepsPutDownAsDrawn_data();
    void keptStepsPutDownAsDrawn();
};

void TestCgTextCache::lineMatchesDrawnText_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("1080p at whole pixels") << 1.0 << QRectF(40, 40, 600, 80);
    // Scaled by a third, this box is 40, 40, 600 x 80 on the image and the 144 font comes to 48,
    // the same line as in the first row.
    QTest::newRow("preview at a third") << 1.0 / 3 << QRectF(120, 120, 1800, 240);
    QTest::newRow("clipped at its box") << 1.0 << QRectF(40, 40, 180, 80);
}

void TestCgTextCache::lineMatchesDrawnText()
{
    QFETCH(double, scale);
    QFETCH(QRectF, rect);
    const QFont font = designFont(QStringLiteral("Segoe UI"), 48 / scale, 700);
    const QString text = QStringLiteral("Anna Petrosyan");
    const QColor ink(250, 250, 250);

    QImage expected = canvas();
    {
        QPainter p(&expected);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.scale(scale, scale);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(rect, kFlags, text);
    }
    QImage drawn = canvas();
    {
        QPainter p(&drawn);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.scale(scale, scale);
        QVERIFY(paintTextLinePicture(&p, rect, kFlags, text, font, ink));
    }
    // Two blank images would agree as well, so the reference must have ink first.
    QVERIFY(inkedPixels(expected) > 200);
    // Same glyphs at most half a pixel apart: the ink agrees closely.
    const int a = inkedPixels(expected);
    const int b = inkedPixels(drawn);
    QVERIFY2(std::abs(a - b) <= a / 10, qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
    // The box in image pixels, grown by two for soft edges. The loop below passes over pixels
    // inside it and demands plain background in the rest.
    const QRect outside = QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale)
                              .toAlignedRect()
                              .adjusted(-2, -2, 2, 2);
    // Nothing beyond the line's box.
    const QRgb background = canvas().pixel(0, 0);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (!outside.contains(x, y) && drawn.pixel(x, y) != background)
                QFAIL(qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
}

void TestCgTextCache::movesAndFadesReuseOnePicture()
{
    const QFont font = designFont(QStringLiteral("Segoe UI"), 40, 600);
    QImage image = canvas();
    QPainter p(&image);
    for (int frame = 0; frame < 30; ++frame) {
        // Alpha runs from 40 to 243 over the 30 frames; from frame 31 on it would leave the range
        // QColor takes. Place and alpha change each time, yet one picture must serve, so neither
        // may be part of what tells pictures apart.
        const QColor ink(255, 255, 255, 40 + 7 * frame);
        QVERIFY(paintTextLinePicture(&p, QRectF(10 + 3.3 * frame, 50 - 0.7 * frame, 500, 60), kFlags,
                                     QStringLiteral("Breaking news"), font, ink));
    }
    QCOMPARE(cgTextCacheCount(), 1);
    // Half-transparent ink is drawn as half opacity of the one picture.
    QImage faded = canvas();
    QImage solid = canvas();
    {
        QPainter f(&faded);
        QPainter s(&solid);
        paintTextLinePicture(&f, QRectF(10, 50, 500, 60), kFlags, QStringLiteral("Breaking news"), font,
                             QColor(255, 255, 255, 128));
        f.end();
        // 128 / 255.0 is exactly the ink's alpha, so the two images must be equal to the pixel,
        // not merely close.
        s.setOpacity(128 / 255.0);
        s.setFont(font);
        paintTextLinePicture(&s, QRectF(10, 50, 500, 60), kFlags, QStringLiteral("Breaking news"), font, Qt::white);
    }
    QCOMPARE(faded, solid);
    QCOMPARE(cgTextCacheCount(), 1);
}

void TestCgTextCache::turnedPainterDrawsNothing()
{
    QImage image = canvas();
    QPainter p(&image);
    p.rotate(10);
    // False tells the caller that nothing was drawn, and no picture is kept either.
    QVERIFY(!paintTextLinePicture(&p, QRectF(10, 10, 300, 60), kFlags, QStringLiteral("Turned"),
                                  designFont(QStringLiteral("Segoe UI"), 30, 400), Qt::white));
    p.end();
    QCOMPARE(image, canvas());
    QCOMPARE(cgTextCacheCount(), 0);
}

void TestCgTextCache::keptStepsPutDownAsDrawn_data()
{
    QTest::addColumn<int>("drawing");
    QTest::addColumn<bool>("kept");
    QTest::newRow("half-clear panels and words") << 0 << true;
    QTest::newRow("edges on whole pixels") << 1 << true;
    QTest::newRow("a hairline over glass is drawn afresh") << 2 << false;
}

void TestCgTextCache::keptStepsPutDownAsDrawn()
{
    // A kept drawing of steps puts down, pixel for pixel, what the steps
    // drawn one by one over the frame would, or nothing when it cannot.
    QFETCH(int, drawing);
    QFETCH(bool, kept);
    const StepDrawing draw = kStepDrawings[drawing];
    QImage direct = cameraFrame();
    {
        QPainter p(&direct);
        p.setRenderHint(QPainter::Antialiasing);
        // Running each step on the spot gives the reference for paintKeptSteps().
        draw(p, [](const std::function<void()> &step) { step(); });
    }
    // Encloses all three drawings, the lowest of which ends at 1000.4.
    const QRectF room(60, 820, 900, 200);
    // The second round asks under the same key as the first, so a picture kept by then has to give
    // the same result as a fresh one. Where kept is false, the camera frame must come through
    // untouched.
    for (int frame = 0; frame < 2; ++frame) {
        QImage image = cameraFrame();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QCOMPARE(paintKeptSteps(&p, room, QStringLiteral("steps"), draw), kept);
        p.end();
        QCOMPARE(firstDifference(image, kept ? direct : cameraFrame()), QString());
    }
}

// Fonts need a GUI application.
QTEST_MAIN(TestCgTextCache)
#include "tst_cgtextcache.moc"
