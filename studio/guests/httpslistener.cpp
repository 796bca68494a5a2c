#include "studio/guests/httpslistener.h"

#include "studio/guests/certificates.h"
#include "studio/guests/pelmoserver.h"

#include "common/httprequesthead.h"
#include "common/logevent.h"

#include <QDateTime>
#include <QFile>

#include <mbedtls/ssl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

#include <sys/socket.h>

namespace pelmo {

namespace {

constexpr int kAcceptPollMs = 250;
constexpr int kReadChunk = 4096;
constexpr qsizetype kMaxHeaderBuffer = 70000;
constexpr uint32_t kReadTimeoutMs = 10000;
// After a failed accept (out of descriptors, most often) the connection waits
// in the queue; polling again at once would only spin.
constexpr int kAcceptPauseMs = 250;
// Places being given up may still hold their threads a moment.
constexpr int kPlacesEnding = kMaxConnections / 2;

using Clock = std::chrono::steady_clock;

struct Connection
{
    mbedtls_net_context *net = nullptr;
    mbedtls_ssl_context *ssl = nullptr;
    Clock::time_point accepted;
    Clock::time_point deadline;
    CertificateChoice choice;
    QByteArray hello;
    bool helloRead = false;
};

// Reads wait at most 10 s each and never past the connection's one deadline,
// so a client trickling bytes cannot hold a thread.
int receive(void *context, unsigned char *buf, size_t len, uint32_t)
{
    auto *c = static_cast<Connection *>(context);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c->deadline - Clock::now()).count();
    if (left <= 0)
        return MBEDTLS_ERR_SSL_TIMEOUT;
    const uint32_t wait = uint32_t(std::min<qint64>(left, kReadTimeoutMs));
    const int got = mbedtls_net_recv_timeout(c->net, buf, len, wait);
    if (got > 0 && !c->helloRead) {
        // The certificate is picked once the whole ClientHello record is in,
        // before the library reads it, by the protocol it will agree.
        c->hello.append(reinterpret_cast<const char *>(buf), got);
        QByteArray alpn;
        const bool whole = clientHelloAlpn(c->hello, &alpn);
        const bool record =
            c->hello.size() >= 5 && c->hello.size() >= 5 + (qsizetype(uchar(c->hello[3])) << 8 | uchar(c->hello[4]));
        if (whole || record || c->hello.size() > kMaxHeaderBuffer) {
            c->helloRead = true;
            c->hello.clear();
            if (whole) {
                const int chosen = chooseCertificate(c->ssl, c->choice, alpn);
                if (chosen != 0)
                    return chosen;
            }
        }
    }
    return got;
}

int send(void *context, const unsigned char *buf, size_t len)
{
    return mbedtls_net_send(static_cast<Connection *>(context)->net, buf, len);
}

bool wantsMore(int code)
{
    return code == MBEDTLS_ERR_SSL_WANT_READ || code == MBEDTLS_ERR_SSL_WANT_WRITE;
}

QByteArray notFound()
{
    return httpResponse(404, "text/plain", "Not found");
}

} // namespace

QByteArray httpResponse(int status, const QByteArray &contentType, const QByteArray &body)
{
    QByteArray out;
    out.reserve(body.size() + 320);
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + httpReasonPhrase(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    out += "Connection: close\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
    out += "Referrer-Policy: no-referrer\r\n";
    out += "Permissions-Policy: camera=(self), microphone=(self)\r\n";
    out += "\r\n";
    out += body;
    return out;
}

QByteArray readPage(const QString &resource)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("JORV Pelmo System");
    return f.readAll();
}

QByteArray route(Server &server, const QByteArray &method, const QByteArray &path, const QByteArray &body)
{
    if (!path.startsWith("/g/"))
        return notFound();
    const QList<QByteArray> parts = path.mid(3).split('/');
    QByteArray token = parts.isEmpty() ? QByteArray() : parts.first();
    const qsizetype query = token.indexOf('?');
    if (query >= 0)
        token.truncate(query);
    const int slot = server.slotForToken(token);
    if (slot == 0)
        return httpResponse(404, "text/html; charset=utf-8", readPage(QStringLiteral(":/pelmo/expired.html")));
    if (method == "GET" && parts.size() == 1)
        return httpResponse(200, "text/html; charset=utf-8", readPage(QStringLiteral(":/pelmo/guest.html")));
    if (method == "POST" && parts.size() >= 2 && parts.at(1) == "offer") {
        QString error;
        const std::string answer = server.accept(slot, body.toStdString(), &error);
        if (!answer.empty())
            return httpResponse(200, "application/sdp", QByteArray::fromStdString(answer));
        return httpResponse(503, "text/plain; charset=utf-8", error.toUtf8());
    }
    return notFound();
}

bool takeRequestBytes(RequestRead *read, const QByteArray &bytes)
{
    read->buffer.append(bytes);
    if (read->headerEnd < 0) {
        const qsizetype end = read->buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return read->buffer.size() > kMaxHeaderBuffer;
        read->headerEnd = end;
        const HttpRequestHead head = readHttpRequestHead(read->buffer.left(end), kMaxBody);
        read->bodyLength = head.bodyLength;
        read->bodyTooLarge = head.refusal == 413;
        read->refusal = head.refusal;
        if (head.refusal != 0)
            return true;
    }
    return read->buffer.size() >= read->headerEnd + 4 + read->bodyLength || read->buffer.size() > kMaxHeaderBuffer;
}

QByteArray respond(Server &server, const RequestRead &read)
{
    // A declared body over the limit is refused whole, never routed with
    // whatever part of it had arrived.
    if (read.headerEnd <= 0 || read.bodyTooLarge)
        return httpResponse(400, "text/plain", "Bad request");
    if (read.refusal != 0)
        return httpResponse(read.refusal, "text/plain", httpReasonPhrase(read.refusal));
    const qsizetype lineEnd = read.buffer.indexOf("\r\n");
    const QList<QByteArray> words = read.buffer.left(lineEnd).split(' ');
    const QByteArray method = words.value(0);
    const QByteArray path = words.value(1);
    const QByteArray body = read.buffer.mid(read.headerEnd + 4, read.bodyLength);
    return route(server, method, path, body);
}

namespace {

// Whether the request line that has arrived names a valid link, as route reads it.
bool namesValidLink(Server &server, const QByteArray &buffer)
{
    const QByteArray path = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
    if (!path.startsWith("/g/"))
        return false;
    QByteArray token = path.mid(3).split('/').value(0);
    const qsizetype query = token.indexOf('?');
    if (query >= 0)
        token.truncate(query);
    return server.slotForToken(token) != 0;
}

} // namespace

void serveConnection(Server &server, mbedtls_net_context *socket, quint64 place)
{
    mbedtls_ssl_context ssl;
    mbedtls_ssl_init(&ssl);
    Connection c;
    c.net = socket;
    c.ssl = &ssl;
    c.accepted = Clock::now();
    c.deadline = c.accepted + std::chrono::milliseconds(kConnectionDeadlineMs);
    if (mbedtls_ssl_setup(&ssl, &server.tlsConfig) != 0) {
        mbedtls_ssl_free(&ssl);
        return;
    }
    {
        std::lock_guard g(server.certificateLock);
        if (server.trustedCertificate && QDateTime::currentSecsSinceEpoch() < server.certificate.expires)
            c.choice.trusted = server.trustedCertificate;
        c.choice.challenge = server.challengeCertificate;
    }
    mbedtls_ssl_set_bio(&ssl, &c, send, nullptr, receive);
    int rc = 0;
    while ((rc = mbedtls_ssl_handshake(&ssl)) != 0) {
        if (!wantsMore(rc)) {
            mbedtls_ssl_free(&ssl);
            return;
        }
    }
    const char *alpn = mbedtls_ssl_get_alpn_protocol(&ssl);
    if (alpn && qstrcmp(alpn, "acme-tls/1") == 0) {
        mbedtls_ssl_close_notify(&ssl);
        mbedtls_ssl_free(&ssl);
        return;
    }
    RequestRead read;
    unsigned char chunk[kReadChunk];
    bool lineSeen = false;
    for (;;) {
        rc = mbedtls_ssl_read(&ssl, chunk, sizeof(chunk));
        if (wantsMore(rc))
            continue;
        if (rc <= 0)
            break;
        const bool done = takeRequestBytes(&read, QByteArray(reinterpret_cast<const char *>(chunk), rc));
        // A guest's browser keeps its place and gets the time a whole offer needs.
        if (!lineSeen && read.buffer.contains("\r\n")) {
            lineSeen = true;
            if (namesValidLink(server, read.buffer)) {
                server.places.markGuest(place);
                c.deadline = c.accepted + std::chrono::milliseconds(kGuestDeadlineMs);
            }
        }
        if (done)
            break;
    }
    const QByteArray response = respond(server, read);
    qsizetype sent = 0;
    while (sent < response.size()) {
        rc = mbedtls_ssl_write(&ssl, reinterpret_cast<const unsigned char *>(response.constData()) + sent,
                               size_t(response.size() - sent));
        if (wantsMore(rc))
            continue;
        if (rc <= 0)
            break;
        sent += rc;
    }
    mbedtls_ssl_close_notify(&ssl);
    mbedtls_ssl_free(&ssl);
}

QByteArray ConnectionPlaces::addressKey(const unsigned char *ip, size_t length)
{
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    const char *bytes = reinterpret_cast<const char *>(ip);
    if (length == 16 && std::memcmp(ip, mapped, sizeof(mapped)) == 0)
        return QByteArray(bytes + 12, 4);
    // One subscriber's IPv6 network holds more addresses than could be counted.
    if (length == 16)
        return QByteArray(bytes, 8);
    return QByteArray(bytes, qsizetype(length));
}

ConnectionPlaces::ConnectionPlaces()
    : m_clock([] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
      })
{
}

void ConnectionPlaces::setClock(std::function<qint64()> steadyMillis)
{
    std::lock_guard g(m_lock);
    m_clock = std::move(steadyMillis);
}

quint64 ConnectionPlaces::take(const QByteArray &address, int descriptor, bool *full)
{
    std::lock_guard g(m_lock);
    if (full)
        *full = false;
    const qint64 now = m_clock();
    const auto live = [](const Place &p) { return !p.released; };
    const auto fromAddress = std::count_if(m_places.cbegin(), m_places.cend(),
                                           [&](const Place &p) { return live(p) && p.address == address; });
    if (fromAddress >= kConnectionsPerAddress || m_evictions.barred(address, now))
        return 0;
    const bool ending = m_places.size() >= size_t(kMaxConnections + kPlacesEnding);
    if (ending || std::count_if(m_places.cbegin(), m_places.cend(), live) >= kMaxConnections) {
        QList<PlaceCandidate> candidates;
        QList<Place *> held;
        for (Place &p : m_places)
            if (live(p)) {
                candidates.append({p.address, p.id, !p.guest && now - p.since >= kFirstMomentsMs});
                held.append(&p);
            }
        const qsizetype victim = ending ? -1 : placeToGiveUp(candidates);
        if (victim < 0) {
            if (full)
                *full = true;
            return 0;
        }
        // Its blocked read returns and its thread ends; the descriptor is
        // still its own, for release comes before the close.
        ::shutdown(held.at(victim)->descriptor, SHUT_RDWR);
        held.at(victim)->released = true;
        m_evictions.evicted(held.at(victim)->address, now);
    }
    Place place;
    place.id = ++m_next;
    place.address = address;
    place.descriptor = descriptor;
    place.since = now;
    m_places.push_back(place);
    return place.id;
}

void ConnectionPlaces::markGuest(quint64 place)
{
    std::lock_guard g(m_lock);
    for (Place &p : m_places)
        if (p.id == place)
            p.guest = true;
}

void ConnectionPlaces::release(quint64 place)
{
    std::lock_guard g(m_lock);
    m_places.remove_if([place](const Place &p) { return p.id == place; });
}

int ConnectionPlaces::heldBy(const QByteArray &address)
{
    std::lock_guard g(m_lock);
    return int(std::count_if(m_places.cbegin(), m_places.cend(),
                             [&](const Place &p) { return !p.released && p.address == address; }));
}

int ConnectionPlaces::held()
{
    std::lock_guard g(m_lock);
    return int(std::count_if(m_places.cbegin(), m_places.cend(), [](const Place &p) { return !p.released; }));
}

namespace {

// A connection accepted while every place is young waits here, unserved,
// until one may be given up: refusing it would let holders that reconnect
// together keep a guest out for good. Addresses holding few places go first.
struct Waiting
{
    mbedtls_net_context client;
    QByteArray address;
    Clock::time_point since;
};

constexpr size_t kMaxWaiting = kMaxConnections;
constexpr int kWaitingPollMs = 50;

} // namespace

void Server::acceptLoop()
{
    bool starved = false;
    std::deque<Waiting> waiting;
    const auto waitingFrom = [&waiting](const QByteArray &address) {
        return int(std::count_if(waiting.cbegin(), waiting.cend(),
                                 [&](const Waiting &w) { return w.address == address; }));
    };
    const auto drop = [&waiting](std::deque<Waiting>::iterator at) {
        mbedtls_net_free(&at->client); // shut down and closed, no TLS data sent
        return waiting.erase(at);
    };
    while (!stopping) {
        for (auto it = waiting.begin(); it != waiting.end();)
            it = Clock::now() - it->since > std::chrono::milliseconds(kConnectionDeadlineMs) ? drop(it) : it + 1;
        // The address holding the fewest places first, then the oldest; the
        // first that finds no place to be given up ends the round.
        while (!waiting.empty()) {
            auto next = waiting.begin();
            int fewest = places.heldBy(next->address);
            for (auto it = waiting.begin() + 1; it != waiting.end(); ++it)
                if (const int held = places.heldBy(it->address); held < fewest) {
                    fewest = held;
                    next = it;
                }
            bool full = false;
            const quint64 place = places.take(next->address, next->client.fd, &full);
            if (place == 0 && full)
                break;
            if (place == 0) {
                drop(next);
                continue;
            }
            mbedtls_net_context client = next->client;
            waiting.erase(next);
            mbedtls_net_set_block(&client);
            ++activeConnections;
            std::thread([this, client, place]() mutable {
                serveConnection(*this, &client, place);
                places.release(place);
                mbedtls_net_free(&client);
                --activeConnections;
            }).detach();
        }
        if (mbedtls_net_poll(&listener, MBEDTLS_NET_POLL_READ, waiting.empty() ? kAcceptPollMs : kWaitingPollMs)
            <= 0)
            continue;
        mbedtls_net_context client;
        mbedtls_net_init(&client);
        unsigned char ip[16] = {};
        size_t ipLength = 0;
        if (mbedtls_net_accept(&listener, &client, ip, sizeof(ip), &ipLength) != 0) {
            if (!starved)
                logEvent(LogLevel::Warning, QStringLiteral("Guests"),
                         QStringLiteral("Guest server: a connection could not be accepted (out of open files?); "
                                        "trying again"));
            starved = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(kAcceptPauseMs));
            continue;
        }
        starved = false;
        Waiting newcomer{client, ConnectionPlaces::addressKey(ip, ipLength), Clock::now()};
        const int mine = waitingFrom(newcomer.address);
        if (places.heldBy(newcomer.address) + mine >= kConnectionsPerAddress) {
            mbedtls_net_free(&newcomer.client);
            continue;
        }
        if (waiting.size() >= kMaxWaiting) {
            // The address holding and waiting with the most gives up its
            // oldest waiting, unless the newcomer's holds as many.
            const auto count = [&](const QByteArray &address) {
                return places.heldBy(address) + waitingFrom(address);
            };
            auto most = waiting.begin();
            int mostCount = count(most->address);
            for (auto it = waiting.begin() + 1; it != waiting.end(); ++it)
                if (const int n = count(it->address); n > mostCount) {
                    most = it;
                    mostCount = n;
                }
            if (mostCount <= count(newcomer.address)) {
                mbedtls_net_free(&newcomer.client);
                continue;
            }
            drop(most);
        }
        waiting.push_back(newcomer);
    }
    for (auto it = waiting.begin(); it != waiting.end();)
        it = drop(it);
    mbedtls_net_free(&listener);
}

} // namespace pelmo
