#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The sealed container of effect packs and weather-map packs:
//   "JVPXF", a version byte (1), a 16-byte random nonce, a 32-byte seal
//   (HMAC-SHA-256 over version, nonce and body), then the body: the
//   zlib-compressed compact JSON, masked with a SHA-256 counter stream.
// The mask only keeps the contents from being read or edited casually; the
// seal shows whether the bytes changed since they were sealed.
namespace SealedPack {
constexpr int kVersion = 1;
constexpr qint64 kMaxPackBytes = 64 * 1024 * 1024;
QByteArray seal(const QJsonObject &root);
} // namespace SealedPack

// The root object of a sealed pack; empty with a message in *error when the
// bytes are not a pack, come from a newer container version or were changed.
QJsonObject openSealedPack(const QByteArray &bytes, QString *error = nullptr);
