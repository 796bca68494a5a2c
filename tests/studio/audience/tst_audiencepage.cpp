/*
 * Starts one hub's audience page on a free local port and talks to it over raw sockets, so the
 * tests can send split, oversized or malformed requests and see the answers as they came. The free
 * function request() sends the pieces and reads until the server closes; the get, post and
 * pageToken helpers build on it. The hub, its widget folder and its settings last for the whole
 * run, and the hub takes its time from m_clock, which tests push forward to get past the wait
 * between comments.
 */
#include "studio/audience/audiencehub.h"

#include "common/languageinstaller.h"
#include "common/translator.h"
#include "tests/support/englishforms.h"
#include "tests/support/freeport.h"
#include "tests/support/httppeer.h"
#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"
#include "tests/support/residentmemory.h"
#include "tests/support/sharedanswers.h"
#include "tests/support/unreadableframing.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Without a connection the defaults stay: code 0 and not aborted. aborted means that a connection
// was made but no complete head came back, even if some bytes did.
struct Answer
{
    int code = 0;
    QByteArray head;
    QByteArray body;
    bool aborted = false; // closed without an answer
};

// Sends the pieces to the page on the port with pauses between them and reads
// until the server closes; from an IPv6 address, over IPv6.
Answer request(quint16 port, const QList<QByteArray> &pieces, int pauseMs = 30, const QString &from = {})
{
    QTcpSocket socket;
    if (!from.isEmpty() && !socket.bind(QHostAddress(from)))
        return {};
    const bool v6 = QHostAddress(from).protocol() == QAbstractSocket::IPv6Protocol;
    socket.connectToHost(v6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost, port);
    Answer a;
    if (!socket.waitForConnected(3000))
        return a;
    for (const QByteArray &p : pieces) {
        socket.write(testsupport::hostNamed(p, port));
        // The flush and the pause make the pieces leave as separate writes. qWait runs the event
        // loop meanwhile, which a hub living in this thread needs to read them.
        socket.flush();
        QTest::qWait(pauseMs);
    }
    QByteArray all;
    // The end of the answer is the server's closing, not Content-Length. The 12 s limit leaves
    // room for a server that closes after ten, as in connectionLife.
    QTest::qWaitFor(
        [&] {
            all += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        12000);
    all += socket.readAll();
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end < 0) {
        a.aborted = true;
        return a;
    }
    // The head is kept without its last line break, so a search for the final header must not
    // expect one after it.
    a.head = all.left(end);
    a.body = all.mid(end + 4);
    // HTTP/1.1 and its space take 9 characters; the three after them are the code, and text that
    // is no number gives 0.
    a.code = a.head.mid(9, 3).toInt();
    return a;
}

} // namespace

// Qt Test runs the slots in the order declared here, on one hub, so a test that changes its poll,
// comments or clock leaves that to the ones after it. The helpers at the end talk to that hub's
// port.
class TestAudiencePage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void routes_data();
    void routes();
    void headers();
    void splitRequest();
    void caps_data();
    void caps();
    void connectionLife();
    void comments();
    void unreadableFraming_data();
    void unreadableFraming();
    void sharedAnswers_data();
    void sharedAnswers();
    void votes();
    void oneVoteEach_data();
    void oneVoteEach();
    void widgets_data();
    void widgets();
    void guardedWidgetFiles_data();
    void guardedWidgetFiles();
    void changedWidgetFile();
    void builtInWidgets_data();
    void builtInWidgets();
    void pageCarriesTranslations();
    void recentSkipsHidden();
    void addressSkipsVirtualAdapters();
    void busyPort();
    void storedPort_data();
    void storedPort();

private:
    Answer request(const QList<QByteArray> &pieces, int pauseMs = 30) const
    {
        // The :: is needed: this member hides the free function of the same name.
        return ::request(m_port, pieces, pauseMs);
    }
    Answer get(const QByteArray &path) const { return request({"GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n"}); }
    // The voting token of the page as the address gets it.
    QByteArray pageToken(const QString &from = {}) const
    {
        const QByteArray page = ::request(m_port, {"GET / HTTP/1.1\r\nHost: x\r\n\r\n"}, 30, from).body;
        // The text searched for, with its quote, is 12 characters long. A failed search gives -1 +
        // 12 = 11, which the test for less than 12 turns into an empty token.
        const qsizetype at = page.indexOf("data-token=\"") + 12;
        return at < 12 ? QByteArray() : page.mid(at, page.indexOf('"', at) - at);
    }
    Answer post(const QByteArray &path, const QByteArray &body) const
    {
        return request({"POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size())
                        + "\r\n\r\n" + body});
    }

    QTemporaryDir m_dir;
    // The page's own port, never the studio's default one.
    testsupport::MemorySettings m_settings;
    quint16 m_port = 0;
    std::unique_ptr<AudienceHub> m_hub;
    qint64 m_clock = 1'000'000;
};

void TestAudiencePage::initTestCase()
{
    m_port = testsupport::freeTcpPort();
    QVERIFY(m_port > 0);
    m_settings.values.insert(QStringLiteral("audience/pagePort"), m_port);
    m_hub = std::make_unique<AudienceHub>(&m_settings);
    m_hub->setClock([this] { return m_clock; });
    m_hub->setInterfaces([] { return QList<QNetworkInterface>(); });
    m_hub->setWidgetsFolder(m_dir.path());
    // Shares its name with a built-in widget, so the tests can see that the user's file is served
    // in its place.
    QFile poll(m_dir.filePath("poll.html"));
    QVERIFY(poll.open(QIODevice::WriteOnly));
    poll.write("<p>my poll</p>");
    poll.close();
    testsupport::LogLines log;
    log.taken();
    QSignalSpy status(m_hub.get(), &AudienceHub::statusChanged);
    QVERIFY(m_hub->startAudiencePage());
    QCOMPARE(log.taken(), QStringList{QStringLiteral("Audience: Audience page at http://127.0.0.1:%1/").arg(m_port)});
    QCOMPARE(m_hub->pagePort(), m_port);
    QCOMPARE(status.count(), 1);
    // Starting a page that runs already succeeds and does nothing more: no second signal and no
    // log line.
    QVERIFY(m_hub->startAudiencePage());
    QCOMPARE(status.count(), 1);
    QVERIFY(log.taken().isEmpty());
}

void TestAudiencePage::cleanupTestCase()
{
    m_hub->stopAudiencePage();
    QVERIFY(!m_hub->isPageRunning());
}

// raw is the request line, with further headers if needed but no line break at its end: routes()
// adds the Host header and the blank line.
void TestAudiencePage::routes_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("bodyStart");
    const QByteArray html = "text/html; charset=utf-8";
    const QByteArray json = "application/json; charset=utf-8";
    QTest::newRow("root") << QByteArray("GET / HTTP/1.1") << 200 << html << QByteArray("<!DOCTYPE html>");
    QTest::newRow("index with query") << QByteArray("GET /index.html?x=1 HTTP/1.1") << 200 << html
                                      << QByteArray("<!DOCTYPE html>");
    QTest::newRow("case matters") << QByteArray("GET /Index.html HTTP/1.1") << 404 << json
                                  << QByteArray("{\"error\":\"not found\"}");
    QTest::newRow("chat page") << QByteArray("GET /chat HTTP/1.1") << 200 << html << QByteArray("<!DOCTYPE html>");
    QTest::newRow("chat json") << QByteArray("GET /chat.json HTTP/1.1") << 200 << json
                               << QByteArray("{\"comments\":");
    QTest::newRow("state") << QByteArray("GET /state HTTP/1.1") << 200 << json << QByteArray("{\"comments\":");
    QTest::newRow("data without provider") << QByteArray("GET /data.json HTTP/1.1") << 200 << json
                                           << QByteArray("{\"address\":");
    QTest::newRow("post root") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 0") << 404 << json << QByteArray("{\"error\"");
    QTest::newRow("unknown") << QByteArray("GET /nothing HTTP/1.1") << 404 << json << QByteArray("{\"error\"");
}

void TestAudiencePage::routes()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, code);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, bodyStart);
    const Answer a = request({raw + "\r\nHost: x\r\n\r\n"});
    QCOMPARE(a.code, code);
    QVERIFY2(a.head.contains(QByteArray("\r\nContent-Type: " + type + "\r\n")), a.head.constData());
    QVERIFY2(a.body.startsWith(bodyStart), a.body.left(80).constData());
}

void TestAudiencePage::headers()
{
    const Answer a = get("/state");
    const QByteArray expected = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(a.body.size())
        + "\r\nCache-Control: no-store\r\nAccess-Control-Allow-Origin: *\r\n"
          "Content-Security-Policy: frame-ancestors 'none'\r\nX-Frame-Options: DENY\r\nConnection: close";
    QCOMPARE(a.head, expected);
    QCOMPARE(a.body, m_hub->pollStateJson());
    const QJsonObject state = QJsonDocument::fromJson(a.body).object();
    // QJsonObject::keys gives the names sorted, so this checks which fields there are and not the
    // order they were sent in.
    QCOMPARE(state.keys(), (QStringList{"comments", "count", "open", "options", "question", "round", "votes"}));
    const Answer missing = get("/x");
    QVERIFY(missing.head.startsWith("HTTP/1.1 404 Not Found\r\n"));
}

void TestAudiencePage::splitRequest()
{
    // Gets past the wait that an earlier comment from this address may have started.
    m_clock += 60000;
    const QByteArray body = "name=Split&text=in+pieces";
    // The cuts fall within the path, a header name and the body. The body's parts are 13 and 12
    // bytes, the 25 that Content-Length promises, so the server must hold the request until the
    // last piece.
    const Answer a = request({"POST /comm", "ent HTTP/1.1\r\nHost: x\r\nContent-", "Length: 25\r\n\r\nname=Split&te", "xt=in+pieces"},
                             60);
    QCOMPARE(body.size(), 25);
    QCOMPARE(a.code, 200);
    QCOMPARE(a.body, QByteArray("{\"ok\":true}"));
    QCOMPARE(m_hub->comments().last().text, QStringLiteral("in pieces"));
}

void TestAudiencePage::caps_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("code"); // 0: closed unanswered
    // One byte over the limit. No body follows: the length claimed is enough for the refusal.
    QTest::newRow("body over 4096") << QByteArray("POST /comment HTTP/1.1\r\nHost: x\r\nContent-Length: 4097\r\n\r\n")
                                    << 413;
    // 2147483648 is 2^31, one more than a signed 32-bit integer holds, so a length read into one
    // would not come out as large.
    QTest::newRow("a 2 GiB claim") << QByteArray("POST /comment HTTP/1.1\r\nHost: x\r\nContent-Length: 2147483648\r\n\r\n")
                                   << 413;
    // This head never ends, so the refusal must come from the bytes counted so far, without
    // waiting for the blank line; the next row sends the same head complete.
    QTest::newRow("head over 16384") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nX: " + QByteArray(16400, 'a')) << 431;
    QTest::newRow("whole head over 16384")
        << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nX: " + QByteArray(16400, 'a') + "\r\n\r\n") << 431;
}

void TestAudiencePage::caps()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, code);
    const Answer a = request({raw});
    QCOMPARE(a.aborted, code == 0);
    QCOMPARE(a.code, code);
}

// The blank line is left out, so the request is never complete. The server is to drop it after
// about ten seconds, counted here from the write, without sending a byte.
void TestAudiencePage::connectionLife()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(socket.waitForConnected(3000));
    socket.write("GET / HTTP/1.1\r\nHost: x\r\n");
    QElapsedTimer timer;
    timer.start();
    QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 12000));
    QVERIFY2(timer.elapsed() > 9500 && timer.elapsed() < 11500, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(socket.readAll().isEmpty());
}

void TestAudiencePage::comments()
{
    m_clock += 60000;
    const int before = int(m_hub->comments().size());
    QCOMPARE(post("/comment", "name=Ann&text=a+b%2Bc").code, 200);
    QCOMPARE(m_hub->comments().size(), before + 1);
    QCOMPARE(m_hub->comments().last().text, QStringLiteral("a b+c"));
    QCOMPARE(m_hub->comments().last().author, QStringLiteral("Ann"));
    QCOMPARE(m_hub->comments().last().platform, 0);
    // 9900 after the accepted comment is too soon; 100 more makes exactly 10000, which is enough.
    // The refused try in between did not start the wait anew, or the next one would be refused as
    // well.
    m_clock += 9900;
    const Answer wait = post("/comment", "name=Ann&text=again");
    QCOMPARE(wait.code, 429);
    QCOMPARE(wait.body, QByteArray("{\"error\":\"wait\"}"));
    QVERIFY(wait.head.startsWith("HTTP/1.1 429 Too Many Requests\r\n"));
    m_clock += 100;
    QCOMPARE(post("/comment", "name=Ann&text=again").code, 200);
    QCOMPARE(m_hub->comments().size(), before + 2);
    m_hub->setCommentsOpen(false);
    // Moves past the wait, so that the 403 comes from the closed comments and is not a 429.
    m_clock += 60000;
    const Answer closed = post("/comment", "text=x");
    QCOMPARE(closed.code, 403);
    QCOMPARE(closed.body, QByteArray("{\"error\":\"closed\"}"));
    QVERIFY(closed.head.startsWith("HTTP/1.1 403 Forbidden\r\n"));
    m_hub->setCommentsOpen(true);
}

void TestAudiencePage::unreadableFraming_data()
{
    testsupport::addUnreadableFramingRows();
}

void TestAudiencePage::unreadableFraming()
{
    QFETCH(QByteArray, framing);
    QFETCH(int, status);
    // With the wait over, a comment wrongly accepted would show up in the count instead of being
    // hidden by a 429.
    m_clock += 60000;
    const qsizetype before = m_hub->comments().size();
    const Answer a =
        request({"POST /comment HTTP/1.1\r\nHost: x\r\n" + framing + "\r\n\r\n"
                 + testsupport::chunkedBody("name=Eve&text=hello")});
    QCOMPARE(a.code, status);
    QVERIFY2(a.head.contains("\r\nConnection: close"), a.head.constData());
    QCOMPARE(m_hub->comments().size(), before); // nothing was acted on
    // Nor did it use up the address's turn to comment.
    QCOMPARE(post("/comment", "name=Ann&text=next").code, 200);
    QCOMPARE(m_hub->comments().size(), before + 1);
    // A sender still writing a large body gets the refusal too.
    QCOMPARE(testsupport::refusalUnderLargeBody(m_port, "POST /comment HTTP/1.1\r\nHost: x\r\n" + framing + "\r\n\r\n"),
             status);
}

void TestAudiencePage::votes()
{
    m_hub->openPoll("Q", {"A", "B", "C"});
    const QByteArray token = "&token=" + pageToken();
    QJsonObject state = QJsonDocument::fromJson(post("/vote", "option=1" + token).body).object();
    QCOMPARE(state.value("votes").toArray(), (QJsonArray{0, 1, 0}));
    // The count in words for the page, in English's forms as the studio starts, and in Russian.
    {
        const testsupport::EnglishForms english;
        QCOMPARE(QJsonDocument::fromJson(m_hub->pollStateJson()).object().value("count").toString(),
                 QStringLiteral("1 vote"));
    }
    {
        LanguagePolicy studio;
        studio.program = QStringLiteral("studio");
        Translator russian;
        LanguageInstaller(studio).install(qApp, QStringLiteral("ru"), &russian);
        QCOMPARE(QJsonDocument::fromJson(m_hub->pollStateJson()).object().value("count").toString(),
                 QStringLiteral("1 голос"));
        QCoreApplication::removeTranslator(&russian);
    }
    // A second vote from the same browser is answered with the state as usual, but neither added
    // nor moved to C.
    state = QJsonDocument::fromJson(post("/vote", "option=2" + token).body).object();
    QCOMPARE(state.value("votes").toArray(), (QJsonArray{0, 1, 0}));
    // After a reset the same token may vote again. option=x is no number and counts as option 0,
    // A.
    m_hub->resetVotes();
    state = QJsonDocument::fromJson(post("/vote", "option=x" + token).body).object();
    QCOMPARE(state.value("votes").toArray(), (QJsonArray{1, 0, 0}));
    QCOMPARE(state.value("round").toInt(), m_hub->pollRound());
    m_hub->closePoll();
}

void TestAudiencePage::sharedAnswers_data()
{
    testsupport::addSharedAnswerRows();
}

void TestAudiencePage::sharedAnswers()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(bool, allow);
    // The fetched variable request hides the member function, hence the ::.
    const Answer a = ::request(m_port, {request});
    QVERIFY(!a.aborted);
    testsupport::checkSharedAnswer(a.head + "\r\n\r\n" + a.body, status, allow);
}

void TestAudiencePage::oneVoteEach_data()
{
    // Each vote as "address token": a token "browser..." is the one a page
    // served to that browser carried, any other is sent as it stands ("-": none).
    QTest::addColumn<QStringList>("votes");
    QTest::addColumn<int>("counted");
    // A vote with a served token counts when both its address and its token are new to the poll:
    // here the address repeats, in the next row the token does, and in the third neither.
    QTest::newRow("two browsers on one address") << QStringList{"127.0.0.21 browserA", "127.0.0.21 browserB"} << 1;
    QTest::newRow("one browser from two addresses") << QStringList{"127.0.0.22 browserA", "127.0.0.23 browserA"} << 1;
    QTest::newRow("two browsers, two addresses") << QStringList{"127.0.0.24 browserA", "127.0.0.25 browserB"} << 2;
    QTest::newRow("no token, two addresses") << QStringList{"127.0.0.26 -", "127.0.0.27 -"} << 0;
    QTest::newRow("a token of another form is not one") << QStringList{"127.0.0.28 a+b", "127.0.0.29 a+b"} << 0;
    QTest::newRow("two browsers of one IPv6 host") << QStringList{"::1 browserA", "::1 browserB"} << 1;
    QTest::newRow("an IPv6 host and an IPv4 one") << QStringList{"::1 browserA", "127.0.0.31 browserB"} << 2;
    QTest::newRow("a token no page carried") << QStringList{"127.0.0.30 0123456789abcdef"} << 0;
    QStringList many;
    for (int host = 0; host < 64; ++host)
        many << QStringLiteral("127.0.1.%1 -").arg(host + 1);
    QTest::newRow("no token, 64 addresses") << many << 0;
}

void TestAudiencePage::oneVoteEach()
{
    QFETCH(QStringList, votes);
    QFETCH(int, counted);
    // A new poll lets earlier voters vote again: ::1 votes in two rows and is counted in each.
    m_hub->openPoll("Q", {"A", "B"});
    QHash<QString, QByteArray> served;
    for (const QString &v : votes) {
        const QString from = v.section(QLatin1Char(' '), 0, 0);
        const QString name = v.section(QLatin1Char(' '), 1);
        QByteArray token = name.toUtf8();
        if (name.startsWith(QLatin1String("browser"))) {
            // A browser keeps the token of its first page, so browserA coming from a second
            // address sends the one it was served at the first.
            if (!served.contains(name))
                served.insert(name, pageToken(from));
            token = served.value(name);
        }
        const QByteArray body = "option=1" + (token == "-" ? QByteArray() : "&token=" + token);
        const Answer a = ::request(m_port, {"POST /vote HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size())
                                      + "\r\n\r\n" + body},
                                 30, from);
        // The code tells whether the token was accepted, not whether the vote counted: a repeated
        // vote gets 200 as well, so the total is checked below.
        QCOMPARE(a.code, name.startsWith(QLatin1String("browser")) ? 200 : 403);
    }
    QCOMPARE(m_hub->totalVotes(), counted);
    m_hub->closePoll();
}

void TestAudiencePage::widgets_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("code");
    QTest::newRow("user poll") << QByteArray("/widgets/poll.html") << 200;
    // A name with a folder part, plain or with its slash encoded, gets the same 404 as a missing
    // file.
    QTest::newRow("traversal") << QByteArray("/widgets/../x.html") << 404;
    QTest::newRow("sub folder") << QByteArray("/widgets/a/b.html") << 404;
    QTest::newRow("encoded slash") << QByteArray("/widgets/..%2Fpoll.html") << 404;
    QTest::newRow("missing") << QByteArray("/widgets/none.html") << 404;
    QTest::newRow("not html") << QByteArray("/widgets/poll.txt") << 404;
}

void TestAudiencePage::widgets()
{
    QFETCH(QByteArray, path);
    QFETCH(int, code);
    const Answer a = get(path);
    QCOMPARE(a.code, code);
    if (code == 200)
        QCOMPARE(a.body, QByteArray("<p>my poll</p>"));
}

void TestAudiencePage::guardedWidgetFiles_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("code");
    QTest::addColumn<qint64>("size"); // of the answer's page, when served
    QTest::newRow("link out of the folder") << QByteArray("/widgets/outside.html") << 404 << qint64(0);
    QTest::newRow("link to an endless device") << QByteArray("/widgets/zero.html") << 404 << qint64(0);
    QTest::newRow("pipe") << QByteArray("/widgets/pipe.html") << 404 << qint64(0);
    QTest::newRow("1 GiB sparse file") << QByteArray("/widgets/huge.html") << 413 << qint64(0);
    QTest::newRow("link inside the folder") << QByteArray("/widgets/inside.html") << 200 << qint64(14);
    QTest::newRow("1 MiB page") << QByteArray("/widgets/large.html") << 200 << qint64(1024 * 1024);
}

void TestAudiencePage::guardedWidgetFiles()
{
    QFETCH(QByteArray, path);
    QFETCH(int, code);
    QFETCH(qint64, size);
    QTemporaryDir elsewhere;
    QFile secret(elsewhere.filePath("secret.html"));
    QVERIFY(secret.open(QIODevice::WriteOnly) && secret.write("secret") == 6);
    secret.close();
    const auto in = [this](const char *name) { return m_dir.filePath(QString::fromLatin1(name)); };
    // Each row runs this function again in the same folder, and QFile::link fails when the name
    // exists. Removing a link leaves its target in place.
    QFile::remove(in("outside.html"));
    QFile::remove(in("zero.html"));
    QFile::remove(in("inside.html"));
    QVERIFY(QFile::link(secret.fileName(), in("outside.html")));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), in("zero.html")));
    QVERIFY(QFile::link(in("poll.html"), in("inside.html")));
    if (!QFileInfo::exists(in("pipe.html")))
        QCOMPARE(::mkfifo(QFile::encodeName(in("pipe.html")).constData(), 0600), 0);
    QFile huge(in("huge.html"));
    // resize sets the length to 2^30 bytes without writing them, so on a file system with sparse
    // files it takes hardly any disk space.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(1) << 30));
    huge.close();
    QFile large(in("large.html"));
    QVERIFY(large.open(QIODevice::WriteOnly) && large.write(QByteArray(1024 * 1024, 'x')) == 1024 * 1024);
    large.close();

    // A reader stuck opening the pipe is let go by a writer, so that a server
    // that opens it answers at all rather than hanging the test.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Up to 300 tries 10 ms apart, about 3 s. On a pipe nobody is reading, opening for writing
        // with O_NONBLOCK fails at once instead of waiting, so the loop can look at done between
        // tries.
        for (int i = 0; i < 300 && !done; ++i) {
            const int fd = ::open(QFile::encodeName(in("pipe.html")).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                (void)!::write(fd, "from the pipe", 13);
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const qint64 before = testsupport::residentKib() * 1024;
    const Answer a = get(path);
    const qint64 grown = testsupport::residentKib() * 1024 - before;
    done = true;
    // The join comes before the checks: a failing one returns from the test, and destroying a
    // thread that is still joinable ends the program.
    writer.join();
    QCOMPARE(a.code, code);
    if (code == 200)
        QCOMPARE(a.body.size(), size);
    else
        QVERIFY(!a.body.contains("secret") && !a.body.contains("from the pipe"));
    // 64 MiB is well above the 1 MiB page and far below the 1 GiB file, so reading that file into
    // memory would show. The difference is signed, as the memory in use may shrink.
    QVERIFY2(grown < 64 * 1024 * 1024, qPrintable(QString::number(grown)));
    // The server goes on answering.
    QCOMPARE(get("/state").code, 200);
}

void TestAudiencePage::changedWidgetFile()
{
    // A page is read again when it changes, however soon, and not otherwise.
    const QString path = m_dir.filePath("changing.html");
    const auto write = [&](const QByteArray &text, const QDateTime &when) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size());
        QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    const QDateTime t0 = QDateTime::currentDateTimeUtc().addSecs(-60);
    write("one", t0);
    QCOMPARE(get("/widgets/changing.html").body, QByteArray("one"));
    // The text two is as long as one but gets a time a second later; three is given the same time
    // as two and is longer, 5 bytes against 3. The two changes thus differ in what gives them
    // away.
    write("two", t0.addSecs(1));
    QCOMPARE(get("/widgets/changing.html").body, QByteArray("two"));
    write("three", t0.addSecs(1));
    QCOMPARE(get("/widgets/changing.html").body, QByteArray("three"));
    QFile::remove(path);
    // Once deleted, the page is not served from what was read before.
    QCOMPARE(get("/widgets/changing.html").code, 404);
}

void TestAudiencePage::builtInWidgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    const QStringList titles{"JORV Comments", "JORV Poll", "JORV Captions", "JORV Headlines", "JORV Data"};
    // Titles are paired with names by position, so both lists must be equally long and in the same
    // order.
    QCOMPARE(AudienceHub::builtInWidgets().size(), titles.size());
    for (int i = 0; i < titles.size(); ++i)
        QTest::newRow(qPrintable(AudienceHub::builtInWidgets().at(i)))
            << AudienceHub::builtInWidgets().at(i) << titles.at(i);
}

void TestAudiencePage::builtInWidgets()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFile file(":/widgets/" + name + ".html");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray page = AudienceHub::withWidgetHead(file.readAll());
    QVERIFY(page.startsWith("<!DOCTYPE html>"));
    QVERIFY(page.contains("--accent") && !page.contains("<!--widget-head-->"));
    QVERIFY(page.contains(QByteArray("<title>" + title.toUtf8() + "</title>")));
    // The user's folder holds only its own poll; every other name is the built-in page.
    const Answer a = get("/widgets/" + name.toUtf8() + ".html");
    QCOMPARE(a.code, 200);
    // The user's poll.html takes the place of the built-in poll, so that row checks no more than
    // the code here.
    if (name != QLatin1String("poll"))
        QCOMPARE(a.body, page);
}

void TestAudiencePage::pageCarriesTranslations()
{
    // A translation with markup and quotes stays text in the markup and in
    // the script's messages alike.
    class Marked : public QTranslator
    {
    public:
        QString translate(const char *context, const char *text, const char *, int) const override
        {
            return QByteArray(context) == "AudienceHub" && QByteArray(text) == "votes"
                ? QStringLiteral("<b>\"v\"</b> & 'x'")
                : QString();
        }
        // A translator that has loaded no file calls itself empty by default; this one has a text
        // to give.
        bool isEmpty() const override { return false; }
    };
    {
        Marked marked;
        QCoreApplication::installTranslator(&marked);
        const QByteArray page = get("/").body;
        QCoreApplication::removeTranslator(&marked);
        // The single quotes may stay, since the attribute is enclosed in double ones.
        QVERIFY(page.contains("data-votes=\"&lt;b&gt;&quot;v&quot;&lt;/b&gt; &amp; 'x'\""));
        QVERIFY(!page.contains("<b>"));
        QVERIFY(!page.contains("{{"));
    }
    Translator russian;
    QVERIFY(russian.load(QStringLiteral("ru"), QStringLiteral("studio")));
    QCoreApplication::installTranslator(&russian);
    const QByteArray page = m_hub->pageHtml();
    QCoreApplication::removeTranslator(&russian);
    for (const char *text : {"<h2>Напишите в студию</h2>", "placeholder=\"Ваш комментарий\"", ">Отправить</button>",
                             "data-thanks=\"Спасибо, студия получила ваше сообщение.\"", "data-votes=\"голосов\""})
        QVERIFY2(page.contains(text), text);
    QVERIFY(page.contains("<title>JORV Tremola</title>"));
    // With the translator gone the page is in the source language again, so no translated copy was
    // kept.
    QVERIFY(!m_hub->pageHtml().contains("Отправить"));
}

void TestAudiencePage::recentSkipsHidden()
{
    AudienceHub hub(nullptr);
    hub.setInterfaces([] { return QList<QNetworkInterface>(); });
    for (int i = 0; i < 25; ++i)
        hub.addComment(1, "a", QString::number(i));
    // The texts are 0 to 24. The last 20 of them are 5 to 24, and hiding 24 leaves 19 that start
    // with 5: a hidden comment takes up its place and 4 does not move in for it.
    hub.setCommentHidden(hub.comments().at(24).id, true);
    // The comment on air is reported by itself, so text 3 is there although it lies before the
    // last 20.
    hub.setAir(int(AirMode::Comment), 3);
    const QJsonObject recent = hub.recentCommentsJson();
    const QJsonArray list = recent.value("recent").toArray();
    QCOMPARE(list.size(), 19);
    QCOMPARE(list.first().toObject().value("text").toString(), QStringLiteral("5"));
    QCOMPARE(recent.value("shown").toObject().value("text").toString(), QStringLiteral("3"));
    QCOMPARE(recent.value("address").toString(), QStringLiteral("http://127.0.0.1:8792/"));
    QCOMPARE(hub.widgetUrl("poll"), QStringLiteral("http://127.0.0.1:8792/widgets/poll.html"));
}

void TestAudiencePage::addressSkipsVirtualAdapters()
{
    // This machine's own adapters: the loopback and any virtual ones are never chosen.
    AudienceHub hub(nullptr);
    // No interfaces are set here, so the hub looks at the machine's own and the result differs
    // from one machine to the next; the rest of the test works out what is allowed.
    const QString address = hub.pageAddress();
    QVERIFY(address.startsWith("http://") && address.endsWith(":8792/"));
    const QString ip = address.mid(7).section(':', 0, 0);
    // The loopback only when no real adapter that is up has an IPv4 address.
    bool fromRealAdapter = false, realAdapterHasIpv4 = false;
    for (const QNetworkInterface &face : QNetworkInterface::allInterfaces()) {
        const bool real = face.type() != QNetworkInterface::Virtual
            && !face.flags().testFlag(QNetworkInterface::IsLoopBack);
        const bool up = face.flags().testFlag(QNetworkInterface::IsUp)
            && face.flags().testFlag(QNetworkInterface::IsRunning);
        for (const QNetworkAddressEntry &entry : face.addressEntries()) {
            if (entry.ip().toString() == ip)
                fromRealAdapter = fromRealAdapter || real;
            // Link-local addresses (169.254.x.x) do not count, so on a machine that has no others
            // the loopback is accepted.
            realAdapterHasIpv4 = realAdapterHasIpv4
                || (real && up && entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLinkLocal());
        }
    }
    QVERIFY2(fromRealAdapter || (ip == "127.0.0.1" && !realAdapterHasIpv4), qPrintable(address));
}

// Relies on the shared hub still running. The failed start must leave the second hub off, with the
// port named both in the log and in the status.
void TestAudiencePage::busyPort()
{
    AudienceHub other(&m_settings); // asks for the port the first hub holds
    testsupport::LogLines log;
    log.taken();
    QVERIFY(!other.startAudiencePage());
    QVERIFY(!other.isPageRunning());
    QCOMPARE(log.taken(), QStringList{QStringLiteral("Audience: Audience page: port %1 is busy").arg(m_port)});
    QCOMPARE(other.pageStatus(),
             QStringLiteral("The audience page is off: port %1 is used by another program.").arg(m_port));
}

void TestAudiencePage::storedPort_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("port");
    QTest::newRow("unset") << QVariant() << 8792;
    QTest::newRow("a port") << QVariant(12345) << 12345;
    QTest::newRow("the highest") << QVariant(65535) << 65535;
    // Ports from 1 to 65535 are taken as stored. 0, negative numbers, 65536 and text give the
    // default instead; cut to 16 bits, 65536 would have become 0.
    QTest::newRow("zero") << QVariant(0) << 8792;
    QTest::newRow("negative") << QVariant(-5) << 8792;
    QTest::newRow("too high") << QVariant(65536) << 8792;
    QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << 8792;
}

void TestAudiencePage::storedPort()
{
    QFETCH(QVariant, stored);
    QFETCH(int, port);
    testsupport::MemorySettings settings;
    // An invalid QVariant stands for the unset row: the key is left out rather than stored empty.
    if (stored.isValid())
        settings.values.insert(QStringLiteral("audience/pagePort"), stored);
    AudienceHub hub(&settings);
    hub.setInterfaces([] { return QList<QNetworkInterface>(); });
    // The page is not started here: port and addresses come from the settings alone. The cast
    // gives QCOMPARE the same type on both sides.
    QCOMPARE(int(hub.pagePort()), port);
    QCOMPARE(hub.pageAddress(), QStringLiteral("http://127.0.0.1:%1/").arg(port));
    QCOMPARE(hub.widgetUrl("poll"), QStringLiteral("http://127.0.0.1:%1/widgets/poll.html").arg(port));
}

QTEST_MAIN(TestAudiencePage)
#include "tst_audiencepage.moc"
