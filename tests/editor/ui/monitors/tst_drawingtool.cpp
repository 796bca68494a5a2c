// The drawing tool on a picture rectangle of 960 × 540 at (0, 0).
#include "editor/ui/monitors/drawingtool.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <functional>

using namespace editor;

namespace {

// Drives the drawing tool with synthetic mouse and key calls and reads the outcome from recorded
// signals. Each data row carries its own gesture as a function, and one test body runs it on a
// fresh Rig. Reported positions are fractions of this rectangle, so x is divided by 960 and y by
// 540.
const QRectF kView(0, 0, 960, 540);

// An active tool on its own widget, with spies on its signals. The member order matters: the tool
// is a child of the view and is deleted with it, and the spies, declared last, are destroyed
// before that.
struct Rig
{
    QWidget view;
    DrawingEditor *tool = new DrawingEditor(&view);
    QSignalSpy strokes{tool, &DrawingEditor::strokeDrawn};
    QSignalSpy erases{tool, &DrawingEditor::eraseRequested};
    QSignalSpy active{tool, &DrawingEditor::activeChanged};

    Rig()
    {
        view.resize(960, 540);
        tool->setActive(true);
    }
    // The last stroke's points as a flat list of x, y and time triples. Call it only after a
    // stroke was reported, since last() needs a non-empty list.
    QJsonArray p() { return strokes.last().at(0).value<DrawStroke>().value(QStringLiteral("p")).toArray(); }
};

using Case = std::function<void(Rig &)>;

} // namespace

// Lets a Case travel through the test table's QVariant storage, which addColumn and QFETCH rely
// on.
Q_DECLARE_METATYPE(Case)

class TstDrawingTool : public QObject
{
    Q_OBJECT
private slots:
    void gestures_data();
    void gestures();
};

void TstDrawingTool::gestures_data()
{
    QTest::addColumn<Case>("run");
    QTest::newRow("a quick line replays over 0.35 s") << Case([](Rig &r) {
        r.tool->setTool(4);
        QVERIFY(r.tool->mousePress(QPointF(100, 100), kView, Qt::LeftButton));
        QVERIFY(r.tool->mouseRelease(QPointF(192, 154), kView));
        QCOMPARE(r.strokes.size(), 1);
        const QJsonArray p = r.p();
        // Two points of three numbers each: the end is 192 / 960 = 0.2 and 154 / 540 = 0.28519,
        // rounded to five places, at time 0.35.
        QCOMPARE(p.size(), 6);
        QCOMPARE(p[3].toDouble(), 0.2);
        QCOMPARE(p[4].toDouble(), 0.28519);
        QCOMPARE(p[5].toDouble(), 0.35);
        const DrawStroke s = r.strokes.last().at(0).value<DrawStroke>();
        QCOMPARE(s.value(QStringLiteral("tool")).toString(), QStringLiteral("line"));
        QCOMPARE(s.value(QStringLiteral("colour")).toString(), QStringLiteral("#ff4646"));
        QCOMPARE(s.value(QStringLiteral("width")).toDouble(), 8.0);
    });
    QTest::newRow("a rectangle under 3 px is not reported") << Case([](Rig &r) {
        r.tool->setTool(6);
        r.tool->mousePress(QPointF(100, 100), kView, Qt::LeftButton);
        // The drag covers only 2 px by 1 px; it is dropped, yet the tool stays active.
        r.tool->mouseRelease(QPointF(102, 101), kView);
        QCOMPARE(r.strokes.size(), 0);
        QVERIFY(r.tool->isActive());
    });
    QTest::newRow("the pen keeps points 1.5 px apart") << Case([](Rig &r) {
        r.tool->mousePress(QPointF(100, 100), kView, Qt::LeftButton);
        r.tool->mouseMove(QPointF(101, 100), kView);
        r.tool->mouseMove(QPointF(102, 100), kView);
        r.tool->mouseMove(QPointF(102.5, 100), kView);
        r.tool->mouseRelease(QPointF(110, 100), kView);
        // Distance is measured from the last kept point: 101 is 1 px from 100 and dropped, 102 is
        // 2 px away and kept, 102.5 is dropped, and the release at 110 is kept. That makes three
        // points.
        QCOMPARE(r.p().size(), 3 * 3);
    });
    QTest::newRow("a single click is a stroke of one point") << Case([](Rig &r) {
        r.tool->mousePress(QPointF(480, 270), kView, Qt::LeftButton);
        r.tool->mouseRelease(QPointF(480, 270), kView);
        // The release at the same spot adds no second point, and the time starts at 0.
        QCOMPARE(r.p(), (QJsonArray{0.5, 0.5, 0.0}));
    });
    QTest::newRow("a right click or a press off the picture is taken and does nothing") << Case([](Rig &r) {
        // True means the event was consumed, even though no stroke begins.
        QVERIFY(r.tool->mousePress(QPointF(100, 100), kView, Qt::RightButton));
        QVERIFY(r.tool->mouseRelease(QPointF(100, 100), kView));
        // y = 600 lies below the 540 px picture.
        QVERIFY(r.tool->mousePress(QPointF(100, 600), kView, Qt::LeftButton));
        QVERIFY(r.tool->mouseRelease(QPointF(100, 100), kView));
        QCOMPARE(r.strokes.size(), 0);
    });
    QTest::newRow("Esc drops a stroke and keeps the tool; a second Esc ends it") << Case([](Rig &r) {
        r.tool->mousePress(QPointF(100, 100), kView, Qt::LeftButton);
        r.tool->mouseMove(QPointF(200, 100), kView);
        QVERIFY(r.tool->keyPress());
        QVERIFY(r.tool->isActive());
        // The release that follows a dropped stroke is still consumed but reports nothing.
        QVERIFY(r.tool->mouseRelease(QPointF(200, 100), kView));
        QCOMPARE(r.strokes.size(), 0);
        QVERIFY(r.tool->keyPress());
        QVERIFY(!r.tool->isActive());
        QCOMPARE(r.active.last().at(0).toBool(), false);
        // The view is never shown, so isVisible() would be false regardless; isVisibleTo() asks
        // whether the strip itself is hidden.
        QVERIFY(!r.tool->strip()->isVisibleTo(&r.view));
        // Once inactive, the tool declines both keys and presses by returning false.
        QVERIFY(!r.tool->keyPress());
        QVERIFY(!r.tool->mousePress(QPointF(100, 100), kView, Qt::LeftButton));
    });
    QTest::newRow("the eraser asks at the press, each move and the release") << Case([](Rig &r) {
        r.tool->setTool(DrawingEditor::kEraser);
        r.tool->setSize(20);
        r.tool->mousePress(QPointF(96, 54), kView, Qt::LeftButton);
        r.tool->mouseMove(QPointF(192, 108), kView);
        // x = 2000 is beyond the right edge, so the reported position is clamped to 1, while y
        // stays 108 / 540 = 0.2.
        r.tool->mouseRelease(QPointF(2000, 108), kView);
        QCOMPARE(r.erases.size(), 3);
        QCOMPARE(r.erases[0].at(0).toPointF(), QPointF(0.1, 0.1));
        // The third argument is true for the press that opens the gesture and false at the
        // release.
        QCOMPARE(r.erases[0].at(2).toBool(), true);
        QCOMPARE(r.erases[2].at(0).toPointF(), QPointF(1, 0.2));
        QCOMPARE(r.erases[2].at(2).toBool(), false);
        // With size 20 the second argument is 15 px expressed as a fraction of the picture's 960
        // px width.
        QCOMPARE(r.erases[0].at(1).toDouble(), 15.0 / 960);
        QCOMPARE(r.strokes.size(), 0);
    });
    QTest::newRow("the strip follows the tool, colour and size") << Case([](Rig &r) {
        r.tool->setColour(DrawingEditor::palette().at(4));
        r.tool->setTool(2);
        r.tool->setSize(31.6);
        QVERIFY(r.tool->strip()->isVisibleTo(&r.view));
        const QList<QToolButton *> buttons = r.tool->strip()->findChildren<QToolButton *>();
        QVERIFY(buttons.size() >= 11);
        // A tool's number is also its button's index in the strip, so inserting a button ahead of
        // the tools would break this.
        QVERIFY(buttons.at(2)->isChecked() && !buttons.at(0)->isChecked());
        r.tool->mousePress(QPointF(100, 100), kView, Qt::LeftButton);
        r.tool->mouseRelease(QPointF(100, 100), kView);
        const DrawStroke s = r.strokes.last().at(0).value<DrawStroke>();
        QCOMPARE(s.value(QStringLiteral("colour")).toString(), QStringLiteral("#46dc6e"));
        QCOMPARE(s.value(QStringLiteral("tool")).toString(), QStringLiteral("highlighter"));
        // The fractional size reaches the stroke unrounded.
        QCOMPARE(s.value(QStringLiteral("width")).toDouble(), 31.6);
        QCOMPARE(r.tool->strip()->pos().y(), 6);
    });
}

void TstDrawingTool::gestures()
{
    QFETCH(Case, run);
    // A new Rig for each row keeps tool, colour, size and spy counts from leaking into the next. A
    // failed check inside a gesture returns only from that function, so nothing may follow the
    // call that depends on its success.
    Rig rig;
    run(rig);
}

QTEST_MAIN(TstDrawingTool)
#include "tst_drawingtool.moc"
