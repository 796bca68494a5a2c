#pragma once

// The guest-call server's certificates: the self-signed studio certificate,
// a trusted one for its public address, and the tls-alpn-01 proof certificate.
#include <QByteArray>
#include <QString>

#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <memory>

namespace pelmo {

// One parsed chain and its key; filled once, then only read.
struct CertKey
{
    CertKey();
    ~CertKey();
    CertKey(const CertKey &) = delete;
    CertKey &operator=(const CertKey &) = delete;

    // A proof certificate is read as one DER certificate that may carry the
    // critical acmeIdentifier extension.
    bool parse(const QByteArray &certificate, const QByteArray &key, bool proof);

    mbedtls_x509_crt chain;
    mbedtls_pk_context key;
};

// What one connection may present, taken when it is accepted.
struct CertificateChoice
{
    std::shared_ptr<CertKey> trusted;
    std::shared_ptr<CertKey> challenge;
};

using RandomFunction = int (*)(void *, unsigned char *, size_t);

// Writes the file through a save file, readable by its owner only.
bool writePrivateFile(const QString &path, const QByteArray &bytes);
QString folderPath(const QString &name);
bool makeSelfSigned(const QString &certificatePath, const QString &keyPath, QString *error);
// Not-after of the chain's leaf in seconds since 1970 (0 when it does not
// parse), and its first IP subject alternative name.
qint64 certificateExpiry(const QByteArray &chainPem, QString *address = nullptr);
int acceptAcmeIdentifier(void *context, const mbedtls_x509_crt *crt, const mbedtls_x509_buf *oid, int critical,
                         const unsigned char *p, const unsigned char *end);
// The ALPN protocol the server agrees for this ClientHello record
// ("http/1.1" before "acme-tls/1"), empty for none; false when the bytes are
// not a whole ClientHello record.
bool clientHelloAlpn(const QByteArray &record, QByteArray *protocol);
// Installs the certificate of this handshake from the connection's choice;
// 0, or an Mbed TLS error that fails the handshake.
int chooseCertificate(mbedtls_ssl_context *ssl, const CertificateChoice &choice, const QByteArray &alpn);

// The address the upkeep certifies: "JORV_ACME_ADDRESS" when set, else the
// public address while the network state is 1 or 2.
QString addressToCertify(const QString &override, int networkState, const QString &publicAddress);
// Whether the upkeep orders now: consent, an address, and less than three
// days left or another address than the certificate's.
bool wantsOrder(bool agreed, const QString &address, qint64 secondsLeft, const QString &certificateAddress);

// An EC P-256 key, its SEC 1 PEM, and a certificate writer shared with the ACME client.
bool makeEcKey(mbedtls_pk_context *key, RandomFunction random, void *context);
QByteArray keyPem(mbedtls_pk_context *key, size_t room = 1024);
// A version 3, ECDSA SHA-256 certificate of the key, signed by itself.
QByteArray selfSignedPem(mbedtls_pk_context *key, const char *name, const QByteArray &altNames,
                         const QByteArray &acmeIdentifier, RandomFunction random, void *context, size_t room,
                         int *code);
// DER of a SubjectAltName list: an IP address (4 or 16 bytes) and an optional DNS name.
QByteArray altNames(const QByteArray &ipBytes, const QByteArray &dnsName = {});

} // namespace pelmo
