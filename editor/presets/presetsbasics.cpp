#include "editor/presets/presetbuilder.h"

#include "editor/audio/soundpresets.h"

#include <algorithm>

namespace editor {

namespace {

using C = PresetContext;

QString t(const char *text)
{
    return presetText(text);
}

// A fixed look: parameter and value, set in this order.
struct LookValue
{
    int param;
    double value;
};

struct LookRow
{
    const char *id;
    const char *name;
    QList<LookValue> values;
};

} // namespace

void buildBasics(Builder &b)
{
    auto add = [&b](const char *id, const char *name, Builder::Body body) {
        b.add(QLatin1String(id), 0, t(name), std::move(body), false);
    };
    add("zoomIn", "Zoom in", [](C &c) { c.sweep(Scale, 100, 125, 3); });
    add("zoomOut", "Zoom out", [](C &c) { c.sweep(Scale, 125, 100, 3); });
    // One body for the pans and tilts: a direction and whether it moves sideways.
    auto pan = [](int direction, bool horizontal) {
        return [direction, horizontal](C &c) {
            const double span = 0.06 * direction * (horizontal ? c.width : c.height);
            c.setConstant(Scale, 115);
            c.setConstant(horizontal ? PosY : PosX, 0);
            c.sweep(horizontal ? PosX : PosY, span, -span, 3);
        };
    };
    add("panLeft", "Pan left", pan(-1, true));
    add("panRight", "Pan right", pan(1, true));
    add("tiltUp", "Tilt up", pan(-1, false));
    add("tiltDown", "Tilt down", pan(1, false));
    add("fadeIn", "Fade in", [](C &c) { c.rampIn(Opacity, 0, 100, 0); });
    add("fadeOut", "Fade out", [](C &c) { c.rampOut(Opacity, 100, 0, 0); });
    add("spin", "Spin", [](C &c) { c.sweep(Rotation, 0, 360, 3); });
    add("pip", "Picture in picture", [](C &c) {
        c.setConstant(Scale, 35);
        c.setConstant(PosX, 0.29 * c.width);
        c.setConstant(PosY, -0.28 * c.height);
    });
    add("pipSlide", "Picture in picture, sliding in", [](C &c) {
        c.setConstant(Scale, 35);
        c.setConstant(PosY, -0.28 * c.height);
        c.rampIn(PosX, 0.75 * c.width, 0.29 * c.width, 2);
    });
    add("splitLeft", "Split screen: left half", [](C &c) {
        c.setConstant(CropLeft, 25);
        c.setConstant(CropRight, 25);
        c.setConstant(PosX, -0.25 * c.width);
    });
    add("splitRight", "Split screen: right half", [](C &c) {
        c.setConstant(CropLeft, 25);
        c.setConstant(CropRight, 25);
        c.setConstant(PosX, 0.25 * c.width);
    });
}

void buildGreenScreen(Builder &b)
{
    // Every body switches the key on first; the key colour stays.
    auto add = [&b](const char *id, const char *name, Builder::Body body) {
        b.add(QLatin1String(id), 3, t(name),
              [body = std::move(body)](C &c) {
                  c.anim.keyOn = true;
                  body(c);
              },
              false);
    };
    add("keyIn", "Key in", [](C &c) { c.rampIn(KeyTolerance, 1, 40, 2); });
    add("hologram", "Hologram", [](C &c) {
        c.setConstant(Temperature, -70);
        c.setConstant(Saturation, -40);
        c.cycle(Opacity, {85, 55, 90, 70}, 0.6, 0);
    });
    add("keySpill", "Spill fades away", [](C &c) { c.rampIn(KeySpill, 0, 100, 2); });
    add("keyEdge", "Breathing edge", [](C &c) { c.cycle(KeySoftness, {20, 70}, 1.6, 3); });
    add("materialise", "Materialise", [](C &c) {
        c.rampIn(Opacity, 0, 100, 2);
        c.rampIn(Scale, 106, 100, 2);
        c.rampIn(KeyTolerance, 90, 40, 2);
    });
    add("keyFlyIn", "Keyed fly in", [](C &c) { c.rampIn(PosX, -c.width, 0, 5); });
}

void buildLooks(Builder &b)
{
    const LookRow rows[] = {
        {"blackWhite", QT_TRANSLATE_NOOP("editor::Presets", "Black and white"), {{Saturation, -100}, {Contrast, 10}}},
        {"warm", QT_TRANSLATE_NOOP("editor::Presets", "Warm look"), {{Temperature, 35}, {Saturation, 10}}},
        {"cool", QT_TRANSLATE_NOOP("editor::Presets", "Cool look"), {{Temperature, -35}, {Contrast, 5}}},
        {"cinema",
         QT_TRANSLATE_NOOP("editor::Presets", "Cinematic"),
         {{Contrast, 15}, {Saturation, -10}, {Vignette, 30}, {LiftR, -0.04}, {LiftB, 0.05}, {GainR, 1.06}, {GainB, 0.94}}},
        {"faded", QT_TRANSLATE_NOOP("editor::Presets", "Faded film"), {{Contrast, -25}, {Saturation, -20}, {Brightness, 6}}},
        {"vivid", QT_TRANSLATE_NOOP("editor::Presets", "Vivid"), {{Saturation, 35}, {Contrast, 12}}},
        {"night",
         QT_TRANSLATE_NOOP("editor::Presets", "Day for night"),
         {{Brightness, -35}, {Temperature, -60}, {Saturation, -40}, {Vignette, 40}}},
        {"sepia", QT_TRANSLATE_NOOP("editor::Presets", "Sepia"), {{Saturation, -85}, {Temperature, 55}, {Contrast, 8}}},
    };
    for (const LookRow &row : rows) {
        const QList<LookValue> values = row.values;
        b.add(QLatin1String(row.id), 4, t(row.name),
              [values](C &c) {
                  for (const LookValue &v : values)
                      c.setConstant(v.param, v.value);
              },
              false);
    }
}

void buildVfx(Builder &b)
{
    auto add = [&b](const char *id, const char *name, Builder::Body body) {
        b.add(QLatin1String(id), 5, t(name), std::move(body), false);
    };
    add("oldFilm", "Old film", [](C &c) {
        c.setConstant(Saturation, -60);
        c.setConstant(Temperature, 25);
        c.setConstant(Vignette, 45);
        c.setConstant(Grain, 35);
    });
    add("dream", "Dream glow", [](C &c) {
        c.setConstant(Glow, 45);
        c.setConstant(Contrast, -10);
        c.setConstant(Brightness, 5);
    });
    add("blurIn", "Blur in", [](C &c) { c.rampIn(Blur, 60, 0, 2); });
    add("blurOut", "Blur out", [](C &c) { c.rampOut(Blur, 0, 60, 1); });
    add("glitchHit", "Glitch hit", [](C &c) {
        const int64_t t = c.first + std::min<int64_t>((c.last - c.first) / 2, 6);
        c.replaceKeys(Glitch, {{c.first, 0, 0}, {t, 80, 0}, {std::min(t + 6, c.last), 0, 0}});
    });
    add("pixelIn", "Pixels in", [](C &c) { c.rampIn(Mosaic, 80, 0, 2); });
    add("pixelOut", "Pixels out", [](C &c) { c.rampOut(Mosaic, 0, 80, 1); });
    add("glowPulse", "Glow pulse", [](C &c) { c.cycle(Glow, {10, 60}, 1.2, 3); });
}

void buildSound(Builder &b)
{
    b.add(QStringLiteral("soundIn"), 6, t("Sound fades in"), [](C &c) { c.rampIn(Volume, -60, 0, 2); }, true);
    b.add(QStringLiteral("soundOut"), 6, t("Sound fades out"), [](C &c) { c.rampOut(Volume, 0, -60, 1); }, true);
}

// Every ready-made sound, by its own identifier: applying it copies its
// settings and names it as the clip's sound look.
void buildReadyMadeSounds(Builder &b)
{
    for (const SoundPreset &sound : soundPresetList()) {
        const AudioFxSettings fx = sound.fx;
        const QString id = sound.id;
        b.add(id, 7, sound.group + QStringLiteral(" · ") + sound.title,
              [fx, id](C &c) {
                  c.anim.sound = fx;
                  c.anim.soundLook = id;
              },
              true);
    }
}

} // namespace editor
