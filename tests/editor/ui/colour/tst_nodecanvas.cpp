// The node canvas: box places by run and row, size hints, where a dragged
// node lands, clicks on boxes and dots, and thumbnails graded on a worker.
#include "editor/ui/colour/nodecanvas.h"

#include <QSignalSpy>
#include <QTest>

using namespace editor;

namespace {

// A chain from its parallel flags, named a, b, c...
QList<ColourNode> chain(const QList<bool> &parallel)
{
    // The name is one letter counted up from 'a', and gain rises with the index: three nodes get
    // 1, 1.2 and 1.4. Different gains keep grades of different length from looking the same.
    QList<ColourNode> nodes;
    for (int i = 0; i < parallel.size(); ++i) {
        ColourNode n;
        n.name = QString(QChar('a' + i));
        n.parallel = parallel.at(i);
        n.gain = 1 + 0.2 * i;
        nodes.append(n);
    }
    return nodes;
}

} // namespace

// QtTest runs the private slots in the order declared. A slot ending in _data fills a table, and
// the slot of the same name then runs once for each row.
class TstNodeCanvas : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void dropIndex_data();
    void dropIndex();
    void mouse_data();
    void mouse();
    void thumbnailsComeFromAWorker();
};

// Columns step by 140 (112 of box and 28 of gap) and rows by 104 (90 and 14). One run puts the
// output at 108 + 140 = 248, and the hint is 86 wider than that x: 248 + 86 = 334.
void TstNodeCanvas::geometry_data()
{
    QTest::addColumn<QList<bool>>("parallel");
    QTest::addColumn<QList<QRect>>("boxes");
    QTest::addColumn<QSize>("hint");
    QTest::addColumn<int>("outputX");
    QTest::newRow("empty") << QList<bool>{} << QList<QRect>{} << QSize(194, 132) << 108;
    QTest::newRow("one") << QList<bool>{false} << QList<QRect>{{104, 18, 112, 90}} << QSize(334, 236) << 248;
    QTest::newRow("A, B with B2") << QList<bool>{false, false, true}
                                  << QList<QRect>{{104, 18, 112, 90}, {244, 18, 112, 90}, {244, 122, 112, 90}}
                                  << QSize(474, 340) << 388;
    // Nothing stands before the first node for it to join, so its parallel flag has no effect on
    // the layout and the second node still opens a second column.
    QTest::newRow("first flagged parallel still starts a run")
        << QList<bool>{true, false} << QList<QRect>{{104, 18, 112, 90}, {244, 18, 112, 90}} << QSize(474, 236) << 388;
}

void TstNodeCanvas::geometry()
{
    QFETCH(QList<bool>, parallel);
    QFETCH(QList<QRect>, boxes);
    QFETCH(QSize, hint);
    QFETCH(int, outputX);
    NodeCanvas c;
    c.setChain(chain(parallel), QImage(), -1);
    for (int i = 0; i < boxes.size(); ++i)
        QCOMPARE(c.nodeRect(i), boxes.at(i));
    // An index one past the end and an index of -1 both give a null rectangle instead of failing.
    QCOMPARE(c.nodeRect(int(boxes.size())), QRect());
    QCOMPARE(c.nodeRect(-1), QRect());
    QCOMPARE(c.sizeHint(), hint);
    QCOMPARE(c.minimumSize(), hint);
    QCOMPARE(c.inputRect(), QRect(12, 45, 70, 36));
    QCOMPARE(c.outputRect(), QRect(outputX, 45, 70, 36));
    // An empty chain paints without thumbnails or boxes.
    c.resize(hint);
    QVERIFY(!c.grab().isNull());
}

// The wanted index counts places after the dragged node has been taken out. Dragging a past [b, c]
// gives 2, which leaves b, c, a, d.
void TstNodeCanvas::dropIndex_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Runs [a] [b, c] [d].
    QTest::newRow("onto its own column") << 250 << 1 << 1;
    QTest::newRow("parallel node leftwards: before the run") << 100 << 2 << 0;
    // The second column begins at 244, so an x of 240 falls just short of it and still counts as
    // that column.
    QTest::newRow("rightwards: after the run") << 240 << 0 << 2;
    QTest::newRow("far right clamps to the last column") << 2000 << 0 << 3;
    QTest::newRow("far left clamps to the first column") << -500 << 3 << 0;
}

void TstNodeCanvas::dropIndex()
{
    QFETCH(int, x);
    QFETCH(int, from);
    QFETCH(int, to);
    NodeCanvas c;
    c.setChain(chain({false, false, true, false}), QImage(), 0);
    QCOMPARE(c.dropIndex(x, from), to);
}

void TstNodeCanvas::mouse_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("toggled");
    QTest::addColumn<QPoint>("moved");
    // This must equal the box that geometry() expects for the second node. Its right() is 355, one
    // less than left plus width, so the dot lies at (344, 29).
    const QRect b(244, 18, 112, 90); // node 1
    const QPoint dot(b.right() - 11, b.top() + 11);
    const QPoint middle = b.center();
    QTest::newRow("click chooses") << middle << middle << 1 << -1 << QPoint(-1, -1);
    // The offset (5, 6) is about 7.8 pixels from the dot and toggles, while 9 pixels in the next
    // row does not. The two rows enclose the dot's reach.
    QTest::newRow("near the dot toggles") << dot + QPoint(5, 6) << dot + QPoint(5, 6) << -1 << 1 << QPoint(-1, -1);
    QTest::newRow("9 px from the dot chooses")
        << dot + QPoint(-9, 0) << dot + QPoint(-9, 0) << 1 << -1 << QPoint(-1, -1);
    QTest::newRow("8 px sideways is a click") << middle << middle + QPoint(8, 0) << 1 << -1 << QPoint(-1, -1);
    // A drag chooses the node as well as moving it, so this row expects both signals. The moved
    // pair is the old index, then the new one.
    QTest::newRow("drag to the first column") << middle << QPoint(120, 60) << 1 << -1 << QPoint(1, 0);
    QTest::newRow("drag within its column") << middle << middle + QPoint(40, 0) << 1 << -1 << QPoint(-1, -1);
    QTest::newRow("press on nothing") << QPoint(5, 5) << QPoint(300, 5) << -1 << -1 << QPoint(-1, -1);
}

// A value of -1 in a row means that the signal must not come at all. Otherwise it must come
// exactly once, with the given arguments.
void TstNodeCanvas::mouse()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(int, chosen);
    QFETCH(int, toggled);
    QFETCH(QPoint, moved);
    NodeCanvas c;
    c.setChain(chain({false, false, true}), QImage(), -1);
    c.resize(c.sizeHint());
    QSignalSpy chosenSpy(&c, &NodeCanvas::chosen);
    QSignalSpy toggledSpy(&c, &NodeCanvas::toggled);
    QSignalSpy movedSpy(&c, &NodeCanvas::moved);
    QTest::mousePress(&c, Qt::LeftButton, {}, press);
    // The path is cut into four steps, so an 8 pixel drag passes through 2, 4, 6 and 8.
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = press + (release - press) * step / 4;
        // The event is built by hand so that it reports no changed button but the left one as
        // held, which is what a drag looks like to the widget.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), c.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&c, &move);
    }
    QTest::mouseRelease(&c, Qt::LeftButton, {}, release);
    QCOMPARE(chosenSpy.size(), chosen < 0 ? 0 : 1);
    if (chosen >= 0)
        QCOMPARE(chosenSpy.first().first().toInt(), chosen);
    QCOMPARE(toggledSpy.size(), toggled < 0 ? 0 : 1);
    if (toggled >= 0)
        QCOMPARE(toggledSpy.first().first().toInt(), toggled);
    QCOMPARE(movedSpy.size(), moved.x() < 0 ? 0 : 1);
    if (moved.x() >= 0)
        QCOMPARE(QPoint(movedSpy.first().at(0).toInt(), movedSpy.first().at(1).toInt()), moved);
}

// Checks thumbnails against gradePreview run directly on the fitted picture. Nothing may be
// delivered before the event loop turns, so the first check for readiness must come straight after
// setChain.
void TstNodeCanvas::thumbnailsComeFromAWorker()
{
    QImage picture(320, 180, QImage::Format_RGB32);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 319, y * 255 / 179, 90));
    QList<ColourNode> nodes = chain({false, false, true});
    nodes[1].saturation = -100;
    nodes[2].exposure = 1;
    NodeCanvas c;
    c.setChain(nodes, picture, 0);
    // Height is the tighter side: 56 * 320 / 180 is 99.6, cut to 99.
    QCOMPARE(c.picture().size(), QSize(99, 56)); // fitted into 100 x 56
    QVERIFY(!c.thumbnailsReady());               // graded off this thread, delivered through the event loop
    QTRY_VERIFY(c.thumbnailsReady());
    QCOMPARE(c.thumbnails().size(), 3);
    // Thumbnail i is paired with the argument i + 1, so the three boxes are compared with 1, 2 and
    // 3.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(c.thumbnails().at(i), gradePreview(c.picture(), nodes, i + 1));
    // A null picture keeps the one held; a newer chain wins over a slower older one.
    nodes[0].gain = 0.5;
    c.setChain(chain({false}), QImage(), 0);
    // Both calls are made without a turn of the event loop between them. If the result for the
    // one-node chain were accepted, the size below would be 1 and not 3.
    c.setChain(nodes, QImage(), 0);
    QTRY_VERIFY(c.thumbnailsReady());
    QCOMPARE(c.thumbnails().size(), 3);
    QCOMPARE(c.thumbnails().at(0), gradePreview(c.picture(), nodes, 1));
    c.resize(c.sizeHint());
    QVERIFY(!c.grab().isNull());
}

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it or the link fails.
QTEST_MAIN(TstNodeCanvas)
#include "tst_nodecanvas.moc"
