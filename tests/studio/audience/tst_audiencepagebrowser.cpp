// The audience page in a real browser: headless Chromium, driven through
// chromedriver over WebDriver, shows the poll's answers, taps a vote that
// counts once for its address, and shows the chat page's comments.
#include "studio/audience/audiencehub.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

constexpr int kAnswerMs = 20000;
constexpr int kBrowserStartMs = 60000; // a loaded machine starts the browser slowly
const QString kElementKey = QStringLiteral("element-6066-11e4-a52e-4f735466cecf");

// One chromedriver with one browser session; each call waits for its answer
// in a nested event loop, so the hub's page server goes on answering the browser.
class Browser
{
public:
    bool start(QString *why)
    {
        const QString driver = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (driver.isEmpty() || chromium.isEmpty()) {
            *why = QStringLiteral("chromium and chromedriver are not installed");
            return false;
        }
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        m_driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_driver.start(driver, {QStringLiteral("--port=%1").arg(m_port)});
        if (!m_driver.waitForStarted(5000)) {
            *why = QStringLiteral("chromedriver did not start");
            return false;
        }
        const auto ready = [this] { return call("GET", "/status").value("value").toObject().value("ready").toBool(); };
        if (!QTest::qWaitFor(ready, kAnswerMs)) {
            *why = QStringLiteral("chromedriver was not ready");
            return false;
        }
        const QStringList args{QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                               QStringLiteral("--disable-gpu"),  QStringLiteral("--disable-dev-shm-usage"),
                               QStringLiteral("--no-first-run"), QStringLiteral("--user-data-dir=") + m_profile.path()};
        const QJsonObject options{{"binary", chromium}, {"args", QJsonArray::fromStringList(args)}};
        const QJsonObject caps{
            {"capabilities", QJsonObject{{"alwaysMatch", QJsonObject{{"goog:chromeOptions", options}}}}}};
        m_session =
            call("POST", "/session", caps, kBrowserStartMs).value("value").toObject().value("sessionId").toString();
        if (m_session.isEmpty())
            *why = QStringLiteral("no browser session");
        return !m_session.isEmpty();
    }
    ~Browser()
    {
        if (!m_session.isEmpty())
            call("DELETE", "/session/" + m_session);
        m_driver.terminate();
        if (!m_driver.waitForFinished(5000))
            m_driver.kill();
        m_driver.waitForFinished();
    }

    void open(const QString &address) { session("POST", "/url", {{"url", address}}); }
    // The elements under a CSS selector, by their WebDriver ids.
    QStringList elements(const QString &css)
    {
        QStringList ids;
        const QJsonArray found = session("POST", "/elements", {{"using", "css selector"}, {"value", css}}).toArray();
        for (const QJsonValue &e : found)
            ids.append(e.toObject().value(kElementKey).toString());
        return ids;
    }
    QString text(const QString &element) { return session("GET", "/element/" + element + "/text").toString(); }
    void click(const QString &element) { session("POST", "/element/" + element + "/click", QJsonObject()); }

private:
    QJsonValue session(const QByteArray &verb, const QString &path, const QJsonObject &body = {})
    {
        return call(verb, "/session/" + m_session + path, body).value("value");
    }
    // The answer's JSON object.
    QJsonObject call(const QByteArray &verb, const QString &path, const QJsonObject &body = {}, int waitMs = kAnswerMs)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QByteArray data = verb == "GET" || verb == "DELETE" ? QByteArray() : QJsonDocument(body).toJson();
        QNetworkReply *reply = m_network.sendCustomRequest(request, verb, data);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

    QProcess m_driver;
    QTemporaryDir m_profile;
    QNetworkAccessManager m_network;
    quint16 m_port = 0;
    QString m_session;
};

} // namespace

class TestAudiencePageBrowser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pollVotesFromThePage();
    void chatPageShowsTheComments();

private:
    std::unique_ptr<AudienceHub> m_hub;
    std::unique_ptr<Browser> m_browser;
};

void TestAudiencePageBrowser::initTestCase()
{
    m_hub = std::make_unique<AudienceHub>(nullptr);
    m_hub->setInterfaces([] { return QList<QNetworkInterface>(); });
    QVERIFY(m_hub->startAudiencePage());
    m_browser = std::make_unique<Browser>();
    QString why;
    if (!m_browser->start(&why))
        QFAIL(qPrintable(why));
}

void TestAudiencePageBrowser::cleanupTestCase()
{
    m_browser.reset();
    m_hub->stopAudiencePage();
}

void TestAudiencePageBrowser::pollVotesFromThePage()
{
    m_hub->openPoll(QStringLiteral("Which colour?"),
                    {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
    m_browser->open(m_hub->pageAddress());
    QStringList buttons;
    QTRY_COMPARE_WITH_TIMEOUT((buttons = m_browser->elements("#app button")).size(), 3, kAnswerMs);
    QStringList texts;
    for (const QString &b : buttons)
        texts << m_browser->text(b);
    QCOMPARE(texts, QStringList({"1. Red", "2. Green", "3. Blue"}));
    QVERIFY(m_browser->text(m_browser->elements("#app").value(0)).startsWith("Which colour?"));
    m_browser->click(buttons.at(1));
    QTRY_COMPARE_WITH_TIMEOUT(m_hub->votes(), (QList<int>{0, 1, 0}), kAnswerMs);
    // The same address again in the same round: still one vote.
    m_browser->click(buttons.at(0));
    QTest::qWait(1000);
    QCOMPARE(m_hub->votes(), (QList<int>{0, 1, 0}));
    // A new round takes its vote.
    m_hub->openPoll(QStringLiteral("Again?"), {QStringLiteral("Yes"), QStringLiteral("No")});
    m_browser->open(m_hub->pageAddress());
    QTRY_COMPARE_WITH_TIMEOUT((buttons = m_browser->elements("#app button")).size(), 2, kAnswerMs);
    m_browser->click(buttons.at(0));
    QTRY_COMPARE_WITH_TIMEOUT(m_hub->votes(), (QList<int>{1, 0}), kAnswerMs);
}

void TestAudiencePageBrowser::chatPageShowsTheComments()
{
    m_hub->addComment(2, QStringLiteral("Ann"), QStringLiteral("hello there"));
    m_hub->addComment(1, QStringLiteral("Bob"), QStringLiteral("<b>not bold</b>"));
    m_browser->open(m_hub->pageAddress() + QStringLiteral("chat"));
    QStringList rows;
    QTRY_COMPARE_WITH_TIMEOUT((rows = m_browser->elements("#app p")).size(), 2, kAnswerMs);
    QCOMPARE(m_browser->text(rows.at(0)), QStringLiteral("Ann: hello there"));
    // The viewers' text is shown as text, never as markup.
    QCOMPARE(m_browser->text(rows.at(1)), QStringLiteral("Bob: <b>not bold</b>"));
    QVERIFY(m_browser->elements("#app b").isEmpty());
}

QTEST_MAIN(TestAudiencePageBrowser)
#include "tst_audiencepagebrowser.moc"
