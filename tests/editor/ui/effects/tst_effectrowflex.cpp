// The flex warp row and panel of the effect controls.
#include "editor/effects/transitioninstall.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/flexeditor.h"
#include "tests/support/projectbuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Drives the flex warp controls of an EffectControls panel joined to a FlexEditor, and checks the
// steps reported, the state label, the enabled controls and the box chosen for the warp. Most
// tests click a control, read the edited warp from the panel's project, and hand the last reported
// project back to refresh the widgets. Some change a copy of the project directly to reach a state
// the controls do not make, such as a moved point. The last two tests build their own panel and
// project, because they need a known frame size and known picture content.
struct Flex
{
    std::unique_ptr<EffectControls> panel = std::make_unique<EffectControls>();
    FlexEditor editor;
    QSignalSpy edits{panel.get(), &EffectControls::changed};
    Project project;
    int32_t clip = 0;

    Flex()
    {
        panel->setContext(std::make_shared<EditorContext>());
        panel->setFlexEditor(&editor);
        clip = put(project, addFile(project, 500), V1, 0, 50);
        panel->setProject(project, {clip});
    }
    // Plays the part of the owner that commits a step and shows it again. An edit must have been
    // recorded before.
    void takeLast() { panel->setProject(edits.last().at(0).value<Project>(), {clip}); }
    template <class T>
    T *find(const char *name) const
    {
        // The warp's controls are looked up in flexPanel(), while the state label below is found
        // from the effect controls themselves.
        return panel->flexPanel()->findChild<T *>(QString::fromLatin1(name));
    }
    QString state() const { return panel->findChild<QLabel *>(QStringLiteral("flexState"))->text(); }
    const FlexWarp &flex() const { return panel->project().clip(clip)->fx->flex; }
};

} // namespace

class TstEffectRowFlex : public QObject
{
    Q_OBJECT

private slots:
    void bendOnTakesABoxOnceAndStartsEditing();
    void offDisablesAllButBend();
    void pointCountPutsPointsBack();
    void resetAlwaysMakesAStep();
    void bendingOnceAPointMoved();
    void noClip();
    void fitLiesRoundWhatIsDrawn();
    void fitReadsMediaInThePanelsFolder();
};

void TstEffectRowFlex::bendOnTakesABoxOnceAndStartsEditing()
{
    Flex r;
    QCOMPARE(r.state(), QStringLiteral("Off"));
    r.find<QCheckBox>("flexOn")->click();
    QCOMPARE(r.edits.size(), 1);
    QCOMPARE(r.edits.last().at(1).toString(), QStringLiteral("Flex warp on"));
    QVERIFY(r.flex().on);
    // The new project starts without a box set by the test, so switching on has to supply one.
    QVERIFY(!r.flex().box.isEmpty());
    QVERIFY(r.editor.isEditing());
    QVERIFY(r.find<QToolButton>("flexEdit")->isChecked());
    r.takeLast();
    QCOMPARE(r.state(), QStringLiteral("On, not bent yet"));
    // A box of its own survives switching off and on again.
    Project moved = r.panel->project();
    // A rectangle picked by hand, so that a box worked out afresh on switching on would show up as
    // a difference.
    moved.clip(r.clip)->fx->flex.box = QRectF(-10, -20, 30, 40);
    // The warp is set off in the data and shown again, so the next click on the check box means
    // on.
    moved.clip(r.clip)->fx->flex.on = false;
    r.panel->setProject(moved, {r.clip});
    r.find<QCheckBox>("flexOn")->click();
    QCOMPARE(r.flex().box, QRectF(-10, -20, 30, 40));
}

void TstEffectRowFlex::offDisablesAllButBend()
{
    Flex r;
    r.find<QCheckBox>("flexOn")->click();
    // The check box must show the committed state before it is clicked again, as the second click
    // is meant to switch off.
    r.takeLast();
    QVERIFY(r.find<QSpinBox>("flexSoft")->isEnabled());
    r.find<QCheckBox>("flexOn")->click();
    QCOMPARE(r.edits.last().at(1).toString(), QStringLiteral("Flex warp off"));
    r.takeLast();
    QVERIFY(!r.editor.isEditing());
    QVERIFY(r.find<QCheckBox>("flexOn")->isEnabled());
    // Looked up as plain QWidget because the names cover several widget types. The name is passed
    // as the message, so a failure tells which control stayed enabled.
    for (const char *name : {"flexMode", "flexSmooth", "flexColumns", "flexRows", "flexEdit", "flexSoft", "flexKeyed",
                             "flexFit", "flexReset"})
        QVERIFY2(!r.find<QWidget>(name)->isEnabled(), name);
}

void TstEffectRowFlex::pointCountPutsPointsBack()
{
    Flex r;
    r.find<QCheckBox>("flexOn")->click();
    Project moved = r.edits.last().at(0).value<Project>();
    FlexWarp &f = moved.clip(r.clip)->fx->flex;
    QPolygonF points = f.restPoints();
    // One point is pushed 25 to the right of its rest place, which is enough for the state to read
    // as bending.
    points[3] += QPointF(25, 0);
    f.lattice.shapes.append(ShapeKey{0, QList<QPointF>(points.begin(), points.end()), 0, {}});
    r.panel->setProject(moved, {r.clip});
    QCOMPARE(r.state(), QStringLiteral("Bending"));
    // Changing the number of columns drops the stored shapes, whose point lists were made for the
    // old grid, but leaves the warp switched on.
    r.find<QSpinBox>("flexColumns")->setValue(6);
    QCOMPARE(r.edits.last().at(2).toString(), QStringLiteral("flexCount"));
    QCOMPARE(r.flex().cols, 6);
    QVERIFY(r.flex().lattice.shapes.isEmpty());
    QVERIFY(r.flex().on);
    // The softness reports a key of its own, different from the one for the point count.
    r.find<QSpinBox>("flexSoft")->setValue(50);
    QCOMPARE(r.edits.last().at(2).toString(), QStringLiteral("flexSoft"));
    QCOMPARE(r.flex().soft, 50.0);
}

void TstEffectRowFlex::resetAlwaysMakesAStep()
{
    Flex r;
    r.find<QCheckBox>("flexOn")->click();
    r.takeLast();
    // Counted after switching on, so the comparison covers the reset alone. The warp has no moved
    // points here, and the reset must still report a step.
    const int steps = int(r.edits.size());
    r.find<QPushButton>("flexReset")->click();
    QCOMPARE(r.edits.size(), steps + 1);
    QCOMPARE(r.edits.last().at(1).toString(), QStringLiteral("Reset Flex warp"));
}

void TstEffectRowFlex::bendingOnceAPointMoved()
{
    Flex r;
    r.find<QCheckBox>("flexOn")->click();
    Project moved = r.edits.last().at(0).value<Project>();
    FlexWarp &f = moved.clip(r.clip)->fx->flex;
    QPolygonF points = f.restPoints();
    // Shown first with no shape stored, to pin down the state before the point moves.
    r.panel->setProject(moved, {r.clip});
    QCOMPARE(r.state(), QStringLiteral("On, not bent yet"));
    // A shift of a thousandth already counts as bent, so the state does not wait for a visible
    // change.
    points[0] += QPointF(0, 1e-3);
    // f refers into moved, so the appended shape is part of the project given to the panel on the
    // next line.
    f.lattice.shapes.append(ShapeKey{0, QList<QPointF>(points.begin(), points.end()), 0, {}});
    r.panel->setProject(moved, {r.clip});
    QCOMPARE(r.state(), QStringLiteral("Bending"));
}

void TstEffectRowFlex::noClip()
{
    Flex r;
    // The project still holds the clip, but the selection is empty, and that alone must disable
    // the controls.
    r.panel->setProject(r.project, {});
    QCOMPARE(r.find<QLabel>("flexClip")->text(), QStringLiteral("Select a clip with a picture on the timeline."));
    QVERIFY(!r.find<QCheckBox>("flexOn")->isEnabled());
    QVERIFY(!r.find<QPushButton>("flexFit")->isEnabled());
    // Clicking reset with nothing selected must leave the list of steps empty.
    r.find<QPushButton>("flexReset")->click();
    QCOMPARE(r.edits.size(), 0);
}

void TstEffectRowFlex::fitLiesRoundWhatIsDrawn()
{
    auto context = std::make_shared<EditorContext>();
    installTransitions(*context);
    EffectControls panel;
    panel.setContext(context);
    QSignalSpy edits(&panel, &EffectControls::changed);
    Project project;
    project.size = QSize(1920, 1080);
    Media m;
    m.generator = QStringLiteral("drawing");
    m.hasVideo = true;
    m.size = QSize(1920, 1080);
    const int32_t clip = put(project, project.addMedia(m), V1, 0, 50);
    // Points are given as fractions of the picture, three numbers to a point: 0.4 of 1920 is 768
    // and 0.6 of 1080 is 648. The stroke therefore spans 384 by 216.
    const QJsonArray line{0.4, 0.4, 0.0, 0.6, 0.6, 0.0};
    project.clip(clip)->fx->drawing = Drawing::fromJson(QJsonObject{
        {"strokes",
         QJsonArray{QJsonObject{{"tool", "pen"}, {"colour", "#00ff00"}, {"width", 8}, {"at", 0}, {"p", line}}}}});
    panel.setProject(project, {clip});
    panel.flexPanel()->findChild<QCheckBox *>(QStringLiteral("flexOn"))->click();
    QCOMPARE(edits.size(), 1);
    const QRectF box = edits.last().at(0).value<Project>().clip(clip)->fx->flex.box;
    // Round the stroke from (768, 432) to (1152, 648) of the picture, not the whole frame.
    QVERIFY2(box.width() < 700 && box.height() < 500,
             qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
    // The stroke's middle is at (960, 540), the middle of the picture. The box holds (0, 0), so
    // its coordinates are measured from there and not from the top left corner.
    QVERIFY(box.contains(QPointF(0, 0)));
}

void TstEffectRowFlex::fitReadsMediaInThePanelsFolder()
{
    // A still, transparent but for a square in the middle, named relative to
    // the project's folder.
    QTemporaryDir dir;
    QImage still(1920, 1080, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be filled before the square is painted.
    still.fill(Qt::transparent);
    // The temporary painter ends with this statement, which finishes the painting before the image
    // is saved. The square is 384 by 216 and centred in the frame.
    QPainter(&still).fillRect(QRect(768, 432, 384, 216), Qt::red);
    QVERIFY(still.save(dir.filePath(QStringLiteral("square.png"))));
    auto context = std::make_shared<EditorContext>();
    installTransitions(*context);
    EffectControls panel;
    panel.setContext(context);
    // Without the folder the bare file name set below could not be found, so it is given before
    // the click that makes the panel fit the box.
    panel.setMediaFolder(dir.path());
    QSignalSpy edits(&panel, &EffectControls::changed);
    Project project;
    project.size = QSize(1920, 1080);
    Media m;
    m.path = QStringLiteral("square.png");
    m.hasVideo = true;
    m.still = true;
    m.size = QSize(1920, 1080);
    const int32_t clip = put(project, project.addMedia(m), V1, 0, 50);
    panel.setProject(project, {clip});
    panel.flexPanel()->findChild<QCheckBox *>(QStringLiteral("flexOn"))->click();
    QCOMPARE(edits.size(), 1);
    const QRectF box = edits.last().at(0).value<Project>().clip(clip)->fx->flex.box;
    // Tighter limits than for the pen stroke, still above the 384 by 216 of the square.
    QVERIFY2(box.width() < 500 && box.height() < 300,
             qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
    QVERIFY(box.contains(QPointF(0, 0)));
}

QTEST_MAIN(TstEffectRowFlex)
#include "tst_effectrowflex.moc"
