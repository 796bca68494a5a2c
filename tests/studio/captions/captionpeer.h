#pragma once

// The captions' service peers (captionpeers.py) for one test: started on a
// free port of 127.0.0.1, stopped when the test ends.
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>

#include <functional>

class CaptionPeer
{
public:
    CaptionPeer()
    {
        m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(CAPTION_PEERS)});
        if (m_process.waitForStarted() && m_process.waitForReadyRead(15000))
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~CaptionPeer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool running() const { return m_port > 0; }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

    // The requests the peer took since the last call.
    QJsonArray requests()
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url(QStringLiteral("/requests")))));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).array();
    }

private:
    QProcess m_process;
    int m_port = 0;
};

// Spins the event loop until done() or the time is up.
inline bool waitUntil(const std::function<bool()> &done, int ms = 20000)
{
    return QTest::qWaitFor(done, ms);
}
