#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// A sealed effect pack of a few hundred kilobytes whose one setting carries
// keys filling nearly 64 MiB once inflated: small on disk, huge when read.
QByteArray keyBombPack(int n);

// Writes a sealed weather-map pack of one map with one town, named in English.
bool writeMapPack(const QString &path, const QString &id, const QString &englishName);

} // namespace testsupport
