// 3D typography looks: every look at three times and three sizes drawn the
// same way twice, on two threads and out of order; the look fallbacks, the
// fallback title, the subtitle's timing and the mirror look.

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

using namespace editor;

// Compares whole pictures of the twenty 3D type looks, mostly for equality, so a single differing
// pixel fails a test. draw() takes the full way through MotionGraphics::paint with a kind number,
// while drawLook() builds the context itself and calls a look function directly, which lets it
// pass look numbers outside that function's own set. Where equality is not enough, inked() counts
// the drawn pixels and inkBox() gives their bounds.
class TestType3DPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void lookFallbacks();
    void fallbackTitle_data();
    void fallbackTitle();
    void subtitleTiming();
    void mirrorHasNoSubtitle();
    void shortTitlesShareOneSize();
};

namespace {

// Look n is kind 60 + n, so the looks run to kind 79, and kind 73 in the mirror test is look 13.
constexpr int kFirstKind = 60;

QImage draw(int kind, QSize size, double t, const QString &text)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    Clip clip;
    // Time is given in frames at 25 a second: the length comes from the kind's own duration, and t
    // = 1.2 becomes position 30.
    clip.length = std::llround(MotionGraphics::seconds(kind) * 25);
    clip.fx->overlay = kind;
    clip.fx->text = text;
    MotionGraphics::paint(image, clip, t * 25, 25, 0);
    return image;
}

QImage drawLook(int look, bool more, double t, const QString &text)
{
    QImage image(480, 270, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Clip clip;
    // 100 frames are four seconds; the 1.5 s used by the callers is position 37.5, between two
    // frames.
    clip.length = 100;
    clip.fx->overlay = kFirstKind;
    clip.fx->text = text;
    Ctx c = motionContext(&p, image.size(), clip, t * 25, 25, 0);
    (more ? drawType3DMore : drawType3D)(c, look);
    return image;
}

int inked(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a line as QRgb relies on 32 bits a pixel, as in the premultiplied format that
        // draw() uses.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(line[x]) > 0;
    }
    return n;
}

QRect inkBox(const QImage &image)
{
    // Starts as a null rectangle, which the union ignores, so the first inked pixel sets the box;
    // a blank image leaves it null.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

void TestType3DPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    for (int look = 0; look < 20; ++look) {
        for (const QSize size : {QSize(1920, 1080), QSize(176, 99), QSize(1080, 1920)}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3")
                                         .arg(MotionGraphics::name(kFirstKind + look))
                                         .arg(size.width())
                                         .arg(size.height())))
                << kFirstKind + look << size;
        }
    }
}

void TestType3DPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const QList<double> times = {0.0, 1.0, MotionGraphics::seconds(kind) - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Goes backwards through the times while the reference pictures were drawn forwards, so a look
    // that carries state from one frame to the next gives itself away. The two runs of the same
    // frame may overlap, which does the same for state shared between threads.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // Ink is asked for at one second only; a look may still be empty at its very start.
    QVERIFY(inked(first.at(1)) > 0);
}

void TestType3DPainters::lookFallbacks()
{
    const QString text = QStringLiteral("DEPTH\nline");
    // Numbers drawType3D does not handle, inside 0 to 19 or below it, draw look 5; drawType3DMore
    // draws look 19 instead.
    QCOMPARE(drawLook(7, false, 1.5, text), drawLook(5, false, 1.5, text));
    QCOMPARE(drawLook(-2, false, 1.5, text), drawLook(5, false, 1.5, text));
    QCOMPARE(drawLook(3, true, 1.5, text), drawLook(19, true, 1.5, text));
    QCOMPARE(drawLook(25, true, 1.5, text), drawLook(19, true, 1.5, text));
}

void TestType3DPainters::fallbackTitle_data()
{
    QTest::addColumn<int>("kind");
    for (int look = 0; look < 20; ++look)
        QTest::newRow(qPrintable(MotionGraphics::name(kFirstKind + look))) << kFirstKind + look;
}

void TestType3DPainters::fallbackTitle()
{
    QFETCH(int, kind);
    QCOMPARE(draw(kind, QSize(480, 270), 1.2, QString()), draw(kind, QSize(480, 270), 1.2, QStringLiteral("JORV")));
    // Lines of nothing but spaces count as no text, too.
    QCOMPARE(draw(kind, QSize(480, 270), 1.2, QStringLiteral("  \n  ")),
             draw(kind, QSize(480, 270), 1.2, QStringLiteral("JORV")));
}

void TestType3DPainters::subtitleTiming()
{
    // Before 0.9 s the second line is not there yet; from 1.4 s it is.
    QCOMPARE(draw(60, QSize(480, 270), 0.8, QStringLiteral("JORV\nsmall line")),
             draw(60, QSize(480, 270), 0.8, QStringLiteral("JORV")));
    // The equal frames above show that a second line does not shift the title, so the difference
    // here is the line itself.
    QVERIFY(draw(60, QSize(480, 270), 1.5, QStringLiteral("JORV\nsmall line"))
            != draw(60, QSize(480, 270), 1.5, QStringLiteral("JORV")));
}

void TestType3DPainters::mirrorHasNoSubtitle()
{
    // At two seconds a subtitle would be fully timed in, so equal pictures mean that this look
    // leaves it out.
    const QImage with = draw(73, QSize(480, 270), 2.0, QStringLiteral("JORV\nsmall line"));
    QCOMPARE(with, draw(73, QSize(480, 270), 2.0, QStringLiteral("JORV")));
    // The reflection lies below the anchor line.
    QVERIFY(inkBox(with).bottom() > 270 / 2 + 40);
}

void TestType3DPainters::shortTitlesShareOneSize()
{
    // The same letter throughout keeps the ink height a measure of the type size alone, not of
    // letter shapes.
    const QRect one = inkBox(draw(60, QSize(960, 540), 3.0, QStringLiteral("W")));
    const QRect three = inkBox(draw(60, QSize(960, 540), 3.0, QStringLiteral("WWW")));
    // One pixel of slack for antialiased edges; twenty letters, by contrast, must come out
    // smaller.
    QVERIFY(qAbs(one.height() - three.height()) <= 1);
    const QRect many = inkBox(draw(60, QSize(960, 540), 3.0, QString(20, QLatin1Char('W'))));
    QVERIFY(many.height() < three.height());
}

QTEST_MAIN(TestType3DPainters)
#include "tst_type3dpainters.moc"
