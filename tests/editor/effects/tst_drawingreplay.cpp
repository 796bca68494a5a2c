#include "editor/effects/afx.h"
#include "editor/effects/drawingreplay.h"
#include "editor/model/project.h"

#include <QJsonArray>
#include <QPainter>
#include <QtTest>

using namespace editor;

class TestDrawingReplay : public QObject
{
    Q_OBJECT

private slots:
    void fade_data();
    void fade();
    void dotIsRound();
    void wholeFromItsMoment();
    void speedShortensTheStroke();
    void arrowHead();
    void prefix_data();
    void prefix();
    void eraser_data();
    void eraser();
    void toolNames();
    void keptPicturesMatchAFreshReplay_data();
    void keptPicturesMatchAFreshReplay();
};

namespace {

DrawStroke stroke(const char *tool, QList<double> p, double width = 8, double at = 0)
{
    QJsonArray a;
    for (double v : p)
        a.append(v);
    return Drawing::fromJson(QJsonObject {{"strokes", QJsonArray {QJsonObject {{"tool", tool},
                                                                              {"colour", "#00ff00"},
                                                                              {"width", width},
                                                                              {"at", at},
                                                                              {"p", a}}}}})
        .strokes.value(0);
}

Clip drawingClip(QList<DrawStroke> strokes, qint64 length = 100)
{
    Clip c;
    c.length = length;
    c.fx.drawing.strokes = std::move(strokes);
    return c;
}

QImage painted(const Clip &clip, double frame, QSize size = QSize(200, 100))
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    drawing::paint(out, clip, frame, 25, 1);
    return out;
}

} // namespace

void TestDrawingReplay::fade_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("alpha");
    QTest::newRow("75") << 75 << 255;
    QTest::newRow("90") << 90 << 101;
    QTest::newRow("100") << 100 << 0;
}

void TestDrawingReplay::fade()
{
    QFETCH(int, frame);
    Clip c = drawingClip({stroke("rectangle", {0.1, 0.1, 0, 0.9, 0.9, 0}, 20)});
    c.fx.drawing.fadeOut = 1;
    QTEST(qAlpha(painted(c, frame).pixel(20, 50)), "alpha");
}

void TestDrawingReplay::dotIsRound()
{
    const QImage out = painted(drawingClip({stroke("pen", {0.5, 0.5, 0}, 20)}), 0);
    QCOMPARE(qAlpha(out.pixel(100, 50)), 255);
    QCOMPARE(qAlpha(out.pixel(107, 50)), 255);
    QCOMPARE(qAlpha(out.pixel(100, 57)), 255);
    QCOMPARE(qAlpha(out.pixel(108, 58)), 0); // outside the round end, inside a square one
    QCOMPARE(qAlpha(out.pixel(115, 50)), 0);
}

void TestDrawingReplay::wholeFromItsMoment()
{
    Clip c = drawingClip({stroke("pen", {0.1, 0.5, 0, 0.9, 0.5, 3}, 6, 2)});
    c.fx.drawing.asDrawn = false;
    QCOMPARE(qAlpha(painted(c, 49).pixel(170, 50)), 0);  // 1.96 s
    QCOMPARE(qAlpha(painted(c, 50).pixel(170, 50)), 255); // 2 s: whole
}

void TestDrawingReplay::speedShortensTheStroke()
{
    Clip c = drawingClip({stroke("line", {0.1, 0.5, 0, 0.9, 0.5, 3}, 6)});
    QCOMPARE(qAlpha(painted(c, 25).pixel(170, 50)), 0); // 1 s of 3: a third drawn
    QCOMPARE(qAlpha(painted(c, 25).pixel(60, 50)), 255);
    c.fx.drawing.speed = 2;
    QCOMPARE(qAlpha(painted(c, 37.5).pixel(170, 50)), 255); // 1.5 s at double speed: complete
}

void TestDrawingReplay::arrowHead()
{
    // Half drawn: the head sits at the middle and points along the whole line.
    Clip c = drawingClip({stroke("arrow", {0.1, 0.5, 0, 0.9, 0.5, 2}, 4)});
    const QImage half = painted(c, 25);
    QCOMPARE(qAlpha(half.pixel(90, 55)), 255);  // near a back corner of the head
    QCOMPARE(qAlpha(half.pixel(140, 50)), 0);   // not yet drawn
    const QImage none = painted(drawingClip({stroke("arrow", {0.5, 0.5, 0, 0.502, 0.5, 0}, 4)}), 0);
    QCOMPARE(qAlpha(none.pixel(92, 50)), 0); // under a pixel long: no head
}

void TestDrawingReplay::prefix_data()
{
    QTest::addColumn<double>("g");
    QTest::addColumn<QPolygonF>("expected");
    const QPolygonF line {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)};
    QTest::newRow("whole") << 1.0 << line;
    QTest::newRow("quarter") << 0.25 << QPolygonF {QPointF(0, 0), QPointF(5, 0)};
    QTest::newRow("three quarters") << 0.75 << QPolygonF {QPointF(0, 0), QPointF(10, 0), QPointF(10, 5)};
    QTest::newRow("none") << -1.0 << QPolygonF {QPointF(0, 0)};
}

void TestDrawingReplay::prefix()
{
    QFETCH(double, g);
    QTEST(drawing::polylinePrefix({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)}, g), "expected");
    const QPolygonF ellipse = drawing::shapeOutline(drawing::Tool::Ellipse, QPointF(0, 0), QPointF(20, 10));
    QCOMPARE(ellipse.size(), 73);
    QCOMPARE(ellipse.first(), QPointF(10, 0));
    QCOMPARE(drawing::shapeOutline(drawing::Tool::Rectangle, QPointF(0, 0), QPointF(2, 1)).size(), 5);
}

void TestDrawingReplay::eraser_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<double>("time");
    QTest::addColumn<QList<int>>("hits");
    QTest::newRow("on the line") << QPointF(0.5, 0.5) << 5.0 << QList<int> {0};
    QTest::newRow("near the highlighter") << QPointF(0.5, 0.2 + 0.0235 / 0.5625) << 5.0 << QList<int> {1};
    QTest::newRow("far") << QPointF(0.5, 0.9) << 5.0 << QList<int>();
    QTest::newRow("not begun") << QPointF(0.5, 0.5) << 0.5 << QList<int>();
}

void TestDrawingReplay::eraser()
{
    QFETCH(QPointF, at);
    QFETCH(double, time);
    const QList<DrawStroke> strokes {stroke("pen", {0.1, 0.5, 0, 0.9, 0.5, 1}, 8, 1),
                                     stroke("highlighter", {0.1, 0.2, 0, 0.9, 0.2, 1}, 20)};
    QTEST(drawing::hitStrokes(strokes, at, 0.01, time), "hits");
}

void TestDrawingReplay::toolNames()
{
    QCOMPARE(drawing::toolName(1), QStringLiteral("Marker pen"));
    QCOMPARE(drawing::toolName(8), QStringLiteral("Eraser"));
    QCOMPARE(drawing::toolName(9), QString());
}

// Strokes drawn one after another (each 0.4 s, the next 0.1 s later), or all
// begun at once, crossing each other, in tools whose layers are translucent.
Clip crossingStrokes(bool together = false)
{
    const char *tools[] = {"pen", "neon", "highlighter", "arrow", "marker", "ellipse"};
    QList<DrawStroke> strokes;
    for (int s = 0; s < 12; ++s) {
        QList<double> p;
        for (int k = 0; k < 30; ++k)
            p << 0.05 + 0.9 * k / 29.0 << 0.5 + 0.35 * std::sin(k * 0.2 + s) << k * 0.4 / 29;
        DrawStroke d = stroke(tools[s % 6], p, 5, together ? 0.0 : s * 0.5);
        d.insert("colour", QColor::fromHsv(s * 30, 200, 230).name());
        strokes.append(d);
    }
    return drawingClip(strokes, 300);
}

// Every stroke painted on its own in order, as the replay's times give it.
QImage strokeByStroke(const Clip &clip, double frame, QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    const double T = clip.sourceFrameAt(frame) / 25;
    for (const DrawStroke &stored : clip.fx.drawing.strokes) {
        const drawing::Stroke s = drawing::strokeOf(stored);
        if (s.at <= T)
            drawing::paintStroke(painter, s, T - s.at, size, 1);
    }
    return out;
}

void TestDrawingReplay::keptPicturesMatchAFreshReplay_data()
{
    QTest::addColumn<QList<double>>("frames");
    QTest::addColumn<bool>("together");
    QTest::newRow("forwards") << QList<double> {1, 12, 13, 25, 26, 40, 61, 62, 149} << false;
    QTest::newRow("seeking back") << QList<double> {149, 60, 37, 150, 12} << false;
    QTest::newRow("all growing at once") << QList<double> {1, 3, 5, 7, 9, 10, 11, 20} << true;
}

// The kept fills and the kept picture of the finished strokes, painted band
// by band, give the bytes of painting every stroke again.
void TestDrawingReplay::keptPicturesMatchAFreshReplay()
{
    QFETCH(QList<double>, frames);
    QFETCH(bool, together);
    const QSize size(320, 180);
    const Clip c = crossingStrokes(together);
    afx::ScopedBandCount bands(5);
    for (double frame : frames)
        QVERIFY2(painted(c, frame, size) == strokeByStroke(c, frame, size), qPrintable(QString::number(frame)));
    // The same strokes at another size are painted afresh, and so is an edited drawing.
    QVERIFY(painted(c, frames.last(), QSize(160, 90)) == strokeByStroke(c, frames.last(), QSize(160, 90)));
    Clip edited = c;
    edited.fx.drawing.strokes[0].insert("colour", "#123456");
    QVERIFY(painted(edited, frames.last(), size) == strokeByStroke(edited, frames.last(), size));
    QVERIFY(painted(edited, frames.last(), size) != painted(c, frames.last(), size));
}

QTEST_GUILESS_MAIN(TestDrawingReplay)
#include "tst_drawingreplay.moc"
