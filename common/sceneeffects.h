#pragma once

#include <QImage>
#include <QJsonObject>

#include <array>

// A scene's colour effects. Neutral values leave the picture untouched.
struct SceneEffects
{
    int brightness = 0;  // -100..100, 1.28 levels a step
    int contrast = 0;    // -100..100, slope about mid-grey
    int saturation = 0;  // -100..100, per cent change of the chroma
    int temperature = 0; // -100..100, red up and blue down half a level a step
    int vignette = 0;    // 0..100, darkening toward the corners
    std::array<double, 3> lift{0, 0, 0};
    std::array<double, 3> gamma{0, 0, 0};
    std::array<double, 3> gain{1, 1, 1};
    int hue = 0; // -180..180 degrees

    bool isNeutral() const;
    bool gradeIsNeutral() const;
    bool operator==(const SceneEffects &) const = default;

    // The stored form under "effects/<scene id>": a missing integer is 0 and
    // an array counts only with exactly three numbers.
    QJsonObject toJson() const;
    static SceneEffects fromJson(const QJsonObject &json);
};

namespace EffectsEngine {

// Corrects a 32-bit 0xAARRGGBB picture in place, band-parallel; every
// written pixel becomes opaque. Neutral effects do not touch (or detach) it.
void apply(QImage &picture, const SceneEffects &effects);

// The 3x3 fixed-point (256 = 1) hue rotation about the grey axis.
std::array<int, 9> hueMatrix(int hue);

} // namespace EffectsEngine
