#pragma once

// What the guest-call server keeps in links.json: its two ports, whether the
// certificate authority's terms were agreed, and each slot's token as stored
// (protected text, empty when there is none).
#include "studio/guests/pelmo.h"

#include <QByteArray>
#include <QStringList>

namespace pelmo {

struct LinkSettings
{
    static constexpr int kDefaultPort = 8443;
    static constexpr int kDefaultPublicPort = 443;

    int port = kDefaultPort;             // 1024..65535
    int publicPort = kDefaultPublicPort; // 1..65535
    bool letsEncryptAgreed = false;
    QStringList storedTokens = QStringList(Pelmo::kSlots, QString()); // slot n at n - 1

    bool operator==(const LinkSettings &) const = default;
};

// Never fails: what does not read takes its default, numbers out of range are clamped.
LinkSettings readLinkSettings(const QByteArray &bytes);
QByteArray writeLinkSettings(const LinkSettings &settings);

} // namespace pelmo
