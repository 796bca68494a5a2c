#pragma once

#include <QObject>
#include <QString>

class Newsroom;
class QTcpServer;

// The studio's MOS device side: two TCP listeners, the lower port and the
// running-order port above it. Until the MOS module fills it, connections
// are accepted and left unanswered.
class MosServer : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kDefaultMosId = "jorv.studio.mos";

    explicit MosServer(Newsroom *newsroom, QObject *parent = nullptr);
    ~MosServer() override;

    // Listens on port and port + 1 on every address; false with the failing listener's reason.
    bool start(const QString &mosId, int port, QString *why);
    void stop();
    bool isListening() const;
    QString mosId() const { return m_mosId; }
    int port() const { return m_port; }

signals:
    void activity();

private:
    Newsroom *m_newsroom = nullptr;
    QTcpServer *m_lower = nullptr;
    QTcpServer *m_upper = nullptr;
    QString m_mosId;
    int m_port = 0;
};
