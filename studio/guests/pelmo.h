#pragma once

#include "studio/sources/networkinput.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <string>

// The guest-call server: one object for the process with eight guest slots,
// each with a secret link. Every member acts on that one server, made on first
// use; main gives it its folder and stops it before quitting, and it starts on
// demand (a guest source opening, a link asked for, the consent changing).
class Pelmo
{
public:
    static constexpr int kSlots = 8;

    struct Handlers
    {
        std::function<int(const QString &name)> openMix;
        std::function<void(int key, float *out, int frames)> readMix;
        std::function<void(int key)> closeMix;
    };

    // 0 not checked yet; 1 reachable, the router forwards the public port;
    // 2 a public address but no mapping (message says why); 3 not reachable.
    struct NetworkStatus
    {
        int state = 0;
        QString publicAddress;
        QString localAddress;
        QString message;
    };

    struct CertificateStatus
    {
        bool letsEncryptAgreed = false;
        bool trusted = false;
        bool busy = false;
        qint64 expires = 0; // seconds since 1970, end of the trusted certificate
        QString address;    // the address the trusted certificate names
        QString error;      // why the last order failed
    };

    // Keeps a source's handlers attached to its slot while held.
    class Ticket;
    // Answers a guest's offer (SDP text) for a slot; empty with the reason on failure.
    using OfferHandler = std::function<std::string(int slot, const std::string &offer, QString *error)>;

    static void setFolder(const QString &folder);
    static QString folder();
    static bool start(QString *error);
    static void stop();
    static void setHandlers(std::function<int(const QString &name)> openMix,
                            std::function<void(int key, float *out, int frames)> readMix,
                            std::function<void(int key)> closeMix);
    static std::shared_ptr<Ticket> attach(int slot, NetworkInput::Handlers handlers);
    static QString sourceId(int slot);
    static int slotOf(const QString &id);
    static bool isGuestSource(const QString &id);
    static bool isConnected(int slot);
    // Why the slot's last call did not connect, in the operator's words;
    // empty once a call connects, and outside 1..8.
    static QString callProblem(int slot);
    static bool anyGuest();
    static QString link(int slot);
    static void renewLink(int slot);
    static int port();
    static int publicPort();
    static NetworkStatus networkStatus();
    static CertificateStatus certificateStatus();
    // Why the links were not all stored the last time (the older ones are
    // kept for the next start); empty when they were.
    static QString storeProblem();
    static bool waitForNetwork(int milliseconds);
    static void setLetsEncryptAgreed(bool agreed);
    static void sendReturnPicture(const QImage &picture);
    // Where the media side answers offers; until set, offers fail with "no answer".
    static void setOfferHandler(OfferHandler handler);
    // The studio's answer made reachable from the internet: the public
    // address as a candidate after each "c=IN " line, Opus at 128 kbit/s
    // with in-band error correction, no transport-wide feedback.
    static std::string rewriteAnswer(const std::string &sdp, const std::string &publicAddress, int publicPort);
    // The Mbed TLS description of an error code.
    static QString tlsErrorText(int code);
    // "JORV_PELMO_BIND" when set and not empty, else "0.0.0.0".
    static QByteArray bindAddress();

    // Names kept for the callers made before the server had its static interface.
    static Pelmo &instance();
    void setHandlers(Handlers handlers);
    Handlers handlers() const;
    QImage lastReturnPicture() const;
    bool isRunning() const;
    // The call of slot 1..8 reports whether its guest is connected; other slots are ignored.
    void setConnected(int slot, bool connected);

private:
    Pelmo() = default;
};
