// The dock title bar's clicks and flash, and the level meter's ballistics.
#include "editor/ui/shell/panelbar.h"
#include "editor/ui/sound/levelmeter.h"

#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QTest>

using namespace editor;

namespace {

// A shown window with one dock of that title under a panel bar.
struct BarWindow
{
    // The window is held by value and is the dock's parent, and the dock owns its title bar
    // widget, so the two pointers below are borrowed and end with this struct.
    QMainWindow window;
    QDockWidget *dock = nullptr;
    PanelBar *bar = nullptr;
    explicit BarWindow(const QString &title)
    {
        dock = new QDockWidget(title, &window);
        bar = new PanelBar(dock);
        dock->setTitleBarWidget(bar);
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        window.show();
    }
};

} // namespace

class TstPanelBar : public QObject
{
    Q_OBJECT
private slots:
    void clickOpensOnlyAFoldableBar_data();
    void clickOpensOnlyAFoldableBar();
    void doubleClickFloats();
    void flashLightsTheBarAMoment();
    void levelMeter_data();
    void levelMeter();
};

void TstPanelBar::clickOpensOnlyAFoldableBar_data()
{
    QTest::addColumn<bool>("foldable");
    QTest::addColumn<int>("moved");
    QTest::addColumn<bool>("clicked");
    // The limit lies between 4 and 5 pixels of movement; a bar that can't fold ignores even a
    // still click.
    QTest::newRow("foldable, still") << true << 0 << true;
    QTest::newRow("foldable, moved 4") << true << 4 << true;
    QTest::newRow("foldable, moved 5") << true << 5 << false;
    QTest::newRow("not foldable") << false << 0 << false;
}

void TstPanelBar::clickOpensOnlyAFoldableBar()
{
    QFETCH(bool, foldable);
    QFETCH(int, moved);
    QFETCH(bool, clicked);
    BarWindow w(QStringLiteral("Inspector"));
    PanelBar *bar = w.bar;
    bar->setFoldedLook(foldable, true);
    bool ran = false;
    bar->clickFunction = [&ran] { ran = true; };
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(40, 5));
    // The movement is shared between the axes: 5 becomes 3 right and 2 down, 4 becomes 2 and 2.
    // The straight distance for 5 is only about 3.6, so the limit is on the sum of both axes.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(40 + moved - moved / 2, 5 + moved / 2));
    QCOMPARE(ran, clicked);
}

// A panel asked for while in front: its bar looks different, then as before.
void TstPanelBar::flashLightsTheBarAMoment()
{
    BarWindow w(QStringLiteral("Review"));
    PanelBar *bar = w.bar;
    // The picture at rest has to be taken from a window that is really on screen, since the later
    // grabs are compared with it pixel for pixel.
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const QImage rest = bar->grab().toImage();
    bar->flash();
    // No events are handled between flash() and this grab, so the bar must look different at once.
    QVERIFY(bar->grab().toImage() != rest);
    // Polls until the picture matches again; the 10 seconds are a ceiling for slow machines, not
    // the length of the flash.
    QTRY_VERIFY_WITH_TIMEOUT(bar->grab().toImage() == rest, 10000);
}

void TstPanelBar::doubleClickFloats()
{
    BarWindow w(QStringLiteral("Media"));
    PanelBar *bar = w.bar;
    QDockWidget *dock = w.dock;
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(40, 5));
    QVERIFY(dock->isFloating());
    // On a floating dock the same button puts it back into the window.
    bar->undockButton()->click();
    QVERIFY(!dock->isFloating());
}

void TstPanelBar::levelMeter_data()
{
    QTest::addColumn<QList<float>>("levels");
    QTest::addColumn<double>("db");
    QTest::addColumn<double>("peak");
    // Levels are fed in turn and just the last reading is checked. 0.01 is -40 dB and 1.0 is 0 dB,
    // so the meter climbs 40 dB in one call.
    QTest::newRow("rises at once") << QList<float>({0.01f, 1.0f}) << 0.0 << 0.0;
    QTest::newRow("falls 1.2 dB a call") << QList<float>({1.0f, 0.0f, 0.0f}) << -2.4 << 0.0;
    // One millionth would be -120 dB; the scale stops at -90.
    QTest::newRow("silence is -90") << QList<float>({0.000001f}) << -90.0 << -90.0;
    // After the full level come 62 silent calls. The level falls in each of them, 62 x 1.2 = 74.4
    // dB, while the peak waits.
    QList<float> held{1.0f};
    for (int i = 0; i < 62; ++i)
        held.append(0.0f);
    // 60 calls of hold, then two falls of 0.8 dB.
    QTest::newRow("the peak holds 60 calls, then falls") << held << -74.4 << -1.6;
}

void TstPanelBar::levelMeter()
{
    QFETCH(QList<float>, levels);
    QFETCH(double, db);
    QFETCH(double, peak);
    LevelMeter meter;
    for (float x : levels)
        meter.setLevels(x, x);
    // The level is read from channel 0 and the peak from channel 1, so one row covers both. The
    // tolerance is there because repeated steps of 1.2 and 0.8 don't add up exactly in floating
    // point.
    QVERIFY2(qAbs(meter.levelDb(0) - db) < 1e-9, qPrintable(QString::number(meter.levelDb(0))));
    QVERIFY2(qAbs(meter.peakDb(1) - peak) < 1e-9, qPrintable(QString::number(meter.peakDb(1))));
}

QTEST_MAIN(TstPanelBar)
#include "tst_panelbar.moc"
