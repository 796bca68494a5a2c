/*
 * Classifies node and material names by prefix, and offers a face normal and a sorted screen list
 * for a model.
 */
#include "studio/graphics/studio3d/model.h"

#include <algorithm>

namespace Studio3D {

NodeRoles nodeRoles(const QString &name)
{
    const auto begins = [&name](QLatin1StringView prefix) { return name.startsWith(prefix, Qt::CaseInsensitive); };
    NodeRoles roles;
    // A name such as "jorv_desk_hidden_1" gets both roles here; "DeskLamp" gets only Desk from the
    // next test.
    if (begins(QLatin1StringView("JORV_Desk_Hidden")))
        roles |= NodeRole::DeskHidden | NodeRole::Desk;
    if (begins(QLatin1StringView("JORV_Desk")) || begins(QLatin1StringView("Desk")))
        roles |= NodeRole::Desk;
    if (begins(QLatin1StringView("JORV_Talent")))
        roles |= NodeRole::Talent;
    if (begins(QLatin1StringView("JORV_Screen")))
        roles |= NodeRole::Screen;
    if (begins(QLatin1StringView("JORV_Court_")))
        roles |= NodeRole::Court;
    return roles;
}

// Unlike the node prefixes, this match is case-sensitive: "Baked_wall" does not count.
bool isBakedName(const QString &materialName)
{
    return materialName.startsWith(QLatin1StringView("baked_"));
}

QVector3D faceNormal(const Triangle &t)
{
    return QVector3D::crossProduct(t.position[1] - t.position[0], t.position[2] - t.position[0]).normalized();
}

QStringList Model::screenNames() const
{
    QStringList names = screens.keys();
    // QHash returns keys in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace Studio3D
