#include "tests/support/packfixtures.h"

#include "common/effectpackcontainer.h"

namespace testsupport {

QByteArray keyBombPack(int n)
{
    QByteArray text = "{\"format\":\"jorv-effect-pack\",\"id\":\"bomb:" + QByteArray::number(n)
        + "\",\"name\":\"Bomb\",\"video\":true,\"fx\":{\"opacity\":{\"v\":50,\"k\":[";
    for (int i = 0; text.size() < 63 * 1024 * 1024; ++i)
        text += (i ? ",[\"" : "[\"") + QByteArray::number(i % 100) + "\",50,\"linear\"]";
    return PackContainer::sealText(text + "]}}}");
}

} // namespace testsupport
