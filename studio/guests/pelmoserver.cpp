/*
 * Runs the guest-call server: its start and stop, the links with their tokens, and the state of
 * each slot's call. start reads the settings, makes sure of a certificate, binds the port and
 * launches the threads; stop clears the flags, wakes and joins those threads and then drops the
 * calls. An offer comes in through accept, replaceCall puts a new call into its slot, and
 * callStateChanged turns that call's reports into connection flags, log lines and receiver
 * callbacks. Where a slot's two locks are held together, wordLock is taken before lock. Receivers
 * are told with lock released, because forEachReceiver takes it itself, and replaced calls are
 * closed outside both.
 */
#include "studio/guests/pelmoserver.h"

#include "common/logevent.h"
#include "platform/secretstore.h"
#include "studio/guests/certificates.h"
#include "studio/guests/linksettings.h"
#include "studio/guests/networkcheck.h"
#include "studio/guests/rtc/rtchost.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSaveFile>

#include <mbedtls/error.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcPelmo, "jorv.guests")

namespace pelmo {

namespace {

// The shortest stored token still accepted; loadSettings replaces a shorter one with a new token
// of kTokenLength characters.
constexpr int kMinTokenLength = 8;
constexpr int kTokenLength = 10;
// Must keep exactly 32 characters, because makeToken picks one with a five-bit number. The letters
// l and o and the digits 0 and 1 are left out, as they are easily misread.
constexpr char kTokenAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
constexpr char kPersonalization[] = "JORV Pelmo System server";
constexpr int kListenBacklog = 10;
constexpr int kStopPollMs = 20;
// Together with kStopPollMs this bounds stop's wait for open connections: 100 polls of 20 ms,
// about 2 seconds.
constexpr int kStopPolls = 100;
constexpr qsizetype kMinPageMark = 16;
constexpr qsizetype kMaxPageMark = 64;

// In a time that tells nothing about how much of the two agrees; empty never matches.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Unequal lengths start with a difference already set, so a token that is merely the beginning
    // of the other cannot match. Each differing byte leaves bits in diff and later bytes cannot
    // clear them.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return !a.isEmpty() && diff == 0;
}

} // namespace

void Guest::forEachReceiver(const std::function<void(const NetworkInput::Handlers &)> &fn)
{
    // The callbacks run from a copy, so the guest's lock is free meanwhile and a receiver may be
    // attached during the round. The shared pointers keep every receiver in the copy alive until
    // the round ends.
    std::list<std::shared_ptr<Receiver>> copy;
    {
        std::lock_guard g(lock);
        copy = receivers;
    }
    bool sawClosed = false;
    for (const std::shared_ptr<Receiver> &r : copy) {
        std::lock_guard rl(r->lock);
        if (r->closed)
            sawClosed = true;
        else
            fn(r->handlers);
    }
    if (!sawClosed)
        return;
    // Closed receivers are removed in a second step, under the guest's lock again, because the
    // list itself may have changed since it was copied.
    std::lock_guard g(lock);
    receivers.remove_if([](const std::shared_ptr<Receiver> &r) {
        std::lock_guard rl(r->lock);
        return r->closed;
    });
}

void Guest::tellConnection(bool isConnected)
{
    forEachReceiver([isConnected](const NetworkInput::Handlers &h) {
        if (h.onConnection)
            h.onConnection(isConnected);
    });
}

// Every context is initialised before the seeding that can fail, so the destructor may free them
// all in either case. A failed seeding is only logged.
Server::Server()
    : rtcHost(std::make_unique<RtcHost>())
{
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&drbg);
    mbedtls_ssl_config_init(&tlsConfig);
    mbedtls_x509_crt_init(&studioCertificate);
    mbedtls_pk_init(&studioKey);
    mbedtls_net_init(&listener);
    const int seeded =
        mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy,
                              reinterpret_cast<const unsigned char *>(kPersonalization), sizeof(kPersonalization) - 1);
    if (seeded != 0)
        qCWarning(lcPelmo) << "random generator:" << Pelmo::tlsErrorText(seeded);
}

Server::~Server()
{
    // The threads have to end before the TLS contexts they work with are freed.
    stop();
    mbedtls_ssl_config_free(&tlsConfig);
    mbedtls_x509_crt_free(&studioCertificate);
    mbedtls_pk_free(&studioKey);
    mbedtls_ctr_drbg_free(&drbg);
    mbedtls_entropy_free(&entropy);
}

// One generator serves the whole server, so the lock lets one thread at a time draw from it.
// Returns 0 on success, otherwise an Mbed TLS error code.
int Server::randomBytes(unsigned char *out, size_t length)
{
    std::lock_guard g(randomLock);
    return mbedtls_ctr_drbg_random(&drbg, out, length);
}

// Has the form Mbed TLS expects of a random function; the first argument must be the Server,
// handed over as the untyped context pointer.
int Server::randomCallback(void *server, unsigned char *out, size_t length)
{
    return static_cast<Server *>(server)->randomBytes(out, length);
}

void Server::loadSettings()
{
    if (!Pelmo::folder().isEmpty())
        QDir().mkpath(Pelmo::folder());
    QFile f(settingsPath());
    // A file that cannot be opened is read as empty text, so a first start takes the same path as
    // a later one.
    const LinkSettings settings = readLinkSettings(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    port = settings.port;
    publicPort = settings.publicPort;
    {
        std::lock_guard g(certificateLock);
        certificate.letsEncryptAgreed = settings.letsEncryptAgreed;
    }
    bool replaced = false;
    for (int n = 1; n <= Pelmo::kSlots; ++n) {
        Guest &g = guest(n);
        std::lock_guard l(g.lock);
        bool failed = false;
        QString token = platform::SecretStore::unprotectText(settings.storedTokens.value(n - 1), &failed);
        // A protected value that no longer opens is not used as a token:
        // its Base64 text would put "/" and "+" into the link's path.
        if (failed)
            token.clear();
        // Also catches the token cleared just above. The slot then gets a new link, and the old
        // one stops working.
        if (token.size() < kMinTokenLength) {
            token = makeToken();
            replaced = true;
        }
        g.token = token;
    }
    // Saved once after the loop, when no guest's lock is held any more: saveSettings takes each of
    // them in turn.
    if (replaced)
        saveSettings();
}

void Server::saveSettings()
{
    // A token that cannot be protected is not stored empty: the one stored
    // before stays, and its link comes back at the next start.
    QFile f(settingsPath());
    // Read before anything is written, since the same file is replaced at the end and the old
    // protected values would be gone by then.
    const QStringList before = readLinkSettings(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()).storedTokens;
    f.close();
    QString problem;
    QStringList kept;
    LinkSettings settings;
    settings.port = port;
    settings.publicPort = publicPort;
    {
        std::lock_guard g(certificateLock);
        settings.letsEncryptAgreed = certificate.letsEncryptAgreed;
    }
    for (int n = 1; n <= Pelmo::kSlots; ++n) {
        QString token;
        {
            Guest &g = guest(n);
            std::lock_guard l(g.lock);
            token = g.token;
        }
        if (!platform::SecretStore::protectText(token, &settings.storedTokens[n - 1], &problem)) {
            // The old value goes back in its protected form, unopened. If slots 3 and 5 fail, the
            // log names "3, 5" while the other six are stored with their present tokens.
            settings.storedTokens[n - 1] = before.value(n - 1);
            kept << QString::number(n);
        }
    }
    if (kept.isEmpty())
        problem.clear();
    else
        logEvent(LogLevel::Error, QStringLiteral("Guests"),
                 QStringLiteral("The links of guests %1 were not stored, the ones stored before are kept: %2")
                     .arg(kept.join(QStringLiteral(", ")), problem));
    {
        std::lock_guard l(storeLock);
        storeProblem = problem;
    }
    writePrivateFile(settingsPath(), writeLinkSettings(settings));
}

void Server::newToken(int slot)
{
    Guest &g = guest(slot);
    std::shared_ptr<Call> taken;
    {
        // Token, call and page mark change together under both locks. With the connection taken
        // out, later reports of the old call no longer match in callStateChanged and are dropped.
        std::lock_guard words(g.wordLock);
        {
            std::lock_guard l(g.lock);
            g.token = makeToken();
            taken = std::move(g.connection);
            g.page.clear();
        }
        g.lost = false;
        endConnection(slot, LogLevel::Info,
                      QStringLiteral("Guest %1 is not connected: the link was renewed.").arg(slot));
    }
    // Closed outside wordLock: a report of this call may be waiting for it.
    if (taken)
        taken->close();
    saveSettings();
}

QString Server::linkFor(int slot)
{
    Guest &g = guest(slot);
    std::lock_guard l(g.lock);
    const Pelmo::NetworkStatus status = networkStatus();
    // No public address is known yet, or there is none: the link then names the local address and
    // the port listened on, not the public port.
    if (status.publicAddress.isEmpty())
        return QStringLiteral("https://%1:%2/g/%3").arg(localAddress()).arg(port).arg(g.token);
    QString host = status.publicAddress;
    // A colon means an IPv6 address, which needs square brackets in a URL so that its colons are
    // not taken for the one before the port.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // 443 is the default port of https and is left out of the link.
    if (publicPort == 443)
        return QStringLiteral("https://%1/g/%2").arg(host, g.token);
    return QStringLiteral("https://%1:%2/g/%3").arg(host).arg(publicPort).arg(g.token);
}

void Server::setNetworkStatus(const Pelmo::NetworkStatus &status)
{
    {
        std::lock_guard g(networkLock);
        network = status;
    }
    networkChanged.notify_all();
}

Pelmo::NetworkStatus Server::networkStatus()
{
    std::lock_guard g(networkLock);
    return network;
}

bool Server::waitForNetwork(int milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    Clock::time_point deadline = now;
    // Zero or a negative time keeps the deadline at now, so the state is tested once without
    // waiting. A time longer than the clock has left is cut to the clock's last point, which keeps
    // the addition from overflowing.
    if (milliseconds > 0) {
        const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
        deadline =
            room.count() <= milliseconds ? Clock::time_point::max() : now + std::chrono::milliseconds(milliseconds);
    }
    std::unique_lock l(networkLock);
    networkChanged.wait_until(l, deadline, [this] { return network.state != 0; });
    return network.state != 0;
}

Pelmo::CertificateStatus Server::certificateStatus()
{
    std::lock_guard g(certificateLock);
    return certificate;
}

void Server::setLetsEncryptAgreed(bool agreed)
{
    // Start comes first because loading the settings overwrites the consent with the stored one.
    // If the server cannot start, the new consent is still saved for the next attempt.
    start(nullptr);
    {
        std::lock_guard g(certificateLock);
        certificate.letsEncryptAgreed = agreed;
        if (!agreed)
            certificate.error.clear();
        // Set under the lock that guards the consent, before the wake-up, so the request is on
        // record even if the certificate thread is busy at that moment.
        certificateRecheck = true;
    }
    certificateWake.notify_all();
    saveSettings();
}

int Server::slotForToken(const QByteArray &token)
{
    // Compared in constant time and over every slot, so the time of an
    // answer tells nothing about how much of a token was right.
    int found = 0;
    for (int n = 1; n <= Pelmo::kSlots; ++n) {
        QByteArray mine;
        {
            Guest &g = guest(n);
            std::lock_guard l(g.lock);
            mine = g.token.toUtf8();
        }
        // The comparison stands before the test of found, so it also runs for the slots after a
        // match. The result stays 0 when no token matches.
        if (sameBytes(mine, token) && found == 0)
            found = n;
    }
    return found;
}

std::string Server::accept(int slot, const std::string &offer, const QByteArray &page, QString *error,
                           bool *turnedAway)
{
    if (turnedAway)
        *turnedAway = false;
    // Copied under the lock and called outside it, so a handler that takes long does not hold up
    // setOfferHandler.
    Pelmo::OfferHandler handler;
    {
        std::lock_guard g(m_offerLock);
        handler = m_offerHandler;
    }
    if (!handler)
        return acceptCall(slot, offer, page, error, turnedAway);
    // A set handler gets neither the page mark nor turnedAway, which therefore stays false on this
    // path.
    return handler(slot, offer, error);
}

void Server::setOfferHandler(Pelmo::OfferHandler handler)
{
    std::lock_guard g(m_offerLock);
    m_offerHandler = std::move(handler);
}

bool Server::replaceCall(int slot, std::shared_ptr<Call> call, const QByteArray &page, QString *why)
{
    Guest &g = guest(slot);
    // A missing or malformed mark becomes empty and never matches, so such a page cannot take over
    // a call on air, not even its own.
    const QByteArray mark = pageMark(page);
    std::shared_ptr<Call> old;
    {
        std::lock_guard words(g.wordLock);
        std::unique_lock l(g.lock);
        // The page on air that calls again has given its call up (after a
        // stall, say) before the studio heard so: it goes on with the new
        // call and keeps its place, so no other browser gets in meanwhile.
        const bool samePage = sameBytes(g.page, mark);
        if (g.connected && !samePage) {
            l.unlock();
            // The link opened in another browser (or by someone who has it)
            // neither takes the place of the guest on air nor ends their call;
            // its page asks again every few seconds and gets in once this call ends.
            if (!std::exchange(g.turnedAwayTold, true))
                logEvent(LogLevel::Warning, QStringLiteral("Pelmo"),
                         QStringLiteral("Guest %1 stays on air: another browser opened the link and waits until "
                                        "this call ends.")
                             .arg(slot));
            if (why)
                *why =
                    QStringLiteral("guest %1 is in a call on this link; this page joins once that call ends").arg(slot);
            return false;
        }
        old = std::exchange(g.connection, std::move(call));
        g.page = mark;
        l.unlock();
        // The connected flag stays up through the exchange, so receivers see no break and the new
        // call's Connected report does not announce the guest a second time. Otherwise
        // callConnected starts afresh for this call.
        if (g.connected)
            logEvent(LogLevel::Info, QStringLiteral("Pelmo"),
                     QStringLiteral("Guest %1 called again from the same page; the call goes on.").arg(slot));
        else
            g.callConnected = false;
    }
    // Closed outside wordLock: a report of the old call may be waiting for it.
    if (old)
        old->close();
    return true;
}

bool Server::callStateChanged(int slot, const std::weak_ptr<Call> &call, CallEvent event, const QString &why)
{
    Guest &g = guest(slot);
    std::lock_guard words(g.wordLock);
    {
        std::lock_guard l(g.lock);
        // The report counts only while its call is still the one in the slot. A call that is gone,
        // was replaced or was taken out by newToken or dropCalls gets false.
        const std::shared_ptr<Call> current = call.lock();
        if (!current || current != g.connection)
            return false; // a replaced call's report
    }
    switch (event) {
    case CallEvent::Connected:
        // Receivers and the log hear only of a real change. The lost flag chooses between "is
        // back" and "joined", so it is cleared after the message.
        if (!g.connected.exchange(true)) {
            g.tellConnection(true);
            logEvent(LogLevel::Info, QStringLiteral("Pelmo"),
                     (g.lost ? QStringLiteral("Guest %1 is back.") : QStringLiteral("Guest %1 joined.")).arg(slot));
        }
        g.callConnected = true;
        g.lost = false;
        keyframeWanted = true;
        setProblem(slot, QString());
        break;
    case CallEvent::Lost:
        // Has to be noted before endConnection, which clears connected. The call stays in the
        // slot, so a later Connected report from it is still accepted.
        if (g.connected)
            g.lost = true;
        endConnection(slot, LogLevel::Warning,
                      QStringLiteral("Guest %1 dropped out: the guest's browser stopped answering.").arg(slot));
        break;
    case CallEvent::Failed:
        // A call that was on air was dropped; only one that never was could not connect.
        if (g.connected)
            g.lost = true;
        endConnection(slot, LogLevel::Warning, QStringLiteral("Guest %1 was dropped: %2").arg(slot).arg(why));
        // The reason is kept for callProblem in both cases but logged only if this call never
        // connected. A call that was on air has its "was dropped" line from endConnection; one
        // reported Lost before has its "dropped out" line already.
        setProblem(slot, why, !g.callConnected);
        break;
    case CallEvent::Closed:
        // Leaving on purpose makes the next call a fresh "joined". After a Lost report connected
        // is already down, so lost stays set and the next call reads "is back".
        if (g.connected)
            g.lost = false;
        endConnection(slot, LogLevel::Info, QStringLiteral("Guest %1 left.").arg(slot));
        break;
    }
    return true;
}

// Called with the slot's wordLock held and its lock free. Does nothing for a slot that is not
// connected, so several endings of one call give one callback and one log line.
void Server::endConnection(int slot, LogLevel level, const QString &word)
{
    Guest &g = guest(slot);
    if (!g.connected.exchange(false))
        return;
    g.tellConnection(false);
    g.turnedAwayTold = false;
    logEvent(level, QStringLiteral("Pelmo"), word);
}

void Server::setConnected(int slot, bool isConnected)
{
    Guest &g = guest(slot);
    std::lock_guard words(g.wordLock);
    if (g.connected.exchange(isConnected) != isConnected)
        g.tellConnection(isConnected);
}

void Server::setProblem(int slot, const QString &text, bool told)
{
    Guest &g = guest(slot);
    {
        std::lock_guard l(g.lock);
        // The same reason again, as from a page that keeps retrying, is not logged a second time.
        if (g.problem == text)
            return;
        g.problem = text;
    }
    if (!text.isEmpty() && told)
        logEvent(LogLevel::Warning, QStringLiteral("Pelmo"),
                 QStringLiteral("Guest %1 could not connect: %2").arg(slot).arg(text));
}

bool Server::isRunning()
{
    std::lock_guard g(controlLock);
    return running;
}

bool Server::start(QString *error)
{
    // Held for the whole start, so two callers asking at once cannot bind the port or launch the
    // threads twice.
    std::lock_guard control(controlLock);
    if (running)
        return true;
    loadSettings();
    if (!ensureCertificate(error))
        return false;
    const QByteArray bind = Pelmo::bindAddress();
    mbedtls_net_init(&listener);
    const int bound =
        mbedtls_net_bind(&listener, bind.constData(), QByteArray::number(port).constData(), MBEDTLS_NET_PROTO_TCP);
    // running is still false here, so a later start tries again from the beginning, settings
    // included.
    if (bound != 0) {
        if (error)
            *error = QStringLiteral("port %1: %2").arg(port).arg(Pelmo::tlsErrorText(bound));
        mbedtls_net_free(&listener);
        return false;
    }
    mbedtls_net_set_nonblock(&listener);
    // The flags are set before the first thread is launched, so no thread finds the values left by
    // an earlier stop.
    stopping = false;
    running = true;
    serving = true;
    acceptThread = std::thread([this] { acceptLoop(); });
    if (bind == "0.0.0.0") {
        networkThread = std::thread([this] { checkNetwork(); });
    } else {
        // Bound to one chosen address there is no router to ask. The state is settled at once, so
        // waitForNetwork does not wait, and networkThread stays unused.
        Pelmo::NetworkStatus status;
        status.state = 3;
        status.localAddress = QString::fromUtf8(bind);
        status.message = QStringLiteral("test");
        setNetworkStatus(status);
    }
    certificateThread = std::thread([this] { keepCertificate(); });
    // Media shares the port number over UDP; without it offers go unanswered.
    QString why;
    {
        std::lock_guard media(mediaLock);
        // A failure here is only logged: the server keeps running and start still reports success.
        if (!rtcHost->start(QString::fromUtf8(bind), port, &why))
            qCWarning(lcPelmo) << "guest media:" << why;
    }
    returnThread = std::thread([this] { returnPictureLoop(); });
    return true;
}

void Server::stop()
{
    {
        std::lock_guard control(controlLock);
        if (!running) {
            dropCalls(); // nothing to do unless a call was reported without a start
            return;
        }
        // controlLock is let go before the joins below, so isRunning answers false at once instead
        // of waiting for the threads.
        running = false;
    }
    serving = false;
    stopping = true;
    {
        std::lock_guard g(certificateLock);
        certificateRecheck = true;
    }
    certificateWake.notify_all();
    {
        // Both flags are already changed when this lock is taken, so a thread that tests them
        // under it before sleeping cannot miss the wake-up that follows.
        std::lock_guard g(pictureLock);
        picture = QImage();
        pictureFresh = false;
    }
    pictureReady.notify_all();
    for (std::thread *t : {&acceptThread, &networkThread, &certificateThread, &returnThread})
        if (t->joinable())
            t->join();
    // Done after networkThread has ended, so the mapping's state is final. The exchange makes sure
    // one mapping is removed once.
    if (portMapped.exchange(false))
        deletePortMapping(publicPort);
    // Connections run on detached threads that cannot be joined, so they get a limited time to
    // finish.
    for (int i = 0; i < kStopPolls && activeConnections > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
    dropCalls();
    std::lock_guard media(mediaLock);
    rtcHost->stop();
}

void Server::dropCalls()
{
    for (int n = 1; n <= Pelmo::kSlots; ++n) {
        Guest &g = guest(n);
        std::shared_ptr<Call> taken;
        {
            std::lock_guard words(g.wordLock);
            {
                std::lock_guard l(g.lock);
                taken = std::move(g.connection);
                g.page.clear();
            }
            // Cleared so that the first call after a restart counts as joining, not as coming
            // back.
            g.lost = false;
            endConnection(n, LogLevel::Info,
                          QStringLiteral("Guest %1 is not connected: the guest-call server stopped.").arg(n));
        }
        if (taken)
            taken->close();
    }
}

Server &server()
{
    // Left allocated at exit: connection threads still serving after stop's
    // wait are detached and may end later, so the object must outlive them.
    static Server *instance = [] {
        auto *s = new Server;
        // Covers an exit without an earlier stop. After one, this second call finds running false
        // and only drops calls that are left.
        std::atexit([] { server().stop(); });
        return s;
    }();
    return *instance;
}

QString settingsPath()
{
    return QDir(Pelmo::folder()).filePath(QStringLiteral("links.json"));
}

// Gives the mark back unchanged if it has 16 to 64 characters out of letters, digits, "-" and "_",
// otherwise empty: one of 15 characters counts as no mark at all.
QByteArray pageMark(const QByteArray &sent)
{
    if (sent.size() < kMinPageMark || sent.size() > kMaxPageMark)
        return {};
    for (const char c : sent)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return {};
    return sent;
}

QString makeToken()
{
    QString token;
    token.reserve(kTokenLength);
    // The top five bits of a 32-bit number give 0 to 31, one for each character of the alphabet,
    // so all are equally likely. Ten of them make 50 random bits.
    for (int i = 0; i < kTokenLength; ++i)
        token.append(QLatin1Char(kTokenAlphabet[QRandomGenerator::system()->generate() >> 27]));
    return token;
}

} // namespace pelmo
