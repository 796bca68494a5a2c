// Paths drawn one group of contours at a time: which contours group
// together, and that every way of drawing gives the picture drawn whole.
#include "editor/graphics/titles/pathparts.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <functional>

using namespace editor;

// Checks pathParts, which divides a path into groups of contours, and the helpers that fill,
// stroke or clip group by group. One test compares only the number of groups, mostly for
// hand-placed squares. The two picture tests send one drawing callback through drawn twice, with
// parts true and then false, and ask for identical images. Before that they require the path to
// divide, since an undivided path would prove little.
class TestPathParts : public QObject
{
    Q_OBJECT
private slots:
    void groups_data();
    void groups();
    void samePicture_data();
    void samePicture();
    void clipsAsWhole_data();
    void clipsAsWhole();
};

namespace {

QPainterPath squares(const QList<double> &lefts)
{
    QPainterPath path;
    for (const double x : lefts)
        path.addRect(x, 10, 20, 20);
    return path;
}

QPainterPath words()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(90);
    font.setBold(true);
    QPainterPath path;
    path.addText(40.3, 150.6, font, QStringLiteral("Tight AVOW gaps!"));
    return path;
}

using Draw = std::function<void(QPainter &, bool parts)>;

// Both ways start from the same translucent ground, and the transform is set before draw runs, so
// a helper finds it on the painter. The callback may leave a clip behind, as each call has a
// painter of its own.
QImage drawn(const Draw &draw, bool parts, const QTransform &transform)
{
    QImage picture(1000, 300, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(20, 40, 60, 200));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(transform);
    draw(p, parts);
    return picture;
}

} // namespace

void TestPathParts::groups_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<double>("reach");
    QTest::addColumn<int>("count");
    // A count of 0 stands for a path that is not divided: a single contour, or contours that all
    // join, give an empty list and not one group.
    QTest::newRow("one contour") << squares({0}) << QTransform() << 0.0 << 0;
    QTest::newRow("far apart") << squares({0, 100, 200}) << QTransform() << 0.0 << 3;
    // The first two squares span 0 to 20 and 21 to 41. A gap of one pixel is too little to part
    // them, so with the square at 100 there are two groups.
    QTest::newRow("touching columns join") << squares({0, 21, 100}) << QTransform() << 0.0 << 2;
    // Gaps of 80 close when 50 is added on both sides of each square, since 20 + 50 lies past 100
    // - 50.
    QTest::newRow("reach joins them") << squares({0, 100, 200}) << QTransform() << 50.0 << 0;
    QTest::newRow("scaled apart") << squares({0, 30}) << QTransform::fromScale(4, 4) << 0.0 << 2;
    // Distances count after the transform: the gap of 10 shrinks to 1 here and the squares join,
    // while at scale 4 it grows to 40 and parts them.
    QTest::newRow("scaled together") << squares({0, 30}) << QTransform::fromScale(0.1, 0.1) << 0.0 << 0;
    QTransform perspective(1, 0, 0.001, 0, 1, 0, 0, 0, 1);
    QTest::newRow("perspective") << squares({0, 100}) << perspective << 0.0 << 0;
    // The gap is wide, yet a contour this far out is expected to leave the path undivided.
    QTest::newRow("far off") << squares({0, 40000}) << QTransform() << 0.0 << 0;
    QTest::newRow("empty") << QPainterPath() << QTransform() << 0.0 << 0;
}

void TestPathParts::groups()
{
    QFETCH(QPainterPath, path);
    QFETCH(QTransform, transform);
    QFETCH(double, reach);
    QFETCH(int, count);
    QCOMPARE(int(pathParts(path, transform, reach).size()), count);
}

void TestPathParts::samePicture_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QTransform>("transform");
    const QList<QPair<const char *, QTransform>> transforms = {
        {"plain", QTransform()},
        {"moved", QTransform::fromTranslate(3.37, -1.61)},
        {"turned", QTransform().translate(500, 0).rotate(7).translate(-500, 0)},
        {"scaled", QTransform::fromScale(0.7, 1.3)},
    };
    const char *kinds[] = {"fill", "translucent fill", "stroke", "outside stroke", "inside stroke"};
    // k is also the case number in the switch of samePicture, so the names and the switch must
    // keep one order.
    for (int k = 0; k < 5; ++k) {
        for (const auto &t : transforms)
            QTest::addRow("%s %s", kinds[k], t.first) << k << t.second;
    }
}

void TestPathParts::samePicture()
{
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        QSKIP("DejaVu Sans is not installed");
    QFETCH(int, kind);
    QFETCH(QTransform, transform);
    const QPainterPath path = words();
    QVERIFY(pathParts(path, QTransform(), 0).size() > 3);
    // A translucent pen shows any pixel that two parts both paint, because the second blend
    // changes it.
    const QPen pen(QColor(250, 200, 40, 180), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QRectF area = path.boundingRect().adjusted(-14, -14, 14, 14);
    const Draw draw = [&](QPainter &p, bool parts) {
        switch (kind) {
        case 0:
            parts ? fillInParts(p, path, QColor(255, 255, 255)) : p.fillPath(path, QColor(255, 255, 255));
            break;
        case 1:
            parts ? fillInParts(p, path, QColor(0, 0, 0, 110)) : p.fillPath(path, QColor(0, 0, 0, 110));
            break;
        case 2:
            parts ? strokeInParts(p, path, pen) : p.strokePath(path, pen);
            break;
        case 3:
            if (parts) {
                strokeOutsideInParts(p, path, pen, area);
            } else {
                QPainterPath outside = path;
                // With the odd-even rule and the rectangle added, a point inside a letter is
                // enclosed twice and falls out of the clip, while a point around the letters is
                // enclosed once and stays in.
                outside.setFillRule(Qt::OddEvenFill);
                outside.addRect(area);
                p.setClipPath(outside, Qt::IntersectClip);
                p.strokePath(path, pen);
            }
            break;
        default:
            if (parts) {
                // The reach of 5 + 1 is more than the 2.5 by which the stroke extends past its
                // outline, so it covers all that the stroke of a part can touch.
                clippedInParts(p, path, pen.widthF() + 1, [&](const QPainterPath &part) { p.strokePath(part, pen); });
            } else {
                p.setClipPath(path, Qt::IntersectClip);
                p.strokePath(path, pen);
            }
            break;
        }
    };
    QCOMPARE(drawn(draw, true, transform), drawn(draw, false, transform));
}

void TestPathParts::clipsAsWhole_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTransform>("transform");
    // Lone stems ("l", "I", "-", "|") are plain rectangles in these families.
    QTest::newRow("sans 160") << "DejaVu Sans" << 160 << "Agsw&Ql 8%" << QTransform();
    QTest::newRow("sans 160 moved") << "DejaVu Sans" << 160 << "Agsw&Ql 8%" << QTransform::fromTranslate(0.37, 0.61);
    QTest::newRow("sans 97 scaled") << "Liberation Sans" << 97 << "I l - ll |" << QTransform::fromScale(1.3, 0.8);
    QTest::newRow("mono 300") << "DejaVu Sans Mono" << 300 << "l-I" << QTransform::fromTranslate(-0.5, 0.25);
    QTest::newRow("serif 180") << "DejaVu Serif" << 180 << "Il | Wx" << QTransform();
    QTest::newRow("sans 60 turned") << "DejaVu Sans" << 60 << "l I - l" << QTransform().rotate(3);
    // An empty family selects squares, and size and text go unused. The shift by 0.5 moves the box
    // at 100.5 to exactly 101 and its right edge to 121, while the boxes at 10.25 and 200.75 stay
    // between whole columns.
    QTest::newRow("boxes on whole columns") << "" << 0 << "" << QTransform::fromTranslate(0.5, 0.3);
}

void TestPathParts::clipsAsWhole()
{
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(QString, text);
    QFETCH(QTransform, transform);
    QPainterPath path;
    if (family.isEmpty()) {
        path = squares({10.25, 100.5, 200.75});
    } else {
        if (!QFontDatabase::families().contains(family))
            QSKIP("the family is not installed");
        QFont font(family);
        font.setPixelSize(size);
        path.addText(20.3, 40.6 + size, font, text);
    }
    QVERIFY(pathParts(path, transform, 0).size() > 1);
    QImage picture(1000, 300, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x % 256, y % 256, (x * y) % 256, 255 - (x + y) % 128));
    }
    const Draw draw = [&](QPainter &p, bool parts) {
        if (parts) {
            // The callback ignores its part and draws the whole translucent picture, so the clip
            // alone decides what shows, and clips that overlapped would blend a pixel twice.
            clippedInParts(p, path, 0, [&](const QPainterPath &) { p.drawImage(0, 0, picture); });
        } else {
            p.setClipPath(path, Qt::IntersectClip);
            p.drawImage(0, 0, picture);
        }
    };
    QCOMPARE(drawn(draw, true, transform), drawn(draw, false, transform));
    // The inside stroke, as the layers draw it.
    const QPen pen(QColor(250, 200, 40, 180), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const Draw stroke = [&](QPainter &p, bool parts) {
        if (parts) {
            clippedInParts(p, path, pen.widthF() + 1, [&](const QPainterPath &part) { p.strokePath(part, pen); });
        } else {
            p.setClipPath(path, Qt::IntersectClip);
            p.strokePath(path, pen);
        }
    };
    QCOMPARE(drawn(stroke, true, transform), drawn(stroke, false, transform));
}

QTEST_MAIN(TestPathParts)
#include "tst_pathparts.moc"
