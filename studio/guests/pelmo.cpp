/*
 * Gives the rest of the program one static interface to the guest-call server and keeps slot
 * numbers outside 1 to 8 away from it. Nearly every member passes its work to the single object
 * behind pelmo::server(), which is made on first use. Guest sources attach receivers to a slot and
 * hold a ticket for them, while the mix handlers and the return picture share pictureLock. The
 * settings folder is kept here and has no lock, so it has to be set before other threads begin to
 * use the server.
 */
#include "studio/guests/pelmo.h"

#include "studio/guests/pelmoserver.h"
#include "studio/guests/rtc/sdp.h"

#include <mbedtls/error.h>

#include <algorithm>

namespace {

QString &folderText()
{
    static QString folder; // set once before first use
    return folder;
}

} // namespace

// The ticket lets its receiver go under the receiver's lock, so no callback
// of it runs or starts once the last copy is released.
class Pelmo::Ticket
{
public:
    explicit Ticket(std::shared_ptr<pelmo::Receiver> receiver)
        : m_receiver(std::move(receiver))
    {
    }
    ~Ticket()
    {
        std::lock_guard g(m_receiver->lock);
        // Only marks the receiver: its entry stays in the guest's list until the next
        // forEachReceiver finds it closed and removes it. Taking the lock waits for a callback
        // still running on another thread.
        m_receiver->closed = true;
    }

private:
    std::shared_ptr<pelmo::Receiver> m_receiver;
};

void Pelmo::setFolder(const QString &folder)
{
    folderText() = folder;
}

QString Pelmo::folder()
{
    return folderText();
}

bool Pelmo::start(QString *error)
{
    return pelmo::server().start(error);
}

void Pelmo::stop()
{
    pelmo::server().stop();
}

// All three are swapped under one lock, so handlers() never returns a mix of old and new ones.
void Pelmo::setHandlers(std::function<int(const QString &)> openMix, std::function<void(int, float *, int)> readMix,
                        std::function<void(int)> closeMix)
{
    pelmo::Server &s = pelmo::server();
    std::lock_guard g(s.pictureLock);
    s.openMixHandler = std::move(openMix);
    s.readMixHandler = std::move(readMix);
    s.closeMixHandler = std::move(closeMix);
}

// Gives null for a slot outside 1 to 8. Nothing is reported at this point, so a source attached
// while the guest is already on air has to ask isConnected for the present state.
std::shared_ptr<Pelmo::Ticket> Pelmo::attach(int slot, NetworkInput::Handlers handlers)
{
    if (slot < 1 || slot > kSlots)
        return {};
    auto receiver = std::make_shared<pelmo::Receiver>();
    receiver->handlers = std::move(handlers);
    pelmo::Guest &g = pelmo::server().guest(slot);
    {
        std::lock_guard l(g.lock);
        g.receivers.push_back(receiver);
    }
    return std::make_shared<Ticket>(std::move(receiver));
}

QString Pelmo::sourceId(int slot)
{
    return QStringLiteral("guest:%1").arg(slot);
}

// Gives 0 for anything that is not a guest source: "guest:3" gives 3, while "guest:9", "guest:"
// and "camera:3" give 0.
int Pelmo::slotOf(const QString &id)
{
    static const QString prefix = QStringLiteral("guest:");
    if (!id.startsWith(prefix))
        return 0;
    const QString rest = id.mid(prefix.size());
    // toInt alone would accept a sign, so "guest:+3" would become a second name for slot 3.
    if (rest.isEmpty() || !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); }))
        return 0;
    bool ok = false;
    const int n = rest.toInt(&ok);
    return ok && n >= 1 && n <= kSlots ? n : 0;
}

bool Pelmo::isGuestSource(const QString &id)
{
    return slotOf(id) != 0;
}

// The range is tested first, so guest() is reached only with a valid slot. The flag is atomic and
// needs no lock.
bool Pelmo::isConnected(int slot)
{
    return slot >= 1 && slot <= kSlots && pelmo::server().guest(slot).connected;
}

QString Pelmo::callProblem(int slot)
{
    if (slot < 1 || slot > kSlots)
        return {};
    pelmo::Guest &g = pelmo::server().guest(slot);
    std::lock_guard l(g.lock);
    return g.problem;
}

bool Pelmo::anyGuest()
{
    for (int n = 1; n <= kSlots; ++n)
        if (isConnected(n))
            return true;
    return false;
}

QString Pelmo::link(int slot)
{
    if (slot < 1 || slot > kSlots)
        return {};
    // A failed start is ignored here. The tokens are loaded before the certificate and the port
    // are tried, so a link can still be built.
    start(nullptr);
    return pelmo::server().linkFor(slot);
}

void Pelmo::renewLink(int slot)
{
    if (slot >= 1 && slot <= kSlots)
        pelmo::server().newToken(slot);
}

int Pelmo::port()
{
    return pelmo::server().port;
}

int Pelmo::publicPort()
{
    return pelmo::server().publicPort;
}

Pelmo::NetworkStatus Pelmo::networkStatus()
{
    return pelmo::server().networkStatus();
}

Pelmo::CertificateStatus Pelmo::certificateStatus()
{
    return pelmo::server().certificateStatus();
}

QString Pelmo::storeProblem()
{
    pelmo::Server &server = pelmo::server();
    std::lock_guard l(server.storeLock);
    return server.storeProblem;
}

bool Pelmo::waitForNetwork(int milliseconds)
{
    return pelmo::server().waitForNetwork(milliseconds);
}

void Pelmo::setLetsEncryptAgreed(bool agreed)
{
    pelmo::server().setLetsEncryptAgreed(agreed);
}

void Pelmo::sendReturnPicture(const QImage &picture)
{
    pelmo::Server &s = pelmo::server();
    if (!anyGuest())
        return; // nobody to send it to: not even kept
    {
        std::lock_guard g(s.pictureLock);
        // stop clears serving before it takes this lock to drop the picture, so no picture can be
        // stored after that clearing.
        if (!s.serving)
            return;
        s.picture = picture; // shared, not copied: the engine thread never waits
        // One picture is kept, not a queue: a newer one replaces one that has not been sent yet.
        s.pictureFresh = true;
    }
    s.pictureReady.notify_all();
}

void Pelmo::setOfferHandler(OfferHandler handler)
{
    pelmo::server().setOfferHandler(std::move(handler));
}

std::string Pelmo::rewriteAnswer(const std::string &sdp, const std::string &publicAddress, int publicPort)
{
    return rtc::rewriteAnswer(sdp, publicAddress, publicPort);
}

QString Pelmo::tlsErrorText(int code)
{
    // Zero filled and passed one byte short, so the text ends in a zero whatever is written.
    char text[200] = {};
    mbedtls_strerror(code, text, sizeof(text) - 1);
    return QString::fromUtf8(text);
}

QByteArray Pelmo::bindAddress()
{
    const QByteArray bind = qgetenv("JORV_PELMO_BIND");
    return bind.isEmpty() ? QByteArrayLiteral("0.0.0.0") : bind;
}

Pelmo &Pelmo::instance()
{
    static Pelmo facade;
    return facade;
}

void Pelmo::setHandlers(Handlers handlers)
{
    setHandlers(std::move(handlers.openMix), std::move(handlers.readMix), std::move(handlers.closeMix));
}

Pelmo::Handlers Pelmo::handlers() const
{
    pelmo::Server &s = pelmo::server();
    std::lock_guard g(s.pictureLock);
    return {s.openMixHandler, s.readMixHandler, s.closeMixHandler};
}

// Null until a picture was sent while a guest was connected, and null again after a running server
// stops.
QImage Pelmo::lastReturnPicture() const
{
    pelmo::Server &s = pelmo::server();
    std::lock_guard g(s.pictureLock);
    return s.picture;
}

bool Pelmo::isRunning() const
{
    return pelmo::server().isRunning();
}

void Pelmo::setConnected(int slot, bool connected)
{
    if (slot >= 1 && slot <= kSlots)
        pelmo::server().setConnected(slot, connected);
}
