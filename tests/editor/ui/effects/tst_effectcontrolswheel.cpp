// The mouse wheel over the effect controls' value controls: it scrolls the
// panel until the user engages a control, then it adjusts that control.
#include "common/colorwheel.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/wheelturn.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// A media clip with its sound on A1, both shown: the motion, compositing and
// colour wheel groups and the sound rows stand in one column taller than the panel.
struct Shown
{
    Project project;
    TempDataDir dir;
    EffectControls panel;

    Shown()
    {
        auto context = std::make_shared<EditorContext>();
        context->setMyEffects(MyEffects::at(dir.subdir(QStringLiteral("effects"))));
        panel.setContext(context);
        Media m;
        m.path = QStringLiteral("/media/take.mov");
        m.hasVideo = true;
        m.hasAudio = true;
        m.durationUs = 40000000;
        const int32_t media = project.addMedia(m);
        const int32_t video = put(project, media, V1, 100, 100, 0, 7);
        const int32_t sound = put(project, media, A1, 100, 100, 0, 7);
        panel.resize(600, 460);
        panel.show();
        panel.setProject(project, {video, sound});
    }
};

// "bar" is the lift wheel's level bar, "wheelR" the lift wheel's red box;
// other names are object names in the panel.
QWidget *control(EffectControls &panel, const QString &name)
{
    auto *lift = panel.findChild<QWidget *>(QStringLiteral("wheel%1").arg(int(LiftR)));
    auto *wheel = lift ? lift->findChild<ColorWheel *>() : nullptr;
    if (name == QLatin1String("bar"))
        return levelBarOf(wheel);
    if (name == QLatin1String("wheelR"))
        return wheel ? wheel->findChild<QWidget *>(name) : nullptr;
    return panel.findChild<QWidget *>(name);
}

} // namespace

class TstEffectControlsWheel : public QObject
{
    Q_OBJECT

private slots:
    void wheelScrollsUntilEngaged_data();
    void wheelScrollsUntilEngaged();
};

void TstEffectControlsWheel::wheelScrollsUntilEngaged_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("notch"); // a direction the control can move in from its default
    QTest::newRow("number box: opacity") << QStringLiteral("value%1").arg(int(Opacity)) << -1;
    QTest::newRow("colour wheel: level bar") << QStringLiteral("bar") << 1;
    QTest::newRow("colour wheel: red box") << QStringLiteral("wheelR") << 1;
    QTest::newRow("whole-number box: motion blur") << QStringLiteral("motionBlur") << 1;
    QTest::newRow("choice list: blend mode") << QStringLiteral("blendMode") << -1;
    QTest::newRow("slider: pitch") << QStringLiteral("pitch") << 1;
}

void TstEffectControlsWheel::wheelScrollsUntilEngaged()
{
    QFETCH(QString, name);
    QFETCH(int, notch);
    Shown f;
    f.panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.panel));
    QWidget *w = control(f.panel, name);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(standForNotch(w, notch));
    QScrollBar *bar = scrollAreaOf(w)->verticalScrollBar();

    QSignalSpy edits(&f.panel, &EffectControls::changed);
    const Project before = f.panel.project();
    const QString value = shownValue(w);
    const int scrolled = bar->value();
    turnWheel(w, notch);
    QCOMPARE(shownValue(w), value);
    QCOMPARE(edits.size(), 0);
    QVERIFY(f.panel.project() == before);
    QVERIFY(!w->hasFocus());
    QVERIFY(notch > 0 ? bar->value() < scrolled : bar->value() > scrolled);

    // Engaged by a click (in its middle, where it changes nothing: the level
    // bar's marker, the slider's handle), the wheel adjusts the control as one
    // step and leaves the panel where it is.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    if (auto *list = qobject_cast<QComboBox *>(w))
        list->hidePopup();
    QApplication::processEvents();
    QCOMPARE(shownValue(w), value);
    QCOMPARE(edits.size(), 0);
    const int held = bar->value();
    turnWheel(w, notch);
    QVERIFY(shownValue(w) != value);
    QCOMPARE(edits.size(), 1);
    QCOMPARE(bar->value(), held);
}

QTEST_MAIN(TstEffectControlsWheel)
#include "tst_effectcontrolswheel.moc"
