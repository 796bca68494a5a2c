/*
 * Drives a LayoutEditor through its own methods and through mouse events on its canvas, with a
 * small owner in place of the rest of the program. The editor reads the owner's shapes through
 * currentShapes, edits working copies that workingShape() exposes, and hands them back through
 * applyShape on save(). The tests of corners, counts and order look at the working copy and never
 * save. Layouts count from 1, list rows from 0 and key labels from 2, so layout 3 is row 2 and
 * reads "Key 4".
 */
#include "studio/ui/graphics/layouteditor.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <optional>

using VideoLayout::Frame;
using VideoLayout::Quad;

namespace {

// The owner's side: the shapes table and what Save handed over.
struct Owner
{
    VideoLayout::EditedShapes table;
    // One entry for each applyShape call, in order. No value records a null shape, which means
    // back to the built-in one. The frame is copied, so the record does not depend on how long the
    // editor's pointer lasts.
    QList<QPair<int, std::optional<Frame>>> applied;
    // Declared last, so it is destroyed first, while the table and the record its callbacks use
    // still exist.
    LayoutEditor editor;
    Owner()
    {
        editor.currentShapes = [this] { return table; };
        editor.applyShape = [this](int layout, const Frame *shape) {
            applied.append({layout, shape ? std::optional<Frame>(*shape) : std::nullopt});
            // Written back to the table, so that the list and a later save see what was stored.
            table.set(layout, shape);
        };
    }
};

// The corners come out of floating-point sums, so they are compared within 1e-9 and not for
// equality.
bool sameQuad(const Quad &a, const Quad &b)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(a.corners[i].x() - b.corners[i].x()) > 1e-9
            || std::abs(a.corners[i].y() - b.corners[i].y()) > 1e-9)
            return false;
    return true;
}

// Sends the three events directly, with a single move from start to end. The move names no button
// of its own but reports the left one as held, as Qt does during a drag.
void drag(QWidget *w, const QPointF &from, const QPointF &to, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent press(QEvent::MouseButtonPress, from, w->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(w, &press);
    QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, w->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(w, &release);
}

} // namespace

class TestLayoutEditor : public QObject
{
    Q_OBJECT
private slots:
    void openClamps_data();
    void openClamps();
    void snapping_data();
    void snapping();
    void cornersKeepRectanglesUpright();
    void dragSnapsUnlessShift();
    void sceneCountGivesDefaultPlaces();
    void chosenOnTop();
    void saveHandsOverShapes();
    void originalShapeRemovesTheOwnShape();
};

void TestLayoutEditor::openClamps_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("shown");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("negative") << -4 << 1;
    QTest::newRow("5") << 5 << 5;
    QTest::newRow("14") << 14 << 13;
    QTest::newRow("99") << 99 << 13;
}

void TestLayoutEditor::openClamps()
{
    QFETCH(int, asked);
    QFETCH(int, shown);
    Owner o;
    o.editor.openLayout(asked);
    QCOMPARE(o.editor.layout(), shown);
    QCOMPARE(o.editor.listTexts().size(), 13);
    // Layout 5 sits in row 4 and is labelled "Key 6".
    QVERIFY(o.editor.listTexts().at(shown - 1).startsWith(QStringLiteral("Key %1").arg(shown + 1)));
    QVERIFY(o.editor.listTexts().at(shown - 1).endsWith(QLatin1String("  *"))); // shown: it has a working copy
}

void TestLayoutEditor::snapping_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("snap");
    QTest::addColumn<double>("result");
    // Rounding to hundredths would leave 0.34 as it is, so this row shows that the guide at one
    // third wins over rounding.
    QTest::newRow("near a third") << 0.34 << true << 1.0 / 3;
    QTest::newRow("rounded") << 0.3671 << true << 0.37;
    QTest::newRow("Shift") << 0.3421 << false << 0.3421;
    QTest::newRow("near the half") << 0.511 << true << 0.5;
    // 0.511 is 0.011 from the half and is caught; 0.513 is 0.013 away and is only rounded. The
    // reach lies between the two.
    QTest::newRow("just outside the reach") << 0.513 << true << 0.51;
    QTest::newRow("edge") << 0.991 << true << 1.0;
}

void TestLayoutEditor::snapping()
{
    QFETCH(double, fraction);
    QFETCH(bool, snap);
    QFETCH(double, result);
    QCOMPARE(LayoutCanvas::snapToGuides(fraction, snap), result);
}

void TestLayoutEditor::cornersKeepRectanglesUpright()
{
    Owner o;
    o.editor.openLayout(1);
    Frame *shape = o.editor.workingShape();
    // A copy, since setCorner changes the working shape in place. Corner 0 is left and top, 1
    // right and top, 2 right and bottom, so 0 and 2 are opposite.
    const Quad before = shape->videos[0];
    const QPointF opposite = before.corners[0];
    // Dragged onto the opposite corner: nothing changes.
    o.editor.setCorner(0, 2, opposite + QPointF(0.01, 0.01));
    QVERIFY(sameQuad(shape->videos[0], before));
    // A real drag keeps the rectangle upright, spanned with the opposite corner.
    o.editor.setCorner(0, 2, QPointF(0.4, 0.6));
    QVERIFY(sameQuad(shape->videos[0], Quad::rect(opposite.x(), 0.4, opposite.y(), 0.6)));
    // Outside the picture the point is limited first.
    o.editor.setCorner(0, 2, QPointF(1.7, 0.6));
    QVERIFY(sameQuad(shape->videos[0], Quad::rect(opposite.x(), 1.0, opposite.y(), 0.6)));
    // Alt: the corner alone.
    o.editor.canvas()->moveCorner(0, 2, QPointF(0.8, 0.9), true);
    // Corner 1 keeps the x of 1.0 from the drag before, so the quad is no longer a rectangle.
    QCOMPARE(shape->videos[0].corners[2], QPointF(0.8, 0.9));
    QCOMPARE(shape->videos[0].corners[1], QPointF(1.0, opposite.y()));
}

void TestLayoutEditor::dragSnapsUnlessShift()
{
    Owner o;
    o.editor.resize(1100, 560);
    o.editor.show();
    // The canvas needs its real size before screenRect() is read and the mouse positions are
    // worked out from it.
    QVERIFY(QTest::qWaitForWindowExposed(&o.editor));
    o.editor.openLayout(1);
    LayoutCanvas *canvas = o.editor.canvas();
    Frame *shape = o.editor.workingShape();
    shape->videos[0] = Quad::rect(0.1, 0.3, 0.2, 0.4);
    const QRectF s = canvas->screenRect();
    // Turns fractions of the picture into canvas coordinates, the reverse of what the canvas does
    // with the mouse.
    const auto at = [&](double x, double y) { return QPointF(s.left() + s.width() * x, s.top() + s.height() * y); };
    // Moving by 0.1871: the left edge lands at 0.2871, rounded to 0.29; with Shift it stays.
    drag(canvas, at(0.2, 0.3), at(0.3871, 0.3), Qt::NoModifier);
    QCOMPARE(o.editor.canvas()->selectedVideo(), 0);
    QVERIFY(std::abs(shape->videos[0].corners[0].x() - 0.29) < 1e-9);
    // The whole video moves: its width of 0.2 is kept, so the right edge lands at 0.29 + 0.2 =
    // 0.49.
    QVERIFY(std::abs(shape->videos[0].corners[1].x() - 0.49) < 1e-9);
    shape->videos[0] = Quad::rect(0.1, 0.3, 0.2, 0.4);
    drag(canvas, at(0.2, 0.3), at(0.3871, 0.3), Qt::ShiftModifier);
    // With no snapping, a small error in the mouse position is not rounded away, hence the wider
    // tolerance.
    QVERIFY(std::abs(shape->videos[0].corners[0].x() - 0.2871) < 0.002);
    // Never out of the picture.
    shape->videos[0] = Quad::rect(0.1, 0.3, 0.2, 0.4);
    drag(canvas, at(0.2, 0.3), at(1.5, 0.3), Qt::NoModifier);
    // The drag asks for 1.3 to the right, but the right edge stops at 1.0.
    QVERIFY(std::abs(shape->videos[0].corners[1].x() - 1.0) < 1e-9);
    QVERIFY(o.editor.listTexts().at(0).endsWith(QLatin1String("  *")));
}

void TestLayoutEditor::sceneCountGivesDefaultPlaces()
{
    Owner o;
    o.editor.openLayout(1); // built in: videos 3 and 4 wait outside the picture
    o.editor.setSceneCount(4);
    Frame *shape = o.editor.workingShape();
    QCOMPARE(shape->count, 4);
    QVERIFY(sameQuad(shape->videos[2], Quad::rect(0.05, 0.45, 0.05, 0.45)));
    QVERIFY(sameQuad(shape->videos[3], Quad::rect(0.55, 0.95, 0.05, 0.45)));
    // Moves the bottom right corner of the default place, leaving 0.55 to 0.8 across and 0.05 to
    // 0.3 down. The same quad is expected back after the count has gone to 2 and up again.
    o.editor.setCorner(3, 2, QPointF(0.8, 0.3));
    o.editor.canvas()->setSelectedVideo(3);
    o.editor.setSceneCount(2);
    QCOMPARE(shape->count, 2);
    // Video 3 is no longer shown, so the selection falls back to the last one that is.
    QCOMPARE(o.editor.canvas()->selectedVideo(), 1);
    o.editor.setSceneCount(4); // lowered and raised again: the quads kept for later
    QVERIFY(sameQuad(shape->videos[2], Quad::rect(0.05, 0.45, 0.05, 0.45)));
    QVERIFY(sameQuad(shape->videos[3], Quad::rect(0.55, 0.8, 0.05, 0.3)));
    QCOMPARE(o.editor.findChild<QSpinBox *>("layoutSceneCount")->value(), 4);
}

void TestLayoutEditor::chosenOnTop()
{
    Owner o;
    o.editor.openLayout(5);
    o.editor.workingShape()->order = {0, 1, 2, 3};
    o.editor.canvas()->setSelectedVideo(0);
    o.editor.chosenOnTop();
    // The last in the order is on top. The chosen video moves to the end and the others keep their
    // order, so choosing 2 next gives 1, 3, 0, 2.
    QCOMPARE(o.editor.workingShape()->order, (std::array<int, 4>{1, 2, 3, 0}));
    o.editor.canvas()->setSelectedVideo(2);
    o.editor.chosenOnTop();
    QCOMPARE(o.editor.workingShape()->order, (std::array<int, 4>{1, 3, 0, 2}));
}

void TestLayoutEditor::saveHandsOverShapes()
{
    Owner o;
    o.editor.openLayout(3);
    // Opening a layout already makes a working copy, and save() hands over each copy, changed or
    // not.
    o.editor.save(); // shown and saved unchanged
    QCOMPARE(o.applied.size(), 1);
    QCOMPARE(o.applied.first().first, 3);
    QVERIFY(o.applied.first().second.has_value());
    QVERIFY(sameQuad(o.applied.first().second->videos[1], VideoLayout::builtinFrame(3).videos[1]));
    // The star stays after saving, because the working copy is still there.
    QCOMPARE(o.editor.listTexts().at(2), QStringLiteral("Key 4 \u00b7 own shape  *"));
    QVERIFY(!o.editor.listTexts().at(3).contains(QLatin1String("own shape")));

    o.applied.clear();
    o.editor.setEntrance(5);
    // Layout 3 keeps its working copy when another is selected, so one save hands over both.
    o.editor.selectLayout(6);
    o.editor.setSceneCount(3);
    o.editor.save(); // ascending order of the keys
    QCOMPARE(o.applied.size(), 2);
    QCOMPARE(o.applied.at(0).first, 3);
    QCOMPARE(o.applied.at(0).second->entrance, 5);
    QCOMPARE(o.applied.at(1).first, 6);
    QCOMPARE(o.applied.at(1).second->count, 3);
    QCOMPARE(o.table.shapes[6]->count, 3);
}

void TestLayoutEditor::originalShapeRemovesTheOwnShape()
{
    Owner o;
    Frame own = VideoLayout::builtinFrame(2);
    own.entrance = 4;
    // Stored before the layout is opened, because the working copy starts from the owner's shape
    // when there is one.
    o.table.set(2, &own);
    o.editor.openLayout(2);
    QCOMPARE(o.editor.workingShape()->entrance, 4);
    o.editor.originalShape();
    QCOMPARE(o.editor.workingShape()->entrance, VideoLayout::builtinFrame(2).entrance);
    // The label changes at once, though the owner's table keeps its shape until save().
    QVERIFY(!o.editor.listTexts().at(1).contains(QLatin1String("own shape")));
    o.editor.save();
    QCOMPARE(o.applied.size(), 1);
    QVERIFY(!o.applied.first().second.has_value()); // back to the original
    QVERIFY(!o.table.shapes[2].has_value());

    // "Original shape" then an edit: the edit is stored.
    o.applied.clear();
    o.editor.originalShape();
    // An edit after the reset turns the removal back into a shape to store, so save() hands over a
    // frame and not null.
    o.editor.setEntrance(6);
    o.editor.save();
    QCOMPARE(o.applied.size(), 1);
    QCOMPARE(o.applied.first().second->entrance, 6);
}

QTEST_MAIN(TestLayoutEditor)
#include "tst_layouteditor.moc"
