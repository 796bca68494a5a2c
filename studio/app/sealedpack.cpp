#include "studio/app/sealedpack.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

const QByteArray kTag = QByteArrayLiteral("JVPXF");
constexpr int kNonceBytes = 16;
constexpr int kSealBytes = 32;
constexpr int kHeaderBytes = 5 + 1 + kNonceBytes + kSealBytes;
constexpr qsizetype kMaxInflated = 64 * 1024 * 1024;

QByteArray packKey()
{
    static const QByteArray key = QCryptographicHash::hash(QByteArrayLiteral("Quennic JORV pack container 1"),
                                                           QCryptographicHash::Sha256);
    return key;
}

QByteArray mask(const QByteArray &data, const QByteArray &nonce)
{
    QByteArray out = data;
    QByteArray block;
    for (qsizetype at = 0; at < out.size(); ++at) {
        const qsizetype inBlock = at % 32;
        if (inBlock == 0) {
            QCryptographicHash h(QCryptographicHash::Sha256);
            const quint32 counter = quint32(at / 32);
            const char c[4] = {char(counter >> 24), char(counter >> 16), char(counter >> 8), char(counter)};
            h.addData(packKey());
            h.addData(nonce);
            h.addData(QByteArrayView(c, 4));
            block = h.result();
        }
        out[at] = char(out[at] ^ block[inBlock]);
    }
    return out;
}

QByteArray sealOver(const QByteArray &versionNonceBody)
{
    return QMessageAuthenticationCode::hash(versionNonceBody, packKey(), QCryptographicHash::Sha256);
}

QString text(const char *source)
{
    return QCoreApplication::translate("EffectPacks", source);
}

} // namespace

QByteArray SealedPack::seal(const QJsonObject &root)
{
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), kNonceBytes / 4);
    const QByteArray body = mask(qCompress(QJsonDocument(root).toJson(QJsonDocument::Compact), 9), nonce);
    const QByteArray signedPart = QByteArray(1, char(kVersion)) + nonce + body;
    return kTag + QByteArray(1, char(kVersion)) + nonce + sealOver(signedPart) + body;
}

QJsonObject openSealedPack(const QByteArray &bytes, QString *error)
{
    auto fail = [error](const char *message) {
        if (error)
            *error = text(message);
        return QJsonObject();
    };
    if (bytes.size() < kHeaderBytes || !bytes.startsWith(kTag))
        return fail("This is not an JORV effect pack.");
    const int version = uchar(bytes[5]);
    if (version >= 2)
        return fail("This effect pack was made by a newer JORV Editor; update the editor to open it.");
    const QByteArray nonce = bytes.mid(6, kNonceBytes);
    const QByteArray seal = bytes.mid(6 + kNonceBytes, kSealBytes);
    const QByteArray body = bytes.mid(kHeaderBytes);
    const QByteArray signedPart = QByteArray(1, char(version)) + nonce + body;
    // Compared in full, not stopping at the first difference.
    const QByteArray expected = sealOver(signedPart);
    int diff = 0;
    for (int i = 0; i < kSealBytes; ++i)
        diff |= expected[i] ^ seal[i];
    if (diff != 0)
        return fail("The effect pack was changed or damaged after it was saved, so it is not opened.");
    const QByteArray packed = mask(body, nonce);
    // qUncompress trusts the size prefix; refuse absurd ones before it allocates.
    if (packed.size() < 4)
        return QJsonObject();
    const quint32 inflated = quint32(uchar(packed[0])) << 24 | quint32(uchar(packed[1])) << 16
                             | quint32(uchar(packed[2])) << 8 | quint32(uchar(packed[3]));
    if (inflated > kMaxInflated)
        return QJsonObject();
    return QJsonDocument::fromJson(qUncompress(packed)).object();
}
