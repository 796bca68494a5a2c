/*
 * Checks the help window and the what's-new window through their public calls and through child
 * widgets found by object name, so renaming helpSearch, helpWhatsNew or helpPage breaks these
 * tests. Each test builds its own windows, so the current page and the search text do not carry
 * over from one to the next. The interface language is the state they share: it is a dynamic
 * property on qApp, set and removed again by the language test.
 */
#include "studio/app/helpwindow.h"
#include "studio/app/whatsnewwindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

class TestHelpWindow : public QObject
{
    Q_OBJECT
private slots:
    void showsStartPage();
    void searchFiltersPages();
    void whatsNewButton();
    void pagesInTheInterfaceLanguage();
    void whatsNewLoad_data();
    void whatsNewLoad();
};

void TestHelpWindow::showsStartPage()
{
    HelpWindow help;
    QVERIFY(help.visibleAnchors().size() >= 2);
    QCOMPARE(help.visibleAnchors().first(), QString("start"));
    help.showPage("studio");
    QVERIFY(help.isVisible());
    QCOMPARE(help.currentAnchor(), QString("studio"));
    help.showPage(QString()); // keeps the page
    QCOMPARE(help.currentAnchor(), QString("studio"));
    help.showPage("start");
    QCOMPARE(help.currentAnchor(), QString("start"));
}

void TestHelpWindow::searchFiltersPages()
{
    HelpWindow help;
    auto *search = help.findChild<QLineEdit *>("helpSearch");
    QVERIFY(search);
    // One page must stay and another must go: a filter that hides nothing fails on editor, one
    // that hides everything fails on studio.
    search->setText("backups");
    QVERIFY(help.visibleAnchors().contains("studio"));
    QVERIFY(!help.visibleAnchors().contains("editor"));
    search->setText("zzzz-nothing");
    QVERIFY(help.visibleAnchors().isEmpty());
}

void TestHelpWindow::whatsNewButton()
{
    HelpWindow help;
    QSignalSpy spy(&help, &HelpWindow::whatsNewRequested);
    auto *button = help.findChild<QPushButton *>("helpWhatsNew");
    QVERIFY(button);
    button->click();
    QCOMPARE(spy.size(), 1);
}

void TestHelpWindow::pagesInTheInterfaceLanguage()
{
    // Set before the windows are built; the inner block destroys both of them before the property
    // changes again.
    qApp->setProperty("uiLanguage", "ru");
    {
        HelpWindow help;
        help.showPage("studio");
        QVERIFY(help.findChild<QTextBrowser *>("helpPage")->toPlainText().contains(QString::fromUtf8("Профили")));
        WhatsNewWindow notes;
        QVERIFY(notes.load(QString()));
        QVERIFY(notes.notesText().contains(QString::fromUtf8("Студия")));
    }
    // An invalid QVariant removes a dynamic property, so the whatsNewLoad rows that follow run
    // without a set language and can look for the English word "profiles".
    qApp->setProperty("uiLanguage", QVariant());
}

void TestHelpWindow::whatsNewLoad_data()
{
    QTest::addColumn<QString>("seen");
    QTest::addColumn<bool>("any");
    QTest::addColumn<QString>("newest");
    // An empty seen version means nothing was read yet, so load() has notes to show.
    QTest::newRow("all") << "" << true << "0.1.200";
    QTest::newRow("older seen") << "0.1.0" << true << "0.1.200";
    QTest::newRow("current seen") << "0.1.200" << false << "";
    QTest::newRow("future seen") << "9.0" << false << "";
}

void TestHelpWindow::whatsNewLoad()
{
    QFETCH(QString, seen);
    QFETCH(bool, any);
    QFETCH(QString, newest);
    WhatsNewWindow window;
    QCOMPARE(window.load(seen), any);
    if (any) {
        // The newest version is expected first. It is a fixed number in the rows, so adding a note
        // for a later version means changing "0.1.200" there.
        QCOMPARE(window.shownVersions().first(), newest);
        QVERIFY(window.notesText().contains("profiles"));
    } else {
        QVERIFY(window.shownVersions().isEmpty());
    }
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
