#pragma once

#include <QByteArray>

namespace testsupport {

// A sealed effect pack of a few hundred kilobytes whose one setting carries
// keys filling nearly 64 MiB once inflated: small on disk, huge when read.
QByteArray keyBombPack(int n);

} // namespace testsupport
