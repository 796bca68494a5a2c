#include "studio/guests/linksettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace pelmo {

namespace {

int clampedInt(const QJsonValue &value, int fallback, int low, int high)
{
    if (!value.isDouble())
        return fallback;
    const double v = value.toDouble();
    if (v < low)
        return low;
    if (v > high)
        return high;
    return int(v);
}

} // namespace

LinkSettings readLinkSettings(const QByteArray &bytes)
{
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    LinkSettings s;
    s.port = clampedInt(o.value(QLatin1String("port")), LinkSettings::kDefaultPort, 1024, 65535);
    s.publicPort = clampedInt(o.value(QLatin1String("publicPort")), LinkSettings::kDefaultPublicPort, 1, 65535);
    s.letsEncryptAgreed = o.value(QLatin1String("letsEncryptAgreed")).toBool(false);
    for (int n = 1; n <= Pelmo::kSlots; ++n)
        s.storedTokens[n - 1] = o.value(QString::number(n)).toString();
    return s;
}

QByteArray writeLinkSettings(const LinkSettings &settings)
{
    QJsonObject o;
    o.insert(QLatin1String("port"), settings.port);
    o.insert(QLatin1String("publicPort"), settings.publicPort);
    o.insert(QLatin1String("letsEncryptAgreed"), settings.letsEncryptAgreed);
    for (int n = 1; n <= Pelmo::kSlots; ++n)
        o.insert(QString::number(n), settings.storedTokens.value(n - 1));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace pelmo
