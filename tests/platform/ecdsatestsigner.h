#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <memory>

namespace testsupport {

// Signs like the maker's feed signer does (ECDSA P-256 over SHA-256, r||s),
// with a key pair made in the test or read from PEM.
class EcdsaTestSigner
{
public:
    EcdsaTestSigner();                      // a fresh key pair
    explicit EcdsaTestSigner(const QByteArray &privatePem);
    ~EcdsaTestSigner();

    bool isValid() const;
    QByteArray publicKeyHex() const;        // X then Y, 128 hex digits
    QByteArray publicKeyPem() const;
    QByteArray sign(const QByteArray &message) const;

    // A feed document: {"payload": Base64(payload), "signature": Base64(r||s)}.
    QByteArray signedFeed(const QJsonObject &payload) const;
    // The same document, with the payload bytes given as they stand.
    QByteArray signedFeedBytes(const QByteArray &payload) const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

// The build folder's test key pair (see UpdateTestKey.cmake); empty when it
// could not be made.
QByteArray updateTestKeyPem();
QByteArray updateTestKeyHex();

} // namespace testsupport
