// The shared text and card routines: the clamp, the extruded text's layers
// and extrusion direction, the row modes, the letter functions, the sliding
// word, the word caption's colours and the cards past the last word.

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/painterhelpers.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace editor;

// Checks the shared drawing helpers in three ways, depending on what each one produces. Functions
// that return numbers get a context with a null painter. Text helpers paint on a recording device,
// whose engine stores the box, brush colour and pen use of each visible path, so layers and words
// can be counted in drawing order. Cards, the rising caption and the stroke test paint real images
// and read pixels. contextOn supplies the same 1920 x 1080 frame and colour throughout, and the
// expected values rest on it.
class TestPainterHelpers : public QObject
{
    Q_OBJECT

private slots:
    void clamp_data();
    void clamp();
    void gradientTextLayers_data();
    void gradientTextLayers();
    void marqueeModes_data();
    void marqueeModes();
    void marqueeEmptyText();
    void letterFunctions_data();
    void letterFunctions();
    void pushSlide_data();
    void pushSlide();
    void wordCaptionColours_data();
    void wordCaptionColours();
    void cards_data();
    void cards();
    void risingCaption();
    void strokeMisses_data();
    void strokeMisses();
};

namespace {

// Records every filled or stroked path in device coordinates.
struct Fill
{
    // The bounds of the path itself after the transform, without the width of the pen, so filled
    // and outlined shapes can be compared by position.
    QRectF box;
    QColor brush;
    // True if the path was drawn with a pen, which is how the tests tell outlined text from filled
    // text.
    bool pen = false;
};

class RecordingEngine : public QPaintEngine
{
public:
    // Claiming every feature makes QPainter pass paths on as they are instead of emulating what
    // the engine lacks.
    RecordingEngine()
        : QPaintEngine(AllFeatures)
    {
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // QPainter reports just the parts of its state that changed, so the last transform, brush and
    // pen are kept for the paths that follow.
    void updateState(const QPaintEngineState &s) override
    {
        if (s.state() & DirtyTransform)
            m_transform = s.transform();
        if (s.state() & DirtyBrush)
            m_brush = s.brush();
        if (s.state() & DirtyPen)
            m_pen = s.pen();
    }
    void drawPath(const QPainterPath &path) override
    {
        // A path with neither brush nor pen leaves no mark and would upset the counts.
        if (m_brush.style() == Qt::NoBrush && m_pen.style() == Qt::NoPen)
            return;
        fills.append(Fill{m_transform.map(path).boundingRect(), m_brush.color(), m_pen.style() != Qt::NoPen});
    }
    // Polygons and pixmaps are dropped, so the tests count paths alone.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    Type type() const override { return User; }

    // Kept in drawing order: gradientTextLayers takes the first entry as the farthest layer and
    // the last as the face.
    QList<Fill> fills;

private:
    QTransform m_transform;
    QBrush m_brush;
    QPen m_pen;
};

class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    // Describes a 1920 x 1080 surface at 96 dpi and pixel ratio 1, the same frame that contextOn
    // sets up.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 1920;
        case PdmHeight:
            return 1080;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this metric as the ratio times its own fixed factor, not as the plain
            // ratio.
            return 1 * QPaintDevice::devicePixelRatioFScale();
        default:
            return 1;
        }
    }
    // Mutable because paintEngine() is const in QPaintDevice but has to return a pointer that can
    // be written through.
    mutable RecordingEngine engine;
};

// The painter may be null for functions that just calculate. Fields not set here keep the defaults
// of Ctx, and the colour must stay the one that the layer and caption tests expect.
Ctx contextOn(QPainter *p, double t = 1)
{
    Ctx c;
    c.painter = p;
    c.t = t;
    c.width = 1920;
    c.height = 1080;
    c.scale = 1;
    c.centre = QPointF(960, 540);
    c.colour = QColor(0xd9, 0x9a, 0x2b);
    c.font = QStringLiteral("Liberation Sans");
    return c;
}

} // namespace

void TestPainterHelpers::clamp_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("below") << -0.5 << 0.0;
    QTest::newRow("above") << 1.7 << 1.0;
    QTest::newRow("inside") << 0.25 << 0.25;
    // Comparisons with NaN are false, so a clamp written as plain comparisons can let it through;
    // this row fixes the result at 0.
    QTest::newRow("NaN reads as 0") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 1.0;
}

void TestPainterHelpers::clamp()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    QCOMPARE(clamp01(x), expected);
}

void TestPainterHelpers::gradientTextLayers_data()
{
    QTest::addColumn<double>("depth");
    QTest::addColumn<int>("layers");
    QTest::newRow("depth 0: one layer under the face") << 0.0 << 1;
    // The count follows the depth: 24 / 1.5 = 16 and 3 / 1.5 = 2, while depth 0 still keeps one
    // layer.
    QTest::newRow("depth 24: sixteen layers") << 24.0 << 16;
    QTest::newRow("depth 3: two layers") << 3.0 << 2;
}

void TestPainterHelpers::gradientTextLayers()
{
    QFETCH(double, depth);
    QFETCH(int, layers);
    RecordingDevice device;
    {
        QPainter p(&device);
        const Ctx c = contextOn(&p);
        gradientText(c, QStringLiteral("JORV"), 120, 0, 0, depth, 1, QPointF(960, 540), 0);
    }
    const QList<Fill> &fills = device.engine.fills;
    // One path for each layer and one more for the face, which is drawn last so that it lies on
    // top.
    QCOMPARE(int(fills.size()), layers + 1);
    const Fill &face = fills.last();
    QVERIFY(face.pen);
    // Farthest layer first, at 35% brightness, moved (0.35, 0.45) per unit of depth.
    const Fill &far = fills.first();
    QCOMPARE(far.brush, shadeColour(QColor(0xd9, 0x9a, 0x2b), 0.35));
    // At depth 24 the farthest layer sits 0.35 * 24 = 8.4 pixels to the right of the face and 0.45
    // * 24 = 10.8 below it.
    QVERIFY(std::abs(far.box.left() - face.box.left() - 0.35 * depth) < 0.6);
    QVERIFY(std::abs(far.box.top() - face.box.top() - 0.45 * depth) < 0.6);
}

void TestPainterHelpers::marqueeModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("offset");
    QTest::newRow("filled") << 0 << 0.0;
    QTest::newRow("outlined") << 1 << 0.0;
    QTest::newRow("alternating") << 2 << 0.0;
    QTest::newRow("alternating, scrolled") << 2 << 137.0;
}

void TestPainterHelpers::marqueeModes()
{
    QFETCH(int, mode);
    QFETCH(double, offset);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(60);
    RecordingDevice device;
    {
        QPainter p(&device);
        marqueeRow(p, QStringLiteral("LIVE"), font, 300, 1920, offset, Qt::white, 2, mode);
    }
    const QList<Fill> &fills = device.engine.fills;
    QVERIFY(fills.size() >= 3);
    const QFontMetricsF m(font);
    // One repeat of the row is the word and two spaces, measured separately and added.
    const double unit = m.horizontalAdvance(QStringLiteral("  ")) + m.horizontalAdvance(QStringLiteral("LIVE"));
    for (const Fill &f : fills) {
        // Finds which repeat a path belongs to. With a unit of 200, an offset of 137 and a box
        // centred on 437, (437 - 100 - 137) / 200 gives repeat 1. Rounding absorbs the small shift
        // caused by the gap and the letter shapes.
        const qint64 k = std::llround((f.box.center().x() - unit / 2 - offset) / unit);
        // Repeats left of the starting point have negative numbers, and in C++ -1 % 2 is -1, so
        // odd repeats are found by comparing with 0 and not with 1.
        const bool outlined = mode == 1 || (mode == 2 && k % 2 != 0);
        QCOMPARE(f.pen, outlined);
    }
}

void TestPainterHelpers::marqueeEmptyText()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(60);
    RecordingDevice device;
    {
        QPainter p(&device);
        marqueeRow(p, QString(), font, 300, 1920, 0, Qt::white, 2, 0);
    }
    QVERIFY(device.engine.fills.isEmpty());
}

void TestPainterHelpers::letterFunctions_data()
{
    QTest::addColumn<bool>("flip");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("letter");
    QTest::addColumn<bool>("shown");
    // The flip rows place the third letter's appearance between 0.3 and 0.32 s; the wobble rows
    // place the second letter's between 0.12 and 0.13 s. Letters count from 0 in the calls.
    QTest::newRow("flip: letter 3 hidden at 0.3 s") << true << 0.3 << 3 << false;
    QTest::newRow("flip: letter 3 shown just after") << true << 0.32 << 3 << true;
    QTest::newRow("flip: letter 0 at 0 s hidden") << true << 0.0 << 0 << false;
    QTest::newRow("wobble: letter 2 at 0.12 s hidden") << false << 0.12 << 2 << false;
    QTest::newRow("wobble: letter 2 at 0.13 s shown") << false << 0.13 << 2 << true;
}

void TestPainterHelpers::letterFunctions()
{
    QFETCH(bool, flip);
    QFETCH(double, t);
    QFETCH(int, letter);
    QFETCH(bool, shown);
    const Ctx c = contextOn(nullptr, t);
    // The scale starts at 1, so a function that left it untouched would fail the rows that expect
    // a hidden letter.
    double tilt = 0, turn = 0, scale = 1;
    if (flip)
        flipUpLetter(c, letter, tilt, turn, scale);
    else
        wobblePopLetter(c, letter, tilt, turn, scale);
    // A letter counts as shown here once its scale is above 0.02.
    QCOMPARE(scale > 0.02, shown);
    if (flip) {
        QCOMPARE(turn, 0.0);
        QVERIFY(tilt >= -88 && tilt <= 0);
    } else {
        QCOMPARE(turn, -10.0);
        // The tilt follows the clock even while the letter is hidden: letter 2 at 0.12 s has 30 *
        // sin(0.36 - 1.2), about -22.3 degrees.
        QCOMPARE(tilt, 30 * std::sin(3 * t - 0.6 * letter));
    }
}

void TestPainterHelpers::pushSlide_data()
{
    QTest::addColumn<double>("u");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("direction");
    QTest::addColumn<double>("x");
    // That is 960 - 1728 = -768, outside the frame. Direction 1 enters from the left and leaves to
    // the right; -1 starts on the other side.
    QTest::newRow("start: 0.9 w to the left") << 0.0 << 0 << 1.0 << 960 - 0.9 * 1920;
    QTest::newRow("start, other side") << 0.0 << 0 << -1.0 << 960 + 0.9 * 1920;
    QTest::newRow("held at the centre") << 0.5 << 0 << 1.0 << 960.0;
    QTest::newRow("left at the end") << 1.0 << 0 << 1.0 << 960 + 0.9 * 1920;
    // Index 2 is the last of the three words that pushSlide passes, so it has no successor to make
    // room for.
    QTest::newRow("last word stays") << 1.0 << 2 << 1.0 << 960.0;
}

void TestPainterHelpers::pushSlide()
{
    QFETCH(double, u);
    QFETCH(int, index);
    QFETCH(double, direction);
    QFETCH(double, x);
    const Ctx c = contextOn(nullptr);
    QVERIFY(std::abs(pushSlideX(c, u, index, 3, direction) - x) < 1e-9);
}

void TestPainterHelpers::wordCaptionColours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QColor>>("colours");
    const QColor own(0xd9, 0x9a, 0x2b);
    QTest::newRow("one word white") << QStringLiteral("hello") << QList<QColor>{Qt::white};
    QTest::newRow("two words") << QStringLiteral("big news") << QList<QColor>{Qt::white, own};
    // The double space must not count as an empty word, or a fourth path would appear. The last
    // word takes the context's colour, except when it is the sole word.
    QTest::newRow("three words") << QStringLiteral("a big  day") << QList<QColor>{Qt::white, Qt::white, own};
    QTest::newRow("empty") << QString() << QList<QColor>{};
}

void TestPainterHelpers::wordCaptionColours()
{
    QFETCH(QString, text);
    QFETCH(QList<QColor>, colours);
    RecordingDevice device;
    {
        QPainter p(&device);
        const Ctx c = contextOn(&p);
        wordCaption(c, text, QPointF(960, 540), 80, 5);
    }
    QCOMPARE(int(device.engine.fills.size()), int(colours.size()));
    for (int i = 0; i < colours.size(); ++i)
        QCOMPARE(device.engine.fills.at(i).brush.rgba(), colours.at(i).rgba());
}

void TestPainterHelpers::cards_data()
{
    // An index equal to the count or one above it still gives a card without a word; from count +
    // 2 on, and below 0, nothing is drawn.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("paths");
    // Shadow and card are rounded rectangles, then the word, the ring and its line.
    QTest::newRow("a word") << 1 << 5;
    QTest::newRow("index = count: blank card") << 3 << 2;
    QTest::newRow("index = count + 1: blank card") << 4 << 2;
    QTest::newRow("index = count + 2: nothing") << 5 << 0;
    QTest::newRow("negative: nothing") << -1 << 0;
}

void TestPainterHelpers::cards()
{
    QFETCH(int, index);
    QFETCH(int, paths);
    CardSet cards;
    cards.count = 3;
    cards.size = QSizeF(600, 360);
    cards.colours[0] = Qt::white;
    cards.colours[1] = QColor(20, 20, 30);
    cards.colours[2] = Qt::red;
    cards.words = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    cards.font = QFont(QStringLiteral("Liberation Sans"));
    cards.font.setPixelSize(60);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // A transparent start lets a card that is not drawn be recognised by alpha 0.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        const Ctx c = contextOn(&p);
        showcaseCard(cards, c, index, QPointF(0, 0), 0, 1, true);
    }
    // The card's middle holds its colour unless it is not drawn.
    const QColor middle = image.pixelColor(960 - 250, 540);
    if (paths == 0) {
        QCOMPARE(middle.alpha(), 0);
    } else {
        // Colours repeat every three cards, also past the last word: index 3 is white again and
        // index 4 takes the second colour.
        QCOMPARE(middle.rgba(), cards.colours[index % 3].rgba());
        const bool word = index < cards.count;
        // The word's ink lies somewhere on the card's middle row.
        bool ink = false;
        // The scan stays between the card's edges at 660 and 1260, so a pixel of another colour
        // can come from the word but not from the background.
        for (int x = 700; x < 1220 && !ink; ++x)
            ink = image.pixelColor(x, 540).rgba() != middle.rgba();
        QCOMPARE(ink, word);
    }
}

void TestPainterHelpers::risingCaption()
{
    QImage a(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    a.fill(Qt::transparent);
    QImage b = a;
    {
        QPainter p(&a);
        // The namespace is spelled out because the test method of the same name hides the
        // function. With 1.0 as the last argument nothing may appear at 1 s, while at 2 s the
        // caption must show.
        editor::risingCaption(contextOn(&p, 1.0), QStringLiteral("Hello"), Qt::red, 500, 1.0);
    }
    QCOMPARE(a, b);
    {
        QPainter p(&a);
        editor::risingCaption(contextOn(&p, 2.0), QStringLiteral("Hello"), Qt::red, 500, 1.0);
    }
    QVERIFY(a != b);
}

// Shapes around a 200 x 100 picture (centre 100, 50, corners 111.8 away).
void TestPainterHelpers::strokeMisses_data()
{
    QTest::addColumn<QPolygonF>("polygon"); // empty: the circle
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<bool>("miter");
    QTest::addColumn<bool>("brush");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("misses");
    // The corners lie 120 * sqrt(2) from the centre, which puts the sides 120 away, beyond the
    // picture's corners.
    const QPolygonF square =
        editor::rotatePolygon(editor::starPolygon(4, M_PI / 4, 0), QPointF(100, 50), 120 * M_SQRT2, 0);
    const QPolygonF turned = editor::rotatePolygon(editor::starPolygon(4, 0, 0), QPointF(100, 50), 140, 0);
    const QPolygonF star = editor::rotatePolygon(editor::starPolygon(5, 0, 0.5), QPointF(100, 50), 120, 0);
    QTest::newRow("circle around") << QPolygonF() << 130.0 << 4.0 << false << false << 1.0 << true;
    // A pen of 4 covers 109 to 113 from the centre, which includes the corners at 111.8. With
    // radius 130 the stroke begins at 128 and misses them.
    QTest::newRow("circle over the corners") << QPolygonF() << 111.0 << 4.0 << false << false << 1.0 << false;
    QTest::newRow("circle filled") << QPolygonF() << 130.0 << 4.0 << false << true << 1.0 << false;
    // Zoom 2 turns radius 65 and pen 2 into 130 and 4 on the device, the same ring as in the first
    // row.
    QTest::newRow("zoomed circle") << QPolygonF() << 65.0 << 2.0 << false << false << 2.0 << true;
    QTest::newRow("square around") << square << 0.0 << 4.0 << false << false << 1.0 << true;
    // The left side runs at x = -20, and half of the 50 wide pen reaches in to x = 5.
    QTest::newRow("square, thick pen") << square << 0.0 << 50.0 << false << false << 1.0 << false;
    QTest::newRow("square, mitred") << square << 0.0 << 8.0 << true << false << 1.0 << true;
    QTest::newRow("turned square over the corners") << turned << 0.0 << 4.0 << false << false << 1.0 << false;
    QTest::newRow("star") << star << 0.0 << 4.0 << false << false << 1.0 << false;
}

void TestPainterHelpers::strokeMisses()
{
    QFETCH(QPolygonF, polygon);
    QFETCH(double, radius);
    QFETCH(double, penWidth);
    QFETCH(bool, miter);
    QFETCH(bool, brush);
    QFETCH(double, zoom);
    QFETCH(bool, misses);
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    // A deep copy taken before the painter opens, so later drawing cannot reach it.
    const QImage before = picture.copy();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(zoom, zoom);
    QPen pen(Qt::white, penWidth, Qt::SolidLine, Qt::SquareCap, miter ? Qt::MiterJoin : Qt::BevelJoin);
    pen.setMiterLimit(2);
    p.setPen(pen);
    p.setBrush(brush ? QBrush(Qt::red) : QBrush(Qt::NoBrush));
    // Divided by the zoom so that the centre lands on device point 100, 50 after scaling.
    const QPointF centre(100 / zoom, 50 / zoom);
    // The question is asked with the same pen, brush and transform that the drawing below uses,
    // and the pixels then decide whether the answer was right.
    const bool said =
        polygon.isEmpty() ? editor::strokeMissesDevice(p, centre, radius) : editor::strokeMissesDevice(p, polygon);
    QCOMPARE(said, misses);
    if (polygon.isEmpty())
        p.drawEllipse(centre, radius, radius);
    else
        p.drawPolygon(polygon);
    // Painting must be finished before the pixels are compared.
    p.end();
    // Both answers are tested: a miss must leave the picture untouched, and in these rows a
    // reported hit must really change it.
    if (misses)
        QCOMPARE(picture, before);
    else
        QVERIFY(picture != before);
}

QTEST_MAIN(TestPainterHelpers)
#include "tst_painterhelpers.moc"
