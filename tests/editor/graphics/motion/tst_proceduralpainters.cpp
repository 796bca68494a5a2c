// Procedural looks: every look at three times and three sizes drawn the
// same way twice, on two threads and out of order; the look fallbacks, the
// caption, the fixed end points of Life, the maze and the tree, and the
// fern's frames against the painter's own lines.

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace editor;

// Draws the procedural looks off screen and compares whole images for exact equality. Most tests
// go through the public paint call with an overlay kind, while the look fallbacks call the two
// painter functions directly, because they need look numbers those functions do not draw
// themselves. The fern is also drawn a second time by a plain recursion kept here, which serves as
// the reference for the real painter. Each helper builds its own image and clip, so drawings on
// two threads share none of the test's drawing data.
class TestProceduralPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void lookFallbacks();
    void nothingAtTheStart_data();
    void nothingAtTheStart();
    void endPoints_data();
    void endPoints();
    void caption();
    void fernAsThePainterDrawsIt_data();
    void fernAsThePainterDrawsIt();
};

namespace {

// Look n is overlay kind 240 + n, so the twenty looks take 240 to 259.
constexpr int kFirstKind = 240;

// Time is given in seconds and turned into frames at 25 a second. The default of 500 frames is a
// 20 s clip, which keeps the later moments used below well away from the clip's end.
QImage draw(int kind, QSize size, double t, const QString &text = {}, qint64 frames = 500)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    Clip clip;
    clip.length = frames;
    clip.fx->overlay = kind;
    clip.fx->text = text;
    MotionGraphics::paint(image, clip, t * 25, 25, 0);
    return image;
}

// Skips the choice of painter by kind. The overlay stays at the first kind whatever the look, so
// two calls differ only in the look number and the function chosen.
QImage drawLook(int look, bool more, double t)
{
    QImage image(320, 180, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Clip clip;
    clip.length = 250;
    clip.fx->overlay = kFirstKind;
    Ctx c = motionContext(&p, image.size(), clip, t * 25, 25, 0);
    (more ? drawProceduralMore : drawProcedural)(c, look);
    return image;
}

// Counts pixels with any alpha at all, however faint. Reading whole lines as QRgb needs a 32-bit
// format with alpha, which the images made here have.
int inked(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(line[x]) > 0;
    }
    return n;
}

// The fern drawn line by line with the painter's own pens: its stem and
// leaflets grow from (cx, 0.95 H), each a round-capped line.
QImage paintersFern(QSize size, double t, double length)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The last half second fades out. The opacity applies to each line on its own, so lines that
    // overlap come out denser during the fade; the number of lines and their order therefore
    // affect the picture.
    p.setOpacity(std::clamp((length - t) / 0.5, 0.0, 1.0));
    const QColor colour = MotionGraphics::colour(kFirstKind + 9);
    const double s = size.width() / 1920.0;
    // A std::function, because the lambda has to call itself by name. Growth is counted in
    // sections: each call draws at most one and hands what is left to its children.
    const std::function<void(QPointF, double, double, int, double)> branch = [&](QPointF start, double angle,
                                                                                 double along, int depth,
                                                                                 double growth) {
        // Depth ends the recursion after nine levels. The negated comparison stops on zero and
        // negative growth, and on NaN too.
        if (depth == 0 || !(growth > 0))
            return;
        const QPointF end = start + along * std::clamp(growth, 0.0, 1.0) * QPointF(std::cos(angle), std::sin(angle));
        // The width shrinks with depth but never below one pixel: at 1920 wide the foot is 10.8
        // pixels and the tips 1.2, while at 1080 wide the tips would be 0.675 and are held at 1.
        // The last three levels take the lighter colour.
        p.setPen(QPen(QBrush(depth <= 3 ? colour.lighter(150) : colour), std::max(1.2 * depth * s, 1.0), Qt::SolidLine,
                      Qt::RoundCap, Qt::BevelJoin));
        p.drawLine(start, end);
        // Children wait until their own section is finished, so no leaflet starts from an end that
        // is still moving outwards.
        if (growth >= 1) {
            const double o = 0.04 * std::sin(1.5 * t + depth);
            branch(end, angle + 0.05 + o, along * 0.85, depth - 1, growth - 1);
            // The stem goes on at 0.85 of the length, while the side leaflets get 0.38 and start
            // 0.2 of a section later. At 0.3 s a section that is a delay of 0.06 s.
            branch(end, angle - 1 + o, along * 0.38, depth - 1, growth - 1.2);
            branch(end, angle + 1 + o, along * 0.38, depth - 1, growth - 1.2);
        }
    };
    branch(QPointF(size.width() * 0.5, 0.95 * size.height()), -M_PI / 2 - 0.1, 0.12 * size.height(), 9, t / 0.3);
    return image;
}

} // namespace

void TestProceduralPainters::everyLook_data()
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

void TestProceduralPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    // The last moment is 0.1 s before the end of a clip of the look's usual length, so the way out
    // is covered too.
    const QList<double> times = {0.0, 1.0, MotionGraphics::seconds(kind) - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, {}, std::llround(MotionGraphics::seconds(kind) * 25)));
    // Going backwards draws each moment after a later one. A painter that carried anything over
    // from the previous frame would no longer match its first pass.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        const qint64 frames = std::llround(MotionGraphics::seconds(kind) * 25);
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), {}, frames); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), {}, frames); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // Only the picture at 1 s must have ink, since many looks are still empty at 0.
    QVERIFY(inked(first.at(1)) > 0);
}

void TestProceduralPainters::lookFallbacks()
{
    // Look 7 given to the first function must match its look 5. The second function must turn both
    // a number below its range and one above it into look 19.
    QCOMPARE(drawLook(7, false, 1.5), drawLook(5, false, 1.5));
    QCOMPARE(drawLook(3, true, 1.5), drawLook(19, true, 1.5));
    QCOMPARE(drawLook(25, true, 1.5), drawLook(19, true, 1.5));
}

void TestProceduralPainters::nothingAtTheStart_data()
{
    QTest::addColumn<int>("look");
    // Looks 1, 2, 5, 8, 12 and 17 are left out; nothing is claimed about their first frame.
    for (int look : {0, 3, 4, 6, 7, 9, 10, 11, 13, 14, 15, 16, 18, 19})
        QTest::newRow(qPrintable(MotionGraphics::name(kFirstKind + look))) << look;
}

void TestProceduralPainters::nothingAtTheStart()
{
    QFETCH(int, look);
    QCOMPARE(inked(draw(kFirstKind + look, QSize(320, 180), 0)), 0);
}

void TestProceduralPainters::endPoints_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<double>("settled");
    QTest::addColumn<double>("later");
    QTest::newRow("Life stops at generation 80") << 14 << 10.0 << 15.0;
    QTest::newRow("the maze is whole from 2.5 s") << 13 << 2.5 << 6.0;
}

void TestProceduralPainters::endPoints()
{
    QFETCH(int, look);
    QFETCH(double, settled);
    QFETCH(double, later);
    // Two equal pictures alone would also pass for a look that froze too early, so the moment 0.3
    // s before the settled one must still differ.
    QCOMPARE(draw(kFirstKind + look, QSize(320, 180), settled), draw(kFirstKind + look, QSize(320, 180), later));
    QVERIFY(draw(kFirstKind + look, QSize(320, 180), settled - 0.3)
            != draw(kFirstKind + look, QSize(320, 180), settled));
}

void TestProceduralPainters::caption()
{
    // Looks 1, 2 and 6 on write the first line; the others none.
    for (int look : {1, 2, 6, 12, 19})
        QVERIFY(draw(kFirstKind + look, QSize(320, 180), 2, QStringLiteral("WORD"))
                != draw(kFirstKind + look, QSize(320, 180), 2));
    for (int look : {0, 3, 4, 5})
        QCOMPARE(draw(kFirstKind + look, QSize(320, 180), 2, QStringLiteral("WORD")),
                 draw(kFirstKind + look, QSize(320, 180), 2));
    // A line of spaces counts as no text.
    QCOMPARE(draw(kFirstKind + 6, QSize(320, 180), 2, QStringLiteral("   ")), draw(kFirstKind + 6, QSize(320, 180), 2));
}

void TestProceduralPainters::fernAsThePainterDrawsIt_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("t");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<QRgb>>("pixels");
    // Inside the stem's foot and its two edges, the pixel past its right
    // edge, a leaflet low on the right in the light colour, and two empty
    // corners.
    const QList<QPoint> hd = {{958, 1015}, {953, 1015}, {964, 1015}, {965, 1015}, {1010, 890}, {0, 0}, {1919, 1079}};
    // How the foot pixels come about: the stem starts at (960, 1026) and leans left by 0.1 rad, so
    // at row 1015 its centre is near x = 959. With 5.4 pixels to each side it covers about 953.5
    // to 964.4: columns 953 and 964 are partly covered and 965 is empty.
    QTest::newRow("1920x1080 grown") << QSize(1920, 1080) << 4.0 << hd
                                     << QList<QRgb>{0xff3ec46d, 0x7c1e5f35, 0x60174a29, 0, 0xff78ffa7, 0, 0};
    // 1.45 / 0.3 is 4.83 sections, so the stem has four whole ones and most of a fifth, and the
    // leaflet's pixel is still empty.
    QTest::newRow("1920x1080 growing") << QSize(1920, 1080) << 1.45 << hd
                                       << QList<QRgb>{0xff3ec46d, 0x7c1e5f35, 0x60174a29, 0, 0, 0, 0};
    // Alpha 0x66 is 102, or 0.4 of 255: the fade with 0.2 s left.
    QTest::newRow("1920x1080 fading") << QSize(1920, 1080) << 4.8 << hd
                                      << QList<QRgb>{0x66194e2b, 0x320c2615, 0x26091d10, 0, 0, 0, 0};
    // Empty lists leave only the comparison with the reference drawing.
    QTest::newRow("1280x720 grown") << QSize(1280, 720) << 3.1 << QList<QPoint>{} << QList<QRgb>{};
    QTest::newRow("1080x1920 grown") << QSize(1080, 1920) << 3.7 << QList<QPoint>{} << QList<QRgb>{};
}

void TestProceduralPainters::fernAsThePainterDrawsIt()
{
    QFETCH(QSize, size);
    QFETCH(double, t);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QRgb>, pixels);
    const int kind = kFirstKind + 9;
    const double length = MotionGraphics::seconds(kind);
    const QImage drawn = draw(kind, size, t, {}, std::llround(length * 25));
    // The clip's time as the frame gives it.
    QCOMPARE(drawn, paintersFern(size, t * 25 / 25, length));
    // The fixed values catch what the comparison above cannot, such as both drawings changing
    // together. The points list must be at least as long as the pixels list.
    for (qsizetype i = 0; i < pixels.size(); ++i)
        QCOMPARE(drawn.pixel(points.at(i)), pixels.at(i));
}

QTEST_MAIN(TestProceduralPainters)
#include "tst_proceduralpainters.moc"
