// The real studio's HTTP servers (the web remote, the NMOS node, the audience
// page and the guests' pages) as curl and Chromium meet them: each answers
// only a Host that names this machine at its port, and no page of theirs can
// be framed by a page of another origin.
#include "studio/app/database.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/support/freeport.h"
#include "tests/support/oneanswerserver.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/webbrowser.h"

#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

// Written into the web remote's settings by initTestCase and sent as a header by framing, so both
// sides hold the same PIN.
const QByteArray kPin = QByteArrayLiteral("482913");
// The guest's link in the studio's data. The guest paths in both test tables spell it out again,
// so a change here must be made there too.
const QString kToken = QStringLiteral("abcdefgh23");

enum class Server { Remote, Nmos, Audience, Guests };

struct Page
{
    Server server;
    const char *path;
};

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

// Lets Server be a column type of its own in the test tables. The macro has to stand at global
// scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(Server)

class TestStudioOwnHosts : public QObject
{
    Q_OBJECT
private slots:
    // One studio serves all the tests: it is started here once and stopped in cleanupTestCase, so
    // no test may leave it in a state that another could not bear.
    void initTestCase();
    void cleanupTestCase();
    void hosts_data();
    void hosts();
    void framing_data();
    void framing();
    void guestPageNotFramed();

private:
    quint16 portOf(Server server) const;
    QString addressOf(Server server, const QByteArray &path) const;
    // curl's answer head (-i) and body, the status on its last line.
    QByteArray curl(const QStringList &args) const;

    // Declared before m_studio because members are destroyed in reverse order: the running program
    // goes first and the folder it works in after it.
    std::unique_ptr<testsupport::TempDataDir> m_home;
    std::unique_ptr<testsupport::RunningProgram> m_studio;
    // The four ports stay 0 until initTestCase picks them; portOf maps a Server to its port.
    quint16 m_remote = 0;
    quint16 m_nmos = 0;
    quint16 m_audience = 0;
    quint16 m_guests = 0;
};

quint16 TestStudioOwnHosts::portOf(Server server) const
{
    switch (server) {
    case Server::Remote:
        return m_remote;
    case Server::Nmos:
        return m_nmos;
    case Server::Audience:
        return m_audience;
    case Server::Guests:
        return m_guests;
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new Server is left out of the switch.
    return 0;
}

QString TestStudioOwnHosts::addressOf(Server server, const QByteArray &path) const
{
    const QString scheme = server == Server::Guests ? QStringLiteral("https") : QStringLiteral("http");
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(portOf(server)).arg(QString::fromLatin1(path));
}

QByteArray TestStudioOwnHosts::curl(const QStringList &args) const
{
    QProcess p;
    // -k accepts the studio's own certificate, -i puts the answer's head before its body, and -w
    // adds a line break and the status, so a refused request ends in "421".
    p.start(QStringLiteral("curl"),
            QStringList{QStringLiteral("-s"), QStringLiteral("-k"), QStringLiteral("-i"), QStringLiteral("--max-time"),
                        QStringLiteral("30"), QStringLiteral("-w"), QStringLiteral("\n%{http_code}")}
                + args);
    // Twice curl's own limit of 30 seconds, so curl normally gives up by itself before this wait
    // does.
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

void TestStudioOwnHosts::initTestCase()
{
    m_home = std::make_unique<testsupport::TempDataDir>();
    const QString data = m_home->subdir(QStringLiteral("data"));
    // Both variables are set before the studio starts, since a process gets its environment at its
    // start and later changes here would not reach it.
    qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(m_home->filePath(QStringLiteral("config/jorv/secret.key"))));
    qputenv("JORV_PELMO_BIND", "127.0.0.1");
    // The ports are chosen before the settings are written, because the studio reads them from
    // there and the tests must know where to ask.
    m_remote = testsupport::freeTcpPort();
    m_nmos = testsupport::freeTcpPort();
    m_audience = testsupport::freeTcpPort();
    m_guests = testsupport::freeTcpPort();
    // A port of 0 names no server to ask, so the setup stops here.
    QVERIFY(m_remote && m_nmos && m_audience && m_guests);
    // Ties guest 1 to the token and sets the guests' port. The layer added below as guest:1
    // carries the same number.
    guestpeers::writeLinks(QDir(data).filePath(QStringLiteral("pelmo")),
                           QJsonObject{{QStringLiteral("port"), int(m_guests)}, {QStringLiteral("1"), kToken}});
    {
        // Closed at the end of its block, before the studio opens the same data.
        Database db;
        QVERIFY(db.open(data, nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Show"));
        db.addSource(scene, testsupport::solidLayer(Qt::red));
        db.addSource(scene,
                     testsupport::namedLayer(SourceKind::Network, QStringLiteral("Guest"), QStringLiteral("guest:1")));
        db.setSetting(QStringLiteral("output/height"), 360);
        db.setSetting(QStringLiteral("control/remote"),
                      json({{"enabled", true}, {"port", m_remote}, {"pin", QString::fromLatin1(kPin)}}));
        db.setSetting(QStringLiteral("control/signals"), json({{"nmos", true}, {"nmosPort", m_nmos}}));
        db.setSetting(QStringLiteral("audience/pagePort"), m_audience);
    }
    // The poll on air opens the audience page.
    m_studio = std::make_unique<testsupport::RunningProgram>(QStringLiteral("Tremola"),
                                                             QStringList{QStringLiteral("--audience-test"),
                                                                         QStringLiteral("poll=Q|A|B@0;air=poll@300")},
                                                             *m_home);
    QVERIFY(m_studio->started());
    // Waits for all four servers, as a test that ran earlier could meet a refused connection
    // instead of an answer.
    QVERIFY2(m_studio->untilListening({m_remote, m_nmos, m_audience, m_guests}, 120000), "a server does not listen");
}

void TestStudioOwnHosts::cleanupTestCase()
{
    // Qt Test calls this even when initTestCase failed, and then there may be no program to stop.
    if (m_studio)
        QVERIFY(m_studio->stop());
}

void TestStudioOwnHosts::hosts_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<QByteArray>("path");
    // An option that starts with @ is not passed to curl: it gives the host name to put into the
    // address, as hosts() does.
    QTest::addColumn<QStringList>("options"); // %p is the server's port
    QTest::addColumn<int>("status");
    const QString machine = QHostInfo::localHostName();
    // Each path is one that answers 200 to a proper Host, so within a server's rows the status
    // turns on the Host alone. Four servers with ten rows each make 40 cases.
    const QList<QPair<const char *, Page>> servers{{"web remote", {Server::Remote, "/manifest.json"}},
                                                   {"NMOS node", {Server::Nmos, "/x-nmos/node/v1.3/self"}},
                                                   {"audience page", {Server::Audience, "/state"}},
                                                   {"guest page", {Server::Guests, "/g/abcdefgh23"}}};
    // A Host given by -H replaces the one curl takes from the address; the connection itself still
    // goes to 127.0.0.1.
    const auto host = [](const QString &value) {
        return QStringList{QStringLiteral("-H"), QStringLiteral("Host: ") + value};
    };
    for (const auto &[name, page] : servers) {
        const QByteArray path(page.path);
        QTest::addRow("%s, a foreign name", name)
            << page.server << path << host(QStringLiteral("evil.example:%p")) << 421;
        QTest::addRow("%s, a name resolved to it", name)
            << page.server << path
            << QStringList{QStringLiteral("--resolve"), QStringLiteral("evil.example:%p:127.0.0.1"),
                           QStringLiteral("@evil.example")}
            << 421;
        QTest::addRow("%s, its address", name) << page.server << path << QStringList() << 200;
        // The right address is not enough: the port in the Host must be the server's too.
        QTest::addRow("%s, its address at another port", name)
            << page.server << path << host(QStringLiteral("127.0.0.1:1")) << 421;
        QTest::addRow("%s, its name", name) << page.server << path << host(machine + QStringLiteral(":%p")) << 200;
        QTest::addRow("%s, localhost", name) << page.server << path << host(QStringLiteral("localhost:%p")) << 200;
        // Only the header names ::1. The request still arrives over IPv4, so the Host is judged by
        // what it says and not by the address the connection came in on.
        QTest::addRow("%s, its IPv6 literal", name) << page.server << path << host(QStringLiteral("[::1]:%p")) << 200;
        QTest::addRow("%s, a foreign IPv6 literal", name)
            << page.server << path << host(QStringLiteral("[2001:db8::1]:%p")) << 421;
        // "Host:" with nothing after it makes curl leave the header out. HTTP/1.1 requires a Host,
        // so this is a bad request, whereas HTTP/1.0 does not and the next row expects 200.
        QTest::addRow("%s, no Host in HTTP/1.1", name)
            << page.server << path << QStringList{QStringLiteral("-H"), QStringLiteral("Host:")} << 400;
        // Without the protocol list, which names no HTTP/1.0.
        QTest::addRow("%s, no Host in HTTP/1.0", name)
            << page.server << path
            << QStringList{QStringLiteral("--http1.0"), QStringLiteral("--no-alpn"), QStringLiteral("-H"),
                           QStringLiteral("Host:")}
            << 200;
    }
}

void TestStudioOwnHosts::hosts()
{
    QFETCH(Server, server);
    QFETCH(QByteArray, path);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    const QString port = QString::number(portOf(server));
    QString address = addressOf(server, path);
    QStringList args;
    for (QString option : options) {
        option.replace(QLatin1String("%p"), port);
        // "@name": the address by that name, as a page on it would ask.
        if (option.startsWith(QLatin1Char('@')))
            address.replace(QLatin1String("127.0.0.1"), option.mid(1));
        else
            args << option;
    }
    const QByteArray answer = curl(args << address);
    // The status is the last thing curl writes, so the end of the output is compared and digits in
    // the body cannot be mistaken for it.
    QVERIFY2(answer.endsWith(QByteArray::number(status)), answer.left(300).constData());
}

// Pages, data and paths with no valid page behind them stand side by side, and framing() does not
// compare the status, so the headers are required of error answers as well.
void TestStudioOwnHosts::framing_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("web remote page") << Server::Remote << QByteArray("/");
    QTest::newRow("web remote state") << Server::Remote << QByteArray("/api/state");
    QTest::newRow("NMOS node") << Server::Nmos << QByteArray("/x-nmos/");
    QTest::newRow("audience page") << Server::Audience << QByteArray("/");
    QTest::newRow("audience chat page") << Server::Audience << QByteArray("/chat");
    QTest::newRow("audience widget") << Server::Audience << QByteArray("/widgets/nowhere.html");
    QTest::newRow("guest page") << Server::Guests << QByteArray("/g/abcdefgh23");
    QTest::newRow("expired guest page") << Server::Guests << QByteArray("/g/nolongervalid");
    QTest::newRow("guest server, no page") << Server::Guests << QByteArray("/");
}

// Every page, and every other answer, forbids framing in both forms browsers read.
void TestStudioOwnHosts::framing()
{
    QFETCH(Server, server);
    QFETCH(QByteArray, path);
    // The PIN goes with every request, whichever server is asked, so one call serves all rows.
    const QByteArray answer = curl(
        {QStringLiteral("-H"), QStringLiteral("X-Jorv-Pin: ") + QString::fromLatin1(kPin), addressOf(server, path)});
    // The +2 keeps the line break of the last header, so each header can be sought as a whole line
    // between two breaks. Lower case makes the search blind to the case of names and values. With
    // no blank line in the answer, one character is left and the next check fails.
    const QByteArray head = answer.left(answer.indexOf("\r\n\r\n") + 2).toLower();
    QVERIFY2(head.startsWith("http/1.1 "), answer.left(200).constData());
    QVERIFY2(head.contains("\r\nx-frame-options: deny\r\n"), head.constData());
    const qsizetype at = head.indexOf("\r\ncontent-security-policy: ");
    QVERIFY2(at >= 0, head.constData());
    // 27 is the length of the searched text with its leading line break. If it is found at 100,
    // the value starts at 127; the search for its end starts at 102 to pass over that leading
    // break, and an end at 149 gives 22 characters, just "frame-ancestors 'none'".
    const QByteArray policy = head.mid(at + 27, head.indexOf("\r\n", at + 2) - at - 27);
    // Other directives may come first, but this one has to be the last.
    QVERIFY2(policy.endsWith("frame-ancestors 'none'"), policy.constData());
    // A single policy header, so the one examined above is the only one there is.
    QCOMPARE(head.count("\r\ncontent-security-policy: "), 1);
}

// A page of another origin holding the guest's link in a frame, under its own
// "click here", gets nothing drawn in it; the same page frames a page that
// allows it, so the frame itself works.
void TestStudioOwnHosts::guestPageNotFramed()
{
    testsupport::OneAnswerServer frameable("text/html", "<html><body><p id=\"mark\">framed</p></body></html>");
    const QString guest = addressOf(Server::Guests, "/g/" + kToken.toLatin1());
    const QByteArray lure = "<html><body><p>Click here</p>"
                            "<iframe id=\"guest\" width=\"600\" height=\"400\" src=\""
        + guest.toLatin1() + "\"></iframe><iframe id=\"open\" src=\"http://localhost:"
        + QByteArray::number(frameable.serverPort()) + "/\"></iframe></body></html>";
    // Made last of the two servers, because its page already holds the other's port and the
    // guest's address.
    testsupport::OneAnswerServer site("text/html", lure);
    testsupport::WebBrowser browser;
    QString why;
    QVERIFY2(browser.start(&why, false, true), qPrintable(why));
    // The browser takes the studio's own certificate, as a guest's accepts it.
    browser.open(guest);
    // Shows that the link works and the certificate is accepted when the page is opened directly.
    // Without this, an empty frame later could come from a bad link and prove nothing about
    // framing.
    QTRY_VERIFY_WITH_TIMEOUT(
        browser.script(QStringLiteral("return document.getElementById('join') !== null;")).toBool(), 30000);
    browser.open(QStringLiteral("http://127.0.0.1:%1/").arg(site.serverPort()));
    // What each frame holds, read by the browser's own frame switching (the
    // page itself may not look into another origin).
    const auto frameHolds = [&browser](const QString &frame, const QString &script) {
        // An element not found gives a null value, whose toString is empty, so the wait for
        // "framed" simply tries again.
        const QStringList ids = browser.elements(QStringLiteral("#") + frame);
        if (ids.isEmpty())
            return QJsonValue();
        browser.switchToFrame(ids.first());
        const QJsonValue value = browser.script(script);
        // Back to the outer page after each look, or the next search for a frame would run inside
        // this one.
        browser.switchToParent();
        return value;
    };
    // Polls until the permitted frame shows its text, which proves that this browser does draw
    // frames on this page.
    QTRY_COMPARE_WITH_TIMEOUT(frameHolds(QStringLiteral("open"),
                                         QStringLiteral(
                                             "var m = document.getElementById('mark'); return m ? m.textContent : '';"))
                                  .toString(),
                              QStringLiteral("framed"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(site.requests >= 1 && frameable.requests >= 1, 30000);
    // The guest's frame was asked for and refused: no element of the page is in it.
    const QJsonValue held = frameHolds(
        QStringLiteral("guest"),
        QStringLiteral(
            "return [document.URL, document.getElementById('join') !== null, document.scripts.length].join('|');"));
    qInfo() << "the guest's frame holds" << held;
    // The three parts are joined by "|", so "|true|" can only come from the middle one, the guest
    // page's join element being present.
    QVERIFY2(!held.toString().contains(QLatin1String("|true|")), qPrintable(held.toString()));
    // A frame that had loaded the guest's page would still report that page's address as its URL.
    QVERIFY2(!held.toString().startsWith(guest), qPrintable(held.toString()));
}

// Runs on a QCoreApplication, so the test itself needs no display.
QTEST_GUILESS_MAIN(TestStudioOwnHosts)
#include "tst_studioownhosts.moc"
