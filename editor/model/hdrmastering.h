#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace editor {

// The HDR mastering a project declares to its films: the display it was
// graded on and its light levels. A part left unset is taken from the
// sources or the export instead.
struct HdrMastering
{
    // A key of masteringPrimaries(); empty when no display is set.
    QString primaries;
    double minLuminance = 0.005; // cd/m2
    int maxLuminance = 1000;     // cd/m2
    // The brightest pixel and the brightest frame's average, cd/m2; 0 when not set.
    int maxCll = 0;
    int maxFall = 0;

    bool hasDisplay() const { return !primaries.isEmpty(); }
    bool hasLightLevels() const { return maxCll > 0; }
    bool isSet() const { return hasDisplay() || hasLightLevels(); }
    bool operator==(const HdrMastering &o) const = default;
};

inline constexpr int kMinMasteringNits = 100;
inline constexpr int kMaxMasteringNits = 10000;
inline constexpr double kMinMasteringBlack = 0.0001;
inline constexpr double kMaxMasteringBlack = 5.0;

// A mastering display's primaries and white point as CIE 1931 xy.
struct MasteringPrimaries
{
    const char *key;
    const char *name; // untranslated, context "editor::HdrMastering"
    double red[2], green[2], blue[2], white[2];
};
const QList<MasteringPrimaries> &masteringPrimaries();
const MasteringPrimaries *findMasteringPrimaries(const QString &key);

// The "mastering" object of a project file; an empty object when nothing is set.
QJsonObject writeHdrMastering(const HdrMastering &m);
// Unknown primaries leave the display unset; numbers are held to their ranges.
HdrMastering readHdrMastering(const QJsonObject &o);

} // namespace editor
