// The main window's transition pick and sources window pictures, as the
// unattended switches use them.
#include "studio/app/database.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/automation/unattendedswitches.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/scenes/transitionpicker.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/tempdatadir.h"

#include <QImage>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

class TestSourcesSwitches : public QObject
{
    Q_OBJECT
private slots:
    void pickTransition_data();
    void pickTransition();
    void grabSourcesPage();
    void pagePictureNames_data();
    void pagePictureNames();
};

void TestSourcesSwitches::pickTransition_data()
{
    QTest::addColumn<int>("arrow"); // the library slot whose arrow was used last; -1 none
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("storedMs");
    // Without an arrow click the pick falls to slot 0.
    QTest::newRow("no arrow yet: first slot") << -1 << 3 << 2000 << 0 << 2000;
    QTest::newRow("third slot's arrow") << 2 << 5 << 500 << 2 << 500;
    // Neither 750 nor 0 is kept as it is: both rows expect 1000 to be stored.
    QTest::newRow("length off the steps") << 1 << 4 << 750 << 1 << 1000;
    QTest::newRow("length missing") << 1 << 2 << 0 << 1 << 1000;
}

void TestSourcesSwitches::pickTransition()
{
    QFETCH(int, arrow);
    QFETCH(int, style);
    QFETCH(int, ms);
    QFETCH(int, slot);
    QFETCH(int, storedMs);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    if (arrow >= 0) {
        // The arrows share one object name, so a slot's arrow is found by its place among them.
        w.findChildren<QToolButton *>(QStringLiteral("transitionPick"))[arrow]->click();
        // The arrow opens the picker on the slot's own transition.
        QVERIFY(w.transitions()->transitionPicker()->isVisible());
        QCOMPARE(w.transitions()->transitionPicker()->currentStyle(), w.transitions()->libraryStyle(arrow));
    }
    // The styles are read after the arrow and before the pick, to show that the pick leaves the
    // other slots alone. The picked slot holds -1 as a filler and is skipped below.
    QList<int> others;
    for (int i = 0; i < 3; ++i)
        others.append(i == slot ? -1 : w.transitions()->libraryStyle(i));
    QSignalSpy chosen(w.transitions()->transitionPicker(), &TransitionPicker::chosen);
    // The pick is made in code, yet it must go out through the picker's own signal, and just once.
    w.transitions()->pickTransition(style, ms);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(w.transitions()->libraryStyle(slot), style);
    QCOMPARE(w.transitions()->libraryMs(slot), storedMs);
    for (int i = 0; i < 3; ++i)
        if (i != slot)
            QCOMPARE(w.transitions()->libraryStyle(i), others[i]);
    // The first slot's key has no number and the others count from 2: slot 0 is
    // "transition/style", slot 1 "transition/style2", slot 2 "transition/style3".
    QCOMPARE(db.setting(slot == 0 ? QStringLiteral("transition/style")
                                  : QStringLiteral("transition/style%1").arg(slot + 1))
                 .toInt(),
             style);
    // A picker opened by the arrow must be closed again by the pick.
    QVERIFY(!w.transitions()->transitionPicker()->isVisible());
}

void TestSourcesSwitches::grabSourcesPage()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    Source s;
    s.kind = int(SourceKind::Text);
    s.name = QStringLiteral("Caption");
    db.addSource(db.addScene(QStringLiteral("S1")), s);
    MainWindow w(&db);
    auto *pages = w.sourcesWindow()->findChild<QListWidget *>(QStringLiteral("pages"));
    QVERIFY(pages);
    QList<QImage> pictures;
    // The page numbers are also the rows of the "pages" list, which is how the page in force is
    // checked.
    for (int page : {int(SourcesWindow::General), int(SourcesWindow::Position), int(SourcesWindow::Audio)}) {
        const QImage picture = w.sceneEdits()->grabSourcesPage(page).toImage();
        QCOMPARE(pages->currentRow(), page);
        QVERIFY(!picture.isNull());
        // A grab is in device pixels: a window of 800 x 600 at a ratio of 2 gives 1600 x 1200.
        QCOMPARE(picture.size(), w.sourcesWindow()->size() * picture.devicePixelRatio());
        // Each picture must differ from those before it, or the page was not yet changed when it
        // was taken.
        for (const QImage &before : std::as_const(pictures))
            QVERIFY(picture != before);
        pictures.append(picture);
    }
    // Taking the pictures must not leave the window open on the screen.
    QVERIFY(!w.sourcesWindow()->isVisible());
    // A page the window never shows gives the General page.
    w.sceneEdits()->grabSourcesPage(SourcesWindow::Layers);
    QCOMPARE(pages->currentRow(), int(SourcesWindow::General));
}

void TestSourcesSwitches::pagePictureNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("picture");
    QTest::newRow("png") << "/tmp/out/sources.png" << 0 << "/tmp/out/sources.page0.png";
    // The ending is matched in any letter case and written in lower case.
    QTest::newRow("upper case") << "/tmp/out/sources.PNG" << 6 << "/tmp/out/sources.page6.png";
    // With no ending to replace, ".png" is added after the page number.
    QTest::newRow("no suffix") << "/tmp/out/shot" << 3 << "/tmp/out/shot.page3.png";
}

void TestSourcesSwitches::pagePictureNames()
{
    QFETCH(QString, path);
    QFETCH(int, page);
    QFETCH(QString, picture);
    QCOMPARE(sourcesPagePicture(path, page), picture);
}

QTEST_MAIN(TestSourcesSwitches)
#include "tst_sourcesswitches.moc"
