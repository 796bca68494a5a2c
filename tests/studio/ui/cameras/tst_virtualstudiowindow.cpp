/*
 * Drives the virtual studio editor by itself, without database or area, through its child widgets
 * and setSetting, and reads the outcome from its state and from signal spies. A fresh window is in
 * creating mode, where edits change the state silently until createNamed sends the whole set in
 * one createRequested. After that, or after openStudio, it is in editing mode and sends each
 * accepted edit through changed. Spies on changed are set up after openStudio, so they count the
 * edits of the test alone.
 */
#include "studio/ui/cameras/virtualstudiowindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

// Lets a QVariant hold a VirtualSet, which the spies need to record signal arguments and
// value<VirtualSet>() to read them back.
Q_DECLARE_METATYPE(VirtualSet)

namespace {

// Gives null when the name or the widget type does not match. Most callers use the result
// directly, so the object names here must follow those in the window.
template <typename T>
T *child(QWidget &w, const char *name)
{
    return w.findChild<T *>(QLatin1String(name));
}

// setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it is
// emitted by hand. style is looked up as item data: -1 means the entry carrying -1, not "no
// selection".
void chooseStyle(VirtualStudioWindow &w, int style)
{
    auto *box = child<QComboBox>(w, "studioStyle");
    const int index = box->findData(style);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// A fixed studio value, so tests can check that it survives style changes and arrives in signals.
VirtualSet editedSet()
{
    VirtualSet set = VirtualSet::preset(0);
    set.studio = QStringLiteral("studio-7");
    return set;
}

} // namespace

class TestVirtualStudioWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<VirtualSet>(); }
    void creating_data();
    void creating();
    void creatingEmitsNoChange();
    void editingSendsEveryChange();
    void newShotsOneByOne();
    void styleChangesKeepTypedHeadline();
    void threeDEntryLeavesTheStyle();
    void keyColoursAndCrops();
    void refusedAccent();
    void livePictureFades();
};

void TestVirtualStudioWindow::creating_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QList<int>>("shots");
    // ticked is what the boxes are set to, shots what must be requested: an empty choice falls
    // back to shot 0, and a name of spaces becomes "Studio".
    QTest::newRow("defaults") << "Morning" << QList<int>{0, 1, 2} << "Morning" << QList<int>{0, 1, 2};
    QTest::newRow("none ticked: Wide") << "Night" << QList<int>{} << "Night" << QList<int>{0};
    QTest::newRow("blank name") << "   " << QList<int>{3} << "Studio" << QList<int>{3};
}

void TestVirtualStudioWindow::creating()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, created);
    QFETCH(QList<int>, shots);
    VirtualStudioWindow w;
    QVERIFY(w.creating());
    QCOMPARE(w.windowTitle(), QStringLiteral("New virtual studio"));
    // Sets all four boxes both ways, since the window starts with some of them ticked.
    for (int s = 0; s < 4; ++s)
        child<QCheckBox>(w, qPrintable(QStringLiteral("studioShotBox%1").arg(s)))->setChecked(ticked.contains(s));
    QSignalSpy spy(&w, &VirtualStudioWindow::createRequested);
    w.createNamed(name);
    QCOMPARE(spy.size(), 1);
    // Argument 0 is the name, 3 the key as text and 4 the list of shots.
    QCOMPARE(spy.first().at(0).toString(), created);
    QCOMPARE(spy.first().at(4).value<QList<int>>(), shots);
    QVERIFY(ColorKey::fromString(spy.first().at(3).toString()).enabled);
    // Nothing but the spy listens here, so the window leaves creating mode on its own, without an
    // answer from an owner.
    QVERIFY(!w.creating());
    QCOMPARE(w.windowTitle(), QStringLiteral("Virtual studio"));
    for (int s : shots)
        QVERIFY(!child<QCheckBox>(w, qPrintable(QStringLiteral("studioShotBox%1").arg(s)))->isEnabled());
}

void TestVirtualStudioWindow::creatingEmitsNoChange()
{
    VirtualStudioWindow w;
    QSignalSpy changed(&w, &VirtualStudioWindow::changed);
    child<QSlider>(w, "studioLight")->setValue(60);
    child<QSlider>(w, "studioStrength")->setValue(70);
    QCOMPARE(w.set().light, 60); // the state follows
    QCOMPARE(w.key().tolerance, 70);
    QVERIFY(changed.isEmpty());
}

void TestVirtualStudioWindow::editingSendsEveryChange()
{
    VirtualStudioWindow w;
    w.openStudio(editedSet(), QStringLiteral("/dev/video9"), ColorKey::toString(ColorKey()), {0, 1});
    auto *camera = child<QComboBox>(w, "studioCamera");
    QCOMPARE(camera->currentText(), QStringLiteral("Camera that is not connected"));
    QSignalSpy changed(&w, &VirtualStudioWindow::changed);
    QSlider *across = child<QSlider>(w, "studioAcross");
    for (int v = 10; v <= 50; v += 10)
        across->setValue(v); // every step at once: the owner stores them debounced
    QCOMPARE(changed.size(), 5);
    // The slider counts in hundredths, so its last value 50 arrives as 0.5. Five different values
    // give five signals, because a slider is silent when its value stays the same.
    QCOMPARE(changed.last().at(0).value<VirtualSet>().px, 0.5);
    QCOMPARE(changed.last().at(1).toString(), QStringLiteral("/dev/video9"));
    QVERIFY(w.setSetting("logo", "JTV"));
    QCOMPARE(changed.last().at(0).value<VirtualSet>().logo, QStringLiteral("JTV"));
    QVERIFY(w.setSetting("beams", "0"));
    QCOMPARE(w.set().beams, false);
    // An unknown name is refused with false and leaves the set as it was.
    QVERIFY(!w.setSetting("nonsense", "1"));
    QSignalSpy shown(&w, &VirtualStudioWindow::shotShown);
    QVERIFY(w.setSetting("shot", "2"));
    QCOMPARE(shown.first(), (QList<QVariant>{"studio-7", 2}));
    QCOMPARE(w.currentShot(), 2);
}

void TestVirtualStudioWindow::newShotsOneByOne()
{
    VirtualStudioWindow w;
    w.openStudio(editedSet(), QString(), QString(), {0, 2});
    QVERIFY(!child<QCheckBox>(w, "studioShotBox0")->isEnabled());
    QVERIFY(child<QCheckBox>(w, "studioShotBox0")->isChecked());
    QSignalSpy add(&w, &VirtualStudioWindow::addShotRequested);
    auto *angle = child<QCheckBox>(w, "studioShotBox3");
    QVERIFY(angle->isEnabled() && !angle->isChecked());
    angle->setChecked(true);
    QCOMPARE(add.size(), 1);
    QCOMPARE(add.first().at(3).toInt(), 3);
    QVERIFY(!angle->isEnabled());
    // Disabling a box stops the user but not setChecked, so the second tick checks that a shot
    // already asked for is not requested again.
    angle->setChecked(false);
    angle->setChecked(true);
    QCOMPARE(add.size(), 1);
}

void TestVirtualStudioWindow::styleChangesKeepTypedHeadline()
{
    VirtualStudioWindow w;
    w.openStudio(editedSet(), QString(), QString(), {0});
    // A headline still equal to the old style's own text is replaced along with the style; one
    // that was typed stays. The set keeps its studio value either way.
    const QString newsHeadline = VirtualSet::preset(0).headline;
    QCOMPARE(w.set().headline, newsHeadline);
    chooseStyle(w, 1);
    QCOMPARE(w.set().style, 1);
    QCOMPARE(w.set().headline, VirtualSet::preset(1).headline);
    QCOMPARE(w.set().studio, QStringLiteral("studio-7"));
    QVERIFY(w.setSetting("headline", "Our own words"));
    QVERIFY(w.setSetting("style", "2"));
    QCOMPARE(w.set().headline, QStringLiteral("Our own words"));
    QCOMPARE(w.set().style, 2);
}

void TestVirtualStudioWindow::threeDEntryLeavesTheStyle()
{
    VirtualStudioWindow w;
    w.openStudio(editedSet(), QString(), QString(), {0});
    // Shown first, or the check at the end that the window has hidden itself would prove nothing.
    w.show();
    QSignalSpy three(&w, &VirtualStudioWindow::studio3DRequested);
    chooseStyle(w, -1);
    QCOMPARE(three.size(), 1);
    // The 3D entry is a command and not a style, so the box must return to style 0.
    QCOMPARE(child<QComboBox>(w, "studioStyle")->currentData().toInt(), 0);
    QCOMPARE(w.set().style, 0);
    QVERIFY(!w.isVisible());
}

void TestVirtualStudioWindow::keyColoursAndCrops()
{
    VirtualStudioWindow w;
    w.openStudio(editedSet(), QString(), QString(), {0});
    // A colour outside the list has to be shown by the last entry, which then carries its code.
    ColorKey key;
    key.color = QColor(0x12, 0x34, 0x56);
    key.cropTop = 20;
    key.cropLeft = 5;
    QSignalSpy changed(&w, &VirtualStudioWindow::changed);
    w.setKey(key);
    QCOMPARE(changed.size(), 1);
    auto *behind = child<QComboBox>(w, "studioBehind");
    QCOMPARE(behind->currentIndex(), behind->count() - 1);
    QCOMPARE(behind->currentText(), QStringLiteral("Other colour: #123456"));
    QSlider *sides = child<QSlider>(w, "studioSides");
    QCOMPARE(sides->value(), 20); // the largest crop
    // One slider serves both sides: left goes from 5 to 12 and right from its default to 12, while
    // top stays at 20.
    sides->setValue(12);
    QCOMPARE(w.key().cropLeft, 12);
    QCOMPARE(w.key().cropRight, 12);
    QCOMPARE(w.key().cropTop, 20);
    QCOMPARE(w.key().color, QColor(0x12, 0x34, 0x56)); // "Other" keeps its colour
    behind->setCurrentIndex(1);
    emit behind->activated(1);
    QCOMPARE(w.key().color, QColor(0x00, 0x47, 0xbb));
    // Showing a listed colour again must also take the old code off the last entry's label.
    w.setKey(w.key()); // shown again from the state
    QCOMPARE(behind->currentIndex(), 1);
    QCOMPARE(behind->itemText(behind->count() - 1), QStringLiteral("Other colour..."));
}

void TestVirtualStudioWindow::refusedAccent()
{
    VirtualStudioWindow w;
    w.openStudio(editedSet(), QString(), QString(), {0});
    QSignalSpy changed(&w, &VirtualStudioWindow::changed);
    // A refused colour keeps the old accent and sends nothing; the valid one below sends exactly
    // one change.
    QVERIFY(!w.setSetting("accent", "not a colour"));
    QVERIFY(w.set().accent.isValid());
    QVERIFY(changed.isEmpty());
    QVERIFY(w.setSetting("accent", "#ff8800"));
    QCOMPARE(w.set().accent, QColor(0xff, 0x88, 0x00));
    QCOMPARE(changed.size(), 1);
    QVERIFY(child<QPushButton>(w, "studioAccent")->styleSheet().contains("#ff8800"));
}

void TestVirtualStudioWindow::livePictureFades()
{
    VirtualStudioWindow w;
    // One plain colour makes the sampled pixel independent of scaling. The point 300, 200 lies
    // outside 64 by 36, so the picture must have been enlarged to cover it.
    QImage live(64, 36, QImage::Format_RGB32);
    live.fill(Qt::magenta);
    w.setPicture(live);
    QVERIFY(w.preview()->showsLive());
    const QImage shown = w.preview()->grab().toImage();
    QCOMPARE(QColor(shown.pixel(300, 200)), QColor(Qt::magenta));
    // No further picture arrives, so the preview has to drop the live one by itself within 1500 ms
    // and draw something else at the same point.
    QTRY_VERIFY_WITH_TIMEOUT(!w.preview()->showsLive(), 1500);
    QVERIFY(QColor(w.preview()->grab().toImage().pixel(300, 200)) != QColor(Qt::magenta));
}

QTEST_MAIN(TestVirtualStudioWindow)
#include "tst_virtualstudiowindow.moc"
