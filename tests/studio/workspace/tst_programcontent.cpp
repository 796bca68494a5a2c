// Another program's window in a panel, on a private X screen with real
// programs (xlogo, xclock): listed, embedded and painted in the panel, handed
// back to the desktop, closed, started from the panel and resumed.
#include "studio/workspace/programcontent.h"

#include "platform/x11capture.h"
#include "platform/x11windows.h"
#include "tests/support/xvfbserver.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

// Checks the panel that takes in another program's window, against the X server's own view of that
// window. main() brings up the server and the application, then the tests start programs, find
// their windows by title through the same candidate list the panel's menu uses, embed them and
// follow who their parent is. The server's window list is shared state: each test's programs end
// with it, and the test of the empty menu must run before any program is left open.
class TestProgramContent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void settingsAndTitle_data();
    void settingsAndTitle();
    void menuWithoutOtherPrograms();
    void embedPaintAndHandBack();
    void closedProgram();
    void startedProgramTakesOnlyItsNewWindow();
    void missingProgramAndResume();
    void letGoForgetsTheProgram();

private:
    quint32 waitForWindow(const QString &title);
};

namespace {

const QString kLogo = QStringLiteral("/usr/bin/xlogo");
const QString kClock = QStringLiteral("/usr/bin/xclock");

// Ties a program's life to a scope: the destructor kills it and waits up to 3 seconds, so its
// window does not linger in the next test's list. Being started does not mean having a window yet,
// so waitForWindow() has to follow.
struct Program
{
    QProcess process;
    explicit Program(const QString &path, const QStringList &args)
    {
        process.start(path, args);
        process.waitForStarted();
    }
    ~Program()
    {
        process.kill();
        process.waitForFinished(3000);
    }
};

// Fills a fresh menu as the panel would and returns its texts, with "(off) " before disabled
// entries. A caller that wants to trigger an entry passes actions and gets them too.
QStringList menuTexts(ProgramContent &c, QList<QAction *> *actions = nullptr)
{
    QMenu menu;
    c.fillWindowMenu(&menu);
    QStringList texts;
    for (QAction *a : menu.actions())
        texts.append((a->isEnabled() ? "" : "(off) ") + a->text());
    if (actions) {
        *actions = menu.actions();
        // The menu is local and would delete its actions on return. Giving them to the panel keeps
        // them valid for as long as the panel lives.
        for (QAction *a : *actions)
            a->setParent(&c); // outlives the menu
    }
    return texts;
}

} // namespace

// Asks the candidate list again and again for up to 10 seconds while events are handled, and
// returns 0 if the title never appears. The title must match in full, and of two windows with the
// same title the later one listed wins, so the tests give each window its own.
quint32 TestProgramContent::waitForWindow(const QString &title)
{
    quint32 found = 0;
    QTest::qWaitFor(
        [&] {
            for (const platform::CandidateWindow &w : ProgramContent::candidates())
                if (w.title == title)
                    found = w.handle;
            return found != 0;
        },
        10000);
    return found;
}

void TestProgramContent::initTestCase()
{
    // A skip in initTestCase() skips all tests of the class, so none of them has to check for the
    // programs again.
    if (!QFileInfo::exists(kLogo) || !QFileInfo::exists(kClock))
        QSKIP("x11-apps is not installed");
    // Window handles here are X11 window ids, so another platform plugin would make the tests
    // meaningless.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestProgramContent::settingsAndTitle_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QJsonObject>("saved");
    QTest::addColumn<QString>("title");
    QTest::newRow("empty") << QJsonObject() << QJsonObject{{"exe", ""}, {"args", ""}, {"start", false}}
                           << "Other program";
    // Only the last suffix is taken off for the title: "my.tool.bin" becomes "my.tool". The quotes
    // in the arguments are saved as they were given.
    QTest::newRow("a program") << QJsonObject{{"exe", "/opt/tools/my.tool.bin"}, {"args", "-a 'b c'"}, {"start", true}}
                               << QJsonObject{{"exe", "/opt/tools/my.tool.bin"}, {"args", "-a 'b c'"}, {"start", true}}
                               << "Other program: my.tool";
}

void TestProgramContent::settingsAndTitle()
{
    QFETCH(QJsonObject, settings);
    QFETCH(QJsonObject, saved);
    QFETCH(QString, title);
    ProgramContent c(settings, nullptr);
    QCOMPARE(c.kind, 18);
    QCOMPARE(c.settings(), saved);
    QCOMPARE(c.title(), title);
    // The second row asks for a start, yet the general hint still stands: the start waits for the
    // event loop, which has not run since the constructor.
    QCOMPARE(c.hintText(),
             QStringLiteral(
                 "Another program's window works inside this panel: choose one that is open, or start a program"));
}

void TestProgramContent::menuWithoutOtherPrograms()
{
    ProgramContent c({}, nullptr);
    c.show(); // the studio's own windows are never offered
    // Without this wait the panel's window might not be on the screen yet, and its absence from
    // the menu would prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    QCOMPARE(menuTexts(c), QStringList{"(off) No other program has a window open"});
}

void TestProgramContent::embedPaintAndHandBack()
{
    // A hundred letters are longer than both limits checked below: the menu cuts the title at 70
    // and the panel's own title text at 60.
    const QString title(100, QLatin1Char('L'));
    Program logo(kLogo, {"-title", title, "-geometry", "180x180+600+400"});
    const quint32 handle = waitForWindow(title);
    QVERIFY(handle);

    QWidget panel;
    panel.setGeometry(50, 60, 200, 150);
    auto *c = new ProgramContent({}, &panel);
    c->setGeometry(0, 0, 200, 150);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QList<QAction *> actions;
    const QStringList texts = menuTexts(*c, &actions);
    QCOMPARE(texts, QStringList{title.left(70) + "  —  xlogo"});
    QSignalSpy changed(c, &WorkspaceContent::changed);
    // Choosing the entry embeds at once, so the checks that follow need no waiting. It counts as
    // one change, and the program's file becomes part of the settings.
    actions.first()->trigger();
    QCOMPARE(c->windowHandle(), handle);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(c->settings(), (QJsonObject{{"exe", kLogo}, {"args", ""}, {"start", false}}));
    QCOMPARE(c->title(), QStringLiteral("Other program: xlogo"));
    QCOMPARE(c->windowTitleText(), title.left(60));
    QVERIFY(c->container());
    QCOMPARE(c->hintText(), QString());
    // The program's window now lives inside the panel, and is painted there.
    QTRY_VERIFY(platform::windowParent(handle) != platform::rootWindow());
    // An embedded window is no longer offered, so a second panel could not take it as well.
    QVERIFY(ProgramContent::candidates().isEmpty());
    platform::X11Grabber grabber;
    // The lambda is called inside the macro's expression, so each try grabs the screen anew until
    // the program has drawn itself.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QRect area(c->container()->mapToGlobal(QPoint(0, 0)), c->container()->size());
            const QImage picture = grabber.grabArea(area);
            // The logo is drawn black on white.
            int dark = 0;
            int light = 0;
            // Every third pixel is enough: an area of 200 x 150 gives 67 x 50 = 3350 samples.
            // Asking for both dark and light ones rules out an area that is plain black or plain
            // white.
            for (int y = 0; y < picture.height(); y += 3)
                for (int x = 0; x < picture.width(); x += 3) {
                    const int grey = qGray(picture.pixel(x, y));
                    dark += grey < 60;
                    light += grey > 200;
                }
            return dark > 20 && light > 20;
        }(),
        5000);

    // Handed back: a top-level window again, at the panel's corner plus 30, at least 400 x 300.
    const QPoint corner = c->mapToGlobal(QPoint(0, 0));
    c->release();
    QVERIFY(!c->windowHandle());
    QVERIFY(!c->container());
    QCOMPARE(c->windowTitleText(), QString());
    QCOMPARE(platform::windowParent(handle), platform::rootWindow());
    QTRY_VERIFY(!ProgramContent::candidates().isEmpty());
    // Letting go must not end the program, only give its window back.
    const QProcess::ProcessState running = logo.process.state();
    QCOMPARE(running, QProcess::Running);
    QProcess info;
    // A separate tool asks the server, so position, size and visibility do not rest on what the
    // panel believes. The id is passed in hexadecimal with its 0x prefix.
    info.start("xwininfo", {"-id", QStringLiteral("0x%1").arg(handle, 0, 16)});
    QVERIFY(info.waitForFinished(5000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("Absolute upper-left X:  %1").arg(corner.x() + 30)), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Absolute upper-left Y:  %1").arg(corner.y() + 30)), qPrintable(out));
    QVERIFY2(out.contains("Width: 400") && out.contains("Height: 300"), qPrintable(out));
    QVERIFY(out.contains("IsViewable"));
}

void TestProgramContent::closedProgram()
{
    // Held by pointer so that the program can be killed in the middle of the test, while its
    // window is embedded.
    auto logo = std::make_unique<Program>(kLogo, QStringList{"-title", "Closing logo"});
    const quint32 handle = waitForWindow("Closing logo");
    QVERIFY(handle);
    ProgramContent c({}, nullptr);
    c.resize(300, 200);
    c.show();
    c.embed(handle);
    QCOMPARE(c.windowHandle(), handle);
    logo.reset();
    // Nobody tells the panel directly, so it has to notice the lost window by itself within 5
    // seconds and drop both handle and container.
    QTRY_COMPARE_WITH_TIMEOUT(c.hintText(), QStringLiteral("The program was closed"), 5000);
    QVERIFY(!c.windowHandle());
    QVERIFY(!c.container());
    // A handle that names no window any more embeds nothing.
    c.embed(handle);
    QVERIFY(!c.windowHandle());
}

void TestProgramContent::startedProgramTakesOnlyItsNewWindow()
{
    // An xclock open before the start is never taken, even of the same program file.
    Program before(kClock, {"-title", "Earlier clock"});
    QVERIFY(waitForWindow("Earlier clock"));
    Program splash(kLogo, {"-title", "Another program"});
    QVERIFY(waitForWindow("Another program"));
    QWidget panel;
    panel.resize(320, 240);
    // The quoted title has to reach the program as one argument; split at the space, the window
    // would not be called "Panel clock".
    auto *c = new ProgramContent({{"exe", kClock}, {"args", "-title \"Panel clock\""}, {"start", true}}, &panel);
    c->resize(320, 240);
    panel.show();
    QTRY_COMPARE_WITH_TIMEOUT(c->hintText(), QStringLiteral("Waiting for the program's window..."), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(c->windowHandle() != 0, 15000);
    QCOMPARE(platform::windowTitleOf(c->windowHandle()), QStringLiteral("Panel clock"));
    QCOMPARE(c->windowTitleText(), QStringLiteral("Panel clock"));
    QCOMPARE(c->settings().value("start").toBool(), true);
    // Read before the delete, since the content is gone afterwards and only the handle can still
    // name the window.
    const quint32 handle = c->windowHandle();
    delete c; // the content's end hands the window back; the program runs on
    QCOMPARE(platform::windowParent(handle), platform::rootWindow());
    QTest::qWait(200);
    bool listed = false;
    for (const platform::CandidateWindow &w : ProgramContent::candidates())
        listed = listed || w.handle == handle;
    QVERIFY(listed); // the detached clock ends with the private X server
}

void TestProgramContent::missingProgramAndResume()
{
    // The file does not exist, so the start fails, and the hint names the full path.
    ProgramContent missing({{"exe", "/nowhere/tool"}, {"start", true}}, nullptr);
    QTRY_COMPARE(missing.hintText(), QStringLiteral("The program was not found: /nowhere/tool"));
    // A known program that is not to be started leads first to the general hint and, once the
    // event loop runs, to one that names the program.
    ProgramContent resume({{"exe", kLogo}, {"start", false}}, nullptr);
    QCOMPARE(resume.hintText().left(7), QStringLiteral("Another"));
    QTRY_COMPARE(resume.hintText(),
                 QStringLiteral("Choose the window of xlogo again, or start the program from here."));
}

void TestProgramContent::letGoForgetsTheProgram()
{
    Program logo(kLogo, {"-title", "Let go logo"});
    const quint32 handle = waitForWindow("Let go logo");
    QVERIFY(handle);
    ProgramContent c({}, nullptr);
    c.resize(300, 200);
    c.show();
    QList<QAction *> actions;
    // Chosen through the menu, as a user would, so that there is a program to forget.
    menuTexts(c, &actions);
    for (QAction *a : actions)
        if (a->text().startsWith("Let go logo"))
            a->trigger();
    QCOMPARE(c.windowHandle(), handle);
    QSignalSpy changed(&c, &WorkspaceContent::changed);
    c.letGoProgram();
    // Unlike release(), this also clears the saved program and therefore signals a change.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(c.settings().value("exe").toString(), QString());
    QCOMPARE(c.title(), QStringLiteral("Other program"));
    QCOMPARE(platform::windowParent(handle), platform::rootWindow());
    // Made again from its settings, it starts nothing and waits for nothing.
    ProgramContent again(c.settings(), nullptr);
    // Gives a delayed start or hint the time to appear; with no program saved, neither may.
    QTest::qWait(400);
    QVERIFY(again.hintText().startsWith("Another program's window"));
}

// Takes the place of QTEST_MAIN because the server has to run, and DISPLAY and the platform have
// to be set, before QApplication is made: it reads both when it starts. A missing Xvfb ends with 0
// and counts as no failure, while a server that does not start ends with 1.
int main(int argc, char **argv)
{
    if (!testsupport::XvfbServer::installed()) {
        std::puts("SKIP   : Xvfb is not installed");
        return 0;
    }
    testsupport::XvfbServer server(QSize(1280, 720));
    QString why;
    if (!server.start(&why)) {
        std::fprintf(stderr, "FAIL!  : %s\n", qPrintable(why));
        return 1;
    }
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int code = 0;
    {
        // The inner block ends the application, and with it the connection to the X server, before
        // the server object goes at the end of main().
        QApplication app(argc, argv);
        TestProgramContent test;
        code = QTest::qExec(&test, argc, argv);
    }
    return code;
}

#include "tst_programcontent.moc"
