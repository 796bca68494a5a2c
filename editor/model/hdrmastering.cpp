/*
 * Turns HDR mastering settings into JSON and back, with the primaries table deciding which display
 * keys are accepted on reading. Writing leaves out a part that is not set, and reading gives a
 * left-out part its defaults, so unset stays unset over a round trip.
 */
#include "editor/model/hdrmastering.h"

#include "editor/model/documentjson.h"

#include <QtGlobal>

#include <algorithm>

namespace editor {

const QList<MasteringPrimaries> &masteringPrimaries()
{
    static const QList<MasteringPrimaries> table{
        {"p3",
         QT_TRANSLATE_NOOP("editor::HdrMastering", "P3 D65"),
         {0.680, 0.320},
         {0.265, 0.690},
         {0.150, 0.060},
         {0.3127, 0.3290}},
        {"bt2020",
         QT_TRANSLATE_NOOP("editor::HdrMastering", "BT.2020"),
         {0.708, 0.292},
         {0.170, 0.797},
         {0.131, 0.046},
         {0.3127, 0.3290}},
        {"bt709",
         QT_TRANSLATE_NOOP("editor::HdrMastering", "BT.709"),
         {0.640, 0.330},
         {0.300, 0.600},
         {0.150, 0.060},
         {0.3127, 0.3290}},
    };
    return table;
}

const MasteringPrimaries *findMasteringPrimaries(const QString &key)
{
    // The match is exact, case included. The result points into the static table, so callers never
    // free it.
    for (const MasteringPrimaries &p : masteringPrimaries())
        if (key == QLatin1String(p.key))
            return &p;
    return nullptr;
}

QJsonObject writeHdrMastering(const HdrMastering &m)
{
    QJsonObject o;
    if (m.hasDisplay()) {
        o.insert(QStringLiteral("primaries"), m.primaries);
        o.insert(QStringLiteral("minLuminance"), m.minLuminance);
        o.insert(QStringLiteral("maxLuminance"), m.maxLuminance);
    }
    if (m.hasLightLevels()) {
        o.insert(QStringLiteral("maxCll"), m.maxCll);
        o.insert(QStringLiteral("maxFall"), m.maxFall);
    }
    return o;
}

HdrMastering readHdrMastering(const QJsonObject &o)
{
    using namespace docjson;
    HdrMastering m;
    // Luminances mean nothing without a display, so they are read only beside known primaries.
    if (findMasteringPrimaries(readString(o, "primaries"))) {
        m.primaries = readString(o, "primaries");
        m.maxLuminance = readInt(o, "maxLuminance", m.maxLuminance, kMinMasteringNits, kMaxMasteringNits);
        m.minLuminance = readDouble(o, "minLuminance", m.minLuminance, kMinMasteringBlack, kMaxMasteringBlack);
    }
    m.maxCll = readInt(o, "maxCll", 0, 0, kMaxMasteringNits);
    // A frame's average cannot exceed its brightest pixel, so maxCll is the ceiling: 1000 with a
    // maxFall of 4000 gives 1000.
    m.maxFall = m.maxCll > 0 ? readInt(o, "maxFall", 0, 0, m.maxCll) : 0;
    return m;
}

} // namespace editor
