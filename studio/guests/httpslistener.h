#pragma once

// The guest-call server's HTTPS side: one request per connection, on Mbed TLS.
#include <QByteArray>
#include <QString>

#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>

#include "common/httpanswers.h"
#include "common/placekeeping.h"

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace pelmo {

class Server;

// Places: connections that have finished their handshake and request, each
// answered on a thread of its own.
constexpr int kMaxConnections = 16;
// Connections still in their handshake or request, read without a thread.
constexpr int kProvingPoolSize = 1024;
// The server faces the internet: one address may not hold the guests' places.
constexpr int kConnectionsPerAddress = 4;
// Handshake and a request line naming a valid link, from the accept.
constexpr int kConnectionDeadlineMs = 5000;
// The whole request of a connection that named a valid link, from the accept.
constexpr int kGuestDeadlineMs = 15000;
// A place this young never gives way to a newcomer.
constexpr int kFirstMomentsMs = 2500;
constexpr qsizetype kMaxBody = 65536;

// The places of the connections being served. One address holds at most
// kConnectionsPerAddress; when all kMaxConnections are taken, a newcomer gets
// a place of the address holding the most, the oldest past its first moments
// that has not named a valid link, whose socket is shut down. An address that
// loses places again and again is refused for a while.
class ConnectionPlaces
{
public:
    ConnectionPlaces();
    // Steady milliseconds; the machine's steady clock by default.
    void setClock(std::function<qint64()> steadyMillis);
    // A place for a socket from the address (see addressKey); 0 when refused,
    // with *full set when only the lack of a place to give up refused it.
    quint64 take(const QByteArray &address, int descriptor, bool *full = nullptr);
    // The connection named a valid link: its place is no longer given away.
    void markGuest(quint64 place);
    // Before the socket is closed, so a shut-down never reaches a reused descriptor.
    void release(quint64 place);
    int heldBy(const QByteArray &address);
    int held();

    // The address as places count it: IPv4 (mapped forms too) whole, IPv6 by its /64.
    static QByteArray addressKey(const unsigned char *ip, size_t length);

private:
    struct Place
    {
        quint64 id = 0;
        QByteArray address;
        int descriptor = -1;
        qint64 since = 0;
        bool guest = false;
        bool released = false; // shut down for a newcomer, its thread still ending
    };
    std::mutex m_lock;
    std::list<Place> m_places; // oldest first
    quint64 m_next = 0;
    std::function<qint64()> m_clock;
    RepeatedEvictions m_evictions;
};

// The page is the guest page's mark on an offer, as sent (empty when none).
QByteArray route(Server &server, const QByteArray &method, const QByteArray &path, const QByteArray &body,
                 const QByteArray &page);
QByteArray httpResponse(int status, const QByteArray &contentType, const QByteArray &body);
QByteArray readPage(const QString &resource);

// What arrived of one request: the header end (-1 when none was found), the
// declared body length, whether the declared body is over the limit, and the
// status that refuses a head whose framing cannot be read (0 when none).
struct RequestRead
{
    QByteArray buffer;
    qsizetype headerEnd = -1;
    qsizetype bodyAt = -1; // past the blank line
    qint64 bodyLength = 0;
    int refusal = 0;
    HttpArrival arrival; // the names the request may give as its Host
};
// Takes more bytes; true once reading should stop.
bool takeRequestBytes(RequestRead *read, const QByteArray &bytes);
// The response to what was read.
QByteArray respond(Server &server, const RequestRead &read);

// The state the TLS library reads and writes through.
struct Connection;

// One connection on its way to proving itself: its handshake and request
// are read as bytes arrive, on the accepting thread, without waiting.
class ProvingConnection
{
public:
    enum class Step { More, Proven, Closed };

    // Takes the non-blocking client; closes it when destroyed.
    ProvingConnection(Server &server, mbedtls_net_context client, const QByteArray &address);
    ~ProvingConnection();
    ProvingConnection(const ProvingConnection &) = delete;
    ProvingConnection &operator=(const ProvingConnection &) = delete;

    // Reads what has arrived: More while the request is unfinished.
    Step advance();
    // Answers the request read, blocking; on a thread of its own.
    void answer();

    bool wantsWrite() const { return m_wantsWrite; }
    // The request line named a valid link.
    bool namesLink() const { return m_guest; }
    int descriptor() const;
    const QByteArray &address() const { return m_address; }
    // Steady milliseconds of the connection's deadline.
    qint64 deadlineMs() const;

private:
    bool setUp();

    Server &m_server;
    mbedtls_net_context m_client;
    QByteArray m_address;
    std::chrono::steady_clock::time_point m_accepted;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<mbedtls_ssl_context> m_ssl;
    RequestRead m_read;
    bool m_handshaken = false;
    bool m_lineSeen = false;
    bool m_guest = false;
    bool m_wantsWrite = false;
};

} // namespace pelmo
