#pragma once

#include <QByteArray>

namespace platform {

// Checks ECDSA P-256 signatures over the SHA-256 of a message with Mbed TLS.
// The public key is given as 64 raw bytes (X then Y), as a 65-byte
// uncompressed point (0x04, X, Y), as the hexadecimal text of either, or as
// a PEM "PUBLIC KEY" block. The signature is r then s, 32 bytes each.
class EcdsaVerifier
{
public:
    static bool verifyP256(const QByteArray &publicKey, const QByteArray &message,
                           const QByteArray &signature);

    // True when the key text names a valid point on the P-256 curve.
    static bool isValidPublicKey(const QByteArray &publicKey);
};

} // namespace platform
