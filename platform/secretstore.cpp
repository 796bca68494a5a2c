/*
 * Encrypts small values with AES-256-GCM under a per-user key file and reads them back. protect()
 * and unprotect() both fetch the key through userKey(), but only protect() lets it create one. The
 * text forms wrap them in Base64 for storage. Values without the tag pass through unchanged, so
 * clear and protected values can sit side by side. A protected value is laid out as tag, nonce,
 * ciphertext, then authentication code.
 */
#include "platform/secretstore.h"
#include "platform/platformlog.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QtGlobal>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/gcm.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kTag[] = "JSS1";        // tag + version of a protected value
constexpr int kTagSize = 4;
constexpr int kNonceSize = 12;
constexpr int kMacSize = 16;
constexpr int kKeySize = 32;
// Authenticated with each value but not stored in it. Changing it would make every value already
// protected fail to decrypt.
constexpr char kAad[] = "jorv-secret";

// Serialises key loading among the threads of this process; other processes are handled by the
// link() step in userKey().
QMutex g_keyMutex;

// Seeds a fresh generator from system entropy on each call. Both contexts are initialised before
// anything can fail, so freeing them is valid on every path.
bool randomBytes(unsigned char *out, size_t n)
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&drbg);
    static const unsigned char personal[] = "jorv-secretstore";
    bool ok = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, personal,
                                    sizeof personal - 1) == 0
        && mbedtls_ctr_drbg_random(&drbg, out, n) == 0;
    mbedtls_ctr_drbg_free(&drbg);
    mbedtls_entropy_free(&entropy);
    return ok;
}

// Collects exactly n bytes across short reads and interrupted calls; an early end of file counts
// as failure.
bool readAll(int fd, unsigned char *out, size_t n)
{
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, out + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Loads the user's key, making it on first use. The file is created with
// owner-only rights before a byte is written, so the key is never readable
// by others, and a file with wider rights is refused.
bool userKey(unsigned char key[kKeySize], bool create, QString *why)
{
    QMutexLocker lock(&g_keyMutex);
    const QString name = SecretStore::keyFilePath();
    const QByteArray path = QFile::encodeName(name);
    // A symbolic link in place of the key file makes the open fail with an error other than
    // ENOENT, so it is reported and not replaced.
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        struct stat st {};
        // Checks the opened file, not the path, so what is checked is what is read. Mode 0600 &
        // 077 is 0 and passes; 0640 & 077 is 040 and is refused.
        bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()
            && (st.st_mode & 077) == 0 && st.st_size == kKeySize && readAll(fd, key, kKeySize);
        ::close(fd);
        if (!ok) {
            qCWarning(lcPlatform, "secret store: the key file is not usable (wrong owner, rights or size)");
            *why = QStringLiteral("the key file %1 is not usable (wrong owner, rights or size)").arg(name);
        }
        return ok;
    }
    const int openError = errno;
    // Only a missing file may lead to a new key. Replacing one that merely cannot be read would
    // lose every value protected under it.
    if (!create || openError != ENOENT) {
        *why = QStringLiteral("the key file %1 cannot be read: %2").arg(name, systemError(openError));
        return false;
    }
    const QString folder = QFileInfo(name).absolutePath();
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("the folder %1 of the key file cannot be made").arg(folder);
        return false;
    }
    if (!randomBytes(key, kKeySize)) {
        *why = QStringLiteral("no random bytes for a new key");
        return false;
    }
    // The key is written under a side name and linked into place when complete, so the real name
    // never shows a partial key. A leftover side file is removed first, since O_EXCL would fail on
    // it.
    const QByteArray tmp = path + ".new";
    ::unlink(tmp.constData());
    fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *why = QStringLiteral("the key file %1 cannot be written: %2").arg(name, systemError(errno));
        return false;
    }
    // Synced before the link, so the final name is not given to a key that has yet to reach the
    // disk.
    bool ok = ::write(fd, key, kKeySize) == kKeySize && ::fsync(fd) == 0;
    // Saved at once, because the close and unlink below can change errno.
    int writeError = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (!ok) {
        ::unlink(tmp.constData());
        *why = QStringLiteral("the key file %1 cannot be written: %2").arg(name, systemError(writeError));
        return false;
    }
    // link() fails when another process made the key first; then use theirs.
    if (::link(tmp.constData(), path.constData()) != 0) {
        ::unlink(tmp.constData());
        // The mutex is not recursive, so it must be released before the call below. With create
        // false that call cannot come back here, and it overwrites the unused key with the one on
        // disk.
        lock.unlock();
        return userKey(key, false, why);
    }
    ::unlink(tmp.constData());
    return true;
}

} // namespace

QString SecretStore::keyFilePath()
{
    const QByteArray env = qgetenv("JORV_SECRET_KEY_FILE");
    if (!env.isEmpty())
        return QFile::decodeName(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/jorv/secret.key");
}

bool SecretStore::isProtected(const QByteArray &stored)
{
    // 4 + 12 + 16 = 32 bytes is the length of a protected empty value, the shortest there is.
    return stored.size() >= kTagSize + kNonceSize + kMacSize && stored.startsWith(kTag);
}

QByteArray SecretStore::protect(const QByteArray &plain, QString *why)
{
    QString reason;
    unsigned char key[kKeySize];
    if (!userKey(key, true, &reason)) {
        if (why)
            *why = reason;
        return {};
    }
    // A 10-byte value gives 42 bytes: tag at 0, nonce at 4, ciphertext at 16, authentication code
    // at 26.
    QByteArray out(kTagSize + kNonceSize + plain.size() + kMacSize, Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    memcpy(bytes, kTag, kTagSize);
    unsigned char *nonce = bytes + kTagSize;
    unsigned char *cipher = nonce + kNonceSize;
    unsigned char *mac = cipher + plain.size();
    // A new nonce for each value: GCM loses its protection when one repeats under the same key.
    // Protecting the same value twice therefore gives different bytes.
    bool ok = randomBytes(nonce, kNonceSize);
    mbedtls_gcm_context gcm;
    mbedtls_gcm_init(&gcm);
    ok = ok && mbedtls_gcm_setkey(&gcm, MBEDTLS_CIPHER_ID_AES, key, kKeySize * 8) == 0
        && mbedtls_gcm_crypt_and_tag(&gcm, MBEDTLS_GCM_ENCRYPT, size_t(plain.size()), nonce,
                                     kNonceSize, reinterpret_cast<const unsigned char *>(kAad),
                                     sizeof kAad - 1,
                                     reinterpret_cast<const unsigned char *>(plain.constData()),
                                     cipher, kMacSize, mac) == 0;
    mbedtls_gcm_free(&gcm);
    memset(key, 0, sizeof key);
    if (!ok && why)
        *why = QStringLiteral("the value could not be encrypted");
    // Success is at least 32 bytes long, even for an empty value, so an empty result can only mean
    // failure; protectText() relies on this.
    return ok ? out : QByteArray();
}

SecretStore::Result SecretStore::unprotect(const QByteArray &stored, QByteArray *plain)
{
    plain->clear();
    if (!isProtected(stored)) {
        *plain = stored;
        return Result::Clear;
    }
    QString why;
    unsigned char key[kKeySize];
    // No key is created here, since a new one could not open a value protected under another.
    if (!userKey(key, false, &why)) {
        qCWarning(lcPlatform, "secret store: a protected value cannot be read without the user's key; "
                  "it is treated as empty");
        return Result::Failed;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(stored.constData());
    const unsigned char *nonce = bytes + kTagSize;
    const unsigned char *cipher = nonce + kNonceSize;
    // Cannot be negative, because isProtected() has checked the minimum; 42 stored bytes give 10.
    const int length = int(stored.size()) - kTagSize - kNonceSize - kMacSize;
    const unsigned char *mac = cipher + length;
    // Decrypted into a local buffer, so the caller gets nothing unless the authentication code
    // matches.
    QByteArray out(length, Qt::Uninitialized);
    mbedtls_gcm_context gcm;
    mbedtls_gcm_init(&gcm);
    bool ok = mbedtls_gcm_setkey(&gcm, MBEDTLS_CIPHER_ID_AES, key, kKeySize * 8) == 0
        && mbedtls_gcm_auth_decrypt(&gcm, size_t(length), nonce, kNonceSize,
                                    reinterpret_cast<const unsigned char *>(kAad), sizeof kAad - 1,
                                    mac, kMacSize, cipher,
                                    reinterpret_cast<unsigned char *>(out.data())) == 0;
    mbedtls_gcm_free(&gcm);
    memset(key, 0, sizeof key);
    if (!ok) {
        qCWarning(lcPlatform, "secret store: a protected value did not decrypt (another user's key or damaged "
                  "data); it is treated as empty");
        return Result::Failed;
    }
    *plain = out;
    return Result::Decrypted;
}

bool SecretStore::protectText(const QString &plain, QString *stored, QString *why)
{
    stored->clear();
    // Returns before protect(), so storing an empty value neither needs nor creates a key file.
    if (plain.isEmpty())
        return true;
    QString reason;
    const QByteArray bytes = protect(plain.toUtf8(), &reason);
    if (bytes.isEmpty()) {
        if (why)
            *why = reason;
        return false;
    }
    *stored = QString::fromLatin1(bytes.toBase64());
    return true;
}

QString SecretStore::unprotectText(const QString &stored, bool *failed)
{
    if (failed)
        *failed = false;
    if (stored.isEmpty())
        return {};
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // "abc!" is not Base64, and "abcd" decodes to 3 bytes, too short to be protected; both come
    // back as they are.
    if (!decoded || !isProtected(decoded.decoded))
        return stored; // written in clear by older data
    QByteArray plain;
    // The tag was checked above, so the result here is either Decrypted or Failed.
    if (unprotect(decoded.decoded, &plain) == Result::Failed) {
        if (failed)
            *failed = true;
        return {};
    }
    return QString::fromUtf8(plain);
}

} // namespace platform
