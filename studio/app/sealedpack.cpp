#include "studio/app/sealedpack.h"

QByteArray SealedPack::seal(const QJsonObject &root)
{
    return sealPack(root);
}
