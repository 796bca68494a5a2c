// The dispatcher: the drawing context of a clip at a frame, the route of a
// kind to its painter and look, the fade-out, and previews.

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace editor;

// Qt Test runs the private slots and calls a slot once per row when a slot of the same name ending
// in _data fills a table. The cases go from numbers to pixels: motionContext turns clip, frame and
// fps into times, opacity, scale and text, motionRoute turns a kind into category, look and
// painter, and then whole pictures from MotionGraphics::paint and preview are compared. Most slots
// build their clips with motionClip, and no state is shared between slots.
class TestMotionDispatch : public QObject
{
    Q_OBJECT

private slots:
    void context_data();
    void context();
    void contextFields();
    void routes_data();
    void routes();
    void fadeReachesThePicture();
    void storedKindsOutsideTheTable_data();
    void storedKindsOutsideTheTable();
    void previewMatchesPaint();
    void previewOfAKindWithoutWords();
};

namespace {

// Start and length are in frames. An empty text is replaced by the kind's sample text, so a test
// that needs a clip with no words has to clear fx->text afterwards.
Clip motionClip(int kind, qint64 start, qint64 length, const QString &text = {})
{
    Clip c;
    c.start = start;
    c.length = length;
    c.fx->overlay = kind;
    c.fx->text = text.isEmpty() ? MotionGraphics::sampleText(kind) : text;
    return c;
}

} // namespace

// The streamed values must follow the order and exact types of the columns, hence the qint64
// casts. Time is (frame - start) / fps, held at 0 before the start but free to run past the end:
// frame 130 at 25 fps gives 5.2 in a clip of 4 seconds. What is left stops at 0, and opacity is
// left / 0.5 capped at 1, so 0.04 seconds left gives 0.08.
void TestMotionDispatch::context_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<double>("frame");
    QTest::addColumn<int>("fps");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("clipLength");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("opacity");
    QTest::newRow("before the start") << qint64(50) << qint64(100) << 10.0 << 25 << 0.0 << 4.0 << 4.0 << 1.0;
    QTest::newRow("a quarter second left") << qint64(0) << qint64(100) << 93.75 << 25 << 3.75 << 4.0 << 0.25 << 0.5;
    QTest::newRow("half a second left") << qint64(0) << qint64(100) << 87.5 << 25 << 3.5 << 4.0 << 0.5 << 1.0;
    QTest::newRow("last frame") << qint64(0) << qint64(100) << 99.0 << 25 << 3.96 << 4.0 << 0.04 << 0.08;
    QTest::newRow("at the end") << qint64(0) << qint64(100) << 100.0 << 25 << 4.0 << 4.0 << 0.0 << 0.0;
    QTest::newRow("past the end") << qint64(0) << qint64(100) << 130.0 << 25 << 5.2 << 4.0 << 0.0 << 0.0;
    QTest::newRow("length 0 is one frame") << qint64(0) << qint64(0) << 0.0 << 25 << 0.0 << 0.04 << 0.04 << 0.08;
    // An fps of 0 counts as 1, which avoids dividing by zero: 10 frames last 10 seconds, and frame
    // 4 leaves 6.
    QTest::newRow("fps 0 is 1") << qint64(0) << qint64(10) << 4.0 << 0 << 4.0 << 10.0 << 6.0 << 1.0;
}

void TestMotionDispatch::context()
{
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(double, frame);
    QFETCH(int, fps);
    QFETCH(double, t);
    QFETCH(double, clipLength);
    QFETCH(double, left);
    QFETCH(double, opacity);
    const Ctx c = motionContext(nullptr, QSize(1920, 1080), motionClip(145, start, length), frame, fps, 0);
    // An absolute tolerance is used because several rows expect 0, where the relative comparison
    // QCOMPARE makes for doubles is of no use.
    QVERIFY(qAbs(c.t - t) < 1e-9);
    QVERIFY(qAbs(c.length - clipLength) < 1e-9);
    QVERIFY(qAbs(c.left - left) < 1e-9);
    QVERIFY2(qAbs(c.opacity - opacity) < 1e-9, qPrintable(QString::number(c.opacity)));
}

void TestMotionDispatch::contextFields()
{
    Clip clip = motionClip(145, 0, 100, QStringLiteral("A\nB\n"));
    clip.fx->font = QStringLiteral("DejaVu Serif");
    Ctx c = motionContext(nullptr, QSize(176, 99), clip, 0, 25, 0);
    // A scale argument of 0 asks for one derived from the picture width against 1920.
    QCOMPARE(c.scale, 176 / 1920.0);
    QCOMPARE(c.centre, QPointF(88, 49.5));
    // The newline at the end of the text counts, giving a third, empty line.
    QCOMPARE(c.lines, QStringList({"A", "B", ""}));
    QCOMPARE(c.font, QStringLiteral("DejaVu Serif"));
    QCOMPARE(c.colour, MotionGraphics::colour(145));
    QCOMPARE(c.w(), 176.0);
    QCOMPARE(c.cy(), 49.5);
    // The caller's own scale stands; a picked colour wins over the kind's.
    clip.fx->overlayColor = QColor(1, 2, 3);
    // Cleared here because motionClip would put the sample text in. No text still yields one empty
    // line, not an empty list.
    clip.fx->text.clear();
    c = motionContext(nullptr, QSize(1920, 1080), clip, 0, 25, 2.5);
    QCOMPARE(c.scale, 2.5);
    QCOMPARE(c.colour, QColor(1, 2, 3));
    QCOMPARE(c.lines, QStringList({""}));
}

// In these rows the look is the kind's offset within its category: 145 and 146 count from 140,
// giving 5 and 6, and 285 and 286 count from 280. In categories 7 and 14 look 6 goes to the second
// painter, while look 9 of category 21 stays with the first. Kinds outside the table are clamped
// to 0 or 367 before routing.
void TestMotionDispatch::routes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("look");
    QTest::addColumn<bool>("more");
    QTest::newRow("300 Word roller") << 300 << 15 << 0 << false;
    QTest::newRow("365 Legend columns") << 365 << 23 << 5 << false;
    QTest::newRow("286 to the second painter") << 286 << 14 << 6 << true;
    QTest::newRow("285 to the first painter") << 285 << 14 << 5 << false;
    QTest::newRow("145 Connect the dots") << 145 << 7 << 5 << false;
    QTest::newRow("146 Flight") << 146 << 7 << 6 << true;
    QTest::newRow("-3 is 0") << -3 << 0 << 0 << false;
    QTest::newRow("999 is 367") << 999 << 23 << 7 << false;
    QTest::newRow("Type motion is one painter") << 351 << 21 << 9 << false;
}

void TestMotionDispatch::routes()
{
    QFETCH(int, kind);
    QFETCH(int, category);
    QFETCH(int, look);
    QFETCH(bool, more);
    const MotionRoute r = motionRoute(kind);
    QCOMPARE(r.category, category);
    QCOMPARE(r.look, look);
    QCOMPARE(r.more, more);
}

void TestMotionDispatch::fadeReachesThePicture()
{
    // The first dot of "Connect the dots": white ring around the colour.
    const QPoint dot(qRound(0.12 * 1920), qRound((0.5 + 0.18 * std::sin(0.5)) * 1080));
    // 250 frames at 25 fps last 10 seconds, so frame 125 is far from the fade in the last half
    // second.
    const Clip clip = motionClip(145, 0, 250);
    QImage full(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::transparent);
    MotionGraphics::paint(full, clip, 125, 25, 0);
    // The probe sits 10 pixels below the dot's centre, at about (230, 643), and must be fully
    // opaque for the later alpha values to measure the fade alone.
    QCOMPARE(qAlpha(full.pixel(dot + QPoint(0, 10))), 255);
    QImage fading(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    fading.fill(Qt::transparent);
    // 6.25 frames before the end is 0.25 seconds, so opacity is 0.5 and alpha 127.5. The tolerance
    // of 1 allows for rounding either way.
    MotionGraphics::paint(fading, clip, 250 - 6.25, 25, 0);
    QVERIFY(qAbs(qAlpha(fading.pixel(dot + QPoint(0, 10))) - 128) <= 1);
    QImage gone(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    gone.fill(Qt::transparent);
    MotionGraphics::paint(gone, clip, 250, 25, 0);
    QCOMPARE(qAlpha(gone.pixel(dot + QPoint(0, 10))), 0);
}

void TestMotionDispatch::storedKindsOutsideTheTable_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("drawn");
    QTest::newRow("-3 draws 0") << -3 << 0;
    QTest::newRow("999 draws 367") << 999 << 367;
    QTest::newRow("160 is itself") << 160 << 160;
}

void TestMotionDispatch::storedKindsOutsideTheTable()
{
    QFETCH(int, stored);
    QFETCH(int, drawn);
    QImage a(320, 180, QImage::Format_ARGB32_Premultiplied);
    a.fill(Qt::transparent);
    QImage b = a.copy();
    // Both clips get the same explicit text, since sample text is looked up by kind; only the kind
    // differs between the two pictures.
    MotionGraphics::paint(a, motionClip(stored, 0, 125, QStringLiteral("A\nB")), 50, 25, 0);
    MotionGraphics::paint(b, motionClip(drawn, 0, 125, QStringLiteral("A\nB")), 50, 25, 0);
    QCOMPARE(a, b);
    QCOMPARE(motionRoute(stored).kind, drawn);
}

void TestMotionDispatch::previewMatchesPaint()
{
    const QImage shown = MotionGraphics::preview(140, QSize(176, 99), 1.0);
    QCOMPARE(shown.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(shown.size(), QSize(176, 99));
    QImage painted(176, 99, QImage::Format_ARGB32_Premultiplied);
    painted.fill(QColor(14, 14, 18));
    // Repeats by hand what the preview does: second 1.0 is frame 25 at 25 fps, drawn over the
    // plain dark fill with the sample text and a scale of 176 / 1920. The clip length of 125
    // frames keeps that moment clear of the fade.
    MotionGraphics::paint(painted, motionClip(140, 0, 125), 25, 25, 176 / 1920.0);
    QCOMPARE(shown, painted);
    // An empty text is the sample; the corner keeps the plain background.
    QCOMPARE(MotionGraphics::preview(140, QSize(176, 99), 1.0, {}, MotionGraphics::sampleText(140)), shown);
    QCOMPARE(QColor(shown.pixel(0, 0)), QColor(14, 14, 18));
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QImage over = MotionGraphics::preview(140, QSize(176, 99), 1.0, red);
    // A given background takes the place of the dark fill and reaches the corner, even though it
    // is square and smaller than the preview.
    QCOMPARE(QColor(over.pixel(0, 0)), QColor(Qt::red));
}

void TestMotionDispatch::previewOfAKindWithoutWords()
{
    const QImage withWords = MotionGraphics::preview(155, QSize(320, 180), 2.0, {}, QStringLiteral("X"));
    const QImage sample = MotionGraphics::preview(155, QSize(320, 180), 2.0);
    // "Sine travellers" has no words to draw: both are the same picture.
    QCOMPARE(sample, withWords);
}

// Provides main with the application object that painting text needs. As the Q_OBJECT class lives
// in a .cpp file, the moc output has to be included after it, under this file's base name.
QTEST_MAIN(TestMotionDispatch)
#include "tst_motiondispatch.moc"
