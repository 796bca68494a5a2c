/*
 * Replays drawings of timed strokes into pictures and checks them at chosen frames. Small helpers
 * build a stroke through the JSON reader, put strokes into a clip and paint it at 25 frames a
 * second. The simple tests probe single pixels or lists of points worked out by hand. The larger
 * ones compare whole pictures with a stroke-by-stroke replay, with QPainter's own strokes or with
 * a stored hash. Some tests paint the same clip at several frames in turn, so the order of the
 * frames is part of what they check.
 */
#include "editor/effects/afx.h"
#include "editor/effects/drawingreplay.h"
#include "editor/model/project.h"
#include "effectfixtures.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>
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
    void fillsMatchQtsStrokes();
    void otherPaintersGetTheSameOutlines();
    void sameBytesAsTheFormerReplay_data();
    void sameBytesAsTheFormerReplay();
};

namespace {

// The list p holds triples of x, y and time, with x and y as fractions of the picture and the time
// in seconds from the stroke's start at the moment "at". Going through Drawing::fromJson means the
// tests get strokes as the reader makes them. If the reader returns no stroke, value(0) yields a
// default one instead of failing.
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

// The length counts frames, so the default of 100 lasts 4 s at 25 frames a second.
Clip drawingClip(QList<DrawStroke> strokes, qint64 length = 100)
{
    Clip c;
    c.length = length;
    c.fx->drawing.strokes = std::move(strokes);
    return c;
}

// A new QImage holds undefined pixels, so it is cleared before the drawing is laid on it. At the
// final scale of 1, stroke widths are in pixels of this picture.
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
    // A fade of one second takes the last 25 of the clip's 100 frames and so begins at frame 75.
    // At frame 90, 10 of the 25 are left, and 0.4 * 255 = 102 is one level above the value
    // expected here.
    QTest::newRow("75") << 75 << 255;
    QTest::newRow("90") << 90 << 101;
    QTest::newRow("100") << 100 << 0;
}

void TestDrawingReplay::fade()
{
    QFETCH(int, frame);
    // The left side runs along x = 0.1 * 200 = 20 and is 20 wide, so the pixel probed at 20,50
    // lies in its middle, far from any antialiased edge.
    Clip c = drawingClip({stroke("rectangle", {0.1, 0.1, 0, 0.9, 0.9, 0}, 20)});
    c.fx->drawing.fadeOut = 1;
    QTEST(qAlpha(painted(c, frame).pixel(20, 50)), "alpha");
}

void TestDrawingReplay::dotIsRound()
{
    // A single point becomes a dot of radius 10 round 100,50. The centre of pixel 107,50 is about
    // 7.5 away and covered, while that of 108,58 is 8.5 off both ways, about 12 in all, and stays
    // empty.
    const QImage out = painted(drawingClip({stroke("pen", {0.5, 0.5, 0}, 20)}), 0);
    QCOMPARE(qAlpha(out.pixel(100, 50)), 255);
    QCOMPARE(qAlpha(out.pixel(107, 50)), 255);
    QCOMPARE(qAlpha(out.pixel(100, 57)), 255);
    QCOMPARE(qAlpha(out.pixel(108, 58)), 0); // outside the round end, inside a square one
    QCOMPARE(qAlpha(out.pixel(115, 50)), 0);
}

void TestDrawingReplay::wholeFromItsMoment()
{
    // The points take 3 s, but with asDrawn off they must not grow. The pixel at x = 170 is near
    // the line's end at 180, so it would still be empty at 2 s if the stroke were drawn at its own
    // pace.
    Clip c = drawingClip({stroke("pen", {0.1, 0.5, 0, 0.9, 0.5, 3}, 6, 2)});
    c.fx->drawing.asDrawn = false;
    QCOMPARE(qAlpha(painted(c, 49).pixel(170, 50)), 0);  // 1.96 s
    QCOMPARE(qAlpha(painted(c, 50).pixel(170, 50)), 255); // 2 s: whole
}

void TestDrawingReplay::speedShortensTheStroke()
{
    // The line runs from x = 20 to 180. After 1 s of 3 it has reached about 73, past the pixel at
    // 60 and well short of the one at 170.
    Clip c = drawingClip({stroke("line", {0.1, 0.5, 0, 0.9, 0.5, 3}, 6)});
    QCOMPARE(qAlpha(painted(c, 25).pixel(170, 50)), 0); // 1 s of 3: a third drawn
    QCOMPARE(qAlpha(painted(c, 25).pixel(60, 50)), 255);
    c.fx->drawing.speed = 2;
    QCOMPARE(qAlpha(painted(c, 37.5).pixel(170, 50)), 255); // 1.5 s at double speed: complete
}

void TestDrawingReplay::arrowHead()
{
    // Half drawn: the head sits at the middle and points along the whole line.
    Clip c = drawingClip({stroke("arrow", {0.1, 0.5, 0, 0.9, 0.5, 2}, 4)});
    // The tip is at x = 100. The head is 3.2 * 4 = 12.8 long, and its back corners lie 0.6 * 12.8
    // = 7.7 to each side. The shaft alone covers y 48 to 52, so the pixel at y = 55 can be filled
    // by the head only.
    const QImage half = painted(c, 25);
    QCOMPARE(qAlpha(half.pixel(90, 55)), 255);  // near a back corner of the head
    QCOMPARE(qAlpha(half.pixel(140, 50)), 0);   // not yet drawn
    // The arrow is 0.002 * 200 = 0.4 pixels long. A head would reach back past x = 92, while the
    // round end of the shaft stops near 98.
    const QImage none = painted(drawingClip({stroke("arrow", {0.5, 0.5, 0, 0.502, 0.5, 0}, 4)}), 0);
    QCOMPARE(qAlpha(none.pixel(92, 50)), 0); // under a pixel long: no head
}

void TestDrawingReplay::prefix_data()
{
    QTest::addColumn<double>("g");
    QTest::addColumn<QPolygonF>("expected");
    // The line is 20 long in all, so a quarter ends 5 along the first side and three quarters end
    // 5 down the second. A negative share leaves the first point alone.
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
    // The ellipse starts at the top middle of its box, 10,0. The rectangle's five points have room
    // for four corners and a return to the start, which matters because strokedByQt follows the
    // outline without closing it.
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
    // The point lies about 0.042 below the highlighter's line at 0.2, so this hit depends on the
    // reach around the line and not on touching its middle.
    QTest::newRow("near the highlighter") << QPointF(0.5, 0.2 + 0.0235 / 0.5625) << 5.0 << QList<int> {1};
    QTest::newRow("far") << QPointF(0.5, 0.9) << 5.0 << QList<int>();
    // The pen stroke starts at 1 s, so at 0.5 s it cannot be hit, even by a point right on its
    // line.
    QTest::newRow("not begun") << QPointF(0.5, 0.5) << 0.5 << QList<int>();
}

void TestDrawingReplay::eraser()
{
    QFETCH(QPointF, at);
    QFETCH(double, time);
    // The hits are positions in this list: 0 is the pen, 1 the highlighter.
    const QList<DrawStroke> strokes {stroke("pen", {0.1, 0.5, 0, 0.9, 0.5, 1}, 8, 1),
                                     stroke("highlighter", {0.1, 0.2, 0, 0.9, 0.2, 1}, 20)};
    QTEST(drawing::hitStrokes(strokes, at, 0.01, time), "hits");
}

void TestDrawingReplay::toolNames()
{
    QCOMPARE(drawing::toolName(1), QStringLiteral("Marker pen"));
    QCOMPARE(drawing::toolName(8), QStringLiteral("Eraser"));
    // A number without a tool gives an empty name.
    QCOMPARE(drawing::toolName(9), QString());
}

// Strokes drawn one after another (each 0.4 s, the next 0.1 s later), or all
// begun at once, crossing each other, in tools whose layers are translucent.
Clip crossingStrokes(bool together = false, int points = 30)
{
    const char *tools[] = {"pen", "neon", "highlighter", "arrow", "marker", "ellipse"};
    QList<DrawStroke> strokes;
    // Each of the six tools is used twice. Every stroke is a wave across the picture, shifted by
    // its number so that the waves cross.
    for (int s = 0; s < 12; ++s) {
        QList<double> p;
        for (int k = 0; k < points; ++k)
            p << 0.05 + 0.9 * k / (points - 1.0) << 0.5 + 0.35 * std::sin(k * 6.0 / points + s) << k * 0.4 / (points - 1);
        // One after another, the last stroke starts at 5.5 s and ends at 5.9 s, which is frame
        // 147.5. Begun together, they all end at 0.4 s, frame 10. The frames chosen in the tests
        // build on these times.
        DrawStroke d = stroke(tools[s % 6], p, 5, together ? 0.0 : s * 0.5);
        // Each stroke gets its own hue, 30 degrees apart, so laying two of them in the wrong order
        // changes the bytes where they cross.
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
    // T is the time in the drawing in seconds. Strokes that start later are left out, and the
    // others get the time since their own start.
    const double T = clip.sourceFrameAt(frame) / 25;
    for (const DrawStroke &stored : clip.fx->drawing.strokes) {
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
    QTest::addColumn<int>("points");
    // The frames fall around the changes: at 12 the first stroke is finished and the second, due
    // at 12.5, has not begun, while at 13 it is growing. By 149 all are finished.
    QTest::newRow("forwards") << QList<double> {1, 12, 13, 25, 26, 40, 61, 62, 149} << false << 30;
    // Going back, the picture kept at a later frame holds strokes that must not show yet, so it
    // cannot be built upon.
    QTest::newRow("seeking back") << QList<double> {149, 60, 37, 150, 12} << false << 30;
    // Frames up to 9 show all twelve growing, at 10 they are complete, and 11 and 20 must then
    // look the same as a finished drawing.
    QTest::newRow("all growing at once") << QList<double> {1, 3, 5, 7, 9, 10, 11, 20} << true << 30;
    // Long strokes keep the outlines of their first curves while they grow.
    QTest::newRow("long strokes growing") << QList<double> {2, 4, 5, 8, 3, 9, 10, 20} << true << 150;
}

// The kept fills and the kept picture of the finished strokes, painted band
// by band, give the bytes of painting every stroke again.
void TestDrawingReplay::keptPicturesMatchAFreshReplay()
{
    QFETCH(QList<double>, frames);
    QFETCH(bool, together);
    QFETCH(int, points);
    const QSize size(320, 180);
    const Clip c = crossingStrokes(together, points);
    // The band count stays in force until the end of the test, so each call to painted below runs
    // under it.
    afx::ScopedBandCount bands(5);
    // Each frame meets whatever the frames before it left behind, so the lists in the table must
    // not be sorted.
    for (double frame : frames)
        QVERIFY2(painted(c, frame, size) == strokeByStroke(c, frame, size), qPrintable(QString::number(frame)));
    // The same strokes at another size are painted afresh, and so is an edited drawing.
    QVERIFY(painted(c, frames.last(), QSize(160, 90)) == strokeByStroke(c, frames.last(), QSize(160, 90)));
    // Changing the copy must leave c as it was. The last check relies on that, and also shows that
    // the new colour is visible at all, without which the check before it could pass with an
    // outdated picture.
    Clip edited = c;
    edited.fx->drawing.strokes[0].insert("colour", "#123456");
    QVERIFY(painted(edited, frames.last(), size) == strokeByStroke(edited, frames.last(), size));
    QVERIFY(painted(edited, frames.last(), size) != painted(c, frames.last(), size));
}

// The pens of the drawing's looks, stroked by QPainter along the curves themselves.
QImage strokedByQt(const QList<DrawStroke> &strokes, QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    auto px = [&](QPointF q) { return QPointF(q.x() * size.width(), q.y() * size.height()); };
    for (const DrawStroke &stored : strokes) {
        const drawing::Stroke s = drawing::strokeOf(stored);
        const QColor c = s.colour;
        QPainterPath path;
        QPointF a = px(s.points.first()), b = px(s.points.last());
        // These two are stroked along straight outlines. The other tools used here go through the
        // curve branch below.
        if (s.tool == drawing::Tool::Rectangle || s.tool == drawing::Tool::Arrow) {
            const QPolygonF line = drawing::shapeOutline(s.tool, a, b);
            path.moveTo(line.first());
            for (qsizetype i = 1; i < line.size(); ++i)
                path.lineTo(line.at(i));
        } else {
            path.moveTo(a);
            // Each inner point is the control point of a curve that ends halfway to the next one.
            // Four points p0 to p3 give a curve by p1 to the middle of p1 and p2, one by p2 to the
            // middle of p2 and p3, then a line to p3. With two points the loop is skipped and the
            // line remains.
            for (qsizetype j = 1; j + 1 < s.points.size(); ++j)
                path.quadTo(px(s.points.at(j)), (px(s.points.at(j)) + px(s.points.at(j + 1))) / 2);
            // A single point becomes a line of 0.01 pixels, enough for the pen to draw its round
            // ends as a dot.
            path.lineTo(s.points.size() == 1 ? a + QPointF(0.01, 0) : b);
        }
        // Strokes the whole path once, in the stroke's colour unless another is given, with its
        // alpha scaled. Parts of the path that cross within one layer are not laid twice, but
        // separate layers do add up.
        auto layer = [&](double alpha, double width, Qt::PenCapStyle cap = Qt::RoundCap,
                         Qt::PenJoinStyle join = Qt::RoundJoin, QColor colour = QColor()) {
            QColor k = colour.isValid() ? colour : c;
            k.setAlphaF(float(k.alphaF() * alpha));
            painter.strokePath(path, QPen(QBrush(k), width, Qt::SolidLine, cap, join));
        };
        const double H = s.width;
        switch (s.tool) {
        case drawing::Tool::Marker:
            layer(0.92, 1.6 * H);
            break;
        case drawing::Tool::Highlighter:
            layer(0.4, 3 * H, Qt::SquareCap, Qt::BevelJoin);
            break;
        case drawing::Tool::Neon:
            // The order counts: the wide faint layers go down first and the narrow whitish core
            // comes last, on top of the coloured line.
            layer(0.1, 5 * H);
            layer(0.22, 3 * H);
            layer(1, 1.3 * H);
            layer(1, 0.45 * H, Qt::RoundCap, Qt::RoundJoin, QColor(255, 255, 255, 217));
            break;
        default:
            layer(1, H);
            break;
        }
        if (s.tool == drawing::Tool::Arrow) {
            // The division needs two ends that are apart, which holds for the arrow in the test.
            // That arrow has H = 3, so 3.2 * H = 9.6 and the lower bound of 12 sets the head's
            // length.
            const double L = QLineF(a, b).length(), h = std::max(12.0, 3.2 * H);
            const QPointF u = (b - a) / L, n(-u.y(), u.x()), base = b - u * h;
            QPainterPath head;
            head.addPolygon(QPolygonF {b + u * H / 2, base + 0.6 * h * n, base - 0.6 * h * n});
            head.closeSubpath();
            // The edge is stroked over the fill with a round pen, which widens the head by a
            // quarter of H and rounds its corners.
            painter.fillPath(head, c);
            painter.strokePath(head, QPen(QBrush(c), H / 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }
    return out;
}

// Overlapping strokes with round and square ends, sharp corners, tight
// curves and translucent layers agree with QPainter's strokes: edges within
// a level or two on average, every pixel away from an edge exact.
void TestDrawingReplay::fillsMatchQtsStrokes()
{
    QList<DrawStroke> strokes;
    auto add = [&](const char *tool, QList<double> p, double width, const char *colour) {
        DrawStroke d = stroke(tool, p, width);
        d.insert("colour", colour);
        strokes.append(d);
    };
    // All times are zero, so every stroke is complete at frame 0. The zigzag brings sharp corners,
    // and the loop turns through 11.5 radians, almost two rounds, so it runs over itself.
    QList<double> wave, zigzag, loop;
    for (int k = 0; k < 40; ++k)
        wave << 0.05 + 0.9 * k / 39.0 << 0.5 + 0.3 * std::sin(k * 0.4) << 0;
    for (int k = 0; k < 9; ++k)
        zigzag << 0.1 + 0.1 * k << (k % 2 ? 0.2 : 0.45) << 0;
    for (int k = 0; k < 24; ++k)
        loop << 0.7 + 0.12 * std::cos(k * 0.5) << 0.6 + 0.25 * std::sin(k * 0.5) << 0;
    add("rectangle", {0.15, 0.2, 0, 0.6, 0.85, 0}, 9, "#2040c0");
    add("pen", wave, 6, "#ff0000");
    add("highlighter", zigzag, 5, "#ffe000");
    add("neon", loop, 4, "#00c0ff");
    add("marker", {0.9, 0.1, 0, 0.5, 0.55, 0, 0.6, 0.62, 0, 0.1, 0.9, 0}, 5, "#c000c0");
    add("arrow", {0.2, 0.9, 0, 0.8, 0.7, 0}, 3, "#80ff00");
    add("pen", {0.4, 0.4, 0}, 14, "#ffffff");
    const QSize size(320, 180);
    const QImage ours = painted(drawingClip(strokes), 0, size);
    const QImage qt = strokedByQt(strokes, size);
    qint64 sum = 0, inner = 0;
    int worst = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = qt.pixel(x, y);
            const int d[4] = {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b), qAlpha(a) - qAlpha(b)};
            // The sum takes in all four channels, while the largest difference is that of a single
            // channel.
            for (int v : d) {
                sum += std::abs(v);
                worst = std::max(worst, std::abs(v));
            }
            // A pixel is flat when the 5 by 5 block round it is one colour in QPainter's picture.
            // The outer two rows and columns are left out, as their blocks would reach outside the
            // picture.
            bool flat = x >= 2 && y >= 2 && x + 2 < size.width() && y + 2 < size.height();
            for (int dy = -2; flat && dy <= 2; ++dy)
                for (int dx = -2; flat && dx <= 2; ++dx)
                    flat = qt.pixel(x + dx, y + dy) == b;
            if (flat) {
                ++inner;
                QVERIFY2(a == b, qPrintable(QStringLiteral("%1,%2: %3 vs %4").arg(x).arg(y).arg(a, 8, 16).arg(b, 8, 16)));
            }
        }
    // The mean runs over 4 * 320 * 180 = 230400 channel values, including the many that match
    // exactly.
    const double mean = double(sum) / (4.0 * size.width() * size.height());
    qInfo("mean %.3f, largest %d", mean, worst);
    QVERIFY2(mean <= 0.5, qPrintable(QString::number(mean)));
    QVERIFY2(worst < 128, qPrintable(QString::number(worst))); // no gap or streak, only edges placed apart
    // More than half of the 57600 pixels must have gone through the exact comparison, or it would
    // say little.
    QVERIFY(inner > size.width() * size.height() / 2);
}

// A painter that is not a plain picture (here: clipped) fills the same
// outlines with QPainter, a long stroke's kept start and rest joined.
void TestDrawingReplay::otherPaintersGetTheSameOutlines()
{
    const Clip c = crossingStrokes(true, 150);
    const QSize size(320, 180);
    // The strokes all start at 0 and take 0.4 s, so the first time catches them half grown and the
    // second long finished.
    for (const double t : {0.2, 5.0}) {
        QImage own(size, QImage::Format_ARGB32_Premultiplied), qt(size, QImage::Format_ARGB32_Premultiplied);
        own.fill(Qt::transparent);
        qt.fill(Qt::transparent);
        QPainter plain(&own), clipped(&qt);
        // The clip spans the whole picture and cuts nothing away. It is there just to make this
        // painter a clipped one.
        clipped.setClipRect(QRect(QPoint(0, 0), size));
        for (const DrawStroke &stored : c.fx->drawing.strokes) {
            const drawing::Stroke s = drawing::strokeOf(stored);
            drawing::paintStroke(plain, s, t, size, 1);
            drawing::paintStroke(clipped, s, t, size, 1);
        }
        qint64 sum = 0;
        int drawn = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = own.pixel(x, y), b = qt.pixel(x, y);
                drawn += qAlpha(a) > 0;
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
                       + std::abs(qAlpha(a) - qAlpha(b));
            }
        const double mean = double(sum) / (4.0 * size.width() * size.height());
        QVERIFY2(mean <= 0.5, qPrintable(QString::number(mean)));
        // Two empty pictures would have a mean of zero, so more than a tenth of the pixels must be
        // drawn.
        QVERIFY(drawn > size.width() * size.height() / 10);
    }
}

void TestDrawingReplay::sameBytesAsTheFormerReplay_data()
{
    QTest::addColumn<effecttest::VectorForm>("form");
    QTest::addColumn<bool>("together");
    QTest::addColumn<int>("points");
    QTest::addColumn<QList<double>>("frames");
    QTest::addColumn<QByteArray>("expected");
    struct Scene
    {
        const char *name;
        bool together;
        int points;
        QList<double> frames;
        QByteArray expected;
    };
    const Scene scenes[] = {
        {"one after another", false, 30, {26, 62, 149}, "f67e659b6c43953a343908971c95a46d"},
        {"long strokes growing together", true, 150, {5, 20}, "82934381bc4b93570c598081112ef789"},
    };
    // Every form is held against the same hash for a scene, so the three forms must also agree
    // with each other. Two scenes in three forms make six rows.
    for (const effecttest::VectorForm form :
         {effecttest::VectorForm::Widest, effecttest::VectorForm::Avx2, effecttest::VectorForm::Baseline})
        for (const Scene &scene : scenes)
            QTest::addRow("%s, %s", qPrintable(effecttest::formName(form)), scene.name)
                << form << scene.together << scene.points << scene.frames << scene.expected;
}

// Crossing translucent strokes on a 720p canvas and the growing ones of a
// replay, in every vector form, give the former replay's bytes.
void TestDrawingReplay::sameBytesAsTheFormerReplay()
{
    QFETCH(effecttest::VectorForm, form);
    QFETCH(bool, together);
    QFETCH(int, points);
    QFETCH(QList<double>, frames);
    // The form has to be set before the first picture is painted and stays until the test returns.
    const effecttest::ScopedVectorForm narrowed(form);
    const Clip c = crossingStrokes(together, points);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // One hash runs over all frames in their order, so a mismatch tells which scene and form
    // differ but not which frame.
    for (double frame : frames) {
        const QImage out = painted(c, frame, QSize(1280, 720));
        hash.addData(QByteArrayView(out.constBits(), out.sizeInBytes()));
    }
    QTEST(hash.result().toHex(), "expected");
}

// Painting into a QImage without text needs no window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestDrawingReplay)
#include "tst_drawingreplay.moc"
