// A web-page source in the real studio program: the page is drawn by the web
// engine and shows on Program, read back from a recording. An engine that
// cannot start leaves the studio on air; starts that end while it starts
// make the next start hold web pages back.
#include "studio/app/database.h"
#include "tests/support/audiencehome.h"
#include "tests/support/freeport.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/oneanswerserver.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/xvfbserver.h"

#include <QColor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

#include <xcb/xcb.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// A green page in a scene of its own; the studio's data folder is home/data.
bool addGreenPageScene(const testsupport::TempDataDir &home)
{
    const QString page = home.filePath(QStringLiteral("scores.html"));
    QFile f(page);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("<html><body style='margin:0;background:#00ff00'></body></html>");
    f.close();
    Database db;
    if (!db.open(home.subdir(QStringLiteral("data")), nullptr))
        return false;
    Source s;
    s.kind = int(SourceKind::WebPage);
    s.name = QStringLiteral("Scores");
    s.path = page;
    db.addSource(db.addScene(QStringLiteral("Scores")), s);
    db.setSetting(QStringLiteral("output/height"), 360);
    return true;
}

// The Work area open at start with a web page panel and a web widget panel.
bool openWebPanels(const testsupport::TempDataDir &home)
{
    const QString data = home.subdir(QStringLiteral("data"));
    const QJsonArray panels{
        QJsonObject{{QStringLiteral("kind"), QStringLiteral("web")},
                    {QStringLiteral("settings"),
                     QJsonObject{{QStringLiteral("url"),
                                  QUrl::fromLocalFile(home.filePath(QStringLiteral("scores.html"))).toString()}}}},
        QJsonObject{{QStringLiteral("kind"), QStringLiteral("widget")},
                    {QStringLiteral("settings"), QJsonObject{{QStringLiteral("widget"), QStringLiteral("Poll")}}}}};
    const QJsonObject root{{QStringLiteral("current"), QStringLiteral("Web")},
                           {QStringLiteral("workspaces"),
                            QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Web")},
                                                   {QStringLiteral("grid"), QStringLiteral("2|2")},
                                                   {QStringLiteral("panels"), panels}}}}};
    QFile f(QDir(data).filePath(QStringLiteral("workspaces.json")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(root).toJson());
    f.close();
    Database db;
    if (!db.open(data, nullptr))
        return false;
    db.setSetting(QStringLiteral("workspace/open"), true);
    return true;
}

struct Recorded
{
    testsupport::ProgramRun run;
    QList<QColor> centre; // the centre pixel of each recorded frame
};

// Six seconds of Program recorded from the start.
Recorded recordProgram(const testsupport::TempDataDir &home, const QProcessEnvironment &environment)
{
    Recorded out;
    const QString folder = home.subdir(QStringLiteral("rec"));
    for (const QString &old : QDir(folder).entryList(QDir::Files))
        QFile::remove(QDir(folder).filePath(old));
    QProcess p;
    p.setProcessEnvironment(environment);
    out.run = testsupport::runToEnd(p, QStringLiteral(JORV_BIN_DIR "/Tremola"),
                                    {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")),
                                     QStringLiteral("--test-record"), QStringLiteral("program"),
                                     QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                                     QStringLiteral("0"), QStringLiteral("--quit-after"), QStringLiteral("6")},
                                    90000);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    if (files.size() == 1)
        out.centre = testsupport::pixelTrack(QDir(folder).filePath(files.first()), QPoint(320, 180));
    return out;
}

QJsonObject startMark(const testsupport::TempDataDir &home)
{
    QFile f(QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("startup.json")));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// As the superuser, without anything in the environment turning the
// engine's sandbox off: the studio decides it itself.
QProcessEnvironment superuserEnvironment(const testsupport::TempDataDir &home)
{
    QProcessEnvironment e = testsupport::programEnvironment(home);
    e.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    e.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    return e;
}

// "name WxH" of every viewable top-level window of the X server, as the operator sees them.
QStringList viewableWindows(const QByteArray &display)
{
    int screenNo = 0;
    xcb_connection_t *c = xcb_connect(display.constData(), &screenNo);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return {QStringLiteral("no display")};
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    QStringList out;
    if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t *a =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(a);
            if (!viewable)
                continue;
            QString name;
            if (xcb_get_property_reply_t *p = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                    nullptr)) {
                name = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(p)),
                                         xcb_get_property_value_length(p));
                free(p);
            }
            QSize size;
            if (xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr)) {
                size = QSize(g->width, g->height);
                free(g);
            }
            out.append(QStringLiteral("%1 %2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
        free(tree);
    }
    xcb_disconnect(c);
    return out;
}

// A run of the studio on a private X screen, with the X tree read throughout.
struct ScreenRun
{
    int code = -1;
    QString err;
    QStringList seen; // every viewable window seen at any time
    QColor outside;   // Program outside the widget's panel, at the end
    QColor panel;     // Program inside it
};

ScreenRun runOnScreen(const testsupport::TempDataDir &home, const QByteArray &display, const QString &script)
{
    ScreenRun out;
    const QString folder = home.subdir(QStringLiteral("rec"));
    for (const QString &old : QDir(folder).entryList(QDir::Files))
        QFile::remove(QDir(folder).filePath(old));
    QProcessEnvironment e = testsupport::programEnvironment(home);
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    e.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    QProcess p;
    p.setProcessEnvironment(e);
    QStringList args{QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--test-record"),
                     QStringLiteral("program"), QStringLiteral("--record-dir"), folder,
                     QStringLiteral("--record-after"), QStringLiteral("0"), QStringLiteral("--quit-after"),
                     QStringLiteral("14")};
    if (!script.isEmpty())
        args << QStringLiteral("--ui-test") << script;
    p.start(QStringLiteral(JORV_BIN_DIR "/Tremola"), args);
    if (!p.waitForStarted(10000))
        return out;
    while (!p.waitForFinished(250))
        for (const QString &w : viewableWindows(display))
            if (!out.seen.contains(w))
                out.seen.append(w);
    out.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    out.err = QString::fromUtf8(p.readAllStandardError()).right(4000);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    if (files.size() != 1)
        return out;
    const QString frame = home.filePath(QStringLiteral("frame.png"));
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-sseof"),
                                        QStringLiteral("-0.5"), QStringLiteral("-i"),
                                        QDir(folder).filePath(files.first()), QStringLiteral("-frames:v"),
                                        QStringLiteral("1"), QStringLiteral("-y"), frame});
    ff.waitForFinished(30000);
    const QImage picture(frame);
    if (picture.size() != QSize(1920, 1080))
        return out;
    // The comments widget stacks its panels 60 px in from the lower left, 720 px wide.
    out.outside = picture.pixelColor(1500, 300);
    out.panel = picture.pixelColor(400, 1000);
    return out;
}

} // namespace

class TestStudioWebPage : public QObject
{
    Q_OBJECT
private slots:
    void pageOnProgram();
    void superuserPageOnProgram();
    void refusedEngineKeepsStudioOnAir();
    void earlyEndsHoldPagesBack();
    void widgetKeepsScreenAndProgram();
    void busyWidgetPortIsTold();
    void pagesKeepRunning_data();
    void pagesKeepRunning();
};

void TestStudioWebPage::pageOnProgram()
{
    testsupport::TempDataDir home;
    QVERIFY(addGreenPageScene(home));
    const Recorded r = recordProgram(home, testsupport::programEnvironment(home));
    QVERIFY2(r.run.code == 0, qPrintable(r.run.err));
    QVERIFY(r.centre.size() > 60);
    // The page has loaded and fills the scene by the end.
    QVERIFY2(testsupport::colorsNear(r.centre.last(), QColor(0, 255, 0), 40), qPrintable(r.centre.last().name()));
}

void TestStudioWebPage::superuserPageOnProgram()
{
    if (::geteuid() != 0)
        QSKIP("needs the superuser");
    testsupport::TempDataDir home;
    QVERIFY(addGreenPageScene(home));
    const Recorded r = recordProgram(home, superuserEnvironment(home));
    QVERIFY2(r.run.code == 0, qPrintable(r.run.err));
    QVERIFY(r.centre.size() > 60);
    QVERIFY2(testsupport::colorsNear(r.centre.last(), QColor(0, 255, 0), 40), qPrintable(r.centre.last().name()));
    // Said once.
    QCOMPARE(testsupport::studioEventLog(home).count(QStringLiteral("web pages start without the browser sandbox")), 1);
}

void TestStudioWebPage::refusedEngineKeepsStudioOnAir()
{
    if (::geteuid() != 0)
        QSKIP("needs the superuser, whom the engine refuses while its sandbox is on");
    testsupport::TempDataDir home;
    QVERIFY(addGreenPageScene(home));
    QVERIFY(openWebPanels(home));
    QProcessEnvironment refusing = superuserEnvironment(home);
    refusing.insert(QStringLiteral("JORV_WEB_SANDBOX"), QStringLiteral("keep"));
    const Recorded refused = recordProgram(home, refusing);
    // The studio ran its whole time and recorded Program throughout, without the page.
    QVERIFY2(refused.run.code == 0, qPrintable(refused.run.err));
    QVERIFY(refused.centre.size() > 60);
    QVERIFY2(!testsupport::colorsNear(refused.centre.last(), QColor(0, 255, 0), 40),
             qPrintable(refused.centre.last().name()));
    // The source tells why, in the engine's own words.
    const QString log = testsupport::studioEventLog(home);
    QVERIFY2(log.contains(QStringLiteral("The web page %1 cannot be shown: Running as root without --no-sandbox")
                              .arg(home.filePath(QStringLiteral("scores.html")))),
             qPrintable(log));

    // The panels kept what they show.
    QFile panels(QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("workspaces.json")));
    QVERIFY(panels.open(QIODevice::ReadOnly));
    const QByteArray stored = panels.readAll();
    QVERIFY2(stored.contains("scores.html") && stored.contains("\"Poll\""), stored.constData());

    // The next start shows the page.
    const Recorded next = recordProgram(home, superuserEnvironment(home));
    QVERIFY2(next.run.code == 0, qPrintable(next.run.err));
    QVERIFY(next.centre.size() > 60);
    QVERIFY2(testsupport::colorsNear(next.centre.last(), QColor(0, 255, 0), 40), qPrintable(next.centre.last().name()));
}

void TestStudioWebPage::earlyEndsHoldPagesBack()
{
    testsupport::TempDataDir home;
    QVERIFY(addGreenPageScene(home));
    // Two starts end abnormally a few seconds in, while the page's engine starts.
    for (int end = 1; end <= 2; ++end) {
        QProcess p;
        p.setProcessEnvironment(testsupport::programEnvironment(home));
        p.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--quit-after"),
                 QStringLiteral("60")});
        QVERIFY(p.waitForStarted());
        // This start's own mark: it counts the ends before it.
        const auto webStarting = [&home, end] {
            const QJsonObject mark = startMark(home);
            return mark.value(QStringLiteral("starting")).toArray().contains(QStringLiteral("web"))
                && mark.value(QStringLiteral("failedStarts")).toObject().value(QStringLiteral("web")).toInt()
                == end - 1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(webStarting(), 30000);
        p.kill();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    }
    QCOMPARE(startMark(home).value(QStringLiteral("failedStarts")).toObject().value(QStringLiteral("web")).toInt(), 1);

    // The third holds web pages back and says so; everything else is on air.
    const Recorded held = recordProgram(home, testsupport::programEnvironment(home));
    QVERIFY2(held.run.code == 0, qPrintable(held.run.err));
    QVERIFY(held.centre.size() > 60);
    QVERIFY2(!testsupport::colorsNear(held.centre.last(), QColor(0, 255, 0), 40),
             qPrintable(held.centre.last().name()));
    const QString log = testsupport::studioEventLog(home);
    QVERIFY2(log.contains(QStringLiteral("Web pages, web panels and widgets are held back")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("cannot be shown: held back")), qPrintable(log));
    // It ended cleanly: no start is marked in progress, the hold stays until brought back.
    const QJsonObject mark = startMark(home);
    QCOMPARE(mark.value(QStringLiteral("running")).toBool(true), false);
    QCOMPARE(mark.value(QStringLiteral("heldBack")).toArray(), QJsonArray{QStringLiteral("web")});
}

void TestStudioWebPage::widgetKeepsScreenAndProgram()
{
    if (!testsupport::XvfbServer::installed())
        QSKIP("Xvfb is not installed");
    testsupport::XvfbServer xvfb(QSize(1280, 800));
    QString why;
    QVERIFY2(xvfb.start(&why), qPrintable(why));
    testsupport::TempDataDir home;
    const quint16 port = testsupport::redSceneWithAudiencePage(home);
    QVERIFY(port > 0);
    const QColor red(255, 0, 0);
    // Audience > Widgets > Comments > "Add to the scene", with a comment to show.
    const ScreenRun added = runOnScreen(
        home, xvfb.display(),
        QStringLiteral("audiencecomment=Ani|Hello from Gyumri@1000;audiencewidget=comments@2000"));
    QVERIFY2(added.code == 0, qPrintable(QString::number(added.code) + added.err));
    // Only the windows the operator opened: the studio and the audience window, both named.
    QVERIFY2(!added.seen.isEmpty(), qPrintable(added.err));
    for (const QString &w : added.seen)
        QVERIFY2(!w.startsWith(QLatin1Char(' ')), qPrintable(added.seen.join(QStringLiteral(", "))));
    // The scene is on air around the widget, and the widget over it.
    QVERIFY2(testsupport::colorsNear(added.outside, red, 40), qPrintable(added.outside.name()));
    QVERIFY2(!testsupport::colorsNear(added.panel, red, 60), qPrintable(added.panel.name()));

    // The next start brings the saved layer back the same way.
    const ScreenRun again = runOnScreen(home, xvfb.display(), QString());
    QVERIFY2(again.code == 0, qPrintable(QString::number(again.code) + again.err));
    QVERIFY(!again.seen.isEmpty());
    for (const QString &w : again.seen)
        QVERIFY2(!w.startsWith(QLatin1Char(' ')), qPrintable(again.seen.join(QStringLiteral(", "))));
    QVERIFY2(testsupport::colorsNear(again.outside, red, 40), qPrintable(again.outside.name()));
    // The saved widget is a demand for the page it reads: served at both starts.
    QCOMPARE(testsupport::studioEventLog(home).count(QStringLiteral("Audience page at ")), 2);
}

void TestStudioWebPage::busyWidgetPortIsTold()
{
    testsupport::TempDataDir home;
    const quint16 port = testsupport::redSceneWithAudiencePage(home);
    QVERIFY(port > 0);
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        Source widget;
        widget.kind = int(SourceKind::WebPage);
        widget.name = QStringLiteral("Comments");
        widget.path = QStringLiteral("http://127.0.0.1:%1/widgets/comments.html").arg(port);
        widget.text = QStringLiteral("transparent");
        db.addSource(db.loadScenes().first().id, widget);
    }
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::AnyIPv4, port));
    const auto r = testsupport::runProgram(QStringLiteral("Tremola"), {QStringLiteral("--quit-after"), QStringLiteral("6")},
                                           home, 60000);
    QCOMPARE(r.code, 0);
    const QString log = testsupport::studioEventLog(home);
    QCOMPARE(log.count(QStringLiteral("The widget Comments has nothing to show: The audience page is off: port %1 is "
                                      "used by another program.")
                           .arg(port)),
             1);
}

void TestStudioWebPage::pagesKeepRunning_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

// A page in a scene off air runs whether its layer is on or off, so that it
// shows at once when switched on; the off one maps no window (see above).
void TestStudioWebPage::pagesKeepRunning()
{
    QFETCH(bool, on);
    testsupport::OneAnswerServer server("text/html", "<html><body style='background:#0000ff'></body></html>");
    QVERIFY(server.isListening());
    testsupport::TempDataDir home;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 red = db.addScene(QStringLiteral("Red"));
        db.addSource(red, testsupport::solidLayer(Qt::red));
        Source page;
        page.kind = int(SourceKind::WebPage);
        page.name = QStringLiteral("Board");
        page.path = QStringLiteral("http://127.0.0.1:%1/board.html").arg(server.serverPort());
        page.visible = on;
        db.addSource(db.addScene(QStringLiteral("Board")), page);
    }
    QProcess p;
    p.setProcessEnvironment(testsupport::programEnvironment(home));
    p.start(QStringLiteral(JORV_BIN_DIR "/Tremola"), {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")),
                                                      QStringLiteral("--quit-after"), QStringLiteral("10")});
    QVERIFY(p.waitForStarted(10000));
    while (!p.waitForFinished(50))
        QCoreApplication::processEvents();
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(server.requests > 0);
}

QTEST_MAIN(TestStudioWebPage)
#include "tst_studiowebpage.moc"
