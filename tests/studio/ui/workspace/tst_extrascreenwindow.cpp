// Extra screen windows: Screen 3's pages, its placeholder and its menus.
#include "studio/ui/workspace/extrascreenwindow.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

// Drives ExtraScreenWindow directly, one or two windows per test, and reads the results from its
// placeholder, its tab widget and signal spies. Adding a page or setting content removes the
// placeholder, and taking away the last page brings it back. The pages stay the property of the
// test, so each test that adds pages also removes them before it ends.
class TestExtraScreenWindow : public QObject
{
    Q_OBJECT
private slots:
    void titleAndPlaceholder();
    void lastTabBringsThePlaceholderBack();
    void showingAPageBringsItForward();
    void tabMenu();
    void closingTells();
};

void TestExtraScreenWindow::titleAndPlaceholder()
{
    ExtraScreenWindow two(2);
    QCOMPARE(two.windowTitle(), QStringLiteral("JORV Tremola - Screen 2"));
    // With the attribute off, Qt leaves this window out when it decides whether the last window
    // has closed and the application should quit.
    QVERIFY(!two.testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(two.size(), QSize(960, 540));
    auto *label = qobject_cast<QLabel *>(two.placeholder());
    QCOMPARE(label->text(), QStringLiteral("Screen 2"));
    two.setContent(new QWidget);
    QVERIFY(!two.placeholder());
    ExtraScreenWindow three(3);
    QVERIFY(qobject_cast<QLabel *>(three.placeholder())->text().startsWith(QStringLiteral("Screen 3\n\nRight-click")));
}

void TestExtraScreenWindow::lastTabBringsThePlaceholderBack()
{
    ExtraScreenWindow screen(3);
    QSignalSpy returned(&screen, &ExtraScreenWindow::pageReturnRequested);
    auto page = std::make_unique<QWidget>();
    screen.addPage(page.get(), QStringLiteral("Mixer"));
    QVERIFY(!screen.placeholder());
    QCOMPARE(screen.pages()->tabText(0), QStringLiteral("Mixer"));
    // Emitting the tab widget's signal by hand stands in for a click on the close button of tab 0.
    emit screen.pages()->tabCloseRequested(0);
    QCOMPARE(returned.count(), 1);
    QVERIFY(screen.hasPage(page.get())); // the owner decides
    screen.removePage(page.get());
    QVERIFY(!page->parent());
    QVERIFY(!screen.pages());
    QVERIFY(screen.placeholder());
}

void TestExtraScreenWindow::showingAPageBringsItForward()
{
    ExtraScreenWindow screen(3);
    QSignalSpy shown(&screen, &ExtraScreenWindow::pageShown);
    QWidget a;
    QWidget b;
    screen.addPage(&a, QStringLiteral("A"));
    screen.addPage(&b, QStringLiteral("B"));
    QCOMPARE(screen.pages()->currentWidget(), &b);
    screen.show();
    a.show(); // code elsewhere shows its window
    QTRY_COMPARE(screen.pages()->currentWidget(), &a);
    // The spy was there before the pages were added, so a count of one means that neither adding
    // them nor showing the screen emits pageShown.
    QCOMPARE(shown.count(), 1);
    screen.removePage(&a);
    screen.removePage(&b);
}

void TestExtraScreenWindow::tabMenu()
{
    ExtraScreenWindow screen(3);
    QWidget page;
    screen.addPage(&page, QStringLiteral("Page"));
    screen.resize(600, 400);
    screen.show();
    // The tab rectangle and bar width used below are only meaningful once the window is laid out
    // and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QTabBar *bar = screen.pages()->tabBar();
    std::unique_ptr<QMenu> onTab(screen.tabMenu(bar->tabRect(0).center()));
    QCOMPARE(onTab->actions().size(), 2);
    QSignalSpy returned(&screen, &ExtraScreenWindow::pageReturnRequested);
    onTab->actions().first()->trigger();
    QCOMPARE(returned.count(), 1);
    // Two pixels in from the right edge lies beyond the single tab, so the menu has no entry for
    // returning a page.
    std::unique_ptr<QMenu> empty(screen.tabMenu(QPoint(bar->width() - 2, 2)));
    QCOMPARE(empty->actions().size(), 1);
    QCOMPARE(empty->actions().first()->text(), QStringLiteral("Bring another window here..."));
    screen.removePage(&page);
}

void TestExtraScreenWindow::closingTells()
{
    ExtraScreenWindow screen(2);
    QSignalSpy closed(&screen, &ExtraScreenWindow::closed);
    screen.show();
    screen.close();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!screen.isVisible());
}

QTEST_MAIN(TestExtraScreenWindow)
#include "tst_extrascreenwindow.moc"
