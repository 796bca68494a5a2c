#pragma once

#include "editor/presets/preset.h"

namespace editor {

// Collects presets while the catalogue is built, in insertion order.
class Builder
{
public:
    using Body = std::function<void(PresetContext &)>;

    void add(const QString &id, int category, const QString &name, Body body, bool forSound);
    void add2d(const QString &id, const QString &name, Body body);
    // The body runs with the clip made a 3D layer first.
    void add3d(const QString &id, const QString &name, Body body);

    QList<Preset> take() { return std::move(m_presets); }

private:
    QList<Preset> m_presets;
};

// One builder per category; each file registers its own.
void buildBasics(Builder &b);
void build2d(Builder &b);
void build3d(Builder &b);
void buildGreenScreen(Builder &b);
void buildLooks(Builder &b);
void buildVfx(Builder &b);
void buildSound(Builder &b);
void buildReadyMadeSounds(Builder &b);
void buildAnimate(Builder &b);
void buildCamera(Builder &b);

// The eight directions: sides first (left, right, top, bottom), then corners.
struct Direction
{
    const char *word;
    int dx;
    int dy;
};
extern const Direction kDirections[8];

} // namespace editor
