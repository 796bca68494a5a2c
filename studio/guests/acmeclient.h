/*
 * Declares the ACME client, the plain structs passed into and out of it, and the helpers around
 * it. Server::keepCertificate fills an AcmeOptions, calls requestCertificate and waits for the
 * AcmeResult. While the order runs, the two callbacks in the options put the challenge certificate
 * on the studio's port and take it away again.
 */
#pragma once

// Orders a trusted certificate for the studio's IP address from an ACME
// authority, proving the address with tls-alpn-01 on the studio's own port.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>

#include <atomic>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QSslConfiguration;

namespace pelmo {

struct AcmeOptions
{
    QString directory;
    QString address;
    QString folder;
    QString caFile;
    std::function<void(const QByteArray &certificatePem, const QByteArray &keyPem)> installChallenge;
    std::function<void()> clearChallenge;
    // Not owned. The server points this at its own stopping flag, which must outlive the order.
    const std::atomic<bool> *stop = nullptr;
};

struct AcmeResult
{
    bool ok = false;
    QByteArray certificate;
    QByteArray key;
    QString error;
};

struct AcmeReply
{
    int status = 0;
    QByteArray body;
    QString location;
    QString error;
};

class AcmeClient
{
public:
    explicit AcmeClient(AcmeOptions options);
    // m_tls and m_network point to types that are only declared here, so the destructor must be
    // defined where both are complete.
    ~AcmeClient();
    // The Mbed TLS contexts held by value own memory and cannot be copied member by member.
    AcmeClient(const AcmeClient &) = delete;
    AcmeClient &operator=(const AcmeClient &) = delete;

    AcmeResult order();
    AcmeReply post(const QString &url, const QByteArray &method, const QByteArray &body);
    // No payload is a POST-as-GET; useKey sends the key ("jwk") instead of the account ("kid").
    AcmeReply signedPost(const QString &url, const QJsonObject *payload, bool useKey);
    bool loadAccountKey();
    // Has the shape of an Mbed TLS random callback, so it is static and gets its object through
    // the first argument.
    static int random(void *client, unsigned char *out, size_t length);

private:
    QString thumbprint() const;
    bool wait();

    AcmeOptions m_options;
    mbedtls_entropy_context m_entropy;
    mbedtls_ctr_drbg_context m_drbg;
    mbedtls_pk_context m_accountKey;
    QByteArray m_x;
    QByteArray m_y;
    std::unique_ptr<QSslConfiguration> m_tls;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QJsonObject m_directory;
    QByteArray m_nonce;
    QString m_account;
};

AcmeResult requestCertificate(const AcmeOptions &options);
bool makeChallengeCertificate(const QByteArray &addressBytes, const QByteArray &keyAuthorization, void *random,
                              QByteArray *certificatePem, QByteArray *keyPem);
QString acmeError(const QString &context, const AcmeReply &reply);
bool publicPoint(mbedtls_pk_context *key, QByteArray *x, QByteArray *y);
QByteArray sha256(const QByteArray &bytes);
QByteArray base64Url(const QByteArray &bytes);

} // namespace pelmo
