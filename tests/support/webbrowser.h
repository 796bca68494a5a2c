#pragma once

// Headless Chromium driven through chromedriver by plain WebDriver requests
// on 127.0.0.1. Each call waits for its answer in a nested event loop, so a
// server on the test's own thread goes on answering the browser.
#include "tests/support/childdies.h"
#include "tests/support/freeport.h"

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

namespace testsupport {

class WebBrowser
{
public:
    static constexpr int kAnswerMs = 20000;
    static constexpr int kStartMs = 60000; // a loaded machine starts the browser slowly

    // offline: the page may reach nothing, not even this machine;
    // anyCertificate: pages are shown whatever certificate they come with, as
    // after a user accepted the studio's own.
    bool start(QString *why, bool offline = false, bool anyCertificate = false)
    {
        const QString driver = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (driver.isEmpty() || chromium.isEmpty()) {
            *why = QStringLiteral("chromium and chromedriver are not installed");
            return false;
        }
        m_port = testsupport::freeTcpPort();
        m_driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithTheTest(m_driver);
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
        QStringList args{QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                         QStringLiteral("--disable-gpu"),  QStringLiteral("--disable-dev-shm-usage"),
                         QStringLiteral("--no-first-run"), QStringLiteral("--user-data-dir=") + m_profile.path()};
        if (offline) // anything the page asked of the network would go nowhere
            args.append(QStringLiteral("--proxy-server=127.0.0.1:9"));
        const QJsonObject options{{"binary", chromium}, {"args", QJsonArray::fromStringList(args)}};
        const QJsonObject caps{
            {"capabilities",
             QJsonObject{{"alwaysMatch",
                          QJsonObject{{"goog:chromeOptions", options}, {"acceptInsecureCerts", anyCertificate}}}}}};
        m_session = call("POST", "/session", caps, kStartMs).value("value").toObject().value("sessionId").toString();
        if (m_session.isEmpty()) {
            *why = QStringLiteral("no browser session");
            return false;
        }
        if (offline)
            session("POST", "/chromium/network_conditions",
                    {{"network_conditions",
                      QJsonObject{{"offline", true},
                                  {"latency", 0},
                                  {"download_throughput", 0},
                                  {"upload_throughput", 0}}}});
        return true;
    }
    ~WebBrowser()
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
    // Scripts and lookups go into the frame an element is, or back to its parent.
    void switchToFrame(const QString &element)
    {
        session("POST", "/frame", {{"id", QJsonObject{{kElementKey, element}}}});
    }
    void switchToParent() { session("POST", "/frame/parent", QJsonObject()); }
    void click(const QString &element) { session("POST", "/element/" + element + "/click", QJsonObject()); }
    void type(const QString &element, const QString &text)
    {
        session("POST", "/element/" + element + "/value", {{"text", text}});
    }
    // Runs a function body in the page and gives its return value.
    // The browser window's outer size, as a phone's or a desktop's screen.
    void resize(int width, int height) { session("POST", "/window/rect", {{"width", width}, {"height", height}}); }
    // The page as the browser draws it, a PNG.
    QByteArray screenshot() { return QByteArray::fromBase64(session("GET", "/screenshot").toString().toLatin1()); }
    QJsonValue script(const QString &body, const QJsonArray &args = {})
    {
        return session("POST", "/execute/sync", {{"script", body}, {"args", args}});
    }
    // Presses the left button on an element's centre, holds it and lets go.
    void press(const QString &element, int holdMs)
    {
        const QJsonObject origin{{kElementKey, element}};
        const QJsonArray steps{
            QJsonObject{{"type", "pointerMove"}, {"duration", 0}, {"origin", origin}, {"x", 0}, {"y", 0}},
            QJsonObject{{"type", "pointerDown"}, {"button", 0}}, QJsonObject{{"type", "pause"}, {"duration", holdMs}},
            QJsonObject{{"type", "pointerUp"}, {"button", 0}}};
        session("POST", "/actions",
                {{"actions",
                  QJsonArray{QJsonObject{{"type", "pointer"},
                                         {"id", "finger"},
                                         {"parameters", QJsonObject{{"pointerType", "mouse"}}},
                                         {"actions", steps}}}}});
        session("DELETE", "/actions");
    }

private:
    static inline const QString kElementKey = QStringLiteral("element-6066-11e4-a52e-4f735466cecf");

    QJsonValue session(const QByteArray &verb, const QString &path, const QJsonObject &body = {})
    {
        return call(verb, "/session/" + m_session + path, body).value("value");
    }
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

} // namespace testsupport
