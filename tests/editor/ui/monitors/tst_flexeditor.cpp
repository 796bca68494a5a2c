// The flex warp editor on a picture rectangle of half the frame, with a 3 × 3
// lattice whose points show at view x 30, 480, 930 and y 20, 270, 520.
#include "editor/ui/monitors/flexeditor.h"

#include "tests/support/projectbuilder.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

// The picture is twice this size, 1920 × 1080, with its origin at the centre: view (x, y) is
// picture (2x − 960, 2y − 540). A drag of 10 view pixels therefore moves a point by 20.
const QRectF kView(0, 0, 960, 540);

// An editor with one flex-warped clip at frame 10, and spies on what it sends out. The editor
// reports each edit as a whole changed project and does not write it to this one; a case that goes
// on from an edit must hand that project back with setClip().
struct Rig
{
    Project project;
    int32_t clip = 0;
    FlexEditor editor;
    // Arguments of changed: the project, the text of the step and the drag's key. The spies take
    // the editor's address, so they have to be declared after it.
    QSignalSpy changes{&editor, &FlexEditor::changed};
    QSignalSpy dropped{&editor, &FlexEditor::dragDropped};

    Rig(double soft = 0, int side = 3, bool cage = false)
    {
        clip = put(project, addFile(project, 500), V1, 0, 50);
        FlexWarp &w = project.clip(clip)->fx->flex;
        w.on = true;
        w.cols = w.rows = side;
        w.cage = cage;
        w.soft = soft;
        // Centred on the picture's origin. With three columns the points lie at x −900, 0 and 900,
        // numbered row by row from the top left, so 4 is the centre point and 3 its left
        // neighbour.
        w.box = QRectF(-900, -500, 1800, 1000);
        editor.setEditing(true);
        editor.setClip(project, clip, 10);
    }
    // Needs at least one change, since last() on an empty spy is not allowed.
    QPolygonF points() { return changes.last().at(0).value<Project>().clip(clip)->fx->flex.pointsAt(10); }
    // Half the way is an applyDrag() and the rest comes with the release, so a drag of a point
    // gives two changes.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        editor.mousePress(from, kView, Qt::LeftButton, mods);
        editor.applyDrag((from + to) / 2, kView);
        editor.mouseRelease(to, kView);
    }
};

using Case = std::function<void(Rig &)>;

} // namespace

// Lets a test function be stored in a QVariant, as a column of the data table needs.
Q_DECLARE_METATYPE(Case)

class TstFlexEditor : public QObject
{
    Q_OBJECT
private slots:
    void falloff_data();
    void falloff();
    void edits_data();
    void edits();
};

void TstFlexEditor::falloff_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("weight");
    QTest::newRow("at the point") << 0.0 << 100.0 << 1.0;
    // With t = distance / radius the expected values follow (1 − t²)²: at t = 0.5 this is 0.75² =
    // 0.5625.
    QTest::newRow("at half the radius") << 50.0 << 100.0 << 0.5625;
    QTest::newRow("at the radius") << 100.0 << 100.0 << 0.0;
    QTest::newRow("no radius") << 5.0 << 0.0 << 0.0;
    // Distance over radius would be 0 / 0 here. The weight has to be 1, or a dragged point would
    // not move itself when there is no soft radius.
    QTest::newRow("no radius at the point") << 0.0 << 0.0 << 1.0;
}

void TstFlexEditor::falloff()
{
    QFETCH(double, distance);
    QFETCH(double, radius);
    QFETCH(double, weight);
    QCOMPARE(FlexEditor::softFalloff(distance, radius), weight);
}

void TstFlexEditor::edits_data()
{
    QTest::addColumn<Case>("run");
    QTest::newRow("a soft drag moves a neighbour at R/2 by 0.5625") << Case([](Rig &r) {
        // The radius is a setting of the clip, so this case builds its own rig. The neighbour is
        // 900 picture pixels away, half of 1800, and follows by 0.5625 × 20 = 11.25.
        Rig soft(1800);
        soft.drag(QPointF(480, 270), QPointF(490, 270));
        const QPolygonF p = soft.points();
        QCOMPARE(p[4], QPointF(20, 0));
        QCOMPARE(p[3], QPointF(-900 + 0.5625 * 20, 0));
        Q_UNUSED(r);
    });
    QTest::newRow("without a soft radius a point moves alone") << Case([](Rig &r) {
        r.drag(QPointF(480, 270), QPointF(490, 280));
        const QPolygonF p = r.points();
        QCOMPARE(p[4], QPointF(20, 20));
        QCOMPARE(p[3], QPointF(-900, 0));
        QCOMPARE(r.changes.last().at(1).toString(), QStringLiteral("Bend with Flex warp"));
    });
    QTest::newRow("every step of a drag, the last too, has its key; the next drag the next") << Case([](Rig &r) {
        r.drag(QPointF(480, 270), QPointF(490, 270));
        QCOMPARE(r.changes.size(), 2);
        // The second drag starts at (490, 270), where the editor shows the point only once it has
        // the changed project.
        r.editor.setClip(r.changes.last().at(0).value<Project>(), r.clip, 10);
        r.drag(QPointF(490, 270), QPointF(500, 270));
        QCOMPARE(r.changes.size(), 4);
        const QStringList keys = {r.changes[0].at(2).toString(), r.changes[1].at(2).toString(),
                                  r.changes[2].at(2).toString(), r.changes[3].at(2).toString()};
        QCOMPARE(keys, (QStringList{"flexDrag0", "flexDrag0", "flexDrag1", "flexDrag1"}));
    });
    // The first step has already gone out as a change when Esc comes. dragDropped names its key,
    // so that the receiver knows which step to take back. The release that follows belongs to no
    // drag any more: it is refused and sends nothing.
    QTest::newRow("Esc during a drag drops its step") << Case([](Rig &r) {
        r.editor.mousePress(QPointF(480, 270), kView, Qt::LeftButton, Qt::NoModifier);
        r.editor.applyDrag(QPointF(500, 270), kView);
        QVERIFY(r.editor.keyPress());
        QCOMPARE(r.dropped.size(), 1);
        QCOMPARE(r.dropped.last().at(0).toString(), QStringLiteral("flexDrag0"));
        QVERIFY(!r.editor.mouseRelease(QPointF(500, 270), kView));
        QCOMPARE(r.changes.size(), 1);
        QVERIFY(r.editor.selectedPoints().isEmpty());
    });
    QTest::newRow("Shift on one of several selected takes it out without a drag") << Case([](Rig &r) {
        r.editor.mousePress(QPointF(480, 270), kView, Qt::LeftButton, Qt::NoModifier);
        r.editor.mouseRelease(QPointF(480, 270), kView);
        // View (930, 270) is point 5, to the right of the centre point.
        r.editor.mousePress(QPointF(930, 270), kView, Qt::LeftButton, Qt::ShiftModifier);
        r.editor.mouseRelease(QPointF(930, 270), kView);
        QCOMPARE(r.editor.selectedPoints(), (QList<int>{4, 5}));
        r.editor.mousePress(QPointF(930, 270), kView, Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY(!r.editor.applyDrag(QPointF(940, 270), kView));
        QCOMPARE(r.editor.selectedPoints(), (QList<int>{4}));
        // With one point left selected, Shift does not take it out: the press starts an ordinary
        // drag.
        r.drag(QPointF(480, 270), QPointF(490, 270), Qt::ShiftModifier);
        QCOMPARE(r.editor.selectedPoints(), (QList<int>{4}));
        QCOMPARE(r.points()[4], QPointF(20, 0));
    });
    QTest::newRow("a box selects the points inside; with Shift it adds") << Case([](Rig &r) {
        // The drag starts away from every point, which makes it a box. It covers columns x 480 and
        // 930 and rows y 270 and 520, hence points 4, 5, 7 and 8.
        r.drag(QPointF(200, 150), QPointF(960, 540));
        QCOMPARE(r.editor.selectedPoints(), (QList<int>{4, 5, 7, 8}));
        r.drag(QPointF(0, 0), QPointF(100, 100), Qt::ShiftModifier);
        // The selection is kept in index order, not in the order of picking. Selecting alone sends
        // no change.
        QCOMPARE(r.editor.selectedPoints(), (QList<int>{0, 4, 5, 7, 8}));
        QCOMPARE(r.changes.size(), 0);
    });
    QTest::newRow("in cage mode inner points are not picked") << Case([](Rig &) {
        Rig cage(0, 4, true);
        // Inner point 5 lies at picture (-300, -166.7), view (330, 186.7).
        QCOMPARE(cage.editor.pointAt(QPointF(330, 186.7), kView), -1);
        QCOMPARE(cage.editor.pointAt(QPointF(30, 186.7), kView), 4);
        cage.drag(QPointF(0, 0), QPointF(960, 540));
        // A 4 × 4 lattice has 16 points, of which the 4 inner ones are left out even by a box
        // around everything.
        QCOMPARE(cage.editor.selectedPoints().size(), 12);
    });
    QTest::newRow("a double click puts a moved point back") << Case([](Rig &r) {
        // On a point that has not moved the double click is still taken, but makes no step.
        QVERIFY(r.editor.mouseDoubleClick(QPointF(480, 270), kView));
        QCOMPARE(r.changes.size(), 0);
        r.drag(QPointF(480, 270), QPointF(490, 270));
        r.editor.setClip(r.changes.last().at(0).value<Project>(), r.clip, 10);
        QCOMPARE(r.editor.pointOnScreen(4, kView), r.editor.pointOnView(4, kView));
        QCOMPARE(r.editor.pointOnView(4, kView), QPointF(490, 270));
        QVERIFY(r.editor.mouseDoubleClick(QPointF(490, 270), kView));
        QCOMPARE(r.changes.last().at(1).toString(), QStringLiteral("Flex warp point back"));
        // Unlike the steps of a drag, a single edit carries an empty key.
        QCOMPARE(r.changes.last().at(2).toString(), QString());
        QCOMPARE(r.points()[4], QPointF(0, 0));
        // The points are numbered 0 to 8; an index past them gives a null point.
        QCOMPARE(r.editor.pointOnView(9, kView), QPointF());
    });
}

void TstFlexEditor::edits()
{
    QFETCH(Case, run);
    // A new rig for each row, so no selection, drag key or change is carried over from one case to
    // the next.
    Rig rig;
    run(rig);
}

QTEST_MAIN(TstFlexEditor)
#include "tst_flexeditor.moc"
