// Vector animation looks: every look at three times and three sizes drawn
// the same way twice, on two threads and out of order; the look fallbacks,
// the label, and the timings of the icons checked by pixel.

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

using namespace editor;

// Draws the twenty icon looks and checks them on three levels: whole pictures for repeatability
// and fallbacks, strips or spots counted with inked() for the label and for parts that appear at a
// set time, and single pixels where colour decides. draw() goes through MotionGraphics::paint with
// a kind and, if wanted, a clip length of its own; drawLook() calls one of the two look functions
// directly, for numbers outside its set.
class TestVectorPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void lookFallbacks();
    void labelOnlyWithText();
    void timings_data();
    void timings();
    void shortDownloadHasAnEmptyBar();
};

namespace {

// Look n is kind 160 + n: 168 is look 8, 174 look 14 and 179 look 19.
constexpr int kFirstKind = 160;

QImage draw(int kind, QSize size, double t, const QString &text, qint64 frames = 0)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    Clip clip;
    // Zero frames means the kind's own duration; the download test passes a count to get a clip
    // shorter than that.
    clip.length = frames > 0 ? frames : std::llround(MotionGraphics::seconds(kind) * 25);
    clip.fx->overlay = kind;
    clip.fx->text = text;
    MotionGraphics::paint(image, clip, t * 25, 25, 0);
    return image;
}

QImage drawLook(int look, bool more, double t)
{
    QImage image(480, 270, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Clip clip;
    clip.length = 100;
    clip.fx->overlay = kFirstKind;
    clip.fx->text = QStringLiteral("ICON");
    Ctx c = motionContext(&p, image.size(), clip, t * 25, 25, 0);
    (more ? drawVectorMore : drawVector)(c, look);
    return image;
}

// Without a box the whole image is counted. A box has to lie within the image, because pixel() is
// called for each of its points.
int inked(const QImage &image, const QRect &box = {})
{
    const QRect area = box.isNull() ? image.rect() : box;
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside, hence <=.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    }
    return n;
}

} // namespace

void TestVectorPainters::everyLook_data()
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

void TestVectorPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const QList<double> times = {0.0, 1.0, MotionGraphics::seconds(kind) - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Last time first, the reverse of the reference order, with two threads on the same frame:
    // leftovers of an earlier frame or shared state would change a picture.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    QVERIFY(inked(first.at(1)) > 0);
}

void TestVectorPainters::lookFallbacks()
{
    // 9 and -1 are not handled by drawVector and draw its look 5; 2 and 20 are not handled by
    // drawVectorMore and draw look 19.
    QCOMPARE(drawLook(9, false, 1.5), drawLook(5, false, 1.5));
    QCOMPARE(drawLook(-1, false, 1.5), drawLook(5, false, 1.5));
    QCOMPARE(drawLook(2, true, 1.5), drawLook(19, true, 1.5));
    QCOMPARE(drawLook(20, true, 1.5), drawLook(19, true, 1.5));
}

void TestVectorPainters::labelOnlyWithText()
{
    const QSize size(640, 360);
    // Looks 0 to 5 put the label 0.28 H below the centre, the others 0.32 H.
    const QRect low(0, qRound(180 + 0.28 * 360) - 6, 640, 12);
    // At 360 high the two strips are rows 275 to 286 and 289 to 300. They do not overlap, so a
    // label at the wrong one of the two heights is not taken for the right one.
    const QRect lower(0, qRound(180 + 0.32 * 360) - 6, 640, 12);
    QVERIFY(inked(draw(160, size, 2, QStringLiteral("DONE")), low) > 0);
    // The strip is blank without text, so the ink found above belongs to the label and not to the
    // icon.
    QCOMPARE(inked(draw(160, size, 2, QString()), low), 0);
    QVERIFY(inked(draw(170, size, 2, QStringLiteral("MAIL")), lower) > 0);
    QCOMPARE(inked(draw(170, size, 2, QString()), lower), 0);
    // Not before one second.
    QCOMPARE(draw(160, size, 0.9, QStringLiteral("DONE")), draw(160, size, 0.9, QString()));
}

void TestVectorPainters::timings_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");
    // Fractions of the picture's width and height, so the spots do not depend on the size drawn.
    QTest::addColumn<QRectF>("area");
    // Raindrops from 0.6 s, below the cloud.
    QTest::newRow("Cloud and rain") << 169 << 0.55 << 0.9 << QRectF(0.4, 0.56, 0.2, 0.22);
    // The exclamation mark from 0.5 s.
    QTest::newRow("Warning") << 179 << 0.45 << 0.7 << QRectF(0.49, 0.4, 0.02, 0.02);
    // The bulb's rays from 1 s, above the glass.
    QTest::newRow("Light bulb") << 168 << 0.95 << 1.5 << QRectF(0.49, 0.25, 0.02, 0.02);
}

void TestVectorPainters::timings()
{
    QFETCH(int, kind);
    QFETCH(double, before);
    QFETCH(double, after);
    QFETCH(QRectF, area);
    const QSize size(1920, 1080);
    // For the warning row this gives x 941, y 432 and 38 x 22 pixels.
    const QRect spot(qRound(area.x() * size.width()), qRound(area.y() * size.height()),
                     qRound(area.width() * size.width()), qRound(area.height() * size.height()));
    const QImage early = draw(kind, size, before, QString());
    const QImage late = draw(kind, size, after, QString());
    // The mark lies on a filled triangle, where counting ink would show no change, so the colour
    // at the spot's centre is compared instead.
    if (kind == 179) {
        // The mark is dark on the triangle's colour.
        QVERIFY(QColor::fromRgba(early.pixel(spot.center())) != QColor(20, 20, 24));
        QCOMPARE(QColor::fromRgba(late.pixel(spot.center())), QColor(20, 20, 24));
        return;
    }
    // Nothing else of the icon may reach into the spot, or the early count would not be 0.
    QCOMPARE(inked(early, spot), 0);
    QVERIFY(inked(late, spot) > 0);
}

void TestVectorPainters::shortDownloadHasAnEmptyBar()
{
    // 0.6 s or less: no NaN, no full bar; the bar's track alone.
    const QSize size(960, 540);
    const double a = 0.2 * 540;
    // With a = 108 this is the pixel (398, 350), four pixels in from the bar's left end, where a
    // fill would show first.
    const QPoint barStart(qRound(480 - 0.8 * a + 4), qRound(270 - 0.06 * 540 + a + 0.04 * a));
    // 15 frames are exactly 0.6 s and 10 are 0.4 s; both are drawn at 0.2 s.
    for (qint64 frames : {qint64(15), qint64(10)}) {
        const QImage image = draw(174, size, 0.2, QString(), frames);
        const QColor pixel = QColor::fromRgba(image.pixel(barStart));
        // The track alone is faint here, so a higher alpha would mean fill.
        QVERIFY2(pixel.alpha() < 90, qPrintable(pixel.name(QColor::HexArgb)));
    }
    // Near the end of a clip of normal length the same pixel has the full colour, which proves
    // that the point tested above does lie on the bar.
    const QImage full = draw(174, size, 4.5, QString());
    QCOMPARE(QColor::fromRgba(full.pixel(barStart)), MotionGraphics::colour(174));
}

QTEST_MAIN(TestVectorPainters)
#include "tst_vectorpainters.moc"
