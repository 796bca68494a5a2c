// The transform handles on a picture rectangle of half the frame's size,
// alone and inside the window, where a drag is one undo step.
#include "tests/editor/ui/windowfixture.h"

#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/monitortools.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

// 1920 × 1080 shown at 960 × 540: one view pixel is two frame pixels.
const QRectF kView(0, 0, 960, 540);

using Prep = std::function<void(Project &, int32_t clip)>;

// Makes a project with one clip on V1 that starts at frame 0 and lasts 50 frames, and writes its
// id through the pointer, which must not be null. With a generator name the clip uses a generated
// medium instead of the 500-frame file, which stays in the project unused.
Project oneClip(int32_t *clip, const QString &generator = QString())
{
    Project p;
    int32_t media = addFile(p, 500);
    if (!generator.isEmpty()) {
        Media m;
        m.generator = generator;
        m.hasVideo = true;
        media = p.addMedia(m);
    }
    *clip = put(p, media, V1, 0, 50);
    return p;
}

// A program view with the four tools wired as the monitor wires them, on a
// clip with a 3 × 3 flex lattice whose middle point shows at view (480, 270).
struct HookRig
{
    Project project;
    int32_t clip = 0;
    // Members are built in the order they stand in: the view first, since the tools take its
    // address, and the spies last, since they connect to the tools. Reordering them would hand out
    // objects that do not exist yet.
    VideoView view;
    MaskEditor *mask = new MaskEditor(&view);
    FlexEditor *flex = new FlexEditor(&view);
    DrawingEditor *drawing = new DrawingEditor(&view);
    TransformHandles *handles = new TransformHandles(&view);
    QSignalSpy maskChanges{mask, &MaskEditor::changed};
    QSignalSpy flexChanges{flex, &FlexEditor::changed};
    QSignalSpy handleChanges{handles, &TransformHandles::changed};
    QSignalSpy strokes{drawing, &DrawingEditor::strokeDrawn};

    HookRig()
    {
        project = oneClip(&clip);
        // The lattice box is centred on 0, so its middle point falls on the frame's centre (960,
        // 540), which is (480, 270) in the view. Counted row by row from 0, that is point 4 of the
        // nine.
        FlexWarp &w = project.clip(clip)->fx->flex;
        w.on = true;
        w.cols = w.rows = 3;
        w.box = QRectF(-900, -500, 1800, 1000);
        // The view passes its mouse, key and paint events on through these pointers; hookOrder()
        // tests which tool gets them first.
        view.maskEditor = mask;
        view.flexEditor = flex;
        view.drawingEditor = drawing;
        view.transformHandles = handles;
        view.resize(960, 540);
        // The frame is twice the view in both directions, and the small grey picture has the same
        // shape, so the picture fills the view without borders and view positions can be used
        // directly.
        view.setFrameSize(QSize(1920, 1080));
        QImage picture(192, 108, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        view.setPicture(picture);
        give(project);
    }
    // Hands one state of the project to the tools that edit a clip, with the playhead at frame 10,
    // inside the clip. The current mask is the last one; without masks the index comes to -1,
    // meaning none.
    void give(const Project &p)
    {
        mask->setClip(p, clip, p.clip(clip)->fx->masks.size() - 1, 10);
        flex->setClip(p, clip, 10);
        handles->setClip(p, clip, 10);
    }
    // Sends two moves, one halfway and one at the end, and releases where the second ended. Rows
    // that count changes rely on exactly this number of moves.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QTest::mouseMove(&view, (from + to) / 2);
        QTest::mouseMove(&view, to);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    }
    // One rectangle mask, current, and the mask tool back to none.
    void withMask()
    {
        mask->setTool(MaskEditor::Tool::Rectangle);
        drag(QPoint(100, 100), QPoint(300, 200));
        // The edited project travels in the signal's first argument. It is given back to the tools
        // so that they know the new mask; the rig's own project stays without it.
        give(maskChanges.last().at(0).value<Project>());
        // Clears the change made by the setup, so that the rows count from zero.
        maskChanges.clear();
    }
};

using Hooks = std::function<void(HookRig &)>;

} // namespace

// QFETCH and addColumn() carry values through QVariant, so both function types must be declared as
// metatypes, and the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Prep)
Q_DECLARE_METATYPE(Hooks)

class TstMonitorTools : public QObject
{
    Q_OBJECT
private slots:
    void handleDrags_data();
    void handleDrags();
    void noTargetNoHandles_data();
    void noTargetNoHandles();
    void windowUndo_data();
    void windowUndo();
    void hookOrder_data();
    void hookOrder();
};

// Each row is a function that gets a fresh rig. Most drags start at (480, 270), where the flex
// point, the mask tool and the handles could all take the press, so the spies tell which one did.
void TstMonitorTools::hookOrder_data()
{
    QTest::addColumn<Hooks>("run");
    QTest::newRow("an active drawing tool takes the press before flex, mask and handles") << Hooks([](HookRig &r) {
        r.drawing->setActive(true);
        r.flex->setEditing(true);
        r.mask->setTool(MaskEditor::Tool::Rectangle);
        r.drag(QPoint(480, 270), QPoint(520, 300));
        QCOMPARE(r.strokes.size(), 1);
        QVERIFY(r.flex->selectedPoints().isEmpty());
        QCOMPARE(r.flexChanges.size() + r.maskChanges.size() + r.handleChanges.size(), 0);
    });
    QTest::newRow("the flex editor takes its point before the mask tool") << Hooks([](HookRig &r) {
        r.flex->setEditing(true);
        r.mask->setTool(MaskEditor::Tool::Rectangle);
        r.drag(QPoint(480, 270), QPoint(520, 300));
        QVERIFY(r.flexChanges.size() >= 1);
        QCOMPARE(r.maskChanges.size() + r.handleChanges.size(), 0);
    });
    // The flex editor still has its lattice but is not editing, so it lets the press through. The
    // mask tool reports once for the whole drag, whereas the handles report on every move.
    QTest::newRow("the mask tool takes what an idle flex editor leaves; handles are not live") << Hooks([](HookRig &r) {
        r.mask->setTool(MaskEditor::Tool::Rectangle);
        QVERIFY(!r.view.handlesEnabled());
        r.drag(QPoint(480, 270), QPoint(520, 300));
        QCOMPARE(r.maskChanges.size(), 1);
        QCOMPARE(r.flexChanges.size() + r.handleChanges.size(), 0);
    });
    QTest::newRow("with every other tool idle the handles take the drag") << Hooks([](HookRig &r) {
        QVERIFY(r.view.handlesEnabled());
        r.drag(QPoint(480, 270), QPoint(520, 300));
        // One change comes from the move to (500, 285) and one from the move to (520, 300).
        QCOMPARE(r.handleChanges.size(), 2); // the release where the last move was adds nothing
        QCOMPARE(r.maskChanges.size() + r.flexChanges.size() + r.strokes.size(), 0);
    });
    QTest::newRow("a double click is dropped while drawing, else the mask editor's") << Hooks([](HookRig &r) {
        r.withMask();
        r.drawing->setActive(true);
        // The mask's top edge runs from (100, 100) to (300, 100), so this point is 4 px below it,
        // near enough to add a point there once drawing is off.
        QTest::mouseDClick(&r.view, Qt::LeftButton, {}, QPoint(200, 104));
        QCOMPARE(r.maskChanges.size(), 0);
        r.drawing->setActive(false);
        QTest::mouseDClick(&r.view, Qt::LeftButton, {}, QPoint(200, 104));
        QCOMPARE(r.maskChanges.size(), 1);
        QCOMPARE(r.maskChanges.last().at(1).toString(), QStringLiteral("Add a mask point"));
    });
    QTest::newRow("Escape goes to drawing, flex, mask, then handles, one at a time") << Hooks([](HookRig &r) {
        r.flex->setEditing(true);
        // The point is selected before the drawing tool is switched on, since an active drawing
        // tool would take this click for itself.
        QTest::mouseClick(&r.view, Qt::LeftButton, {}, QPoint(480, 270));
        QCOMPARE(r.flex->selectedPoints(), QList<int>{4});
        r.mask->setTool(MaskEditor::Tool::Pen);
        r.drawing->setActive(true);
        QTest::keyClick(&r.view, Qt::Key_Escape);
        QVERIFY(!r.drawing->isActive());
        QCOMPARE(r.flex->selectedPoints(), QList<int>{4});
        QTest::keyClick(&r.view, Qt::Key_Escape);
        QVERIFY(r.flex->selectedPoints().isEmpty());
        QCOMPARE(r.mask->tool(), MaskEditor::Tool::Pen);
        QTest::keyClick(&r.view, Qt::Key_Escape);
        QCOMPARE(r.mask->tool(), MaskEditor::Tool::NoTool);
        // Escape has cleared the flex selection but not ended editing. It is switched off here so
        // that the next press can reach the handles.
        r.flex->setEditing(false);
        // The press alone already starts a move drag, so the Escape below has a drag to drop
        // although the mouse never moved.
        QTest::mousePress(&r.view, Qt::LeftButton, {}, QPoint(300, 200));
        QCOMPARE(r.handles->dragKind(), TransformHandles::Drag::Move);
        QSignalSpy dropped(r.handles, &TransformHandles::dragDropped);
        QTest::keyClick(&r.view, Qt::Key_Escape);
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(r.handles->dragKind(), TransformHandles::Drag::None);
    });
    QTest::newRow("the handles paint only while live, the mask editor only over a picture") << Hooks([](HookRig &r) {
        // The top-left corner square is filled dark over the grey picture.
        const auto corner = [&] { return r.view.grab().toImage().pixelColor(2, 2); };
        QCOMPARE(corner(), QColor(20, 20, 23));
        r.mask->setTool(MaskEditor::Tool::Brush);
        QCOMPARE(corner(), QColor(Qt::gray));
        r.mask->setTool(MaskEditor::Tool::NoTool);
        r.drawing->setActive(true);
        QCOMPARE(corner(), QColor(Qt::gray));
        r.drawing->setActive(false);
        // The mask editor paints its outline only over a picture.
        r.withMask();
        // This pixel lies on the mask's top edge, halfway between its corners. It must differ from
        // the grey picture while there is one, and be the plain black of the view once the picture
        // is gone.
        const auto edge = [&] { return r.view.grab().toImage().pixelColor(200, 100); };
        QVERIFY(edge() != QColor(Qt::gray));
        r.view.setPicture(QImage());
        QCOMPARE(edge(), QColor(Qt::black));
    });
}

void TstMonitorTools::hookOrder()
{
    // A failed check inside the row's function returns from that function alone, but Qt Test still
    // records the failure for the row.
    QFETCH(Hooks, run);
    HookRig rig;
    run(rig);
}

// Press and release points are in view pixels of kView, and the kind is the number of the drag
// that the press must start. The last two columns are pairs: a parameter and the value it must
// have at the playhead.
void TstMonitorTools::handleDrags_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<Prep>("prep");
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("params");
    QTest::addColumn<QList<double>>("values");

    const Prep none = [](Project &, int32_t) {};
    // The pointer goes 30 px right and 10 px up, which is 60 and -20 in frame pixels.
    QTest::newRow("move by view pixels times two")
        << QString() << none << QPointF(300, 200) << false << QPointF(330, 190) << 1 << QList<int>{PosX, PosY}
        << QList<double>{60, -20};
    // The anchor is at the centre (480, 270). The corner starts (480, 270) away from it and ends
    // (960, 540) away, twice as far, so the scale goes from 100 to 200.
    QTest::newRow("a corner scales from the anchor")
        << QString() << none << QPointF(960, 540) << false << QPointF(1440, 810) << 2 << QList<int>{Scale}
        << QList<double>{200};
    // The turning handle stands 26 px above the picture, 296 px from the centre. On a clip already
    // turned by 90 it is therefore found at (480 + 296, 270), and dragging it to 296 px below the
    // centre adds another 90.
    QTest::newRow("a clockwise quarter turn adds 90")
        << QString() << Prep([](Project &p, int32_t c) { p.clip(c)->fx->params[Rotation].value = 90; })
        << QPointF(776, 270) << false << QPointF(480, 566) << 3 << QList<int>{Rotation} << QList<double>{180};
    // From straight up to a point just left of straight down is about 181.3 degrees clockwise. The
    // result is the same direction the short way round, about -178.7.
    QTest::newRow("a turn past the half takes the short way")
        << QString() << none << QPointF(480, -26) << false << QPointF(470, 700) << 3 << QList<int>{Rotation}
        << QList<double>{-180 + std::atan2(10.0, 430.0) * 180 / M_PI};
    // The pointer at 900 of 960 asks for 93.75 percent, but with 20 cropped on the right at most
    // 95 - 20 = 75 is allowed. The right crop itself must not give way.
    QTest::newRow("crop left stops at 95 minus the right")
        << QString() << Prep([](Project &p, int32_t c) { p.clip(c)->fx->params[CropRight].value = 20; })
        << QPointF(0, 270) << false << QPointF(900, 270) << 4 << QList<int>{CropLeft, CropRight}
        << QList<double>{75, 20};
    QTest::newRow("crop bottom from the pointer")
        << QString() << none << QPointF(480, 540) << false << QPointF(480, 405) << 7 << QList<int>{CropBottom}
        << QList<double>{25};
    // The corner moves by (10, 20) view pixels, so its pin moves by (20, 40). Scale is listed too,
    // to show that with Ctrl held the corner does not scale.
    QTest::newRow("ctrl on a corner pins it") << QString() << none << QPointF(960, 0) << true << QPointF(970, 20) << 8
                                              << QList<int>{Pin2X, Pin2Y, Scale} << QList<double>{20, 40, 100};
    QTest::newRow("the emitter of a particle clip")
        << QStringLiteral("particles") << none << QPointF(480, 0) << false << QPointF(720, 135) << 9
        << QList<int>{PartEmitX, PartEmitY} << QList<double>{75, 25};
    // Between 0 at frame 0 and 400 at frame 40 the position is 100 at the playhead's frame 10. Ten
    // view pixels add 20, giving 120.
    QTest::newRow("a keyed position gets a key at the playhead") << QString() << Prep([](Project &p, int32_t c) {
        p.clip(c)->fx->params[PosX].setValueAt(0, 0);
        p.clip(c)->fx->params[PosX].setAnimated(true, 0);
        p.clip(c)->fx->params[PosX].setValueAt(40, 400);
    }) << QPointF(300, 200) << false << QPointF(310, 200) << 1 << QList<int>{PosX}
                                                                 << QList<double>{120};
}

// Drives the handles without a view, passing the picture rectangle by hand. The drag goes halfway
// by a move and the rest of the way by the release, so the release has to apply its own position
// too.
void TstMonitorTools::handleDrags()
{
    QFETCH(QString, generator);
    QFETCH(Prep, prep);
    QFETCH(QPointF, press);
    QFETCH(bool, ctrl);
    QFETCH(QPointF, to);
    QFETCH(int, kind);
    QFETCH(QList<int>, params);
    QFETCH(QList<double>, values);

    int32_t id = 0;
    Project p = oneClip(&id, generator);
    prep(p, id);
    const int64_t playhead = 10;
    const bool keyed = !p.clip(id)->fx->params[PosX].keys.isEmpty();
    TransformHandles h;
    h.setClip(p, id, playhead);
    QSignalSpy changed(&h, &TransformHandles::changed);
    QVERIFY(h.mousePress(press, kView, Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier));
    QCOMPARE(int(h.dragKind()), kind);
    QVERIFY(h.mouseMove((press + to) / 2, kView));
    QVERIFY(h.mouseRelease(to, kView));
    // Once released, the handles must leave further moves to others.
    QVERIFY(!h.mouseMove(to, kView));
    QCOMPARE(changed.size(), 2);
    // Both changes of a drag carry the same key, made of the clip and the kind of drag, so they
    // can be recognised as parts of one edit.
    const QString key = QStringLiteral("handles:%1:%2").arg(id).arg(kind);
    for (const QList<QVariant> &step : changed) {
        QCOMPARE(step.at(1).toString(), TransformHandles::undoText(TransformHandles::Drag(kind)));
        QCOMPARE(step.at(2).toString(), key);
    }
    const Project last = changed.last().at(0).value<Project>();
    const Animation &a = last.clip(id)->fx;
    for (int i = 0; i < params.size(); ++i)
        QVERIFY2(std::abs(a.param(params[i]).valueAt(playhead) - values[i]) < 1e-6,
                 qPrintable(QStringLiteral("%1: %2").arg(params[i]).arg(a.param(params[i]).valueAt(playhead))));
    if (keyed) {
        QCOMPARE(a.param(PosX).keys.size(), 3);
        // The new key stands between those at 0 and 40, and neither of them was moved or replaced.
        QCOMPARE(a.param(PosX).keys.at(1).frame, playhead);
    }
}

void TstMonitorTools::noTargetNoHandles_data()
{
    QTest::addColumn<Prep>("prep");
    QTest::addColumn<QString>("generator");
    QTest::addColumn<qint64>("playhead");
    QTest::newRow("locked track") << Prep([](Project &p, int32_t) { lock(p, V1); }) << QString() << qint64(5);
    QTest::newRow("muted track") << Prep([](Project &p, int32_t) { p.track(V1)->muted = true; }) << QString()
                                 << qint64(5);
    QTest::newRow("disabled clip") << Prep([](Project &p, int32_t c) { p.clip(c)->enabled = false; }) << QString()
                                   << qint64(5);
    QTest::newRow("audio track") << Prep([](Project &p, int32_t c) { p.clip(c)->track = A1; }) << QString()
                                 << qint64(5);
    // The clip covers frames 0 to 49, so 50 is the first frame without it.
    QTest::newRow("playhead past the clip") << Prep([](Project &, int32_t) {}) << QString() << qint64(50);
    QTest::newRow("3D camera") << Prep([](Project &, int32_t) {}) << QStringLiteral("camera") << qint64(5);
}

void TstMonitorTools::noTargetNoHandles()
{
    QFETCH(Prep, prep);
    QFETCH(QString, generator);
    QFETCH(qint64, playhead);
    int32_t id = 0;
    Project p = oneClip(&id, generator);
    prep(p, id);
    TransformHandles h;
    h.setClip(p, id, playhead);
    QVERIFY(!h.isActive());
    QCOMPARE(h.hover(QPointF(300, 200), kView), 0);
    // The same point starts a move in handleDrags(), so here it is the state of the clip or
    // playhead that makes the press fail.
    QVERIFY(!h.mousePress(QPointF(300, 200), kView, Qt::LeftButton, Qt::NoModifier));
    QVERIFY(!h.keyPress());
    QImage picture(960, 540, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    // QImage shares its pixels until one copy is written to. Painting on the picture separates the
    // two, so this one stays black for the comparison.
    const QImage before = picture;
    QPainter painter(&picture);
    h.paintOver(painter, kView);
    painter.end();
    QCOMPARE(picture, before);
}

void TstMonitorTools::windowUndo_data()
{
    // Steps: 'p' press at (300,200), 'm' move 10 px right, 'w' the clock moves 2 s,
    // 'e' Escape, 'r' release, 'u' undo. Then the undo steps made and posX.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("stepsMade");
    QTest::addColumn<double>("posX");
    // Each move is 10 view pixels, so it adds 20 to posX, and three of them make 60.
    QTest::newRow("a drag is one step") << QStringLiteral("pmmmr") << 1 << 60.0;
    QTest::newRow("resting over the merge time stays one step") << QStringLiteral("pmwmwmwr") << 1 << 60.0;
    QTest::newRow("Esc leaves no step") << QStringLiteral("pmme") << 0 << 0.0;
    QTest::newRow("Esc before a move leaves the last drag") << QStringLiteral("pmrpe") << 1 << 20.0;
    // No time passes between these drags and both are of the same kind on the same clip, yet they
    // must not merge: the release ends the step.
    QTest::newRow("two quick drags are two steps") << QStringLiteral("pmrpmr") << 2 << 40.0;
    QTest::newRow("a click without a move makes no step") << QStringLiteral("prpmr") << 1 << 20.0;
    // The first drag brings posX to 20 and the second to 60, with a pause in its middle. One undo
    // must return to 20, not to the 40 where the pause was.
    QTest::newRow("the first undo takes the whole drag") << QStringLiteral("pmrpmwmru") << 1 << 20.0;
}

void TstMonitorTools::windowUndo()
{
    QFETCH(QString, steps);
    QFETCH(int, stepsMade);
    QFETCH(double, posX);

    WindowFixture f;
    int32_t id = 0;
    f.w().undoArea()->commit(oneClip(&id), QStringLiteral("Place"));
    // Counted after the clip is placed, so that the commit above is not taken for a step of the
    // drags.
    const int before = f.w().undoArea()->history().undoCount();
    f.w().panels()->timeline()->setSelection({id});
    VideoView *view = f.w().panels()->programMonitor()->view();
    view->resize(960, 540);
    view->setFrameSize(QSize(1920, 1080));
    QImage picture(192, 108, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    view->setPicture(picture);
    // The positions and the factor of two hold only for this rectangle, so it is checked before
    // any mouse event is sent.
    QCOMPARE(view->pictureRect(), kView);
    QVERIFY(view->handlesEnabled());
    QPoint at(300, 200);
    for (const QChar step : steps) {
        if (step == u'p') {
            at = QPoint(300, 200);
            QTest::mousePress(view, Qt::LeftButton, {}, at);
        } else if (step == u'm') {
            at += QPoint(10, 0);
            QTest::mouseMove(view, at);
        } else if (step == u'w') {
            // Moves the fixture's clock on by 2000 ms instead of waiting, so the pause is exact
            // and costs no time.
            f.now += 2000;
        } else if (step == u'r') {
            QTest::mouseRelease(view, Qt::LeftButton, {}, at);
        } else if (step == u'e') {
            QTest::keyClick(view, Qt::Key_Escape);
        } else if (step == u'u') {
            f.w().undoArea()->undo();
        }
    }
    QCOMPARE(f.w().undoArea()->history().undoCount() - before, stepsMade);
    QCOMPARE(f.w().undoArea()->project().clip(id)->fx->param(PosX).value, posX);
}

QTEST_MAIN(TstMonitorTools)
#include "tst_monitortools.moc"
