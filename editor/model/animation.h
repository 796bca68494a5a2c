#pragma once

#include "editor/model/animationeffects.h"
#include "editor/model/animationsound.h"
#include "editor/model/keyframe.h"
#include "editor/model/mask.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>

namespace editor {

// Ids of the fixed parameters (index into Animation::params and the parameter table).
enum ParamId : int {
    PosX, PosY, Scale, Rotation, AnchorX, AnchorY, Opacity,
    CropLeft, CropTop, CropRight, CropBottom,
    Brightness, Contrast, Saturation, Temperature, Hue, Vignette,
    LiftR, LiftG, LiftB, GammaR, GammaG, GammaB, GainR, GainG, GainB,
    LutAmount, Blur, Sharpen, Glow, Grain, Mosaic, Glitch,
    KeyTolerance, KeySoftness, KeySpill,
    Volume,
    RotX, RotY, PosZ, CamZoom,
    MaskFeather, MaskExpand, MaskOpacity,
    TextSize, TextDepth, TextSpacing, TextReveal,
    PartRate, PartSize, PartSpeed, PartGravity, PartWind, PartSpread, PartLife,
    PartTurbulence, PartEmitX, PartEmitY, PartAreaW, PartAreaH,
    Pin1X, Pin1Y, Pin2X, Pin2Y, Pin3X, Pin3Y, Pin4X, Pin4Y,
    LensDistort, LensChroma,
    Exposure, Tint, Highlights, Shadows,
    SecHue, SecRange, SecSoftness, SecSatMin, SecHueShift, SecSaturation, SecLightness,
    SkinTone,
    ParamCount // 82
};
static_assert(ParamCount == 82);

// Ids from here address video-effect parameters.
constexpr int kEffectParamBase = 100000;

// The drawing tool's strokes are held unchanged as the JSON objects it writes;
// a stroke needs a non-empty "points" array to be kept.
using DrawStroke = QJsonObject;

struct Drawing {
    QList<DrawStroke> strokes;
    bool asDrawn = true;
    double speed = 1.0;
    double fadeOut = 0.0;

    static Drawing fromJson(const QJsonObject& o);
    static QJsonObject toJson(const Drawing& d);

    bool operator==(const Drawing& o) const = default;
};

// One ready motion effect used on a clip; `base` is a clip effects document.
struct MotionFxUse {
    QString id;
    double seconds = 0;
    double strength = 100;
    int32_t ease = -1;
    QJsonObject base;
    QList<int32_t> props; // fixed parameter ids
    bool made3d = false;

    static MotionFxUse fromJson(const QJsonObject& o);
    static QJsonObject toJson(const MotionFxUse& m);

    bool operator==(const MotionFxUse& o) const = default;
};

// The whole look-and-motion state of one clip.
class Animation {
public:
    Animation();

    QList<Param> params; // always ParamCount slots, index = id
    QString lut;
    bool keyOn = false;
    QColor keyColor {0, 177, 64};
    std::array<QList<QPointF>, 4> curves; // master, red, green, blue
    bool secondary = false;
    bool secondaryMatte = false;
    int32_t inputSpace = 0;
    int32_t keyMode = 0;
    bool is3d = false;
    int32_t blend = 0;
    int32_t matte = 0;
    QList<Mask> masks;
    QString text;
    QString font;
    bool bold = true;
    bool italic = false;
    int32_t style = 0;
    QJsonObject design;
    int32_t particles = 0;
    int32_t overlay = 0;
    QColor overlayColor;
    QColor overlayColor2;
    Drawing drawing;
    QJsonObject designCode;
    QJsonObject scene;
    QList<MotionFxUse> motionFx;
    AudioFxSettings sound;
    QString soundLook;
    int32_t pitch = 0;
    int32_t pitchCorrect = 0;
    bool keepPitch = false;
    bool curvedPath = false;
    int32_t motionBlur = 0;
    int32_t blurSamples = 8;
    QList<FxTool> tools;
    QList<FxEffect> effects;
    QJsonObject nodes;
    FlexWarp flex;

    const Param& param(int id) const;
    Param& extraParam(int id);
    const Param& extraParam(int id) const;

    bool hasKeyframes() const;
    // True exactly when writeAnimation would write an empty object.
    bool isDefault() const;
    QList<int64_t> keyFrames() const;
    void shiftKeys(int64_t offset);
    void resetLook();
    void resetSound();

    std::pair<double, double> positionAt(double frame) const;
    bool isPlainAt(double frame) const;
    bool isColorNeutralAt(double frame) const;

    bool operator==(const Animation& o) const;
    bool operator!=(const Animation& o) const { return !(*this == o); }
};

// Row of the fixed table (id clamped to 0..81), or of the video-effect table for ids above 99999.
const ParamInfo& paramInfo(int id);

QSize fitSize(QSize a, QSize b);

// The clip effects document ("fx" of a clip). Reading never fails: what does not
// fit reads as the default. `dropped`, when given, is raised by the number of
// video effects left out because the catalogue does not know them.
Animation readAnimation(const QJsonObject& o, int* dropped = nullptr);
QJsonObject writeAnimation(const Animation& a);

} // namespace editor
