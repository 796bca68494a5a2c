// The scripted commands of the video layouts and the main window's places
// on a real main window: what each leaves in the studio's settings and the
// files it writes; the last rule's layout number; a quit while a command
// waits in a modal box closes the window only after that command returned.
#include "studio/scripted/uitestcommands.h"
#include "tests/studio/scripted/uiteststudio.h"

#include "studio/app/database.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/workspacearea.h"

#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

// Sends window commands to a real main window and checks what they leave behind: values in the
// studio's database, files in its folder, or the state of the windows. Each case builds its own
// studio, so a row starts from the defaults and has to list any command it depends on. Several
// rows first set another value, to tell a result that was written from one that was there all
// along. The last test lets commands arrive while another one waits in a modal box, and depends on
// their delays and on the frame it holds.
class TestUiTestLayouts : public QObject
{
    Q_OBJECT
private slots:
    void settings_data();
    void settings();
    void files_data();
    void files();
    void pictureBackgroundIsImported();
    void takeFadeToBlack();
    void closeAllLeavesTheMainWindow();
    void quitWhileACommandWaitsInAModalBox();
};

namespace {

struct Studio : UiTestStudio
{
    // The fallback separates a key that was never written, "(none)", from one stored as an empty
    // text. Both occur in the rows: a refused video leaves its key unwritten, while a background
    // colour stores an empty picture file.
    QString setting(const QString &key) { return db.setting(key, QStringLiteral("(none)")).toString(); }
};

} // namespace

void TestUiTestLayouts::settings_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("vlayout") << QStringList{"vlayout=5"} << "layout/video" << "5";
    QTest::newRow("vlayout kept to 13") << QStringList{"vlayout=20"} << "layout/video" << "13";
    // Layout 4 comes first, so the 0 must be the clamped -1 and not just the value a new studio
    // starts with.
    QTest::newRow("vlayout below 0") << QStringList{"vlayout=4", "vlayout=-1"} << "layout/video" << "0";
    QTest::newRow("number 12") << QStringList{"12"} << "layout/video" << "12";
    QTest::newRow("number 99") << QStringList{"99"} << "layout/video" << "13";
    // Not a name and not wholly a number, so the last rule turns it into layout 0 and the 5 set
    // before is lost.
    QTest::newRow("digits and letters") << QStringList{"vlayout=5", "3abc"} << "layout/video" << "0";
    QTest::newRow("empty command") << QStringList{"vlayout=5", ""} << "layout/video" << "0";
    // "closeall" must match the whole text; with the 2 behind it no name fits, and the command
    // ends up as layout 0.
    QTest::newRow("whole name and more") << QStringList{"vlayout=5", "closeall2"} << "layout/video" << "0";
    // The first number is the layout, the next four are its places. The sixth, 9, is one too many
    // and is dropped.
    QTest::newRow("vplaces all") << QStringList{"vplaces=3,2,1,0,3,9"} << "layout/places3" << "2,1,0,3";
    // A layout without places goes back to the plain order 0,1,2,3, whatever was stored before.
    QTest::newRow("vplaces layout only") << QStringList{"vplaces=4,3,3,3,3", "vplaces=4"} << "layout/places4"
                                         << "0,1,2,3";
    // Only the first place is given; the others fall back to their own index. The result 3,1,2,3
    // shows that the same number may appear twice.
    QTest::newRow("vplaces some") << QStringList{"vplaces=2,3"} << "layout/places2" << "3,1,2,3";
    QTest::newRow("anim") << QStringList{"anim=0"} << "layout/animationMs" << "0";
    QTest::newRow("bg hex") << QStringList{"bg=#ff0000"} << "layout/backgroundColor" << "#ff0000";
    // Colours are stored in one form, so a name comes back as its hex value.
    QTest::newRow("bg named") << QStringList{"bg=navy"} << "layout/backgroundColor" << "#000080";
    QTest::newRow("bg colour clears the picture") << QStringList{"bg=#00ff00"} << "layout/backgroundFile" << "";
    QTest::newRow("bgvideocolor") << QStringList{"bgvideocolor=#123456"} << "layout/backgroundVideoColor"
                                  << "#123456";
    // The file does not exist, so the command must leave the key unwritten instead of storing a
    // path that can't be played.
    QTest::newRow("bgvideo refused") << QStringList{"bgvideo=nothing-here.mp4"} << "layout/backgroundVideo" << "(none)";
    QTest::newRow("place window") << QStringList{"place=rundown,window"} << "layout/places"
                                  << "{\"rundown\":\"window\"}";
    QTest::newRow("place screen3") << QStringList{"place=mixer,screen3"} << "layout/places"
                                   << "{\"mixer\":\"screen3\"}";
    // Only sections away from the main window are listed. Going back to main removes the entry and
    // doesn't store "main".
    QTest::newRow("place back") << QStringList{"place=rundown,window", "place=rundown,main"} << "layout/places"
                                << "{}";
    QTest::newRow("second out of range") << QStringList{"second=99"} << "layout/secondScene" << "0";
}

void TestUiTestLayouts::settings()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, key);
    QFETCH(QString, value);
    Studio s;
    s.run(commands);
    QCOMPARE(s.setting(key), value);
    // A stored number alone does not prove that the layout was switched, so the area that shows it
    // is asked as well.
    if (key == QLatin1String("layout/video"))
        QCOMPARE(s.main->videoLayouts()->videoLayout(), value.toInt());
}

void TestUiTestLayouts::files_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("holds"); // "picture", a line of text, or "none"
    QTest::newRow("mainpic") << QStringList{"mainpic=%d/main.png"} << "main.png" << "picture";
    QTest::newRow("mainpic unknown suffix") << QStringList{"mainpic=%d/main.what"} << "main.what" << "none";
    // The folders on the way are not created, so the picture can't be written.
    QTest::newRow("mainpic unwritable") << QStringList{"mainpic=%d/no/such/main.png"} << "no/such/main.png"
                                        << "none";
    QTest::newRow("winshot picture") << QStringList{"winshot=%d/w.png"} << "w.png" << "picture";
    // The side file is named after the picture with .txt added. The * leaves its wording open and
    // asks only for text with a line break in it.
    QTest::newRow("winshot side file") << QStringList{"winshot=%d/w.png"} << "w.png.txt" << "*";
    QTest::newRow("vkeys") << QStringList{"vkeys=%d/keys.png"} << "keys.png" << "picture";
    // The section is moved to a window of its own first, because only then is there a frame to
    // take a picture of. The path is the last field and may contain a comma.
    QTest::newRow("framepic") << QStringList{"place=rundown,window", "framepic=rundown,%d/f,1.png"} << "f,1.png"
                              << "picture";
    QTest::newRow("framepic at home") << QStringList{"framepic=rundown,%d/home.png"} << "home.png" << "none";
    QTest::newRow("framepic no section") << QStringList{"framepic=nosuch,%d/x.png"} << "x.png" << "none";
    QTest::newRow("placesreport saved") << QStringList{"place=rundown,window", "placesreport=%d/p.txt"} << "p.txt"
                                        << "saved={\"rundown\":\"window\"}";
    // Both numbers change together: a section in its own window has a frame, while one left at
    // home reads 0 for both, as in the next row.
    QTest::newRow("placesreport frame") << QStringList{"place=rundown,window", "placesreport=%d/p.txt"} << "p.txt"
                                        << "rundown place=1 frame=1";
    QTest::newRow("placesreport home") << QStringList{"placesreport=%d/p.txt"} << "p.txt" << "mixer place=0 frame=0";
    QTest::newRow("placesreport unwritable") << QStringList{"placesreport=%d/no/p.txt"} << "no/p.txt" << "none";
}

void TestUiTestLayouts::files()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, file);
    QFETCH(QString, holds);
    Studio s;
    s.run(commands);
    const QString path = s.dir.filePath(file);
    if (holds == QLatin1String("none")) {
        QVERIFY(!QFile::exists(path));
        return;
    }
    QVERIFY2(QFile::exists(path), qPrintable(path));
    if (holds == QLatin1String("picture")) {
        const QImage picture(path);
        QVERIFY(!picture.isNull());
        // These two commands show the whole main window, so their size is known: the window's size
        // times its pixel ratio. The other pictures are only required to be readable.
        if (file.startsWith(QLatin1String("main")) || file.startsWith(QLatin1String("w.")))
            QCOMPARE(picture.size(), s.main->size() * s.main->devicePixelRatio());
        return;
    }
    // Text mode turns Windows line ends into plain ones, so whole lines compare equal on either
    // platform.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (holds == QLatin1String("*"))
        QVERIFY(lines.size() > 1);
    else
        QVERIFY2(lines.contains(holds), qPrintable(lines.join(QLatin1Char('\n'))));
}

void TestUiTestLayouts::pictureBackgroundIsImported()
{
    Studio s;
    const QString picture = s.dir.filePath(QStringLiteral("back.png"));
    // The pixels are never set, and their content doesn't matter; all that is needed is a file
    // that loads as a picture.
    QImage(64, 36, QImage::Format_RGB32).save(picture);
    // The same name takes a colour or a path. The colour goes first so that the test covers the
    // change from one to the other.
    s.run({QStringLiteral("bg=#ff0000"), QStringLiteral("bg=") + picture});
    const QString stored = s.setting(QStringLiteral("layout/backgroundFile"));
    QVERIFY(QFile::exists(stored));
    QVERIFY(stored != picture); // the copy in the media folder is used
    // The area has to work with the imported copy too, and not only the database.
    QCOMPARE(s.main->videoLayouts()->layoutBackgroundFile(), stored);
}

void TestUiTestLayouts::takeFadeToBlack()
{
    Studio s;
    QVERIFY(!s.main->transitions()->fadeToBlack());
    // The unknown name goes first: it must neither switch the fade on by mistake nor keep the next
    // command from running.
    s.run({QStringLiteral("take=nothing,500"), QStringLiteral("take=ftb,0")});
    QVERIFY(s.main->transitions()->fadeToBlack());
}

void TestUiTestLayouts::closeAllLeavesTheMainWindow()
{
    Studio s;
    // The main window owns the dialog and deletes it, so there is no delete here. Closing only
    // hides it, which is why its result can still be read below.
    auto *dialog = new QDialog(s.main.get());
    dialog->show();
    // A plain window without a parent, so the test covers more than the dialogs that belong to the
    // main window.
    QWidget other;
    other.show();
    QVERIFY(dialog->isVisible() && other.isVisible());
    s.run({QStringLiteral("closeall")});
    QVERIFY(!dialog->isVisible());
    // Closed by the command, the dialog ends as if it had been cancelled, so code waiting for its
    // answer does not take it for accepted.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!other.isVisible());
    QVERIFY(s.main->isVisible());
}

// At 0 ms the first command opens its box and waits there. At 150 the probe reads the box's title,
// and at 300 the quit arrives while the first command is still on the stack. Closing the window at
// that point would pull it away from under that command, so it has to wait for the return.
void TestUiTestLayouts::quitWhileACommandWaitsInAModalBox()
{
    Studio s;
    QString boxTitle;
    bool mainAliveWhenBoxAnswered = false;
    bool mainVisibleWhenBoxAnswered = false;
    scheduleUiTestEntries(*s.main, QStringLiteral("asktest@0;probe@150;quit@300"), [&](const QString &command) {
        // A name of this test's own, handled here and never passed on. It is delivered by the
        // box's event loop, which is how it finds the box open.
        if (command == QLatin1String("probe")) {
            if (QWidget *box = QApplication::activeModalWidget())
                boxTitle = box->windowTitle();
            return;
        }
        if (command != QLatin1String("asktest")) {
            runUiTestCommand(*s.main, command);
            return;
        }
        // The frame of the waiting command, held open a moment longer to look.
        const UiTestFrame waiting;
        // Does not return until the box is answered, and the probe and the quit are delivered
        // meanwhile. The frame above is still alive on return, so a quit put off until the
        // outermost frame ends can't close the window before the two values below are taken.
        runUiTestCommand(*s.main, command);
        mainAliveWhenBoxAnswered = true;
        mainVisibleWhenBoxAnswered = s.main->isVisible();
    });
    // The entries have only been scheduled so far; this wait turns the event loop that runs them.
    // The values the callback writes to are locals, so the test must not end before it is done.
    QTRY_VERIFY_WITH_TIMEOUT(mainAliveWhenBoxAnswered, 5000);
    QCOMPARE(boxTitle, QStringLiteral("Install the update?")); // the box stood open meanwhile
    QVERIFY(mainVisibleWhenBoxAnswered);
    // Then the window closes.
    QTRY_VERIFY(!s.main->isVisible());
}

QTEST_MAIN(TestUiTestLayouts)
#include "tst_uitestlayouts.moc"
