// The flat extrusion drawn by several threads, each over its own band of
// columns or rows, or by one painter, gives the bytes of one painter filling
// every copy in turn.
#include "editor/graphics/titles/columnpaint.h"
#include "editor/graphics/titles/extrusion.h"
#include "editor/graphics/titles/flatextrusion.h"

#include <QFont>
#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace editor;

// Paints one text outline twice on equal backgrounds and demands equal pixels: once as a plain
// loop of filled copies, once through paintFlatExtrusion. The data table chooses the text, reach,
// colours, opacity and how the second painting is divided, by columns, by rows or not at all. Both
// paintings take outline, reach and copy count from the same variables, so only the way of drawing
// can make them differ.
class TestFlatExtrusion : public QObject
{
    Q_OBJECT
private slots:
    void asCopiesInTurn_data();
    void asCopiesInTurn();
};

namespace {

enum Split { Whole, Columns, Rows };

// Fills the image with a varying mix of colour and alpha, so a blend in the wrong order or place
// shows where a plain ground might hide it. At x 10, y 20 the values are red 50, green 220, blue
// 30, alpha 130; qPremultiply then scales the colours by the alpha, as the format requires.
QImage ground(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qPremultiply(qRgba((x * 5) % 256, (y * 11) % 256, (x + y) % 256, (x * 7 + y * 3) % 256));
    }
    return image;
}

} // namespace

void TestFlatExtrusion::asCopiesInTurn_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QPointF>("origin");
    QTest::addColumn<double>("depth");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QColor>("nearColour");
    QTest::addColumn<QColor>("farColour");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("split");
    const QColor gold(150, 95, 15), brown(60, 35, 5);
    const QString title = QStringLiteral("JORV TITL001");
    QTest::newRow("deep, columns") << "DejaVu Sans" << 160 << title << QPointF(310.4, 600.7) << 96.0 << 50.0 << gold
                                   << brown << 1.0 << int(Columns);
    QTest::newRow("deep, rows") << "DejaVu Sans" << 160 << title << QPointF(310.4, 600.7) << 96.0 << 50.0 << gold
                                << brown << 1.0 << int(Rows);
    QTest::newRow("deep, one painter") << "DejaVu Sans" << 160 << title << QPointF(310.4, 600.7) << 96.0 << 50.0 << gold
                                       << brown << 1.0 << int(Whole);
    QTest::newRow("fading shadow, columns")
        << "Liberation Sans" << 130 << QStringLiteral("Agsw&Ql 8%") << QPointF(200.25, 500.5) << 192.0 << 45.0
        << QColor(0, 0, 0, 150) << QColor(0, 0, 0, 0) << 1.0 << int(Columns);
    QTest::newRow("half seen, columns") << "DejaVu Serif" << 180 << QStringLiteral("Ruby 3D") << QPointF(150.8, 420.1)
                                        << 64.0 << 50.0 << QColor(140, 0, 30) << QColor(50, 0, 10) << 0.5
                                        << int(Columns);
    // At angle 0 the reach is (40, 0) with 40 copies, so each copy sits one whole pixel from the
    // last; the rows above step by fractions.
    QTest::newRow("whole steps, columns") << "DejaVu Sans Mono" << 150 << QStringLiteral("I-l WIDE")
                                          << QPointF(400, 300) << 40.0 << 0.0 << gold << brown << 1.0 << int(Columns);
    QTest::newRow("up and left, columns")
        << "Liberation Serif" << 200 << QStringLiteral("Emerald") << QPointF(420.6, 700.3) << 150.0 << -140.0
        << QColor(0, 110, 60) << QColor(0, 40, 20, 120) << 1.0 << int(Columns);
    QTest::newRow("past the edges, columns") << "DejaVu Sans" << 240 << QStringLiteral("EDGE") << QPointF(-60.3, 140.2)
                                             << 300.0 << 70.0 << gold << brown << 1.0 << int(Columns);
}

void TestFlatExtrusion::asCopiesInTurn()
{
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(QString, words);
    QFETCH(QPointF, origin);
    QFETCH(double, depth);
    QFETCH(double, angle);
    QFETCH(QColor, nearColour);
    QFETCH(QColor, farColour);
    QFETCH(double, opacity);
    QFETCH(int, split);
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(true);
    QPainterPath outline;
    outline.addText(0, 0, font, words);
    const double a = angle * M_PI / 180.0;
    const QPointF reach(depth * std::cos(a), depth * std::sin(a));
    // One copy per pixel of depth, rounded up, keeps each step to a pixel at most: depth 96 at 50
    // degrees reaches about (61.7, 73.5) in 96 steps.
    const int copies = int(std::ceil(depth));
    const QSize size(1920, 1080);

    QImage inTurn = ground(size);
    {
        QPainter p(&inTurn);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(origin);
        p.setOpacity(opacity);
        // Farthest first, so nearer copies cover farther ones. j stops at 1, which leaves out the
        // unmoved outline itself.
        for (int j = copies; j >= 1; --j) {
            const double s = double(j) / copies;
            p.fillPath(outline.translated(reach * s), lerpColour(nearColour, farColour, s));
        }
    }
    QImage drawn = ground(size);
    {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(origin);
        const auto draw = [&](QPainter &q) {
            // Opacity is set in here because draw may be handed a painter other than p; save and
            // restore leave that painter as it came.
            q.save();
            q.setOpacity(opacity);
            paintFlatExtrusion(q, outline, reach, copies, nearColour, farColour);
            q.restore();
        };
        // The copies lie on the straight line between the outline and its farthest place, so the
        // box around those two holds them all. It is measured before the translation by origin, in
        // the coordinates p draws in.
        QPainterPath swept = outline;
        swept.addPath(outline.translated(reach));
        const QRectF ink = swept.boundingRect();
        if (split == Columns)
            paintInColumns(p, ink.left(), ink.right(), draw);
        else if (split == Rows)
            paintInRows(p, ink.top(), ink.bottom(), draw);
        else
            draw(p);
    }
    QCOMPARE(drawn, inTurn);
}

QTEST_MAIN(TestFlatExtrusion)
#include "tst_flatextrusion.moc"
