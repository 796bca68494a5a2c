// The Motion Kit tile: clicks, the curve dot and the movement preview.
#include "editor/ui/library/motionkittile.h"

#include <QSignalSpy>
#include <QTest>

using namespace editor;

class TestMotionKitTile : public QObject
{
    Q_OBJECT

private slots:
    void clicks();
    void curveDotRestsAtTheEnd();
    void previewMoveWritesTheSample();
    void paintsEveryMovement();
};

// A click is a left press and release that both fall on the tile. The right button and a release
// elsewhere must not emit clicked.
void TestMotionKitTile::clicks()
{
    KitTile tile(QStringLiteral("Rise"));
    QCOMPARE(tile.size(), QSize(104, 92));
    QCOMPARE(tile.sizeHint(), QSize(104, 92));
    QCOMPARE(tile.toolTip(), QStringLiteral("Rise"));
    tile.show();
    QSignalSpy clicked(&tile, &KitTile::clicked);
    QTest::mouseClick(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    QCOMPARE(clicked.size(), 1);
    QTest::mouseClick(&tile, Qt::RightButton, Qt::NoModifier, QPoint(50, 40));
    QTest::mousePress(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    // The tile is 104 wide, so x = 150 is outside it and the press is dropped.
    QTest::mouseRelease(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(150, 40));
    QCOMPARE(clicked.size(), 1);
}

// At phase 0.9 the dot has already reached the end of the curve and waits there until the loop
// starts again.
void TestMotionKitTile::curveDotRestsAtTheEnd()
{
    KitTile tile(QStringLiteral("A name far too long to fit under the tile"));
    tile.setShowsCurve(true);
    tile.setCurve(KitCurve{EaseLinear, 0, 0, 1, 1});
    tile.setPhase(0.9);
    const QImage picture = tile.grab().toImage();
    // The plot box spans 16..88 × 16..60: the dot sits on its top-right end.
    const QColor dot = picture.pixelColor(88 * picture.devicePixelRatio(), 16 * picture.devicePixelRatio());
    // Bounds instead of one exact colour, which leaves room for smoothed edges.
    QVERIFY2(dot.red() > 200 && dot.green() > 130 && dot.blue() < 90, qPrintable(dot.name()));
    tile.setPhase(0.0);
    const QColor start = tile.grab().toImage().pixelColor(88, 16);
    // At phase 0 the same spot must not have the dot's colour, which proves that the first match
    // was the dot and not the plot itself.
    QVERIFY(!(start.red() > 200 && start.green() > 130 && start.blue() < 90));
}

// Previewing a movement switches the tile from its curve to the sample clip and writes the
// movement's keys into that clip.
void TestMotionKitTile::previewMoveWritesTheSample()
{
    KitTile tile(QStringLiteral("Type on"));
    tile.setShowsCurve(true);
    MoveSettings s;
    s.move = QStringLiteral("type");
    tile.previewMove(s);
    QVERIFY(!tile.showsCurve());
    const Clip &c = tile.previewClip();
    QCOMPARE(c.length, 60);
    QCOMPARE(c.fx->text, QStringLiteral("Aa"));
    QCOMPARE(c.fx->param(TextReveal).keys.size(), 2);
    QCOMPARE(c.fx->param(TextReveal).keys.at(0).value, 0.0);
    QCOMPARE(c.fx->param(TextReveal).valueAt(4.5), 30.0); // two of four letters at this point
}

// Draws each movement with blur at four points of the loop, including its start and nearly its
// end, and asks only that a picture comes out.
void TestMotionKitTile::paintsEveryMovement()
{
    KitTile tile(QStringLiteral("x"));
    for (const MotionKit::Move &m : MotionKit::moves()) {
        MoveSettings s;
        s.move = QString::fromLatin1(m.id);
        s.blur = true;
        tile.previewMove(s);
        for (double phase : {0.0, 0.1, 0.5, 0.99}) {
            tile.setPhase(phase);
            QVERIFY(!tile.grab().isNull());
        }
    }
}

QTEST_MAIN(TestMotionKitTile)
#include "tst_motionkittile.moc"
