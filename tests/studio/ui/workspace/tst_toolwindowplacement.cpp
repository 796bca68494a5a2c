// Where tool windows open: a table over a fake available area, with the
// minimums of the real live and CG windows.
#include "common/toolwindow.h"
#include "common/windowplacement.h"

#include "studio/engine/ui/livewindow.h"
#include "studio/graphics/cgwindow.h"
#include "tests/support/memorysettings.h"

#include <QDataStream>
#include <QDialog>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// The minimum of the window a row names ("live", "cg"), else none.
QSize minimumOf(const QString &window)
{
    std::unique_ptr<QWidget> made;
    testsupport::MemorySettings settings;
    if (window == QLatin1String("live"))
        made = std::make_unique<LiveWindow>();
    else if (window == QLatin1String("cg"))
        made = std::make_unique<CgWindow>(&settings);
    return made ? made->minimumSize().expandedTo(made->minimumSizeHint()) : QSize();
}

// What QWidget::saveGeometry writes for a frame, in its own format.
QByteArray savedGeometry(const QRect &frame)
{
    QByteArray saved;
    QDataStream out(&saved, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << frame << qint32(0) << quint8(0) << quint8(0)
        << qint32(1280) << frame;
    return saved;
}

} // namespace

class TestToolWindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    void placesInsideTheArea_data();
    void placesInsideTheArea();
    void guessedFrameComesWhollyInside();
    void minimumWinsOverTheArea();
    void onAScreenLeavesAMargin();
    void savedPlaceOffTheScreensIsNotRestored();
    void hiddenRestoredWindowComesInside();
    void toolWindowIsShownAtItsFittedSize();
    void dialogOpenedAgainStandsWhereItWas();
};

void TestToolWindowPlacement::placesInsideTheArea_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    const QRect small(0, 0, 1280, 800);
    const QRect large(0, 0, 1920, 1080);
    const QMargins none;
    const QMargins titled(1, 30, 1, 1);
    // The sizes the two windows opened at on a 1280 x 800 screen.
    QTest::newRow("live window larger than the screen")
        << "live" << QRect(0, 0, 1720, 848) << none << small << QRect(0, 0, 1280, 800);
    QTest::newRow("CG window larger than the screen")
        << "cg" << QRect(90, 40, 1500, 900) << none << small << QRect(0, 0, 1280, 800);
    QTest::newRow("CG window with its title bar")
        << "cg" << QRect(90, 40, 1500, 900) << titled << small << QRect(1, 30, 1278, 769);
    QTest::newRow("live window at its own size")
        << "live" << QRect(80, 20, 1120, 760) << none << small << QRect(80, 20, 1120, 760);
    QTest::newRow("a CG window made smaller comes inside")
        << "cg" << QRect(400, 100, 1200, 900) << none << small << QRect(80, 0, 1200, 800);
    QTest::newRow("fits a large screen where it is")
        << "cg" << QRect(200, 100, 1500, 900) << titled << large << QRect(200, 100, 1500, 900);
    QTest::newRow("off every screen: to the middle of the main window")
        << "" << QRect(3000, 2000, 600, 400) << none << small << QRect(341, 201, 600, 400);
    // As a window manager framed a dialog Qt had centred with no frame known.
    QTest::newRow("title bar above the screen: comes down")
        << "" << QRect(49, 7, 1180, 760) << QMargins(1, 20, 1, 5) << small << QRect(49, 20, 1180, 760);
    QTest::newRow("a screen at the right")
        << "" << QRect(1400, 50, 800, 600) << none << QRect(1280, 0, 1024, 768) << QRect(1400, 50, 800, 600);
}

void TestToolWindowPlacement::placesInsideTheArea()
{
    QFETCH(QString, window);
    QFETCH(QRect, geometry);
    QFETCH(QMargins, frame);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    const QSize minimum = minimumOf(window);
    const QRect placed = placeWindow({geometry, minimum, frame}, {area}, QPoint(640, 400));
    QCOMPARE(placed, expected);
    QVERIFY(area.contains(placed.marginsAdded(frame)));
    QVERIFY(placed.width() >= minimum.width() && placed.height() >= minimum.height());
}

// Placed with a guessed title bar taller than the real one, a window that
// fits comes wholly inside once its real frame is known; one the operator
// left partly off the side stays.
void TestToolWindowPlacement::guessedFrameComesWhollyInside()
{
    const QMargins real(1, 20, 1, 5);
    const QRect small(0, 0, 1280, 800);
    const QRect guessed = placeWindow({QRect(2, 28, 1276, 770), {}, real, true}, {small}, QPoint(640, 400));
    QCOMPARE(guessed, QRect(2, 25, 1276, 770));
    QVERIFY(small.contains(guessed.marginsAdded(real)));
    const QRect partly(1100, 300, 600, 400);
    QCOMPARE(placeWindow({partly, QSize(200, 100), real, false}, {small}, QPoint(640, 400)), partly);
}

void TestToolWindowPlacement::minimumWinsOverTheArea()
{
    const QRect placed =
        placeWindow({QRect(50, 50, 1400, 900), QSize(1300, 820), {}}, {QRect(0, 0, 1280, 800)}, QPoint(640, 400));
    QCOMPARE(placed, QRect(0, 0, 1300, 820));
}

void TestToolWindowPlacement::onAScreenLeavesAMargin()
{
    // One that fits and stands partly on a screen stays where the operator left it.
    const QRect partly(1100, 300, 600, 400);
    QCOMPARE(placeWindow({partly, QSize(200, 100), {}}, {QRect(0, 0, 1280, 800)}, QPoint(640, 400)), partly);
    const QList<QRect> area{QRect(0, 0, 1280, 800)};
    QVERIFY(onAScreen(QRect(1200, 100, 400, 300), area));  // 80 pixels on the screen
    QVERIFY(!onAScreen(QRect(1250, 100, 400, 300), area)); // 30: within the margin
    QVERIFY(!onAScreen(QRect(100, 790, 400, 300), area));
    QVERIFY(!onAScreen(QRect(-2000, 0, 400, 300), area));
}

void TestToolWindowPlacement::savedPlaceOffTheScreensIsNotRestored()
{
    QWidget window(nullptr, Qt::Window);
    window.resize(300, 200);
    window.move(10, 10);
    const QRect before = window.geometry();
    const QRect screen = availableScreenAreas().value(0);
    QVERIFY(!screen.isEmpty());
    // Left on a monitor that is no longer there.
    QVERIFY(!restoreWindowOnScreens(&window, savedGeometry(QRect(screen.right() + 2000, 0, 300, 200)), screen));
    QCOMPARE(window.geometry(), before);
    QVERIFY(!restoreWindowOnScreens(&window, QByteArray("not a geometry"), screen));
    // A place on the screen is taken.
    QWidget other(nullptr, Qt::Window);
    other.setGeometry(screen.x() + 50, screen.y() + 60, 240, 160);
    QVERIFY(restoreWindowOnScreens(&window, other.saveGeometry(), screen));
    QCOMPARE(window.size(), QSize(240, 160));
}

// A tool window's frame is restored before it is shown: one kept from a
// larger screen is made smaller and comes inside this one.
void TestToolWindowPlacement::hiddenRestoredWindowComesInside()
{
    const QRect screen = availableScreenAreas().value(0);
    QVERIFY(screen.width() > 500 && screen.height() > 300);
    QWidget wide(nullptr, Qt::Window);
    wide.setGeometry(screen.x() + 100, screen.y() + 50, screen.width() + 200, 200);
    const QByteArray saved = wide.saveGeometry();
    QWidget window(nullptr, Qt::Window);
    window.resize(300, 200);
    QVERIFY(restoreWindowOnScreens(&window, saved, screen));
    QVERIFY(!window.isVisible());
    QVERIFY2(screen.contains(window.geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(window.x())
                            .arg(window.y())
                            .arg(window.width())
                            .arg(window.height())));
}

namespace {

// The size a window has as it is shown, before the system maps it.
class SizeAtShow : public QObject
{
public:
    QSize size;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && size.isEmpty())
            size = static_cast<QWidget *>(watched)->size();
        return false;
    }
};

} // namespace

// A tool window taller and wider than the screen is already of a size that
// fits, frame and all, when it is shown: a window manager frames it at the
// size it is mapped at, and a fit sent after may come late.
void TestToolWindowPlacement::toolWindowIsShownAtItsFittedSize()
{
    const QRect screen = availableScreenAreas().value(0);
    QVERIFY(screen.width() > 500 && screen.height() > 300);
    QWidget window(nullptr, Qt::Window);
    window.resize(screen.width() + 300, screen.height() + 200);
    SizeAtShow seen;
    window.installEventFilter(&seen);
    showToolWindow(&window);
    QVERIFY(window.isVisible());
    QVERIFY(!seen.size.isEmpty());
    QVERIFY2(seen.size.width() < screen.width() && seen.size.height() < screen.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(seen.size.width())
                            .arg(seen.size.height())
                            .arg(screen.width())
                            .arg(screen.height())));
}

// A dialog opened again after its owner moved stands where it stood, from
// the moment it is shown: its place is not left to a fit after the map.
void TestToolWindowPlacement::dialogOpenedAgainStandsWhereItWas()
{
    QWidget owner;
    owner.setGeometry(100, 100, 700, 500);
    owner.show();
    QDialog dialog(&owner);
    dialog.resize(300, 200);
    showToolWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect first = dialog.geometry();
    dialog.hide();
    owner.move(300, 250);
    showToolWindow(&dialog);
    QCOMPARE(dialog.geometry().topLeft(), first.topLeft());
    QCoreApplication::processEvents();
    QCOMPARE(dialog.geometry().topLeft(), first.topLeft());
}

QTEST_MAIN(TestToolWindowPlacement)
#include "tst_toolwindowplacement.moc"
