// Pixel probes of the one telestration painter on a 1080-line picture.
#include "studio/engine/telestration.h"

#include <QImage>
#include <QPainter>
#include <QTest>

// Builds telestration marks from pixel coordinates, paints them over a mid-grey picture and sorts
// single pixels into ink, ground or other. The table rows share one path: drawing() turns pixels
// into fractions of the picture, painted() renders them with a position and a progress list, and
// probe() names the colour found. Further tests ask a mark for its points along followed paths,
// compare exact darkening levels, and check that the painter's state and the area outside the
// picture rectangle are left alone. The metatype declaration lets lists of marks travel through
// the test tables.
Q_DECLARE_METATYPE(QList<TeleMark>)

namespace {

// Ink and ground lie far apart in red and green (230 against 128, 20 against 128), which is what
// lets probe() tell them apart with small tolerances.
const QColor kInk(230, 20, 20);
const QColor kGround(128, 128, 128);

// Takes pixels of a picture of the given size and stores fractions of it: (600, 540) on 1920x1080
// becomes (0.3125, 0.5). A mark meant for another picture size has to pass that size, or its
// points land elsewhere.
TeleMark drawing(TeleKind kind, const QList<QPointF> &pixels, int start = 0, QSizeF size = QSizeF(1920, 1080))
{
    TeleMark mark;
    mark.kind = int(kind);
    mark.color = kInk;
    mark.start = start;
    for (const QPointF &p : pixels)
        mark.points.append(QPointF(p.x() / size.width(), p.y() / size.height()));
    return mark;
}

// The picture rectangle handed to the painter covers the whole image, so fractions map straight
// back to the pixels given to drawing(). An empty progress list shows the marks complete.
QImage painted(const QList<TeleMark> &marks, double position, const QList<double> &progress, QSize size = {1920, 1080})
{
    // The ground is opaque, so premultiplying changes nothing and pixelColor() returns the channel
    // values as painted.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(kGround);
    QPainter painter(&picture);
    paintTelestration(marks, painter, QRectF(QPointF(), QSizeF(size)), position, progress);
    return picture;
}

// "ink", "ground" or "other" (a shadow, a dimmed or blended pixel).
QString probe(const QImage &picture, QPoint at)
{
    const QColor c = picture.pixelColor(at);
    // Blue is not compared here. The tolerance admits a little antialiasing: a pixel with a tenth
    // of ground mixed in has red near 220 and green near 31, and still counts as ink.
    if (std::abs(c.red() - kInk.red()) < 12 && std::abs(c.green() - kInk.green()) < 12)
        return QStringLiteral("ink");
    if (std::abs(c.red() - 128) < 3 && std::abs(c.green() - 128) < 3 && std::abs(c.blue() - 128) < 3)
        return QStringLiteral("ground");
    return QStringLiteral("other");
}

// Ten points, 100 px apart, from x = 100 to x = 1000 on one level. Counted from zero, point 6 is
// at 700 and point 7 at 800, as the pen rows count them.
QList<QPointF> penPoints()
{
    QList<QPointF> points;
    for (int i = 0; i < 10; ++i)
        points.append(QPointF(100 + 100 * i, 540));
    return points;
}

} // namespace

// Qt Test runs the private slots as tests and pairs probes() with probes_data() by name, so
// renaming one of the two breaks the pair.
class TestTelestration : public QObject
{
    Q_OBJECT
private slots:
    void probes_data()
    {
        QTest::addColumn<QList<TeleMark>>("marks");
        QTest::addColumn<double>("position");
        QTest::addColumn<QList<double>>("progress");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("seen");
        // The tip at 750 is halfway along the 300 px, not two fifths. The shaft ends near 728, so
        // ink at 735 can come from the head alone, and (720, 550) lies 10 px off the axis to test
        // the head's breadth.
        const QList<TeleMark> arrow{drawing(TeleKind::Arrow, {{600, 540}, {900, 540}})};
        // At 0.4 the tip is at 750; the head (36.288 px) is shown, the shaft ends 21.77 px behind the tip.
        QTest::newRow("arrow 0.4: head behind the tip")
            << arrow << 0.0 << QList<double>{0.4} << QPoint(735, 540) << "ink";
        QTest::newRow("arrow 0.4: head's width") << arrow << 0.0 << QList<double>{0.4} << QPoint(720, 550) << "ink";
        QTest::newRow("arrow 0.4: nothing past the tip")
            << arrow << 0.0 << QList<double>{0.4} << QPoint(758, 540) << "ground";
        QTest::newRow("arrow 0.4: shaft") << arrow << 0.0 << QList<double>{0.4} << QPoint(650, 540) << "ink";
        QTest::newRow("arrow 0.4: shaft's shadow") << arrow << 0.0 << QList<double>{0.4} << QPoint(650, 547) << "other";
        QTest::newRow("arrow complete reaches its end") << arrow << 0.0 << QList<double>{} << QPoint(885, 540) << "ink";
        QTest::newRow("arrow complete ends there") << arrow << 0.0 << QList<double>{} << QPoint(910, 540) << "ground";
        // The two points are 1.5 px apart; an arrow this short leaves the ground untouched, even
        // at its first point.
        QTest::newRow("too short an arrow") << QList<TeleMark>{drawing(TeleKind::Arrow, {{600, 540}, {601.5, 540}})}
                                            << 0.0 << QList<double>{} << QPoint(600, 540) << "ground";

        // A mark appears from half a frame before its start: 10 - 0.5 = 9.5 shows it, 9.4 does
        // not.
        const QList<TeleMark> late{drawing(TeleKind::Line, {{600, 540}, {900, 540}}, 10)};
        QTest::newRow("start 10 at 9.4") << late << 9.4 << QList<double>{} << QPoint(750, 540) << "ground";
        QTest::newRow("start 10 at 9.5") << late << 9.5 << QList<double>{} << QPoint(750, 540) << "ink";

        const QList<TeleMark> line{drawing(TeleKind::Line, {{600, 540}, {900, 540}})};
        // The probe sits 6 px below the axis, beyond the stroke but within an end dot. Before the
        // dots appear, at 0.8, it meets a pixel that is neither ink nor ground.
        QTest::newRow("line 0.79: no end dot") << line << 0.0 << QList<double>{0.79} << QPoint(600, 546) << "other";
        QTest::newRow("line 0.8: end dots") << line << 0.0 << QList<double>{0.8} << QPoint(600, 546) << "ink";
        QTest::newRow("line 0.8: far dot") << line << 0.0 << QList<double>{0.8} << QPoint(900, 546) << "ink";

        // Progress entries belong to marks by index. Once the list holds entries, a mark without
        // one is not drawn, unlike with an empty list, where the marks are complete.
        const QList<TeleMark> three{drawing(TeleKind::Line, {{100, 100}, {400, 100}}),
                                    drawing(TeleKind::Line, {{100, 300}, {400, 300}}),
                                    drawing(TeleKind::Line, {{100, 500}, {400, 500}})};
        QTest::newRow("progress {1, 0.3}: the first")
            << three << 0.0 << QList<double>{1, 0.3} << QPoint(300, 100) << "ink";
        QTest::newRow("progress {1, 0.3}: the second part-way")
            << three << 0.0 << QList<double>{1, 0.3} << QPoint(200, 300) << "ink";
        QTest::newRow("progress {1, 0.3}: no third")
            << three << 0.0 << QList<double>{1, 0.3} << QPoint(200, 500) << "ground";

        const QList<TeleMark> pen{drawing(TeleKind::Pen, penPoints())};
        QTest::newRow("pen 0.5 through point 6") << pen << 0.0 << QList<double>{0.5} << QPoint(650, 540) << "ink";
        QTest::newRow("pen 0.5 not to point 7") << pen << 0.0 << QList<double>{0.5} << QPoint(750, 540) << "ground";
        QTest::newRow("pen 0.01 is a dot") << pen << 0.0 << QList<double>{0.01} << QPoint(100, 540) << "ink";
        QTest::newRow("pen 0.01 only a dot") << pen << 0.0 << QList<double>{0.01} << QPoint(150, 540) << "ground";

        // The radius is 100 px, from the centre to the second point. The outline is flattened to
        // 0.38 of that in height, so its lowest point is at 540 + 38 = 578 and 600 is already
        // outside.
        const QList<TeleMark> ring{drawing(TeleKind::Ring, {{960, 540}, {1060, 540}})};
        QTest::newRow("ring outline nearest the viewer") << ring << 0.0 << QList<double>{} << QPoint(960, 578) << "ink";
        QTest::newRow("ring filled faintly") << ring << 0.0 << QList<double>{} << QPoint(960, 540) << "other";
        QTest::newRow("ring is flat") << ring << 0.0 << QList<double>{} << QPoint(960, 600) << "ground";
        QTest::newRow("ring half drawn starts at the bottom")
            << ring << 0.0 << QList<double>{0.425} << QPoint(1060, 540) << "ink";
        QTest::newRow("ring half drawn, not the left")
            << ring << 0.0 << QList<double>{0.425} << QPoint(860, 540) << "other";
        QTest::newRow("ring on one point has radius 8")
            << QList<TeleMark>{drawing(TeleKind::Ring, {{960, 540}, {960, 540}})} << 0.0 << QList<double>{}
            << QPoint(966, 540) << "ink";

        // A picture 200 px high still draws 3 px lines.
        QTest::newRow("3 px at 200 lines")
            << QList<TeleMark>{drawing(TeleKind::Line, {{50, 100.5}, {300, 100.5}}, 0, QSizeF(356, 200))} << 0.0
            << QList<double>{} << QPoint(150, 101) << "ink";
    }
    void probes()
    {
        QFETCH(QList<TeleMark>, marks);
        QFETCH(double, position);
        QFETCH(QList<double>, progress);
        QFETCH(QPoint, at);
        QFETCH(QString, seen);
        // The row's tag selects the small picture, so renaming the row here or in the table makes
        // it fail. The line at y = 100.5 with 3 px covers 99 to 102, which fills pixel row 101
        // completely; 2 px would cover just half of it.
        const bool small = QTest::currentDataTag() == QByteArray("3 px at 200 lines");
        const QImage picture = painted(marks, position, progress, small ? QSize(356, 200) : QSize(1920, 1080));
        QCOMPARE(probe(picture, at), seen);
    }

    // Spotlights darken first and stack; every other drawing lies undimmed on top.
    void spotlightsStackUnderOtherDrawings()
    {
        const TeleMark spotA = drawing(TeleKind::Spot, {{400, 540}, {450, 540}});
        const TeleMark spotB = drawing(TeleKind::Spot, {{1400, 540}, {1450, 540}});
        const TeleMark line = drawing(TeleKind::Line, {{900, 100}, {1200, 100}});
        const QImage one = painted({spotA}, 0, {});
        // The line comes first in the list but must be painted after both spots. Its probe at
        // (1050, 100) is outside them, so painting in list order would darken the ink.
        const QImage two = painted({line, spotA, spotB}, 0, {});
        // 128 * (255 - 150) / 255 is 52.7, which rounds to 53; a second pass gives 53 * 105 / 255
        // = 21.8, so 22. At progress 0.5 the alpha is 75 and 128 * 180 / 255 gives 90.
        QCOMPARE(one.pixelColor(10, 10).red(), 53);                 // 150 of 255 black over grey
        QCOMPARE(two.pixelColor(10, 10).red(), 22);                 // twice
        QCOMPARE(probe(one, {400, 540}), QStringLiteral("ground")); // inside the spot
        QCOMPARE(probe(two, {400, 540}), QStringLiteral("other"));  // the other spot darkens it
        QCOMPARE(probe(two, {1050, 100}), QStringLiteral("ink"));
        QCOMPARE(painted({spotA}, 0, {0.5}).pixelColor(10, 10).red(), 90); // alpha round(75)
    }

    void followedDrawingsMove()
    {
        // Both stored points are (0, 0), so the expected positions have to come from the paths,
        // one path for each end of the arrow.
        TeleMark arrow = drawing(TeleKind::Arrow, {{0, 0}, {0, 0}});
        arrow.follow = true;
        arrow.paths = {{{0.4, 0.5}, {0.3, 0.5}, {0.2, 0.5}}, {{0.6, 0.5}, {0.7, 0.5}, {0.8, 0.5}}};
        QCOMPARE(arrow.pointsAt(0), (QList<QPointF>{{0.4, 0.5}, {0.6, 0.5}}));
        // Between frames the position is interpolated: halfway from 0.3 to 0.2 is 0.25. Past the
        // last entry, as at 9, the path holds its final point.
        QCOMPARE(arrow.pointsAt(1.5), (QList<QPointF>{{0.25, 0.5}, {0.75, 0.5}}));
        QCOMPARE(arrow.pointsAt(9), (QList<QPointF>{{0.2, 0.5}, {0.8, 0.5}}));
        TeleMark ring = drawing(TeleKind::Ring, {{0, 0}, {0, 0}});
        ring.points = {{0.5, 0.5}, {0.6, 0.5}};
        // Paths are indexed by position, not by frames since the start: position 2 gives entry 2,
        // (0.6, 0.7). Subtracting the start would pick entry 1, which has not moved.
        ring.start = 1;
        ring.follow = true;
        ring.paths = {{{0.5, 0.5}, {0.5, 0.5}, {0.6, 0.7}}};
        const QList<QPointF> moved = ring.pointsAt(2);
        QCOMPARE(moved[0], QPointF(0.6, 0.7));
        // A ring has one path, for its centre. The centre's shift of (0.1, 0.2) is added to the
        // second point: (0.6, 0.5) becomes (0.7, 0.7).
        QCOMPARE(moved[1], QPointF(0.7, 0.7)); // same size, moved with its centre
        QCOMPARE(pathPointAt({}, 3), QPointF(0, 0));
        // Drawn on the picture: the ring's outline follows to the new centre.
        const QImage at2 = painted({ring}, 2, {});
        // The radius is 0.1 * 1920 = 192 px, so the flattened outline passes about 73 px below the
        // centre at (1152, 756).
        QCOMPARE(probe(at2, {1152, int(0.7 * 1080 + 0.38 * 192)}), QStringLiteral("ink"));
        // With following off the stored points count again, although the paths are still there.
        ring.follow = false;
        QCOMPARE(ring.pointsAt(2), ring.points);
    }

    void painterLeftAsFound()
    {
        // The empty list covers the case with nothing to draw, where the picture too must stay as
        // it was. The other list makes the painter use both darkening and strokes before its state
        // is compared.
        for (const QList<TeleMark> &marks : {QList<TeleMark>{},
                                             QList<TeleMark>{drawing(TeleKind::Spot, {{400, 540}, {450, 540}}),
                                                             drawing(TeleKind::Arrow, {{0, 0}, {500, 500}})}}) {
            QImage picture(640, 360, QImage::Format_ARGB32_Premultiplied);
            picture.fill(kGround);
            QPainter painter(&picture);
            painter.setPen(QPen(Qt::green, 5));
            painter.setBrush(Qt::blue);
            paintTelestration(marks, painter, QRectF(0, 0, 640, 360), 0, {});
            QCOMPARE(painter.pen().color(), QColor(Qt::green));
            QCOMPARE(painter.brush().color(), QColor(Qt::blue));
            QVERIFY(!painter.hasClipping());
            QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
            painter.end();
            if (marks.isEmpty())
                QCOMPARE(picture.pixelColor(320, 180), kGround);
        }
    }

    // Drawings stay inside the picture rectangle.
    void clippedToThePicture()
    {
        QImage picture(800, 400, QImage::Format_ARGB32_Premultiplied);
        picture.fill(kGround);
        QPainter painter(&picture);
        // A spot of no size at the corner darkens its surroundings, so the darkening would reach x
        // = 50 if it were not held to the rectangle from x = 100 to 700.
        const QList<TeleMark> marks{drawing(TeleKind::Spot, {{0, 0}, {0, 0}})};
        paintTelestration(marks, painter, QRectF(100, 0, 600, 400), 0, {});
        painter.end();
        QCOMPARE(probe(picture, {50, 200}), QStringLiteral("ground"));
        QCOMPARE(probe(picture, {150, 200}), QStringLiteral("other"));
    }
};

QTEST_MAIN(TestTelestration)
#include "tst_telestration.moc"
