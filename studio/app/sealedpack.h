#pragma once

#include "common/effectpackcontainer.h"

// The studio's names for the shared pack container (common/effectpackcontainer.h),
// which also provides openSealedPack.
namespace SealedPack {
constexpr int kVersion = PackContainer::kVersion;
constexpr qint64 kMaxPackBytes = PackContainer::kMaxPackBytes;
QByteArray seal(const QJsonObject &root);
} // namespace SealedPack
