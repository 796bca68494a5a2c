// The drawing rows of the effect controls.
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "tests/support/projectbuilder.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Puts a single generated drawing clip into an EffectControls panel and checks what the drawing
// rows show and which steps they report. A test finds a widget by object name, works it, and then
// reads the panel's own project and the recorded changed signals. Those signals carry the new
// project, the step's label and a key string as arguments 0, 1 and 2. The spy is attached before
// the project is set, so a signal sent while the rows are filled would be counted too.
struct Rows
{
    std::unique_ptr<EffectControls> panel = std::make_unique<EffectControls>();
    QSignalSpy edits{panel.get(), &EffectControls::changed};
    Project project;
    int32_t clip = 0;

    explicit Rows(int strokes)
    {
        panel->setContext(std::make_shared<EditorContext>());
        Media m;
        m.generator = QStringLiteral("drawing");
        m.hasVideo = true;
        clip = put(project, project.addMedia(m), V1, 0, 50);
        QJsonArray list;
        // The strokes differ in one number, the second y of the point list: stroke 0 ends at 0.5
        // and stroke 2 at 0.7.
        for (int i = 0; i < strokes; ++i)
            list.append(QJsonObject{{"tool", "pen"}, {"colour", "#00ff00"}, {"width", 8}, {"at", 0},
                                    {"p", QJsonArray{0.1, 0.1, 0.0, 0.5, 0.5 + 0.1 * i, 0.2}}});
        project.clip(clip)->fx->drawing = Drawing::fromJson(QJsonObject{{"strokes", list}});
        panel->setProject(project, {clip});
    }
    // Needs at least one recorded edit, since last() on an empty spy is not allowed.
    void takeLast() { panel->setProject(edits.last().at(0).value<Project>(), {clip}); }
    template <class T>
    T *find(const char *name) const
    {
        // Searches inside the drawingRows widget, so an equal object name elsewhere in the panel
        // cannot match.
        return panel->findChild<QWidget *>(QStringLiteral("drawingRows"))->findChild<T *>(QString::fromLatin1(name));
    }
    const Drawing &drawing() const { return panel->project().clip(clip)->fx->drawing; }
};

} // namespace

class TstEffectRowDrawing : public QObject
{
    Q_OBJECT

private slots:
    void statusAndFillMakeNoStep();
    void speedStepsShareAKey();
    void asDrawnOffDisablesSpeed();
    void clear_data();
    void clear();
};

void TstEffectRowDrawing::statusAndFillMakeNoStep()
{
    Rows none(0);
    QCOMPARE(none.find<QLabel>("status")->text(),
             QStringLiteral("Nothing drawn yet: turn on Draw on the program monitor and draw on the picture"));
    Rows two(2);
    QCOMPARE(two.find<QLabel>("status")->text(), QStringLiteral("2 stroke(s)"));
    QCOMPARE(two.edits.size(), 0);
}

void TstEffectRowDrawing::speedStepsShareAKey()
{
    Rows r(1);
    auto *speed = r.find<QDoubleSpinBox>("drawingSpeed");
    // No takeLast() between the steps: the panel applies its own edits, so four steps add up to
    // 2.0 in its project.
    for (int i = 0; i < 4; ++i)
        speed->stepUp();
    QCOMPARE(r.edits.size(), 4);
    for (const QList<QVariant> &e : std::as_const(r.edits))
        QCOMPARE(e.at(2).toString(), QStringLiteral("drawing:Drawing speed"));
    QCOMPARE(r.drawing().speed, 2.0);
    // A value past the end is held at the limit: 20 becomes 8.0 here, and a fade of 90 becomes
    // 60.0 below.
    speed->setValue(20);
    QCOMPARE(r.drawing().speed, 8.0);
    auto *fade = r.find<QDoubleSpinBox>("drawingFade");
    fade->setValue(-3);
    fade->setValue(90);
    QCOMPARE(r.drawing().fadeOut, 60.0);
}

void TstEffectRowDrawing::asDrawnOffDisablesSpeed()
{
    Rows r(1);
    QVERIFY(r.find<QDoubleSpinBox>("drawingSpeed")->isEnabled());
    r.find<QCheckBox>("drawingAsDrawn")->click();
    QVERIFY(!r.drawing().asDrawn);
    // The enabled state is read after the committed project has come back and the rows were filled
    // from it.
    r.takeLast();
    QVERIFY(!r.find<QDoubleSpinBox>("drawingSpeed")->isEnabled());
}

void TstEffectRowDrawing::clear_data()
{
    QTest::addColumn<int>("strokes");
    QTest::addColumn<int>("steps");
    // Clearing an empty drawing must report no step; three strokes go in one step, not three.
    QTest::newRow("nothing drawn") << 0 << 0;
    QTest::newRow("three strokes") << 3 << 1;
}

void TstEffectRowDrawing::clear()
{
    QFETCH(int, strokes);
    QFETCH(int, steps);
    Rows r(strokes);
    r.find<QToolButton>("drawingClear")->click();
    QCOMPARE(int(r.edits.size()), steps);
    // With no step expected the spy is empty, and last() must not be reached.
    if (steps) {
        QCOMPARE(r.edits.last().at(1).toString(), QStringLiteral("Clear the drawing"));
        QVERIFY(r.edits.last().at(2).toString().isEmpty());
        QVERIFY(r.drawing().strokes.isEmpty());
    }
}

QTEST_MAIN(TstEffectRowDrawing)
#include "tst_effectrowdrawing.moc"
