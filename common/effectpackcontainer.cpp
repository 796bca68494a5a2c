#include "common/effectpackcontainer.h"

#include "common/bands.h"
#include "common/sha256blocks.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const QByteArray kTag = QByteArrayLiteral("JVPXF");
constexpr int kCompressionLevel = 9;
// Pieces of a large text: level 7 finds as much as 9 in a 32 KiB piece, while
// 9 chases long chains through a repeating text for several times as long.
constexpr int kPieceLevel = 7;

const QByteArray &packKey()
{
    static const QByteArray key = QCryptographicHash::hash(QByteArrayLiteral("Quennic JORV pack container 1"),
                                                           QCryptographicHash::Sha256);
    return key;
}

// One SHA-256 per 32 bytes of body, each from a copy of a hash that has
// already taken the key and the nonce. The blocks are independent (a counter
// each), so a large body is masked in bands on several cores.
void maskInPlace(char *at, qsizetype size, const QByteArray &nonce)
{
    Sha256Blocks base;
    base.update(packKey().constData(), size_t(packKey().size()));
    base.update(nonce.constData(), size_t(nonce.size()));
    const int blocks = int((size + 31) / 32);
    constexpr int kBlocksPerBand = 2048; // 64 KiB: smaller bodies stay on this thread
    const int count = std::max(1, std::min(bands::idealBandCount(), blocks / kBlocksPerBand));
    bands::run(blocks, count, [&](int first, int end) {
        unsigned char stream[32];
        for (int block = first; block < end; ++block) {
            const quint32 counter = quint32(block);
            const unsigned char c[4] = {uchar(counter >> 24), uchar(counter >> 16), uchar(counter >> 8),
                                        uchar(counter)};
            Sha256Blocks h = base;
            h.update(c, 4);
            h.finish(stream);
            const qsizetype offset = qsizetype(block) * 32;
            const qsizetype n = qMin<qsizetype>(32, size - offset);
            for (qsizetype i = 0; i < n; ++i)
                at[offset + i] = char(at[offset + i] ^ char(stream[i]));
        }
    });
}

QByteArray mask(QByteArray data, const QByteArray &nonce)
{
    maskInPlace(data.data(), data.size(), nonce);
    return data;
}

// HMAC-SHA-256 over the version byte, the nonce and the body.
void sealOver(char version, QByteArrayView nonce, QByteArrayView body, char *seal)
{
    hmacSha256(packKey(), {QByteArrayView(&version, 1), nonce, body}, reinterpret_cast<unsigned char *>(seal));
}

// The inflated length (4 bytes, big-endian) and a zlib stream at level 9, as
// qCompress makes it. A large text is deflated at level 7 in pieces on
// several cores, each piece primed with the 32 KiB before it and ended on a
// byte boundary, so the pieces join into one stream any zlib reads; the
// pieces have a fixed size, so the bytes do not depend on the number of
// cores. A piece without repeats worth finding holds Huffman-coded literals
// only. The stream's header says "maximum compression" (levels 7 to 9) either
// way, a hint readers do not use.
constexpr qsizetype kDeflatePiece = 32 * 1024;
constexpr qsizetype kDeflateWindow = 32 * 1024;
constexpr qsizetype kLargeText = 512 * 1024;
constexpr qsizetype kProbe = 2 * 1024;

// Deflated size of at most kProbe bytes at level 1 with the given strategy.
uLong probeSize(const Bytef *bytes, qsizetype n, int strategy)
{
    unsigned char out[kProbe + 512];
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, strategy) != Z_OK)
        return 0;
    z.next_in = const_cast<Bytef *>(bytes);
    z.avail_in = uInt(std::min(n, kProbe));
    z.next_out = out;
    z.avail_out = uInt(sizeof out);
    deflate(&z, Z_FINISH);
    const uLong made = z.total_out;
    deflateEnd(&z);
    return made;
}

// Whether looking for repeats pays in this piece: a text that repeats nothing
// (base64 of pictures or tables) gains nothing from it, so such a piece is
// coded with Huffman codes alone, several times quicker and no larger. Judged
// on a stretch at the piece's start and one in its middle.
bool repeatsPay(const Bytef *piece, qsizetype n)
{
    uLong matched = 0, plain = 0;
    for (const qsizetype at : {qsizetype(0), n / 2}) {
        matched += probeSize(piece + at, n - at, Z_DEFAULT_STRATEGY);
        plain += probeSize(piece + at, n - at, Z_HUFFMAN_ONLY);
    }
    return matched * 100 < plain * 98;
}

QByteArray deflateBody(const QByteArray &text)
{
    if (text.size() < kLargeText)
        return qCompress(text, kCompressionLevel);
    const qsizetype size = text.size();
    const int pieces = int((size + kDeflatePiece - 1) / kDeflatePiece);
    std::vector<QByteArray> out(static_cast<size_t>(pieces));
    std::vector<uLong> checks(static_cast<size_t>(pieces));
    std::atomic<bool> failed{false};
    bands::run(pieces, pieces, [&](int first, int end) {
        for (int k = first; k < end; ++k) {
            const qsizetype from = qsizetype(k) * kDeflatePiece;
            const qsizetype n = std::min(kDeflatePiece, size - from);
            const bool last = k == pieces - 1;
            const auto *bytes = reinterpret_cast<const Bytef *>(text.constData());
            const bool repeats = repeatsPay(bytes + from, n);
            z_stream z{};
            if (deflateInit2(&z, kPieceLevel, Z_DEFLATED, -15, 8, repeats ? Z_DEFAULT_STRATEGY : Z_HUFFMAN_ONLY)
                != Z_OK) {
                failed = true;
                continue;
            }
            checks[size_t(k)] = adler32(adler32(0, nullptr, 0), bytes + from, uInt(n));
            if (k > 0 && repeats)
                deflateSetDictionary(&z, bytes + from - kDeflateWindow, uInt(kDeflateWindow));
            QByteArray &piece = out[size_t(k)];
            piece.resize(qsizetype(deflateBound(&z, uLong(n))) + 16);
            z.next_in = const_cast<Bytef *>(bytes + from);
            z.avail_in = uInt(n);
            z.next_out = reinterpret_cast<Bytef *>(piece.data());
            z.avail_out = uInt(piece.size());
            const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
            if ((last ? result != Z_STREAM_END : result != Z_OK) || z.avail_in != 0)
                failed = true;
            piece.resize(piece.size() - qsizetype(z.avail_out));
            deflateEnd(&z);
        }
    });
    if (failed)
        return qCompress(text, kCompressionLevel);
    const quint32 length = quint32(size);
    uLong check = checks[0];
    for (int k = 1; k < pieces; ++k)
        check = adler32_combine(check, checks[size_t(k)], z_off_t(std::min(kDeflatePiece, size - qsizetype(k) * kDeflatePiece)));
    QByteArray body;
    qsizetype total = 4 + 2 + 4;
    for (const QByteArray &piece : out)
        total += piece.size();
    body.reserve(total);
    const char head[6] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length), char(0x78),
                          char(0xDA)};
    body.append(head, 6);
    for (const QByteArray &piece : out)
        body.append(piece);
    const char tail[4] = {char(check >> 24), char(check >> 16), char(check >> 8), char(check)};
    body.append(tail, 4);
    return body;
}

QString text(const char *source)
{
    return QCoreApplication::translate("editor::EffectPack", source);
}

const char kNotAPack[] = "This is not an JORV effect pack.";
const char kTooLarge[] = "This pack holds more than a pack of its kind may, so it is not opened.";

// Each format's caps: what its largest real packs need, several times over.
struct FormatCaps
{
    const char *format;
    PackContainer::Caps caps;
};
constexpr FormatCaps kFormatCaps[] = {
    // A look of up to 16 MiB, and keys for every parameter of a long clip.
    {PackContainer::kEffectPackFormat, {PackContainer::kMaxInflatedBytes, 600000}},
    // A board with its pictures and a few hundred places.
    {PackContainer::kMapPackFormat, {16 * 1024 * 1024, 200000}},
    // A design's layers, formulas and embedded pictures; its file is at most 4 MiB.
    {PackContainer::kTextDesignFormat, {8 * 1024 * 1024, 200000}},
};
constexpr PackContainer::Caps kLargestCaps{PackContainer::kMaxInflatedBytes, 600000};

enum class Inflated { Ok, Broken, TooLarge };

// zlib's own stream, so a lying length prefix cannot make it allocate more
// than the cap.
Inflated inflateCapped(const QByteArray &packed, qint64 cap, QByteArray *out)
{
    if (packed.size() < 4)
        return Inflated::Broken;
    const quint32 claimed = quint32(uchar(packed[0])) << 24 | quint32(uchar(packed[1])) << 16
                            | quint32(uchar(packed[2])) << 8 | quint32(uchar(packed[3]));
    if (claimed > cap)
        return Inflated::TooLarge;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return Inflated::Broken;
    out->resize(qMax<qsizetype>(claimed, 64));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData() + 4));
    z.avail_in = uInt(packed.size() - 4);
    qsizetype produced = 0;
    int result = Z_OK;
    bool tooLarge = false;
    while (result == Z_OK) {
        if (produced == out->size()) {
            if (out->size() >= cap) {
                tooLarge = true;
                break;
            }
            out->resize(qMin<qsizetype>(out->size() * 2, cap));
        }
        z.next_out = reinterpret_cast<Bytef *>(out->data() + produced);
        z.avail_out = uInt(out->size() - produced);
        result = inflate(&z, Z_NO_FLUSH);
        produced = out->size() - qsizetype(z.avail_out);
        if (result == Z_BUF_ERROR && z.avail_out > 0)
            break; // input ended early
        if (result == Z_BUF_ERROR)
            result = Z_OK;
    }
    inflateEnd(&z);
    out->resize(produced);
    if (result == Z_STREAM_END)
        return Inflated::Ok;
    return tooLarge ? Inflated::TooLarge : Inflated::Broken;
}

// Whether the JSON text holds at most `cap` values, counted before the
// parser builds them: every list, object and separator outside a string.
bool valuesWithin(const QByteArray &json, qint64 cap)
{
    qint64 values = 0;
    bool inString = false;
    const char *at = json.constData();
    const char *const end = at + json.size();
    for (; at < end; ++at) {
        const char c = *at;
        if (inString) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == ',' || c == '[' || c == '{')
            ++values;
        if (values > cap)
            return false;
    }
    return true;
}

QByteArray freshNonce()
{
    QByteArray nonce(PackContainer::kNonceBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), PackContainer::kNonceBytes / 4);
    return nonce;
}

QByteArray sealTextWithNonce(const QByteArray &json, const QByteArray &nonce);

} // namespace

namespace PackContainer {

Caps capsFor(const char *format)
{
    for (const FormatCaps &f : kFormatCaps) {
        if (format && std::strcmp(format, f.format) == 0)
            return f.caps;
    }
    return kLargestCaps;
}

QByteArray sealWithNonce(const QJsonObject &root, const QByteArray &nonce)
{
    return sealTextWithNonce(QJsonDocument(root).toJson(QJsonDocument::Compact), nonce);
}

QByteArray sealText(const QByteArray &json)
{
    return sealTextWithNonce(json, freshNonce());
}

} // namespace PackContainer

namespace {

QByteArray sealTextWithNonce(const QByteArray &json, const QByteArray &nonce)
{
    using namespace PackContainer;
    // Laid out once: the body is deflated, then masked and sealed where it lies.
    const QByteArray deflated = deflateBody(json);
    QByteArray out(kHeaderBytes + deflated.size(), Qt::Uninitialized);
    char *at = out.data();
    std::memcpy(at, kTag.constData(), 5);
    at[5] = char(kVersion);
    std::memcpy(at + 6, nonce.constData(), kNonceBytes);
    char *body = at + kHeaderBytes;
    std::memcpy(body, deflated.constData(), size_t(deflated.size()));
    maskInPlace(body, deflated.size(), nonce);
    sealOver(char(kVersion), QByteArrayView(nonce.constData(), kNonceBytes), QByteArrayView(body, deflated.size()),
             at + 6 + kNonceBytes);
    return out;
}

} // namespace

QByteArray sealPack(const QJsonObject &root)
{
    return PackContainer::sealWithNonce(root, freshNonce());
}

namespace {

bool openWithCaps(const QByteArray &bytes, const PackContainer::Caps &caps, QJsonObject *root, QString *why)
{
    using namespace PackContainer;
    auto fail = [why](const char *message) {
        if (why)
            *why = text(message);
        return false;
    };
    if (bytes.size() < kHeaderBytes || !bytes.startsWith(kTag))
        return fail(kNotAPack);
    const int version = uchar(bytes[5]);
    if (version > kVersion)
        return fail("This effect pack was made by a newer JORV Editor; update the editor to open it.");
    const QByteArray nonce = bytes.mid(6, kNonceBytes);
    const QByteArray seal = bytes.mid(6 + kNonceBytes, kSealBytes);
    const QByteArrayView body(bytes.constData() + kHeaderBytes, bytes.size() - kHeaderBytes);
    char expected[kSealBytes];
    sealOver(char(version), nonce, body, expected);
    // Compared in full, not stopping at the first difference.
    int diff = 0;
    for (int i = 0; i < kSealBytes; ++i)
        diff |= expected[i] ^ seal[i];
    if (diff != 0)
        return fail("The effect pack was changed or damaged after it was saved, so it is not opened.");
    QByteArray json;
    const Inflated inflated = inflateCapped(mask(body.toByteArray(), nonce), caps.inflatedBytes, &json);
    if (inflated == Inflated::TooLarge)
        return fail(kTooLarge);
    if (inflated != Inflated::Ok)
        return fail(kNotAPack);
    if (!valuesWithin(json, caps.values))
        return fail(kTooLarge);
    if (root)
        *root = QJsonDocument::fromJson(json).object();
    return true;
}

} // namespace

bool openPack(const QByteArray &bytes, QJsonObject *root, QString *why)
{
    return openWithCaps(bytes, kLargestCaps, root, why);
}

QJsonObject openSealedPack(const QByteArray &bytes, QString *why)
{
    QJsonObject root;
    return openPack(bytes, &root, why) ? root : QJsonObject();
}

bool openPackOfFormat(const QByteArray &bytes, const char *format, QJsonObject *root, QString *why)
{
    QJsonObject opened;
    if (!openWithCaps(bytes, PackContainer::capsFor(format), &opened, why))
        return false;
    if (opened.value(QStringLiteral("format")).toString() != QLatin1String(format)) {
        if (why)
            *why = text(kNotAPack);
        return false;
    }
    if (root)
        *root = opened;
    return true;
}
