// The mouse wheel over the effect controls' value controls: it scrolls the
// panel until the user engages a control, then it adjusts that control.
#include "common/colorwheel.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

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
    if (name == QLatin1String("bar")) {
        const QString tip = QStringLiteral("Overall level. Double-click: back to the middle.");
        for (QWidget *w : wheel ? wheel->findChildren<QWidget *>() : QList<QWidget *>())
            if (w->toolTip() == tip)
                return w;
        return nullptr;
    }
    if (name == QLatin1String("wheelR"))
        return wheel ? wheel->findChild<QWidget *>(name) : nullptr;
    return panel.findChild<QWidget *>(name);
}

// What the control shows.
QString reading(QWidget *w)
{
    if (auto *box = qobject_cast<QAbstractSpinBox *>(w))
        return box->text();
    if (auto *slider = qobject_cast<QAbstractSlider *>(w))
        return QString::number(slider->value());
    if (auto *list = qobject_cast<QComboBox *>(w))
        return list->currentText();
    auto *wheel = qobject_cast<ColorWheel *>(w->parentWidget());
    return wheel ? QString::number(ColorWheel::levelOf(wheel->value)) : QString();
}

QScrollArea *areaOf(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            return area;
    return nullptr;
}

// One notch as the window system hands it over: to the widget under the
// pointer (a spin box's line edit), spontaneous, so that the application
// gives wheel focus and passes the event on to parents as it does for a user.
void turnWheel(QWidget *control, int notch)
{
    const QPoint at = control->rect().center();
    QWidget *target = control->childAt(at) ? control->childAt(at) : control;
    QWheelEvent e(QPointF(target->mapFrom(control, at)), QPointF(control->mapToGlobal(at)), QPoint(),
                  QPoint(0, 120 * notch), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e); // sendEvent would clear it
    qApp->notify(target, &e);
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
    QScrollArea *area = areaOf(w);
    QVERIFY(area && area->widget());
    QScrollBar *bar = area->verticalScrollBar();

    // The control at the viewport's edge that the panel scrolls away from, so
    // that both the panel and the control can move in the notch's direction.
    const int top = w->mapTo(area->widget(), QPoint(0, 0)).y();
    bar->setValue(notch > 0 ? top - 8 : top + w->height() + 8 - area->viewport()->height());
    QApplication::processEvents();
    QVERIFY(notch > 0 ? bar->value() > 0 : bar->value() < bar->maximum());
    const QRect shown(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
    QVERIFY(area->viewport()->rect().contains(shown));

    QSignalSpy edits(&f.panel, &EffectControls::changed);
    const Project before = f.panel.project();
    const QString value = reading(w);
    const int scrolled = bar->value();
    turnWheel(w, notch);
    QCOMPARE(reading(w), value);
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
    QCOMPARE(reading(w), value);
    QCOMPARE(edits.size(), 0);
    const int held = bar->value();
    turnWheel(w, notch);
    QVERIFY(reading(w) != value);
    QCOMPARE(edits.size(), 1);
    QCOMPARE(bar->value(), held);
}

QTEST_MAIN(TstEffectControlsWheel)
#include "tst_effectcontrolswheel.moc"
