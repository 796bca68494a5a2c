// Type motion looks: every look at three times and three sizes drawn the
// same way twice, on two threads and out of order; the look fallback, the
// fallback word and long texts.

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

using namespace editor;

// Draws the ten type motion looks and compares the pictures pixel for pixel: with a second
// drawing, with the look or word they should fall back to, and with other texts. draw() reaches a
// look by its kind through MotionGraphics::paint; drawLook() hands the look number to
// drawTypeMotion itself, for numbers that belong to no look. Each picture starts transparent, so
// inked() can tell drawn pixels by their alpha.
class TestTypeMotionPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void lookFallback();
    void fallbackWord_data();
    void fallbackWord();
    void flagWaveColours();
    void longTexts();
};

namespace {

// Kinds 342 to 351 are looks 0 to 9; the 348 in the flag test is look 6.
constexpr int kFirstKind = 342;

QImage draw(int kind, QSize size, double t, const QString &text)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    Clip clip;
    // Clip length and position are both frames at 25 a second, so t stays in seconds for the
    // callers: 3.0 is position 75.
    clip.length = std::llround(MotionGraphics::seconds(kind) * 25);
    clip.fx->overlay = kind;
    clip.fx->text = text;
    MotionGraphics::paint(image, clip, t * 25, 25, 0);
    return image;
}

QImage drawLook(int look, QSize size, double t, const QString &text)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Clip clip;
    // 150 frames are six seconds, which leaves the 2.5 s of the fallback test well inside the
    // clip.
    clip.length = 150;
    clip.fx->overlay = kFirstKind;
    clip.fx->text = text;
    Ctx c = motionContext(&p, size, clip, t * 25, 25, 0);
    drawTypeMotion(c, look);
    return image;
}

int inked(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        // One QRgb a pixel holds for the 32-bit format draw() creates; an image of another depth
        // would be misread.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(line[x]) > 0;
    }
    return n;
}

} // namespace

void TestTypeMotionPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    // Ten looks at three sizes give thirty rows: wide, very small and upright.
    for (int look = 0; look < 10; ++look) {
        for (const QSize size : {QSize(1920, 1080), QSize(176, 99), QSize(1080, 1920)}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3")
                                         .arg(MotionGraphics::name(kFirstKind + look))
                                         .arg(size.width())
                                         .arg(size.height())))
                << kFirstKind + look << size;
        }
    }
}

void TestTypeMotionPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    // The last time stays 0.1 s short of the end, so it is still within the clip.
    const QList<double> times = {0.0, 1.0, MotionGraphics::seconds(kind) - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // The references were drawn in rising order on this thread; here the order is reversed and two
    // pool threads draw the same frame. Anything kept between frames or shared between threads
    // would show up as a differing picture.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    QVERIFY(inked(first.at(1)) > 0);
}

void TestTypeMotionPainters::lookFallback()
{
    // The first number past the last look, a negative one and one far out: each must draw look 9.
    for (int look : {10, -1, 99})
        QCOMPARE(drawLook(look, QSize(480, 270), 2.5, QStringLiteral("ORBIT\nline")),
                 drawLook(9, QSize(480, 270), 2.5, QStringLiteral("ORBIT\nline")));
}

void TestTypeMotionPainters::fallbackWord_data()
{
    QTest::addColumn<int>("kind");
    for (int look = 0; look < 10; ++look)
        QTest::newRow(qPrintable(MotionGraphics::name(kFirstKind + look))) << kFirstKind + look;
}

void TestTypeMotionPainters::fallbackWord()
{
    QFETCH(int, kind);
    // Checked at two moments, as the word may be only partly in at the first.
    for (double t : {0.6, 2.0})
        QCOMPARE(draw(kind, QSize(640, 360), t, QString()), draw(kind, QSize(640, 360), t, QStringLiteral("MOVE")));
}

void TestTypeMotionPainters::flagWaveColours()
{
    // One line shows five rows; three lines show three, only the first in the clip's colour.
    const QImage one = draw(348, QSize(640, 360), 3.0, QStringLiteral("WAVE"));
    // The same word in every row, so the pictures can differ only by how the count of lines
    // changes the look.
    const QImage five = draw(348, QSize(640, 360), 3.0, QStringLiteral("WAVE\nWAVE\nWAVE\nWAVE\nWAVE"));
    QVERIFY(one != five);
    QVERIFY(inked(one) > 0);
    QCOMPARE(draw(348, QSize(640, 360), 3.0, QString()), draw(348, QSize(640, 360), 3.0, QStringLiteral("MOVE")));
}

void TestTypeMotionPainters::longTexts()
{
    // Far more lines than the picture has pixel rows (10000 against 180), so sizes and spacings
    // worked out from the count become tiny.
    QStringList lines;
    for (int i = 0; i < 10000; ++i)
        lines.append(QStringLiteral("ROW %1").arg(i));
    const QString text = lines.join(QLatin1Char('\n'));
    // Look 8 must still leave something visible.
    QVERIFY(inked(draw(kFirstKind + 8, QSize(320, 180), 3.0, text)) > 0);
    // Ten thousand rows at one pixel: those in the middle wait 0.08 s a row for their turn.
    const QImage flag = draw(kFirstKind + 6, QSize(320, 180), 3.0, text);
    // Only agreement is asked for here, not ink: at 0.08 s a row, 5000 rows take 400 s, far beyond
    // the 3 s drawn.
    QCOMPARE(flag, draw(kFirstKind + 6, QSize(320, 180), 3.0, text));
}

QTEST_MAIN(TestTypeMotionPainters)
#include "tst_typemotionpainters.moc"
