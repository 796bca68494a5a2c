// The web panels in Qt WebEngine offscreen: settings clamped, the background
// choices and the one checkerboard script, an HTML file reloaded after an
// editor replaces it, typed addresses, widget pages, and the remote page
// signed in with its PIN, which no other page receives.
#include "studio/sources/webenginegate.h"
#include "studio/workspace/webcontent.h"
#include "studio/workspace/workspacestudio.h"

#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

// The tests share one folder, one studio description and one local server, all set up in
// initTestCase. They also share the web profile, which belongs to the process and takes its folder
// from whichever panel comes first, so a test here is not fully apart from the ones that ran
// before it.
class TestWebContent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void settings_data();
    void settings();
    void sharedProfile();
    void backgrounds();
    void htmlFileReloadedAfterAReplace();
    void typedAddresses();
    void widgetPages();
    void remoteSignedInOnlyOnItsOwnPage();
    void heldEngineKeepsThePanel();

private:
    // Declared first and so destroyed last: the folder is still there while the studio description
    // and the server go away.
    testsupport::TempDataDir m_dir;
    // Only its data folder is filled in. A test that needs widget or remote hooks sets them on a
    // copy, so the other tests keep a studio without them.
    WorkspaceStudio m_studio;
    QTcpServer m_server;
};

namespace {

// Runs a script in the page's main world and waits for its answer.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    // These locals are written from the callback below, which holds them by reference. The
    // function therefore has to stay on the stack until the answer is in.
    QVariant answer;
    bool done = false;
    // The call returns at once and the answer comes later through the event loop, which is why the
    // wait below has to process events. Without an answer in 10000 ms the result stays an invalid
    // QVariant.
    page->runJavaScript(script, [&](const QVariant &v) {
        answer = v;
        done = true;
    });
    QTest::qWaitFor([&] { return done; }, 10000);
    return answer;
}

bool loaded(QWebEngineView *view, int timeoutMs = 15000)
{
    QSignalSpy spy(view, &QWebEngineView::loadFinished);
    return spy.wait(timeoutMs);
}

void write(const QString &path, const QByteArray &text)
{
    // The file is flushed and closed when f goes out of scope, so the text is on disk when write
    // returns. Truncating keeps no tail of a longer earlier text. A failed QVERIFY ends only this
    // helper, with the running test marked as failed.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

void TestWebContent::initTestCase()
{
    // This must come before the first WebContent is made, because the shared profile keeps the
    // folder it was first given. sharedProfile checks the storage paths against this folder.
    m_studio.dataFolder = m_dir.path();
    // Every path answers one small page whose title is its path.
    QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    // One signal can stand for several waiting connections, so the loop takes them until
    // nextPendingConnection gives null. The socket is the context of its own handler, which ends
    // the connection with it.
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_server.nextPendingConnection())
            connect(s, &QTcpSocket::readyRead, s, [s] {
                const QByteArray request = s->readAll();
                // A request starts like "GET /path HTTP/1.1", so the second piece between spaces
                // is "/path". value() gives an empty array where that piece is missing, while at()
                // would assert.
                const QByteArray path = request.split(' ').value(1);
                const QByteArray body = "<html><head><title>" + path + "</title></head><body>page</body></html>";
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                // Closes only after the bytes already written have gone out, so the page arrives
                // whole.
                s->disconnectFromHost();
            });
    });
}

void TestWebContent::settings_data()
{
    // Each row gives the settings passed in, the settings expected back and the panel title. The
    // expected settings are complete: missing keys come back with their defaults, and keys the
    // kind does not know are dropped.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("given");
    QTest::addColumn<QJsonObject>("saved");
    QTest::addColumn<QString>("title");
    QTest::newRow("web defaults") << 1 << QJsonObject() << QJsonObject{{"url", ""}, {"zoom", 1.0}} << "Web page";
    // Zoom is held between 0.25 and 5: 7 comes back as 5.0, and 0.1 in the next row as 0.25.
    QTest::newRow("zoom 7") << 1 << QJsonObject{{"zoom", 7}} << QJsonObject{{"url", ""}, {"zoom", 5.0}} << "Web page";
    QTest::newRow("zoom 0.1") << 1 << QJsonObject{{"zoom", 0.1}} << QJsonObject{{"url", ""}, {"zoom", 0.25}} << "Web page";
    // The background is an index from 0 to 4: 9 becomes 4 here and -3 becomes 0 in the widget row.
    QTest::newRow("html background 9") << 2 << QJsonObject{{"background", 9}}
                                       << QJsonObject{{"file", ""}, {"background", 4}} << "HTML5 graphics";
    QTest::newRow("widget background -3") << 3 << QJsonObject{{"background", -3}}
                                          << QJsonObject{{"widget", ""}, {"background", 0}} << "Widget: ";
    QTest::newRow("remote") << 14 << QJsonObject{{"x", 1}} << QJsonObject() << "Remote control";
}

void TestWebContent::settings()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, given);
    QFETCH(QJsonObject, saved);
    QFETCH(QString, title);
    WebContent c(kind, &m_studio, given, nullptr);
    QCOMPARE(c.kind, kind);
    QCOMPARE(c.settings(), saved);
    QCOMPARE(c.title(), title);
    // Only the "zoom 0.1" row gets here: it is a web page, and its zoom was raised to the lower
    // limit. A step of -0.1 would give 0.15, so an unchanged 0.25 on the view shows that zoomBy
    // clamps as well as the constructor.
    if (kind == 1 && qFuzzyCompare(saved.value("zoom").toDouble(), 0.25)) {
        c.zoomBy(-0.1); // smaller at the smallest stays there
        QCOMPARE(c.view()->zoomFactor(), 0.25);
    }
}

void TestWebContent::sharedProfile()
{
    // Two different kinds of web panel are compared, so the profile is shown to be common to the
    // kinds and not just to panels of one kind. Cookies and cache are therefore common to both.
    WebContent a(1, &m_studio, {}, nullptr);
    WebContent b(2, &m_studio, {}, nullptr);
    QCOMPARE(a.page()->profile(), b.page()->profile());
    QWebEngineProfile *profile = a.page()->profile();
    QCOMPARE(profile->storageName(), QStringLiteral("workspace"));
    QCOMPARE(profile->persistentStoragePath(), m_dir.filePath("workspace-web"));
    QCOMPARE(profile->cachePath(), m_dir.filePath("workspace-web/cache"));
    QCOMPARE(profile->persistentCookiesPolicy(), QWebEngineProfile::AllowPersistentCookies);
    QCOMPARE(workspaceWebProfile("/elsewhere"), profile); // later calls change nothing
}

void TestWebContent::backgrounds()
{
    // Pins the length of the script, so a change to its text has to be made here too.
    QCOMPARE(WebContent::checkerSource().size(), 264);
    WebContent c(2, &m_studio, {}, nullptr);
    // Counts the page's scripts under the background's name. The panel finds its script again by
    // that name, so a second one left under it would be run as well.
    auto checkers = [&c] { return c.page()->scripts().find("jorv-background").size(); };
    QCOMPARE(checkers(), 1);
    // Without a saved background the panel starts with choice 0, the checkerboard. The page itself
    // is transparent then, and the pattern comes from the script alone.
    QCOMPARE(c.page()->backgroundColor(), QColor(Qt::transparent));
    QSignalSpy changed(&c, &WorkspaceContent::changed);
    c.setBackground(0);
    c.setBackground(0);
    QCOMPARE(checkers(), 1); // exactly one, however often chosen
    // A plain colour needs no script: choice 2 takes the checkerboard script out and colours the
    // page itself.
    c.setBackground(2);
    QCOMPARE(checkers(), 0);
    QCOMPARE(c.page()->backgroundColor(), QColor(0, 177, 64));
    // Three calls to setBackground give three signals. Choosing 0 again while 0 is shown still
    // reports a change.
    QCOMPARE(changed.size(), 3);
    QCOMPARE(c.findChild<QComboBox *>()->currentText(), QStringLiteral("Green"));
    // The green background has just removed the script, so choice 0 is set again to have one to
    // look at.
    const QWebEngineScript script = [&c] {
        c.setBackground(0);
        return c.page()->scripts().find("jorv-background").first();
    }();
    // The script waits until the document is built. In the application world its variables stay
    // apart from those of the page's own scripts, though both work on the same document.
    QCOMPARE(script.injectionPoint(), QWebEngineScript::DocumentReady);
    QCOMPARE(script.worldId(), quint32(QWebEngineScript::ApplicationWorld));
}

void TestWebContent::htmlFileReloadedAfterAReplace()
{
    // The name has a space in it, so the load also covers turning such a path into an address.
    const QString file = m_dir.filePath("lower third.html");
    write(file, "<html><head><title>first</title></head><body></body></html>");
    WebContent c(2, &m_studio, {{"file", file}, {"background", 1}}, nullptr);
    c.resize(400, 300);
    // Nothing here asks for a load: the file in the settings is opened by the constructor. The
    // page's title shows which version of the file has been loaded.
    QTRY_COMPARE_WITH_TIMEOUT(c.page()->title(), QStringLiteral("first"), 15000);
    QCOMPARE(c.title(), QStringLiteral("lower third.html"));
    QCOMPARE(c.watcher().files(), QStringList{file});
    // An editor writes a new file and moves it over the old one.
    const QString temp = m_dir.filePath("save.tmp");
    write(temp, "<html><head><title>second</title></head><body></body></html>");
    // QFile::rename does not replace an existing file, so the old one has to go first. Its removal
    // also makes a QFileSystemWatcher forget the path, and the panel has to add it again once the
    // new file is there.
    QFile::remove(file);
    QVERIFY(QFile::rename(temp, file));
    QTRY_COMPARE_WITH_TIMEOUT(c.page()->title(), QStringLiteral("second"), 15000);
    QCOMPARE(c.watcher().files(), QStringList{file}); // still watched
    // Written in place this time. The reload shows that the watch added after the replacement
    // really works and is not just listed.
    write(file, "<html><head><title>third</title></head><body></body></html>");
    QTRY_COMPARE_WITH_TIMEOUT(c.page()->title(), QStringLiteral("third"), 15000);
    // A file that does not exist is loaded anyway, and not watched.
    c.openFile(m_dir.filePath("missing.html"));
    QVERIFY(c.watcher().files().isEmpty());
}

void TestWebContent::typedAddresses()
{
    WebContent c(1, &m_studio, {}, nullptr);
    QSignalSpy changed(&c, &WorkspaceContent::changed);
    // An address of blanks only is ignored: no load and no report, so the settings stay as they
    // were.
    c.openAddress("   ");
    QCOMPARE(changed.size(), 0);
    c.openAddress(QStringLiteral("127.0.0.1:%1/path").arg(m_server.serverPort()));
    QCOMPARE(c.settings().value("url").toString(), QStringLiteral("http://127.0.0.1:%1/path").arg(m_server.serverPort()));
    QTRY_COMPARE_WITH_TIMEOUT(c.page()->title(), QStringLiteral("/path"), 15000);
    QCOMPARE(c.title(), QStringLiteral("127.0.0.1"));
    const QString local = m_dir.filePath("note.html");
    write(local, "<html><head><title>local</title></head></html>");
    // A plain path is recognised as a local file and saved as a file address, and the panel is
    // titled with the file's name.
    c.openAddress(local);
    QCOMPARE(c.settings().value("url").toString(), QUrl::fromLocalFile(local).toString());
    QCOMPARE(c.title(), QStringLiteral("note.html"));
    c.zoomBy(0.1);
    // The default 1.0 plus 0.1 gives 1.1. The small tolerance allows for binary fractions that do
    // not hit 1.1 exactly.
    QVERIFY(qAbs(c.settings().value("zoom").toDouble() - 1.1) < 1e-9);
}

void TestWebContent::widgetPages()
{
    // The panel keeps working with the studio it is given by pointer, so this copy is declared
    // before the panel and outlives it.
    WorkspaceStudio studio = m_studio;
    QStringList asked;
    studio.widgetNames = [] { return QList<QString>{"Clock", "scores"}; };
    studio.widgetAddress = [this, &asked](const QString &name) {
        asked.append(name);
        return QStringLiteral("http://127.0.0.1:%1/widgets/%2").arg(m_server.serverPort()).arg(name);
    };
    WebContent c(3, &studio, {{"widget", "scores"}}, nullptr);
    // The address is asked for once, and only for the widget in the settings, although the box
    // offers two names.
    QCOMPARE(asked, QStringList{"scores"});
    QCOMPARE(c.title(), QStringLiteral("Widget: scores"));
    QTRY_COMPARE_WITH_TIMEOUT(c.page()->title(), QStringLiteral("/widgets/scores"), 15000);
    QCOMPARE(c.findChild<QComboBox *>()->count(), 2);
    // Without the studio's widget services the box and the view stay empty.
    WebContent bare(3, &m_studio, {{"widget", "Clock"}}, nullptr);
    QCOMPARE(bare.findChild<QComboBox *>()->count(), 0);
}

void TestWebContent::remoteSignedInOnlyOnItsOwnPage()
{
    QString address;
    // The quote and the backslash have to be escaped when the PIN is put into the script's text.
    // Reading the value back from the page shows that it survives unchanged.
    const QString pin = QStringLiteral("12\"3\\4");
    WorkspaceStudio studio = m_studio;
    // The hook reads the test's own variable by reference, so filling in the address later is how
    // this test turns the remote on.
    studio.remoteAddress = [&address] { return address; };
    studio.remotePin = [&pin] { return pin; };
    WebContent c(14, &studio, {}, nullptr);
    c.resize(400, 300);
    c.show();
    QCOMPARE(c.remoteText(), QStringLiteral("The remote is off. Turn it on in Control."));
    // isHidden tells whether the view itself was hidden, whatever the state of its parents, so it
    // tests the panel's own decision.
    QVERIFY(c.view()->isHidden());
    QVERIFY(c.isRetrying());
    // The remote comes on: within 2000 ms the page shows, signed in.
    address = QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort());
    // The panel looks again by itself, without a signal from the studio. The 3000 ms leave a
    // margin over its interval.
    QTRY_VERIFY_WITH_TIMEOUT(!c.view()->isHidden(), 3000);
    QVERIFY(!c.isRetrying());
    QCOMPARE(c.remoteText(), QStringLiteral("The studio's remote page"));
    QTRY_COMPARE_WITH_TIMEOUT(c.page()->title(), QStringLiteral("/"), 15000);
    QCOMPARE(evaluate(c.page(), "localStorage.getItem('jorv.pin')").toString(), pin);
    QCOMPARE(c.page()->scripts().find("jorv-pin").size(), 1);
    // A page of another origin that the view goes to never receives it.
    c.page()->load(QUrl(QStringLiteral("http://localhost:%1/elsewhere").arg(m_server.serverPort())));
    QTRY_COMPARE_WITH_TIMEOUT(c.page()->title(), QStringLiteral("/elsewhere"), 15000);
    QVERIFY(evaluate(c.page(), "localStorage.getItem('jorv.pin')").isNull());
    // The origin is the address without its final slash, as location.origin has none. The script
    // compares it itself, since it stays installed when the view moves on to another page.
    QCOMPARE(WebContent::pinSource("a\"b", "http://127.0.0.1:8740/"),
             QStringLiteral("try{if(location.origin===\"http://127.0.0.1:8740\")localStorage.setItem('jorv.pin',\"a\\\"b\")}catch(e){}"));
}

// A panel made while the engine is held back shows why, keeps its settings
// for the workspaces file, and gets its page once the engine is brought back.
void TestWebContent::heldEngineKeepsThePanel()
{
    // The gate is one object for the whole process. This test runs last, so the panels of the
    // earlier tests are made before it is held, and the click below opens it again.
    WebEngineGate &gate = WebEngineGate::instance();
    gate.hold(QStringLiteral("held for the test"));
    const QString page = m_dir.filePath(QStringLiteral("held.html"));
    write(page, "<html><head><title>held page</title></head><body></body></html>");
    // The zoom 1.5 lies within the limits and the address is already complete, so the settings can
    // be compared unchanged, with no clamping or completing in between.
    const QJsonObject stored{{QStringLiteral("url"), QUrl::fromLocalFile(page).toString()},
                             {QStringLiteral("zoom"), 1.5}};
    WebContent c(1, &m_studio, stored, nullptr);
    QVERIFY(!c.view());
    QCOMPARE(c.settings(), stored);
    // With no page the title falls back to the kind's name. With the engine running, this address
    // would give the file's name, as typedAddresses shows.
    QCOMPARE(c.title(), WorkspaceContent::kindName(1));
    QLabel *why = nullptr;
    for (QLabel *label : c.findChildren<QLabel *>())
        if (label->text().contains(QStringLiteral("held for the test")))
            why = label;
    QVERIFY(why);
    QCOMPARE(why->text(), QStringLiteral("This panel shows no page: the web engine cannot start (held for the test)."));
    QPushButton *start = nullptr;
    for (QPushButton *b : c.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Start the web engine"))
            start = b;
    QVERIFY(start);
    // Made after the panel, so it counts only what the click causes.
    QSignalSpy changed(&c, &WorkspaceContent::changed);
    start->click();
    QCOMPARE(gate.state(), WebEngineGate::State::Ready);
    QVERIFY(c.view());
    QVERIFY(changed.count() >= 1);
    // The page comes from the settings kept while the engine was held: nothing gives the address
    // again after the click.
    QTRY_COMPARE_WITH_TIMEOUT(c.page()->title(), QStringLiteral("held page"), 15000);
    QCOMPARE(c.settings(), stored);
}

int main(int argc, char **argv)
{
    // The web engine reads this when it starts, so it is set before the application and the first
    // panel exist. That is why the file has its own main.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    TestWebContent test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webcontent.moc"
