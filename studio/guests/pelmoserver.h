#pragma once

// The guest-call server's own object, private to studio/guests (the studio
// uses Pelmo's static members). Lock order: controlLock before mediaLock,
// certificateLock, a slot's lock or randomLock; a slot's wordLock before its
// lock; a slot's lock before networkLock, before a receiver's lock. Every
// other lock is taken alone.
#include "common/logevent.h"
#include "studio/guests/httpslistener.h"
#include "studio/guests/pelmo.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class RtcHost;

namespace pelmo {

struct CertKey;

struct Receiver
{
    std::mutex lock;
    bool closed = false;
    NetworkInput::Handlers handlers;
};

// A guest call as the media side keeps it; closed when the slot drops it.
class Call
{
public:
    virtual ~Call() = default;
    virtual void close() = 0;
};

// What befell a slot's call, as its media side reports it.
enum class CallEvent {
    Connected,
    Lost,   // the guest's browser stopped answering; the call may come back
    Failed, // the call ended without a word from the guest
    Closed, // the guest's browser ended the call
};

struct Guest
{
    std::mutex lock;
    QString token;
    std::shared_ptr<Call> connection;
    QByteArray page; // the mark of the guest page whose offer made connection; empty when it gave none
    std::list<std::shared_ptr<Receiver>> receivers;
    std::atomic<bool> connected{false};
    QString problem; // why the slot's last call did not connect; empty once one does
    // Taken before lock: each change of connected is told to the receivers
    // and the log in the order it was made, whichever thread made it.
    std::mutex wordLock;
    // Under wordLock: the current call was connected once; the guest was
    // lost (not left), so the next call that connects brings them back; a
    // browser turned away from this call was told in the log.
    bool callConnected = false;
    bool lost = false;
    bool turnedAwayTold = false;

    void forEachReceiver(const std::function<void(const NetworkInput::Handlers &)> &fn);
    void tellConnection(bool connected);
};

class Server
{
public:
    Server();
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    bool start(QString *error);
    void stop();
    bool isRunning();
    void loadSettings();
    void saveSettings();
    void newToken(int slot);
    QString linkFor(int slot);
    void setNetworkStatus(const Pelmo::NetworkStatus &status);
    Pelmo::NetworkStatus networkStatus();
    bool waitForNetwork(int milliseconds);
    Pelmo::CertificateStatus certificateStatus();
    void setLetsEncryptAgreed(bool agreed);
    int randomBytes(unsigned char *out, size_t length);
    static int randomCallback(void *server, unsigned char *out, size_t length);
    // Slot 1..8 whose token is exactly these bytes, 0 for none; every slot is looked at.
    int slotForToken(const QByteArray &token);
    // The page is the mark the guest page sent with its offer (see pageMark);
    // *turnedAway says an empty answer is a wait for the guest on air.
    std::string accept(int slot, const std::string &offer, const QByteArray &page, QString *error,
                       bool *turnedAway = nullptr);
    void setOfferHandler(Pelmo::OfferHandler handler);
    // The media side puts its new call in the slot (dropping the old one)
    // and reports its states. A slot whose guest is connected keeps its call
    // for that guest's own page: another browser gets false, with why, and
    // tries again later; the page that holds the call goes on with the new
    // one, still connected, without a word to the receivers.
    bool replaceCall(int slot, std::shared_ptr<Call> call, const QByteArray &page = {}, QString *why = nullptr);
    // False when the call is no longer the slot's (its report is ignored).
    bool callStateChanged(int slot, const std::weak_ptr<Call> &call, CallEvent event, const QString &why = {});
    // The offer answered by a new call of the shared UDP port (guestcall.cpp).
    std::string acceptCall(int slot, const std::string &offer, const QByteArray &page, QString *error,
                           bool *turnedAway = nullptr);
    // The encoder thread of the programme sent back to the guests (returnpicture.cpp).
    void returnPictureLoop();
    void setConnected(int slot, bool connected);
    // The slot's call failed (or connected: an empty text); a call that
    // never connected is told once in the log.
    void setProblem(int slot, const QString &problem, bool told = true);
    Guest &guest(int slot) { return guests[size_t(slot - 1)]; }

    // Certificates (certificates.cpp).
    bool ensureCertificate(QString *error);
    bool loadPublicCertificate(const QByteArray &chain, const QByteArray &key, bool save);
    void installChallenge(const QByteArray &certificate, const QByteArray &key);
    void clearChallenge();
    void keepCertificate();

    // The listener (httpslistener.cpp).
    void acceptLoop();

    // The network check (networkcheck.cpp).
    void checkNetwork();

    std::mutex pictureLock;
    std::condition_variable pictureReady;
    QImage picture;
    bool pictureFresh = false;
    std::function<int(const QString &name)> openMixHandler;
    std::function<void(int key, float *out, int frames)> readMixHandler;
    std::function<void(int key)> closeMixHandler;
    std::atomic<bool> keyframeWanted{true};
    std::mutex controlLock;
    std::mutex randomLock;
    bool running = false;
    std::atomic<bool> stopping{false};
    std::atomic<bool> serving{false}; // running, for the engine thread's hand-over without controlLock
    std::atomic<int> activeConnections{0};
    ConnectionPlaces places;
    int port = 8443;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_ssl_config tlsConfig;
    mbedtls_x509_crt studioCertificate;
    mbedtls_pk_context studioKey;
    mbedtls_net_context listener;
    std::array<Guest, Pelmo::kSlots> guests;
    std::thread acceptThread;
    std::thread networkThread;
    std::mutex networkLock;
    std::condition_variable networkChanged;
    Pelmo::NetworkStatus network;
    std::atomic<bool> portMapped{false};
    int publicPort = 443;
    std::thread certificateThread;
    std::unique_ptr<RtcHost> rtcHost;
    std::mutex mediaLock; // the host's start, stop and new calls: a late offer may race stop
    std::thread returnThread;
    std::mutex certificateLock;
    std::condition_variable certificateWake;
    bool certificateRecheck = false;
    Pelmo::CertificateStatus certificate;
    std::mutex storeLock;
    QString storeProblem; // why the last save kept older tokens, empty when all were stored
    std::shared_ptr<CertKey> trustedCertificate;
    std::shared_ptr<CertKey> challengeCertificate;

private:
    void dropCalls();
    // Under the slot's wordLock: connected becomes false; the receivers and the log hear it once.
    void endConnection(int slot, LogLevel level, const QString &word);

    std::mutex m_offerLock;
    Pelmo::OfferHandler m_offerHandler;
};

// The one server of the process.
Server &server();
QString settingsPath();
// Ten characters of "abcdefghijkmnpqrstuvwxyz23456789" from the system's secure generator.
QString makeToken();
// The mark a guest page puts on its offers, as sent by the browser: it is
// kept only when it reads as a page's own random mark (16 to 64 letters,
// digits, '-' or '_'), else it is none and matches no call.
QByteArray pageMark(const QByteArray &sent);

} // namespace pelmo
