// The look file, green screen and 3D layer rows of the effect controls, on
// the renderer's own cube reader.
#include "editor/app/effectengine.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Works the rows of the effect controls through their widgets and checks that a user action makes
// exactly the undo steps it should. Rows builds a panel on a context with the effect engine
// installed, scripted file and question dialogs, and a project with one clip. A test calls show(),
// finds a widget by object name, operates it, then compares the number of edits and the panel's
// project. To see a row after an edit, the test hands the panel's own project back through
// setProject(), which fills the rows again. Project here is the input side, while fx() reads the
// result side.
struct Rows
{
    TempDataDir dir;
    std::shared_ptr<EditorContext> context = std::make_shared<EditorContext>();
    // The answer of the file dialog, read when the dialog is asked for; empty means cancelled.
    QString chosenFile;
    QStringList warnings;
    std::unique_ptr<EffectControls> panel;
    std::unique_ptr<QSignalSpy> edits;
    std::unique_ptr<QSignalSpy> messages;
    Project project;
    int32_t clip = 0;

    Rows()
    {
        context->setMyEffects(MyEffects::at(dir.subdir(QStringLiteral("effects"))));
        // Installed before the panel receives the context, so look files in these tests go through
        // the renderer's own reader instead of a stub.
        installEffectEngine(*context);
        context->registerOpenFilesChooser([this](QWidget *, const QString &, const QString &, const QString &, bool) {
            return chosenFile.isEmpty() ? QStringList() : QStringList{chosenFile};
        });
        context->registerQuestionAsker([this](QWidget *, const QString &title, const QString &text, int, int) {
            warnings.append(title + QStringLiteral(": ") + text);
            return 0;
        });
        panel = std::make_unique<EffectControls>();
        panel->setContext(context);
        edits = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::changed);
        messages = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::message);
        // The clip is only placed in the project here. The panel knows nothing of it until show(),
        // which leaves a test time to prepare its effects first.
        clip = put(project, addFile(project, 500), V1, 0, 50);
    }
    // An empty selection stands for the default clip, so this cannot show the panel with nothing
    // selected. It also hands over the fixture's project: edits made in the panel are lost unless
    // the test first copies them back into project.
    void show(const QSet<int32_t> &selection = {})
    {
        panel->setProject(project, selection.isEmpty() ? QSet<int32_t>{clip} : selection);
    }
    // Finds a widget by object name among the panel's live children. Without the flush, a row
    // waiting for deletion could be found under the same name as its replacement. Pointers into
    // rebuilt rows may therefore be dead after this call and have to be fetched again. Null means
    // no such widget, which tests use to show that a row is gone.
    template <class T>
    T *find(const char *name) const
    {
        // Rebuilt rows go with the next event-loop turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    // The bytes are flushed when f closes at the end of the function, so the file is complete by
    // the time the caller uses the path. An existing file of that name is overwritten.
    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    Animation fx() const { return panel->project().clip(clip)->fx; }
};

// The smallest three-dimensional table: size 2 needs 2 x 2 x 2 = 8 rows, with red changing
// fastest. Each corner maps to itself, so the look leaves colours as they are.
const QByteArray kCube = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

} // namespace

// Each test, and each data row, creates its own Rows, so the edit counts start at zero and then
// run on through the test: a later check counts the earlier steps too.
class TstEffectControlsRows : public QObject
{
    Q_OBJECT

private slots:
    void lookFile_data();
    void lookFile();
    void aLookLaterReplacedByAFifoNeverStalls();
    void greenScreen();
    void threeDLayers_data();
    void threeDLayers();
    void editToolValue_data();
    void editToolValue();
    void toolRows();
    void videoEffectRows();
};

// Only a three-dimensional table is taken. The last row is a well-formed table of the other kind,
// so it shows that the reader looks at the type and not merely for numbers.
void TstEffectControlsRows::lookFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a cube") << kCube << true;
    QTest::newRow("not a cube") << QByteArray("hello\n") << false;
    QTest::newRow("a one-dimensional table") << QByteArray("LUT_1D_SIZE 2\n0 0 0\n1 1 1\n") << false;
}

void TstEffectControlsRows::lookFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    Rows r;
    r.show();
    // The label and the clear button are fetched once and still used after setProject(), so this
    // test relies on the look row being filled again in place, not rebuilt.
    QWidget *row = r.find<QWidget>("lookRow");
    auto *status = row->findChild<QLabel *>(QStringLiteral("status"));
    auto *clear = row->findChild<QToolButton *>(QStringLiteral("flat"));
    QVERIFY(status && clear);
    QCOMPARE(status->text(), QStringLiteral("None"));
    QVERIFY(!clear->isEnabled());
    r.chosenFile = r.file(QStringLiteral("warm.cube"), bytes);
    r.find<QToolButton>("lookChoose")->click();
    if (!taken) {
        // A refused file must leave no trace in the undo history; the reason goes to the user as a
        // single warning.
        QCOMPARE(r.edits->size(), 0);
        QCOMPARE(r.warnings.size(), 1);
        QVERIFY(r.warnings.first().startsWith(QStringLiteral("Look file: ")));
        return;
    }
    QCOMPARE(r.edits->size(), 1);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("Look (LUT)"));
    // The clip stores the full path, while the row shows only the file name and keeps the path for
    // the tool tip.
    QCOMPARE(r.fx().lut, r.chosenFile);
    r.panel->setProject(r.panel->project(), {r.clip});
    QCOMPARE(status->text(), QStringLiteral("warm.cube"));
    QCOMPARE(status->toolTip(), r.chosenFile);
    QVERIFY(clear->isEnabled());
    // The same file again is a step of its own; a cancelled choice is none.
    r.find<QToolButton>("lookChoose")->click();
    QCOMPARE(r.edits->size(), 2);
    r.chosenFile.clear();
    r.find<QToolButton>("lookChoose")->click();
    QCOMPARE(r.edits->size(), 2);
    // click() does nothing on a disabled button, so this also depends on the button having been
    // enabled when a look was set.
    clear->click();
    QCOMPARE(r.edits->size(), 3);
    QVERIFY(r.fx().lut.isEmpty());
}

// Opening a FIFO for reading normally blocks until somebody opens it for writing. If moving the
// playhead or filling the rows opened the look file again, the user interface would hang; the
// panel has to manage with what it already knows.
void TstEffectControlsRows::aLookLaterReplacedByAFifoNeverStalls()
{
    Rows r;
    r.chosenFile = r.file(QStringLiteral("look.cube"), kCube);
    r.show();
    r.find<QToolButton>("lookChoose")->click();
    QCOMPARE(r.edits->size(), 1);
    // The regular file has to go first, since mkfifo() fails if the path exists.
    QVERIFY(QFile::remove(r.chosenFile));
    QCOMPARE(mkfifo(QFile::encodeName(r.chosenFile).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    // Twenty rounds of the two calls that come most often during playback and editing: a new
    // playhead position and a refill of the rows.
    for (qint64 f = 0; f < 20; ++f) {
        r.panel->setPlayhead(f);
        r.panel->setProject(r.panel->project(), {r.clip});
    }
    // The limit is generous so that a slow machine passes. A read that really blocks would not get
    // as far as this line.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(r.find<QWidget>("lookRow")->findChild<QLabel *>(QStringLiteral("status"))->text(),
             QStringLiteral("look.cube"));
}

void TstEffectControlsRows::greenScreen()
{
    Rows r;
    QColor asked;
    // Stands in for the colour dialog: it notes the colour the dialog would open with and answers
    // blue.
    r.panel->setColorChooser([&](QWidget *, const QColor &start, const QString &) {
        asked = start;
        return QColor(0, 0, 255);
    });
    r.show();
    auto *on = r.find<QCheckBox>("keyOn");
    auto *colour = r.find<QToolButton>("keyColour");
    QVERIFY(!on->isChecked());
    // The colour button shows its colour in the style sheet. #00b140 is the same colour as
    // QColor(0, 177, 64) below, since hexadecimal b1 is 177 and 40 is 64.
    QVERIFY(colour->styleSheet().contains(QStringLiteral("#00b140")));
    colour->click();
    QCOMPARE(asked, QColor(0, 177, 64));
    // Picking a colour also switches the key on, and both changes belong to one step, so one undo
    // takes them back together.
    QCOMPARE(r.edits->size(), 1);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("Green screen"));
    QVERIFY(r.fx().keyOn);
    QCOMPARE(r.fx().keyColor, QColor(0, 0, 255));
    r.panel->setProject(r.panel->project(), {r.clip});
    QVERIFY(on->isChecked());
    QVERIFY(colour->styleSheet().contains(QStringLiteral("#0000ff")));
    QCOMPARE(r.edits->size(), 1); // filling never edits
    on->click();
    QCOMPARE(r.edits->size(), 2);
    QVERIFY(!r.fx().keyOn);
    // A cancelled colour changes nothing.
    r.panel->setColorChooser([](QWidget *, const QColor &, const QString &) { return QColor(); });
    // The chooser now returns an invalid QColor, which stands for a cancelled dialog.
    colour->click();
    QCOMPARE(r.edits->size(), 2);
}

void TstEffectControlsRows::threeDLayers_data()
{
    QTest::addColumn<bool>("withPictures");
    QTest::newRow("one of three changes") << true;
    QTest::newRow("nothing to change") << false;
}

// The selection mixes a clip that is already 3D, a sound clip and a camera, none of which can
// change. Only the default clip can, so adding it or leaving it out decides between one edit and
// none.
void TstEffectControlsRows::threeDLayers()
{
    QFETCH(bool, withPictures);
    Rows r;
    const int32_t m = r.project.clip(r.clip)->media;
    const int32_t already = put(r.project, m, V2, 0, 50);
    r.project.clip(already)->fx->is3d = true;
    const int32_t sound = put(r.project, m, A1, 0, 50);
    Media camera;
    // A camera sits on a video track like a picture does, so the track alone is not enough to tell
    // whether a clip can become a 3D layer.
    camera.generator = QStringLiteral("camera");
    const int32_t cam = put(r.project, r.project.addMedia(camera), V2, 60, 50);
    QSet<int32_t> selection{already, sound, cam};
    if (withPictures)
        selection.insert(r.clip);
    r.show(selection);
    r.panel->makeThreeDLayers();
    if (!withPictures) {
        // When no clip would change there is no empty undo step, only a message.
        QCOMPARE(r.edits->size(), 0);
        QCOMPARE(r.messages->last().at(0).toString(),
                 QStringLiteral("Select a picture clip first, or drag it onto one"));
        return;
    }
    QCOMPARE(r.edits->size(), 1);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("3D layers"));
    const Project after = r.panel->project();
    QVERIFY(after.clip(r.clip)->fx->is3d);
    QVERIFY(!after.clip(sound)->fx->is3d);
    QVERIFY(!after.clip(cam)->fx->is3d);
    QVERIFY(r.messages->last().at(0).toString().startsWith(QStringLiteral("A 3D layer now")));
    // The row shows the flag; toggling it is one step "3D layer".
    r.panel->setProject(after, {r.clip});
    auto *box = r.find<QCheckBox>("threeDLayer");
    QVERIFY(box->isChecked());
    // The box was checked, so this click takes the flag away again and adds a step of its own
    // after the first.
    box->click();
    QCOMPARE(r.edits->size(), 2);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("3D layer"));
    QVERIFY(!r.fx().is3d);
}

// The tool under test is looked up at run time, so its minimum is not known here: a negative
// stored value stands for "the tool's own minimum", and NaN for "no edit". Index 5 is already out
// of range, because the chosen tool has at most five values, with indices 0 to 4.
void TstEffectControlsRows::editToolValue_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("stored"); // NaN: no step
    const double none = std::nan("");
    QTest::newRow("150 is clamped to 100") << 0 << 0 << 150.0 << 100.0;
    QTest::newRow("below the minimum") << 0 << 0 << -1e9 << -1.0;
    QTest::newRow("value index 6 is ignored") << 0 << 6 << 50.0 << none;
    QTest::newRow("past the tool's values") << 0 << 5 << 50.0 << none;
    QTest::newRow("no such slot") << 3 << 0 << 50.0 << none;
}

namespace {

// A tool whose first value reaches 100 and which has fewer than six values.
int hundredTool()
{
    // Searches the catalogue instead of naming a tool, so the test survives changes in the list.
    // The first value must be a plain number with a maximum of exactly 100, or the clamping of 150
    // to 100 would not hold.
    for (int t = 0; t < afx::toolCount(); ++t) {
        if (afx::toolParamCount(t) > 0 && afx::toolParamCount(t) < 6 && afx::toolParamMax(t, 0) == 100
            && afx::toolParamChoices(t, 0).isEmpty() && afx::toolStage(t) != 2)
            return t;
    }
    // No tool fits; editToolValue() stops on this with its own check.
    return -1;
}

} // namespace

void TstEffectControlsRows::editToolValue()
{
    QFETCH(int, slot);
    QFETCH(int, value);
    QFETCH(double, x);
    QFETCH(double, stored);
    Rows r;
    const int tool = hundredTool();
    QVERIFY(tool >= 0);
    // The clip holds exactly one tool, in slot 0, which is what makes slot 3 an invalid one.
    r.project.clip(r.clip)->fx->tools = {afx::defaultTool(tool)};
    r.show();
    r.panel->editToolValue(slot, value, x);
    // NaN is not equal even to itself, so the marker has to be tested with isnan() and not with a
    // comparison.
    if (std::isnan(stored)) {
        QCOMPARE(r.edits->size(), 0);
        return;
    }
    QCOMPARE(r.edits->size(), 1);
    const double minimum = afx::toolParamMin(tool, 0);
    QCOMPARE(r.fx().tools.first().v[0], stored < 0 ? minimum : stored);
    QCOMPARE(r.edits->last().at(1).toString(),
             afx::toolTitle(tool) + QStringLiteral(": ") + afx::toolParamName(tool, 0));
    // The merge key names the clip and the value being edited; both indices are 0 here.
    QCOMPARE(r.edits->last().at(2).toString(), QStringLiteral("tool/%1/0/0").arg(r.clip));
}

// Follows two tools through adding, choosing a file, reordering and changing a value. Each part
// builds on the state and the edit count the previous one left behind.
void TstEffectControlsRows::toolRows()
{
    Rows r;
    r.show();
    QVERIFY(r.find<QLabel>("noTools"));
    int cubeTool = -1;
    // Takes the first tool that reads a cube file, leaving out stage 2 as hundredTool() does.
    for (int t = 0; t < afx::toolCount() && cubeTool < 0; ++t) {
        if (afx::toolFileKind(t) == QLatin1String("cube") && afx::toolStage(t) != 2)
            cubeTool = t;
    }
    QVERIFY(cubeTool >= 0);
    // Added through the chooser: one step.
    auto *add = r.find<QComboBox>("addTool");
    const int item = add->findData(cubeTool);
    // Entry 0 is the resting entry to which the box returns after a choice, so a real tool has to
    // be found behind it.
    QVERIFY(item > 0);
    // The signal is emitted by hand because Qt sends activated() for a user's choice only, not
    // when code sets the index.
    emit add->activated(item);
    QCOMPARE(r.edits->size(), 1);
    QCOMPARE(add->currentIndex(), 0);
    // Brings the added tool into the fixture's project; otherwise show() would hand the panel the
    // old project without it. The second tool is then appended directly, which adds no step.
    r.project = r.panel->project();
    r.project.clip(r.clip)->fx->tools.append(afx::defaultTool(hundredTool()));
    r.show();
    QWidget *first = r.find<QWidget>("tool0");
    QVERIFY(first);
    auto *label = first->findChild<QLabel *>(QStringLiteral("toolFile"));
    QCOMPARE(label->text(), QStringLiteral("No look file"));
    // A file the reader refuses changes nothing and names the reason.
    r.chosenFile = r.file(QStringLiteral("bad.cube"), "no table here\n");
    first->findChild<QPushButton *>()->click();
    // Still one, the step that added the tool.
    QCOMPARE(r.edits->size(), 1);
    QCOMPARE(r.warnings.size(), 1);
    r.chosenFile = r.file(QStringLiteral("good.cube"), kCube);
    first->findChild<QPushButton *>()->click();
    QCOMPARE(r.edits->size(), 2);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("Look file"));
    r.panel->setProject(r.panel->project(), {r.clip});
    // Fetched again because the rows may have been rebuilt by setProject(), which would leave the
    // old pointer pointing at a deleted row.
    first = r.find<QWidget>("tool0");
    QCOMPARE(first->findChild<QLabel *>(QStringLiteral("toolFile"))->text(), QStringLiteral("good.cube"));
    // Moving: the last tool cannot go later; the first one down is one "Tool order" step.
    const QList<QToolButton *> firstButtons = first->findChildren<QToolButton *>(QStringLiteral("flat"));
    const QList<QToolButton *> lastButtons =
        r.find<QWidget>("tool1")->findChildren<QToolButton *>(QStringLiteral("flat"));
    // In a tool's header, button 0 moves it earlier and button 1 later. Each is disabled where
    // there is no neighbour on that side.
    QVERIFY(!firstButtons.at(0)->isEnabled());
    QVERIFY(!lastButtons.at(1)->isEnabled());
    firstButtons.at(1)->click();
    QCOMPARE(r.edits->size(), 3);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("Tool order"));
    // After the move the two have changed places, so slot 0 now holds the tool that was appended
    // second. The value edit below therefore works on that tool.
    QCOMPARE(r.fx().tools.first().id, afx::toolId(hundredTool()));
    // A slider move is a value edit with the tool's merge key.
    r.panel->setProject(r.panel->project(), {r.clip});
    auto *box = r.find<QDoubleSpinBox>("tool0Value0");
    QVERIFY(box);
    box->setValue(42);
    QCOMPARE(r.edits->size(), 4);
    QCOMPARE(r.edits->last().at(2).toString(), QStringLiteral("tool/%1/0/0").arg(r.clip));
    QCOMPARE(r.fx().tools.first().v[0], 42.0);
}

namespace {

// The first catalogue effect with a parameter of that kind: "text", "choice" or "number" (all numbers).
int effectWith(const QString &kind, int *param)
{
    // Goes through the effects in catalogue order and returns the index of the first match, with
    // the parameter's position in *param. For an effect with a number and then a choice, "choice"
    // gives position 1, while "number" passes it over, because that kind requires all parameters
    // of the effect to be numbers.
    const QList<VideoEffectDef> all = videoEffectCatalogue();
    for (int k = 0; k < all.size(); ++k) {
        const QList<VideoEffectParamDef> &ps = all.at(k).params;
        for (int i = 0; i < ps.size(); ++i) {
            const bool text = !ps.at(i).text.isEmpty();
            // A parameter with a text counts as text even if it is also marked as a choice, so the
            // two kinds do not overlap.
            const bool choice = ps.at(i).choice && !text;
            const bool allNumbers = std::all_of(ps.begin(), ps.end(), [](const VideoEffectParamDef &p) {
                return p.text.isEmpty() && !p.choice;
            });
            if ((kind == QLatin1String("text") && text) || (kind == QLatin1String("choice") && choice)
                || (kind == QLatin1String("number") && allNumbers && !ps.isEmpty())) {
                *param = i;
                return k;
            }
        }
    }
    // Nothing matched; *param keeps the value the caller gave it.
    return -1;
}

QList<QToolButton *> headerOf(QWidget *effect)
{
    // Direct children only, so buttons inside the parameter rows are not counted and the positions
    // in the list stay those of the header's own buttons.
    return effect->findChildren<QToolButton *>(QStringLiteral("flat"), Qt::FindDirectChildrenOnly);
}

} // namespace

void TstEffectControlsRows::videoEffectRows()
{
    Rows r;
    int textParam = 0, choiceParam = 0, numberParam = 0;
    const int withText = effectWith(QStringLiteral("text"), &textParam);
    const int withChoice = effectWith(QStringLiteral("choice"), &choiceParam);
    const int numbers = effectWith(QStringLiteral("number"), &numberParam);
    // The two effects must differ, because the check after the move tells from the effect's index
    // which slot it should be in.
    QVERIFY(withText >= 0 && withChoice >= 0 && numbers >= 0 && withChoice != numbers);
    r.show();
    QVERIFY(!r.find<QWidget>("videoEffect0"));

    // Slot 0: numbers with a key; slot 1: a choice effect.
    FxEffect first = defaultFxEffect(numbers);
    // Two keys, at frames 10 and 20. They serve as a mark that can be followed through the move,
    // the duplicate and the reset.
    first.params[0].keys = {Keyframe{10, 1}, Keyframe{20, 2}};
    r.project.clip(r.clip)->fx->effects = {first, defaultFxEffect(withChoice)};
    r.show();
    QVERIFY(r.find<QWidget>(QStringLiteral("param%1").arg(effectParamId(0, numbers, 0)).toUtf8().constData()));
    QList<QToolButton *> buttons = headerOf(r.find<QWidget>("videoEffect0"));
    QCOMPARE(buttons.size(), 6); // fold, earlier, later, duplicate, reset, remove
    QVERIFY(!buttons.at(1)->isEnabled());
    QVERIFY(!headerOf(r.find<QWidget>("videoEffect1")).at(2)->isEnabled());

    // Later: one step, the ids follow the slot.
    buttons.at(2)->click();
    QCOMPARE(r.edits->size(), 1);
    QCOMPARE(r.edits->last().at(1).toString(), QStringLiteral("Effect order"));
    r.panel->setProject(r.panel->project(), {r.clip});
    // A parameter id is made from slot, effect and parameter, so moving an effect changes its ids:
    // the row for slot 0 must disappear and the same parameter turn up under slot 1.
    QVERIFY(!r.find<QWidget>(QStringLiteral("param%1").arg(effectParamId(0, numbers, 0)).toUtf8().constData()));
    QVERIFY(r.find<QWidget>(QStringLiteral("param%1").arg(effectParamId(1, numbers, 0)).toUtf8().constData()));
    for (const KeyframeRow &row : r.panel->keyframeRows()) {
        // The list also holds rows of the clip's ordinary parameters, with ids below this base;
        // those cannot be split into slot and effect.
        if (row.id >= kEffectParamBase) {
            int slot = -1;
            int effect = -1;
            splitEffectParamId(row.id, &slot, &effect, nullptr);
            QCOMPARE(slot, effect == numbers ? 1 : 0);
        }
    }

    // A keyed choice: choosing removes its keys in the same step.
    Project keyed = r.panel->project();
    // The choice effect is in slot 0 since the move. Without removing the keys, the newly chosen
    // value would be overruled by the animation.
    keyed.clip(r.clip)->fx->effects[0].params[choiceParam].keys = {Keyframe{5, 1}, Keyframe{9, 0}};
    r.panel->setProject(keyed, {r.clip});
    auto *choice = r.find<QComboBox>(QStringLiteral("videoEffect0Choice%1").arg(choiceParam).toUtf8().constData());
    QVERIFY(choice);
    // Emitted by hand, as for the tool chooser: setting the index in code would not send this
    // signal.
    emit choice->activated(1);
    QCOMPARE(r.edits->size(), 2);
    QVERIFY(r.fx().effects.at(0).params.at(choiceParam).keys.isEmpty());
    QCOMPARE(r.fx().effects.at(0).params.at(choiceParam).value, 1.0);

    // Duplicate the keyed numbers (now slot 1): three effects, the copy at slot 2 with its keys.
    r.panel->setProject(r.panel->project(), {r.clip});
    headerOf(r.find<QWidget>("videoEffect1")).at(3)->click();
    QCOMPARE(r.edits->size(), 3);
    QCOMPARE(r.fx().effects.size(), 3);
    // The copy goes directly behind its original, from slot 1 to slot 2, and takes both keys
    // along.
    QCOMPARE(r.fx().effects.at(2).params.at(0).keys.size(), 2);
    QVERIFY(r.edits->last().at(1).toString().startsWith(QStringLiteral("Duplicated: ")));

    // Reset of an effect that is off keeps it off and drops its keys.
    Project off = r.panel->project();
    // Switched off in the project rather than through the panel, so the edit count stays at 3 and
    // the reset becomes step 4.
    off.clip(r.clip)->fx->effects[2].on = false;
    r.panel->setProject(off, {r.clip});
    headerOf(r.find<QWidget>("videoEffect2")).at(4)->click();
    QCOMPARE(r.edits->size(), 4);
    QVERIFY(!r.fx().effects.at(2).on);
    QVERIFY(r.fx().effects.at(2).params.at(0).keys.isEmpty());

    // A text parameter: the same text makes no step; a new one fills the texts first.
    Project texts = r.panel->project();
    FxEffect words = defaultFxEffect(withText);
    // Plays an effect that has no stored texts yet; the row still has to show something and must
    // cope with the list being empty.
    words.texts.clear();
    texts.clip(r.clip)->fx->effects = {words};
    r.panel->setProject(texts, {r.clip});
    auto *line = r.find<QLineEdit>(QStringLiteral("videoEffect0Text%1").arg(textParam).toUtf8().constData());
    QVERIFY(line);
    // Qt also sends editingFinished() when a line merely loses focus, so unchanged text must not
    // make a step.
    emit line->editingFinished();
    QCOMPARE(r.edits->size(), 4);
    line->setText(QStringLiteral("Hello there"));
    emit line->editingFinished();
    QCOMPARE(r.edits->size(), 5);
    // A text is stored at its parameter's index, so the list first has to grow to one entry per
    // parameter: writing index 2 into an empty list would be out of range.
    QCOMPARE(r.fx().effects.at(0).texts.size(), videoEffectCatalogue().at(withText).params.size());
    QCOMPARE(r.fx().effects.at(0).texts.at(textParam), QStringLiteral("Hello there"));

    // Folding rebuilds without rows and makes no step.
    r.panel->setProject(r.panel->project(), {r.clip});
    headerOf(r.find<QWidget>("videoEffect0")).at(0)->click();
    QCOMPARE(r.edits->size(), 5);
    // find() removes rows awaiting deletion before it searches, so null means that the folded
    // effect really has no text row and not just a hidden one.
    QVERIFY(!r.find<QLineEdit>(QStringLiteral("videoEffect0Text%1").arg(textParam).toUtf8().constData()));
}

QTEST_MAIN(TstEffectControlsRows)
#include "tst_effectcontrolsrows.moc"
