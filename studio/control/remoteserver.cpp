#include "studio/control/remoteserver.h"

#include "common/guardedtcpserver.h"
#include "common/httpanswers.h"
#include "common/httprequesthead.h"
#include "common/refusalclose.h"
#include "studio/model/studioclock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMutex>
#include <QNetworkInterface>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

// What the web remote serves; other methods are refused before its routes.
const QList<QByteArray> kRemoteMethods{"GET", "POST"};

constexpr int kSweepMs = 2000;
constexpr qsizetype kMaxBuffer = 65536;
constexpr qint64 kStationForgetMs = 600000;
constexpr qint64 kDeviceForgetMs = 6000;
constexpr qint64 kStationNotifyMs = 6000;
constexpr qint64 kLockoutMs = 60000;
constexpr int kFailuresBeforeLockout = 5;
// Guesses spread over many addresses: wrong PINs of all addresses within a
// minute, after which no address that has not shown the PIN is compared for
// a while (a fresh address is no proof: one guesser may take thousands).
// Guessing that goes on through the wait doubles it, up to a ceiling.
constexpr int kWrongPinsPerMinute = 20;
constexpr qint64 kWrongPinWindowMs = 60000;
constexpr qint64 kGuessLockMs = 60000;
constexpr qint64 kMaxGuessLockMs = 16 * kGuessLockMs;
// An address that gave the right PIN is not held back by that wait.
constexpr qint64 kProvenForgetMs = 12 * 3600 * 1000;
constexpr int kSayLength = 200;
constexpr int kStationNameLength = 40;
// Stations are named by the peers: a peer naming a new one with every request
// may not grow the table without end. The one heard least recently goes.
constexpr int kMaxStations = 64;
constexpr int kStationsPerAddress = 8;
// A peer may not hold sockets and buffers without end, nor may all of them
// together hold the studio's open files.
constexpr qint64 kStalledRequestMs = 30000;
constexpr int kConnectionsPerPeer = 64;
constexpr int kConnections = 192;

const QByteArray kJson = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray kPagePolicy = QByteArrayLiteral("default-src 'self'; img-src 'self' blob: data:; style-src 'self' "
                                                 "'unsafe-inline'; script-src 'self' 'unsafe-inline'");

const QStringList &roleWords()
{
    static const QStringList words{QStringLiteral("director"),  QStringLiteral("sound"),  QStringLiteral("graphics"),
                                   QStringLiteral("playout"),   QStringLiteral("camera"), QStringLiteral("replay"),
                                   QStringLiteral("journalist")};
    return words;
}

QString partOwner(const QString &part)
{
    static const QHash<QString, QString> owners{
        {QStringLiteral("gfx"), QStringLiteral("graphics")},    {QStringLiteral("titles"), QStringLiteral("graphics")},
        {QStringLiteral("ticker"), QStringLiteral("graphics")}, {QStringLiteral("subs"), QStringLiteral("graphics")},
        {QStringLiteral("fx"), QStringLiteral("sound")},        {QStringLiteral("aout"), QStringLiteral("sound")},
        {QStringLiteral("output"), QStringLiteral("replay")},   {QStringLiteral("screens"), QStringLiteral("replay")},
        {QStringLiteral("replay"), QStringLiteral("replay")},
    };
    return owners.value(part);
}

bool isProgrammeKey(const QString &id)
{
    static const QSet<QString> keys{QStringLiteral("cut"),         QStringLiteral("fade"),
                                    QStringLiteral("move"),        QStringLiteral("stinger1"),
                                    QStringLiteral("stinger2"),    QStringLiteral("transition"),
                                    QStringLiteral("transition2"), QStringLiteral("transition3"),
                                    QStringLiteral("ftb"),         QStringLiteral("previewNext"),
                                    QStringLiteral("previewPrev"), QStringLiteral("live"),
                                    QStringLiteral("record"),      QStringLiteral("output")};
    return keys.contains(id);
}

// Runs over the whole of both texts so the time taken tells nothing of how
// much of a guess was right.
bool samePin(const QString &given, const QString &pin)
{
    const qsizetype length = std::max(given.size(), pin.size());
    uint difference = given.size() == pin.size() ? 0u : 1u;
    for (qsizetype i = 0; i < length; ++i) {
        const uint a = i < given.size() ? given.at(i).unicode() : 0u;
        const uint b = i < pin.size() ? pin.at(i).unicode() : 0u;
        difference |= a ^ b;
    }
    return difference == 0;
}

// One text for one host's address, whichever stack it came in on.
QString peerText(const QTcpSocket *socket)
{
    bool v4 = false;
    const quint32 ip = socket->peerAddress().toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : socket->peerAddress().toString();
}

} // namespace

bool isLocalNetworkAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        const auto in = [v4](quint32 net, int bits) { return (v4 >> (32 - bits)) == (net >> (32 - bits)); };
        return in(0x7f000000u, 8) || in(0x0a000000u, 8) || in(0xac100000u, 12) || in(0xc0a80000u, 16)
            || in(0xa9fe0000u, 16) || in(0x64400000u, 10);
    }
    return address.isLoopback() || address.isLinkLocal() || address.isUniqueLocalUnicast();
}

// Who guesses: an IPv4 address, or the /64 of an IPv6 one, whose addresses
// one machine may take in turn.
QString remoteGuesserOf(const QString &peer)
{
    return GuardedTcpServer::peerKey(QHostAddress(peer));
}

bool remoteRoleAllows(const QString &role, const QString &action, const QJsonObject &body)
{
    if (role == QLatin1String("director"))
        return true;
    if (action == QLatin1String("part")) {
        const QString owner = partOwner(body.value(QLatin1String("section")).toString());
        return !owner.isEmpty() && owner == role;
    }
    if (role == QLatin1String("sound"))
        return action == QLatin1String("fader") || action == QLatin1String("mute")
            || action == QLatin1String("snapshot");
    if (role == QLatin1String("graphics"))
        return action.startsWith(QLatin1String("cg."))
            || (action == QLatin1String("key") && !isProgrammeKey(body.value(QLatin1String("id")).toString()));
    if (role == QLatin1String("playout"))
        return action.startsWith(QLatin1String("po."));
    if (role == QLatin1String("camera"))
        return action.startsWith(QLatin1String("ptz."));
    if (role == QLatin1String("journalist"))
        return action.startsWith(QLatin1String("nr."));
    if (role == QLatin1String("replay"))
        return action == QLatin1String("key") && body.value(QLatin1String("id")).toString() == QLatin1String("replay");
    return false;
}

namespace {

// Publishing goes on this long after the last state or picture request, by
// the machine's steady time, so an idle studio does no extra work.
constexpr qint64 kAskedWithinMs = 2000;
// Pictures kept published at once; further names are fetched one by one.
constexpr int kPictureNames = 8;

// The members of a compact JSON object without its braces.
QByteArray members(const QJsonObject &object)
{
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return json.mid(1, json.size() - 2);
}

QByteArray joined(const QByteArray &a, const QByteArray &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a + b;
    return a + ',' + b;
}

QByteArray errorJson(const QString &code)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), code}}).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// What both threads read and write; every member under the mutex.
struct RemoteShared
{
    QMutex mutex;
    std::shared_ptr<const StudioClock> clock = StudioClock::system();
    QString pin; // the director's
    QList<RemoteStationPin> stationPins;
    QHash<QString, int> failures;    // by address, and by /64 for IPv6
    QHash<QString, qint64> lockouts; // end of each address's (or /64's) lockout
    QHash<QString, qint64> devices;  // last request that passed the PIN
    QHash<QString, qint64> proven;   // last right PIN, kept far longer than a device
    QList<qint64> wrongPins;         // of every address, within the window, the latest only
    qint64 guessLockUntil = -1;
    qint64 guessLockMs = kGuessLockMs; // the length of the next lock
    int guessingSeen = 0;
    QHash<QString, RemoteStation> stations;
    quint32 messageCounter = 0;

    // Published by the GUI thread; times on the server's clock.
    QJsonObject state;
    qint64 stateMadeAt = -1;
    quint64 stateSerial = 0;
    bool stateStale = false; // an action since it was made
    struct Picture
    {
        QByteArray jpeg;
        qint64 madeAt = -1;
        bool stale = false;
        qint64 askedAt = 0; // on `real`
    };
    QHash<QString, Picture> pictures;
    QString language;
    bool hasLanguage = false;
    quint64 published = 0; // publishes so far
    bool publishPosted = false;
    qint64 stateAskedAt = -1; // on `real`
    qint64 askedAt = -1;      // last state or picture request, on `real`
    QElapsedTimer real;

    qint64 now() const { return clock->steadyMillis(); }
};

// Lives on the server's thread: the listener, the connections, parsing and
// every answer that needs nothing but what the GUI thread published.
class RemoteWorker : public QObject
{
public:
    RemoteWorker(RemoteServer *server, std::shared_ptr<RemoteShared> shared, quint64 generation)
        : m_server(server),
          m_shared(std::move(shared)),
          m_generation(generation)
    {
    }

    bool listen(int port, int *bound)
    {
        m_listener =
            new GuardedTcpServer(ConnectionLimits::proving(kConnectionsPerPeer, kConnections, kStalledRequestMs,
                                                           QStringLiteral("Remote"), kStalledRequestMs),
                                 this);
        std::shared_ptr<RemoteShared> shared = m_shared;
        m_listener->setClock([shared] {
            QMutexLocker lock(&shared->mutex);
            return shared->now();
        });
        m_listener->setPeerFilter(isLocalNetworkAddress);
        if (!m_listener->listen(QHostAddress::Any, quint16(port))) {
            delete m_listener;
            m_listener = nullptr;
            return false;
        }
        *bound = m_listener->serverPort();
        connect(m_listener, &QTcpServer::newConnection, this, [this] { acceptConnections(); });
        return true;
    }

    void shutdown()
    {
        const QList<QTcpSocket *> sockets = m_connections.keys();
        m_connections.clear();
        m_byId.clear();
        for (QTcpSocket *socket : sockets) {
            socket->disconnect(this);
            socket->abort();
            delete socket;
        }
        delete m_listener;
        m_listener = nullptr;
    }

    void closeStalled()
    {
        if (m_listener)
            m_listener->closeStalled();
    }

    // The GUI thread published: answers waiting for it go out.
    void published()
    {
        quint64 count = 0;
        quint64 serial = 0;
        QJsonObject object;
        {
            QMutexLocker lock(&m_shared->mutex);
            count = m_shared->published;
            serial = m_shared->stateSerial;
            if (serial != m_encodedSerial)
                object = m_shared->state;
        }
        // Encoded now rather than by the next answer.
        if (serial != m_encodedSerial)
            encode(serial, object);
        const QList<quint64> ids = m_byId.keys();
        for (quint64 id : ids) {
            QTcpSocket *socket = m_byId.value(id);
            const auto it = m_connections.constFind(socket);
            if (socket && it != m_connections.cend() && it->parked && count > it->parkedAt)
                retry(socket, true);
        }
    }

    // An answer the GUI thread made for a request it was handed.
    void answer(quint64 id, int status, const QByteArray &contentType, const QByteArray &body, bool keepAlive)
    {
        QTcpSocket *socket = m_byId.value(id);
        if (!socket || !m_connections.contains(socket))
            return;
        respond(socket, status, contentType, body, keepAlive);
        resume(socket);
    }

private:
    // Tries an answer; false leaves the request waiting. accept takes what
    // was published even when older than a tick.
    using Attempt = std::function<bool(bool accept)>;

    struct Connection
    {
        QByteArray buffer;
        quint64 id = 0;
        bool busy = false; // an answer is being made; later requests wait in order
        Attempt parked;
        quint64 parkedAt = 0; // publishes when it began waiting
        quint64 parkSerial = 0;
    };

    void toGui(std::function<void()> call)
    {
        QMetaObject::invokeMethod(m_server, std::move(call), Qt::QueuedConnection);
    }

    // With the mutex held.
    void askPublishLocked()
    {
        m_seenPublished = m_shared->published;
        if (m_shared->publishPosted)
            return;
        m_shared->publishPosted = true;
        RemoteServer *server = m_server;
        toGui([server] { server->publish(); });
    }

    void forget(QTcpSocket *socket)
    {
        const auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        m_byId.remove(it->id);
        m_connections.erase(it);
    }

    void acceptConnections()
    {
        while (m_listener && m_listener->hasPendingConnections()) {
            // Peers outside the local network and above the caps never get here.
            QTcpSocket *socket = m_listener->nextPendingConnection();
            // Owned by the worker, so a stop leaves the socket being answered
            // alive until the event loop deletes it.
            socket->setParent(this);
            // Requests waiting behind a busy one stay in the kernel, not here.
            socket->setReadBufferSize(kMaxBuffer + 1);
            Connection connection;
            connection.id = ++m_nextId;
            m_byId.insert(connection.id, socket);
            m_connections.insert(socket, connection);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                forget(socket);
                socket->deleteLater();
            });
        }
    }

    // Once the answer is out; what the peer still sends is dropped meanwhile,
    // so the close does not reset the connection and lose the answer.
    void dropConnection(QTcpSocket *socket)
    {
        forget(socket);
        closeAfterRefusal(socket);
    }

    void park(QTcpSocket *socket, Attempt attempt)
    {
        auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        it->busy = true;
        it->parked = std::move(attempt);
        it->parkedAt = m_seenPublished;
        const quint64 serial = ++it->parkSerial;
        const quint64 id = it->id;
        QTimer::singleShot(RemoteServer::kStateTickMs, this, [this, id, serial] {
            QTcpSocket *socket = m_byId.value(id);
            const auto it = m_connections.constFind(socket);
            if (socket && it != m_connections.cend() && it->parked && it->parkSerial == serial)
                retry(socket, true);
        });
    }

    void retry(QTcpSocket *socket, bool accept)
    {
        const auto it = m_connections.find(socket);
        const Attempt attempt = it->parked;
        if (!attempt(accept)) {
            const auto again = m_connections.find(socket);
            if (again != m_connections.end())
                again->parkedAt = m_seenPublished;
            return;
        }
        resume(socket);
    }

    // The answer went out: go on with what the peer sent meanwhile.
    void resume(QTcpSocket *socket)
    {
        const auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        it->busy = false;
        it->parked = nullptr;
        readRequest(socket);
    }

    void readRequest(QTcpSocket *socket)
    {
        auto it = m_connections.find(socket);
        if (it == m_connections.end() || it->busy)
            return;
        it->buffer.append(socket->readAll());
        if (!withinSize(socket, it->buffer))
            return;
        for (;;) {
            it = m_connections.find(socket);
            if (it == m_connections.end() || it->busy)
                return;
            QByteArray &buffer = it->buffer;
            // Time runs against the peer only while a request of its own is unfinished.
            if (m_listener && !buffer.isEmpty())
                m_listener->requestBegun(socket);
            qsizetype end = 0;
            qsizetype bodyAt = 0;
            if (!findHttpHeadEnd(buffer, &end, &bodyAt))
                return;
            const HttpRequestHead head = readHttpRequestHead(buffer.left(end), kMaxBuffer);
            const int refusal = httpRefusalOf(head, kRemoteMethods, httpArrivalOf(socket));
            if (refusal == 413) {
                respond(socket, 413, kJson, errorJson(QStringLiteral("too-large")), false);
                return;
            }
            if (refusal != 0) {
                // Whatever follows a head it cannot delimit is never read as a request.
                respond(socket, refusal, kJson, errorJson(QStringLiteral("bad-request")), false);
                return;
            }
            RemoteRequest request;
            request.method = head.method;
            request.target = head.target;
            for (const auto &[name, value] : head.fields)
                request.headers.insert(name, value);
            const qint64 length = head.bodyLength;
            const qsizetype whole = bodyAt + qsizetype(length);
            if (buffer.size() < whole)
                return;
            request.body = buffer.mid(bodyAt, qsizetype(length));
            buffer.remove(0, whole);
            // A connection that finds no place is closed unanswered.
            if (m_listener && !m_listener->prove(socket))
                return;
            if (m_listener)
                m_listener->requestDone(socket);
            route(socket, request);
            it = m_connections.find(socket);
            if (it == m_connections.end() || it->busy)
                return;
            if (!withinSize(socket, it->buffer))
                return;
        }
    }

    // False, with the refusal sent, when what waits is over the limit: a
    // head larger than it gets 431, a request larger than it 413.
    bool withinSize(QTcpSocket *socket, const QByteArray &buffer)
    {
        const int status = httpHeadOverLimit(buffer, kMaxBuffer) ? kHeadTooLarge : buffer.size() > kMaxBuffer ? 413 : 0;
        if (status == 0)
            return true;
        respond(socket, status, kJson, errorJson(QLatin1String(status == 413 ? "too-large" : "head-too-large")), false);
        return false;
    }

    void respond(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body, bool keepAlive)
    {
        QByteArray out;
        out.reserve(body.size() + 512);
        out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + httpReasonPhrase(status) + "\r\n";
        out += httpRefusalFields(status, kRemoteMethods);
        out += "Content-Type: " + contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        out += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n";
        out += httpFramingFields(contentType.startsWith("text/html") ? kPagePolicy : QByteArray());
        out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        out += body;
        socket->write(out);
        socket->flush(); // now, not on the loop's next turn
        if (!keepAlive)
            dropConnection(socket);
    }

    void respondJson(QTcpSocket *socket, int status, const QJsonObject &body, bool keepAlive)
    {
        respond(socket, status, kJson, compact(body), keepAlive);
    }

    qint64 now()
    {
        QMutexLocker lock(&m_shared->mutex);
        return m_shared->now();
    }

    // Waits for the GUI thread's next publish of the language, or a tick.
    bool tryPage(QTcpSocket *socket, const QString &resource, bool keepAlive, bool accept)
    {
        QString language;
        {
            QMutexLocker lock(&m_shared->mutex);
            if (!accept) {
                askPublishLocked();
                return false;
            }
            language = m_shared->hasLanguage ? m_shared->language : QString();
        }
        QFile file(resource);
        QByteArray text;
        if (file.open(QIODevice::ReadOnly))
            text = file.readAll();
        if (language.isEmpty())
            language = QStringLiteral("en");
        text.replace(QByteArrayLiteral("data-lang=\"en\""), QByteArray("data-lang=\"" + language.toUtf8() + '"'));
        respond(socket, 200, "text/html; charset=utf-8", text, keepAlive);
        return true;
    }

    bool tryState(QTcpSocket *socket, const std::optional<RemoteStation> &station, bool keepAlive, bool accept)
    {
        QJsonObject object;
        quint64 serial = 0;
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->stateAskedAt = m_shared->askedAt = m_shared->real.elapsed();
            const qint64 at = m_shared->now();
            const qint64 made = m_shared->stateMadeAt;
            const bool have = made >= 0;
            const bool fresh = have && !m_shared->stateStale && at >= made && at - made < RemoteServer::kStateTickMs;
            if (!fresh && !(accept && have)) {
                askPublishLocked();
                return false;
            }
            serial = m_shared->stateSerial;
            if (serial != m_encodedSerial)
                object = m_shared->state;
        }
        if (serial != m_encodedSerial)
            encode(serial, object);
        respond(socket, 200, kJson, stateBytes(station), keepAlive);
        return true;
    }

    // Keys are written in order, so the station object's place is known: the
    // members before "station" and after it are encoded once per publish.
    void encode(quint64 serial, const QJsonObject &object)
    {
        m_object = object;
        m_hasStation = object.contains(QLatin1String("station"));
        QJsonObject before;
        QJsonObject after;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            (it.key() < QLatin1String("station") ? before : after).insert(it.key(), it.value());
        m_before = members(before);
        m_after = members(after);
        m_whole = '{' + joined(m_before, m_after) + '}';
        m_encodedSerial = serial;
    }

    QByteArray stateBytes(const std::optional<RemoteStation> &station) const
    {
        if (!station)
            return m_whole;
        const QJsonObject own{{QStringLiteral("id"), station->id},
                              {QStringLiteral("name"), station->name},
                              {QStringLiteral("role"), station->role},
                              {QStringLiteral("locked"), station->locked},
                              {QStringLiteral("message"), station->message},
                              {QStringLiteral("messageId"), station->messageId}};
        if (m_hasStation) {
            QJsonObject state = m_object;
            state.insert(QStringLiteral("station"), own);
            return compact(state);
        }
        const QByteArray stationMember = "\"station\":" + compact(own);
        return '{' + joined(joined(m_before, stationMember), m_after) + '}';
    }

    enum class Outcome { Answered, Waiting, ForTheGui };

    Outcome tryPicture(QTcpSocket *socket, const QString &name, bool keepAlive)
    {
        QByteArray jpeg;
        {
            QMutexLocker lock(&m_shared->mutex);
            const qint64 real = m_shared->real.elapsed();
            m_shared->askedAt = real;
            auto it = m_shared->pictures.find(name);
            if (it == m_shared->pictures.end()) {
                if (m_shared->pictures.size() >= kPictureNames)
                    return Outcome::ForTheGui;
                it = m_shared->pictures.insert(name, RemoteShared::Picture());
            }
            it->askedAt = real;
            // The studio renews its pictures more slowly than the publishing
            // does, so any published one will do; only the first one waits.
            if (it->madeAt < 0) {
                askPublishLocked();
                return Outcome::Waiting;
            }
            jpeg = it->jpeg;
        }
        if (jpeg.isEmpty())
            respond(socket, 404, kJson, errorJson(QStringLiteral("no-picture")), keepAlive);
        else
            respond(socket, 200, "image/jpeg", jpeg, keepAlive);
        return Outcome::Answered;
    }

    // Hands the request to the GUI thread; its answer comes back through answer().
    void handOver(QTcpSocket *socket, std::function<void(RemoteServer *, quint64 generation, quint64 id)> call)
    {
        const auto it = m_connections.find(socket);
        it->busy = true;
        RemoteServer *server = m_server;
        const quint64 generation = m_generation;
        const quint64 id = it->id;
        toGui([server, generation, id, call = std::move(call)] { call(server, generation, id); });
    }

    void route(QTcpSocket *socket, const RemoteRequest &request)
    {
        const bool keepAlive = request.headers.value(QByteArrayLiteral("connection")).toLower() != "close";
        const QString path = QUrl::fromEncoded(request.target).path(QUrl::FullyDecoded);
        const QString peer = peerText(socket);
        const bool get = request.method == "GET";
        if (get
            && (path == QLatin1String("/") || path == QLatin1String("/index.html")
                || path == QLatin1String("/newsroom"))) {
            const QString resource = path == QLatin1String("/newsroom") ? QStringLiteral(":/remote/newsroom.html")
                                                                        : QStringLiteral(":/remote/index.html");
            if (!tryPage(socket, resource, keepAlive, false))
                park(socket, [this, socket, resource, keepAlive](bool accept) {
                    return tryPage(socket, resource, keepAlive, accept);
                });
            return;
        }
        if (get && path == QLatin1String("/manifest.json")) {
            static const QByteArray manifest = QByteArrayLiteral(
                "{\"name\":\"JORV Remote\",\"short_name\":\"JORV\",\"display\":\"standalone\","
                "\"orientation\":\"any\",\"background_color\":\"#0d0d0f\",\"theme_color\":\"#0d0d0f\","
                "\"start_url\":\"/\"}");
            respond(socket, 200, "application/manifest+json", manifest, keepAlive);
            return;
        }
        if (!path.startsWith(QLatin1String("/api/"))) {
            respond(socket, 404, kJson, errorJson(QStringLiteral("not-found")), keepAlive);
            return;
        }
        QByteArray refusal;
        QString role;
        if (!checkPin(peer, request, &refusal, &role)) {
            respond(socket, refusal.contains("locked") ? 429 : 401, kJson, refusal, keepAlive);
            return;
        }
        bool unknownRole = false;
        const std::optional<RemoteStation> station = stationOf(peer, request, role, &unknownRole);
        if (unknownRole) {
            respond(socket, 403, kJson, errorJson(QStringLiteral("unknown-role")), keepAlive);
            return;
        }
        if (get && path == QLatin1String("/api/state")) {
            if (!tryState(socket, station, keepAlive, false))
                park(socket, [this, socket, station, keepAlive](bool accept) {
                    return tryState(socket, station, keepAlive, accept);
                });
            return;
        }
        if (get && path == QLatin1String("/api/newsroom")) {
            const QString name = station ? station->name : QString();
            handOver(socket, [name, keepAlive](RemoteServer *server, quint64 generation, quint64 id) {
                server->runNewsroom(generation, id, name, keepAlive);
            });
            return;
        }
        if (get && path.startsWith(QLatin1String("/api/picture/"))) {
            const QString name = path.section(QLatin1Char('/'), 3);
            const Outcome outcome = tryPicture(socket, name, keepAlive);
            if (outcome == Outcome::Waiting)
                park(socket, [this, socket, name, keepAlive](bool) {
                    return tryPicture(socket, name, keepAlive) != Outcome::Waiting;
                });
            else if (outcome == Outcome::ForTheGui)
                handOver(socket, [name, keepAlive](RemoteServer *server, quint64 generation, quint64 id) {
                    server->runPicture(generation, id, name, keepAlive);
                });
            return;
        }
        if (request.method == "POST" && path == QLatin1String("/api/action")) {
            routeAction(socket, station, role, peer, request, keepAlive);
            return;
        }
        respond(socket, 404, kJson, errorJson(QStringLiteral("not-found")), keepAlive);
    }

    void routeAction(QTcpSocket *socket, const std::optional<RemoteStation> &station, const QString &credential,
                     const QString &peer, const RemoteRequest &request, bool keepAlive)
    {
        QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QString action = body.value(QLatin1String("action")).toString();
        if (action.startsWith(QLatin1String("nr.")))
            body.insert(QStringLiteral("by"), station ? station->name : QString());
        if (action == QLatin1String("say")) {
            const QString text = body.value(QLatin1String("text")).toString().left(kSayLength).trimmed();
            if (!text.isEmpty()) {
                const QString name = station ? station->name : peer;
                const QString role = station ? station->role : credential;
                RemoteServer *server = m_server;
                toGui([server, name, role, text] { emit server->stationSaid(name, role, text); });
            }
            respondJson(socket, 200, QJsonObject{{QStringLiteral("ok"), true}}, keepAlive);
            return;
        }
        // A lock holds the whole device, whatever name it gives; the role is
        // the station's, which its credential gave.
        const bool locked = (station && station->locked) || deviceLocked(peer);
        if (locked) {
            respondJson(socket, 403, QJsonObject{{QStringLiteral("error"), QStringLiteral("station-locked")}},
                        keepAlive);
            return;
        }
        if (!remoteRoleAllows(station ? station->role : credential, action, body)) {
            respondJson(socket, 403, QJsonObject{{QStringLiteral("error"), QStringLiteral("not-your-part")}},
                        keepAlive);
            return;
        }
        if (station && action != QLatin1String("tbar") && action != QLatin1String("fader")) {
            {
                QMutexLocker lock(&m_shared->mutex);
                const auto it = m_shared->stations.find(station->id);
                if (it != m_shared->stations.end())
                    it->lastAction =
                        action == QLatin1String("key") ? body.value(QLatin1String("id")).toString() : action;
            }
            RemoteServer *server = m_server;
            toGui([server] { emit server->stationsChanged(); });
        }
        handOver(socket, [action, body, keepAlive](RemoteServer *server, quint64 generation, quint64 id) {
            server->runAction(generation, id, action, body, keepAlive);
        });
    }

    // The role is the credential's: the director's PIN or a station's.
    bool checkPin(const QString &peer, const RemoteRequest &request, QByteArray *refusal, QString *role)
    {
        const QString given = QString::fromUtf8(request.headers.value(QByteArrayLiteral("x-jorv-pin")));
        const QString guesser = remoteGuesserOf(peer);
        QMutexLocker lock(&m_shared->mutex);
        const qint64 at = m_shared->now();
        const bool proven = m_shared->proven.contains(peer);
        // While guessing is seen, a PIN from an address that has not shown it
        // is not even compared, so spreading guesses finds nothing; devices
        // that had shown it are heard.
        if (m_shared->lockouts.value(peer, at) > at || (!proven && m_shared->lockouts.value(guesser, at) > at)
            || (!proven && guessLockHolds(at))) {
            *refusal = errorJson(QStringLiteral("locked"));
            // Guesses kept up through the guessing lock keep it; a lone
            // address's own lockout is its own.
            if (!given.isEmpty() && !proven && m_shared->guessLockUntil > at)
                noteWrongPin(at);
            return false;
        }
        QString found;
        if (!m_shared->pin.isEmpty() && samePin(given, m_shared->pin))
            found = QStringLiteral("director");
        for (const RemoteStationPin &station : std::as_const(m_shared->stationPins))
            if (!station.pin.isEmpty() && samePin(given, station.pin) && found.isEmpty())
                found = station.role;
        if (!found.isEmpty()) {
            *role = found;
            m_shared->failures.remove(peer);
            m_shared->proven.insert(peer, at);
            const bool known = m_shared->devices.contains(peer);
            m_shared->devices.insert(peer, at);
            if (!known) {
                // The count as it is when the GUI thread hears of it, so a
                // stop meanwhile is never followed by an older count.
                RemoteServer *server = m_server;
                toGui([server] { emit server->devicesChanged(server->deviceCount()); });
            }
            return true;
        }
        *refusal = errorJson(QStringLiteral("pin"));
        // A page open before its PIN was entered is no guess.
        if (given.isEmpty())
            return false;
        for (const QString &who : {peer, guesser}) {
            if (++m_shared->failures[who] >= kFailuresBeforeLockout) {
                m_shared->failures.remove(who);
                m_shared->lockouts.insert(who, at + kLockoutMs);
            }
            if (guesser == peer)
                break;
        }
        noteWrongPin(at);
        guessLockHolds(at);
        return false;
    }

    // With the mutex held: one more wrong PIN of any address, compared or not.
    void noteWrongPin(qint64 at)
    {
        QList<qint64> &wrong = m_shared->wrongPins;
        wrong.removeIf([at](qint64 when) { return at - when >= kWrongPinWindowMs; });
        wrong.append(at);
        if (wrong.size() > kWrongPinsPerMinute)
            wrong.removeFirst();
    }

    // With the mutex held: whether the guessing lock holds now, starting it
    // when a minute's wrong PINs reach the budget. A lock that starts again
    // right after the last one ended is twice as long.
    bool guessLockHolds(qint64 at)
    {
        if (m_shared->guessLockUntil > at)
            return true;
        QList<qint64> &wrong = m_shared->wrongPins;
        wrong.removeIf([at](qint64 when) { return at - when >= kWrongPinWindowMs; });
        if (wrong.size() < kWrongPinsPerMinute)
            return false;
        const bool again = m_shared->guessLockUntil >= 0 && at - m_shared->guessLockUntil < kWrongPinWindowMs;
        m_shared->guessLockMs = again ? std::min(2 * m_shared->guessLockMs, kMaxGuessLockMs) : kGuessLockMs;
        wrong.clear();
        m_shared->guessLockUntil = at + m_shared->guessLockMs;
        ++m_shared->guessingSeen;
        RemoteServer *server = m_server;
        toGui([server] { emit server->pinGuessingSeen(); });
        return true;
    }

    // With the mutex held: the address's own quietest station goes when it
    // has its share, else the quietest of all when the table is full.
    void makeRoomForStation(const QString &peer)
    {
        QHash<QString, RemoteStation> &stations = m_shared->stations;
        const auto quietest = [&stations](const QString &address) {
            auto found = stations.end();
            // A locked station goes last: its lock must not be pushed out by new names.
            for (auto it = stations.begin(); it != stations.end(); ++it)
                if ((address.isEmpty() || it->address == address)
                    && (found == stations.end()
                        || std::pair(it->locked, it->lastSeen) < std::pair(found->locked, found->lastSeen)))
                    found = it;
            return found;
        };
        const auto own = std::count_if(stations.cbegin(), stations.cend(),
                                       [&peer](const RemoteStation &s) { return s.address == peer; });
        const auto gone = own >= kStationsPerAddress ? quietest(peer)
            : stations.size() >= kMaxStations        ? quietest(QString())
                                                     : stations.end();
        if (gone != stations.end())
            stations.erase(gone);
    }

    // While one of the device's stations is locked, so is every request of the device.
    bool deviceLocked(const QString &peer) const
    {
        QMutexLocker lock(&m_shared->mutex);
        return std::any_of(m_shared->stations.cbegin(), m_shared->stations.cend(),
                           [&peer](const RemoteStation &s) { return s.address == peer && s.locked; });
    }

    // A copy of the station the request names, updated; none when unnamed.
    // Its role is the credential's; the director's credential may take a
    // narrower role word for a station's page. A role word that is none of
    // the roles is refused (unknownRole), never taken for the director.
    std::optional<RemoteStation> stationOf(const QString &peer, const RemoteRequest &request, const QString &credential,
                                           bool *unknownRole)
    {
        const QByteArray header = request.headers.value(QByteArrayLiteral("x-jorv-station"));
        if (header.isEmpty())
            return std::nullopt;
        const QString text = QString::fromLatin1(header);
        const QString name = QUrl::fromPercentEncoding(text.section(QLatin1Char('|'), 0, 0).toLatin1())
                                 .trimmed()
                                 .left(kStationNameLength);
        const QString asked = text.section(QLatin1Char('|'), 1, 1).trimmed();
        if (!asked.isEmpty() && !roleWords().contains(asked)) {
            *unknownRole = true;
            return std::nullopt;
        }
        const QString role = credential == QLatin1String("director") && !asked.isEmpty() ? asked : credential;
        const QString id = peer + QLatin1Char('/') + name;
        QMutexLocker lock(&m_shared->mutex);
        const qint64 at = m_shared->now();
        auto it = m_shared->stations.find(id);
        const bool notify = it == m_shared->stations.end() || it->role != role || at - it->lastSeen > kStationNotifyMs;
        if (it == m_shared->stations.end()) {
            // A name a locked device makes up is locked too, or a lock would end with a new name.
            const bool deviceLocked =
                std::any_of(m_shared->stations.cbegin(), m_shared->stations.cend(),
                            [&peer](const RemoteStation &s) { return s.address == peer && s.locked; });
            makeRoomForStation(peer);
            it = m_shared->stations.insert(id, RemoteStation());
            it->locked = deviceLocked;
        }
        it->id = id;
        it->name = name.isEmpty() ? peer : name;
        it->role = role;
        it->address = peer;
        it->lastSeen = at;
        if (notify) {
            RemoteServer *server = m_server;
            toGui([server] { emit server->stationsChanged(); });
        }
        return *it;
    }

    RemoteServer *m_server;
    std::shared_ptr<RemoteShared> m_shared;
    quint64 m_generation;
    GuardedTcpServer *m_listener = nullptr;
    QHash<QTcpSocket *, Connection> m_connections;
    QHash<quint64, QTcpSocket *> m_byId;
    quint64 m_nextId = 0;
    quint64 m_seenPublished = 0; // publishes counted when an answer last began to wait
    // The encoded state, split where the station object goes in key order.
    quint64 m_encodedSerial = 0;
    QByteArray m_before;
    QByteArray m_after;
    QByteArray m_whole;        // without a station
    bool m_hasStation = false; // the provider's own "station": no splicing
    QJsonObject m_object;
};

RemoteServer::RemoteServer(QObject *parent)
    : QObject(parent),
      m_shared(std::make_shared<RemoteShared>()),
      m_sweepTimer(new QTimer(this)),
      m_publishTimer(new QTimer(this))
{
    m_shared->real.start();
    m_sweepTimer->setInterval(kSweepMs);
    connect(m_sweepTimer, &QTimer::timeout, this, &RemoteServer::sweep);
    // Twice per tick, so what an answer finds is younger than a tick.
    m_publishTimer->setTimerType(Qt::PreciseTimer);
    m_publishTimer->setInterval(int(kStateTickMs / 2));
    connect(m_publishTimer, &QTimer::timeout, this, &RemoteServer::publishTick);
}

RemoteServer::~RemoteServer()
{
    stop();
}

void RemoteServer::setClock(std::shared_ptr<const StudioClock> clock)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->clock = clock ? std::move(clock) : StudioClock::system();
}

qint64 RemoteServer::now() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->now();
}

int RemoteServer::deviceCount() const
{
    QMutexLocker lock(&m_shared->mutex);
    return int(m_shared->devices.size());
}

QString RemoteServer::pin() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->pin;
}

void RemoteServer::setStationPins(const QList<RemoteStationPin> &pins)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->stationPins.clear();
    // A station's role is one of the roles: another would be refused anyway.
    for (const RemoteStationPin &p : pins)
        if (roleWords().contains(p.role) && !p.pin.isEmpty())
            m_shared->stationPins.append(p);
    m_shared->proven.clear();
}

QList<RemoteStationPin> RemoteServer::stationPins() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->stationPins;
}

void RemoteServer::setPin(const QString &pin)
{
    QMutexLocker lock(&m_shared->mutex);
    // Only the new PIN proves an address.
    if (pin != m_shared->pin)
        m_shared->proven.clear();
    m_shared->pin = pin;
}

bool RemoteServer::guessingLocked() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->guessLockUntil > m_shared->now();
}

int RemoteServer::guessingSeen() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->guessingSeen;
}

void RemoteServer::invalidateState()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->stateStale = true;
    for (RemoteShared::Picture &picture : m_shared->pictures)
        picture.stale = true;
}

bool RemoteServer::listen(int port, QString *why)
{
    stop();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("remote server"));
    m_worker = new RemoteWorker(this, m_shared, ++m_generation);
    m_worker->moveToThread(m_thread);
    m_thread->start();
    bool ok = false;
    int bound = 0;
    RemoteWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, port, &ok, &bound] { ok = worker->listen(port, &bound); }, Qt::BlockingQueuedConnection);
    if (!ok) {
        if (why)
            *why = tr("Port %1 is in use by another program. Choose another port.").arg(port);
        stop();
        return false;
    }
    m_port = bound;
    m_sweepTimer->start();
    return true;
}

void RemoteServer::stop()
{
    m_sweepTimer->stop();
    m_publishTimer->stop();
    if (m_worker) {
        RemoteWorker *worker = m_worker;
        QMetaObject::invokeMethod(
            worker, [worker] { worker->shutdown(); }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_worker;
        delete m_thread;
        m_worker = nullptr;
        m_thread = nullptr;
    }
    bool had = false;
    {
        QMutexLocker lock(&m_shared->mutex);
        had = !m_shared->devices.isEmpty();
        m_shared->devices.clear();
        m_shared->publishPosted = false;
    }
    if (had)
        emit devicesChanged(0);
}

bool RemoteServer::isListening() const
{
    return m_worker != nullptr;
}

QStringList RemoteServer::addresses() const
{
    QStringList list;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLinkLocal() || !isLocalNetworkAddress(ip))
                continue;
            const QString url = QStringLiteral("http://%1:%2").arg(ip.toString()).arg(m_port);
            if (!list.contains(url))
                list.append(url);
        }
    }
    return list;
}

void RemoteServer::publish()
{
    qint64 at = 0;
    bool wantState = false;
    QStringList names;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->publishPosted = false;
        at = m_shared->now();
        const qint64 real = m_shared->real.elapsed();
        const qint64 made = m_shared->stateMadeAt;
        wantState = m_shared->stateAskedAt >= 0 && real - m_shared->stateAskedAt < kAskedWithinMs
            && (made < 0 || m_shared->stateStale || at != made);
        for (auto it = m_shared->pictures.begin(); it != m_shared->pictures.end();) {
            if (real - it->askedAt >= kAskedWithinMs) {
                it = m_shared->pictures.erase(it);
                continue;
            }
            if (it->madeAt < 0 || it->stale || at != it->madeAt)
                names << it.key();
            ++it;
        }
    }
    QJsonObject state;
    if (wantState && stateProvider)
        state = stateProvider();
    QList<QByteArray> jpegs;
    for (const QString &name : std::as_const(names))
        jpegs << (pictureProvider ? pictureProvider(name) : QByteArray());
    const QString language = languageProvider ? languageProvider() : QString();
    {
        QMutexLocker lock(&m_shared->mutex);
        if (wantState) {
            m_shared->state = state;
            m_shared->stateMadeAt = at;
            m_shared->stateStale = false;
            ++m_shared->stateSerial;
        }
        for (qsizetype i = 0; i < names.size(); ++i) {
            const auto it = m_shared->pictures.find(names.at(i));
            if (it == m_shared->pictures.end())
                continue;
            it->jpeg = jpegs.at(i);
            it->madeAt = at;
            it->stale = false;
        }
        m_shared->language = language;
        m_shared->hasLanguage = true;
        ++m_shared->published;
    }
    if (m_worker) {
        RemoteWorker *worker = m_worker;
        QMetaObject::invokeMethod(
            worker, [worker] { worker->published(); }, Qt::QueuedConnection);
        if (!m_publishTimer->isActive())
            m_publishTimer->start();
    }
}

void RemoteServer::publishTick()
{
    bool idle = false;
    {
        QMutexLocker lock(&m_shared->mutex);
        idle = m_shared->askedAt < 0 || m_shared->real.elapsed() - m_shared->askedAt >= kAskedWithinMs;
    }
    if (idle)
        m_publishTimer->stop();
    else
        publish();
}

void RemoteServer::answer(quint64 generation, quint64 connection, int status, const QByteArray &contentType,
                          const QByteArray &body, bool keepAlive)
{
    if (generation != m_generation || !m_worker)
        return; // stopped meanwhile: that connection is gone
    RemoteWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, connection, status, contentType, body, keepAlive] {
            worker->answer(connection, status, contentType, body, keepAlive);
        },
        Qt::QueuedConnection);
}

void RemoteServer::runAction(quint64 generation, quint64 connection, const QString &action, const QJsonObject &body,
                             bool keepAlive)
{
    if (generation != m_generation || !m_worker)
        return;
    const QString error = actionHandler ? actionHandler(action, body) : QStringLiteral("unavailable");
    invalidateState(); // the page polls again at once and must see what it did
    if (error.isEmpty())
        answer(generation, connection, 200, kJson, compact(QJsonObject{{QStringLiteral("ok"), true}}), keepAlive);
    else
        answer(generation, connection, 400, kJson, errorJson(error), keepAlive);
}

void RemoteServer::runNewsroom(quint64 generation, quint64 connection, const QString &station, bool keepAlive)
{
    if (generation != m_generation || !m_worker)
        return;
    const QJsonObject state = newsroomProvider ? newsroomProvider(station) : QJsonObject();
    answer(generation, connection, 200, kJson, compact(state), keepAlive);
}

void RemoteServer::runPicture(quint64 generation, quint64 connection, const QString &name, bool keepAlive)
{
    if (generation != m_generation || !m_worker)
        return;
    const QByteArray jpeg = pictureProvider ? pictureProvider(name) : QByteArray();
    if (jpeg.isEmpty())
        answer(generation, connection, 404, kJson, errorJson(QStringLiteral("no-picture")), keepAlive);
    else
        answer(generation, connection, 200, "image/jpeg", jpeg, keepAlive);
}

QList<RemoteStation> RemoteServer::stations() const
{
    QList<RemoteStation> list;
    {
        QMutexLocker lock(&m_shared->mutex);
        list = m_shared->stations.values();
    }
    std::sort(list.begin(), list.end(), [](const RemoteStation &a, const RemoteStation &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return list;
}

void RemoteServer::setStationLocked(const QString &id, bool locked)
{
    {
        QMutexLocker lock(&m_shared->mutex);
        const auto it = m_shared->stations.find(id);
        if (it == m_shared->stations.end())
            return;
        // The lock is the device's: every name it has given is locked or freed
        // at once, so one lift frees it and names made up meanwhile go as any.
        const QString address = it->address;
        for (RemoteStation &station : m_shared->stations)
            if (station.address == address)
                station.locked = locked;
    }
    emit stationsChanged();
}

void RemoteServer::sendMessage(const QString &id, const QString &text)
{
    QMutexLocker lock(&m_shared->mutex);
    const int number = int(++m_shared->messageCounter);
    for (RemoteStation &station : m_shared->stations)
        if (id.isEmpty() || station.id == id) {
            station.message = text;
            station.messageId = number;
        }
}

void RemoteServer::sweep()
{
    qint64 at = 0;
    int forgotten = 0;
    bool devicesMoved = false;
    int devices = 0;
    {
        QMutexLocker lock(&m_shared->mutex);
        at = m_shared->now();
        // A lock ends by the director's hand, not by the device keeping quiet under another name.
        forgotten = int(m_shared->stations.removeIf([at](const auto &station) {
            return !station.value().locked && at - station.value().lastSeen > kStationForgetMs;
        }));
        const qsizetype devicesBefore = m_shared->devices.size();
        m_shared->devices.removeIf([at](const auto &device) { return at - device.value() > kDeviceForgetMs; });
        m_shared->lockouts.removeIf([at](const auto &lockout) { return lockout.value() <= at; });
        m_shared->proven.removeIf([at](const auto &proof) { return at - proof.value() > kProvenForgetMs; });
        m_shared->wrongPins.removeIf([at](qint64 when) { return at - when >= kWrongPinWindowMs; });
        devices = int(m_shared->devices.size());
        devicesMoved = devices != devicesBefore;
    }
    for (int i = 0; i < forgotten; ++i)
        emit stationsChanged();
    if (m_worker) {
        RemoteWorker *worker = m_worker;
        QMetaObject::invokeMethod(
            worker, [worker] { worker->closeStalled(); }, Qt::QueuedConnection);
    }
    if (devicesMoved)
        emit devicesChanged(devices);
}
