#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The sealed container shared by effect packs (".jvpxf"), weather-map packs
// (".jvpmap") and text designs (".jvbps"). Layout, all integers big-endian:
//
//   offset  size  contents
//   0       5     the tag "JVPXF"
//   5       1     the container version, 1
//   6       16    a random nonce
//   22      32    the seal: HMAC-SHA-256(key, version byte + nonce + body)
//   54      ...   the body: Z xor M, where
//                   Z = 4-byte inflated length + zlib stream of the compact
//                       JSON text (level 9; over 512 KiB deflated at level
//                       7 in 32 KiB pieces, each primed with the 32 KiB
//                       before it, or Huffman-coded alone where repeats gain
//                       nothing)
//                   M = SHA-256(key + nonce + counter) for counter 0, 1, 2,
//                       ... (4 bytes each), concatenated and cut to |Z|
//
//   key = SHA-256("Quennic JORV pack container 1")
//
// The mask keeps the contents from being read or edited casually; the seal
// shows whether the bytes changed since sealing. Both programs check the
// seal before anything is inflated; inflating stops at the cap of the
// pack's format (PackContainer::capsFor) whatever the length prefix claims,
// and the text is counted before it is parsed.
//
// Fixed vector (checked by tests/common/tst_effectpackcontainer.cpp and
// reproducible with any zlib, SHA-256 and HMAC): the object {"a":1} sealed
// with the nonce 00 01 02 ... 0f gives these 73 bytes:
//   4a5650584601 000102030405060708090a0b0c0d0e0f
//   320af53c6df7e48eb051d9627dd537e2682d7b964fc625882cee6d6580fea6fb
//   470153c7713191793893add22334cdee34e6cb
namespace PackContainer {
constexpr int kVersion = 1;
constexpr int kNonceBytes = 16;
constexpr int kSealBytes = 32;
constexpr int kHeaderBytes = 5 + 1 + kNonceBytes + kSealBytes;
// The largest pack file read, and the most any body may inflate to: an
// effect pack's 16 MiB look in base64 and room for the rest.
constexpr qint64 kMaxPackBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxInflatedBytes = 24 * 1024 * 1024;

// What a pack of one format may unfold to: bytes of JSON text, and JSON
// values in it (numbers, texts, lists and objects alike, each costing a
// parser far more than its bytes), so that a small file cannot make its
// reader take gigabytes.
struct Caps
{
    qint64 inflatedBytes = kMaxInflatedBytes;
    qint64 values = 0;
};
// The caps of a format; a format not known here gets the largest.
Caps capsFor(const char *format);

// The "format" values of the JSON inside; a pack without the right one is
// refused by its reader.
inline constexpr char kEffectPackFormat[] = "jorv-effect-pack";
inline constexpr char kMapPackFormat[] = "jorv-map-pack";
inline constexpr char kTextDesignFormat[] = "jorv-text-design";

// Seals with a given nonce (kNonceBytes long); for fixed vectors only.
QByteArray sealWithNonce(const QJsonObject &root, const QByteArray &nonce);
// Seals compact JSON text as it is given, with a fresh nonce: for a writer
// that holds the text already.
QByteArray sealText(const QByteArray &json);
} // namespace PackContainer

// Opens a sealed container of this or an older version whose seal holds.
// On success *root is the JSON document's top-level object (empty when it is
// none) and *why is untouched; on failure *why says which of "not a pack",
// "newer version" or "changed or damaged" applies.
bool openPack(const QByteArray &bytes, QJsonObject *root, QString *why = nullptr);
// Seals the object with a fresh random nonce; never fails, and sealing the
// same object twice gives different bytes.
QByteArray sealPack(const QJsonObject &root);
// openPack's object, or an empty one with the reason in *why.
QJsonObject openSealedPack(const QByteArray &bytes, QString *why = nullptr);
// openPack, then the object's "format" must equal the given one; an object
// without it (or `{}`) is "not a pack".
bool openPackOfFormat(const QByteArray &bytes, const char *format, QJsonObject *root, QString *why = nullptr);
