/*
 * Calls ScriptPicture's drawing methods from C++, without any script, and reads back pixels of the
 * image they change. Each test opens a frame with begin() before it draws, and cleanup() closes
 * it. Effects do not really run: a runner set once at the start logs each call in calls() and
 * leaves the picture unblurred. Tests of glow and soft edges therefore look at the logged calls,
 * and init() empties the log before each test.
 */
#include "editor/render/scriptpicture.h"

#include <QtTest>

using namespace editor;

namespace {

// Clear by default, so an alpha of 0 in a check means that nothing was drawn there.
QImage canvas(int w = 200, int h = 100, QColor c = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(c);
    return image;
}

// One effect call as it reached the runner, after missing values were filled in and the others
// brought into range.
struct EffectCall
{
    QString id;
    QList<double> values;
};

QList<EffectCall> &calls()
{
    static QList<EffectCall> list;
    return list;
}

} // namespace

class TestScriptPicture : public QObject
{
    Q_OBJECT

    ScriptPicture m_pic;
    QImage m_image;

    // beginFrame() gets a pointer, so the image is kept in a member that outlives the frame and
    // shows the result of each call.
    void begin(const QImage &image)
    {
        m_image = image;
        m_pic.beginFrame(&m_image, 0, 1.0, 7);
    }

private slots:
    void initTestCase()
    {
        // The numbers after each name are the default, the least, the greatest and the decimals.
        // effectById() relies on them: Blur is held to 500 and Dims falls back to 0.
        VideoEffectDef blur {QStringLiteral("gaussianBlur"), 0,
                             {{QStringLiteral("Blur"), 0, 0, 500, 1}, {QStringLiteral("Dims"), 0, 0, 2, 0}}};
        // Listed so that effectById() can show that a known script effect is refused too, not only
        // an unknown id.
        VideoEffectDef js {QStringLiteral("js:bounce"), 0, {{QStringLiteral("Height"), 80, 0, 600, 0}}};
        setVideoEffectCatalogue({blur, js});
        m_pic.setEffectRunner([](QImage &image, const FxEffect &fx, double, double, double, int) {
            EffectCall call {fx.id, {}};
            for (const Param &p : fx.params)
                call.values.append(p.value);
            calls().append(call);
            image = image.convertToFormat(QImage::Format_RGB32); // the surface must convert back
        });
    }

    void init() { calls().clear(); }
    void cleanup() { m_pic.endFrame(); }

    void rectNeedsAColor()
    {
        begin(canvas());
        m_pic.rect(0, 0, 100, 50, {});
        QCOMPARE(m_image.pixelColor(10, 10).alpha(), 0);
        m_pic.rect(0, 0, 100, 50, {{QStringLiteral("fill"), QStringLiteral("#ff0000")}});
        QCOMPARE(m_image.pixelColor(10, 10), QColor(255, 0, 0));
        QCOMPARE(m_image.pixelColor(150, 80).alpha(), 0);
    }

    void lineIsWhiteAndTakesTheFill()
    {
        begin(canvas());
        // Without options a line is white, unlike a rectangle, and thin enough to leave the pixel
        // 3 rows below untouched.
        m_pic.line(0, 50, 100, 50, {});
        QCOMPARE(m_image.pixelColor(50, 50), QColor(Qt::white));
        QCOMPARE(m_image.pixelColor(50, 53).alpha(), 0);
        m_pic.line(0, 20, 100, 20, {{QStringLiteral("fill"), QStringLiteral("#00ff00")}});
        QCOMPARE(m_image.pixelColor(50, 20), QColor(0, 255, 0));
    }

    // The box around the visible pixels has to be centred on the point, so the point is the middle
    // of the letters and not their baseline. Pixels at half alpha or less are skipped to keep soft
    // edges from widening the box.
    void textIsCentredOnItsPoint()
    {
        begin(canvas(300, 200));
        m_pic.text(QStringLiteral("Hi"), 100, 50, {});
        QRect box;
        for (int y = 0; y < m_image.height(); ++y)
            for (int x = 0; x < m_image.width(); ++x)
                if (qAlpha(m_image.pixel(x, y)) > 128)
                    box |= QRect(x, y, 1, 1);
        QVERIFY(!box.isEmpty());
        QVERIFY(qAbs(box.center().x() - 100) <= 2);
        QVERIFY(qAbs(box.center().y() - 50) <= 2);
        QVERIFY(box.height() > 20 && box.height() < 60);
        QVERIFY(m_pic.measure(QStringLiteral("Hi"), {}) > m_pic.measure(QStringLiteral("i"), {}));
    }

    void opacity_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<int>("alpha");
        QTest::newRow("half") << 0.5 << 128;
        QTest::newRow("above one") << 2.0 << 255;
        QTest::newRow("below zero") << -1.0 << 0;
        // NaN counts as fully opaque, so a failed sum in a script leaves the picture visible.
        QTest::newRow("not a number") << qQNaN() << 255;
    }

    void opacity()
    {
        QFETCH(double, a);
        QFETCH(int, alpha);
        begin(canvas(10, 10, Qt::white));
        m_pic.opacity(a);
        QVERIFY(qAbs(qAlpha(m_image.pixel(5, 5)) - alpha) <= 1);
    }

    // Degrees grow clockwise because y points down. With radius 40 about (50, 50), 0 is at (90,
    // 50), 90 at (50, 90), and 45 at about (78, 78).
    void arcRunsClockwiseFromThreeOClock()
    {
        begin(canvas(100, 100));
        m_pic.arc(50, 50, 40, 0, 90, {{QStringLiteral("stroke"), QStringLiteral("#ffffffff")}});
        QVERIFY(qAlpha(m_image.pixel(90, 50)) > 100); // three o'clock
        QVERIFY(qAlpha(m_image.pixel(50, 90)) > 100); // six o'clock
        QVERIFY(qAlpha(m_image.pixel(78, 78)) > 100); // between, below right
        QCOMPARE(qAlpha(m_image.pixel(50, 10)), 0);   // twelve o'clock untouched
        QCOMPARE(qAlpha(m_image.pixel(10, 50)), 0);
    }

    // With eight names held, a ninth is dropped and does not push out an older one, so n8 draws
    // nothing and n7 is still there. A full store still accepts a new picture under a name it has.
    void storeKeepsEightNames()
    {
        begin(canvas(10, 10, Qt::red));
        for (int i = 0; i < 9; ++i)
            m_pic.store(QStringLiteral("n%1").arg(i));
        m_pic.clear();
        m_pic.stored(QStringLiteral("n8"), {});
        QCOMPARE(qAlpha(m_image.pixel(5, 5)), 0);
        m_pic.stored(QStringLiteral("n7"), {});
        QCOMPARE(m_image.pixelColor(5, 5), QColor(Qt::red));
        m_pic.fill(QStringLiteral("#0000ff"), {});
        m_pic.store(QStringLiteral("n0")); // an existing name is replaced
        m_pic.clear();
        m_pic.stored(QStringLiteral("n0"), {});
        QCOMPARE(m_image.pixelColor(5, 5), QColor(Qt::blue));
    }

    void storedPicturesEndWithTheFrame()
    {
        begin(canvas(10, 10, Qt::red));
        m_pic.store(QStringLiteral("a"));
        m_pic.endFrame();
        begin(canvas(10, 10));
        m_pic.stored(QStringLiteral("a"), {});
        QCOMPARE(qAlpha(m_image.pixel(5, 5)), 0);
    }

    void effectById()
    {
        begin(canvas(10, 10, Qt::white));
        m_pic.effect(QStringLiteral("js:bounce"), {1});
        m_pic.effect(QStringLiteral("nothing"), {1});
        QVERIFY(calls().isEmpty());
        m_pic.effect(QStringLiteral("gaussianBlur"), {10});
        QCOMPARE(calls().size(), 1);
        // Only one value was passed; the second is the parameter's default.
        QCOMPARE(calls().first().values, (QList<double> {10, 0}));
        QCOMPARE(m_image.format(), QImage::Format_ARGB32_Premultiplied);
        // values from a script are kept inside the effect's ranges
        m_pic.effect(QStringLiteral("gaussianBlur"), {1e9, -5});
        QCOMPARE(calls().last().values, (QList<double> {500, 0}));
    }

    void glowBlursThroughTheBuiltInBlur()
    {
        begin(canvas(100, 100));
        m_pic.rect(10, 10, 20, 20, {{QStringLiteral("fill"), QStringLiteral("red")}, {QStringLiteral("glow"), 4}});
        QCOMPARE(calls().size(), 1);
        QCOMPARE(calls().first().id, QStringLiteral("gaussianBlur"));
        // A glow of 4 asks for a blur of 8, twice its size. The shape itself is still drawn in its
        // plain colour.
        QCOMPARE(calls().first().values.first(), 8.0);
        QCOMPARE(m_image.pixelColor(20, 20), QColor(Qt::red));
    }

    // Half of 100 pixels about the centre covers 25 to 75, so (30, 30) is inside and the corners
    // are clear.
    void transformShrinksAboutTheMiddle()
    {
        begin(canvas(100, 100, Qt::white));
        m_pic.transform({{QStringLiteral("scale"), 0.5}});
        QCOMPARE(qAlpha(m_image.pixel(5, 5)), 0);
        QCOMPARE(qAlpha(m_image.pixel(95, 95)), 0);
        QCOMPARE(m_image.pixelColor(50, 50), QColor(Qt::white));
        QCOMPARE(m_image.pixelColor(30, 30), QColor(Qt::white));
    }

    void clipRectInverted()
    {
        begin(canvas(100, 50, Qt::white));
        m_pic.clipRect(0, 0, 50, 50, {{QStringLiteral("invert"), true}});
        QCOMPARE(qAlpha(m_image.pixel(25, 25)), 0);
        QCOMPARE(qAlpha(m_image.pixel(75, 25)), 255);
        m_pic.clipRect(60, 0, 40, 50, {{QStringLiteral("feather"), 20}});
        QCOMPARE(calls().size(), 1); // the soft edge goes through the blur
    }

    // Stops alternate position and colour. The position 2 is taken as 1, so column 100 is pure
    // green and column 50 an even mix; taken as it stands, it would leave column 100 only half
    // way.
    void flatStopsAreClamped()
    {
        begin(canvas(101, 10));
        m_pic.linear(0, 0, 100, 0, {0, QStringLiteral("#ff0000ff"), 2, QStringLiteral("#ff00ff00")}, {});
        const QColor first = m_image.pixelColor(0, 5);
        const QColor last = m_image.pixelColor(100, 5);
        QVERIFY(first.blue() > 250 && first.green() < 5);
        QVERIFY(last.green() > 250 && last.blue() < 5);
        const QColor mid = m_image.pixelColor(50, 5);
        QVERIFY(qAbs(mid.blue() - 128) < 8 && qAbs(mid.green() - 128) < 8);
    }

    // Four numbers make a rectangle: 0 to 60 and 40 to 100 both ways, overlapping from 40 to 60.
    // (80, 20) lies in neither.
    void overlappingClipRectsLeaveTheOverlapOut()
    {
        begin(canvas(100, 100, Qt::white));
        m_pic.clipRects({0, 0, 60, 60, 40, 40, 60, 60}, {});
        QCOMPARE(qAlpha(m_image.pixel(20, 20)), 255);
        QCOMPARE(qAlpha(m_image.pixel(80, 80)), 255);
        QCOMPARE(qAlpha(m_image.pixel(50, 50)), 0);
        QCOMPARE(qAlpha(m_image.pixel(80, 20)), 0);
    }

    // Two points for a piece, or three corners for a quad, draw nothing. After clear() the canvas
    // is empty, so the white drawn later comes from the picture as the frame began. The piece
    // moves its left part 50 to the right, and the quad fits the whole picture into the lower left
    // quarter.
    void pieceAndQuadNeedTheirPoints()
    {
        begin(canvas(100, 100, Qt::white));
        m_pic.clear();
        m_pic.piece({0, 0, 50, 0}, {});
        m_pic.quad({0, 0, 100, 0, 100, 100}, {0, 0, 50, 0, 50, 50, 0, 50}, {});
        QCOMPARE(qAlpha(m_image.pixel(20, 20)), 0);
        m_pic.piece({0, 0, 50, 0, 50, 50, 0, 50}, {{QStringLiteral("x"), 50}});
        QCOMPARE(m_image.pixelColor(75, 25), QColor(Qt::white));
        QCOMPARE(qAlpha(m_image.pixel(25, 25)), 0);
        m_pic.quad({0, 0, 100, 0, 100, 100, 0, 100}, {0, 50, 50, 50, 50, 100, 0, 100}, {});
        QCOMPARE(m_image.pixelColor(25, 75), QColor(Qt::white));
    }

    // The point is that these calls return and leave an image of the same size; what they draw is
    // not checked.
    void outsideNumbersAreKeptInRange()
    {
        begin(canvas(50, 50));
        m_pic.rect(qInf(), qQNaN(), 1e300, -1e300, {{QStringLiteral("fill"), QStringLiteral("red")}});
        m_pic.text(QStringLiteral("x"), 1e300, 0, {{QStringLiteral("size"), 1e12}});
        m_pic.transform({{QStringLiteral("scale"), 1e300}, {QStringLiteral("rotate"), qInf()}});
        QVERIFY(!m_image.isNull());
        // a single call is bounded work: the watchdog cannot interrupt native drawing
        m_pic.text(QString(5000000, QLatin1Char('W')), 0, 0, {});
        // Two million numbers, or one million points, in a single call.
        QVariantList many(2000000, 1.0);
        m_pic.poly(many, {{QStringLiteral("fill"), QStringLiteral("red")}});
        QCOMPARE(m_image.size(), QSize(50, 50));
    }
};

QTEST_MAIN(TestScriptPicture)
#include "tst_scriptpicture.moc"
