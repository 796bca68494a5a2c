// The graph editor panel and its curve view, driven by the mouse and keys:
// the lists, easing, adding and deleting keys, the axes, the speed graph,
// key and handle drags, and one undo step per edit.
#include "editor/ui/panels/grapheditor.h"
#include "editor/ui/panels/graphview.h"
#include "tests/support/projectbuilder.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Fixture for one edit session: a project with a single clip on V1, a shown panel and a spy on its
// edits. The panel works on from its own edited project after each change, so a test can make
// several edits in a row, while the project member here keeps its starting keys.
struct Shown
{
    Project project;
    int32_t clip = 0;
    std::unique_ptr<GraphEditor> panel = std::make_unique<GraphEditor>();
    // Declared after the panel, so it is destroyed before the panel it listens to.
    std::unique_ptr<QSignalSpy> edits;

    // The callback fills in the keys before the panel is given the project, so the panel's lists
    // are built from them. The length is in frames.
    explicit Shown(const std::function<void(Animation &)> &keys, int64_t length = 100)
    {
        clip = put(project, addFile(project, 400), V1, 0, length);
        keys(*project.clip(clip)->fx);
        panel->resize(900, 420);
        panel->show();
        // Runs the layout at once, so the view has its real size before any test turns frames and
        // values into pixels.
        panel->layout()->activate();
        panel->setProject(project, {clip});
        // Created last, so nothing emitted during the set-up is counted and a test can expect zero
        // edits at its start.
        edits = std::make_unique<QSignalSpy>(panel.get(), &GraphEditor::changed);
    }
    GraphView *view() const { return panel->graphView(); }
    QComboBox *list(const char *name) const { return panel->findChild<QComboBox *>(QString::fromLatin1(name)); }
    // Needs a shown parameter: shownParam() is null when no clip is set, as videoClipChosen
    // checks.
    const Param &param() const { return *panel->shownParam(); }
    // Reads the parameter from the project carried by the latest signal, not from the panel. It
    // returns a copy because that project is a temporary that dies with the expression. At least
    // one edit must have been emitted.
    Param lastParam(int id) const { return edits->last().at(0).value<Project>().clip(clip)->fx->param(id); }
    // The second argument of the signal is the name of the edit, such as "Delete keyframe".
    QString what(int i) const { return edits->at(i).at(1).toString(); }
    // Fits the view first, which changes the mapping from frames and values to pixels. Points
    // worked out earlier may then be off, so take a fresh one after each edit or change of
    // project.
    QPoint keyAt(int i)
    {
        view()->fitView(param(), *panel->shownClip());
        return view()->keyPoint(param(), param().keys.at(i)).toPoint();
    }
    // Built by hand so that the event says the left button is still held and carries the
    // modifiers. It goes straight to the view, so the target may lie far outside the widget, as it
    // does in handleDrags.
    void move(QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(to), view()->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                      mods);
        QApplication::sendEvent(view(), &e);
    }
    // Press, one move, release. The press has no modifiers; they come with the move and the
    // release, so Shift and Ctrl are tested as limits on a drag already begun.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, from);
        move(to, mods);
        QTest::mouseRelease(view(), Qt::LeftButton, mods, to);
    }
};

// The handles are left at the defaults of Keyframe; a test that needs a certain curve sets x1 to
// y2 itself.
Keyframe key(int64_t frame, double value, int ease = EaseLinear)
{
    Keyframe k;
    k.frame = frame;
    k.value = value;
    k.ease = ease;
    return k;
}

} // namespace

class TestGraphEditor : public QObject
{
    Q_OBJECT

private slots:
    // The spy stores each signal argument as a QVariant, and the tests read the Project back out
    // of it, so the type is registered before the first test runs.
    void initTestCase() { qRegisterMetaType<Project>(); }
    void propertyListAndDelete();
    void easeListNamesPresets();
    void easingSelectedAndEvery();
    void videoClipChosen();
    void ranges();
    void speedGraph();
    void keyDrags_data();
    void keyDrags();
    void handleDrags_data();
    void handleDrags();
    void positionFromTheLeftEdge();
    void addAndKeys();
    void eachEditItsOwnStep();
    void manyKeysPaintAsOnePainter_data();
    void manyKeysPaintAsOnePainter();
};

void TestGraphEditor::propertyListAndDelete()
{
    Shown s([](Animation &a) {
        a.params[PosX].keys = {key(0, 10), key(40, 30)};
        a.params[Opacity].keys = {key(20, 55)};
    });
    QComboBox *props = s.list("graphParam");
    // Just the parameters that have keys are listed, here two.
    QCOMPARE(props->count(), 2);
    QCOMPARE(props->itemText(0), QStringLiteral("Position X"));
    QCOMPARE(props->itemText(1), QStringLiteral("Opacity"));
    s.panel->selectParameter(Opacity);
    QCOMPARE(s.panel->parameter(), int(Opacity));
    QTest::mouseClick(s.view(), Qt::LeftButton, Qt::NoModifier, s.keyAt(0));
    QCOMPARE(s.panel->selectedKey(), 0);
    QCOMPARE(s.edits->size(), 0); // a click that moves nothing
    QTest::keyClick(s.view(), Qt::Key_Delete);
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.what(0), QStringLiteral("Delete keyframe"));
    const Param opacity = s.lastParam(Opacity);
    QVERIFY(opacity.keys.isEmpty());
    // Deleting the last key leaves its value as the constant value of the parameter, so the
    // opacity stays at 55 instead of jumping.
    QCOMPARE(opacity.value, 55.0);
    // Without keys, Opacity leaves the list and the panel falls back to Position X. No setProject
    // call is needed for this, as the panel shows its own edit at once.
    QCOMPARE(props->count(), 1);
    QCOMPARE(props->currentText(), QStringLiteral("Position X"));
    QCOMPARE(s.panel->parameter(), int(PosX));
}

void TestGraphEditor::easeListNamesPresets()
{
    Shown s([](Animation &a) {
        const EasePreset &ease = easePresets().at(1);
        // The key is of the Bezier kind with the handles of preset 1, so the list can show the
        // preset's name only by comparing handle values, not by the kind.
        Keyframe k = key(0, 0, EaseBezier);
        k.x1 = ease.x1;
        k.y1 = ease.y1;
        k.x2 = ease.x2;
        k.y2 = ease.y2;
        a.params[Opacity].keys = {k, key(50, 100)};
    });
    QComboBox *eases = s.list("graphEase");
    // One entry for each preset, plus the custom one at the end.
    QCOMPARE(eases->count(), easePresets().size() + 1);
    for (int i = 0; i < easePresets().size(); ++i)
        QCOMPARE(eases->itemText(i), QString::fromLatin1(easePresets().at(i).name));
    QCOMPARE(eases->itemText(eases->count() - 1), QStringLiteral("Custom (Bezier handles)"));
    QCOMPARE(eases->itemData(eases->count() - 1).toString(), QStringLiteral("custom"));
    // With no key selected there is nothing to ease, so the list is disabled until showKey selects
    // one.
    QVERIFY(!eases->isEnabled());
    s.panel->showKey(Opacity, 0, 0);
    QVERIFY(eases->isEnabled());
    QCOMPARE(eases->currentText(), QString::fromLatin1(easePresets().at(1).name));

    // A handle drag makes it custom.
    s.view()->fitView(s.param(), *s.panel->shownClip());
    // The first key has no segment before it, so its first handle is the outgoing one.
    const GraphHandle out = s.view()->handles(s.param()).at(0);
    QVERIFY(out.outgoing);
    s.drag(out.point.toPoint(), out.point.toPoint() + QPoint(30, -20));
    QCOMPARE(s.what(0), QStringLiteral("Bezier handle"));
    // Hands the emitted project back to the panel, after which the list must read the dragged
    // handles as matching no preset.
    s.panel->setProject(s.edits->last().at(0).value<Project>(), {s.clip});
    QCOMPARE(eases->currentText(), QStringLiteral("Custom (Bezier handles)"));
}

void TestGraphEditor::easingSelectedAndEvery()
{
    Shown s([](Animation &a) {
        Keyframe custom = key(0, 0, EaseBezier);
        custom.x1 = 0.2;
        custom.y1 = 0.7;
        a.params[Opacity].keys = {custom, key(30, 50), key(60, 100)};
    });
    QComboBox *eases = s.list("graphEase");
    const int easeIn = eases->findText(QStringLiteral("Ease in"));
    QVERIFY(easeIn >= 0);
    // Setting the index from code does not emit activated, so this only chooses the preset and
    // makes no edit. The two ways of applying it follow.
    eases->setCurrentIndex(easeIn);
    s.panel->applyEase(false); // no key selected
    QCOMPARE(s.edits->size(), 0);

    s.panel->findChild<QPushButton *>(QStringLiteral("graphEveryKey"))->click();
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.what(0), QStringLiteral("Easing"));
    const Param p = s.lastParam(Opacity);
    for (const Keyframe &k : p.keys)
        QCOMPARE(k.ease, int(EaseIn));
    // Only the kind changes over custom handles.
    QCOMPARE(p.keys.at(0).x1, 0.2);
    QCOMPARE(p.keys.at(0).y1, 0.7);

    // The chosen preset on the selected key only, through the list.
    s.panel->showKey(Opacity, 1, 0);
    const int out = eases->findText(QStringLiteral("Ease out"));
    eases->setCurrentIndex(out);
    // activated is emitted by hand to stand for the user's choice, since setCurrentIndex alone
    // does not send it.
    emit eases->activated(out);
    QCOMPARE(s.edits->size(), 2);
    const Param q = s.lastParam(Opacity);
    // The neighbours keep the Ease in of the step before, which shows that this edit built on the
    // previous one and touched key 1 alone.
    QCOMPARE(q.keys.at(0).ease, int(EaseIn));
    QCOMPARE(q.keys.at(1).ease, int(EaseOut));
    QCOMPARE(q.keys.at(2).ease, int(EaseIn));

    // The loop list.
    QComboBox *loop = s.list("graphLoop");
    // The row is passed with the signal: row 2 stands for ping-pong.
    emit loop->activated(2);
    QCOMPARE(s.what(2), QStringLiteral("Loop"));
    QCOMPARE(s.lastParam(Opacity).loop, int(LoopPingPong));
}

// Which clip the panel takes from a selection: the picture clip wins even when the sound clip
// comes first, a sound clip is taken when it is alone, and an empty selection gives clip 0 and no
// parameter.
void TestGraphEditor::videoClipChosen()
{
    Project p;
    const int32_t media = addFile(p, 400);
    const int32_t sound = put(p, media, A1, 0, 100);
    const int32_t picture = put(p, media, V1, 0, 100);
    p.clip(picture)->fx->params[Scale].keys = {key(0, 50)};
    GraphEditor panel;
    panel.setProject(p, {sound, picture});
    QCOMPARE(panel.clip(), picture);
    panel.setProject(p, {sound});
    QCOMPARE(panel.clip(), sound);
    panel.setProject(p, {});
    QCOMPARE(panel.clip(), 0);
    QVERIFY(!panel.shownParam());
}

// The fitted ranges. In time, a clip of 100 frames covers 0 to 99, and 4% of 99 is 3.96 on either
// side: -3.96 to 102.96. In value, both keys are 10, so the range has no height of its own; it is
// opened to 9 to 11, and 12% of 2 is 0.24 on either side: 8.76 to 11.24.
void TestGraphEditor::ranges()
{
    Shown s([](Animation &a) { a.params[Opacity].keys = {key(0, 10), key(50, 10)}; });
    s.view()->fitView(s.param(), *s.panel->shownClip());
    QVERIFY(qFuzzyCompare(s.view()->tMin(), -3.96));
    QVERIFY(qFuzzyCompare(s.view()->tMax(), 102.96));
    QVERIFY(qFuzzyCompare(s.view()->vMin(), 8.76));
    QVERIFY(qFuzzyCompare(s.view()->vMax(), 11.24));
}

// The speed graph plots change per second and is for reading: a key can be selected there, but
// neither it nor a handle can be dragged.
void TestGraphEditor::speedGraph()
{
    Shown s([](Animation &a) { a.params[Opacity].keys = {key(0, 0), key(50, 100)}; });
    s.panel->setView(1);
    QCOMPARE(s.panel->graphKind(), 1);
    // From 0 to 100 in 50 frames is 2 a frame, which at 25 frames a second makes 50. A linear
    // segment has the same speed throughout, so frames 25 and 10 agree.
    QVERIFY(qFuzzyCompare(s.view()->plotValue(s.param(), 25), 50.0));
    QVERIFY(qFuzzyCompare(s.view()->plotValue(s.param(), 10), 50.0));
    const QPoint k = s.keyAt(1);
    QTest::mousePress(s.view(), Qt::LeftButton, Qt::NoModifier, k);
    QCOMPARE(s.panel->selectedKey(), 1);
    QVERIFY(!s.view()->dragging());
    QVERIFY(s.view()->handles(s.param()).isEmpty());
    // A move well past a click's jitter, to show that the press on the key started no drag.
    s.move(k + QPoint(60, 40));
    QTest::mouseRelease(s.view(), Qt::LeftButton, Qt::NoModifier, k + QPoint(60, 40));
    QCOMPARE(s.edits->size(), 0);
    s.view()->grab(); // paints the speed graph
}

void TestGraphEditor::keyDrags_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("mods");
    QTest::addColumn<bool>("frameMoves");
    QTest::addColumn<bool>("valueMoves");
    QTest::addColumn<qint64>("frame");
    // Shift drops the 300 pixels sideways, so the frame stays 20 while the value changes.
    QTest::newRow("shift: value only") << 300 << -60 << int(Qt::ShiftModifier) << false << true << qint64(20);
    // The view is at most 900 pixels wide for about 107 frames, so 600 pixels is over 70 frames,
    // far past the next key at 40. The frame is held at 39, so two keys never share a frame or
    // change order.
    QTest::newRow("ctrl right: stops before the next")
        << 600 << -60 << int(Qt::ControlModifier) << true << false << qint64(39);
    // The same limit on the other side: the key before sits at 0, so the frame stops at 1.
    QTest::newRow("ctrl left: stops after the one before")
        << -600 << 0 << int(Qt::ControlModifier) << true << false << qint64(1);
    // Each modifier locks one direction, so both together lock the key in place and no edit is
    // emitted.
    QTest::newRow("both: stays") << 200 << 50 << int(Qt::ShiftModifier | Qt::ControlModifier) << false << false
                                 << qint64(20);
}

void TestGraphEditor::keyDrags()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, mods);
    QFETCH(bool, frameMoves);
    QFETCH(bool, valueMoves);
    Shown s([](Animation &a) { a.params[Opacity].keys = {key(0, 0), key(20, 50), key(40, 100)}; });
    const QPoint from = s.keyAt(1);
    s.drag(from, from + QPoint(dx, dy), Qt::KeyboardModifiers(mods));
    if (!frameMoves && !valueMoves) {
        QCOMPARE(s.edits->size(), 0);
        return;
    }
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.what(0), QStringLiteral("Move keyframe"));
    // Still found at index 1, as a drag cannot carry a key past its neighbours.
    const Keyframe moved = s.lastParam(Opacity).keys.at(1);
    QTEST(qint64(moved.frame), "frame");
    QCOMPARE(moved.value != 50.0, valueMoves);
    // Opacity stays within 0 to 100 however far the key is dragged.
    QVERIFY(moved.value >= 0 && moved.value <= 100);
}

// Handle heights are fractions of the step in value between the two keys. From 0 to 10, a drag to
// 3000 would give y1 = 300 and is held at 3; a drag to -3000 would give -300 and is held at -2.
void TestGraphEditor::handleDrags_data()
{
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("flat");
    QTest::addColumn<double>("y1");
    QTest::newRow("far above") << 3000.0 << false << 3.0;
    QTest::newRow("far below") << -3000.0 << false << -2.0;
    // Two equal values leave no step to divide by, so y1 keeps what it had. The test compares with
    // 1/3 here and does not read this row's y1.
    QTest::newRow("flat way") << 3000.0 << true << 0.0; // linear's 1/3 kept below
}

void TestGraphEditor::handleDrags()
{
    QFETCH(double, to);
    QFETCH(bool, flat);
    QFETCH(double, y1);
    Shown s([flat](Animation &a) { a.params[Rotation].keys = {key(0, 0), key(50, flat ? 0 : 10)}; });
    s.panel->showKey(Rotation, 0, 0);
    s.view()->fitView(s.param(), *s.panel->shownClip());
    const QList<GraphHandle> hs = s.view()->handles(s.param());
    // Key 0 is selected and has a segment only after it, hence one handle.
    QCOMPARE(hs.size(), 1);
    const QPoint from = hs.at(0).point.toPoint();
    // Half-way in time, far in value.
    const QPoint target(int(s.view()->frameToX(25)), int(s.view()->valueToY(to)));
    s.drag(from, target);
    QCOMPARE(s.edits->size(), 1);
    const Keyframe k = s.lastParam(Rotation).keys.at(0);
    // Dragging a handle of a linear key turns it into a Bezier key.
    QCOMPARE(k.ease, int(EaseBezier));
    QVERIFY(std::abs(k.x1 - 0.5) < 0.02);
    if (flat)
        QCOMPARE(k.y1, 1.0 / 3);
    else
        QCOMPARE(k.y1, y1);
    // The far handle is not part of the drag and stays at the linear place, two thirds along.
    QCOMPARE(k.x2, 2.0 / 3);
}

// Position is stored from the centre of the picture but shown from its left or top edge, so half
// the picture size is added: a stored 0 shows as 960 and a stored 100 as 1060. Rotation has no
// offset.
void TestGraphEditor::positionFromTheLeftEdge()
{
    Shown s([](Animation &a) { a.params[PosX].keys = {key(0, 0), key(50, 100)}; });
    QCOMPARE(s.view()->displayOffset(PosX), 960.0);
    QCOMPARE(s.view()->displayOffset(PosY), 540.0);
    QCOMPARE(s.view()->displayOffset(Rotation), 0.0);
    s.view()->fitView(s.param(), *s.panel->shownClip());
    // The key is drawn where 960 lies on the axis, so valueToY takes shown values, not stored
    // ones.
    QCOMPARE(s.view()->keyPoint(s.param(), s.param().keys.at(0)).y(), s.view()->valueToY(960));
    // The fitted range follows the shown values too; fitted to the stored 0 to 100 it would start
    // near zero.
    QVERIFY(s.view()->vMin() > 900);
    s.panel->showKey(PosX, 1, 0);
    // Frame 50 at 25 frames a second is two seconds, and the hint gives the shown value.
    QCOMPARE(s.panel->findChild<QLabel *>(QStringLiteral("graphHint"))->text(),
             QStringLiteral("Keyframe at 00:00:02:00: 1060"));
    s.view()->grab();
}

void TestGraphEditor::addAndKeys()
{
    Shown s([](Animation &a) { a.params[Opacity].keys = {key(0, 0, EaseOut), key(80, 80)}; });
    s.view()->fitView(s.param(), *s.panel->shownClip());
    const QPoint at(int(s.view()->frameToX(40)), int(s.view()->valueToY(90)));
    QTest::mouseDClick(s.view(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.what(0), QStringLiteral("Add keyframe"));
    const Param p = s.lastParam(Opacity);
    QCOMPARE(p.keys.size(), 3);
    const int64_t f = p.keys.at(1).frame;
    // The click is cut to whole pixels, so the frame may be one off; the checks below use the
    // frame that was really set.
    QVERIFY(std::abs(f - 40) <= 1);
    QCOMPARE(p.keys.at(1).value, s.param().valueAt(double(f))); // the curve stays
    // The new key takes the easing of the key before it, EaseOut from frame 0, not the linear one
    // of the key at 80.
    QCOMPARE(p.keys.at(1).ease, int(EaseOut));
    // Adding where a key sits changes nothing but is still a step.
    s.panel->addKey(f, 12);
    QCOMPARE(s.edits->size(), 2);
    QCOMPARE(s.lastParam(Opacity).keys.size(), 3);

    // Backspace deletes, other keys do nothing here.
    s.panel->selectKeyframe(1);
    QTest::keyClick(s.view(), Qt::Key_Left);
    QCOMPARE(s.edits->size(), 2);
    QTest::keyClick(s.view(), Qt::Key_Backspace);
    QCOMPARE(s.edits->size(), 3);
    QCOMPARE(s.what(2), QStringLiteral("Delete keyframe"));
    QCOMPARE(s.lastParam(Opacity).keys.size(), 2);
    // After a delete no key is selected, so pressing the key again cannot remove a neighbour.
    QCOMPARE(s.panel->selectedKey(), -1);

    // A click beside every key seeks there.
    QSignalSpy seeks(s.panel.get(), &GraphEditor::seekRequested);
    // Fits again before working out the pixel. Value 5 at frame 60 is far from both remaining
    // keys, at 0 and 80, so the click selects neither and seeks instead.
    s.view()->fitView(s.param(), *s.panel->shownClip());
    QTest::mouseClick(s.view(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(s.view()->frameToX(60)), int(s.view()->valueToY(5))));
    QCOMPARE(seeks.size(), 1);
    QVERIFY(std::abs(seeks.at(0).at(0).toLongLong() - 60) <= 1);
}

void TestGraphEditor::eachEditItsOwnStep()
{
    Shown s([](Animation &a) { a.params[Opacity].keys = {key(0, 0), key(20, 50), key(40, 100)}; });
    const QPoint from = s.keyAt(1);
    s.drag(from, from + QPoint(0, -40));
    // Gives the emitted project back to the panel between the two drags, so the second starts from
    // the first one's result.
    s.panel->setProject(s.edits->last().at(0).value<Project>(), {s.clip});
    const QPoint again = s.keyAt(1);
    s.drag(again, again + QPoint(0, -40));
    QCOMPARE(s.edits->size(), 2);
    // The third argument is empty for both drags, though they move the same key in the same way,
    // and each arrives as an edit of its own.
    QCOMPARE(s.edits->at(0).at(2).toString(), QString());
    QCOMPARE(s.edits->at(1).at(2).toString(), QString());
    QVERIFY(s.lastParam(Opacity).keys.at(1).value
            > s.edits->at(0).at(0).value<Project>().clip(s.clip)->fx->param(Opacity).keys.at(1).value);

    // A drag that comes back to where it started emits nothing.
    const QPoint here = s.keyAt(1);
    QTest::mousePress(s.view(), Qt::LeftButton, Qt::NoModifier, here);
    s.move(here + QPoint(0, -50));
    // Back on the starting pixel before the release, so the key ends with the frame and value it
    // had, and the count of edits stays at 2.
    s.move(here);
    QTest::mouseRelease(s.view(), Qt::LeftButton, Qt::NoModifier, here);
    QCOMPARE(s.edits->size(), 2);
}

void TestGraphEditor::manyKeysPaintAsOnePainter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("loop");
    // The kind is 0 for the value graph and 1 for the speed graph. The selected key is one in the
    // middle, the last one, or none for -1.
    QTest::newRow("value graph, looping, handles") << 0 << 500 << int(LoopPingPong);
    QTest::newRow("value graph, held") << 0 << 999 << int(LoopNone);
    QTest::newRow("speed graph, looping") << 1 << -1 << int(LoopCycle);
}

// A wide view of many keys is drawn in strips on several threads; drawn under
// two clip rectangles it is drawn by one painter, and the pixels agree.
void TestGraphEditor::manyKeysPaintAsOnePainter()
{
    QFETCH(int, kind);
    QFETCH(int, selected);
    QFETCH(int, loop);
    Shown s(
        [loop](Animation &a) {
            // Keys every 10 frames, the last at 9990, inside the clip's 10000. The values run from
            // 0 to 78 and the easing steps through nine kinds, so neighbouring segments differ in
            // shape.
            for (int i = 0; i < 1000; ++i)
                a.params[Opacity].keys.append(key(i * 10, (i % 7) * 13.0, i % 9));
            a.params[Opacity].loop = loop;
        },
        10000);
    s.panel->resize(1682, 400);
    s.panel->layout()->activate();
    // Between the keys at 4320 and 4330, so the playhead does not fall on a key.
    s.panel->setPlayhead(4321);
    s.panel->showKey(Opacity, selected, kind);
    const QSize size = s.view()->size();
    // Guards the set-up: a narrower view would not be the wide case this test is about.
    QVERIFY(size.width() > 1000);
    QImage strips(size, QImage::Format_ARGB32_Premultiplied);
    QImage once(size, QImage::Format_ARGB32_Premultiplied);
    s.view()->render(&strips);
    const int half = size.height() / 2;
    s.view()->render(&once, QPoint(),
                     QRegion(0, 0, size.width(), half) + QRegion(0, half, size.width(), size.height()));
    QCOMPARE(strips, once);
}

QTEST_MAIN(TestGraphEditor)
#include "tst_grapheditor.moc"
