// Alone in its file so that a test program can link its own key instead.
#include "editor/app/updater.h"

#include "common/updatepublickey.h"

namespace editor {

QByteArray Updater::builtInPublicKey()
{
    return QByteArray(kUpdatePublicKeyHex);
}

} // namespace editor
