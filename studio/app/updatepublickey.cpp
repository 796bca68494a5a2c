// Alone in its file so that a test program can link its own key instead.
#include "studio/app/updater.h"

#include "common/updatepublickey.h"

QByteArray Updater::builtInPublicKey()
{
    return QByteArray(kUpdatePublicKeyHex);
}
