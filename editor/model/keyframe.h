#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace editor {

// How the stretch from one key to the next is eased.
enum Ease : int32_t {
    EaseLinear = 0,
    EaseIn = 1,
    EaseOut = 2,
    EaseInOut = 3,
    EaseHold = 4,
    EaseBack = 5,
    EaseBounce = 6,
    EaseElastic = 7,
    EaseBezier = 8,
};

// What a parameter does past its last key.
enum Loop : int32_t {
    LoopNone = 0,
    LoopCycle = 1,
    LoopPingPong = 2,
    LoopContinue = 3,
};

// One key of a parameter; frames count the clip's source timeline.
struct Keyframe {
    int64_t frame = 0;
    double value = 0;
    int32_t ease = EaseLinear;
    double x1 = 0.42;
    double y1 = 0;
    double x2 = 0.58;
    double y2 = 1;

    // Eased progress over this key's stretch (t in 0..1).
    double easeAt(double t) const;
};

// One animatable number: a base value, or keys in ascending frame order.
struct Param {
    double value = 0;
    QList<Keyframe> keys;
    int32_t loop = LoopNone;

    double valueAt(double frame) const;
    double loopedFrame(double frame) const;
    int keyIndex(int64_t frame) const;
    void setValueAt(int64_t frame, double value);
    void setAnimated(bool on, int64_t frame);
    bool removeKey(int64_t frame);

    bool operator==(const Param& o) const;
    bool operator!=(const Param& o) const { return !(*this == o); }
};

// One row of a parameter table (the fixed one or the video effects' one).
struct ParamInfo {
    const char* key;
    const char* name;
    double defaultValue;
    double minimum;
    double maximum;
    double step;
    int32_t decimals;
    bool picture;
};

// A named ease offered by the graph editor and the motion kit.
struct EasePreset {
    const char* key;
    const char* name;
    int32_t ease;
    double x1, y1, x2, y2;
};

double ease(int ease, double t);
double cubicBezier(double x1, double y1, double x2, double y2, double t);

// Names as stored in project files; comparison is exact, unknown names give 0.
int easeFromName(const QString& name);
QString easeName(int ease);
int loopFromName(const QString& name);
QString loopName(int loop); // empty for none

const QList<EasePreset>& easePresets();

} // namespace editor
