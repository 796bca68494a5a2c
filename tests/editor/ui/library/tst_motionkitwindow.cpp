// The Motion Kit window on hooks the test holds: the visiting order, colours
// and new layers, curves, centre/fit/anchor, nulls, labels, the frame shape,
// movements, staggering, the pages and settings, the preview tick and the
// editor's refusals; then the real editor window with its undo steps.
#include "tests/editor/ui/windowfixture.h"

#include "editor/graphics/motion/motionkitlayout.h"
#include "editor/render/placement.h"
#include "editor/ui/library/motionkittile.h"
#include "editor/ui/library/motionkitwindow.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// The end of each success message. Tests look for it with endsWith to tell a finished action from
// a refusal.
const QString kDone = QStringLiteral(" \u2714");

// Stands in for the editor: it holds the project, selection and playhead and hands them to the
// window through hooks. The hooks capture this, so a Kit must stay where it was created for as
// long as its window lives.
struct Kit
{
    // Gives each Kit a settings file of its own, so saved pages and colours do not pass from one
    // test to another.
    QTemporaryDir dir;
    Project project;
    QSet<int32_t> selection;
    qint64 playhead = 0;
    // The undo texts in the order they were committed; a refused commit adds nothing.
    QList<QString> steps;
    bool refuse = false;
    // The kind the window last asked for, or -1 while it has asked for none.
    int layerKind = -1;
    // Declared last so that it is destroyed first, while the project and the directory its hooks
    // use still exist.
    std::unique_ptr<MotionKitWindow> window;

    QString ini() const { return dir.filePath(QStringLiteral("editor.ini")); }
    // Opens the window on first use, so a test can prepare the project or the settings file
    // beforehand.
    MotionKitWindow &w()
    {
        if (!window)
            open();
        return *window;
    }
    // Also serves to reopen the window: the new one is built, and reads the settings file, before
    // the assignment destroys the old one.
    void open()
    {
        MotionKitWindow::Hooks h;
        h.project = [this] { return project; };
        // Accepting replaces the whole project and records the text. Refusing fills in the reason
        // and leaves both alone; the reason is written without a check, so the caller has to pass
        // a place for it.
        h.commit = [this](const Project &next, const QString &what, QString *why) {
            if (refuse) {
                *why = QStringLiteral("Your role (Viewer) watches and comments; it does not change the edit");
                return false;
            }
            project = next;
            steps.append(what);
            return true;
        };
        h.selection = [this] { return selection; };
        h.playhead = [this] { return playhead; };
        // Puts the layer straight into the project without recording a step, so whatever appears
        // in steps afterwards was committed by the window itself.
        h.addLayer = [this](int kind) {
            layerKind = kind;
            Media m;
            m.generator = QStringLiteral("overlay");
            m.hasVideo = true;
            const int32_t id = put(project, project.addMedia(m), V2, playhead, 50);
            project.clip(id)->fx->overlay = kind;
            return int(id);
        };
        h.select = [this](const QSet<int32_t> &ids) { selection = ids; };
        h.settingsFile = ini();
        window = std::make_unique<MotionKitWindow>(h);
        // The unique_ptr owns the window. If closing deleted it as well, it would be destroyed
        // twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // The id must exist, since the lookup is dereferenced unchecked. The reference leads into the
    // project, so tests call this again after an action instead of holding on to it.
    Clip &clip(int32_t id) { return *project.clip(id); }
    // Adds a video file clip on V1. The file lasts 100000000 microseconds, which is 100 s, so it
    // is much longer than the clips cut from it. Without a size the media has no known picture
    // size.
    int32_t picture(int64_t start = 0, int64_t length = 100, QSize size = QSize())
    {
        Media m;
        m.path = QStringLiteral("/media/take.mov");
        m.hasVideo = true;
        m.size = size;
        m.durationUs = 100000000;
        return put(project, project.addMedia(m), V1, start, length);
    }
    // Adds a generated clip of 100 frames. The kind is stored in the clip's effects; in these
    // tests 26 acts as a null, while 24 and 25 take colours.
    int32_t overlay(int kind, int32_t track = V1, int64_t start = 0)
    {
        Media m;
        m.generator = QStringLiteral("overlay");
        m.hasVideo = true;
        const int32_t id = put(project, project.addMedia(m), track, start, 100);
        project.clip(id)->fx->overlay = kind;
        return id;
    }
};

// Sets frame and value alone; the easing stays at its default, and tests that need another one set
// it themselves.
Keyframe key(int64_t frame, double value)
{
    Keyframe k;
    k.frame = frame;
    k.value = value;
    return k;
}

} // namespace

// Most tests drive a Kit and compare its project, its steps and the window's last message.
// realWindowSteps() repeats a few actions in the real editor, where undo and locking take part.
class TestMotionKitWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests and makes Project known to Qt's meta-type system.
    void initTestCase() { qRegisterMetaType<Project>(); }
    void visitingOrder();
    void nothingSelected();
    void colours();
    void newLayers();
    void curves();
    void fitAndCentre();
    void anchorKeepsThePicture();
    void nulls();
    void labels();
    void frameShapes_data();
    void frameShapes();
    void frameShapeMessages();
    void movements();
    void stagger_data();
    void stagger();
    void allAtThePlayhead();
    void refusedCommitsSayWhy();
    void pagesAndSettings();
    void restoringMoveSettings();
    void myColours();
    void labelButtons();
    void previewTick();
    void realWindowSteps();
};

// The clips are appended in the reverse of the expected order and the selection is an unordered
// set, so the order has to come from the window. Clips 3 and 7 start at frame 10 and clip 50 at
// frame 50; 999 belongs to no clip and is dropped.
void TestMotionKitWindow::visitingOrder()
{
    Kit k;
    const int32_t media = addFile(k.project, 400);
    k.project.clips.append(makeClip(50, media, V1, 50, 5));
    k.project.clips.append(makeClip(7, media, V2, 10, 5));
    k.project.clips.append(makeClip(3, media, V1, 10, 5));
    QVERIFY(k.project.clip(7) && k.project.clip(3) && k.project.clip(50));
    k.selection = {50, 7, 3, 999};
    QCOMPARE(k.w().selectedIds(k.project), (QList<int>{3, 7, 50}));
}

// Without a selection each action leaves a message that says what is missing, and none of them
// commits.
void TestMotionKitWindow::nothingSelected()
{
    Kit k;
    k.picture();
    k.w().centre();
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Select a clip on the timeline first"));
    k.w().copyCurve();
    QCOMPARE(k.w().lastMessage(),
             QStringLiteral("The selected clips have no keyframes yet: give them a movement first"));
    k.w().pasteCurve();
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Copy a curve first"));
    QVERIFY(k.steps.isEmpty());
    QCOMPARE(k.w().selectionText(), QStringLiteral("Select clips on the timeline: the kit works on them"));
}

// A file clip takes no colour. With nothing to colour, the choice is kept for the next layer and
// no step is made.
void TestMotionKitWindow::colours()
{
    Kit k;
    const int32_t video = k.picture();
    k.selection = {video};
    k.w().applyColour(QColor(10, 20, 30), QColor());
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Colour chosen for the next layer"));
    QVERIFY(k.steps.isEmpty());
    QCOMPARE(k.w().colour(), QColor(10, 20, 30));
    const int32_t shape = k.overlay(24, V2);
    // In a mixed selection the shape is coloured and the video is passed over, which still counts
    // as a success.
    k.selection = {video, shape};
    k.w().applyColour(QColor(200, 0, 0), QColor(0, 0, 200));
    QCOMPARE(k.steps, QStringList{"Motion Kit: colour"});
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Motion Kit: colour") + kDone);
    QCOMPARE(k.clip(shape).fx->overlayColor, QColor(200, 0, 0));
    QCOMPARE(k.clip(shape).fx->overlayColor2, QColor(0, 0, 200));
    QVERIFY(!k.clip(video).fx->overlayColor.isValid());
}

// The hook creates the layer, then the window gives it the remembered colour in a commit of its
// own.
void TestMotionKitWindow::newLayers()
{
    Kit k;
    k.w().applyColour(QColor(30, 167, 255), QColor());
    const int32_t g = k.w().addLayer(25);
    QVERIFY(g > 0);
    QCOMPARE(k.layerKind, 25);
    QCOMPARE(k.clip(g).fx->overlayColor, QColor(30, 167, 255));
    // No second colour was chosen, so kind 25 gets one made from the first. A factor of 260
    // divides the brightness by 2.6.
    QCOMPARE(k.clip(g).fx->overlayColor2, QColor(30, 167, 255).darker(260));
    // One step for the colour; the layer itself was added by the hook, which records none.
    QCOMPARE(k.steps, QStringList{"Motion Kit: colour"});
    QVERIFY(k.w().lastMessage().endsWith(kDone));
    const int32_t n = k.w().addLayer(26);
    QVERIFY(!k.clip(n).fx->overlayColor.isValid());
    QCOMPARE(k.steps.size(), 1); // a null takes no colour
    const int32_t s = k.w().addLayer(24);
    // Kind 24 takes one colour, so the second stays unset although one could be derived.
    QVERIFY(!k.clip(s).fx->overlayColor2.isValid());
}

// Copy, apply and paste work on keyframes that exist already; they do not create any. Clip a has
// none and clip b has three on PosX.
void TestMotionKitWindow::curves()
{
    Kit k;
    const int32_t a = k.picture();
    const int32_t b = k.picture(200);
    k.clip(b).fx->params[PosX].keys = {key(0, 0), key(10, 5), key(20, 9)};
    // A Bezier curve with x1 = 0.3 on the first key, easy to recognise later in the tile and after
    // the paste.
    Keyframe custom = key(0, 1);
    custom.ease = EaseBezier;
    custom.x1 = 0.3;
    k.clip(b).fx->params[PosX].keys[0] = custom;
    k.selection = {a};
    k.w().applyCurve(KitCurve{EaseIn, 0, 0, 1, 1});
    QCOMPARE(k.w().lastMessage(),
             QStringLiteral("The selected clips have no keyframes yet: give them a movement first"));
    k.selection = {a, b};
    // Clip a has no keys, so the curve comes from the first key of b.
    k.w().copyCurve();
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Curve copied"));
    QCOMPARE(k.w().ownCurveTile()->curve().x1, 0.3);
    // Another curve is applied between copy and paste, which shows that applying does not replace
    // the copied one.
    k.w().applyCurve(KitCurve{EaseOut, 0.1, 0.2, 0.3, 0.4});
    const QList<Keyframe> &keys = k.clip(b).fx->param(PosX).keys;
    QCOMPARE(keys.at(0).ease, int(EaseOut));
    QCOMPARE(keys.at(1).ease, int(EaseOut));
    QCOMPARE(keys.at(2).ease, int(EaseLinear)); // the last key's ease leads nowhere
    k.w().pasteCurve();
    QCOMPARE(k.clip(b).fx->param(PosX).keys.at(0).ease, int(EaseBezier));
    QCOMPARE(k.clip(b).fx->param(PosX).keys.at(1).x1, 0.3);
    // Two steps for apply and paste. Copying changes nothing in the project, and the refused apply
    // left no trace.
    QCOMPARE(k.steps, (QStringList{"Motion Kit: curve", "Motion Kit: curve"}));
}

// Covers plain values and animated ones. With keyframes, the value at the playhead must come out
// right and the rest of the movement must keep its form.
void TestMotionKitWindow::fitAndCentre()
{
    Kit k;
    const int32_t wide = k.picture(0, 100, QSize(1440, 1080));
    k.selection = {wide};
    k.w().fit(true);
    // The picture is as high as the 1920 x 1080 frame but narrower. Filling needs 1920 / 1440 =
    // 4/3, so 133.3 percent; fitting the whole picture needs 100.
    QVERIFY(qFuzzyCompare(k.clip(wide).fx->param(Scale).value, 400.0 / 3));
    QCOMPARE(k.steps.last(), QStringLiteral("Motion Kit: fill the frame"));
    k.w().fit(false);
    QVERIFY(qFuzzyCompare(k.clip(wide).fx->param(Scale).value, 100.0));

    // At frame 50, past the last key, the scale is 80. Fitting needs 100, a factor of 1.25, and
    // the keys are all multiplied by it: 40 becomes 50 and 80 becomes 100.
    k.clip(wide).fx->params[Scale].keys = {key(0, 40), key(10, 80)};
    k.playhead = 50;
    k.w().fit(false);
    QCOMPARE(k.clip(wide).fx->param(Scale).keys.at(0).value, 50.0);
    QCOMPARE(k.clip(wide).fx->param(Scale).keys.at(1).value, 100.0);
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Motion Kit: fit the frame") + kDone);

    k.clip(wide).fx->params[PosX].value = 120;
    // At frame 50 the value is 10, so centring shifts both keys by -10, to -40 and 0. The distance
    // between them stays 40.
    k.clip(wide).fx->params[PosY].keys = {key(0, -30), key(40, 10)};
    k.w().centre();
    // The position is the result of a calculation, so it is compared with a small tolerance
    // instead of exactly.
    QVERIFY(std::abs(k.clip(wide).fx->param(PosX).value) < 1e-6);
    QVERIFY(std::abs(k.clip(wide).fx->param(PosY).valueAt(50)) < 1e-6);
    QCOMPARE(k.clip(wide).fx->param(PosY).keys.at(1).value - k.clip(wide).fx->param(PosY).keys.at(0).value, 40.0);
    // Already centred: still a step and a success.
    const int before = int(k.steps.size());
    k.w().centre();
    QCOMPARE(k.steps.size(), before + 1);
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Motion Kit: centre") + kDone);
}

// Moving the anchor alone would shift a scaled and rotated picture, so the position has to move
// the other way. Scale 50 and rotation 30 make sure that both enter into the correction.
void TestMotionKitWindow::anchorKeepsThePicture()
{
    Kit k;
    k.project.size = QSize(1000, 500);
    const int32_t g = k.overlay(24);
    k.clip(g).fx->params[Scale].value = 50;
    k.clip(g).fx->params[Rotation].value = 30;
    k.selection = {g};
    k.playhead = 10;
    // Maps the middle of the source through the clip's transform at frame 10, which gives the
    // place where the picture's centre is drawn. (-1, -1) stands for a clip without a transform.
    const auto centreAt = [&k, g] {
        QTransform t;
        const QSizeF size = clipSourceSize(k.project, k.clip(g));
        if (!clipTransform(k.project, k.clip(g), 10, size, 1.0, t))
            return QPointF(-1, -1);
        return t.map(QPointF(size.width() / 2, size.height() / 2));
    };
    const QPointF before = centreAt();
    k.w().setAnchor(0, 0);
    // Anchors count from the centre of the picture: the top left corner of 1000 x 500 is at -500
    // and -250.
    QCOMPARE(k.clip(g).fx->param(AnchorX).value, -500.0);
    QCOMPARE(k.clip(g).fx->param(AnchorY).value, -250.0);
    QCOMPARE(k.steps.last(), QStringLiteral("Motion Kit: anchor"));
    const QPointF after = centreAt();
    QVERIFY2(std::abs(after.x() - before.x()) < 1e-6 && std::abs(after.y() - before.y()) < 1e-6,
             qPrintable(
                 QStringLiteral("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
    // Shows that the picture stayed in place because the position was corrected, not because
    // nothing happened.
    QVERIFY(k.clip(g).fx->param(PosX).value != 0);
}

// A null takes the other selected clips as its children. Sound has no picture to move and is left
// out.
void TestMotionKitWindow::nulls()
{
    Kit k;
    const int32_t layer = k.picture();
    const int32_t first = k.overlay(26, V2, 0);
    const int32_t later = k.overlay(26, V2, 200);
    const int32_t sound = put(k.project, addFile(k.project, 400), A1, 0, 50);
    k.selection = {layer};
    k.w().hangOnNull();
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Select a null together with the layers"));
    // With two nulls selected, the one that starts later takes the rest, and the earlier null
    // hangs on it as well.
    k.selection = {layer, first, later, sound};
    k.w().hangOnNull();
    QCOMPARE(k.clip(layer).parent, later);
    QCOMPARE(k.clip(first).parent, later);
    QCOMPARE(k.clip(later).parent, 0);
    QCOMPARE(k.clip(sound).parent, 0);
    QCOMPARE(k.steps.last(), QStringLiteral("Motion Kit: hang on the null"));

    // A null that hangs on the layer (through the other null) never takes it: no loop.
    k.clip(layer).parent = 0;
    k.clip(first).parent = layer;
    // Completes the chain from later over first to layer. Hanging layer on later would close it
    // into a circle.
    k.clip(later).parent = first;
    k.selection = {layer, later};
    const int steps = int(k.steps.size());
    k.w().hangOnNull();
    QCOMPARE(k.clip(layer).parent, 0);
    // With the only candidate refused there is nothing to commit, so the number of steps stays the
    // same.
    QCOMPARE(k.steps.size(), steps);
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Nothing to change on the selected clips"));

    // Letting go clears the parent even when it is not selected itself: first hung on layer, which
    // is outside this selection. A second call finds no parents left and reports that.
    k.selection = {first, later};
    k.w().letGo();
    QCOMPARE(k.clip(first).parent, 0);
    QCOMPARE(k.clip(later).parent, 0);
    k.w().letGo();
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Nothing to change on the selected clips"));
}

// Labels go on sound as well as on pictures, unlike colours and movements. Setting the label a
// clip already has is no step.
void TestMotionKitWindow::labels()
{
    Kit k;
    const int32_t a = k.picture();
    const int32_t s = put(k.project, addFile(k.project, 400), A1, 0, 50);
    k.selection = {a, s};
    k.w().setLabel(3);
    QCOMPARE(k.steps.last(), QStringLiteral("Label: Lemon"));
    QCOMPARE(k.clip(s).label, 3);
    k.w().setLabel(3);
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Nothing to change on the selected clips"));
    k.w().setLabel(0);
    QCOMPARE(k.steps.last(), QStringLiteral("No label"));
    // Set directly in the project, and the selection is emptied, so selectLabel has to find the
    // clip by searching the project.
    k.clip(a).label = 5;
    k.selection = {};
    k.w().selectLabel(5);
    QCOMPARE(k.selection, QSet<int32_t>{a});
    QCOMPARE(k.w().lastMessage(), QStringLiteral("1 clip(s) selected"));
}

// The shorter side is kept and the other one follows from the ratio: 4:5 from 1080 gives 1080 * 5
// / 4 = 1350. Both sides are rounded to even numbers.
void TestMotionKitWindow::frameShapes_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QSize>("to");
    QTest::newRow("wide") << QSize(1920, 1080) << 16 << 9 << QSize(1920, 1080);
    QTest::newRow("vertical") << QSize(1920, 1080) << 9 << 16 << QSize(1080, 1920);
    QTest::newRow("square") << QSize(1920, 1080) << 1 << 1 << QSize(1080, 1080);
    QTest::newRow("portrait") << QSize(1920, 1080) << 4 << 5 << QSize(1080, 1350);
    QTest::newRow("classic") << QSize(1920, 1080) << 4 << 3 << QSize(1440, 1080);
    QTest::newRow("cinema") << QSize(1920, 1080) << 21 << 9 << QSize(2520, 1080);
    // The width comes from the unrounded side: 719 * 16 / 9 = 1278.2 gives 1278, while 719 itself
    // becomes 720. Working from 720 would give 1280.
    QTest::newRow("odd wide") << QSize(1279, 719) << 16 << 9 << QSize(1278, 720);
    // 721 becomes 722, and 721 * 5 / 4 = 901.25 goes to the nearest even number, 902.
    QTest::newRow("odd portrait") << QSize(1280, 721) << 4 << 5 << QSize(722, 902);
    QTest::newRow("back to wide") << QSize(1080, 1920) << 16 << 9 << QSize(1920, 1080);
}

void TestMotionKitWindow::frameShapes()
{
    QFETCH(QSize, from);
    QFETCH(int, a);
    QFETCH(int, b);
    QTEST(MotionKit::frameShapeSize(from, a, b), "to");
}

// The default frame is 16:9, so asking for that is answered with a message and changes nothing.
void TestMotionKitWindow::frameShapeMessages()
{
    Kit k;
    k.w().setFrameShape(16, 9);
    QCOMPARE(k.w().lastMessage(), QStringLiteral("The frame has this shape already"));
    k.w().setFrameShape(9, 16);
    QCOMPARE(k.project.size, QSize(1080, 1920));
    QCOMPARE(k.steps.last(), QStringLiteral("Frame 9:16"));
    QCOMPARE(k.w().lastMessage(), QStringLiteral("1080 x 1920") + kDone);
    QCOMPARE(k.w().findChild<QLabel *>(QStringLiteral("frameSize"))->text(), QStringLiteral("Now: 1080 x 1920"));
    // Starts from 1080 x 1920. The shorter side 1080 is used again, so changing shapes one after
    // another does not make the frame grow.
    k.w().findChild<QPushButton *>(QStringLiteral("frame-21x9"))->click();
    QCOMPARE(k.project.size, QSize(2520, 1080));
}

// Clicking a tile applies its movement with the settings of the page. Sound in the selection is
// skipped, and a selection of nothing but sound gives the message that there is nothing to change.
void TestMotionKitWindow::movements()
{
    Kit k;
    const int32_t a = k.picture();
    const int32_t s = put(k.project, addFile(k.project, 400), A1, 0, 50);
    k.selection = {a, s};
    // Calling the signal directly has the same effect for its receivers as a click on the tile.
    k.w().findChild<KitTile *>(QStringLiteral("move-rise"))->clicked();
    QCOMPARE(k.steps.last(), QStringLiteral("Motion Kit: Rise"));
    QCOMPARE(k.clip(a).fx->param(PosY).keys.size(), 2);
    // The default movement lasts 0.6 s: 0.6 * 25 = 15 frames.
    QCOMPARE(k.clip(a).fx->param(PosY).keys.at(1).frame, 15);
    QVERIFY(k.clip(s).fx->param(PosY).keys.isEmpty());
    k.selection = {s};
    k.w().applyMove(QStringLiteral("pop"));
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Nothing to change on the selected clips"));

    // The page's settings go into the next movement.
    MoveSettings set;
    set.when = 2;
    set.seconds = 2.0;
    set.distance = 5;
    set.fade = false;
    k.w().setMoveSettings(set);
    const MoveSettings read = k.w().moveSettings();
    QCOMPARE(read.when, 2);
    QCOMPARE(read.seconds, 2.0);
    // The distance of 5 does not fit the control and comes back as its upper limit, 2.
    QCOMPARE(read.distance, 2.0);
    QVERIFY(!read.fade);
    // Tile previews fit the loop: 2.4 / 2.6 s for both parts.
    const Clip &tile = k.w().movementTiles().at(1)->previewClip();
    // Gives 25 * 0.923 = 23.08, so 23 frames, where the full two seconds would be 50.
    const int64_t ramp = std::llround(25 * (2.4 / 2.6));
    QCOMPARE(tile.fx->param(PosY).keys.at(1).frame, ramp);
    set.seconds = 0.6;
    k.w().setMoveSettings(set);
    // Two parts of 0.6 s fit into the loop, so the preview shows the real length of 15 frames.
    QCOMPARE(k.w().movementTiles().at(1)->previewClip().fx->param(PosY).keys.at(1).frame, 15);
}

// The first clip in the order keeps its start, and each following one starts a step later. The
// order goes by start, then from the top track down, with sound after video.
void TestMotionKitWindow::stagger_data()
{
    QTest::addColumn<QList<int>>("tracks"); // 0 V1, 1 V2, 2 V3, 3 A1
    QTest::addColumn<QList<int>>("starts");
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("top track first") << QList<int>{0, 1, 2} << QList<int>{100, 100, 100} << 5
                                     << QList<int>{110, 105, 100};
    QTest::newRow("by start") << QList<int>{0, 1} << QList<int>{40, 10} << 5 << QList<int>{15, 10};
    // Starting from 5, a step of -10 would lead to -5 and -15; both are held at 0.
    QTest::newRow("negative step") << QList<int>{0, 1, 2} << QList<int>{5, 20, 30} << -10 << QList<int>{5, 0, 0};
    QTest::newRow("sound after video") << QList<int>{3, 0} << QList<int>{0, 0} << 5 << QList<int>{5, 0};
}

// Clips are placed in the order of the row and read back in that same order, so the expected list
// follows the row and not the order in which the clips are moved.
void TestMotionKitWindow::stagger()
{
    QFETCH(QList<int>, tracks);
    QFETCH(QList<int>, starts);
    QFETCH(int, step);
    QFETCH(QList<int>, after);
    Kit k;
    const int32_t v3 = k.project.addTrack(0);
    // Translates the small numbers of the data into tracks. The third video track is created here,
    // because its id is known only at run time.
    const int32_t trackOf[] = {V1, V2, v3, A1};
    QList<int32_t> ids;
    const int32_t media = addFile(k.project, 4000);
    for (int i = 0; i < tracks.size(); ++i)
        ids.append(put(k.project, media, trackOf[tracks.at(i)], starts.at(i), 3));
    if (tracks.contains(3)) // the sound is linked to the picture
        k.clip(ids.at(0)).link = k.clip(ids.at(1)).link = 77;
    // In the row with sound the two clips are linked. The sound still ends at 5 and the picture at
    // 0, so the link does not drag them along together.
    k.selection = QSet<int32_t>(ids.begin(), ids.end());
    k.w().oneAfterAnother(step);
    QCOMPARE(k.steps.last(), QStringLiteral("Motion Kit: one after another"));
    QList<int> got;
    for (int32_t id : ids)
        got.append(int(k.clip(id).start));
    QCOMPARE(got, after);
}

// Staggering needs at least two clips, while moving to the playhead needs one. Here both clips lie
// on V1, so they compete for the same place.
void TestMotionKitWindow::allAtThePlayhead()
{
    Kit k;
    const int32_t media = addFile(k.project, 4000);
    const int32_t a = put(k.project, media, V1, 0, 30);
    const int32_t b = put(k.project, media, V1, 100, 30);
    k.selection = {a};
    k.w().oneAfterAnother(5);
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Select two clips or more"));
    k.selection = {};
    k.w().allAtPlayhead();
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Select a clip on the timeline first"));
    k.selection = {a, b};
    k.playhead = 50;
    k.w().allAtPlayhead();
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Motion Kit: all at the playhead") + kDone);
    // The later move cut the earlier one where it landed.
    QCOMPARE(k.clip(b).start, 50);
    // Clip b covers frames 50 to 80 after the move. Clip a may be gone, or what is left of it must
    // lie entirely before or after that range.
    QVERIFY(!k.project.clip(a) || k.clip(a).start + k.clip(a).length <= 50 || k.clip(a).start >= 80);
    k.w().allAtPlayhead();
    QCOMPARE(k.steps.size(), 2); // unchanged, still a step
}

// The reason given by the commit hook is shown as it is, without the success mark, and the project
// stays as it was.
void TestMotionKitWindow::refusedCommitsSayWhy()
{
    Kit k;
    const int32_t a = k.picture();
    k.selection = {a};
    k.refuse = true;
    k.w().setLabel(2);
    QCOMPARE(k.w().lastMessage(),
             QStringLiteral("Your role (Viewer) watches and comments; it does not change the edit"));
    k.w().allAtPlayhead();
    QVERIFY(!k.w().lastMessage().endsWith(kDone));
    k.w().setFrameShape(1, 1);
    QVERIFY(!k.w().lastMessage().endsWith(kDone));
    QCOMPARE(k.project.size, QSize(1920, 1080));
}

// Opening the window stores the movement settings at once but not the page, which is written when
// it is changed.
void TestMotionKitWindow::pagesAndSettings()
{
    Kit k;
    QCOMPARE(k.w().pageCount(), 7);
    QListWidget *list = k.w().findChild<QListWidget *>(QStringLiteral("motionKitPages"));
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->item(i)->text());
    QCOMPARE(names, (QStringList{"Move", "Curves", "Anchor and layout", "Colours", "Layers", "Labels", "Frame"}));
    QCOMPARE(k.w().windowTitle(), QStringLiteral("JORV Motion Kit"));
    QCOMPARE(k.w().objectName(), QStringLiteral("motionKit"));
    {
        // A second QSettings on the same file, to see what the window has stored.
        QSettings s(k.ini(), QSettings::IniFormat);
        QVERIFY(!s.contains(QStringLiteral("motionKit/page"))); // restoring writes nothing
        QCOMPARE(s.value(QStringLiteral("motionKit/seconds")).toDouble(), 0.6);
        QCOMPARE(s.value(QStringLiteral("motionKit/fade")).toBool(), true);
        QCOMPARE(s.value(QStringLiteral("motionKit/when")).toInt(), 0);
        QVERIFY(s.contains(QStringLiteral("motionKit/distance")) && s.contains(QStringLiteral("motionKit/bounce"))
                && s.contains(QStringLiteral("motionKit/blur")));
    }
    // Beyond the last page the number is clamped to 6, and the clamped number is the one saved.
    k.w().setPage(42);
    QCOMPARE(k.w().page(), 6);
    QCOMPARE(QSettings(k.ini(), QSettings::IniFormat).value(QStringLiteral("motionKit/page")).toInt(), 6);

    // Saved numbers are clamped on reading too: 9 becomes 6, -3 becomes 0 and 2 is taken as it is.
    const std::pair<int, int> saved[] = {{9, 6}, {-3, 0}, {2, 2}};
    for (const auto &[value, page] : saved) {
        // The temporary object writes its change when it is destroyed at the end of the statement,
        // before the window is opened again.
        QSettings(k.ini(), QSettings::IniFormat).setValue(QStringLiteral("motionKit/page"), value);
        k.open();
        QCOMPARE(k.w().page(), page);
    }
    // A negative step is a valid setting, since it staggers clips backwards, so it must survive
    // reopening.
    QSettings(k.ini(), QSettings::IniFormat).setValue(QStringLiteral("motionKit/step"), -40);
    k.open();
    QCOMPARE(k.w().findChild<QSpinBox *>(QStringLiteral("framesApart"))->value(), -40);
}

// The saved seconds tell whether movement settings were stored at all. Without them the others are
// ignored, and opening writes the defaults over them.
void TestMotionKitWindow::restoringMoveSettings()
{
    Kit k;
    {
        // The inner block destroys the object, and so writes the file, before the window reads it.
        QSettings s(k.ini(), QSettings::IniFormat);
        s.setValue(QStringLiteral("motionKit/fade"), false); // without seconds: not read
    }
    k.open();
    QVERIFY(k.w().moveSettings().fade);
    QCOMPARE(QSettings(k.ini(), QSettings::IniFormat).value(QStringLiteral("motionKit/fade")).toBool(), true);
    {
        QSettings s(k.ini(), QSettings::IniFormat);
        // Values outside the range are brought into it: 5 becomes choice 2, and the distance of
        // 3.5 ends at 200 on its slider, which stands for 2.
        s.setValue(QStringLiteral("motionKit/when"), 5);
        s.setValue(QStringLiteral("motionKit/seconds"), 0.04);
        s.setValue(QStringLiteral("motionKit/distance"), 3.5);
        s.setValue(QStringLiteral("motionKit/bounce"), true);
    }
    k.open();
    const MoveSettings m = k.w().moveSettings();
    QCOMPARE(m.when, 2);
    QCOMPARE(k.w().findChild<QSlider *>(QStringLiteral("moveLength"))->value(), 2);
    QCOMPARE(k.w().findChild<QSlider *>(QStringLiteral("moveDistance"))->value(), 200);
    QVERIFY(m.bounce);
    QVERIFY(k.w().findChild<QAbstractButton *>(QStringLiteral("when-2"))->isChecked());
}

// Follows the user's own colours through reading, choosing, removing and adding.
void TestMotionKitWindow::myColours()
{
    Kit k;
    QSettings(k.ini(), QSettings::IniFormat)
        .setValue(QStringLiteral("motionKit/myColours"), QStringList{"#112233", "#AABBCC", "#112233"});
    k.open();
    QList<QToolButton *> mine = k.w().findChildren<QToolButton *>(QStringLiteral("myColour"));
    // A duplicate in the file is shown as it is stored, so the three entries give three buttons.
    QCOMPARE(mine.size(), 3);
    mine.at(1)->click();
    QCOMPARE(k.w().colour(), QColor(0xaa, 0xbb, 0xcc));
    QCOMPARE(k.w().lastMessage(), QStringLiteral("Colour chosen for the next layer"));
    // Stands for a right click. Removing goes by colour and not by position, so both copies of
    // #112233 disappear.
    emit mine.at(0)->customContextMenuRequested(QPoint(1, 1));
    QCOMPARE(QSettings(k.ini(), QSettings::IniFormat).value(QStringLiteral("motionKit/myColours")).toStringList(),
             QStringList{"#AABBCC"});
    // A widget given to deleteLater goes away when its deferred-delete event is handled, so these
    // events are sent before the buttons are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(0);
    QTRY_COMPARE(k.w().findChildren<QToolButton *>(QStringLiteral("myColour")).size(), 1);
    QToolButton *add = k.w().findChild<QToolButton *>(QStringLiteral("myColourAdd"));
    QVERIFY(add);

    // "+" keeps the colour picked in the dialog, once, in lower case.
    const auto pick = [](const QColor &c) {
        // Has to be started before the click: the click opens a modal dialog and does not return
        // until it closes, so the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [c] {
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->setCurrentColor(c);
            dialog->accept();
        });
    };
    for (int i = 0; i < 2; ++i) {
        pick(QColor(0x12, 0x34, 0x56));
        // Looked up again for each round, because the row of buttons may have been rebuilt after
        // the last colour.
        k.w().findChild<QToolButton *>(QStringLiteral("myColourAdd"))->click();
    }
    QCOMPARE(QSettings(k.ini(), QSettings::IniFormat).value(QStringLiteral("motionKit/myColours")).toStringList(),
             (QStringList{"#AABBCC", "#123456"}));
    QCOMPARE(k.w().colour(), QColor(0x12, 0x34, 0x56));
    QTRY_COMPARE(k.w().findChildren<QToolButton *>(QStringLiteral("myColour")).size(), 2);
    // A cancelled dialog changes nothing.
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    k.w().findChild<QToolButton *>(QStringLiteral("myColourAdd"))->click();
    QCOMPARE(
        QSettings(k.ini(), QSettings::IniFormat).value(QStringLiteral("motionKit/myColours")).toStringList().size(), 2);
}

// Each label has a button that sets it and, next to it, one that selects the clips carrying it.
// They run down in two blocks of four.
void TestMotionKitWindow::labelButtons()
{
    Kit k;
    QWidget *label1 = k.w().findChild<QPushButton *>(QStringLiteral("label-1"));
    QVERIFY(label1);
    // Relies on the grid being the third item of the page's layout; the check below fails if
    // something is inserted before it.
    auto *grid = qobject_cast<QGridLayout *>(label1->parentWidget()->layout()->itemAt(2)->layout());
    QVERIFY(grid);
    const auto cell = [grid](const char *name, int *row, int *col) {
        QWidget *w = grid->parentWidget()->findChild<QWidget *>(QString::fromLatin1(name));
        int rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(w), row, col, &rs, &cs);
    };
    int row = 0, col = 0;
    int count = 0;
    for (int n = 0; n <= 8; ++n)
        count += k.w().findChild<QPushButton *>(QStringLiteral("label-%1").arg(n)) ? 1 : 0;
    QCOMPARE(count, 9);
    cell("label-0", &row, &col);
    QCOMPARE(row, 4);
    QCOMPARE(col, 0);
    cell("label-4", &row, &col);
    QCOMPARE(row, 3);
    QCOMPARE(col, 0);
    // Label 5 starts the second block. Column 1 belongs to the select buttons of the first block,
    // so it goes into column 2.
    cell("label-5", &row, &col);
    QCOMPARE(row, 0);
    QCOMPARE(col, 2);
    cell("selectLabel-8", &row, &col);
    QCOMPARE(row, 3);
    QCOMPARE(col, 3);
    // There is no button to select the clips without a label.
    QVERIFY(!k.w().findChild<QToolButton *>(QStringLiteral("selectLabel-0")));
    QCOMPARE(k.w().findChild<QPushButton *>(QStringLiteral("label-0"))->text(), QStringLiteral("No label"));
}

// The window keeps one phase and passes it on to the tiles of the page in view. Each tick adds
// 0.012.
void TestMotionKitWindow::previewTick()
{
    Kit k;
    k.w().show();
    k.w().setPage(0);
    QCOMPARE(k.w().previewPhase(), 0.0);
    k.w().previewTick();
    QVERIFY(qFuzzyCompare(k.w().previewPhase(), 0.012));
    QVERIFY(qFuzzyCompare(k.w().movementTiles().at(0)->phase(), 0.012));
    QCOMPARE(k.w().curveTiles().at(0)->phase(), 0.0); // hidden page: left alone
    k.w().setPage(1);
    k.w().previewTick();
    // The curve tile jumps straight to 0.024, since it takes the shared phase and does not count
    // its own ticks. The movement tile, now hidden, stays at 0.012.
    QVERIFY(qFuzzyCompare(k.w().curveTiles().at(0)->phase(), 0.024));
    QVERIFY(qFuzzyCompare(k.w().movementTiles().at(0)->phase(), 0.012));
    for (int i = 0; i < 90; ++i)
        k.w().previewTick();
    // After 92 ticks the sum would be 1.104, so the phase must have started again from the
    // beginning.
    QVERIFY(k.w().previewPhase() < 1);
}

// Uses the real editor window, so commits go through its undo history and its lock.
void TestMotionKitWindow::realWindowSteps()
{
    WindowFixture f;
    Project p = f.w().undoArea()->project();
    Media m;
    m.path = QStringLiteral("/media/take.mov");
    m.hasVideo = true;
    m.durationUs = 100000000;
    const int32_t a = put(p, p.addMedia(m), V1, 0, 100);
    // Puts the prepared project in place first; the steps are counted from a number read
    // afterwards.
    f.w().undoArea()->replace(p);
    f.w().panels()->timeline()->setSelection({a});
    f.w().runCommand(QStringLiteral("motionKit"));
    auto *kit = f.w().findChild<MotionKitWindow *>(QStringLiteral("motionKit"));
    QVERIFY(kit);
    f.w().runCommand(QStringLiteral("motionKit"));
    // Running the command again must bring back the window that is already there and not create a
    // second one.
    QCOMPARE(f.w().findChildren<MotionKitWindow *>(QStringLiteral("motionKit")).size(), 1);

    const int start = f.w().undoArea()->history().undoCount();
    kit->setLabel(3);
    // Moves the fixture's clock on between the edits; the two labels then count as two undo steps.
    f.now += 200;
    kit->setLabel(4);
    QCOMPARE(f.w().undoArea()->history().undoCount(), start + 2);
    QCOMPARE(f.w().undoArea()->project().clip(a)->label, 4);
    f.now += 200;
    kit->centre();
    f.now += 200;
    kit->centre();
    // Two labels and two centres make three steps: the centres together add one, yet the second
    // still reports success.
    QCOMPARE(f.w().undoArea()->history().undoCount(), start + 3);
    QCOMPARE(kit->lastMessage(), QStringLiteral("Motion Kit: centre") + kDone);

    // A locked timeline refuses a changed cut: the message says so.
    f.w().undoArea()->setTimelineLocked(true);
    f.w().panels()->timeline()->setSelection({a});
    // Moves the playhead off the clip's start, so that the refused action would really have
    // changed the cut.
    f.w().panels()->timeline()->setPlayhead(40, false);
    kit->allAtPlayhead();
    QVERIFY(!kit->lastMessage().endsWith(kDone));
    // The editor's own reason reaches the message unchanged, and the clip still starts at 0.
    QCOMPARE(kit->lastMessage(), QStringLiteral("The timeline is locked; unlock it to change the cut"));
    QCOMPARE(f.w().undoArea()->project().clip(a)->start, 0);
    kit->close();
}

// The kit, its dialogs and the editor window are widgets, so a full QApplication is needed.
QTEST_MAIN(TestMotionKitWindow)
#include "tst_motionkitwindow.moc"
