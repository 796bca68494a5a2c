#include "studio/control/nmosnode.h"

#include "common/boundedread.h"
#include "common/guardedtcpserver.h"
#include "common/httpanswers.h"
#include "common/httprequesthead.h"
#include "common/refusalclose.h"
#include "studio/control/networkaddress.h"
#include "studio/model/studioclock.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cmath>

namespace {

// What the node's HTTP side serves; other methods are refused before the router.
const QList<QByteArray> kServedMethods{"GET", "HEAD", "OPTIONS", "PATCH", "POST"};
constexpr int kHeartbeatMs = 5000;
constexpr int kRegistryTimeoutMs = 4000;
constexpr qsizetype kMaxRequestBytes = 262144;
// Controllers ask one request per connection; a peer may not hold the open files.
constexpr int kConnectionsPerPeer = 16;
constexpr int kConnections = 48;
constexpr qint64 kRequestMs = 10000;
constexpr qint64 kMaxTimerMs = 86400000; // timers are armed a day at a time
constexpr qint64 kTaiOffsetNs = 37LL * 1000000000LL;
// Far beyond any schedule, and small enough that now plus it stays a 64-bit
// count of nanoseconds.
constexpr qint64 kMaxRequestedSeconds = 4'000'000'000LL;
constexpr qint64 kNsPerMs = 1000000;
constexpr qint64 kNsPerS = 1000000000;

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

QJsonArray strings(const QStringList &list)
{
    QJsonArray a;
    for (const QString &s : list)
        a.append(s);
    return a;
}

bool reading(const QByteArray &method)
{
    return method == "GET" || method == "HEAD";
}

qint64 leadingInt(const QString &text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? v : 0;
}

// Whether a value is text of that form, or null where null is allowed.
bool textOrNull(const QJsonValue &v, bool nullAllowed, const QRegularExpression *form = nullptr)
{
    if (v.isNull())
        return nullAllowed;
    return v.isString() && (!form || form->match(v.toString()).hasMatch());
}

bool portOrAuto(const QJsonValue &v)
{
    if (v.isString())
        return v.toString() == QLatin1String("auto");
    const double port = v.toDouble(-1);
    return v.isDouble() && port >= 0 && port <= 65535 && port == std::floor(port);
}

// One RTP leg of a patch: the members the connection API knows, each of its type.
bool legFits(const QJsonObject &leg, QString *why)
{
    for (auto it = leg.begin(); it != leg.end(); ++it) {
        const QString &k = it.key();
        const QJsonValue &v = it.value();
        bool fits = false;
        if (k == QLatin1String("source_ip") || k == QLatin1String("multicast_ip"))
            fits = textOrNull(v, true);
        else if (k == QLatin1String("interface_ip") || k == QLatin1String("fec_destination_ip")
                 || k == QLatin1String("rtcp_destination_ip") || k == QLatin1String("fec_mode"))
            fits = v.isString();
        else if (k == QLatin1String("destination_port") || k == QLatin1String("rtcp_destination_port")
                 || k == QLatin1String("fec1D_destination_port") || k == QLatin1String("fec2D_destination_port"))
            fits = portOrAuto(v);
        else if (k == QLatin1String("rtp_enabled") || k == QLatin1String("fec_enabled")
                 || k == QLatin1String("rtcp_enabled"))
            fits = v.isBool();
        if (!fits) {
            *why = QStringLiteral("\"transport_params\" member \"%1\" is not allowed or not of its type").arg(k);
            return false;
        }
    }
    return true;
}

// A PATCH of a receiver's staged parameters as the connection API's schema
// has it, so that nothing a controller could not mean is staged or made active.
bool stagePatchFits(const QJsonObject &patch, QString *why)
{
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")));
    static const QRegularExpression moment(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+:[0-9]+")));
    static const QStringList modes{QStringLiteral("activate_immediate"), QStringLiteral("activate_scheduled_relative"),
                                   QStringLiteral("activate_scheduled_absolute")};
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const QString &k = it.key();
        const QJsonValue &v = it.value();
        if (k == QLatin1String("sender_id")) {
            if (!textOrNull(v, true, &uuid)) {
                *why = QStringLiteral("\"sender_id\" is neither a UUID nor null");
                return false;
            }
        } else if (k == QLatin1String("master_enable")) {
            if (!v.isBool()) {
                *why = QStringLiteral("\"master_enable\" is not true or false");
                return false;
            }
        } else if (k == QLatin1String("activation")) {
            const QJsonObject a = v.toObject();
            const QJsonValue mode = a.value(QStringLiteral("mode"));
            const bool modeFits = mode.isUndefined() || mode.isNull() || (mode.isString() && modes.contains(mode.toString()));
            const QJsonValue requested = a.value(QStringLiteral("requested_time"));
            const bool timeFits = requested.isUndefined() || textOrNull(requested, true, &moment);
            const QStringList keys = a.keys();
            const bool onlyKnown = std::all_of(keys.cbegin(), keys.cend(), [](const QString &key) {
                return key == QLatin1String("mode") || key == QLatin1String("requested_time");
            });
            if (!v.isObject() || !modeFits || !timeFits || !onlyKnown) {
                *why = QStringLiteral("\"activation\" is not an object of a known mode and a requested time");
                return false;
            }
        } else if (k == QLatin1String("transport_file")) {
            const QJsonObject f = v.toObject();
            const QJsonValue data = f.value(QStringLiteral("data"));
            const QJsonValue type = f.value(QStringLiteral("type"));
            // Both texts, or both null.
            const bool fits = v.isObject() && f.size() == 2
                && ((data.isString() && type.isString()) || (data.isNull() && type.isNull()));
            if (!fits) {
                *why = QStringLiteral("\"transport_file\" is not {\"data\": text, \"type\": text} or both null");
                return false;
            }
        } else if (k == QLatin1String("transport_params")) {
            const QJsonArray legs = v.toArray();
            if (!v.isArray() || legs.size() > 2) {
                *why = QStringLiteral("\"transport_params\" is not a list of one or two legs");
                return false;
            }
            for (const QJsonValue &leg : legs) {
                if (!leg.isObject()) {
                    *why = QStringLiteral("\"transport_params\" holds something other than objects");
                    return false;
                }
                if (!legFits(leg.toObject(), why))
                    return false;
            }
        } else {
            *why = QStringLiteral("\"%1\" is not a member of a receiver's parameters").arg(k);
            return false;
        }
    }
    return true;
}
} // namespace

NmosInterfaceChoice chooseNmosInterface(const QList<NmosInterfaceInfo> &interfaces)
{
    static const QStringList virtualWords = {QStringLiteral("vethernet"), QStringLiteral("virtual"),
                                             QStringLiteral("vmware"),    QStringLiteral("hyper-v"),
                                             QStringLiteral("wsl"),       QStringLiteral("vpn"),
                                             QStringLiteral("tap"),       QStringLiteral("tunnel"),
                                             QStringLiteral("bluetooth")};
    NmosInterfaceChoice choice;
    int best = -1;
    for (const NmosInterfaceInfo &i : interfaces) {
        if (!i.up || !i.running || i.loopback)
            continue;
        const QString lower = i.humanReadable.toLower();
        const bool isVirtual =
            std::any_of(virtualWords.begin(), virtualWords.end(), [&](const QString &w) { return lower.contains(w); })
            || i.hardwareAddress.startsWith(QLatin1String("00:15:5D"), Qt::CaseInsensitive);
        const int score = (isVirtual ? 0 : 4) + (i.ethernet ? 2 : i.wifi ? 1 : 0);
        for (const QString &address : i.ipv4) {
            const QHostAddress a(address);
            if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLinkLocal())
                continue;
            if (score > best) {
                choice.name = i.name;
                choice.mac = i.hardwareAddress.toLower().replace(QLatin1Char(':'), QLatin1Char('-'));
                choice.address = a.toString();
                best = score;
            }
        }
    }
    return choice;
}

QList<NmosInterfaceInfo> systemNmosInterfaces()
{
    QList<NmosInterfaceInfo> list;
    for (const QNetworkInterface &n : QNetworkInterface::allInterfaces()) {
        NmosInterfaceInfo i;
        i.name = n.name();
        i.humanReadable = n.humanReadableName();
        i.hardwareAddress = n.hardwareAddress();
        i.up = n.flags().testFlag(QNetworkInterface::IsUp);
        i.running = n.flags().testFlag(QNetworkInterface::IsRunning);
        i.loopback = n.flags().testFlag(QNetworkInterface::IsLoopBack);
        i.ethernet = n.type() == QNetworkInterface::Ethernet;
        i.wifi = n.type() == QNetworkInterface::Wifi;
        for (const QNetworkAddressEntry &e : n.addressEntries()) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                i.ipv4.append(e.ip().toString());
        }
        list.append(i);
    }
    return list;
}

NmosNode::NmosNode(QObject *parent)
    : QObject(parent),
      m_clock(StudioClock::system())
{
    m_heartbeatTimer.setInterval(kHeartbeatMs);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &NmosNode::heartbeat);
}

NmosNode::~NmosNode()
{
    stop();
}

void NmosNode::setClock(std::shared_ptr<const StudioClock> clock)
{
    m_clock = clock ? std::move(clock) : StudioClock::system();
}

qint64 NmosNode::nowNanos() const
{
    return m_clock->localNow().toMSecsSinceEpoch() * kNsPerMs;
}

QString NmosNode::timeString(qint64 nanoseconds)
{
    return QStringLiteral("%1:%2").arg(nanoseconds / kNsPerS).arg(nanoseconds % kNsPerS);
}

QByteArray NmosNode::toCompactJson(const QJsonValue &value)
{
    // QJsonObject keeps its members sorted by key, so the compact form is already ordered.
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QJsonObject NmosNode::emptyActivation()
{
    return QJsonObject{{QStringLiteral("mode"), QJsonValue::Null},
                       {QStringLiteral("requested_time"), QJsonValue::Null},
                       {QStringLiteral("activation_time"), QJsonValue::Null}};
}

QJsonObject NmosNode::initialConnection()
{
    const QJsonObject leg{{QStringLiteral("source_ip"), QJsonValue::Null},
                          {QStringLiteral("multicast_ip"), QJsonValue::Null},
                          {QStringLiteral("interface_ip"), QStringLiteral("auto")},
                          {QStringLiteral("destination_port"), QStringLiteral("auto")},
                          {QStringLiteral("rtp_enabled"), true}};
    return QJsonObject{{QStringLiteral("sender_id"), QJsonValue::Null},
                       {QStringLiteral("master_enable"), false},
                       {QStringLiteral("activation"), emptyActivation()},
                       {QStringLiteral("transport_file"),
                        QJsonObject{{QStringLiteral("data"), QJsonValue::Null},
                                    {QStringLiteral("type"), QJsonValue::Null}}},
                       {QStringLiteral("transport_params"), QJsonArray{leg}}};
}

QUuid NmosNode::receiverId(int n) const
{
    return n >= 1 && n <= kReceiverCount ? m_receivers[n - 1].id : QUuid();
}

QString NmosNode::sdpPath(int n) const
{
    return QDir(m_folder).filePath(QStringLiteral("receiver-%1.sdp").arg(n));
}

bool NmosNode::start(int port, const QString &label, const QUuid &nodeId, const QString &folder, QString *error)
{
    stop();
    QDir().mkpath(folder);
    m_folder = folder;
    m_label = label;
    m_nodeId = nodeId;
    m_deviceId = QUuid::createUuidV5(nodeId, QByteArrayLiteral("device"));
    m_version = nowNanos();
    for (int i = 0; i < kReceiverCount; ++i) {
        Receiver &r = m_receivers[i];
        r.id = QUuid::createUuidV5(nodeId, QStringLiteral("receiver-%1").arg(i + 1).toUtf8());
        r.audio = i + 1 >= 5;
        r.version = m_version;
        r.staged = initialConnection();
        r.active = initialConnection();
        restoreReceiver(i);
    }
    auto *server = new GuardedTcpServer(ConnectionLimits::proving(kConnectionsPerPeer, kConnections, kRequestMs,
                                                                  QStringLiteral("NMOS"), kRequestMs),
                                        this);
    server->setClock([this] { return m_clock->steadyMillis(); });
    server->setPeerFilter(isPrivateNetworkAddress);
    if (!server->listen(QHostAddress::Any, quint16(port))) {
        if (error)
            *error = server->errorString();
        delete server;
        return false;
    }
    m_server = server;
    m_port = server->serverPort();
    connect(server, &QTcpServer::newConnection, this, &NmosNode::acceptConnections);
    m_network = new BoundedNetworkAccess(this);
    m_registered = false;
    if (!m_registry.isEmpty()) {
        registerAll();
        m_heartbeatTimer.start();
    }
    return true;
}

void NmosNode::stop()
{
    m_heartbeatTimer.stop();
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    if (m_network) {
        m_network->deleteLater();
        m_network = nullptr;
    }
    m_registered = false;
    m_status.clear();
}

NmosInterfaceChoice NmosNode::currentInterface() const
{
    return chooseNmosInterface(systemNmosInterfaces());
}

QString NmosNode::href() const
{
    return QStringLiteral("http://%1:%2/").arg(currentInterface().address).arg(m_port);
}

void NmosNode::acceptConnections()
{
    while (m_server && m_server->hasPendingConnections()) {
        // Peers off the private network and above the caps never get here.
        QTcpSocket *socket = m_server->nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serveHttp(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void NmosNode::serveHttp(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    qsizetype headLength = 0;
    qsizetype bodyAt = 0;
    const bool whole = findHttpHeadEnd(buffer, &headLength, &bodyAt);
    // A head it refuses is answered however much of the body came with it.
    const bool tooLarge = httpHeadOverLimit(buffer, kMaxRequestBytes);
    if (!whole && !tooLarge)
        return;
    const HttpRequestHead request =
        tooLarge ? HttpRequestHead() : readHttpRequestHead(buffer.left(headLength), kMaxRequestBytes);
    const int refusal = tooLarge ? kHeadTooLarge : httpRefusalOf(request, kServedMethods, httpArrivalOf(socket));
    if (refusal == 0 && buffer.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    const qsizetype length = request.bodyLength;
    if (refusal == 0 && buffer.size() < bodyAt + length)
        return;
    const QByteArray method = request.method;
    QByteArray target = request.target;
    // The query is cut before decoding, so an encoded "?" stays part of the path.
    const qsizetype query = target.indexOf('?');
    if (query >= 0)
        target.truncate(query);
    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(target));
    const QByteArray body = buffer.mid(bodyAt, length);
    m_buffers.remove(socket);
    // Only a request it could read proves the connection; one that then
    // finds no place is closed unanswered.
    if (m_server && refusal == 0) {
        if (!m_server->prove(socket))
            return;
        m_server->requestDone(socket);
    }

    int status = refusal != 0 ? refusal : 200;
    QByteArray answer;
    if (refusal != 0) {
        // Nothing of a request it cannot delimit is acted on; the connection closes after the answer.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        // A method it never serves is told in the Node API's own words.
        answer = toCompactJson(errorBody(status, status == 405 ? QStringLiteral("Method not allowed")
                                                               : QString::fromLatin1(httpReasonPhrase(status)))
                                   .body);
    } else if (method != "OPTIONS") {
        answer = handleRequest(method, path, body, &status);
    }
    const bool head = method == "HEAD";
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + httpReasonPhrase(status) + "\r\n";
    out += httpRefusalFields(status, kServedMethods);
    out += "Content-Type: application/json\r\n";
    out += "Content-Length: " + QByteArray::number(head ? 0 : answer.size()) + "\r\n";
    out += "Access-Control-Allow-Origin: *\r\n";
    out += "Access-Control-Allow-Methods: GET, PUT, POST, PATCH, HEAD, OPTIONS, DELETE\r\n";
    out += "Access-Control-Allow-Headers: Content-Type, Accept\r\n";
    out += "Access-Control-Max-Age: 3600\r\n";
    out += httpFramingFields();
    out += "Connection: close\r\n\r\n";
    if (!head)
        out += answer;
    socket->write(out);
    if (refusal != 0)
        closeAfterRefusal(socket);
    else
        socket->disconnectFromHost();
}

QByteArray NmosNode::handleRequest(const QByteArray &method, const QString &path, const QByteArray &body, int *status)
{
    const Answer a = route(method, path, body);
    if (status)
        *status = a.status;
    return toCompactJson(a.body);
}

NmosNode::Answer NmosNode::errorBody(int status, const QString &message)
{
    return {QJsonObject{{QStringLiteral("code"), status},
                        {QStringLiteral("error"), message},
                        {QStringLiteral("debug"), QJsonValue::Null}},
            status};
}

NmosNode::Answer NmosNode::route(const QByteArray &method, const QString &path, const QByteArray &body)
{
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return {QJsonArray{QStringLiteral("x-nmos/")}};
    if (segments[0] != QLatin1String("x-nmos"))
        return errorBody(404, QStringLiteral("Not found"));
    if (segments.size() == 1)
        return {QJsonArray{QStringLiteral("node/"), QStringLiteral("connection/")}};
    if (segments[1] == QLatin1String("node"))
        return nodeApi(method, segments.mid(2));
    if (segments[1] == QLatin1String("connection"))
        return connectionApi(method, segments.mid(2), body);
    return errorBody(404, QStringLiteral("Not found"));
}

NmosNode::Answer NmosNode::nodeApi(const QByteArray &method, const QStringList &s)
{
    if (!reading(method))
        return errorBody(405, QStringLiteral("Method not allowed"));
    if (s.isEmpty())
        return {QJsonArray{QStringLiteral("v1.3/"), QStringLiteral("v1.2/")}};
    if (s[0] != QLatin1String("v1.3") && s[0] != QLatin1String("v1.2"))
        return errorBody(404, QStringLiteral("Not found"));
    if (s.size() == 1)
        return {QJsonArray{QStringLiteral("self/"), QStringLiteral("sources/"), QStringLiteral("flows/"),
                           QStringLiteral("devices/"), QStringLiteral("senders/"), QStringLiteral("receivers/")}};
    const QString &what = s[1];
    if (s.size() == 2) {
        if (what == QLatin1String("self"))
            return {nodeResource()};
        if (what == QLatin1String("devices"))
            return {QJsonArray{deviceResource()}};
        if (what == QLatin1String("receivers")) {
            QJsonArray all;
            for (int i = 0; i < kReceiverCount; ++i)
                all.append(receiverResource(i));
            return {all};
        }
        if (what == QLatin1String("sources") || what == QLatin1String("flows") || what == QLatin1String("senders"))
            return {QJsonArray{}};
    } else if (s.size() == 3) {
        if (what == QLatin1String("devices") && s[2] == idText(m_deviceId))
            return {deviceResource()};
        if (what == QLatin1String("receivers")) {
            const int index = receiverIndex(s[2]);
            if (index >= 0)
                return {receiverResource(index)};
        }
    }
    return errorBody(404, QStringLiteral("Not found"));
}

NmosNode::Answer NmosNode::connectionApi(const QByteArray &method, const QStringList &s, const QByteArray &body)
{
    const QJsonArray listing{QStringLiteral("senders/"), QStringLiteral("receivers/")};
    if (s.isEmpty())
        return {QJsonArray{QStringLiteral("v1.1/"), QStringLiteral("v1.0/")}};
    if (s[0] != QLatin1String("v1.1") && s[0] != QLatin1String("v1.0"))
        return errorBody(404, QStringLiteral("Not found"));
    if (s.size() == 1)
        return {QJsonArray{QStringLiteral("bulk/"), QStringLiteral("single/")}};
    if (s[1] == QLatin1String("bulk")) {
        if (s.size() == 2)
            return {listing};
        if (s.size() == 3 && method == "POST" && s[2] == QLatin1String("receivers")) {
            // Anything but a list is refused whole; a bad entry of a list is refused alone.
            const QJsonDocument doc = QJsonDocument::fromJson(body);
            if (!doc.isArray())
                return errorBody(400, QStringLiteral("The body is not a JSON array"));
            QJsonArray answers;
            for (const QJsonValue &e : doc.array()) {
                const QJsonValue idValue = e.toObject().value(QStringLiteral("id"));
                const QString id = idValue.toString();
                const int index = receiverIndex(id);
                int code = 404;
                if (!e.isObject() || !idValue.isString())
                    code = 400;
                else if (index >= 0)
                    code = patchStaged(index, e.toObject().value(QStringLiteral("params")).toObject()) ? 200 : 400;
                answers.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("code"), code}});
            }
            return {answers};
        }
        if (s.size() == 3 && method == "POST" && s[2] == QLatin1String("senders"))
            return errorBody(404, QStringLiteral("This studio has no senders"));
        return errorBody(405, QStringLiteral("Method not allowed"));
    }
    if (s[1] != QLatin1String("single"))
        return errorBody(404, QStringLiteral("Not found"));
    if (s.size() == 2)
        return {listing};
    if (s[2] == QLatin1String("senders")) {
        if (s.size() == 3)
            return {QJsonArray{}};
        return errorBody(404, QStringLiteral("Not found"));
    }
    if (s[2] != QLatin1String("receivers"))
        return errorBody(404, QStringLiteral("Not found"));
    if (s.size() == 3) {
        QJsonArray ids;
        for (const Receiver &r : m_receivers)
            ids.append(QString(idText(r.id) + QLatin1Char('/')));
        return {ids};
    }
    const int index = receiverIndex(s[3]);
    if (index < 0)
        return errorBody(404, QStringLiteral("No such receiver"));
    if (s.size() == 4)
        return {QJsonArray{QStringLiteral("constraints/"), QStringLiteral("staged/"), QStringLiteral("active/"),
                           QStringLiteral("transporttype/")}};
    const QString &sub = s[4];
    Receiver &r = m_receivers[index];
    if (sub == QLatin1String("staged")) {
        if (reading(method))
            return {r.staged};
        if (method != "PATCH")
            return errorBody(405, QStringLiteral("Method not allowed"));
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (!doc.isObject())
            return errorBody(400, QStringLiteral("The body is not a JSON object"));
        const QJsonObject patch = doc.object();
        const QString mode =
            patch.value(QStringLiteral("activation")).toObject().value(QStringLiteral("mode")).toString();
        QString why;
        if (!patchStaged(index, patch, &why))
            return errorBody(400, why);
        QJsonObject answer = r.staged;
        if (mode == QLatin1String("activate_immediate"))
            answer.insert(QStringLiteral("activation"), r.active.value(QStringLiteral("activation")));
        return {answer, mode.startsWith(QLatin1String("activate_scheduled")) ? 202 : 200};
    }
    if (!reading(method)
        && (sub == QLatin1String("constraints") || sub == QLatin1String("transporttype")
            || sub == QLatin1String("active")))
        return errorBody(404, QStringLiteral("Not found"));
    if (sub == QLatin1String("constraints")) {
        const QJsonObject empty;
        return {QJsonArray{QJsonObject{{QStringLiteral("destination_port"), empty},
                                       {QStringLiteral("interface_ip"), empty},
                                       {QStringLiteral("multicast_ip"), empty},
                                       {QStringLiteral("rtp_enabled"), empty},
                                       {QStringLiteral("source_ip"), empty}}}};
    }
    if (sub == QLatin1String("transporttype"))
        return {QStringLiteral("urn:x-nmos:transport:rtp.mcast")};
    if (sub == QLatin1String("active"))
        return {r.active};
    return errorBody(404, QStringLiteral("Not found"));
}

int NmosNode::receiverIndex(const QString &id) const
{
    for (int i = 0; i < kReceiverCount; ++i) {
        if (!m_receivers[i].id.isNull() && idText(m_receivers[i].id) == id)
            return i;
    }
    return -1;
}

QJsonObject NmosNode::staged(int index) const
{
    return index >= 0 && index < kReceiverCount ? m_receivers[index].staged : QJsonObject();
}

QJsonObject NmosNode::active(int index) const
{
    return index >= 0 && index < kReceiverCount ? m_receivers[index].active : QJsonObject();
}

bool NmosNode::requestedMoment(const QString &mode, const QJsonValue &requested, qint64 *moment) const
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+):([0-9]+)")));
    const QRegularExpressionMatch m = form.match(requested.toString());
    if (!requested.isString() || !m.hasMatch())
        return false;
    bool secondsOk = false;
    bool nanosOk = false;
    const qint64 seconds = m.captured(1).toLongLong(&secondsOk);
    const qint64 nanos = m.captured(2).toLongLong(&nanosOk);
    if (!secondsOk || !nanosOk || seconds > kMaxRequestedSeconds || nanos >= kNsPerS)
        return false;
    const qint64 now = nowNanos();
    const qint64 base = mode == QLatin1String("activate_scheduled_relative") ? now : -kTaiOffsetNs;
    // A moment already past is the moment of the request: nothing is scheduled before now.
    *moment = std::max(base + seconds * kNsPerS + nanos, now);
    return true;
}

bool NmosNode::patchStaged(int index, const QJsonObject &patch, QString *why)
{
    QString fault;
    if (index < 0 || index >= kReceiverCount)
        return false;
    if (!stagePatchFits(patch, &fault)) {
        if (why)
            *why = fault;
        return false;
    }
    const QString activationKey = QStringLiteral("activation");
    const QJsonObject a = patch.value(activationKey).toObject();
    const QString mode = a.value(QStringLiteral("mode")).toString();
    const bool scheduled = mode == QLatin1String("activate_scheduled_relative")
        || mode == QLatin1String("activate_scheduled_absolute");
    qint64 moment = 0;
    if (scheduled && !requestedMoment(mode, a.value(QStringLiteral("requested_time")), &moment)) {
        if (why)
            *why = QStringLiteral("The requested time is not seconds:nanoseconds in range");
        return false;
    }
    Receiver &r = m_receivers[index];
    for (const char *key : {"sender_id", "master_enable", "transport_file"}) {
        const QString k = QLatin1String(key);
        if (patch.contains(k))
            r.staged.insert(k, patch.value(k));
    }
    const QString legsKey = QStringLiteral("transport_params");
    if (patch.contains(legsKey)) {
        const QJsonArray p = patch.value(legsKey).toArray();
        QJsonArray legs = r.staged.value(legsKey).toArray();
        for (qsizetype i = 0; i < std::min(p.size(), legs.size()); ++i) {
            QJsonObject leg = legs[i].toObject();
            const QJsonObject over = p[i].toObject();
            for (auto it = over.begin(); it != over.end(); ++it)
                leg.insert(it.key(), it.value());
            legs[i] = leg;
        }
        r.staged.insert(legsKey, legs);
    }
    if (!patch.contains(activationKey))
        return true;
    if (mode == QLatin1String("activate_immediate")) {
        r.staged.insert(activationKey,
                        QJsonObject{{QStringLiteral("mode"), mode},
                                    {QStringLiteral("requested_time"), QJsonValue::Null},
                                    {QStringLiteral("activation_time"), timeString(nowNanos())}});
        activate(index);
        r.staged.insert(activationKey, emptyActivation());
    } else if (scheduled) {
        const QString requested = a.value(QStringLiteral("requested_time")).toString();
        const QString activationTime = timeString(moment);
        r.staged.insert(activationKey,
                        QJsonObject{{QStringLiteral("mode"), mode},
                                    {QStringLiteral("requested_time"), requested},
                                    {QStringLiteral("activation_time"), activationTime}});
        armScheduled(index, moment, activationTime);
    } else {
        r.staged.insert(activationKey, emptyActivation());
    }
    return true;
}

void NmosNode::armScheduled(int index, qint64 moment, const QString &activationTime)
{
    const qint64 delay = std::clamp<qint64>((moment - nowNanos()) / kNsPerMs, 0, kMaxTimerMs);
    QTimer::singleShot(int(delay), Qt::PreciseTimer, this,
                       [this, index, activationTime] { activateScheduled(index, activationTime); });
}

void NmosNode::activateScheduled(int index, const QString &activationTime)
{
    if (index < 0 || index >= kReceiverCount)
        return;
    Receiver &r = m_receivers[index];
    const QJsonObject staged = r.staged.value(QStringLiteral("activation")).toObject();
    if (staged.value(QStringLiteral("activation_time")).toString() != activationTime)
        return;
    // The moment is read back from its own text so a day-long wait can be armed again.
    const QStringList parts = activationTime.split(QLatin1Char(':'));
    const qint64 moment = leadingInt(parts.value(0)) * kNsPerS + leadingInt(parts.value(1));
    if (moment - nowNanos() >= kNsPerMs) {
        armScheduled(index, moment, activationTime);
        return;
    }
    activate(index);
    r.staged.insert(QStringLiteral("activation"), emptyActivation());
}

void NmosNode::activate(int index)
{
    if (index < 0 || index >= kReceiverCount)
        return;
    Receiver &r = m_receivers[index];
    const int n = index + 1;
    r.active = r.staged;
    r.version = nowNanos();
    QString sdp = r.active.value(QStringLiteral("transport_file")).toObject().value(QStringLiteral("data")).toString();
    const QJsonObject leg = r.active.value(QStringLiteral("transport_params")).toArray().at(0).toObject();
    const QJsonValue port = leg.value(QStringLiteral("destination_port"));
    const QJsonValue multicast = leg.value(QStringLiteral("multicast_ip"));
    if (sdp.isEmpty() && r.audio && port.isDouble() && multicast.isString()) {
        const QString source = leg.value(QStringLiteral("source_ip")).toString();
        sdp = QStringLiteral("v=0\r\no=- 0 0 IN IP4 %1\r\ns=NMOS\r\nc=IN IP4 %2/32\r\nt=0 0\r\nm=audio %3 RTP/AVP "
                             "97\r\na=rtpmap:97 L24/48000/2\r\na=ptime:1\r\n")
                  .arg(source.isEmpty() ? QStringLiteral("0.0.0.0") : source, multicast.toString())
                  .arg(qint64(port.toDouble()));
        if (!source.isEmpty())
            sdp += QStringLiteral("a=source-filter: incl IN IP4 %1 %2\r\n").arg(multicast.toString(), source);
    }
    const bool on = r.active.value(QStringLiteral("master_enable")).toBool()
        && leg.value(QStringLiteral("rtp_enabled")).toBool(true) && !sdp.isEmpty();
    if (on) {
        QSaveFile file(sdpPath(n));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(sdp.toUtf8());
            file.commit();
        }
    } else {
        QFile::remove(sdpPath(n));
    }
    if (m_registered)
        postToRegistry(QStringLiteral("resource"),
                       QJsonObject{{QStringLiteral("type"), QStringLiteral("receiver")},
                                   {QStringLiteral("data"), receiverResource(index)}});
    emit changed();
}

void NmosNode::restoreReceiver(int index)
{
    QFile file(sdpPath(index + 1));
    if (!file.open(QIODevice::ReadOnly))
        return;
    Receiver &r = m_receivers[index];
    r.active.insert(QStringLiteral("master_enable"), true);
    r.active.insert(QStringLiteral("transport_file"),
                    QJsonObject{{QStringLiteral("data"), QString::fromUtf8(file.readAll())},
                                {QStringLiteral("type"), QStringLiteral("application/sdp")}});
}

QString NmosNode::receiverStatus(int n) const
{
    if (n < 1 || n > kReceiverCount)
        return QString();
    const QJsonObject &a = m_receivers[n - 1].active;
    if (a.value(QStringLiteral("master_enable")) != QJsonValue(true))
        return tr("nothing connected");
    const QString sender = a.value(QStringLiteral("sender_id")).toString();
    if (sender.isEmpty())
        return tr("connected");
    return tr("connected to %1").arg(sender.left(8));
}

QJsonObject NmosNode::nodeResource() const
{
    const NmosInterfaceChoice i = currentInterface();
    return QJsonObject{{QStringLiteral("id"), idText(m_nodeId)},
                       {QStringLiteral("version"), timeString(m_version)},
                       {QStringLiteral("label"), m_label},
                       {QStringLiteral("description"), QStringLiteral("JORV Tremola")},
                       {QStringLiteral("tags"), QJsonObject{}},
                       {QStringLiteral("href"), QStringLiteral("http://%1:%2/").arg(i.address).arg(m_port)},
                       {QStringLiteral("hostname"), QSysInfo::machineHostName()},
                       {QStringLiteral("api"),
                        QJsonObject{{QStringLiteral("versions"), QJsonArray{QStringLiteral("v1.3")}},
                                    {QStringLiteral("endpoints"),
                                     QJsonArray{QJsonObject{{QStringLiteral("host"), i.address},
                                                            {QStringLiteral("port"), m_port},
                                                            {QStringLiteral("protocol"), QStringLiteral("http")}}}}}},
                       {QStringLiteral("caps"), QJsonObject{}},
                       {QStringLiteral("services"), QJsonArray{}},
                       {QStringLiteral("clocks"),
                        QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("clk0")},
                                               {QStringLiteral("ref_type"), QStringLiteral("internal")}}}},
                       {QStringLiteral("interfaces"),
                        QJsonArray{QJsonObject{{QStringLiteral("name"), i.name},
                                               {QStringLiteral("chassis_id"), i.mac},
                                               {QStringLiteral("port_id"), i.mac}}}}};
}

QJsonObject NmosNode::deviceResource() const
{
    const NmosInterfaceChoice i = currentInterface();
    QJsonArray receivers;
    for (const Receiver &r : m_receivers)
        receivers.append(idText(r.id));
    return QJsonObject{
        {QStringLiteral("id"), idText(m_deviceId)},
        {QStringLiteral("version"), timeString(m_version)},
        {QStringLiteral("label"), m_label},
        {QStringLiteral("description"), QStringLiteral("JORV Tremola")},
        {QStringLiteral("tags"), QJsonObject{}},
        {QStringLiteral("type"), QStringLiteral("urn:x-nmos:device:generic")},
        {QStringLiteral("node_id"), idText(m_nodeId)},
        {QStringLiteral("senders"), QJsonArray{}},
        {QStringLiteral("receivers"), receivers},
        {QStringLiteral("controls"),
         QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("urn:x-nmos:control:sr-ctrl/v1.1")},
                                {QStringLiteral("href"),
                                 QStringLiteral("http://%1:%2/x-nmos/connection/v1.1/").arg(i.address).arg(m_port)}}}}};
}

QJsonObject NmosNode::receiverResource(int index) const
{
    const Receiver &r = m_receivers[std::clamp(index, 0, kReceiverCount - 1)];
    const int n = index + 1;
    const QJsonValue sender = r.active.value(QStringLiteral("sender_id"));
    return QJsonObject{
        {QStringLiteral("id"), idText(r.id)},
        {QStringLiteral("version"), timeString(r.version)},
        {QStringLiteral("label"),
         QStringLiteral("%1 %2 %3").arg(m_label, r.audio ? QStringLiteral("audio") : QStringLiteral("video")).arg(n)},
        {QStringLiteral("description"), QStringLiteral("nmos:%1").arg(n)},
        {QStringLiteral("tags"), QJsonObject{}},
        {QStringLiteral("format"),
         r.audio ? QStringLiteral("urn:x-nmos:format:audio") : QStringLiteral("urn:x-nmos:format:video")},
        {QStringLiteral("caps"),
         QJsonObject{{QStringLiteral("media_types"),
                      r.audio ? strings({QStringLiteral("audio/L24"), QStringLiteral("audio/L16")})
                              : strings({QStringLiteral("video/raw"), QStringLiteral("video/H264"),
                                         QStringLiteral("video/jxsv")})}}},
        {QStringLiteral("device_id"), idText(m_deviceId)},
        {QStringLiteral("transport"), QStringLiteral("urn:x-nmos:transport:rtp.mcast")},
        {QStringLiteral("interface_bindings"), QJsonArray{currentInterface().name}},
        {QStringLiteral("subscription"),
         QJsonObject{{QStringLiteral("sender_id"), sender.isString() ? sender : QJsonValue(QJsonValue::Null)},
                     {QStringLiteral("active"), r.active.value(QStringLiteral("master_enable")).toBool()}}}};
}

// -- registration --

void NmosNode::postToRegistry(const QString &path, const QJsonObject &object, std::function<void(int)> answered)
{
    if (!m_network || m_registry.isEmpty())
        return;
    QNetworkRequest request(QUrl(m_registry + QStringLiteral("/x-nmos/registration/v1.3/") + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(kRegistryTimeoutMs);
    const QByteArray body = object.isEmpty() ? QByteArray() : toCompactJson(object);
    QNetworkReply *reply = m_network->post(request, body);
    // An answer that arrives after a restart or a change of registry belongs to a sequence that is over.
    QPointer<QNetworkAccessManager> manager = m_network;
    const QString registry = m_registry;
    connect(reply, &QNetworkReply::finished, this, [this, reply, manager, registry, answered] {
        reply->deleteLater();
        if (!answered || !manager || manager != m_network || registry != m_registry)
            return;
        answered(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    });
}

void NmosNode::registerAll()
{
    m_status = tr("Registering...");
    emit changed();
    const auto refused = [this](int code) {
        m_status = code != 0 ? tr("The registry refused (%1)").arg(code) : tr("The registry does not answer");
        emit changed();
    };
    const auto ok = [](int code) { return code == 200 || code == 201; };
    postToRegistry(
        QStringLiteral("resource"),
        QJsonObject{{QStringLiteral("type"), QStringLiteral("node")}, {QStringLiteral("data"), nodeResource()}},
        [this, refused, ok](int code) {
            if (!ok(code)) {
                refused(code);
                return;
            }
            postToRegistry(QStringLiteral("resource"),
                           QJsonObject{{QStringLiteral("type"), QStringLiteral("device")},
                                       {QStringLiteral("data"), deviceResource()}},
                           [this, refused, ok](int code) {
                               if (!ok(code)) {
                                   refused(code);
                                   return;
                               }
                               for (int i = 0; i < kReceiverCount; ++i)
                                   postToRegistry(QStringLiteral("resource"),
                                                  QJsonObject{{QStringLiteral("type"), QStringLiteral("receiver")},
                                                              {QStringLiteral("data"), receiverResource(i)}});
                               m_registered = true;
                               m_status = tr("Registered");
                               emit changed();
                           });
        });
}

void NmosNode::heartbeat()
{
    if (!m_network || m_registry.isEmpty())
        return;
    if (!m_registered) {
        registerAll();
        return;
    }
    postToRegistry(QStringLiteral("health/nodes/") + idText(m_nodeId), QJsonObject(), [this](int code) {
        if (code == 200)
            return;
        m_registered = false;
        m_status = code != 0 ? tr("Registering again...") : tr("The registry does not answer");
        emit changed();
    });
}

void NmosNode::setRegistry(const QString &address)
{
    QString r = address.trimmed();
    while (r.endsWith(QLatin1Char('/')))
        r.chop(1);
    if (r == m_registry)
        return;
    m_registry = r;
    m_registered = false;
    m_status.clear();
    m_heartbeatTimer.stop();
    if (m_server && !m_registry.isEmpty()) {
        registerAll();
        m_heartbeatTimer.start();
    }
    emit changed();
}
