#pragma once

// The guest-call server's HTTPS side: one request per connection, on Mbed TLS.
#include <QByteArray>
#include <QString>

#include <mbedtls/net_sockets.h>

#include "common/placekeeping.h"

#include <functional>
#include <list>
#include <mutex>

namespace pelmo {

class Server;

constexpr int kMaxConnections = 16;
// The server faces the internet: one address may not hold the guests' places.
constexpr int kConnectionsPerAddress = 4;
// Handshake and a request line naming a valid link, from the accept.
constexpr int kConnectionDeadlineMs = 5000;
// The whole request of a connection that named a valid link, from the accept.
constexpr int kGuestDeadlineMs = 15000;
// A connection this young is in its handshake and first request line and
// never gives up its place.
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

// place 0: served without a place (tests).
void serveConnection(Server &server, mbedtls_net_context *socket, quint64 place = 0);
QByteArray route(Server &server, const QByteArray &method, const QByteArray &path, const QByteArray &body);
QByteArray httpResponse(int status, const QByteArray &contentType, const QByteArray &body);
QByteArray readPage(const QString &resource);

// What arrived of one request: the header end (-1 when none was found), the
// declared body length, whether the declared body is over the limit, and the
// status that refuses a head whose framing cannot be read (0 when none).
struct RequestRead
{
    QByteArray buffer;
    qsizetype headerEnd = -1;
    qint64 bodyLength = 0;
    bool bodyTooLarge = false;
    int refusal = 0;
};
// Takes more bytes; true once reading should stop.
bool takeRequestBytes(RequestRead *read, const QByteArray &bytes);
// The response to what was read.
QByteArray respond(Server &server, const RequestRead &read);

} // namespace pelmo
