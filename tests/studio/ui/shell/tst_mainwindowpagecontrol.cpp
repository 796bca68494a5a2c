// Windows the main window makes only when first needed: the page-control
// window of web-page sources (real pages drawn by Qt WebEngine offscreen),
// reached also from the sources window, and the virtual studio on a new set.
#include "studio/app/database.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/browsercontrolwindow.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/webpageinput.h"
#include "studio/ui/cameras/virtualstudioarea.h"
#include "studio/ui/cameras/virtualstudiowindow.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/workspacearea.h"

#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QImage>
#include <QTest>

// Checks that the main window makes its page-control and virtual studio windows on first need and
// then reuses them. The tests write small local pages, ask for control of them through the
// workspace or the sources window, and look at the window and at the capture hub. The hub holds a
// page input as long as something wants it, so moving the window to another page or closing it
// must release the old one. Web page inputs have to be installed before any page is opened.
class TestMainWindowPageControl : public QObject
{
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before it makes the application object. Qt reads this attribute
    // when the application is constructed, and Qt WebEngine needs the shared contexts, so setting
    // it in initTestCase would be too late.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    // Runs before the tests, so the hub can already open "browser:" sources when the first window
    // asks for one.
    void initTestCase() { installWebPageInputs(); }
    void oneWindowRetitledPerPage();
    void sourcesWindowOpensIt();
    void newVirtualStudioSet();
};

namespace {

QString writePage(const QString &path, const char *color)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The page is one flat colour without a margin, so any pixel of its picture tells which page
    // was drawn.
    f.write(QByteArray("<html><body style='margin:0;background:") + color + "'></body></html>");
    return path;
}

struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    // Declared last and so destroyed first: the window works with the database and the context by
    // pointer, and both must outlive it.
    std::unique_ptr<MainWindow> main;

    Studio()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        // The context gets its clock before the window is made on it.
        context.setClock(std::make_shared<ManualClock>());
        main = std::make_unique<MainWindow>(&db, &context);
        main->show();
    }
};

} // namespace

void TestMainWindowPageControl::oneWindowRetitledPerPage()
{
    Studio s;
    const QString scores = QStringLiteral("browser:") + writePage(s.dir.filePath(QStringLiteral("scores.html")), "red");
    const QString weather =
        QStringLiteral("browser:") + writePage(s.dir.filePath(QStringLiteral("weather.html")), "blue");
    // Asking for the window does not make it: there is none until a page is to be controlled, and
    // the hub has not opened the page either.
    QVERIFY(!s.main->workspace()->pageControlWindow());
    QVERIFY(!s.main->hub()->browserInput(scores));

    s.main->workspace()->browserControlWindow(scores, QStringLiteral("Scores"));
    BrowserControlWindow *window = s.main->workspace()->pageControlWindow();
    QVERIFY(window);
    // The main window is the parent and so the owner: the control window is deleted along with it.
    QCOMPARE(window->parent(), s.main.get());
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Control page: Scores"));
    QCOMPARE(window->sourceId(), scores);
    // No scene shows the page: it is open because the window controls it.
    QVERIFY(s.main->hub()->browserInput(scores));

    s.main->workspace()->browserControlWindow(weather, QStringLiteral("Weather"));
    // The second page reuses the same window. The count on the next line rules out a second one
    // left over beside it.
    QCOMPARE(s.main->workspace()->pageControlWindow(), window);
    QCOMPARE(s.main->findChildren<BrowserControlWindow *>().size(), 1);
    QCOMPARE(window->windowTitle(), QStringLiteral("Control page: Weather"));
    QCOMPARE(window->sourceId(), weather);
    QVERIFY(s.main->hub()->browserInput(weather));
    QVERIFY(!s.main->hub()->browserInput(scores)); // let go once nothing wants it
    // Waits for Qt WebEngine to load and draw the page, which takes time. A blue pixel proves that
    // the picture comes from the weather page and not the red one.
    QTRY_VERIFY_WITH_TIMEOUT(s.main->hub()->sourcePicture(weather).pixelColor(10, 10) == QColor(Qt::blue), 20000);

    // Closed, the window lets its page go.
    window->reject();
    // The window is hidden, not deleted, so the pointer is still valid for the checks that follow.
    QVERIFY(!window->isVisible());
    QVERIFY(!s.main->hub()->browserInput(weather));
    QCOMPARE(s.main->workspace()->pageControlWindow(), window); // kept for the next time
}

void TestMainWindowPageControl::sourcesWindowOpensIt()
{
    Studio s;
    const QString page = QStringLiteral("browser:") + writePage(s.dir.filePath(QStringLiteral("news.html")), "green");
    // Sends the signal in place of a click in the sources window, so what is tested is the main
    // window's connection to it.
    emit s.main->sourcesWindow()->browserControlRequested(page, QStringLiteral("News"));
    BrowserControlWindow *window = s.main->workspace()->pageControlWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Control page: News"));
    QCOMPARE(window->sourceId(), page);
}

void TestMainWindowPageControl::newVirtualStudioSet()
{
    Studio s;
    // No virtual studio window exists before the first request, so the one found afterwards was
    // made by that request.
    QVERIFY(!s.main->findChild<VirtualStudioWindow *>());
    s.main->virtualStudio()->newVirtualStudioSet();
    auto *studio = s.main->findChild<VirtualStudioWindow *>();
    QVERIFY(studio);
    QVERIFY(studio->isVisible());
    QVERIFY(studio->creating()); // a new set, not one of the scenes'
    // A second request must find the window that is already open rather than put another one
    // beside it.
    s.main->virtualStudio()->newVirtualStudioSet();
    QCOMPARE(s.main->findChildren<VirtualStudioWindow *>().size(), 1);
}

// Also calls initMain from the class above. The include after it supplies the meta-object code for
// a class declared in a .cpp file.
QTEST_MAIN(TestMainWindowPageControl)
#include "tst_mainwindowpagecontrol.moc"
