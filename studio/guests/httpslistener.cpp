#include "studio/guests/httpslistener.h"

#include "studio/guests/certificates.h"
#include "studio/guests/pelmoserver.h"

#include "common/httpanswers.h"
#include "common/httprequesthead.h"
#include "common/logevent.h"
#include "common/provingpool.h"

#include <QDateTime>
#include <QFile>

#include <mbedtls/ssl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>
#include <unordered_map>
#include <vector>

#include <poll.h>

#include <sys/socket.h>

namespace pelmo {

namespace {

constexpr int kAcceptPollMs = 250;
constexpr int kReadChunk = 4096;
constexpr qsizetype kMaxHeaderBuffer = 70000;
// What the guests' pages serve; other methods are refused before the routes.
const QList<QByteArray> kServedMethods{"GET", "POST"};
// The guest page's own mark on its offers (lower case, as heads are read).
constexpr char kPageField[] = "x-jorv-page";
// After a failed accept (out of descriptors, most often) the connection waits
// in the queue; polling again at once would only spin.
constexpr int kAcceptPauseMs = 250;
// Accepted in one turn of the loop at most, so that connections already in
// the pool are read in between.
constexpr int kAcceptsPerTurn = 64;
// A proven connection waiting for a place is looked at again this often.
constexpr int kWaitingPollMs = 50;
// Places being given up may still hold their threads a moment.
constexpr int kPlacesEnding = kMaxConnections / 2;

using Clock = std::chrono::steady_clock;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

} // namespace

struct Connection
{
    mbedtls_net_context *net = nullptr;
    mbedtls_ssl_context *ssl = nullptr;
    Clock::time_point deadline;
    CertificateChoice choice;
    QByteArray hello;
    bool helloRead = false;
};

namespace {

// Reads never wait (the loop polls) and end at the connection's one deadline,
// so a client trickling bytes cannot hold it.
int receive(void *context, unsigned char *buf, size_t len, uint32_t)
{
    auto *c = static_cast<Connection *>(context);
    if (Clock::now() >= c->deadline)
        return MBEDTLS_ERR_SSL_TIMEOUT;
    const int got = mbedtls_net_recv(c->net, buf, len);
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
    out += httpRefusalFields(status, kServedMethods);
    out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    out += "Connection: close\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
    out += "Referrer-Policy: no-referrer\r\n";
    out += "Permissions-Policy: camera=(self), microphone=(self)\r\n";
    out += httpFramingFields();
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

QByteArray route(Server &server, const QByteArray &method, const QByteArray &path, const QByteArray &body,
                 const QByteArray &page)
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
        bool turnedAway = false;
        const std::string answer = server.accept(slot, body.toStdString(), page, &error, &turnedAway);
        if (!answer.empty())
            return httpResponse(200, "application/sdp", QByteArray::fromStdString(answer));
        // A link whose guest is in the call turns another browser away to
        // wait its turn, which its page tells apart from a studio that failed.
        return httpResponse(turnedAway ? 409 : 503, "text/plain; charset=utf-8", error.toUtf8());
    }
    return notFound();
}

bool takeRequestBytes(RequestRead *read, const QByteArray &bytes)
{
    read->buffer.append(bytes);
    if (read->headerEnd < 0) {
        qsizetype end = 0;
        qsizetype bodyAt = 0;
        if (httpHeadOverLimit(read->buffer, kMaxHeaderBuffer)) {
            read->refusal = kHeadTooLarge;
            return true;
        }
        if (!findHttpHeadEnd(read->buffer, &end, &bodyAt))
            return false;
        read->headerEnd = end;
        read->bodyAt = bodyAt;
        const HttpRequestHead head = readHttpRequestHead(read->buffer.left(end), kMaxBody);
        read->bodyLength = head.bodyLength;
        read->refusal = httpRefusalOf(head, kServedMethods, read->arrival);
        if (read->refusal != 0)
            return true;
    }
    return read->buffer.size() >= read->bodyAt + read->bodyLength || read->buffer.size() > kMaxHeaderBuffer;
}

QByteArray respond(Server &server, const RequestRead &read)
{
    // A declared body over the limit is refused whole, never routed with
    // whatever part of it had arrived.
    if (read.refusal != 0)
        return httpResponse(read.refusal, "text/plain", httpReasonPhrase(read.refusal));
    if (read.headerEnd <= 0)
        return httpResponse(400, "text/plain", "Bad request");
    const QList<QByteArray> words = read.buffer.left(read.buffer.indexOf('\n')).trimmed().split(' ');
    const QByteArray method = words.value(0);
    const QByteArray path = words.value(1);
    const QByteArray body = read.buffer.mid(read.bodyAt, read.bodyLength);
    const QByteArray page = readHttpRequestHead(read.buffer.left(read.headerEnd), kMaxBody).field(kPageField);
    return route(server, method, path, body, page);
}

namespace {

// Whether the request line that has arrived names a valid link, as route reads it.
bool namesValidLink(Server &server, const QByteArray &buffer)
{
    const QByteArray path = buffer.left(buffer.indexOf('\n')).trimmed().split(' ').value(1);
    if (!path.startsWith("/g/"))
        return false;
    QByteArray token = path.mid(3).split('/').value(0);
    const qsizetype query = token.indexOf('?');
    if (query >= 0)
        token.truncate(query);
    return server.slotForToken(token) != 0;
}

} // namespace

ProvingConnection::ProvingConnection(Server &server, mbedtls_net_context client, const QByteArray &address)
    : m_server(server),
      m_client(client),
      m_address(address),
      m_accepted(Clock::now()),
      m_connection(std::make_unique<Connection>())
{
    m_connection->net = &m_client;
    m_connection->deadline = m_accepted + std::chrono::milliseconds(kConnectionDeadlineMs);
    // The links name this machine on its port, or the public address on the
    // port a router forwards.
    sockaddr_storage local{};
    socklen_t length = sizeof(local);
    const bool known = ::getsockname(m_client.fd, reinterpret_cast<sockaddr *>(&local), &length) == 0;
    m_read.arrival =
        HttpArrival(quint16(server.port),
                    known ? QHostAddress(reinterpret_cast<const sockaddr *>(&local)) : QHostAddress(), true);
    const QString publicAddress = server.networkStatus().publicAddress;
    if (!publicAddress.isEmpty())
        m_read.arrival.publicNames.append({publicAddress, quint16(server.publicPort)});
}

ProvingConnection::~ProvingConnection()
{
    if (m_ssl) {
        mbedtls_ssl_free(m_ssl.get());
    }
    mbedtls_net_free(&m_client); // shut down and closed
}

bool ProvingConnection::setUp()
{
    m_ssl = std::make_unique<mbedtls_ssl_context>();
    mbedtls_ssl_init(m_ssl.get());
    m_connection->ssl = m_ssl.get();
    if (mbedtls_ssl_setup(m_ssl.get(), &m_server.tlsConfig) != 0)
        return false;
    {
        std::lock_guard g(m_server.certificateLock);
        if (m_server.trustedCertificate && QDateTime::currentSecsSinceEpoch() < m_server.certificate.expires)
            m_connection->choice.trusted = m_server.trustedCertificate;
        m_connection->choice.challenge = m_server.challengeCertificate;
    }
    mbedtls_ssl_set_bio(m_ssl.get(), m_connection.get(), send, nullptr, receive);
    return true;
}

ProvingConnection::Step ProvingConnection::advance()
{
    m_wantsWrite = false;
    // A holder that never sends a byte costs no TLS state.
    if (!m_ssl && !setUp())
        return Step::Closed;
    int rc = 0;
    while (!m_handshaken) {
        rc = mbedtls_ssl_handshake(m_ssl.get());
        if (rc == 0) {
            m_handshaken = true;
            const char *alpn = mbedtls_ssl_get_alpn_protocol(m_ssl.get());
            if (alpn && qstrcmp(alpn, "acme-tls/1") == 0) {
                mbedtls_ssl_close_notify(m_ssl.get());
                return Step::Closed;
            }
            break;
        }
        m_wantsWrite = rc == MBEDTLS_ERR_SSL_WANT_WRITE;
        return wantsMore(rc) ? Step::More : Step::Closed;
    }
    unsigned char chunk[kReadChunk];
    for (;;) {
        rc = mbedtls_ssl_read(m_ssl.get(), chunk, sizeof(chunk));
        if (wantsMore(rc)) {
            m_wantsWrite = rc == MBEDTLS_ERR_SSL_WANT_WRITE;
            return Step::More;
        }
        // A peer that ends its side early gets the answer to what it sent.
        if (rc <= 0)
            return m_read.buffer.isEmpty() ? Step::Closed : Step::Proven;
        const bool done = takeRequestBytes(&m_read, QByteArray(reinterpret_cast<const char *>(chunk), rc));
        // A guest's browser keeps its place and gets the time a whole offer needs.
        if (!m_lineSeen && m_read.buffer.contains("\r\n")) {
            m_lineSeen = true;
            if (namesValidLink(m_server, m_read.buffer)) {
                m_guest = true;
                m_connection->deadline = m_accepted + std::chrono::milliseconds(kGuestDeadlineMs);
            }
        }
        if (done)
            return Step::Proven;
    }
}

int ProvingConnection::descriptor() const
{
    return m_client.fd;
}

qint64 ProvingConnection::deadlineMs() const
{
    return steadyMs()
        + std::chrono::duration_cast<std::chrono::milliseconds>(m_connection->deadline - Clock::now()).count();
}

void ProvingConnection::answer()
{
    mbedtls_net_set_block(&m_client);
    const QByteArray response = respond(m_server, m_read);
    qsizetype sent = 0;
    while (sent < response.size()) {
        const int rc =
            mbedtls_ssl_write(m_ssl.get(), reinterpret_cast<const unsigned char *>(response.constData()) + sent,
                              size_t(response.size() - sent));
        if (wantsMore(rc))
            continue;
        if (rc <= 0)
            break;
        sent += rc;
    }
    mbedtls_ssl_close_notify(m_ssl.get());
}

QByteArray ConnectionPlaces::addressKey(const unsigned char *ip, size_t length)
{
    return peerKeyOf(ip, length);
}

ConnectionPlaces::ConnectionPlaces()
    : m_clock(
        [] { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count(); })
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

// Connections are accepted into a proving pool, read by this thread without
// waiting, and only a connection that has finished its handshake and its
// request gets a place and a thread of its own to be answered on.
void Server::acceptLoop()
{
    bool starved = false;
    ProvingPool pool(ProvingPool::poolSizeFor(kProvingPoolSize));
    std::unordered_map<quint64, std::unique_ptr<ProvingConnection>> proving;
    std::deque<std::unique_ptr<ProvingConnection>> proven; // waiting for a place
    quint64 next = 0;
    std::vector<pollfd> fds;
    std::vector<quint64> ids;
    const auto serve = [this](std::unique_ptr<ProvingConnection> connection, quint64 place) {
        if (connection->namesLink())
            places.markGuest(place);
        ++activeConnections;
        std::thread([this, c = std::move(connection), place]() mutable {
            c->answer();
            // Released before the close, so a shut-down never reaches a reused descriptor.
            places.release(place);
            c.reset();
            --activeConnections;
        }).detach();
    };
    while (!stopping) {
        fds.clear();
        ids.clear();
        fds.push_back({listener.fd, POLLIN, 0});
        ids.push_back(0);
        for (const auto &[id, connection] : proving) {
            fds.push_back({connection->descriptor(), short(POLLIN | (connection->wantsWrite() ? POLLOUT : 0)), 0});
            ids.push_back(id);
        }
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), proven.empty() ? kAcceptPollMs : kWaitingPollMs);
        for (size_t i = 1; ready > 0 && i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            const auto it = proving.find(ids[i]);
            if (it == proving.end())
                continue;
            const ProvingConnection::Step step = it->second->advance();
            if (step == ProvingConnection::Step::More) {
                pool.extend(it->first, it->second->deadlineMs());
                continue;
            }
            pool.remove(it->first);
            if (step == ProvingConnection::Step::Proven)
                proven.push_back(std::move(it->second));
            proving.erase(it);
        }
        for (const quint64 id : pool.expired(steadyMs())) {
            pool.remove(id);
            proving.erase(id);
        }
        // Proven connections take the places free, the first come first; one
        // with none free waits while its deadline lasts.
        for (auto it = proven.begin(); it != proven.end();) {
            bool full = false;
            const quint64 place = places.take((*it)->address(), (*it)->descriptor(), &full);
            if (place != 0) {
                serve(std::move(*it), place);
                it = proven.erase(it);
            } else if (!full || steadyMs() > (*it)->deadlineMs()) {
                it = proven.erase(it);
            } else {
                ++it;
            }
        }
        if (ready <= 0 || !(fds[0].revents & POLLIN))
            continue;
        for (int accepted = 0; accepted < kAcceptsPerTurn; ++accepted) {
            mbedtls_net_context client;
            mbedtls_net_init(&client);
            unsigned char ip[16] = {};
            size_t ipLength = 0;
            const int rc = mbedtls_net_accept(&listener, &client, ip, sizeof(ip), &ipLength);
            if (rc == MBEDTLS_ERR_SSL_WANT_READ)
                break;
            if (rc != 0) {
                if (!starved)
                    logEvent(LogLevel::Warning, QStringLiteral("Guests"),
                             QStringLiteral("Guest server: a connection could not be accepted (out of open files?); "
                                            "trying again"));
                starved = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(kAcceptPauseMs));
                break;
            }
            starved = false;
            mbedtls_net_set_nonblock(&client);
            const QByteArray address = ConnectionPlaces::addressKey(ip, ipLength);
            const quint64 id = ++next;
            // When the pool is full, the address waiting with the most gives up its oldest.
            const quint64 dropFirst = pool.add(id, address, steadyMs(), kConnectionDeadlineMs);
            if (dropFirst != 0) {
                pool.remove(dropFirst);
                proving.erase(dropFirst);
            }
            proving.emplace(id, std::make_unique<ProvingConnection>(*this, client, address));
        }
    }
    proving.clear();
    proven.clear();
    mbedtls_net_free(&listener);
}

} // namespace pelmo
