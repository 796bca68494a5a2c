// The interface test's menu pictures and its answer to the question to reopen.
#include "studio/ui/control/uitesthooks.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestUiTestHooks : public QObject
{
    Q_OBJECT
private slots:
    void submenus()
    {
        QMenu menu;
        // An empty menu gives null from both functions, as does a first entry without a submenu.
        QVERIFY(!firstSubmenu(&menu));
        QVERIFY(!lastSubmenu(&menu));
        menu.addAction(QStringLiteral("Plain"));
        QMenu *first = menu.addMenu(QStringLiteral("First"));
        QMenu *last = menu.addMenu(QStringLiteral("Last"));
        menu.addAction(QStringLiteral("After"));
        QVERIFY(!firstSubmenu(&menu)); // the first entry has none
        // The plain entry after it is passed over: lastSubmenu looks for the last entry that has a
        // submenu, while firstSubmenu looks at the first entry alone.
        QCOMPARE(lastSubmenu(&menu), last);
        QMenu top;
        // Adding an existing menu does not hand over ownership: it still belongs to the menu that
        // created it, and top goes out of scope before that one.
        top.addMenu(first);
        QCOMPARE(firstSubmenu(&top), first);
    }

    void picturesOfAMenuAndItsSubmenu_data()
    {
        QTest::addColumn<bool>("firstHasSubmenu");
        QTest::newRow("first entry opens a submenu") << true;
        QTest::newRow("first entry is plain: one picture") << false;
    }
    void picturesOfAMenuAndItsSubmenu()
    {
        QFETCH(bool, firstHasSubmenu);
        testsupport::TempDataDir dir;
        QPushButton button(QStringLiteral("Output"));
        button.show();
        QMenu menu;
        if (firstHasSubmenu)
            menu.addMenu(QStringLiteral("Screens"))->addAction(QStringLiteral("Screen 1"));
        else
            menu.addAction(QStringLiteral("Program"));
        menu.addAction(QStringLiteral("Preview"));
        const QString path = dir.filePath(QStringLiteral("menu.png"));
        QSignalSpy closed(&menu, &QMenu::aboutToHide);
        photographMenuLater(&menu, &button, path, &button);
        // The menu is open as soon as the call returns; the picture comes later, from the event
        // loop that the next check runs.
        QVERIFY(menu.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 3000);
        QVERIFY(!QImage(path).isNull());
        // This check does not wait, so the submenu's picture has to be there, and the menu closed,
        // by the time the loop sees the first file. The second name comes from the first: menu.png
        // gives menu_sub.png.
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("menu_sub.png"))), firstHasSubmenu);
        QVERIFY(!menu.isVisible());
        QCOMPARE(closed.count(), 1);
    }

    void reopenNowIsClicked()
    {
        QMessageBox box;
        QPushButton *reopen = box.addButton(QStringLiteral("Reopen now"), QMessageBox::AcceptRole);
        QPushButton *later = box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        QSignalSpy reopened(reopen, &QPushButton::clicked);
        QSignalSpy postponed(later, &QPushButton::clicked);
        // The function takes no argument and has to find the box by itself; one that has not been
        // shown does not count.
        clickReopenNow(); // not shown: nothing
        QCOMPARE(reopened.count(), 0);
        // show() returns at once, where exec() would hold the test in the box's own loop. The
        // click is counted straight after the call, without a wait.
        box.show();
        clickReopenNow();
        QCOMPARE(reopened.count(), 1);
        QCOMPARE(postponed.count(), 0);
    }
};

QTEST_MAIN(TestUiTestHooks)
#include "tst_uitesthooks.moc"
