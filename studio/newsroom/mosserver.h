#pragma once

#include "studio/newsroom/moselement.h"
#include "studio/newsroom/newsrecords.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class GuardedTcpServer;
class Newsroom;
class QHostAddress;
class QTcpSocket;
class QTimer;

// The studio as a MOS device: a newsroom computer system connects to the
// lower port or the running-order port above it and sends MOS messages,
// which are answered and whose running orders become newsroom rundowns.
class MosServer : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kDefaultMosId = "jorv.studio.mos";
    static constexpr int kMaxBuffered = 8 * 1024 * 1024;
    // What a connection may send before its first message is whole.
    static constexpr int kMaxUnprovenBuffered = 1024 * 1024;
    // Connections with a place on each port; others wait for their first message.
    static constexpr int kPlacesPerPort = 16;
    // The time a new connection has to send its first whole message.
    static constexpr qint64 kFirstMessageMs = 10000;
    // Views are told of activity at most this often.
    static constexpr int kActivityMs = 250;
    static constexpr int kMaxLog = 80;
    static constexpr int kMinPort = 1;
    // The upper port is this plus one.
    static constexpr int kMaxPort = 65534;

    enum class Encoding { Unknown = -1, Utf8 = 0, Utf16BE = 1, Utf16LE = 2 };

    struct LogEntry
    {
        qint64 at = 0;
        QString peer;
        QString what;
        QString detail;
        bool ok = true;
    };

    struct Connection
    {
        QByteArray buffer;
        Encoding encoding = Encoding::Unknown;
        QString ncsId;
        bool runningOrderPort = false;
        // Where the search for the message end goes on in buffer.
        qsizetype scanned = 0;
        // Sent a whole message and holds one of the port's places.
        bool proven = false;
    };

    explicit MosServer(Newsroom *newsroom, QObject *parent = nullptr);
    ~MosServer() override;

    // Listens on port and port + 1 on every address, for the newsroom
    // systems the newsroom names (any of the private network when it names
    // none); false with the failing listener's reason.
    bool start(const QString &mosId, int port, QString *why);
    void stop();
    bool isListening() const;
    QString mosId() const { return m_mosId; }
    int port() const { return m_port; }
    // Newest first.
    const QList<LogEntry> &log() const { return m_log; }
    QStringList peers() const;

    // The reply to one message text (from "<mos" on); empty for none.
    QString handleMessage(const QString &text, const QString &peer);

    // The encoding of a connection from its first two bytes, and how many of them are a byte-order mark.
    static Encoding encodingOf(char b0, char b1, int *bom);
    // The end (one past "</mos>") of the first message in buffer, searching on from *from; -1 when
    // none yet, and *from is where the next search goes on.
    static qsizetype messageEnd(const QByteArray &buffer, Encoding encoding, qsizetype *from);
    static QString decode(const QByteArray &bytes, Encoding encoding);
    // Takes the first whole message off the buffer (the search goes on from
    // *scanned); false while none is whole. text is the message from its
    // "<mos" on, empty when it holds none.
    static bool takeMessage(QByteArray &buffer, Encoding encoding, qsizetype *scanned, QString *text);
    // The whole messages of a stream as one connection would read them (its
    // encoding from the first two bytes), each from its "<mos" on.
    static QStringList messagesOf(const QByteArray &stream);
    static QByteArray encode(const QString &text, Encoding encoding);
    // Whole seconds of a MOS duration: "hh:mm:ss[:ff]" or a number of seconds.
    static int parseMosDuration(const QString &text);
    static QString storyBodyText(const MosElement &body);

signals:
    void activity();

private:
    // Whether a peer may connect: one of the newsroom systems set, or with
    // none set, a peer of the private network; a refused peer is logged.
    bool admits(const QHostAddress &address);
    void acceptConnections(GuardedTcpServer *server, bool runningOrderPort);
    void readConnection(QTcpSocket *socket);
    QString dispatch(const MosElement &root, const QString &peer);
    QString envelope(const QString &ncsId, const QString &body);
    QString roAck(const QString &ncsId, const QString &roId, const QString &status);
    void addLog(const QString &peer, const QString &what, const QString &detail, bool ok);
    // activity(), at once or at the end of the current quiet time.
    void noteActivity();
    QString mosNow() const;
    qint64 nowMs() const;

    // Running orders into rundowns.
    QString createRunningOrder(const QString &name, const MosElement &message, const QString &ncsId,
                               const QString &roId, const QString &key, const QString &peer);
    bool applyStoryOperation(const QString &name, const MosElement &message, const QString &key, const QString &ncsId,
                             QString *error);
    QList<News::Story> storiesFromMos(const QList<const MosElement *> &elements, const News::Rundown &rundown,
                                      const QString &ncsId);
    void fillStory(News::Story *story, const MosElement &element, const QString &ncsId);
    void readEdStart(News::Rundown *rundown, const MosElement &message, bool todayWhenMissing);
    News::Rundown *lastRundownWithKey(const QString &key);

    Newsroom *m_newsroom = nullptr;
    GuardedTcpServer *m_lower = nullptr;
    GuardedTcpServer *m_upper = nullptr;
    QHash<QTcpSocket *, Connection> m_connections;
    QString m_mosId;
    QHash<QString, qint64> m_refusedAt; // peer, last logged
    int m_port = 10540;
    quint32 m_messageCounter = 0;
    QList<LogEntry> m_log;
    QTimer *m_activityTimer = nullptr;
    bool m_activityPending = false;
};
