#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Protects small secrets (stream keys, passphrases in stored addresses) for
// the current user, in place of the Windows data-protection API: AES-256-GCM
// under a random 32-byte key kept in a file only its owner can read.
// Protected values carry a tag, so a value written in clear by older data is
// still told apart and read as itself.
class SecretStore
{
public:
    enum class Result { Clear, Decrypted, Failed };

    // The key file: $JORV_SECRET_KEY_FILE when set, else
    // <config folder>/jorv/secret.key.
    static QString keyFilePath();

    // The tagged, encrypted bytes of the value; empty on failure (no key,
    // with why: the key file cannot be read or made).
    static QByteArray protect(const QByteArray &plain, QString *why = nullptr);
    // Clear: the bytes carry no tag and are the value itself. Failed: tagged
    // but the key or the data is wrong; plain is then empty and a warning is
    // logged (without the value).
    static Result unprotect(const QByteArray &stored, QByteArray *plain);
    static bool isProtected(const QByteArray &stored);

    // The text forms kept in JSON: Base64 of the protected bytes. A text that
    // is not such a value is read as the key itself.
    // The stored text in *stored; false with why when the value cannot be
    // protected, and then *stored is empty: the caller keeps what it stored
    // before. An empty value is stored empty.
    static bool protectText(const QString &plain, QString *stored, QString *why);
    static QString unprotectText(const QString &stored, bool *failed = nullptr);
};

} // namespace platform
