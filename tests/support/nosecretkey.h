#pragma once

// While it lives, no secret can be protected: the user's key file would be
// made in a folder under a plain file (a folder without rights would not stop
// root). The key file named before comes back when it goes.
#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

class NoSecretKey
{
public:
    NoSecretKey()
        : m_set(qEnvironmentVariableIsSet("JORV_SECRET_KEY_FILE")),
          m_before(qgetenv("JORV_SECRET_KEY_FILE"))
    {
        QFile plain(m_dir.filePath(QStringLiteral("plain")));
        m_made = plain.open(QIODevice::WriteOnly);
        qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(folder() + QStringLiteral("/secret.key")));
    }
    ~NoSecretKey()
    {
        if (m_set)
            qputenv("JORV_SECRET_KEY_FILE", m_before);
        else
            qunsetenv("JORV_SECRET_KEY_FILE");
    }
    NoSecretKey(const NoSecretKey &) = delete;
    NoSecretKey &operator=(const NoSecretKey &) = delete;

    bool isValid() const { return m_dir.isValid() && m_made; }
    // The folder that cannot be made, as the store's reason names it.
    QString folder() const { return m_dir.filePath(QStringLiteral("plain/jorv")); }

private:
    QTemporaryDir m_dir;
    const bool m_set;
    const QByteArray m_before;
    bool m_made = false;
};

} // namespace testsupport
