// Overlay clips: the catalogue, the hash and the drawn-on path, every kind
// at its start, middle and last frame drawn the same way twice and on two
// threads, and the kinds' worked numbers.

#include "editor/graphics/overlays/overlays.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using namespace editor;

// Draws overlay kinds through Overlays::paint into images in memory and checks single pixels,
// whole pictures or summed alpha. Most cases go through draw(), which builds a clip with clipOf()
// and turns seconds into a timeline position, so a time in a case counts from the clip's start.
// Cases that need a clip of their own, with a second colour or a greater length, call paint
// directly. The class holds no state between cases.
class TestOverlays : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs these slots in the order they are declared, and runs a slot ending in _data
    // first to fill the rows of its partner. Rename both together, or QFETCH finds no data.
    void catalogue();
    void hash_data();
    void hash();
    void partialPaths();
    void everyKind_data();
    void everyKind();
    void cinemaBars_data();
    void cinemaBars();
    void fullFrames_data();
    void fullFrames();
    void gradientEnd();
    void nullLeavesThePicture();
    void scaleAndRate();
    void underlineHeight_data();
    void underlineHeight();
    void circleToSquare();
    void bokehKeepsItsLights();
};

namespace {

constexpr int kFps = 25;

QImage blank(QSize size)
{
    // A new QImage has uninitialised pixels, so without the fill two blank pictures could differ.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// At 25 frames a second the default 125 frames last 5 s. The start of 10 is not zero, so a painter
// that took the timeline position for the time since the clip began would show up.
Clip clipOf(int kind, int frames = 125)
{
    Clip clip;
    clip.start = 10;
    clip.length = frames;
    clip.fx->overlay = kind;
    return clip;
}

// t is in seconds: with t 2.5 at 25 fps the position is 10 + 62.5. The rate is held to at least 1
// for the position only, while paint gets fps as given. A picture passed as under is copied on
// write, so the caller can still compare with it afterwards.
QImage draw(int kind, QSize size, double t, double scale = 0, int fps = kFps, const QImage &under = {})
{
    QImage image = under.isNull() ? blank(size) : under;
    const Clip clip = clipOf(kind);
    Overlays::paint(image, clip, clip.start + t * std::max(fps, 1), fps, scale);
    return image;
}

int inkedRows(const QImage &image, int column)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += qAlpha(image.pixel(column, y)) > 0;
    return rows;
}

} // namespace

void TestOverlays::catalogue()
{
    QCOMPARE(Overlays::count(), 27);
    QCOMPARE(Overlays::firstShape(), 10);
    // Indexes run from 0 to 26; one outside that range still gets a name and a colour, and 99 gets
    // the name of the null layer.
    QCOMPARE(Overlays::name(-5), QStringLiteral("Light leak"));
    QCOMPARE(Overlays::name(99), QStringLiteral("Null (a layer to hang others on)"));
    QCOMPARE(Overlays::name(10), QStringLiteral("Circle burst"));
    QCOMPARE(Overlays::defaultColour(24), QColor(30, 167, 255));
    QCOMPARE(Overlays::defaultColour(-1), QColor(255, 140, 40));
}

void TestOverlays::hash_data()
{
    QTest::addColumn<uint>("n");
    QTest::addColumn<double>("value");
    // The literals must have the exact column types, hence the u suffix and 0.0, as QtTest refuses
    // a row whose types differ.
    QTest::newRow("0") << 0u << 0.0;
    QTest::newRow("1") << 1u << 0.9446497526556106;
    QTest::newRow("one step") << 374761393u << 0.07986200331819077;
    QTest::newRow("all ones") << 0xffffffffu << 0.9688258748546764;
    QTest::newRow("12345") << 12345u << 0.7418140019067527;
}

void TestOverlays::hash()
{
    QFETCH(uint, n);
    QFETCH(double, value);
    // A 32-bit result scaled to 0..1 moves in steps of about 2.3e-10, so being off by a single
    // step still fails at 1e-12.
    QVERIFY(std::abs(Overlays::overlayHash(n) - value) < 1e-12);
}

void TestOverlays::partialPaths()
{
    QPainterPath line(QPointF(0, 0));
    line.lineTo(120, 0);
    // Sixty steps of 1/120 and the point at one half, which repeats the last
    // step's point: the path keeps 61 elements, as it drops a line of no length.
    const QPainterPath half = Overlays::partialPath(line, 0.5);
    QCOMPARE(half.elementCount(), 61);
    QVERIFY(std::abs(half.elementAt(60).x - 60) < 1e-9);
    QVERIFY(std::abs(half.length() - 60) < 1e-9);
    // Equality compares the elements, so from 1 upwards the path must come back with its single
    // line and not cut into steps.
    QCOMPARE(Overlays::partialPath(line, 1), line);
    QCOMPARE(Overlays::partialPath(line, 7), line);
    const QPainterPath none = Overlays::partialPath(line, 0);
    QCOMPARE(none.length(), 0.0);
    QCOMPARE(Overlays::partialPath(line, -1).length(), 0.0);
}

void TestOverlays::everyKind_data()
{
    QTest::addColumn<int>("kind");
    for (int kind = 0; kind < Overlays::count(); ++kind)
        QTest::newRow(qPrintable(Overlays::name(kind))) << kind;
}

void TestOverlays::everyKind()
{
    QFETCH(int, kind);
    const QSize size(480, 270);
    // The first frame, mid-clip and the last frame (clip of 125 frames).
    for (double t : {0.0, 2.5, 124.0 / kFps}) {
        const QImage once = draw(kind, size, t);
        QCOMPARE(draw(kind, size, t), once);
        // Both draws are started before either result is waited for, so they can overlap, and
        // state shared between paint calls could show as a difference.
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, t); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, t); });
        QCOMPARE(a.result(), once);
        QCOMPARE(b.result(), once);
    }
    // Kind 26 paints nothing, and kind 5 is checked by cinemaBars.
    if (kind != 26 && kind != 5)
        QVERIFY(draw(kind, size, 2.5) != blank(size));
}

void TestOverlays::cinemaBars_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rows");
    // (1080 - 1920 / 2.39) / 2 is 138.3 rows for each bar, and 720p gives 92.2. At 2400x900 the
    // picture is already wider than the ratio, the sum is negative and no bar may appear.
    QTest::newRow("1080p") << QSize(1920, 1080) << 138;
    QTest::newRow("720p") << QSize(1280, 720) << 92;
    QTest::newRow("wider than 2.39:1") << QSize(2400, 900) << 0;
}

void TestOverlays::cinemaBars()
{
    QFETCH(QSize, size);
    QFETCH(int, rows);
    QCOMPARE(draw(5, size, 0), blank(size));
    const QImage mid = draw(5, size, 2.5);
    const double bar = (size.height() - size.width() / 2.39) / 2;
    if (rows == 0) {
        QCOMPARE(mid, blank(size));
        return;
    }
    QVERIFY(std::abs(bar - rows) < 1);
    // The bar ends at 138.3, so row 137 is full and row 139 empty. Row 138 is covered in part and
    // is left unchecked.
    QCOMPARE(qAlpha(mid.pixel(size.width() / 2, rows - 1)), 255);
    QCOMPARE(qAlpha(mid.pixel(size.width() / 2, rows + 1)), 0);
    QCOMPARE(qAlpha(mid.pixel(size.width() / 2, size.height() - rows)), 255);
    QCOMPARE(mid.pixelColor(0, 0).rgb(), QColor(Qt::black).rgb());
    // Gone after the last frame.
    QCOMPARE(draw(5, size, 125.0 / kFps), blank(size));
}

void TestOverlays::fullFrames_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("Solid colour") << 24;
    QTest::newRow("Gradient") << 25;
}

void TestOverlays::fullFrames()
{
    QFETCH(int, kind);
    const QSize size(160, 90);
    // Unlike the bars, these kinds must cover the whole frame from the first frame to the last,
    // with no fade at either end.
    for (double t : {0.0, 124.0 / kFps}) {
        const QImage image = draw(kind, size, t);
        for (const QPoint p : {QPoint(0, 0), QPoint(159, 89), QPoint(80, 45)})
            QCOMPARE(qAlpha(image.pixel(p)), 255);
    }
    QCOMPARE(draw(24, size, 1).pixelColor(3, 3).rgb(), QColor(30, 167, 255).rgb());
}

void TestOverlays::gradientEnd()
{
    const QImage image = draw(25, QSize(400, 400), 1);
    // darker(260) divides the brightness by 2.6, so a value of 255 falls to 98.
    const QColor start = Overlays::defaultColour(25), end = start.darker(260);
    const QColor first = image.pixelColor(0, 0), last = image.pixelColor(399, 399);
    QVERIFY(std::abs(first.red() - start.red()) <= 2 && std::abs(first.blue() - start.blue()) <= 2);
    QVERIFY(std::abs(last.red() - end.red()) <= 2 && std::abs(last.blue() - end.blue()) <= 2);
    Clip clip = clipOf(25);
    clip.fx->overlayColor2 = Qt::green;
    QImage own = blank(QSize(400, 400));
    // 25 frames past the start is the same 1 s as the draw above. Only the second colour differs,
    // and it replaces the darkened end.
    Overlays::paint(own, clip, clip.start + 25, kFps, 0);
    QVERIFY(own.pixelColor(399, 399).green() > 240);
}

void TestOverlays::nullLeavesThePicture()
{
    QImage under(QSize(64, 36), QImage::Format_ARGB32_Premultiplied);
    under.fill(QColor(200, 10, 10));
    QCOMPARE(draw(26, under.size(), 1, 0, kFps, under), under);
    QCOMPARE(draw(26, under.size(), 1), blank(under.size()));
}

void TestOverlays::scaleAndRate()
{
    const QSize size(480, 270);
    // No factor means the width / 1920; a rate of 0 counts as 1.
    for (int kind : {4, 6, 15, 22})
        QCOMPARE(draw(kind, size, 1.5, 0), draw(kind, size, 1.5, 480.0 / 1920));
    // A negative factor counts as none, just like 0: 480 / 1920 gives 0.25.
    QCOMPARE(draw(4, size, 1.5, -3), draw(4, size, 1.5, 0.25));
    // draw() places both at 10.6, so the rate handed to paint is the one thing that differs.
    QCOMPARE(draw(13, size, 0.6, 0, 0), draw(13, size, 0.6, 0, 1));
    // The scan lines and the wave step at least a pixel: a vanishing factor still ends.
    QCOMPARE(draw(4, size, 1, 1e-12).size(), size);
    QCOMPARE(draw(22, size, 1, 1e-12).size(), size);
}

void TestOverlays::underlineHeight_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("height");
    QTest::newRow("1080p") << QSize(1920, 1080) << 8.0;
    QTest::newRow("720p") << QSize(1280, 720) << 8.0 * 1280 / 1920;
}

void TestOverlays::underlineHeight()
{
    QFETCH(QSize, size);
    QFETCH(double, height);
    const QImage image = draw(15, size, 2);
    int strong = 0;
    double weight = 0;
    for (int y = 0; y < size.height(); ++y) {
        const int a = qAlpha(image.pixel(size.width() / 2, y));
        strong += a == 255;
        // Summing alpha counts soft edge rows by their share, which measures the height to a
        // fraction of a pixel: 5.33 is expected at 720p.
        weight += a / 255.0;
    }
    QVERIFY2(std::abs(weight - height) < 0.6, qPrintable(QString::number(weight)));
    // A bar at a fractional position still fills all but one of its whole rows, 7 of 8 or 4 of
    // 5.33. This rules out a wide faint smear of the same total weight.
    QVERIFY(strong >= int(height) - 1);
}

void TestOverlays::circleToSquare()
{
    // Round at the start of each cycle, square at 1.25 s: the corner of the square shows only then.
    const QSize size(400, 400);
    // The corner lies 198 pixels from the centre and the side point 140, so a circle can cover the
    // second without the first. The factor of 1 keeps the shape from shrinking with the 400 pixel
    // width.
    const QPoint corner(200 + 140, 200 + 140);
    QCOMPARE(qAlpha(draw(23, size, 1.25, 1).pixel(corner)), 255);
    QCOMPARE(qAlpha(draw(23, size, 2.5, 1).pixel(corner)), 0);
    QCOMPARE(qAlpha(draw(23, size, 2.5, 1).pixel(200 + 140, 200)), 255);
    // The phase at 0 s is the same as at 2.5 s, yet nothing has been drawn in so far.
    QCOMPARE(draw(23, size, 0, 1), blank(size));
}

void TestOverlays::bokehKeepsItsLights()
{
    // The rising phase wraps: long into a clip the lights are still on the picture.
    Clip clip = clipOf(2, 1000000);
    QImage late = blank(QSize(480, 270));
    Overlays::paint(late, clip, clip.start + 25.0 * 3000, kFps, 0);
    int lit = 0;
    for (int y = 0; y < 270; y += 3)
        for (int x = 0; x < 480; x += 3)
            lit += qAlpha(late.pixel(x, y)) > 0;
    // Every third pixel both ways makes 14400 samples, so at least about 3.5 % of them must be
    // lit.
    QVERIFY(lit > 500);
}

QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
