// The mask tool on a picture rectangle of half the frame: one view pixel is
// two picture pixels, and view (480, 270) is the picture's centre.
#include "editor/ui/monitors/maskeditor.h"

#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

#include <cmath>
#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

const QRectF kView(0, 0, 960, 540);

// Grey level frame × 8 in every frame: the picker reads 80 at frame 10.
TempDataDir &fixtureDir()
{
    // Made on the first call and shared by the whole run. The cases are functions without access
    // to the test object, so a member would be out of their reach.
    static TempDataDir dir;
    return dir;
}

// From view pixels to the masks' coordinates, which have their origin at the picture's centre:
// (480, 270) gives (0, 0) and (100, 100) gives (−760, −340).
QPointF toPicture(QPointF view)
{
    return view * 2 - QPointF(960, 540);
}

// A clip in the mask editor at frame 10, with mouse helpers that work in view pixels. The editor
// sends each edit out as a changed project and leaves this one as it is, so a case that builds on
// an edit passes last() back through setClip(), together with the index of the mask to select.
struct Rig
{
    Project project;
    int32_t clip = 0;
    MaskEditor editor;
    // Arguments of changed: the project, the text of the step and a key. The spies need the editor
    // built first, so they stay below it.
    QSignalSpy changes{&editor, &MaskEditor::changed};
    QSignalSpy created{&editor, &MaskEditor::maskCreated};
    QSignalSpy messages{&editor, &MaskEditor::message};

    explicit Rig(bool generated = false)
    {
        int32_t media = addFile(project, 500);
        // A generated clip has a video but no file that a colour could be read from. The file
        // added above stays in the project, unused by the clip.
        if (generated) {
            Media m;
            m.generator = QStringLiteral("title");
            m.hasVideo = true;
            media = project.addMedia(m);
        }
        clip = put(project, media, V1, 0, 50);
        // The third argument is the selected mask, −1 for none; the fourth is the frame.
        editor.setClip(project, clip, -1, 10);
    }
    // The project of the last change, given back to the editor as the window would.
    Project last() { return changes.last().at(0).value<Project>(); }
    // Empty as long as nothing has changed, so a case that expects a mask has to have made a
    // change before it uses at(0).
    QList<Mask> masks() { return changes.isEmpty() ? QList<Mask>() : last().clip(clip)->fx->masks; }
    QString lastText() { return changes.isEmpty() ? QString() : changes.last().at(1).toString(); }
    void click(QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        editor.mousePress(at, kView, Qt::LeftButton, mods);
        editor.mouseRelease(at, kView);
    }
    // Moves to the middle and then to the end before the release, so that a tool drawing along the
    // way gets points between.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        editor.mousePress(from, kView, Qt::LeftButton, mods);
        editor.mouseMove((from + to) / 2, kView);
        editor.mouseMove(to, kView);
        editor.mouseRelease(to, kView);
    }
    // Leaves a mask with corners (100, 100) and (300, 200) in the view, given back and selected.
    // Making it is already one change, so the cases that use it count from there on.
    void rectangleMask()
    {
        editor.setTool(MaskEditor::Tool::Rectangle);
        drag(QPointF(100, 100), QPointF(300, 200));
        editor.setClip(last(), clip, 0, 10);
    }
};

using Case = std::function<void(Rig &)>;

// The order counts too: the same outline begun at another corner is not equal. The tolerance takes
// up rounding from the change of coordinates.
bool samePoints(const QPolygonF &a, const QList<QPointF> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (std::hypot(a[i].x() - b[i].x(), a[i].y() - b[i].y()) > 1e-6)
            return false;
    return true;
}

} // namespace

// Needed to keep a test function in a QVariant, and so in the data table.
Q_DECLARE_METATYPE(Case)

class TstMaskEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readyShapes_data();
    void readyShapes();
    void edits_data();
    void edits();
};

void TstMaskEditor::initTestCase()
{
    VideoSpec spec;
    spec.width = 64;
    spec.height = 36;
    // Enough that frame 10, where every case stands, exists in the file.
    spec.frames = 12;
    spec.codec = QStringLiteral("ffv1");
    QString error;
    QVERIFY2(makeVideo(fixtureDir().filePath(QStringLiteral("grey.mkv")), spec, &error), qPrintable(error));
    // For the case in which the picker meets a path that is not a regular file.
    QVERIFY(::mkfifo(QFile::encodeName(fixtureDir().filePath(QStringLiteral("grey.fifo"))).constData(), 0600) == 0);
}

void TstMaskEditor::readyShapes_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("count");
    QTest::addColumn<QPointF>("first");
    QTest::addColumn<bool>("curved");
    const QRectF r(0, 0, 200, 100);
    // The shapes fill a box of 200 × 100. The rounded rectangle has five points per corner, and
    // its first lies 20 before the right edge, a fifth of the shorter side.
    QTest::newRow("rounded rectangle") << int(MaskEditor::Preset::RoundedRectangle) << 20 << QPointF(180, 0) << false;
    QTest::newRow("triangle") << int(MaskEditor::Preset::Triangle) << 3 << QPointF(100, 0) << false;
    QTest::newRow("star from the top") << int(MaskEditor::Preset::Star) << 10 << QPointF(100, 0) << false;
    QTest::newRow("hexagon from the right") << int(MaskEditor::Preset::Hexagon) << 6 << QPointF(200, 50) << false;
    // Lies at 0.275 of the box's height, the dent between the two halves. It is the only shape
    // here whose points are joined by curves.
    QTest::newRow("heart is curved") << int(MaskEditor::Preset::Heart) << 8 << QPointF(100, 27.5) << true;
    QTest::newRow("cross") << int(MaskEditor::Preset::Cross) << 12 << QPointF(66, 0) << false;
}

void TstMaskEditor::readyShapes()
{
    QFETCH(int, preset);
    QFETCH(int, count);
    QFETCH(QPointF, first);
    QFETCH(bool, curved);
    // Starts as the opposite of what is expected, so the test also fails if presetPoints() never
    // writes it.
    bool isCurved = !curved;
    const QPolygonF points = MaskEditor::presetPoints(MaskEditor::Preset(preset), QRectF(0, 0, 200, 100), &isCurved);
    QCOMPARE(points.size(), count);
    QVERIFY2(std::hypot(points[0].x() - first.x(), points[0].y() - first.y()) < 1e-6,
             qPrintable(QStringLiteral("%1 %2").arg(points[0].x()).arg(points[0].y())));
    QCOMPARE(isCurved, curved);
}

void TstMaskEditor::edits_data()
{
    QTest::addColumn<Case>("run");

    QTest::newRow("a rectangle gives four uncurved points from the top left") << Case([](Rig &r) {
        r.editor.setTool(MaskEditor::Tool::Rectangle);
        r.drag(QPointF(100, 100), QPointF(300, 200));
        QCOMPARE(r.created.size(), 1);
        QCOMPARE(r.lastText(), QStringLiteral("New mask"));
        const Mask m = r.masks().at(0);
        QVERIFY(!m.smooth);
        // Clockwise from the top left; the drag gives view pixels, the mask holds picture pixels.
        QVERIFY(
            samePoints(m.pointsAt(10),
                       {toPicture({100, 100}), toPicture({300, 100}), toPicture({300, 200}), toPicture({100, 200})}));
        // A finished shape puts the tool away, so the next press edits the new mask. The brush
        // below behaves differently.
        QCOMPARE(r.editor.tool(), MaskEditor::Tool::NoTool);
    });
    QTest::newRow("a rectangle under 4 px high makes nothing and keeps the tool") << Case([](Rig &r) {
        r.editor.setTool(MaskEditor::Tool::Rectangle);
        // 200 px wide but 3 px high: one short side is enough to refuse it.
        r.drag(QPointF(100, 100), QPointF(300, 103));
        QCOMPARE(r.changes.size(), 0);
        QCOMPARE(r.editor.tool(), MaskEditor::Tool::Rectangle);
    });
    QTest::newRow("an ellipse gives twelve curved points") << Case([](Rig &r) {
        r.editor.setTool(MaskEditor::Tool::Ellipse);
        r.drag(QPointF(100, 100), QPointF(300, 200));
        const Mask m = r.masks().at(0);
        QVERIFY(m.smooth);
        QCOMPARE(m.pointsAt(10).size(), 12);
        // The first point is the right end of the ellipse, halfway down the box.
        QCOMPARE(m.pointsAt(10).first(), toPicture({300, 150}));
    });
    QTest::newRow("a ready star gives ten points") << Case([](Rig &r) {
        r.editor.preset = MaskEditor::Preset::Star;
        r.editor.setTool(MaskEditor::Tool::Shapes);
        r.drag(QPointF(100, 100), QPointF(300, 200));
        QCOMPARE(r.masks().at(0).pointsAt(10).size(), 10);
        QCOMPARE(r.masks().at(0).pointsAt(10).first(), toPicture({200, 100}));
    });
    QTest::newRow("the pen closes within 9 px once it has three points") << Case([](Rig &r) {
        r.editor.setTool(MaskEditor::Tool::Pen);
        r.click(QPointF(100, 100));
        r.click(QPointF(200, 100));
        // At 7.8 px from the first point this is near enough to close, but two points make no
        // area, so it is added.
        r.click(QPointF(106, 105)); // two points only: a third point
        QCOMPARE(r.changes.size(), 0);
        // √(8² + 4²) ≈ 8.9 is under 9, so the click closes the outline and adds no point of its
        // own.
        r.click(QPointF(108, 104)); // 8.9 px from the first
        QCOMPARE(r.changes.size(), 1);
        const Mask m = r.masks().at(0);
        QVERIFY(m.smooth);
        QCOMPARE(m.pointsAt(10).size(), 3);
    });
    QTest::newRow("the pen 10 px away adds a point instead") << Case([](Rig &r) {
        r.editor.setTool(MaskEditor::Tool::Pen);
        r.click(QPointF(100, 100));
        r.click(QPointF(200, 100));
        r.click(QPointF(200, 200));
        // √(6² + 8²) = 10, too far to close, so this is a fourth point.
        r.click(QPointF(106, 108));
        QCOMPARE(r.changes.size(), 0);
        // Qt sends an ordinary press before a double click, and the click above plays that part.
        // The point it set is taken off again, which leaves the three meant.
        QVERIFY(r.editor.mouseDoubleClick(QPointF(106, 108), kView));
        QCOMPARE(r.masks().at(0).pointsAt(10).size(), 3); // the double click's own point goes
    });
    QTest::newRow("a brush stroke joins within 0.5 of the brush size") << Case([](Rig &r) {
        r.editor.setTool(MaskEditor::Tool::Brush);
        r.drag(QPointF(100, 100), QPointF(200, 100));
        // maskCreated carries the new mask's index. Only the selected mask can take up the next
        // stroke.
        r.editor.setClip(r.last(), r.clip, r.created.last().at(0).toInt(), 10);
        r.editor.brushSize = 40.4;
        r.drag(QPointF(100, 200), QPointF(200, 200));
        QCOMPARE(r.masks().size(), 1);
        const QPolygonF points = r.masks().at(0).pointsAt(10);
        // Strokes of one mask share a single list of points, and a NaN point marks the gap between
        // them: two strokes, one gap.
        QCOMPARE(std::count_if(points.begin(), points.end(), [](QPointF q) { return std::isnan(q.x()); }), 1);
        QCOMPARE(r.lastText(), QStringLiteral("Paint the mask"));
        r.editor.setClip(r.last(), r.clip, 0, 10);
        // 0.5 further than 40.4 and too far from the first stroke's size, so the stroke gets a
        // mask of its own.
        r.editor.brushSize = 40.9;
        r.drag(QPointF(100, 300), QPointF(200, 300));
        QCOMPARE(r.masks().size(), 2);
        r.editor.setClip(r.last(), r.clip, 1, 10);
        // The size fits the selected mask this time, but a stroke with Alt takes away from the
        // picture's mask and therefore needs its own in Subtract mode.
        r.drag(QPointF(100, 400), QPointF(200, 400), Qt::AltModifier);
        QCOMPARE(r.masks().size(), 3);
        QCOMPARE(r.masks().at(2).mode, int(MaskMode::Subtract));
        // The brush stays in hand after a stroke, unlike the tools for shapes.
        QCOMPARE(r.editor.tool(), MaskEditor::Tool::Brush);
    });
    QTest::newRow("Ctrl removes a point only above three") << Case([](Rig &r) {
        r.rectangleMask();
        // The point goes at the press, before any release, and 4 − 1 = 3 remain.
        r.editor.mousePress(QPointF(300, 100), kView, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(r.lastText(), QStringLiteral("Remove a mask point"));
        QCOMPARE(r.masks().at(0).pointsAt(10).size(), 3);
        r.editor.mouseRelease(QPointF(300, 100), kView);
        const int before = int(r.changes.size());
        r.editor.setClip(r.last(), r.clip, 0, 10);
        // With three points left nothing may be removed. Ctrl then has no effect and the same
        // press drags the corner, as one change for the whole drag.
        r.drag(QPointF(100, 100), QPointF(120, 90), Qt::ControlModifier);
        QCOMPARE(r.changes.size(), before + 1);
        QCOMPARE(r.lastText(), QStringLiteral("Change mask"));
        QCOMPARE(r.masks().at(0).pointsAt(10).size(), 3);
        QCOMPARE(r.masks().at(0).pointsAt(10).first(), toPicture({120, 90}));
    });
    QTest::newRow("Shift anywhere moves the whole mask") << Case([](Rig &r) {
        r.rectangleMask();
        // The press is well outside the mask. Every point moves by the same (10, 20) view pixels.
        r.drag(QPointF(600, 400), QPointF(610, 420), Qt::ShiftModifier);
        QCOMPARE(r.masks().at(0).pointsAt(10).first(), toPicture({110, 120}));
    });
    QTest::newRow("a double click on an edge adds a point") << Case([](Rig &r) {
        r.rectangleMask();
        QVERIFY(r.editor.mouseDoubleClick(QPointF(200, 108), kView));
        QCOMPARE(r.lastText(), QStringLiteral("Add a mask point"));
        // The point goes where the click was, 8 px under the top edge and not on it. It gets index
        // 1, between the two corners of that edge, so the outline keeps its order.
        QCOMPARE(r.masks().at(0).pointsAt(10).at(1), toPicture({200, 108}));
        // 50 px from the nearest edge: the double click is not taken.
        QVERIFY(!r.editor.mouseDoubleClick(QPointF(200, 150), kView));
    });
    QTest::newRow("Esc ends a tool and drops the pen points; with no tool it is not taken") << Case([](Rig &r) {
        r.editor.setTool(MaskEditor::Tool::Pen);
        r.click(QPointF(100, 100));
        QVERIFY(r.editor.keyPress());
        QCOMPARE(r.editor.tool(), MaskEditor::Tool::NoTool);
        // Esc is refused when there is nothing to end, so it remains free for others.
        QVERIFY(!r.editor.keyPress());
        QCOMPARE(r.changes.size(), 0);
    });
    QTest::newRow("Esc during a point drag drops it") << Case([](Rig &r) {
        r.rectangleMask();
        const int before = int(r.changes.size());
        r.editor.mousePress(QPointF(100, 100), kView, Qt::LeftButton, Qt::NoModifier);
        // A move sends no change; a mask drag is reported only at its release. Esc therefore has
        // nothing to take back, and the release after it is refused.
        r.editor.mouseMove(QPointF(150, 150), kView);
        QVERIFY(r.editor.keyPress());
        QVERIFY(!r.editor.mouseRelease(QPointF(150, 150), kView));
        QCOMPARE(r.changes.size(), before);
    });
    QTest::newRow("the picker on a generated clip says why and makes nothing") << Case([](Rig &) {
        Rig g(true);
        g.editor.setTool(MaskEditor::Tool::Picker);
        // The press is taken although nothing can be picked, and the user gets a message in place
        // of a mask.
        QVERIFY(g.editor.mousePress(QPointF(100, 100), kView, Qt::LeftButton, Qt::NoModifier));
        QCOMPARE(g.messages.size(), 1);
        QCOMPARE(g.changes.size(), 0);
    });
    QTest::newRow("the picker takes the file's colour, also by a path relative to the project") << Case([](Rig &r) {
        // The same file twice: by its full path without a media folder, then by its bare name,
        // which can be found only through setMediaFolder().
        for (const bool relative : {false, true}) {
            Media &m = r.project.media.first();
            m.path = relative ? QStringLiteral("grey.mkv") : fixtureDir().filePath(QStringLiteral("grey.mkv"));
            m.size = QSize(64, 36);
            m.fps = 25;
            r.editor.setMediaFolder(relative ? fixtureDir().path() : QString());
            // Starts again from the unchanged project, so the second round does not build on the
            // first one's mask.
            r.editor.setClip(r.project, r.clip, -1, 10);
            r.editor.setTool(MaskEditor::Tool::Picker);
            QVERIFY(r.editor.mousePress(QPointF(480, 300), kView, Qt::LeftButton, Qt::NoModifier));
            QCOMPARE(r.messages.size(), 0);
            QCOMPARE(r.lastText(), QStringLiteral("Colour mask"));
            const Mask mask = r.masks().last();
            QCOMPARE(mask.kind, int(MaskKind::Color));
            // Frame 10 has grey 10 × 8 = 80. The margin of 2 allows for rounding in the colour
            // conversion.
            QVERIFY2(std::abs(mask.color.red() - 80) <= 2, qPrintable(mask.color.name()));
            QCOMPARE(mask.softOut, 2.0);
        }
    });
    QTest::newRow("the picker never opens a FIFO") << Case([](Rig &r) {
        r.project.media.first().path = fixtureDir().filePath(QStringLiteral("grey.fifo"));
        r.editor.setClip(r.project, r.clip, -1, 10);
        r.editor.setTool(MaskEditor::Tool::Picker);
        // Opening a FIFO to read would block until a writer came, and with it this call. It must
        // return with a message.
        QVERIFY(r.editor.mousePress(QPointF(480, 300), kView, Qt::LeftButton, Qt::NoModifier));
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.changes.size(), 0);
    });
    QTest::newRow("Alt toggles a point sharp; Alt with a drag curves it") << Case([](Rig &r) {
        r.rectangleMask();
        r.click(QPointF(100, 100), Qt::AltModifier);
        QCOMPARE(r.lastText(), QStringLiteral("Sharp or round mask point"));
        // A sharp point is marked by NaN in its handle.
        QVERIFY(std::isnan(r.masks().at(0).handlesAt(10).at(0).x()));
        r.editor.setClip(r.last(), r.clip, 0, 10);
        r.drag(QPointF(300, 100), QPointF(320, 100), Qt::AltModifier);
        QCOMPARE(r.lastText(), QStringLiteral("Curve a mask point"));
        // The handle is relative to its point, in picture pixels: 20 view pixels to the right are
        // (40, 0). The point itself stays in place.
        QCOMPARE(r.masks().at(0).handlesAt(10).at(1), QPointF(40, 0));
        QCOMPARE(r.masks().at(0).pointsAt(10).at(1), toPicture({300, 100}));
    });
    QTest::newRow("a motion path key moves only along its keyed axis, and not for half a pixel") << Case([](Rig &r) {
        Param &x = r.project.clip(r.clip)->fx->params[PosX];
        // Only x is animated, with keys at frames 0 and 40; y stays a plain value without keys.
        // The path's first key is at the picture's centre, view (480, 270).
        x.setValueAt(0, 0);
        x.setAnimated(true, 0);
        x.setValueAt(40, 400);
        r.editor.setClip(r.project, r.clip, -1, 10);
        QVERIFY(r.editor.motionPathShown());
        // 0.2 view pixels are 0.4 picture pixels, which counts as a click with an unsteady hand
        // and makes no step.
        r.drag(QPointF(480, 270), QPointF(480.2, 270));
        QCOMPARE(r.changes.size(), 0);
        r.drag(QPointF(480, 270), QPointF(490, 280));
        QCOMPARE(r.lastText(), QStringLiteral("Move a point of the motion path"));
        const Animation a = r.last().clip(r.clip)->fx;
        // The drag went 10 view pixels both ways. x takes its 20 picture pixels in the key at
        // frame 0; the part along y is dropped and must neither make a key nor change the plain
        // value.
        QCOMPARE(a.param(PosX).valueAt(0), 20.0);
        QVERIFY(a.param(PosY).keys.isEmpty());
        QCOMPARE(a.param(PosY).value, 0.0);
    });
    QTest::newRow("round fade has three points") << Case([](Rig &r) {
        r.editor.setTool(MaskEditor::Tool::FadeRadial);
        r.drag(QPointF(100, 100), QPointF(200, 100));
        QCOMPARE(r.lastText(), QStringLiteral("Round fade mask"));
        QCOMPARE(r.masks().at(0).kind, int(MaskKind::RoundFade));
        // The drag gives the two ends; the third point is set halfway between them, at (150, 100).
        QCOMPARE(r.masks().at(0).pointsAt(10).at(2), toPicture({150, 100}));
    });
}

void TstMaskEditor::edits()
{
    QFETCH(Case, run);
    Rig rig;
    run(rig);
    // Holds for every case: mask edits carry an empty key, since each one is a step of its own. A
    // failed check inside a case leaves only that function, so this loop runs even then.
    for (const QList<QVariant> &change : rig.changes)
        QCOMPARE(change.at(2).toString(), QString());
}

QTEST_MAIN(TstMaskEditor)
#include "tst_maskeditor.moc"
