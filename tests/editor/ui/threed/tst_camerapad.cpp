/*
 * Sends mouse, wheel and key events to a camera pad and checks the six numbers its steered signal
 * carries: pan, tilt, two sideways and vertical steps, a forward step and a zoom factor. The first
 * five are amounts to add, so 0 means no change; the zoom multiplies, so there 1 does. Each data
 * row gives the full set, which also proves that a gesture leaves the other numbers alone.
 */
#include "editor/ui/threed/camerapad.h"

#include <QSignalSpy>
#include <QtTest>

using namespace editor;

class TestCameraPad : public QObject
{
    Q_OBJECT

private slots:
    void drags_data();
    void drags();
    void hoverIsNothing();
    void wheel_data();
    void wheel();
    void keys_data();
    void keys();
    void paintsAnyPose_data();
    void paintsAnyPose();
};

namespace {

using Steps = QList<double>;

// Needs at least one emission, as last() may not be called on an empty list.
Steps last(const QSignalSpy &spy)
{
    Steps out;
    for (const QVariant &v : spy.last())
        out.append(v.toDouble());
    return out;
}

} // namespace

void TestCameraPad::drags_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<Steps>("steps");
    // The drag goes 10 pixels right and 5 up. Turning takes a quarter degree per pixel: 2.5 and
    // 1.25. Moving takes 2 units per pixel with the sign turned: -20 and 10.
    QTest::newRow("left turns") << int(Qt::LeftButton) << false << Steps{2.5, 1.25, 0, 0, 0, 1};
    QTest::newRow("right moves against the hand") << int(Qt::RightButton) << false << Steps{0, 0, -20, 10, 0, 1};
    QTest::newRow("shift and left moves") << int(Qt::LeftButton) << true << Steps{0, 0, -20, 10, 0, 1};
}

void TestCameraPad::drags()
{
    QFETCH(int, button);
    QFETCH(bool, shift);
    QFETCH(Steps, steps);
    CameraPad pad;
    pad.resize(320, 210);
    pad.show();
    QSignalSpy spy(&pad, &CameraPad::steered);
    const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::mousePress(&pad, Qt::MouseButton(button), mods, QPoint(100, 100));
    QCOMPARE(spy.count(), 0);
    // Built by hand to carry the held button but no modifier: the shift row still moves, so the
    // pad must settle the kind of drag at the press.
    QMouseEvent move(QEvent::MouseMove, QPointF(110, 95), pad.mapToGlobal(QPointF(110, 95)), Qt::NoButton,
                     Qt::MouseButton(button), Qt::NoModifier);
    QCoreApplication::sendEvent(&pad, &move);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(last(spy), steps);
    QTest::mouseRelease(&pad, Qt::MouseButton(button), Qt::NoModifier, QPoint(110, 95));
}

void TestCameraPad::hoverIsNothing()
{
    CameraPad pad;
    QSignalSpy spy(&pad, &CameraPad::steered);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&pad, &move);
    QCOMPARE(spy.count(), 0);
}

void TestCameraPad::wheel_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<Steps>("steps");
    // Qt reports 120 for one wheel notch, which is worth 60 forward; -60 is half a notch, so -30.
    QTest::newRow("a notch forward") << 120 << false << Steps{0, 0, 0, 0, 60, 1};
    QTest::newRow("half a notch back") << -60 << false << Steps{0, 0, 0, 0, -30, 1};
    QTest::newRow("ctrl zooms in") << 120 << true << Steps{0, 0, 0, 0, 0, 1.06};
    // Back divides by what forward multiplies with, so a notch in and a notch out end at the same
    // zoom.
    QTest::newRow("ctrl back zooms out") << -120 << true << Steps{0, 0, 0, 0, 0, 1 / 1.06};
}

void TestCameraPad::wheel()
{
    QFETCH(int, delta);
    QFETCH(bool, ctrl);
    QFETCH(Steps, steps);
    CameraPad pad;
    QSignalSpy spy(&pad, &CameraPad::steered);
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                  ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&pad, &e);
    // An event that isn't accepted goes on to the parent widget, which might scroll as well.
    QVERIFY(e.isAccepted());
    const Steps got = last(spy);
    // qFuzzyCompare() compares relative to the size of the numbers and fails against 0, so both
    // sides are raised by 1.
    for (int i = 0; i < 6; ++i)
        QVERIFY2(qFuzzyCompare(got[i] + 1, steps[i] + 1), qPrintable(QString::number(got[i])));
}

void TestCameraPad::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Steps>("steps");
    QTest::newRow("left") << int(Qt::Key_Left) << Steps{-2, 0, 0, 0, 0, 1};
    QTest::newRow("right") << int(Qt::Key_Right) << Steps{2, 0, 0, 0, 0, 1};
    QTest::newRow("up") << int(Qt::Key_Up) << Steps{0, 0, 0, 0, 40, 1};
    QTest::newRow("down") << int(Qt::Key_Down) << Steps{0, 0, 0, 0, -40, 1};
}

void TestCameraPad::keys()
{
    QFETCH(int, key);
    QFETCH(Steps, steps);
    CameraPad pad;
    QSignalSpy spy(&pad, &CameraPad::steered);
    QTest::keyClick(&pad, Qt::Key(key));
    QCOMPARE(last(spy), steps);
    // A key without a meaning here emits nothing, so the count stays at the arrow key's 1.
    QTest::keyClick(&pad, Qt::Key_A);
    QCOMPARE(spy.count(), 1);
}

void TestCameraPad::paintsAnyPose_data()
{
    QTest::addColumn<double>("tilt");
    QTest::addColumn<double>("zoom");
    QTest::newRow("default") << 0.0 << 100.0;
    QTest::newRow("steep tilt drawn at 80") << 89.0 << 100.0;
    QTest::newRow("zoom below 10") << -30.0 << 1.0;
}

void TestCameraPad::paintsAnyPose()
{
    QFETCH(double, tilt);
    QFETCH(double, zoom);
    CameraPad pad;
    QCOMPARE(pad.sizeHint(), QSize(320, 210));
    QCOMPARE(pad.minimumHeight(), 170);
    pad.resize(320, 210);
    pad.pose.tilt = tilt;
    pad.pose.zoom = zoom;
    pad.pose.z = 1234;
    // grab() paints the pad though it was never shown. The sky and ground pixels decide only in
    // the row with tilt 0; the other rows check that extreme poses still give a full-sized
    // picture.
    const QImage shot = pad.grab().toImage();
    QCOMPARE(shot.size(), QSize(320, 210));
    // Sky above ground: the top corner is darker blue-grey than nothing.
    QVERIFY(shot.pixel(160, 5) != shot.pixel(160, 205) || tilt != 0);
}

QTEST_MAIN(TestCameraPad)
#include "tst_camerapad.moc"
