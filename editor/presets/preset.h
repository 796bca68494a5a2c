#pragma once

#include "editor/model/animation.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace editor {

class Project;
struct Clip;

// What a preset body receives: the clip's animation and its timing.
struct PresetContext
{
    Animation &anim;
    int64_t first = 0;
    int64_t last = 1;
    int fps = 25;
    double width = 1920;
    double height = 1080;
    int64_t ramp = 1;
    double pictureWidth = 1920;
    double pictureHeight = 1080;

    // Every key written lands inside [first, last] with its value clamped to
    // the parameter's range; a parameter keeps one key per frame, sorted.
    void rampIn(int param, double from, double to, int ease);
    void rampOut(int param, double from, double to, int ease);
    void sweep(int param, double from, double to, int ease);
    void cycle(int param, const QList<double> &values, double seconds, int ease);
    void setConstant(int param, double value);
    void maskRamp(const QList<QPointF> &fromShape, const QList<QPointF> &toShape, bool atEnd, bool smooth, int ease);
    // The whole key list of a parameter replaced by these (frame, value,
    // ease) keys; the base value is left as it is.
    struct Key
    {
        int64_t frame;
        double value;
        int ease;
    };
    void replaceKeys(int param, const QList<Key> &keys);

    Param &param(int id);
};

// One row of the preset catalogue.
struct Preset
{
    QString id;
    int category = 0;
    QString name;
    std::function<void(PresetContext &)> body;
    bool forSound = false;

    // Fills a context for the clip (frame size and rate from the project) and
    // runs the body on it.
    void apply(Clip &clip, const Project &project) const;
};

// The most keys one cycle writes, so a fast pattern on a very long clip
// stays a bounded list.
constexpr int kMaxCycleKeys = 20000;

// The catalogue in order, built once on first use.
const QList<Preset> &presets();
const Preset *findPreset(const QString &id);
QString presetCategoryName(int index);

QString presetText(const char *text);
QString easeStyleName(int ease);
QString joinPresetName(const QStringList &parts);
// Shortest decimal form, as ids and angle names write numbers.
QString presetNumber(double value);

QList<QPointF> rectPoints(double left, double top, double right, double bottom);
QList<QPointF> ellipsePoints(double rx, double ry, int count);

QList<Preset> buildAllPresets();

} // namespace editor
