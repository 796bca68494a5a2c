// Text-design painting: layout, per-letter moves, entrance and exit
// motions, warp, slow zoom, opacity groups, the 3D path and previews,
// measured as ink at known places.
#include "editor/graphics/titles/designtext.h"

#include "common/fontfallback.h"
#include "inkmeasure.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTest>

#include <thread>
#include <vector>

using namespace editor;

namespace {

// At 100 a percentage of the text size equals that many pixels, as in the arc test, where 20 lifts
// the letter by about 20.
constexpr double kSize = 100;
const QSize kCanvas(900, 300);
const QPointF kCentre(450, 150);

QFont testFont()
{
    return designFont(QStringLiteral("DejaVu Sans"), kSize, 700);
}

TextDesign::Layer layer(const char *kind, std::initializer_list<std::pair<const char *, double>> values = {})
{
    TextDesign::Layer l = TextDesign::readLayers(QLatin1String(kind));
    for (const auto &[key, v] : values)
        l.values[QLatin1String(key)] = TextDesign::FieldValue{v, QString()};
    return l;
}

TextDesign designOf(std::initializer_list<TextDesign::Layer> layers)
{
    TextDesign d;
    d.layers = layers;
    return d;
}

// Builds the times by hand. The frame follows from the seconds at 25 a second, so 0.5 gives 12.5,
// but progress is not worked out from seconds and length; a test that needs it must pass it. A
// length of 0 means that the clip has no known end.
DesignTime at(double seconds, double length = 0, double progress = 0)
{
    DesignTime t;
    t.seconds = seconds;
    t.frame = seconds * 25;
    t.progress = progress;
    t.length = length;
    return t;
}

// Paints with the whole text visible and centred on the canvas. Without a view the flat path is
// taken; with one, the 3D path.
QImage paint(const TextDesign &d, const QString &text, const DesignTime &time, const TitleView *view = nullptr)
{
    QImage image = inkmeasure::canvas(kCanvas.width(), kCanvas.height());
    QPainter p(&image);
    paintDesignText(p, d, text, int(text.size()), testFont(), kCentre, kSize, time, view, 1.0);
    return image;
}

// The columns letter k of a one-line text occupies.
QRect letterBand(const QString &text, int k)
{
    const QFontMetricsF m(testFont());
    const double x0 = kCentre.x() - m.horizontalAdvance(text) / 2;
    const double a = m.horizontalAdvance(text.left(k));
    const double w = m.horizontalAdvance(text.mid(k, 1));
    return QRect(int(x0 + a + 2), 0, int(w - 4), kCanvas.height());
}

TitleView viewTurned(double degrees, double distance = 1000)
{
    TitleView v;
    // The matrix steps act on a point in reverse order: the canvas centre goes to the origin, then
    // the plane turns about the upright axis, then it moves away from the camera. Turning before
    // centring would swing the text out of view.
    v.matrix.translate(0, 0, float(distance));
    v.matrix.rotate(float(degrees), 0, 1, 0);
    v.matrix.translate(float(-kCanvas.width() / 2.0), float(-kCanvas.height() / 2.0), 0);
    // Equal to the default distance, so text facing the camera keeps its size: 1000 / 1000 = 1.
    v.focal = 1000;
    v.centreX = kCanvas.width() / 2.0;
    v.centreY = kCanvas.height() / 2.0;
    return v;
}

} // namespace

// The tests look for ink in known places instead of comparing with stored pictures, and where an
// exact match is wanted they compare two paintings made in the same run.
class TestDesignText : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void staticDesign();
    void riseLetterByLetter_data();
    void riseLetterByLetter();
    void exitEndsWithTheClip_data();
    void exitEndsWithTheClip();
    void typeOnWithoutStagger();
    void popOvershoots();
    void softWipe_data();
    void softWipe();
    void lettersOpacityGroup();
    void lettersScale();
    void arcLiftsTheMiddle();
    void slowZoom_data();
    void slowZoom();
    void animated_data();
    void animated();
    void threeD();
    void eightThreads();
    void previewDraws();
    void motionNumbersClamped();
};

void TestDesignText::layout()
{
    // The emoji is written as UTF-8 bytes and becomes two UTF-16 units in the QString, so the text
    // has seven units including the line break.
    const QString text = QStringLiteral("a") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("b\ncd");
    const DesignLayout perLetter = designGlyphs(text, 100, testFont(), kCentre, true);
    // Letters are counted in UTF-16 units without the line break: a, two for the emoji, b, c and d
    // make 6. Index 2 is the emoji's second half, which keeps its place but has an empty outline,
    // and index 3 is the b.
    QCOMPARE(perLetter.letters, 6);
    QCOMPARE(perLetter.glyphs.size(), 6);
    QVERIFY(perLetter.glyphs.at(2).outline.isEmpty());
    QVERIFY(!perLetter.glyphs.at(3).outline.isEmpty());
    // Without per-letter splitting there is one glyph for a line, anchored at the centre, so two
    // lines give two glyphs.
    const DesignLayout lines = designGlyphs(text, 100, testFont(), kCentre, false);
    QCOMPARE(lines.glyphs.size(), 2);
    QCOMPARE(lines.glyphs.at(0).anchor.x(), kCentre.x());
    // Hidden letters leave the visible ones where they stand.
    const DesignLayout shown = designGlyphs(QStringLiteral("abcd"), 2, testFont(), kCentre, true);
    const DesignLayout all = designGlyphs(QStringLiteral("abcd"), 4, testFont(), kCentre, true);
    QCOMPARE(shown.glyphs.size(), 2);
    QCOMPARE(shown.glyphs.at(1).anchor, all.glyphs.at(1).anchor);
    QVERIFY(designGlyphs(QStringLiteral("abc"), 0, testFont(), kCentre, true).glyphs.isEmpty());
}

// A design without motion or time formulas must ignore the clock altogether: a different second,
// clip length and progress give an identical picture. The ink count rules out two empty images
// being equal.
void TestDesignText::staticDesign()
{
    const TextDesign d = designOf({layer("fill"), layer("stroke")});
    QVERIFY(!d.isAnimated());
    const QImage first = paint(d, QStringLiteral("Words"), at(0.1));
    QCOMPARE(paint(d, QStringLiteral("Words"), at(3.7, 5, 0.7)), first);
    QVERIFY(inkmeasure::count(first) > 1000);
}

void TestDesignText::riseLetterByLetter_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("secondFull");
    QTest::newRow("at the start") << 0.0 << false << false << false;
    QTest::newRow("first coming") << 0.2 << true << false << false;
    // The stagger is 40 percent of the 0.6 s length, so the second letter starts at 0.24 and is
    // done at 0.84. Exactly at its start it must still be invisible.
    QTest::newRow("second starts at 0.24") << 0.24 << true << false << false;
    QTest::newRow("second coming") << 0.5 << true << true << false;
    QTest::newRow("second in 0.6 s later") << 0.84 << true << true << true;
}

void TestDesignText::riseLetterByLetter()
{
    QFETCH(double, seconds);
    QFETCH(bool, first);
    QFETCH(bool, second);
    QFETCH(bool, secondFull);
    const TextDesign d = designOf(
        {layer("fill"), layer("motion", {{"in", 3}, {"out", 0}, {"by", 0}, {"length", 0.6}, {"stagger", 40}})});
    const QString text = QStringLiteral("HH");
    const QImage image = paint(d, text, at(seconds));
    // Ten seconds is far past the end of the entrance, so this is the letter at rest. Comparing
    // how many nearly opaque pixels the two images have in the band tells whether the second
    // letter has fully arrived.
    const QImage settled = paint(d, text, at(10));
    QCOMPARE(inkmeasure::count(image, 40, letterBand(text, 0)) > 0, first);
    QCOMPARE(inkmeasure::count(image, 40, letterBand(text, 1)) > 0, second);
    const QRect band = letterBand(text, 1);
    QCOMPARE(inkmeasure::count(image, 250, band) == inkmeasure::count(settled, 250, band), secondFull);
}

void TestDesignText::exitEndsWithTheClip_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("alpha");
    // The exit takes 0.6 s and ends with the clip, so in a clip of 5 s it begins at 4.4, where the
    // text is still untouched.
    QTest::newRow("full until 4.4") << 4.4 << 5.0 << 255;
    QTest::newRow("gone at 5") << 5.0 << 5.0 << 0;
    // With no length there is no end to count back from, so the exit doesn't begin.
    QTest::newRow("no length: never leaves") << 5.0 << 0.0 << 255;
}

void TestDesignText::exitEndsWithTheClip()
{
    QFETCH(double, seconds);
    QFETCH(double, length);
    QFETCH(int, alpha);
    const TextDesign d =
        designOf({layer("fill"), layer("motion", {{"in", 0}, {"out", 1}, {"by", 2}, {"length", 0.6}})});
    const QImage image = paint(d, QStringLiteral("Exit"), at(seconds, length));
    QCOMPARE(inkmeasure::maxAlpha(image), alpha);
    // 4.7 is halfway through the exit, and a level strictly between 0 and 255 shows a gradual fade
    // instead of a switch at one end. The check doesn't use the row's own time.
    const int between = inkmeasure::maxAlpha(paint(d, QStringLiteral("Exit"), at(4.7, 5.0)));
    QVERIFY(between > 0 && between < 255);
}

void TestDesignText::typeOnWithoutStagger()
{
    // With a stagger of 0 all the letters start together, so even at time 0 none may be missing.
    const TextDesign d = designOf({layer("fill"), layer("motion", {{"in", 2}, {"out", 0}, {"by", 0}, {"stagger", 0}})});
    const QString text = QStringLiteral("HHHHH");
    const QImage image = paint(d, text, at(0));
    for (int k = 0; k < text.size(); ++k)
        QVERIFY(inkmeasure::count(image, 40, letterBand(text, k)) > 0);
    // With a stagger, the later letters wait.
    const TextDesign staggered =
        designOf({layer("fill"), layer("motion", {{"in", 2}, {"out", 0}, {"by", 0}, {"stagger", 50}, {"length", 1}})});
    const QImage early = paint(staggered, text, at(0.7));
    QVERIFY(inkmeasure::count(early, 40, letterBand(text, 1)) > 0);
    QCOMPARE(inkmeasure::count(early, 40, letterBand(text, 2)), 0);
}

void TestDesignText::popOvershoots()
{
    const TextDesign d =
        designOf({layer("fill"), layer("motion", {{"in", 5}, {"out", 0}, {"by", 2}, {"length", 0.6}})});
    // Halfway through the 0.6 s entrance the letter is already larger than at rest and fully
    // opaque. The margin of 2 pixels keeps rounding at the edges from passing as an overshoot.
    const QImage half = paint(d, QStringLiteral("O"), at(0.3));
    const QImage settled = paint(d, QStringLiteral("O"), at(2));
    QVERIFY2(inkmeasure::box(half).width() > inkmeasure::box(settled).width() + 2,
             qPrintable(
                 QStringLiteral("%1 %2").arg(inkmeasure::box(half).width()).arg(inkmeasure::box(settled).width())));
    QCOMPARE(inkmeasure::maxAlpha(half), 255);
}

void TestDesignText::softWipe_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("alpha");
    // A glyph in the middle of the box starts near 0.206 and is full from about 0.335.
    QTest::newRow("before") << 0.15 << 0;
    QTest::newRow("full") << 0.36 << 255;
}

void TestDesignText::softWipe()
{
    QFETCH(double, fraction);
    QFETCH(int, alpha);
    // With a length of 1 the seconds passed in are the fraction of the wipe, so the rows can name
    // the fractions directly.
    const TextDesign d = designOf({layer("fill"), layer("motion", {{"in", 9}, {"out", 0}, {"length", 1}})});
    QCOMPARE(inkmeasure::maxAlpha(paint(d, QStringLiteral("O"), at(fraction))), alpha);
    // 0.27 lies between the start near 0.206 and the full state near 0.335, so the glyph must be
    // partly there. A hard-edged wipe would already show full ink somewhere.
    const int between = inkmeasure::maxAlpha(paint(d, QStringLiteral("O"), at(0.27)));
    QVERIFY(between > 0 && between < 255);
}

// Half of 255 is 127.5, so one level either way is allowed for rounding.
void TestDesignText::lettersOpacityGroup()
{
    const TextDesign d = designOf({layer("fill"), layer("letters", {{"opacity", 50}})});
    const QImage image = paint(d, QStringLiteral("Half"), at(0));
    QVERIFY(qAbs(inkmeasure::maxAlpha(image) - 128) <= 1);
}

void TestDesignText::lettersScale()
{
    QCOMPARE(inkmeasure::count(paint(designOf({layer("fill"), layer("letters", {{"scale", 0}})}), "Gone", at(0)), 0),
             0);
    // The formula's 5000 replaces the stored 100 and is held at 2000, so the picture equals one
    // with 2000 stored.
    TextDesign held = designOf({layer("fill"), layer("letters")});
    held.layers[1].values[QStringLiteral("scale")] = TextDesign::FieldValue{100, QStringLiteral("5000")};
    TextDesign top = designOf({layer("fill"), layer("letters", {{"scale", 2000}})});
    QCOMPARE(paint(held, QStringLiteral("."), at(0)), paint(top, QStringLiteral("."), at(0)));
}

void TestDesignText::arcLiftsTheMiddle()
{
    const QString text = QStringLiteral("IIIII");
    const QRect middle = letterBand(text, 2);
    // The band starts at row 0 and has the canvas's full height, so the copy keeps its row
    // numbers. Rows count downward, which makes a lifted letter's top the smaller number and flat
    // minus arched positive.
    const auto topOfMiddle = [&](const TextDesign &d) {
        const QImage image = paint(d, text, at(0)).copy(middle);
        return inkmeasure::box(image).top();
    };
    const int flat = topOfMiddle(designOf({layer("fill")}));
    const int arched = topOfMiddle(designOf({layer("warp", {{"arc", 20}}), layer("fill")}));
    // An arc of 20 at size 100 lifts the middle by about 20 pixels; the range from 18 to 21 leaves
    // room for whole-row measuring.
    QVERIFY2(flat - arched >= 18 && flat - arched <= 21, qPrintable(QString::number(flat - arched)));
    // Waves bend one whole-line glyph too.
    const QImage waved = paint(designOf({layer("warp", {{"wave", 10}, {"waves", 1.5}}), layer("fill")}), text, at(0));
    QVERIFY(waved != paint(designOf({layer("fill")}), text, at(0)));
}

void TestDesignText::slowZoom_data()
{
    QTest::addColumn<QString>("zoom");
    QTest::newRow("-90") << "-90";
    QTest::newRow("-95 held at -90") << "-95";
}

void TestDesignText::slowZoom()
{
    QFETCH(QString, zoom);
    const QString text = QStringLiteral("ZOOM");
    // Entrance and exit are switched off, so zoom is the single thing in the motion layer that can
    // change the width.
    TextDesign d = designOf({layer("fill"), layer("motion", {{"in", 0}, {"out", 0}})});
    const int full = inkmeasure::box(paint(d, text, at(0, 0, 1))).width();
    // At progress 1 the zoom is complete: -90 leaves 10 percent of the width, and -95 must leave
    // the same instead of 5. The number is given as a formula, so the limit is tested on the
    // formula's result.
    d.layers[1].values[QStringLiteral("zoom")] = TextDesign::FieldValue{0, zoom};
    const int small = inkmeasure::box(paint(d, text, at(0, 0, 1))).width();
    QVERIFY2(qAbs(small - full * 0.1) <= 3, qPrintable(QStringLiteral("%1 of %2").arg(small).arg(full)));
}

void TestDesignText::animated_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("animated");
    QTest::newRow("motion in") << "motion"
                               << "in" << 3.0 << "" << true;
    QTest::newRow("motion none") << "motion"
                                 << "in" << 0.0 << "" << false;
    // A formula on zoom counts as animation even without t in it, because the zoom itself plays
    // out with the clip's progress.
    QTest::newRow("zoom formula") << "motion"
                                  << "zoom" << 0.0 << "i" << true;
    QTest::newRow("time formula") << "fill"
                                  << "opacity" << 100.0 << "50+t" << true;
    // This formula varies by letter but not over time, so one picture is enough. A broken formula
    // counts for nothing, even with a t in it.
    QTest::newRow("letter formula") << "fill"
                                    << "opacity" << 100.0 << "50+i" << false;
    QTest::newRow("broken formula") << "fill"
                                    << "opacity" << 100.0 << "t+" << false;
}

void TestDesignText::animated()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(double, value);
    QFETCH(QString, formula);
    QFETCH(bool, animated);
    TextDesign::Layer l = TextDesign::readLayers(kind);
    // A new motion layer may bring its own entrance and exit, which would make every motion row
    // animated. Clearing both leaves the row's value to decide.
    if (kind == QLatin1String("motion")) {
        l.values[QStringLiteral("in")].value = 0;
        l.values[QStringLiteral("out")].value = 0;
    }
    l.values[key] = TextDesign::FieldValue{value, formula};
    QCOMPARE(designOf({l}).isAnimated(), animated);
    // A layer that is off must not make the design animated, whatever its values say.
    l.on = false;
    QVERIFY(!designOf({l}).isAnimated());
}

void TestDesignText::threeD()
{
    const QString text = QStringLiteral("L");
    const TextDesign faceOnly = designOf({layer("fill")});
    const TitleView ahead = viewTurned(0);
    const QImage front = paint(faceOnly, text, at(0), &ahead);
    QVERIFY(inkmeasure::count(front) > 500);
    // Behind the camera: nothing at all.
    const TitleView behind = viewTurned(0, -500);
    QCOMPARE(inkmeasure::count(paint(faceOnly, text, at(0), &behind), 0), 0);
    // Turned round, the face is seen from behind: the stem of the L stands on the other side.
    const TitleView turned = viewTurned(180);
    const QImage back = paint(faceOnly, text, at(0), &turned);
    const QRect f = inkmeasure::box(front);
    const QRect b = inkmeasure::box(back);
    // Both strips are the top 20 rows of the ink, where an L has just its stem. The heavier half
    // tells which side the stem is on: left from the front, right from behind.
    const QRect footFront(f.left(), f.top(), f.width(), 20);
    const QRect footBack(b.left(), b.top(), b.width(), 20);
    const auto heavierRight = [](const QImage &image, const QRect &r) {
        const QRect left(r.left(), r.top(), r.width() / 2, r.height());
        // The right half takes the odd column when the width is odd, so no column is left out or
        // counted twice.
        const QRect right(r.left() + r.width() / 2, r.top(), r.width() - r.width() / 2, r.height());
        return inkmeasure::count(image, 40, right) > inkmeasure::count(image, 40, left);
    };
    QVERIFY(!heavierRight(front, footFront));
    QVERIFY(heavierRight(back, footBack));
    // An extrude of depth 0 adds no walls; with depth it adds them.
    TextDesign flatBody = designOf({layer("extrude", {{"depth", 0}}), layer("fill")});
    // Seen straight on, walls would hide behind the face; at 35 degrees they add ink beside it.
    const TitleView side = viewTurned(35);
    const QImage noWalls = paint(flatBody, text, at(0), &side);
    QCOMPARE(noWalls, paint(faceOnly, text, at(0), &side));
    // The same design now gets a depth. The margin of 200 pixels demands a real wall, more than a
    // change along the edges.
    flatBody.layers[0].values[QStringLiteral("depth")].value = 60;
    QVERIFY(inkmeasure::count(paint(flatBody, text, at(0), &side)) > inkmeasure::count(noWalls) + 200);
}

// Paints one design on eight threads at once and expects the result of a single thread. The layers
// were picked to bring in blur, gradient, strokes, motion and formulas together, so state shared
// between paintings would show up as a difference.
void TestDesignText::eightThreads()
{
    TextDesign d = designOf({layer("shadow"), layer("glow"), layer("gradient"), layer("stroke"), layer("bevel"),
                             layer("letters"), layer("motion", {{"in", 3}, {"by", 0}})});
    // Index 5 is the letters layer, so the order of the list above matters. The formula uses t and
    // i, which gives the letters different angles.
    d.layers[5].values[QStringLiteral("rotate")] = TextDesign::FieldValue{0, QStringLiteral("10*sin(t*4+i)")};
    const QImage one = paint(d, QStringLiteral("Together"), at(0.5, 5, 0.1));
    std::vector<QImage> results(8);
    std::vector<std::thread> threads;
    // k is captured by value because the loop goes on changing it. The vector has its full size
    // beforehand and each thread writes to its own element, so no lock is needed.
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([&, k] { results[size_t(k)] = paint(d, QStringLiteral("Together"), at(0.5, 5, 0.1)); });
    // All the threads must be joined before a result is read, and comparing afterwards keeps the
    // test macros on the main thread.
    for (std::thread &t : threads)
        t.join();
    for (const QImage &r : results)
        QCOMPARE(r, one);
}

void TestDesignText::previewDraws()
{
    // Runs through the whole built-in table, so a design added there is covered without a change
    // here. The name in the message tells which one failed.
    for (const TextDesign &d : TextDesign::builtInTable()) {
        const QImage p = TextDesign::preview(d, QSize(160, 90), TextDesign::defaultText(), 2.0);
        QCOMPARE(p.size(), QSize(160, 90));
        // The dark ground, with the words drawn somewhere on it.
        QCOMPARE(p.pixelColor(0, 0), QColor(18, 18, 21));
        // Counts pixels that differ from the ground at the corner. More than 100 of the 14400
        // must, so a few stray ones don't pass as words.
        int changed = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                changed += p.pixelColor(x, y) != QColor(18, 18, 21) ? 1 : 0;
        QVERIFY2(changed > 100, qPrintable(d.name));
    }
}

// In C++ turning a double into an integer that can't hold it is undefined behaviour, so limiting
// has to come first. Here 1e300 becomes the top choice, 9 for the entrance and 2 for the grouping,
// and -1e300 becomes 0.
void TestDesignText::motionNumbersClamped()
{
    // Numbers far outside the choices are held before they become integers.
    const TextDesign d = designOf({layer("fill"), layer("motion", {{"in", 1e300}, {"out", -1e300}, {"by", 1e300}})});
    const TextDesign same = designOf({layer("fill"), layer("motion", {{"in", 9}, {"out", 0}, {"by", 2}})});
    QCOMPARE(paint(d, QStringLiteral("Held"), at(0.3)), paint(same, QStringLiteral("Held"), at(0.3)));
}

QTEST_MAIN(TestDesignText)
#include "tst_designtext.moc"
