/*
 * Builds sealed packs for tests by writing their JSON and sealing it, one as raw text to reach a
 * great size, the other from a JSON object straight into a file.
 */
#include "tests/support/packfixtures.h"

#include "common/effectpackcontainer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace testsupport {

QByteArray keyBombPack(int n)
{
    QByteArray text = "{\"format\":\"jorv-effect-pack\",\"id\":\"bomb:" + QByteArray::number(n)
        + "\",\"name\":\"Bomb\",\"video\":true,\"fx\":{\"opacity\":{\"v\":50,\"k\":[";
    // Stops at the first key that takes the text to 63 MiB; the times run from 0 to 99 and start
    // again, so they repeat.
    for (int i = 0; text.size() < 63 * 1024 * 1024; ++i)
        text += (i ? ",[\"" : "[\"") + QByteArray::number(i % 100) + "\",50,\"linear\"]";
    // The brackets close the key list, the opacity setting, fx and the pack, in that order.
    return PackContainer::sealText(text + "]}}}");
}

bool writeMapPack(const QString &path, const QString &id, const QString &englishName)
{
    const QJsonObject map{{"id", id},
                          {"names", QJsonObject{{"en", englishName}}},
                          {"box", QJsonArray{44.0, 40.7, 45.0, 41.3}},
                          {"cities", QJsonArray{QJsonObject{{"en", "Vanadzor"}, {"lat", 40.81}, {"lon", 44.49}}}}};
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write(sealPack(QJsonObject{{"format", "jorv-map-pack"}, {"version", 1}, {"map", map}})) > 0;
}

} // namespace testsupport
