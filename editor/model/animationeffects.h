#pragma once

#include "editor/model/keyframe.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace editor {

// One video effect on a clip.
struct FxEffect {
    QString id;
    bool on = true;
    QList<Param> params; // one per effect parameter, in the effect's order
    QStringList texts;   // by parameter index; a missing entry means the catalogue's text

    bool operator==(const FxEffect& o) const
    {
        return id == o.id && on == o.on && params == o.params && texts == o.texts;
    }
};

// One colour or VFX tool on a clip; its six values are not keyframed.
struct FxTool {
    QString id;
    std::array<double, 6> v {0, 0, 0, 0, 0, 0};
    QString file;
    bool on = true;

    bool operator==(const FxTool& o) const { return id == o.id && v == o.v && file == o.file && on == o.on; }
};

// What the effect engine tells the model about one built-in video effect:
// enough to build its default record and to range its parameters.
struct VideoEffectParamDef {
    QString name;
    double defaultValue = 0;
    double minimum = 0;
    double maximum = 1;
    int decimals = 0;
    bool choice = false; // has variant words: steps by whole numbers
    QString text;        // default text, for text parameters
};

struct VideoEffectDef {
    QString id;
    int stage = 0;
    QList<VideoEffectParamDef> params; // at most 16 are addressable
};

// Installs the built-in catalogue; the effect engine calls this once at start-up,
// before any project is read. Until then no video effect is known.
void setVideoEffectCatalogue(const QList<VideoEffectDef>& effects);
QList<VideoEffectDef> videoEffectCatalogue();

int videoEffectIndex(const QString& id);
FxEffect defaultFxEffect(int index);

int effectParamId(int slot, int effect, int parameter);
void splitEffectParamId(int id, int* slot, int* effect, int* parameter);
const ParamInfo& effectParamInfo(int id);

} // namespace editor
