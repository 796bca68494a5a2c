// The text design rows of a title: layers added, removed, switched and
// reordered, settings by slider, box, choice and formula with their merge
// keys, looks chosen, and designs opened and saved as files.
#include "editor/library/mydesigns.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Builds a design with one default layer for each kind, in the given order. No id or font is set
// here, and an empty list gives a design without layers.
TextDesign designOf(const QStringList &kinds, const QString &name = QStringLiteral("Mine"))
{
    TextDesign d;
    d.name = name;
    for (const QString &k : kinds)
        d.layers.append(TextDesign::newLayer(k));
    return d;
}

// Reads the kinds back through the parser, so the tests compare the stored form of a design, with
// the layer order included.
QStringList kindsOf(const QJsonObject &design)
{
    QStringList out;
    for (const DesignLayer &l : TextDesign::fromJson(design).layers)
        out.append(l.kind);
    return out;
}

// Fixture with a title clip and a plain video clip on V1, and a panel wired to a context whose
// dialogs are answered from the fields below, so no window blocks a test. Each edit is written
// back into project and shown again, which means design() and parsed() give the state after the
// last step. The lambdas hold this, so a Shown has to stay where it was built.
struct Shown
{
    TempDataDir dir;
    std::shared_ptr<EditorContext> context = std::make_shared<EditorContext>();
    Project project;
    int32_t clip = 0;
    int32_t video = 0;
    std::unique_ptr<EffectControls> panel = std::make_unique<EffectControls>();
    std::unique_ptr<QSignalSpy> edits;
    std::unique_ptr<QSignalSpy> messages;
    // What the save chooser was offered last; it holds the folder together with the proposed file
    // name.
    QString proposal;
    // The path both file choosers answer with. Empty stands for a cancelled dialog.
    QString chosen;
    // The name typed when asked for one. A null string stands for cancel, while an empty but
    // non-null one still counts as an answer.
    QString answer = QStringLiteral("My look");
    // Questions and warnings that were put to the user, each as "title: text".
    QStringList warnings;

    explicit Shown(const TextDesign &design = TextDesign(), bool title = true)
    {
        // My designs lives in the temporary folder, so saving in a test does not touch the user's
        // own designs.
        context->setMyDesigns(std::make_shared<MyDesigns>(dir.subdir(QStringLiteral("designs"))));
        context->registerSaveFileChooser([this](QWidget *, const QString &, const QString &folder, const QString &) {
            proposal = folder;
            return chosen;
        });
        context->registerOpenFilesChooser([this](QWidget *, const QString &, const QString &, const QString &, bool) {
            return chosen.isEmpty() ? QStringList() : QStringList{chosen};
        });
        // Notes the text and answers 0 at once; a test checks afterwards whether anything was
        // asked.
        context->registerQuestionAsker([this](QWidget *, const QString &t, const QString &text, int, int) {
            warnings.append(t + QStringLiteral(": ") + text);
            return 0;
        });
        context->registerTextAsker([this](QWidget *, const QString &, const QString &, const QString &, bool *ok) {
            *ok = !answer.isNull();
            return answer;
        });
        panel->setContext(context);
        Media m;
        // The generator is what tells this clip from the plain video below, for which the design
        // rows stay hidden.
        m.generator = QStringLiteral("text");
        m.hasVideo = true;
        // 40000000 microseconds are 40 seconds.
        m.durationUs = 40000000;
        clip = put(project, project.addMedia(m), V1, 0, 100);
        project.clip(clip)->fx->text = QStringLiteral("Hello");
        // For an empty design the clip's field is left untouched, so the title starts with no
        // design at all.
        if (!design.isEmpty())
            project.clip(clip)->fx->design = TextDesign::toJson(design);
        Media v;
        v.hasVideo = true;
        v.durationUs = 40000000;
        video = put(project, project.addMedia(v), V1, 200, 100);
        panel->resize(600, 1400);
        panel->show();
        // The first fill comes before the spies, so it cannot add to their counts.
        select(title ? clip : video);
        // Qt calls slots in the order they were connected: the spy has recorded an edit before the
        // write-back below shows it again.
        edits = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::changed);
        messages = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::message);
        // The window commits each step and shows the result again.
        QObject::connect(panel.get(), &EffectControls::changed, panel.get(),
                         [this](const Project &p) { select(m_selected, p); });
    }
    void select(int32_t id) { select(id, project); }
    // Makes p the current project and shows one clip of it. The id is kept first, because the
    // write-back shows the same clip again after an edit. A test may change project in place and
    // pass it here, as saveDesign() does.
    void select(int32_t id, const Project &p)
    {
        m_selected = id;
        project = p;
        panel->setProject(project, {id});
    }
    template <class T>
    T *find(const QString &name) const
    {
        return panel->findChild<T *>(name);
    }
    // Reads the title clip even while the video is selected; the object is empty when the title
    // has no design.
    QJsonObject design() const { return project.clip(clip)->fx->design; }
    TextDesign parsed() const { return TextDesign::fromJson(design()); }
    // This and lastKey() need at least one recorded edit.
    QString lastWhat() const { return edits->last().at(1).toString(); }
    QString lastKey() const { return edits->last().at(2).toString(); }
    // Adds a layer the way a user does, through the chooser, and not by changing the design
    // directly.
    void addLayer(const QString &kind)
    {
        auto *adder = find<QComboBox>(QStringLiteral("addDesignLayer"));
        const int index = adder->findData(kind);
        // Item 0 is the chooser's resting item and a missing kind gives -1, so a real kind lies
        // above 0.
        QVERIFY(index > 0);
        adder->setCurrentIndex(index);
        // setCurrentIndex alone does not send activated, which stands for a user's choice, so it
        // is emitted here.
        emit adder->activated(index);
    }
    // The setting line of a key in the shown settings area.
    template <class T>
    T *setting(const QString &key, const QString &name) const
    {
        // Lines taken out are deleted, and new ones shown, by the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deferred deletions are sent by the call above because processEvents does not promise to
        // run them; this call then handles the rest, such as showing new lines.
        QCoreApplication::processEvents();
        QWidget *line = nullptr;
        // Several lines may carry the same name, for example a hidden one beside the shown one, so
        // visibility decides. isVisibleTo asks about the state up to the panel, whether or not the
        // window is on the screen.
        for (QWidget *w : panel->findChildren<QWidget *>(QStringLiteral("designSetting_") + key)) {
            if (w->isVisibleTo(panel.get()))
                line = w;
        }
        // Gives null when the line or the control in it is missing. formulaToggle() relies on that
        // to see that the slider is gone.
        return line ? line->findChild<T *>(name) : nullptr;
    }
    // The clip on show, used by the write-back to keep the selection after an edit.
    int32_t m_selected = 0;
};

} // namespace

class TestEffectRowTextDesign : public QObject
{
    Q_OBJECT
private slots:
    void rowsShowOnlyForTitles();
    void addLayer_data();
    void addLayer();
    void firstLayerMakesADesign();
    void removeLayer_data();
    void removeLayer();
    void numberSettings_data();
    void numberSettings();
    void typedValueBeyondTheSlider();
    void choiceSetting();
    void formulaToggle();
    void formulaField_data();
    void formulaField();
    void colourButton();
    void layerSwitches();
    void layerOrder();
    void applyDesign_data();
    void applyDesign();
    void applyOnVideoAsksForTitle();
    void lookListShowsTheChosenDesign();
    void takeDesignOff();
    void saveDesign_data();
    void saveDesign();
    void openDesignFile();
};

void TestEffectRowTextDesign::rowsShowOnlyForTitles()
{
    Shown s(designOf({QStringLiteral("fill")}));
    QVERIFY(s.panel->isGroupShown(QStringLiteral("Text design (.jvbps)")));
    QCOMPARE(s.panel->designLayerCount(), 1);
    QCOMPARE(s.find<QLabel>(QStringLiteral("designName"))->text(), QStringLiteral("Mine"));
    // The same panel is used for both clips, so the group has to disappear when the selection
    // changes.
    s.select(s.video);
    QVERIFY(!s.panel->isGroupShown(QStringLiteral("Text design (.jvbps)")));
    // Filling the rows made no step.
    QVERIFY(s.edits->isEmpty());
}

void TestEffectRowTextDesign::addLayer_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("chosenAfter");
    // Shared start for the rows below; chosen and chosenAfter are row numbers counted from 0.
    const QStringList three{QStringLiteral("fill"), QStringLiteral("stroke"), QStringLiteral("gradient")};
    // Shadow and glow go to row 0 whichever row is chosen. A fill goes right behind the chosen
    // one, here row 0, and so lands in row 1. The bevel comes after the last of three layers, in
    // row 3. In each case the new layer becomes the chosen one.
    QTest::newRow("shadow goes first") << three << 2 << "shadow" << QStringList{"shadow", "fill", "stroke", "gradient"}
                                       << 0;
    QTest::newRow("glow goes first") << three << 1 << "glow" << QStringList{"glow", "fill", "stroke", "gradient"} << 0;
    QTest::newRow("fill after the chosen")
        << three << 0 << "fill" << QStringList{"fill", "fill", "stroke", "gradient"} << 1;
    QTest::newRow("bevel at the end") << three << 2 << "bevel" << QStringList{"fill", "stroke", "gradient", "bevel"}
                                      << 3;
}

// Checks one added layer in three places: the stored design, the panel's chosen layer and the
// visible list, which have to agree after the write-back.
void TestEffectRowTextDesign::addLayer()
{
    QFETCH(QStringList, kinds);
    QFETCH(int, chosen);
    QFETCH(QString, kind);
    QFETCH(QStringList, after);
    QFETCH(int, chosenAfter);
    Shown s(designOf(kinds));
    s.find<QListWidget>(QStringLiteral("designLayers"))->setCurrentRow(chosen);
    // The panel takes its chosen layer from the list's current row.
    QCOMPARE(s.panel->designLayer(), chosen);
    s.addLayer(kind);
    QCOMPARE(kindsOf(s.design()), after);
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.lastWhat(), QStringLiteral("Design layer added: ") + TextDesign::layerKindName(kind));
    // An empty key keeps each added layer a step of its own.
    QCOMPARE(s.lastKey(), QString());
    QCOMPARE(s.panel->designLayer(), chosenAfter);
    auto *list = s.find<QListWidget>(QStringLiteral("designLayers"));
    QCOMPARE(list->count(), after.size());
    QCOMPARE(list->currentRow(), chosenAfter);
    // The adder goes back to its first item.
    QCOMPARE(s.find<QComboBox>(QStringLiteral("addDesignLayer"))->currentIndex(), 0);
    // The new layer holds every setting at its default.
    const DesignLayer added = s.parsed().layers.at(chosenAfter);
    QCOMPARE(added, TextDesign::newLayer(kind));
}

// Follows a title from no design to its first layer, where the hint gives way to the list and the
// design gets a name.
void TestEffectRowTextDesign::firstLayerMakesADesign()
{
    Shown s;
    auto *list = s.find<QListWidget>(QStringLiteral("designLayers"));
    QWidget *rows = s.find<QWidget>(QStringLiteral("textDesignRows"));
    QLabel *hint = nullptr;
    // The rows hold more than one label named "status", so the text tells which one is the hint.
    for (QLabel *l : rows->findChildren<QLabel *>(QStringLiteral("status"))) {
        if (l->text().startsWith(QStringLiteral("No design")))
            hint = l;
    }
    QVERIFY(hint && hint->isVisible());
    QVERIFY(!list->isVisible());
    QCOMPARE(s.find<QLabel>(QStringLiteral("designName"))->text(), QStringLiteral("No design"));
    QVERIFY(!s.find<QToolButton>(QStringLiteral("removeDesignLayer"))->isEnabled());
    auto *look = s.find<QPushButton>(QStringLiteral("titleLook"));
    // Icons cannot be compared with each other, so the picture is drawn into an image and kept for
    // the comparison after the edit.
    const QImage plainIcon = look->icon().pixmap(look->iconSize()).toImage();
    QVERIFY(!plainIcon.isNull()); // the 3D look's own picture
    s.addLayer(QStringLiteral("fill"));
    // The title row's look button names the design and shows it.
    QCOMPARE(look->text(), QStringLiteral("My design"));
    QVERIFY(!look->icon().isNull());
    // The image must have changed; a non-null icon alone could still be the old picture.
    QVERIFY(look->icon().pixmap(look->iconSize()).toImage() != plainIcon);
    QCOMPARE(s.parsed().name, QStringLiteral("My design"));
    QCOMPARE(kindsOf(s.design()), QStringList{QStringLiteral("fill")});
    QVERIFY(!hint->isVisible());
    QVERIFY(list->isVisible());
    QCOMPARE(s.find<QLabel>(QStringLiteral("designName"))->text(), QStringLiteral("My design"));
    QVERIFY(s.find<QToolButton>(QStringLiteral("removeDesignLayer"))->isEnabled());
}

void TestEffectRowTextDesign::removeLayer_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("chosenAfter");
    const QStringList four{QStringLiteral("fill"), QStringLiteral("stroke"), QStringLiteral("gradient"),
                           QStringLiteral("glow")};
    // Taking out row 0 leaves 0 chosen, which is now the next layer. Taking out the last row, 3,
    // moves the choice to 2. With nothing left the number stays 0.
    QTest::newRow("first") << four << 0 << QStringList{"stroke", "gradient", "glow"} << 0;
    QTest::newRow("fourth") << four << 3 << QStringList{"fill", "stroke", "gradient"} << 2;
    QTest::newRow("the only one") << QStringList{"fill"} << 0 << QStringList{} << 0;
}

// Also covers the removal of the only layer, after which the clip must hold no design instead of
// an empty one.
void TestEffectRowTextDesign::removeLayer()
{
    QFETCH(QStringList, kinds);
    QFETCH(int, chosen);
    QFETCH(QStringList, after);
    QFETCH(int, chosenAfter);
    Shown s(designOf(kinds));
    s.find<QListWidget>(QStringLiteral("designLayers"))->setCurrentRow(chosen);
    s.find<QToolButton>(QStringLiteral("removeDesignLayer"))->click();
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.lastWhat(), QStringLiteral("Design layer removed"));
    QCOMPARE(kindsOf(s.design()), after);
    // Read after the write-back, so this is the choice made for the design that is left.
    QCOMPARE(s.panel->designLayer(), chosenAfter);
    QCOMPARE(s.panel->designLayerCount(), after.size());
    if (after.isEmpty()) {
        // A design without layers is taken off the title.
        QVERIFY(s.design().isEmpty());
        QCOMPARE(s.find<QLabel>(QStringLiteral("designName"))->text(), QStringLiteral("No design"));
    }
}

void TestEffectRowTextDesign::numberSettings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("moveTo");
    // Sliders hold whole numbers, so the stored value is the slider's divided by ten for each
    // decimal: 25 with one decimal is 2.5, and 40 with none stays 40.
    QTest::addColumn<double>("stored");
    QTest::newRow("opacity") << "fill"
                             << "opacity" << 0 << 100 << 0 << 40 << 40.0;
    // The range is in slider steps as well: 1 to 50 with one decimal means 0.1 to 5.0.
    QTest::newRow("motion length") << "motion"
                                   << "length" << 1 << 50 << 1 << 25 << 2.5;
    QTest::newRow("warp waves") << "warp"
                                << "waves" << 0 << 100 << 1 << 35 << 3.5;
    QTest::newRow("shadow across") << "shadow"
                                   << "dx" << -100 << 100 << 0 << -20 << -20.0;
}

// Checks that a slider, its number box and the stored value agree on range and scale, and that a
// drag can be merged into one step.
void TestEffectRowTextDesign::numberSettings()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, decimals);
    QFETCH(int, moveTo);
    QFETCH(double, stored);
    // The layer under test is the second one, so its number 1 must turn up in the merge key and in
    // the place the value is stored.
    Shown s(designOf({QStringLiteral("stroke"), kind}));
    s.find<QListWidget>(QStringLiteral("designLayers"))->setCurrentRow(1);
    auto *slider = s.setting<QSlider>(key, QStringLiteral("designSlider"));
    auto *box = s.setting<QDoubleSpinBox>(key, QStringLiteral("designValue"));
    QVERIFY(slider && box);
    QCOMPARE(slider->minimum(), minimum);
    QCOMPARE(slider->maximum(), maximum);
    QCOMPARE(box->decimals(), decimals);
    QVERIFY(s.edits->isEmpty());
    // A drag: several steps under one merge key, and the widget survives them.
    slider->setValue(moveTo - 1);
    slider->setValue(moveTo);
    QCOMPARE(s.edits->size(), 2);
    // Clip, layer and setting are all part of the key, for example "design/5/1/opacity" for clip
    // 5, so drags of different settings do not merge.
    const QString mergeKey = QStringLiteral("design/%1/1/%2").arg(s.clip).arg(key);
    QCOMPARE(s.lastKey(), mergeKey);
    QCOMPARE(s.edits->at(0).at(2).toString(), mergeKey);
    QCOMPARE(s.lastWhat(), QStringLiteral("Design setting"));
    QCOMPARE(s.parsed().layers.at(1).values.value(key).value, stored);
    QCOMPARE(box->value(), stored);
    // The same pointer shows that the line was not built again between the steps, which would take
    // the slider away in the middle of a drag.
    QCOMPARE(s.setting<QSlider>(key, QStringLiteral("designSlider")), slider);
}

// The number box reaches further than the slider: 500 is stored although the slider ends at 100.
void TestEffectRowTextDesign::typedValueBeyondTheSlider()
{
    Shown s(designOf({QStringLiteral("fill")}));
    auto *box = s.setting<QDoubleSpinBox>(QStringLiteral("opacity"), QStringLiteral("designValue"));
    auto *slider = s.setting<QSlider>(QStringLiteral("opacity"), QStringLiteral("designSlider"));
    box->setValue(500);
    QCOMPARE(s.parsed().layers.at(0).values.value(QStringLiteral("opacity")).value, 500.0);
    QCOMPARE(slider->value(), 100);
    // One edit only: the slider's move to its end must not come back as a second edit that stores
    // 100.
    QCOMPARE(s.edits->size(), 1);
}

// A choice is stored as the number of its item, so the order of the items is part of the saved
// design.
void TestEffectRowTextDesign::choiceSetting()
{
    Shown s(designOf({QStringLiteral("motion")}));
    auto *words = s.setting<QComboBox>(QStringLiteral("in"), QStringLiteral("designChoice"));
    QVERIFY(words);
    QCOMPARE(words->count(), 10);
    // Item 3 is the default of a new motion layer.
    QCOMPARE(words->currentIndex(), 3);
    QCOMPARE(words->itemText(9), QStringLiteral("Soft wipe"));
    // Choices have no formula button.
    QVERIFY(!s.setting<QToolButton>(QStringLiteral("in"), QStringLiteral("designFormulaToggle"))
                 ->isVisibleTo(s.panel.get()));
    // The index is set and the signal sent by hand, as in addLayer().
    words->setCurrentIndex(7);
    emit words->activated(7);
    QCOMPARE(s.parsed().layers.at(0).values.value(QStringLiteral("in")).value, 7.0);
    QCOMPARE(s.lastWhat(), QStringLiteral("Design setting"));
    // Picking an item is a single act, so unlike a slider's move it has no merge key.
    QCOMPARE(s.lastKey(), QString());
    auto *by = s.setting<QComboBox>(QStringLiteral("by"), QStringLiteral("designChoice"));
    QCOMPARE(by->count(), 3);
}

// Goes from number to formula and back: the default length 0.6 becomes the text "0.6", and
// switching off turns it into the number 0.6 again with no formula left.
void TestEffectRowTextDesign::formulaToggle()
{
    Shown s(designOf({QStringLiteral("motion")}));
    auto *toggle = s.setting<QToolButton>(QStringLiteral("length"), QStringLiteral("designFormulaToggle"));
    QVERIFY(toggle && !toggle->isChecked());
    toggle->click();
    QCOMPARE(s.lastWhat(), QStringLiteral("Design formula on"));
    DesignValue v = s.parsed().layers.at(0).values.value(QStringLiteral("length"));
    QCOMPARE(v.formula, QStringLiteral("0.6"));
    // The line is built again with a formula field in place of the slider.
    QTRY_VERIFY(s.setting<QLineEdit>(QStringLiteral("length"), QStringLiteral("designFormula")));
    // The field is looked up again instead of being kept, as the lines are replaced while the
    // event loop runs.
    QCOMPARE(s.setting<QLineEdit>(QStringLiteral("length"), QStringLiteral("designFormula"))->text(),
             QStringLiteral("0.6"));
    QVERIFY(!s.setting<QSlider>(QStringLiteral("length"), QStringLiteral("designSlider")));
    // The first toggle belonged to the line that was replaced, so its pointer must not be used
    // here.
    s.setting<QToolButton>(QStringLiteral("length"), QStringLiteral("designFormulaToggle"))->click();
    QCOMPARE(s.lastWhat(), QStringLiteral("Design formula off"));
    v = s.parsed().layers.at(0).values.value(QStringLiteral("length"));
    QCOMPARE(v.formula, QString());
    QCOMPARE(v.value, 0.6);
    // The slider comes back only after the event loop has run, hence the repeated check.
    QTRY_VERIFY(s.setting<QSlider>(QStringLiteral("length"), QStringLiteral("designSlider")));
}

void TestEffectRowTextDesign::formulaField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    // The valid rows use the names t, i, p and n; the bad ones each break one rule: a bracket, a
    // name, an argument count or a missing operand.
    QTest::newRow("wave") << "20*sin(t*4 + i*0.6)" << true;
    QTest::newRow("functions") << "clamp(p*100, 0, max(n, 3)) ^ 2 % 7" << true;
    QTest::newRow("open bracket") << "20*sin(t*4" << false;
    QTest::newRow("unknown name") << "x + 1" << false;
    QTest::newRow("wrong count") << "pow(2)" << false;
    QTest::newRow("dangling operator") << "3 +" << false;
}

// Typing is judged at once by colour and tooltip, but the design changes only when editing is
// finished, and then only for a valid formula.
void TestEffectRowTextDesign::formulaField()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    TextDesign d = designOf({QStringLiteral("letters")});
    // A formula already in the design makes the line appear with its text field, without a click
    // on the toggle first.
    d.layers[0].values[QStringLiteral("rotate")].formula = QStringLiteral("i*10");
    Shown s(d);
    auto *field = s.setting<QLineEdit>(QStringLiteral("rotate"), QStringLiteral("designFormula"));
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("i*10"));
    QVERIFY(s.setting<QToolButton>(QStringLiteral("rotate"), QStringLiteral("designFormulaToggle"))->isChecked());
    field->setText(typed);
    QCOMPARE(field->styleSheet().contains(QStringLiteral("#d04040")), !valid);
    // The tooltip is the general help exactly when the formula is valid; comparing the two truth
    // values covers both cases in one line.
    QCOMPARE(field->toolTip() == TextDesign::formulaHelp(), valid);
    // Sent by hand, since setText does not finish an edit as Enter or leaving the field would.
    emit field->editingFinished();
    if (valid) {
        QCOMPARE(s.edits->size(), 1);
        QCOMPARE(s.lastWhat(), QStringLiteral("Design formula"));
        QCOMPARE(s.parsed().layers.at(0).values.value(QStringLiteral("rotate")).formula, typed);
    } else {
        QVERIFY(s.edits->isEmpty());
        QCOMPARE(s.messages->size(), 1);
        // The user reads the same reason the formula check gives, and the old formula "i*10" stays
        // in place.
        QCOMPARE(s.messages->last().at(0).toString(), TextDesign::formulaError(typed));
        QCOMPARE(s.parsed().layers.at(0).values.value(QStringLiteral("rotate")).formula, QStringLiteral("i*10"));
    }
}

// A gradient has two colours: button 0 belongs to color and button 1 to color2. Changing the
// second must leave the first as it was.
void TestEffectRowTextDesign::colourButton()
{
    Shown s(designOf({QStringLiteral("gradient")}));
    QString asked;
    // Takes the place of the colour dialog and notes the title and the start colour it was given.
    s.panel->setColorChooser([&asked](QWidget *, const QColor &start, const QString &title) {
        asked = title + QLatin1Char(' ') + start.name();
        return QColor(10, 20, 30);
    });
    auto *second = s.find<QToolButton>(QStringLiteral("designColor1"));
    // #c87814 is 200, 120, 20, the second colour of a new gradient. The answer 10, 20, 30 shows up
    // below as #0a141e.
    QVERIFY(second && second->styleSheet().contains(QStringLiteral("#c87814")));
    second->click();
    QCOMPARE(asked, QStringLiteral("To #c87814"));
    QCOMPARE(s.lastWhat(), QStringLiteral("Design colour"));
    QCOMPARE(s.parsed().layers.at(0).color2, QColor(10, 20, 30));
    QCOMPARE(s.parsed().layers.at(0).color, QColor(255, 236, 150));
    // The button is looked up again, so the check does not depend on the old one having been kept.
    QVERIFY(s.find<QToolButton>(QStringLiteral("designColor1"))->styleSheet().contains(QStringLiteral("#0a141e")));
    // A cancelled chooser changes nothing.
    s.panel->setColorChooser([](QWidget *, const QColor &, const QString &) { return QColor(); });
    s.find<QToolButton>(QStringLiteral("designColor0"))->click();
    // An invalid colour means cancelled, so the count stays at the one edit from before.
    QCOMPARE(s.edits->size(), 1);
}

// Changes the check marks as a click in the list would, and then fills the list from a project,
// which must not be taken for a click.
void TestEffectRowTextDesign::layerSwitches()
{
    Shown s(designOf({QStringLiteral("fill"), QStringLiteral("shadow")}));
    auto *list = s.find<QListWidget>(QStringLiteral("designLayers"));
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);
    list->item(1)->setCheckState(Qt::Unchecked);
    // The edit waits for the event loop.
    QVERIFY(s.edits->isEmpty());
    QTRY_COMPARE(s.edits->size(), 1);
    QCOMPARE(s.lastWhat(), QStringLiteral("Design layer off"));
    QVERIFY(!s.parsed().layers.at(1).on);
    QVERIFY(s.parsed().layers.at(0).on);
    // The item is fetched from the list again, because the edit before it has shown the design
    // anew.
    list->item(1)->setCheckState(Qt::Checked);
    QTRY_COMPARE(s.edits->size(), 2);
    QCOMPARE(s.lastWhat(), QStringLiteral("Design layer on"));
    QVERIFY(s.parsed().layers.at(1).on);
    // A fill showing a switched-off layer makes no step.
    Project p = s.project;
    // The change goes into a copy of the design and reaches the panel through select(), not
    // through the check mark.
    TextDesign d = s.parsed();
    d.layers[0].on = false;
    p.clip(s.clip)->fx->design = TextDesign::toJson(d);
    s.select(s.clip, p);
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
    // Check mark edits arrive late, so without this wait a wrong one would not have been counted
    // yet.
    QTest::qWait(10);
    QCOMPARE(s.edits->size(), 2);
}

// Moving a row of the list has to reorder the layers themselves: fill, stroke, glow becomes glow,
// fill, stroke.
void TestEffectRowTextDesign::layerOrder()
{
    Shown s(designOf({QStringLiteral("fill"), QStringLiteral("stroke"), QStringLiteral("glow")}));
    auto *list = s.find<QListWidget>(QStringLiteral("designLayers"));
    list->setCurrentRow(2);
    // What a drag of the last row to the top does to the list.
    QVERIFY(list->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
    // The moved layer stays the chosen one in its new place.
    list->setCurrentRow(0);
    // The order is taken over by the event loop, so the edit is waited for.
    QTRY_COMPARE(s.edits->size(), 1);
    QCOMPARE(s.lastWhat(), QStringLiteral("Design layer order"));
    // The extra brackets keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(kindsOf(s.design()), (QStringList{"glow", "fill", "stroke"}));
    QCOMPARE(s.panel->designLayer(), 0);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Glow"));
}

void TestEffectRowTextDesign::applyDesign_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("after");
    // The old layers give way to the new ones, except for a motion layer, which stays at the end
    // when the new design has none. If the new design has its own, only that one is left.
    QTest::newRow("movement kept") << QStringList{"fill", "motion"} << QStringList{"gradient", "stroke"}
                                   << QStringList{"gradient", "stroke", "motion"};
    QTest::newRow("own movement replaces")
        << QStringList{"fill", "motion"} << QStringList{"glow", "motion"} << QStringList{"glow", "motion"};
    QTest::newRow("no design before") << QStringList{} << QStringList{"fill"} << QStringList{"fill"};
}

// Checks what a chosen look replaces in the title and what it leaves: layers, name and font
// change, the words do not.
void TestEffectRowTextDesign::applyDesign()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, after);
    Shown s(designOf(before, QStringLiteral("Old")));
    // The last row is chosen first, so the final check for layer 0 shows that applying starts
    // again at the top. With no layers this is -1, which means no current row.
    s.find<QListWidget>(QStringLiteral("designLayers"))->setCurrentRow(before.size() - 1);
    TextDesign d = designOf(chosen, QStringLiteral("Bright"));
    // The id is set only to prove below that it does not end up in the clip.
    d.id = QStringLiteral("bright-0a1b2c3d");
    d.font = QStringLiteral("Impact");
    s.panel->applyTextDesign(d);
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.lastWhat(), QStringLiteral("Text design: Bright"));
    QCOMPARE(s.lastKey(), QString());
    QCOMPARE(kindsOf(s.design()), after);
    QCOMPARE(s.parsed().name, QStringLiteral("Bright"));
    // The id is not kept in the clip; the words stay, the font follows the design.
    QVERIFY(!s.design().contains(QStringLiteral("id")));
    QCOMPARE(s.project.clip(s.clip)->fx->text, QStringLiteral("Hello"));
    QCOMPARE(s.project.clip(s.clip)->fx->font, QStringLiteral("Impact"));
    QCOMPARE(s.panel->designLayer(), 0);
    QCOMPARE(s.messages->last().at(0).toString(), QStringLiteral("Applied: Bright"));
}

// With a video selected there is no title to change, so the panel hands the design on by a signal
// and makes no edit.
void TestEffectRowTextDesign::applyOnVideoAsksForTitle()
{
    Shown s(TextDesign(), false);
    QSignalSpy asked(s.panel.get(), &EffectControls::designTitleRequested);
    TextDesign d = TextDesign::builtIns().first();
    s.panel->applyTextDesignById(d.id);
    QCOMPARE(asked.size(), 1);
    QVERIFY(s.edits->isEmpty());
    // The request carries the design without its id, so the expected one has to lose it too.
    d.id.clear();
    QCOMPARE(asked.first().at(0).toJsonObject(), TextDesign::toJson(d));
    // An unknown id does nothing.
    s.panel->applyTextDesignById(QStringLiteral("jorv:none"));
    QCOMPARE(asked.size(), 1);
}

// The look list has to follow the title's design, both after a choice and when My designs holds a
// second design of the same name.
void TestEffectRowTextDesign::lookListShowsTheChosenDesign()
{
    Shown s;
    auto *look = s.find<QComboBox>(QStringLiteral("designLook"));
    const QList<TextDesign> builtIns = TextDesign::builtIns();
    QCOMPARE(look->count(), builtIns.size());
    // A title without a design shows no entry as chosen.
    QCOMPARE(look->currentIndex(), -1);
    QCOMPARE(look->iconSize(), QSize(48, 27));
    look->setCurrentIndex(2);
    emit look->activated(2);
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.parsed().name, builtIns.at(2).name);
    // The clip keeps no id, so the entry is found again by the design's name.
    QCOMPARE(look->currentIndex(), 2);
    QCOMPARE(s.project.clip(s.clip)->fx->text, QStringLiteral("Hello"));
    // A design of the same name kept in My designs: the first match is shown.
    TextDesign twin = designOf({QStringLiteral("glow")}, builtIns.at(2).name);
    QString why;
    QVERIFY2(s.context->myDesigns()->saveToMyDesigns(twin, s.dir.filePath(QStringLiteral("twin.jvbps")), &why),
             qPrintable(why));
    // Showing the clip again fills the list anew, now with the design just saved.
    s.select(s.clip, s.project);
    QCOMPARE(look->count(), builtIns.size() + 2); // a separator and the own design
    QVERIFY(look->itemData(look->count() - 1).toString().startsWith(twin.name + QLatin1Char('-')));
    // Entry 2 comes before the own design of the same name, so it stays the one shown.
    QCOMPARE(look->currentIndex(), 2);
}

void TestEffectRowTextDesign::takeDesignOff()
{
    Shown s(designOf({QStringLiteral("fill")}));
    auto *clear = s.find<QToolButton>(QStringLiteral("designClear"));
    QCOMPARE(clear->property("compact").toBool(), true);
    QCOMPARE(s.find<QToolButton>(QStringLiteral("designOpen"))->property("compact").toBool(), false);
    clear->click();
    QCOMPARE(s.lastWhat(), QStringLiteral("Text design off"));
    QVERIFY(s.design().isEmpty());
    // There is nothing left to take off, so a second click must not add an empty step.
    clear->click();
    QCOMPARE(s.edits->size(), 1);
}

void TestEffectRowTextDesign::saveDesign_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("proposedName");
    QTest::addColumn<QString>("chosenName");
    QTest::addColumn<QString>("writtenName");
    // The colon and the slash cannot stand in a proposed file name: "Show: part 1/2" is offered as
    // "Show part 1 2.jvbps". The name inside the design keeps them.
    QTest::newRow("hostile name") << "Show: part 1/2"
                                  << "Show part 1 2.jvbps"
                                  << "a.jvbps"
                                  << "a.jvbps";
    // A missing suffix is added to the chosen path, and one in other letters, as in the next row,
    // is accepted without adding a second.
    QTest::newRow("suffix added") << "Plain"
                                  << "Plain.jvbps"
                                  << "plain"
                                  << "plain.jvbps";
    QTest::newRow("suffix in capitals kept") << "Caps"
                                             << "Caps.jvbps"
                                             << "CAPS.JVBPS"
                                             << "CAPS.JVBPS";
}

// Follows one save through its results: the proposed path, the written file, the copy in My
// designs, the renamed design in the title and the message.
void TestEffectRowTextDesign::saveDesign()
{
    QFETCH(QString, answer);
    QFETCH(QString, proposedName);
    QFETCH(QString, chosenName);
    QFETCH(QString, writtenName);
    // The design has no name, so the one in the file can only come from the answer.
    TextDesign d = designOf({QStringLiteral("fill"), QStringLiteral("motion")}, QString());
    Shown s(d);
    // The font is set on the clip and not in the design, so finding Georgia in the file shows that
    // saving collects it from the title.
    s.project.clip(s.clip)->fx->font = QStringLiteral("Georgia");
    s.select(s.clip, s.project);
    s.answer = answer;
    s.chosen = s.dir.filePath(chosenName);
    s.panel->saveTextDesign();
    QVERIFY2(s.warnings.isEmpty(), qPrintable(s.warnings.join(QLatin1Char('\n'))));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(s.proposal, documents + QLatin1Char('/') + proposedName);
    const QString written = s.dir.filePath(writtenName);
    QVERIFY(QFileInfo::exists(written));
    // The file is read back with the normal loader, which also proves that it can be opened again.
    TextDesign read;
    QString why;
    QVERIFY2(TextDesign::load(written, &read, &why), qPrintable(why));
    QCOMPARE(read.name, answer);
    QCOMPARE(read.font, QStringLiteral("Georgia"));
    QCOMPARE(read.layers, d.layers);
    // Kept in My designs, listed there by its name.
    const QList<TextDesign> mine = s.context->myDesigns()->designs();
    QCOMPARE(mine.size(), 1);
    QCOMPARE(mine.first().name, answer);
    // Saving changes the title as well: its design takes the answered name, and that is an edit
    // like any other.
    QCOMPARE(s.parsed().name, answer);
    QCOMPARE(s.lastWhat(), QStringLiteral("Text design: ") + answer);
    QCOMPARE(s.messages->last().at(0).toString(),
             QStringLiteral("Saved %1: it is also in Presets under My designs").arg(writtenName));
}

// Runs three openings on one fixture, cancelled, refused and accepted, so the counts of edits and
// warnings carry on from one to the next.
void TestEffectRowTextDesign::openDesignFile()
{
    Shown s(designOf({QStringLiteral("fill"), QStringLiteral("motion")}));
    // Cancelled: nothing.
    s.find<QToolButton>(QStringLiteral("designOpen"))->click();
    // chosen is still empty here, so the chooser returned no file.
    QVERIFY(s.edits->isEmpty());
    QVERIFY(s.warnings.isEmpty());
    // Not a design: the engine's reason, nothing changes.
    const QString bad = s.dir.filePath(QStringLiteral("bad.jvbps"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Readable JSON with a name but no layers, so the refusal comes from the content and not from
    // broken text.
    f.write("{\"name\":\"x\"}");
    f.close();
    s.chosen = bad;
    s.find<QToolButton>(QStringLiteral("designOpen"))->click();
    QCOMPARE(s.warnings.size(), 1);
    QVERIFY(s.warnings.first().startsWith(QStringLiteral("Open a text design: ")));
    QVERIFY(s.edits->isEmpty());
    // A real one is applied and kept in My designs; the title keeps its movement.
    const QString good = s.dir.filePath(QStringLiteral("gold look.jvbps"));
    QFile g(good);
    QVERIFY(g.open(QIODevice::WriteOnly));
    // Written with the same function that makes a design file's bytes, under a file name that
    // differs from the design's name.
    g.write(TextDesign::toBytes(designOf({QStringLiteral("gradient")}, QStringLiteral("Gold look"))));
    g.close();
    s.chosen = good;
    s.find<QToolButton>(QStringLiteral("designOpen"))->click();
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.lastWhat(), QStringLiteral("Text design: Gold look"));
    // The file holds only a gradient; the motion layer comes from the title's earlier design.
    QCOMPARE(kindsOf(s.design()), (QStringList{"gradient", "motion"}));
    // Only the accepted file was kept; the refused one left nothing in My designs.
    QCOMPARE(s.context->myDesigns()->designs().size(), 1);
    QCOMPARE(s.context->myDesigns()->designs().first().name, QStringLiteral("Gold look"));
}

QTEST_MAIN(TestEffectRowTextDesign)
#include "tst_effectrowtextdesign.moc"
