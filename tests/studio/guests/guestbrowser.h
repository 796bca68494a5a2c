/*
 * Runs a browser for a test by sending WebDriver requests to a local chromedriver process. start
 * must succeed first, since open and script put the session id it stores into their paths; the
 * destructor then ends the session and the driver. Every request goes through call, which blocks
 * its caller but keeps the event loop turning, so servers living in the test's own thread can
 * still answer the browser.
 */
#pragma once

#include "tests/studio/guests/guestpeers.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace guestpeers {

// Headless Chromium through chromedriver, with the guest's fake devices,
// the studio's own certificate accepted and the browser's language set.
struct Browser
{
    QProcess driver;
    QTemporaryDir profile;
    QNetworkAccessManager network;
    quint16 port = 0;
    QString session;

    // Errors are not reported separately: a refused connection, a timeout or a reply that is not
    // JSON gives an empty object, whose missing values read as false or an empty string.
    QJsonObject call(const QByteArray &verb, const QString &path, const QJsonObject &body = {})
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply =
            network.sendCustomRequest(request, verb,
                                      verb == "GET" || verb == "DELETE" ? QByteArray() : QJsonDocument(body).toJson());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Having the loop as context cancels this timer once call returns, so a late shot cannot
        // touch a loop that is gone.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }
    bool start(const QString &chromium, const QString &language, const QStringList &extra = {})
    {
        port = freePort();
        driver.start(QStandardPaths::findExecutable(QStringLiteral("chromedriver")),
                     {QStringLiteral("--port=%1").arg(port)});
        // A started process may not be listening yet, so /status is polled for up to 20 s; refused
        // attempts simply count as not ready.
        if (!driver.waitForStarted(5000)
            || !QTest::qWaitFor(
                [this] { return call("GET", "/status").value("value").toObject().value("ready").toBool(); }, 20000))
            return false;
        QStringList args{QStringLiteral("--headless=new"),
                         QStringLiteral("--no-sandbox"),
                         QStringLiteral("--disable-gpu"),
                         QStringLiteral("--disable-dev-shm-usage"),
                         QStringLiteral("--no-first-run"),
                         QStringLiteral("--ignore-certificate-errors"),
                         QStringLiteral("--use-fake-device-for-media-stream"),
                         QStringLiteral("--use-fake-ui-for-media-stream"),
                         QStringLiteral("--lang=") + language,
                         QStringLiteral("--user-data-dir=") + profile.path()};
        args += extra;
        const QJsonObject options{{"binary", chromium},
                                  {"args", QJsonArray::fromStringList(args)},
                                  {"prefs", QJsonObject{{"intl.accept_languages", language}}}};
        session = call("POST", "/session",
                       {{"capabilities", QJsonObject{{"alwaysMatch", QJsonObject{{"goog:chromeOptions", options}}}}}})
                      .value("value")
                      .toObject()
                      .value("sessionId")
                      .toString();
        // A refused session carries no sessionId, so the empty string doubles as the failure mark
        // and tells the destructor there is nothing to delete.
        return !session.isEmpty();
    }
    void open(const QString &address) { call("POST", "/session/" + session + "/url", {{"url", address}}); }
    // The browser's processes under its driver, children before their parents.
    QList<qint64> processes() const { return descendants(driver.processId()); }
    // Linux lists children per thread, so each task of the process is read. If 100 started 200 and
    // 200 started 300, the result for 100 is 300, 200.
    static QList<qint64> descendants(qint64 pid)
    {
        QList<qint64> out;
        const QStringList tasks =
            QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks) {
            QFile f(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // An empty file still splits into one empty item, which would otherwise be taken as
            // pid 0.
            for (const QByteArray &child : f.readAll().simplified().split(' ')) {
                if (child.isEmpty())
                    continue;
                out += descendants(child.toLongLong());
                out.append(child.toLongLong());
            }
        }
        return out;
    }
    // The text runs as a function body, so it needs its own return, and the value must be a
    // string: a number or an object comes back empty.
    QString script(const QString &body)
    {
        return call("POST", "/session/" + session + "/execute/sync", {{"script", body}, {"args", QJsonArray()}})
            .value("value")
            .toString();
    }
    ~Browser()
    {
        // The session is ended first so that chromedriver can close Chromium itself; the driver
        // then gets 5 s to exit before it is killed.
        if (!session.isEmpty())
            call("DELETE", "/session/" + session);
        driver.terminate();
        if (!driver.waitForFinished(5000))
            driver.kill();
    }
};

} // namespace guestpeers
