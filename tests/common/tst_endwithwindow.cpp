// The program ends with its main window, whatever other top-levels stay.
#include "common/endwithwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

constexpr int kKept = 7; // the loop's code when the program went on

// A window that will not close: it hides itself to be opened again later.
class KeptWindow : public QWidget
{
protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

class RefusingMain : public QWidget
{
protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// Runs the loop until the program ends; a program still going once the
// events of the close are done ends with kKept.
int runAfter(const std::function<void()> &step)
{
    QObject run; // what is left of this run's timers goes with it
    QTimer::singleShot(0, &run, [step, &run] {
        step();
        // Two turns of the loop: the end, when it comes, is asked for in the first.
        QTimer::singleShot(0, &run, [&run] { QTimer::singleShot(0, &run, [] { QCoreApplication::exit(kKept); }); });
    });
    return QApplication::exec();
}

} // namespace

class TestEndWithWindow : public QObject
{
    Q_OBJECT
private slots:
    void otherTopLevelsDoNotKeepIt_data();
    void otherTopLevelsDoNotKeepIt();
    void closedBeforeTheLoop();
    void stillOpenKeepsIt_data();
    void stillOpenKeepsIt();
};

void TestEndWithWindow::otherTopLevelsDoNotKeepIt_data()
{
    QTest::addColumn<int>("other");
    QTest::newRow("a page drawn off the screen") << 0;
    QTest::newRow("a window that will not close") << 1;
}

void TestEndWithWindow::otherTopLevelsDoNotKeepIt()
{
    QFETCH(int, other);
    QWidget main;
    endWithWindow(&main);
    main.show();
    std::unique_ptr<QWidget> second(other == 1 ? new KeptWindow : new QWidget);
    if (other == 0)
        second->setAttribute(Qt::WA_DontShowOnScreen);
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCOMPARE(runAfter([&main] { QVERIFY(main.close()); }), 0);
    // What stayed open stays as it was: the program's end deals with it.
    QVERIFY(second->isVisible());
}

void TestEndWithWindow::closedBeforeTheLoop()
{
    QWidget main;
    endWithWindow(&main);
    main.show();
    QWidget page;
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    // The close is handled while the program starts, before its loop runs.
    QVERIFY(main.close());
    QCoreApplication::processEvents();
    QCOMPARE(runAfter([] {}), 0);
}

void TestEndWithWindow::stillOpenKeepsIt_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("the close refused") << true;
    QTest::newRow("hidden and shown again at once") << false;
}

void TestEndWithWindow::stillOpenKeepsIt()
{
    QFETCH(bool, refused);
    RefusingMain refusing;
    QWidget plain;
    QWidget &main = refused ? static_cast<QWidget &>(refusing) : plain;
    endWithWindow(&main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCOMPARE(runAfter([&main, refused] {
                 if (refused) {
                     QVERIFY(!main.close());
                 } else {
                     main.hide();
                     main.show();
                 }
             }),
             kKept);
    QVERIFY(main.isVisible());
}

QTEST_MAIN(TestEndWithWindow)
#include "tst_endwithwindow.moc"
