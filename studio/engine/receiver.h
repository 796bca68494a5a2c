#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct Scene;

// The addresses of camera receivers: listeners on which the studio waits for
// an SRT or RTMP sender, what a sender enters, and the secrets they carry.
namespace receiver {

constexpr int kRtmpFirstPort = 1935;
constexpr int kSrtFirstPort = 9001;
constexpr int kPortRange = 100;
constexpr int kPassphraseMin = 10;
constexpr int kPassphraseMax = 79;
constexpr int kPassphraseLength = 16;
// A layer counts as sending while its last picture is younger than this.
constexpr qint64 kSendingMs = 1999;
// Generated passphrases leave out the letters and digits that look alike.
inline constexpr char kPassphraseAlphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// "srt://0.0.0.0:P?mode=listener[&passphrase=...&pbkeylen=16]" or "rtmp://0.0.0.0:P/live/KEY" ("cam" for no key).
QString listenerUrl(bool srt, int port, const QString &key, const QString &passphrase);
// The third part of an RTMP address's path; empty for other addresses.
QString listenerStreamKey(const QString &address);
// The decoded "passphrase" of an SRT address; empty otherwise.
QString srtPassphrase(const QString &address);
// What a sender enters: "srt://HOST:PORT" or "rtmp://HOST:PORT/live".
QString receiverAddress(const QString &listener, const QString &host);
// What phone apps read from the QR code: the server with the passphrase or the key.
QString receiverLink(const QString &listener, const QString &host);

// This computer's first IPv4 address in the local network, "127.0.0.1" without one.
QString lanAddresses();
// Interface names that stand for virtual switches and containers, not the network.
bool isVirtualAdapterName(const QString &name);

// 16 characters of the alphabet from the system's secure random source.
QString makePassphrase();
// Empty (no encryption) or 10 to 79 characters.
bool isValidPassphrase(const QString &passphrase);
// Letters, digits, "_" and "-" only.
QString cleanStreamKey(const QString &key);
// A new receiver's stream key: as unguessable as a passphrase, since its
// listener is open to every address and the key is all a sender must know.
QString makeStreamKey();

// The listener with a new stream key (RTMP) or a new passphrase (SRT), its
// port and other options kept: a sender that knew the old one is not let in.
QString withNewSecret(const QString &listener);

// The listener ports of every receiver layer of every scene, except the layer with `exceptSourceId`.
QList<int> listenerPorts(const QList<Scene> &scenes, qint64 exceptSourceId = 0);
// The first port of the protocol's range that no receiver uses and that this
// computer can open now (UDP for SRT, TCP for RTMP); -1 with the reason when none is.
int probePort(bool srt, const QList<int> &taken, QString *why);

// How the internet dialog reads the public host.
enum class PublicHost { Empty, Name, NotOnInternet, OwnAddress, Public };
PublicHost classifyPublicHost(const QString &text, const QStringList &ownAddresses);

} // namespace receiver
