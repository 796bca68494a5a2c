// Painting in strips on several threads leaves the very pixels one painter
// leaves: dense antialiased strokes, outlined shapes at fractional places,
// long strokes and thin lines, text and fills, with or without dashes drawn
// between two parts, over the whole picture, under a clip and at an offset.
#include "editor/ui/panels/strippaint.h"

#include <QMutex>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace editor;

namespace {

// Given to every paintInStrips call here. The largest diamond reaches 6.5 pixels from its centre,
// well within it.
constexpr int kMargin = 16;

// The strip's rectangle is ignored: each call draws the whole scene and leaves it to the clip to
// keep what belongs. The function touches nothing but its painter, so several threads can run it
// at once.
void drawScene(QPainter &p, const QRectF &)
{
    p.setRenderHint(QPainter::Antialiasing);
    // At an alpha of 14 a pixel painted twice where strips meet would come out visibly brighter,
    // so these lines reveal any overlap.
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    for (double y = 10.37; y < 300; y += 41.3)
        p.drawLine(QPointF(3.2, y), QPointF(896.6, y));
    for (double x = 7.61; x < 900; x += 97.1)
        p.drawLine(QPointF(x, 2.5), QPointF(x, 297.25));
    p.fillRect(QRectF(120.3, 5.7, 511.45, 280.2), QColor(245, 166, 35, 10));
    p.setPen(QPen(QColor(245, 166, 35), 2, Qt::SolidLine, Qt::RoundCap));
    QPolygonF run;
    // Each run of eight points starts with the last point of the one before: columns 0 to 7, then
    // 7 to 14. The round caps overlap there, as in one continuous stroke cut into pieces.
    for (int col = 0; col < 900; ++col) {
        run.append(QPointF(col, 150 + 120 * std::sin(col * 0.9) + 0.123));
        if (run.size() == 8) {
            p.drawPolyline(run);
            run = QPolygonF{run.last()};
        }
    }
    p.setPen(QPen(QColor(90, 200, 255), 1.4));
    QPolygonF after;
    for (int col = 0; col < 900; col += 3)
        after.append(QPointF(col, 60 + 30 * std::cos(col * 0.05)));
    p.drawPolyline(after);
    p.setPen(QPen(QColor(220, 220, 225, 170), 1));
    p.drawLine(QPointF(447.3, 100.2), QPointF(455.9, 180.6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 220, 225));
    p.drawEllipse(QPointF(451.1, 140.4), 4.5, 4.5);
    for (int i = 0; i < 600; ++i) {
        const QPointF c(2 + i * 1.4837, 40 + (i % 7) * 37.77);
        // The diamonds are 1.4837 apart and about 10 wide, so they cover one another and their
        // order shows. Number 300 is larger and white, and the later ones must still lie over it.
        const double d = i == 300 ? 6.5 : 5;
        const QPointF diamond[4] = {c + QPointF(0, -d), c + QPointF(d, 0), c + QPointF(0, d), c + QPointF(-d, 0)};
        p.setPen(QPen(QColor(0, 0, 0, 200), 1));
        p.setBrush(i == 300 ? QColor(Qt::white) : QColor(245, 166, 35));
        p.drawPolygon(diamond, 4);
    }
    p.setPen(QColor(150, 150, 160));
    for (int i = 0; i < 9; ++i)
        p.drawText(QRectF(i * 97.1 + 10.5, 282, 80, 14), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("00:00:%1:07").arg(i, 2, 10, QLatin1Char('0')));
}

// Dashes over the right of the scene, drawn between its two parts.
constexpr double kDashesFrom = 690;

// Takes no strip, as it is drawn once on the painter itself. It sets its own pen and brush,
// because a single painter still carries those drawScene left.
void drawDashes(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPen dashed(QColor(90, 200, 255), 1.4);
    dashed.setStyle(Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    // Starts at column 700, ten to the right of kDashesFrom, so the pen's width does not reach
    // past that bound.
    QPolygonF way;
    for (int col = 700; col < 900; ++col)
        way.append(QPointF(col, 150 + 110 * std::sin(col * 0.7)));
    p.drawPolyline(way);
}

// The keys run from x = 3 to about 892 and so cross the dashes. They must come last, or the dashes
// would lie over them.
void drawKeys(QPainter &p, const QRectF &)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 200), 1));
    p.setBrush(QColor(245, 166, 35));
    for (int i = 0; i < 300; ++i) {
        const QPointF c(3 + i * 2.9731, 150 + 110 * std::sin(i * 0.31));
        const QPointF diamond[4] = {c + QPointF(0, -5), c + QPointF(5, 0), c + QPointF(0, 5), c + QPointF(-5, 0)};
        p.drawPolygon(diamond, 4);
    }
}

// Paints the same scene either with one painter, as the reference, or in five strips; step adds
// the dashes and then the keys.
QImage painted(bool strips, const QRegion &clip, QPoint offset, bool step = false)
{
    QImage image(960, 340, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(12, 13, 15));
    // The system clip is in the image's own pixels and does not move with translate, and an empty
    // region means no clip. It is set before the painter begins.
    image.paintEngine()->setSystemClip(clip);
    {
        QPainter p(&image);
        p.translate(offset);
        if (strips && step) {
            paintInStrips(p, kMargin, drawScene, drawDashes, kDashesFrom, drawKeys, 5);
        } else if (strips) {
            paintInStrips(p, kMargin, drawScene, 5);
        } else {
            drawScene(p, QRectF());
            if (step) {
                drawDashes(p);
                drawKeys(p, QRectF());
            }
        }
    }
    // The clip belongs to the image's engine, not to the painter, so it is taken off once the
    // inner block has ended the painter.
    image.paintEngine()->setSystemClip(QRegion());
    return image;
}

} // namespace

class TestStripPaint : public QObject
{
    Q_OBJECT

private slots:
    void samePixels_data();
    void samePixels();
    // Qt Test finds a test's rows by the _data name, so this one passes on to the same rows.
    void samePixelsWithAStep_data() { samePixels_data(); }
    void samePixelsWithAStep();
    void strips();
};

// Each row pairs a clip in image pixels with a shift of the painter. The last row has two separate
// rectangles, so the area between them must stay untouched.
void TestStripPaint::samePixels_data()
{
    QTest::addColumn<QRegion>("clip");
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("whole picture") << QRegion() << QPoint();
    QTest::newRow("clipped") << QRegion(301, 17, 577, 250) << QPoint();
    QTest::newRow("at an offset") << QRegion(37, 11, 900, 300) << QPoint(37, 11);
    QTest::newRow("clipped at an offset") << QRegion(100, 40, 500, 200) << QPoint(-23, 9);
    QTest::newRow("two clip rectangles") << QRegion(0, 0, 300, 100) + QRegion(500, 120, 300, 100) << QPoint();
}

void TestStripPaint::samePixels()
{
    QFETCH(QRegion, clip);
    QFETCH(QPoint, offset);
    const QImage one = painted(false, clip, offset);
    const QImage strips = painted(true, clip, offset);
    QCOMPARE(strips.size(), one.size());
    // Compared row by row so that a failure names the first row that differs. A row is 960 x 4 =
    // 3840 bytes with no padding, so only pixels are compared.
    for (int y = 0; y < one.height(); ++y)
        QVERIFY2(std::memcmp(one.constScanLine(y), strips.constScanLine(y), size_t(one.bytesPerLine())) == 0,
                 qPrintable(QStringLiteral("row %1 differs").arg(y)));
}

// Dashes drawn on the painter itself between two parts painted in strips.
void TestStripPaint::samePixelsWithAStep()
{
    QFETCH(QRegion, clip);
    QFETCH(QPoint, offset);
    const QImage one = painted(false, clip, offset, true);
    const QImage strips = painted(true, clip, offset, true);
    // Shows that the dashes and keys leave a mark under this clip; otherwise the comparison below
    // would prove nothing about them.
    QVERIFY(one != painted(false, clip, offset));
    QCOMPARE(strips, one);
}

void TestStripPaint::strips()
{
    // Five strips tile the clip in the painter's coordinates; a painter that
    // is scaled draws once, unbounded.
    QImage image(960, 340, QImage::Format_ARGB32_Premultiplied);
    // The strips are drawn on several threads, and appending to one QList from them needs the
    // lock.
    QMutex lock;
    QList<QRectF> got;
    const auto record = [&](QPainter &, const QRectF &strip) {
        QMutexLocker locked(&lock);
        got.append(strip);
    };
    {
        QPainter p(&image);
        // With the shift by 10 the image's columns 0 to 960 are -10 to 950 for the painter, the
        // outer bounds checked below.
        p.translate(10, 0);
        paintInStrips(p, kMargin, record, 5);
    }
    // The threads record their strips in any order, so they are sorted before neighbours are
    // compared.
    std::sort(got.begin(), got.end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
    QCOMPARE(got.size(), 5);
    QCOMPARE(got.first().left(), -10.0);
    QCOMPARE(got.last().right(), 950.0);
    for (int i = 1; i < got.size(); ++i)
        QCOMPARE(got[i].left(), got[i - 1].right());
    got.clear();
    {
        QPainter p(&image);
        p.scale(2, 2);
        paintInStrips(p, kMargin, record, 5);
    }
    QCOMPARE(got.size(), 1);
    // The image is only 480 units wide at this scale, so a width above a million can only stand
    // for no bound.
    QVERIFY(got.first().width() > 1e6);
}

QTEST_MAIN(TestStripPaint)
#include "tst_strippaint.moc"
