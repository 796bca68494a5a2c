// The mask rows of the effect controls and their hand-over to the monitor's
// mask editor.
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/maskeditor.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Joins an EffectControls panel to a MaskEditor and checks that the two agree on the shown mask,
// the tool and the brush size, and that edits are reported with the right labels and keys. The
// panel holds the project and the chosen mask, and passes them to the editor. The editor reports
// back through its own signals, such as a new tool or a created mask. Tests therefore work from
// either side and look at the other. The constructor makes one mask for each given use, so an
// empty list gives a clip without masks.
struct Masks
{
    std::unique_ptr<EffectControls> panel = std::make_unique<EffectControls>();
    MaskEditor editor;
    QSignalSpy edits{panel.get(), &EffectControls::changed};
    QSignalSpy messages{panel.get(), &EffectControls::message};
    Project project;
    int32_t clip = 0;

    explicit Masks(const QList<int> &uses = {0})
    {
        panel->setContext(std::make_shared<EditorContext>());
        panel->setMaskEditor(&editor);
        clip = put(project, addFile(project, 500), V1, 0, 50);
        for (int use : uses) {
            Mask m;
            m.use = use;
            // The masks share the same 200 by 100 rectangle, so the tests tell them apart by use
            // or by place in the list.
            m.shapes.append(ShapeKey{0, {{100, 100}, {300, 100}, {300, 200}, {100, 200}}, 0, {}});
            project.clip(clip)->fx->masks.append(m);
        }
        panel->setProject(project, {clip});
    }
    // What the window does with each step: the panel shows it again.
    void takeLast() { panel->setProject(edits.last().at(0).value<Project>(), {clip}); }
    template <class T>
    T *find(const char *name) const
    {
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    const QList<Mask> &masks() const { return panel->project().clip(clip)->fx->masks; }
};

} // namespace

class TstEffectRowMasks : public QObject
{
    Q_OBJECT

private slots:
    void deleteKeepsNumbering();
    void valueStepsMergeByMask();
    void brushOfAShapeMaskMakesNoStep();
    void strengthByUse_data();
    void strengthByUse();
    void toolsMirrorTheEditor();
    void editorGetsTheShownMask();
    void pickerReadsMediaInThePanelsFolder();
    void toolsAreJoinedInFourSegments();
};

void TstEffectRowMasks::deleteKeepsNumbering()
{
    Masks r({0, 1, 2});
    auto *chooser = r.find<QComboBox>("maskChooser");
    QCOMPARE(chooser->count(), 3);
    // Sends the signal by hand, because a change of index made in code does not emit activated,
    // which is what a user's choice sends.
    chooser->activated(1);
    QCOMPARE(r.panel->currentMask(), 1);
    // The button's object name says little about it, so it is searched for within the row of the
    // mask list.
    auto *remove = r.find<QWidget>("maskListRow")->findChild<QToolButton *>(QStringLiteral("flat"));
    remove->click();
    QCOMPARE(r.edits.last().at(1).toString(), QStringLiteral("Delete mask"));
    r.takeLast();
    QCOMPARE(r.masks().size(), 2);
    // Uses 0, 1 and 2 lose the middle one, leaving 0 and 2. The item names follow the position, so
    // the former third mask is now called Mask 2.
    QCOMPARE(r.masks().at(1).use, 2);
    QCOMPARE(chooser->count(), 2);
    QCOMPARE(chooser->itemText(1), QStringLiteral("Mask 2"));
    // After the deletion the chooser falls back to the first mask, which is also the one the next
    // click removes.
    QCOMPARE(chooser->currentIndex(), 0);
    remove->click();
    r.takeLast();
    remove->click();
    r.takeLast();
    QCOMPARE(chooser->count(), 0);
    QCOMPARE(chooser->currentIndex(), -1);
    QVERIFY(!r.find<QSpinBox>("maskSoftIn")->isEnabled());
    // With no masks left, another click must not add to this count.
    const int steps = int(r.edits.size());
    remove->click();
    QCOMPARE(r.edits.size(), steps);
}

void TstEffectRowMasks::valueStepsMergeByMask()
{
    Masks r({0, 0});
    r.find<QComboBox>("maskChooser")->activated(1);
    r.find<QSpinBox>("maskSoftIn")->setValue(7);
    QCOMPARE(r.edits.size(), 1);
    // The key is made of the control's name, the clip and the mask's index, so steps on another
    // mask or another clip do not share it.
    QCOMPARE(r.edits.last().at(2).toString(), QStringLiteral("maskSoftIn:%1:1").arg(r.clip));
    QCOMPARE(r.masks().at(1).softIn, 7.0);
    // The neighbouring mask must stay untouched, which shows that the edit went to the chosen
    // index.
    QCOMPARE(r.masks().at(0).softIn, 0.0);
    r.find<QCheckBox>("maskInvert")->setChecked(true);
    QCOMPARE(r.edits.last().at(1).toString(), QStringLiteral("Invert mask"));
    // A switch carries an empty key, unlike the number fields.
    QVERIFY(r.edits.last().at(2).toString().isEmpty());
    QVERIFY(r.masks().at(1).inv);
    // A refresh shows the values and writes nothing.
    const int steps = int(r.edits.size());
    r.takeLast();
    QCOMPARE(r.find<QSpinBox>("maskSoftIn")->value(), 7);
    QCOMPARE(r.edits.size(), steps);
}

void TstEffectRowMasks::brushOfAShapeMaskMakesNoStep()
{
    Masks r;
    // For a shape mask the size is a setting of the editor alone. It reaches brushSize and leaves
    // the project as it was.
    r.find<QSpinBox>("maskBrush")->setValue(90);
    QCOMPARE(r.editor.brushSize, 90.0);
    QCOMPARE(r.edits.size(), 0);
    Project brushed = r.project;
    // With kind 1 the same control writes to the mask's own brush value, and this time a step is
    // reported.
    brushed.clip(r.clip)->fx->masks[0].kind = 1;
    r.panel->setProject(brushed, {r.clip});
    r.find<QSpinBox>("maskBrush")->setValue(120);
    QCOMPARE(r.edits.size(), 1);
    QCOMPARE(r.masks().at(0).brush, 120.0);
}

void TstEffectRowMasks::strengthByUse_data()
{
    QTest::addColumn<int>("use");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("strength");
    // The columns are the stored use, the item shown for it and whether the strength can be set.
    // Uses 1 and 6 have a strength; 0, 7 and 8 do not. A use outside the list, here 42, is shown
    // as item 0 and follows its rule.
    QTest::newRow("cut out") << 0 << 0 << false;
    QTest::newRow("blur") << 1 << 1 << true;
    QTest::newRow("colour only") << 6 << 6 << true;
    QTest::newRow("path, cuts nothing") << 7 << 7 << false;
    QTest::newRow("window, cuts nothing") << 8 << 8 << false;
    QTest::newRow("unknown shows the first") << 42 << 0 << false;
}

void TstEffectRowMasks::strengthByUse()
{
    QFETCH(int, use);
    QFETCH(int, item);
    QFETCH(bool, strength);
    Masks r({use});
    QCOMPARE(r.find<QComboBox>("maskUse")->currentIndex(), item);
    QCOMPARE(r.find<QSpinBox>("maskAmount")->isEnabled(), strength);
}

void TstEffectRowMasks::toolsMirrorTheEditor()
{
    Masks r;
    // Attached before the first click, so it records each tool change of this test, from the panel
    // as well as from the editor.
    QSignalSpy tools(&r.editor, &MaskEditor::toolChanged);
    r.find<QToolButton>("maskTool:rect")->click();
    QCOMPARE(r.editor.tool(), MaskEditor::Tool::Rectangle);
    QCOMPARE(r.messages.last().at(0).toString(), QStringLiteral("Draw the mask on the program monitor"));
    // The other direction: the tool is set on the editor, and the panel's buttons have to follow.
    r.editor.setTool(MaskEditor::Tool::Brush);
    QVERIFY(r.find<QToolButton>("maskTool:maskBrush")->isChecked());
    QVERIFY(!r.find<QToolButton>("maskTool:rect")->isChecked());
    // The panel is not on screen in this test, so isVisible() would be false. isVisibleTo() asks
    // whether the row would be seen if the panel were shown.
    QVERIFY(r.find<QSpinBox>("maskBrush")->parentWidget()->isVisibleTo(r.panel.get()));

    // A ready shape chosen while its tool is on reports the tool again.
    auto *menu = r.panel->findChild<QMenu *>(QStringLiteral("maskShapes"));
    QVERIFY(menu);
    // The first trigger switches to the shapes tool. The second finds it already on and must be
    // reported all the same.
    menu->actions().at(2)->trigger();
    menu->actions().at(2)->trigger();
    QCOMPARE(r.editor.tool(), MaskEditor::Tool::Shapes);
    QCOMPARE(r.editor.preset, MaskEditor::Preset::Star);
    int shapesReported = 0;
    // The spy also holds the reports for the rectangle and the brush, so the shapes tool is
    // counted by itself.
    for (const QList<QVariant> &call : std::as_const(tools))
        shapesReported += call.at(0).value<MaskEditor::Tool>() == MaskEditor::Tool::Shapes ? 1 : 0;
    QCOMPARE(shapesReported, 2);
}

void TstEffectRowMasks::editorGetsTheShownMask()
{
    Masks r({0, 0, 0});
    QCOMPARE(r.editor.maskIndex(), 0);
    r.find<QComboBox>("maskChooser")->activated(2);
    QCOMPARE(r.editor.maskIndex(), 2);
    // Stands in for the editor having made a mask at index 1. After the refresh the chooser must
    // have moved from mask 2 to it, and the editor must be given the same index.
    emit r.editor.maskCreated(1);
    r.panel->refresh();
    QCOMPARE(r.find<QComboBox>("maskChooser")->currentIndex(), 1);
    QCOMPARE(r.editor.maskIndex(), 1);
    // No tool without a clip shown.
    r.panel->setProject(r.project, {});
    r.find<QToolButton>("maskTool:ellipse")->click();
    QCOMPARE(r.editor.tool(), MaskEditor::Tool::NoTool);
}

void TstEffectRowMasks::pickerReadsMediaInThePanelsFolder()
{
    // The media is named relative to the project's folder, which the panel
    // hands to the editor, given before or after the editor itself.
    QTemporaryDir dir;
    VideoSpec spec;
    spec.width = 64;
    spec.height = 36;
    // Twelve frames, so the playhead set to 10 below still lies within the video.
    spec.frames = 12;
    // FFV1 is lossless, so encoding does not shift the grey that is compared at the end.
    spec.codec = QStringLiteral("ffv1");
    QString error;
    QVERIFY2(makeVideo(dir.filePath(QStringLiteral("grey.mkv")), spec, &error), qPrintable(error));
    for (const bool folderFirst : {false, true}) {
        // No masks to begin with, so the last mask in the reported project is the one the picker
        // made.
        Masks r(QList<int>{});
        // Changes the fixture's project only. The panel learns of the new path when setProject is
        // called below.
        Media &m = r.project.media.first();
        m.path = QStringLiteral("grey.mkv");
        m.size = QSize(64, 36);
        m.fps = 25;
        if (folderFirst) {
            // A fresh panel lets the folder come before the editor. The fixture's edits and
            // messages spies belonged to the panel replaced here, so the checks below use spies on
            // the editor.
            r.panel = std::make_unique<EffectControls>();
            r.panel->setContext(std::make_shared<EditorContext>());
            r.panel->setMediaFolder(dir.path());
            r.panel->setMaskEditor(&r.editor);
        } else {
            r.panel->setMediaFolder(dir.path());
        }
        QSignalSpy changes(&r.editor, &MaskEditor::changed);
        QSignalSpy said(&r.editor, &MaskEditor::message);
        r.panel->setProject(r.project, {r.clip});
        r.panel->setPlayhead(10);
        r.editor.setTool(MaskEditor::Tool::Picker);
        // The view is 960 by 540, so the press lands halfway across and five ninths of the way
        // down.
        QVERIFY(r.editor.mousePress(QPointF(480, 300), QRectF(0, 0, 960, 540), Qt::LeftButton, Qt::NoModifier));
        // A message here would mean that the picker had something to tell the user instead of
        // making a mask.
        QCOMPARE(said.size(), 0);
        QCOMPARE(changes.size(), 1);
        const Mask mask = changes.last().at(0).value<Project>().clip(r.clip)->fx->masks.last();
        QCOMPARE(mask.kind, int(MaskKind::Color));
        // Red may be anything from 78 to 82, which leaves room for rounding when the video's
        // colours are converted.
        QVERIFY2(std::abs(mask.color.red() - 80) <= 2, qPrintable(mask.color.name()));
    }
}

void TstEffectRowMasks::toolsAreJoinedInFourSegments()
{
    // Drawn shapes, brush, fades and colour; the track buttons are one more.
    Masks r;
    // Buttons in a joined group are marked first, mid or last; one that stands alone has an empty
    // mark. A property that was not set reads as empty too.
    const QList<std::pair<const char *, const char *>>
        want{{"maskTool:pen", "first"},       {"maskTool:rect", "mid"},   {"maskTool:ellipse", "mid"},
             {"maskTool:shapes", "last"},     {"maskTool:maskBrush", ""}, {"maskTool:fadeLinear", "first"},
             {"maskTool:fadeRadial", "last"}, {"maskTool:picker", ""},    {"maskTrackBack", "first"},
             {"maskTrackForward", "last"}};
    for (const auto &[name, seg] : want) {
        auto *b = r.find<QToolButton>(name);
        // Checked before the property is read, so a missing button fails with its name instead of
        // a null pointer being used.
        QVERIFY2(b, name);
        QCOMPARE(b->property("seg").toString(), QString::fromLatin1(seg));
    }
}

QTEST_MAIN(TstEffectRowMasks)
#include "tst_effectrowmasks.moc"
