// Tests built with this file trust the build folder's test key instead of
// the product key (the linker takes this definition and leaves the library's).
#include "studio/app/updater.h"

#include "tests/updatetestkey.h"

QByteArray Updater::builtInPublicKey()
{
    return QByteArray(kUpdateTestKeyHex);
}
