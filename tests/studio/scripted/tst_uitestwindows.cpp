// The scripted commands of the studio's windows as a whole on a real main
// window: keys pressed by text, name and shortcut, closing, what is new,
// help, menus, macros, donations and the reports of the open windows.
#include "tests/studio/scripted/uiteststudio.h"

#include "studio/app/helpwindow.h"
#include "studio/audience/donationswindow.h"
#include "studio/ui/automation/macroswindow.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/onair/onairarea.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalSpy>
#include <QToolButton>

// Sends scripted commands to a real main window and looks for their effect in the files they
// write, in counted clicks and shortcut activations, in the windows left visible, and in the
// signals or lists of the tool windows. files() and presses() are table driven; the file table
// gives the time to wait and what the file must hold, as a word or a pattern. Each test and each
// row builds a new studio, so nothing carries over. Where a check follows run() without a wait,
// the command must have finished its work when it returns.
class TestUiTestWindows : public QObject
{
    Q_OBJECT
private slots:
    void files_data();
    void files();
    void presses_data();
    void presses();
    void closeAllClosesTheLiveWindowAndABox();
    void helpSearchFillsTheField();
    void macronewAddsToTheMacros_data();
    void macronewAddsToTheMacros();
    void testDonationsReachTheDonationsWindow();
};

namespace {

// A pattern, not plain text, joined into the rows' own patterns; it accepts a line such as "main 1
// -8,30 1280x720", as a window may sit at a negative position.
const QString kMainLine = QStringLiteral(R"(main 1 -?\d+,-?\d+ \d+x\d+)");

QString contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

void TestUiTestWindows::files_data()
{
    QTest::addColumn<QString>("seen"); // the stored "whatsNew/seen"; "%v" this version
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected"); // "picture", "none", or a pattern over the whole file
    QTest::newRow("whatsnewstate before any news")
        << "" << QStringList{"whatsnewstate=%d/s.txt"} << 0 << "s.txt" << "seen \n" + kMainLine + "\nwhatsnew none\n";
    QTest::newRow("whatsnewstate with the seen version")
        << "1.2.3" << QStringList{"whatsnewstate=%d/s.txt"} << 0 << "s.txt"
        << "seen 1\\.2\\.3\n" + kMainLine + "\nwhatsnew none\n";
    // The path has no suffix, and the text lands in n.txt beside it. The pattern covers the whole
    // file, so a line end after 0.9 would fail.
    QTest::newRow("whatsnew side file without a line end")
        << "0.9" << QStringList{"whatsnew=%d/n"} << 0 << "n.txt" << "0\\.9";
    // The wait makes the absence count: a picture saved late would still be caught within 700 ms.
    QTest::newRow("whatsnew seen: no window, no picture")
        << "%v" << QStringList{"whatsnew=%d/n.png", "whatsnewstate=%d/s.txt"} << 700 << "n.png" << "none";
    QTest::newRow("whatsnew seen: the state stays without the window")
        << "%v" << QStringList{"whatsnew=%d/n.png", "whatsnewstate=%d/s.txt"} << 0 << "s.txt"
        << "seen [^\n]+\n" + kMainLine + "\nwhatsnew none\n";
    QTest::newRow("windows lists the main window")
        << "" << QStringList{"windows=%d/w.txt"} << 0 << "w.txt" << R"((.*\n)*[^\n]* \| MainWindow \| -?\d+,-?\d+ \d+x\d+\n(.*\n)*)";
    // replaywindow runs first so that there is a window to list. "(.*\n)*" takes whole lines, as a
    // dot does not match a line end, so the piece line may follow the window's line at any
    // distance.
    QTest::newRow("windows lists an open tool window's section")
        << "" << QStringList{"replaywindow=%d/r.png", "windows=%d/w.txt"} << 0 << "w.txt"
        << R"((.*\n)*Replay \| ReplayWindow \| [^\n]*\n(.*\n)*  piece replay place=0 visible=1 window=ReplayWindow hidden=0\n(.*\n)*)";
    QTest::newRow("windows unwritable") << "" << QStringList{"windows=%d/no/w.txt"} << 0 << "no/w.txt" << "none";
    QTest::newRow("toppic without a modal dialog") << "" << QStringList{"toppic=%d/t.png"} << 0 << "t.png" << "none";
    // This row and the next stand on both sides of the 600 ms delay: a picture after 900, none
    // after 200.
    QTest::newRow("scenemenu after 600 ms") << "" << QStringList{"scenemenu=%d/m.png"} << 900 << "m.png" << "picture";
    QTest::newRow("scenemenu not yet") << "" << QStringList{"scenemenu=%d/m.png"} << 200 << "m.png" << "none";
    QTest::newRow("programmenu") << "" << QStringList{"programmenu=%d/p.txt"} << 0 << "p.txt"
                                 << R"(([^\n]* checked=[01]\n)+)";
    // Just the first comma separates the page from the path; the one in "h,1.png" belongs to the
    // name.
    QTest::newRow("helpwin after 700 ms") << "" << QStringList{"helpwin=start,%d/h,1.png"} << 1000 << "h,1.png"
                                          << "picture";
    QTest::newRow("macrowin") << "" << QStringList{"macrowin=%d/m.png"} << 800 << "m.png" << "picture";
    QTest::newRow("donationwin") << "" << QStringList{"donationwin=%d/d.png"} << 800 << "d.png" << "picture";
    QTest::newRow("donationwin not yet") << "" << QStringList{"donationwin=%d/d.png"} << 100 << "d.png" << "none";
}

void TestUiTestWindows::files()
{
    QFETCH(QString, seen);
    QFETCH(QStringList, commands);
    QFETCH(int, waitMs);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    UiTestStudio s({QStringLiteral("One")});
    // An empty value is not stored at all, which is the state before any news. The window is
    // already open here, so the commands must read the setting when they run.
    if (!seen.isEmpty())
        s.db.setSetting(QStringLiteral("whatsNew/seen"), seen == QLatin1String("%v") ? MainWindow::versionText() : seen);
    s.run(commands);
    if (waitMs > 0)
        QTest::qWait(waitMs);
    const QString path = s.dir.filePath(file);
    if (expected == QLatin1String("none"))
        QVERIFY(!QFile::exists(path));
    else if (expected == QLatin1String("picture"))
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    else
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(expected)).match(contentOf(path)).hasMatch(),
                 qPrintable(contentOf(path)));
}

void TestUiTestWindows::presses_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("pressed"); // main button, tool window's button, tool key, both shortcuts
    // The dialog holds a button with the same text, so its 0 shows that the search leaves tool
    // windows out.
    QTest::newRow("clickbtn exact") << "clickbtn=Press me" << "1000";
    QTest::newRow("clickbtn other capitals") << "clickbtn=press me" << "0000";
    QTest::newRow("clickbtn not in a tool window") << "clickbtn=Only here" << "0000";
    QTest::newRow("clicktool by name") << "clicktool=testTool" << "0010";
    QTest::newRow("clicktool unknown") << "clicktool=noSuchTool" << "0000";
    // A real key press with two equal shortcuts would be ambiguous and emit activated() for
    // neither; the command has to reach both, hence the 2.
    QTest::newRow("shortcut activates all with the sequence") << "shortcut=Ctrl+Alt+J" << "0002";
    QTest::newRow("shortcut of another sequence") << "shortcut=Ctrl+Alt+K" << "0000";
}

void TestUiTestWindows::presses()
{
    QFETCH(QString, command);
    QFETCH(QString, pressed);
    UiTestStudio s;
    // The lambdas hold this array by reference, and each entry becomes one digit of the compared
    // text; a count of 10 would shift the digits after it.
    int counts[4] = {0, 0, 0, 0};
    auto *own = new QPushButton(QStringLiteral("Press me"), s.main->centralWidget());
    connect(own, &QPushButton::clicked, this, [&] { ++counts[0]; });
    auto *tool = new QDialog(s.main.get());
    for (const char *text : {"Press me", "Only here"})
        connect(new QPushButton(QString::fromLatin1(text), tool), &QPushButton::clicked, this, [&] { ++counts[1]; });
    tool->show();
    auto *key = new QToolButton(s.main->centralWidget());
    key->setObjectName(QStringLiteral("testTool"));
    connect(key, &QToolButton::clicked, this, [&] { ++counts[2]; });
    for (int i = 0; i < 2; ++i)
        connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+J")), s.main.get()), &QShortcut::activated, this,
                [&] { ++counts[3]; });
    s.run({command});
    QCOMPARE(QStringLiteral("%1%2%3%4").arg(counts[0]).arg(counts[1]).arg(counts[2]).arg(counts[3]), pressed);
}

void TestUiTestWindows::closeAllClosesTheLiveWindowAndABox()
{
    UiTestStudio s;
    s.main->onAir()->showLiveWindow(-1);
    // show() returns at once, where exec() would hold the test in a loop of its own before
    // closeall could run.
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Box"), QStringLiteral("Text"),
                                QMessageBox::Ok, s.main.get());
    box->show();
    LiveWindow *live = s.main->onAir()->liveWindow();
    // Without this check, a window that never opened would pass as closed.
    QVERIFY(live && live->isVisible() && box->isVisible());
    s.run({QStringLiteral("closeall")});
    // Both pointers are still read after closeall, so closing has to hide these windows, not
    // delete them on the spot.
    QVERIFY(!live->isVisible());
    QVERIFY(!box->isVisible());
    QVERIFY(s.main->isVisible());
}

void TestUiTestWindows::helpSearchFillsTheField()
{
    UiTestStudio s;
    auto *help = s.main->findChild<HelpWindow *>();
    QVERIFY(help);
    s.run({QStringLiteral("helpwin=start,%d/a.png")});
    const QString page = help->currentAnchor();
    // A leading question mark makes the text a search: the field gets "record" and the page opened
    // by the first command stays.
    s.run({QStringLiteral("helpwin=?record,%d/b.png")});
    QVERIFY(help->isVisible());
    QCOMPARE(help->findChild<QLineEdit *>(QStringLiteral("helpSearch"))->text(), QStringLiteral("record"));
    QCOMPARE(help->currentAnchor(), page);
    QTRY_VERIFY(!QImage(s.dir.filePath(QStringLiteral("b.png"))).isNull());
}

void TestUiTestWindows::macronewAddsToTheMacros_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("steps");
    QTest::newRow("a macro") << R"(macronew={"name":"Open","key":"Ctrl+M","steps":[{"action":"cut"}]})" << "Open" << 1;
    // Text that holds no object still adds a macro, one with an empty name and no steps, so the
    // list grows by one in all three rows.
    QTest::newRow("no JSON object") << "macronew=[1,2]" << "" << 0;
    QTest::newRow("no JSON") << "macronew=nothing" << "" << 0;
}

void TestUiTestWindows::macronewAddsToTheMacros()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(int, steps);
    UiTestStudio s;
    MacrosWindow *macros = s.main->macros()->macrosWindow();
    const qsizetype before = macros->macros().size();
    // 99 is meant to lie past the end of the list; running it must change nothing there.
    s.run({command, QStringLiteral("macrorun=99")});
    QCOMPARE(macros->macros().size(), before + 1);
    QCOMPARE(macros->macros().last().name, name);
    QCOMPARE(int(macros->macros().last().steps.size()), steps);
}

void TestUiTestWindows::testDonationsReachTheDonationsWindow()
{
    UiTestStudio s;
    auto *donations = s.main->findChild<DonationsWindow *>();
    QVERIFY(donations);
    QSignalSpy added(donations, &DonationsWindow::donationAdded);
    QSignalSpy linked(donations, &DonationsWindow::linkAdded);
    s.run({QStringLiteral("donation=Ann|$5|Thanks for the show|5"), QStringLiteral("donationlink=https://example.org/c")});
    QCOMPARE(added.size(), 1);
    // The four fields between the bars follow the fixed "Test"; "$5" stays text, while the last 5
    // arrives as a number.
    QCOMPARE(added.first(), (QVariantList{QStringLiteral("Test"), QStringLiteral("Ann"), QStringLiteral("$5"),
                                          QStringLiteral("Thanks for the show"), 5.0}));
    QCOMPARE(linked.size(), 1);
    QCOMPARE(linked.first().first().toString(), QStringLiteral("https://example.org/c"));
}

QTEST_MAIN(TestUiTestWindows)
#include "tst_uitestwindows.moc"
