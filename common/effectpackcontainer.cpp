#include "common/effectpackcontainer.h"

#include "common/bands.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <mbedtls/md.h>
#include <mbedtls/sha256.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

const QByteArray kTag = QByteArrayLiteral("JVPXF");
constexpr int kCompressionLevel = 9;

const QByteArray &packKey()
{
    static const QByteArray key = QCryptographicHash::hash(QByteArrayLiteral("Quennic JORV pack container 1"),
                                                           QCryptographicHash::Sha256);
    return key;
}

// One SHA-256 per 32 bytes of body, each from a copy of a context that has
// already taken the key and the nonce. The blocks are independent (a counter
// each), so a large body is masked in bands on several cores.
QByteArray mask(const QByteArray &data, const QByteArray &nonce)
{
    QByteArray out = data;
    mbedtls_sha256_context base;
    mbedtls_sha256_init(&base);
    mbedtls_sha256_starts_ret(&base, 0);
    mbedtls_sha256_update_ret(&base, reinterpret_cast<const unsigned char *>(packKey().constData()),
                              size_t(packKey().size()));
    mbedtls_sha256_update_ret(&base, reinterpret_cast<const unsigned char *>(nonce.constData()), size_t(nonce.size()));
    char *at = out.data();
    const qsizetype size = out.size();
    const int blocks = int((size + 31) / 32);
    constexpr int kBlocksPerBand = 2048; // 64 KiB: smaller bodies stay on this thread
    const int count = std::max(1, std::min(bands::idealBandCount(), blocks / kBlocksPerBand));
    bands::run(blocks, count, [&](int first, int end) {
        mbedtls_sha256_context ctx;
        mbedtls_sha256_init(&ctx);
        unsigned char stream[32];
        for (int block = first; block < end; ++block) {
            const quint32 counter = quint32(block);
            const unsigned char c[4] = {uchar(counter >> 24), uchar(counter >> 16), uchar(counter >> 8),
                                        uchar(counter)};
            mbedtls_sha256_clone(&ctx, &base);
            mbedtls_sha256_update_ret(&ctx, c, 4);
            mbedtls_sha256_finish_ret(&ctx, stream);
            const qsizetype offset = qsizetype(block) * 32;
            const qsizetype n = qMin<qsizetype>(32, size - offset);
            for (qsizetype i = 0; i < n; ++i)
                at[offset + i] = char(at[offset + i] ^ char(stream[i]));
        }
        mbedtls_sha256_free(&ctx);
    });
    mbedtls_sha256_free(&base);
    return out;
}

QByteArray sealOver(const QByteArray &versionNonceBody)
{
    QByteArray seal(32, Qt::Uninitialized);
    mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_SHA256),
                    reinterpret_cast<const unsigned char *>(packKey().constData()), size_t(packKey().size()),
                    reinterpret_cast<const unsigned char *>(versionNonceBody.constData()),
                    size_t(versionNonceBody.size()), reinterpret_cast<unsigned char *>(seal.data()));
    return seal;
}

QString text(const char *source)
{
    return QCoreApplication::translate("editor::EffectPack", source);
}

const char kNotAPack[] = "This is not an JORV effect pack.";

// zlib's own stream, so a lying length prefix cannot make it allocate more
// than the cap.
bool inflateCapped(const QByteArray &packed, QByteArray *out)
{
    if (packed.size() < 4)
        return false;
    const quint32 claimed = quint32(uchar(packed[0])) << 24 | quint32(uchar(packed[1])) << 16
                            | quint32(uchar(packed[2])) << 8 | quint32(uchar(packed[3]));
    if (claimed > PackContainer::kMaxInflatedBytes)
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    out->resize(qMax<qsizetype>(claimed, 64));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData() + 4));
    z.avail_in = uInt(packed.size() - 4);
    qsizetype produced = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        if (produced == out->size()) {
            if (out->size() >= PackContainer::kMaxInflatedBytes)
                break;
            out->resize(qMin<qsizetype>(out->size() * 2, PackContainer::kMaxInflatedBytes));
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
    return result == Z_STREAM_END;
}

} // namespace

namespace PackContainer {

QByteArray sealWithNonce(const QJsonObject &root, const QByteArray &nonce)
{
    const QByteArray body = mask(qCompress(QJsonDocument(root).toJson(QJsonDocument::Compact), kCompressionLevel), nonce);
    const QByteArray signedPart = QByteArray(1, char(kVersion)) + nonce + body;
    return kTag + QByteArray(1, char(kVersion)) + nonce + sealOver(signedPart) + body;
}

} // namespace PackContainer

QByteArray sealPack(const QJsonObject &root)
{
    QByteArray nonce(PackContainer::kNonceBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), PackContainer::kNonceBytes / 4);
    return PackContainer::sealWithNonce(root, nonce);
}

bool openPack(const QByteArray &bytes, QJsonObject *root, QString *why)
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
    const QByteArray body = bytes.mid(kHeaderBytes);
    const QByteArray expected = sealOver(QByteArray(1, char(version)) + nonce + body);
    // Compared in full, not stopping at the first difference.
    int diff = 0;
    for (int i = 0; i < kSealBytes; ++i)
        diff |= expected[i] ^ seal[i];
    if (diff != 0)
        return fail("The effect pack was changed or damaged after it was saved, so it is not opened.");
    QByteArray json;
    if (!inflateCapped(mask(body, nonce), &json))
        return fail(kNotAPack);
    if (root)
        *root = QJsonDocument::fromJson(json).object();
    return true;
}

QJsonObject openSealedPack(const QByteArray &bytes, QString *why)
{
    QJsonObject root;
    return openPack(bytes, &root, why) ? root : QJsonObject();
}

bool openPackOfFormat(const QByteArray &bytes, const char *format, QJsonObject *root, QString *why)
{
    QJsonObject opened;
    if (!openPack(bytes, &opened, why))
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
