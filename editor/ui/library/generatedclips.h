#pragma once

#include "editor/graphics/broadcast/designertemplate.h"
#include "editor/model/project.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace editor {

class EffectPack;

// The broadcast designer's settings taken as a template for a new graphic.
using BroadcastTemplate = DesignerTemplate;

// What a new generated clip is made from: its variant and the input
// waiting for its kind.
struct GeneratedInput
{
    int variant = 0;
    int fps = 25;
    QJsonObject design;
    std::optional<DrawStroke> stroke;
    std::optional<BroadcastTemplate> broadcast;
};

// One kind of generated clip: its generator name, how long a new clip is
// (seconds, or none for exactly five seconds) and how the clip is filled;
// the fill gives the undo text.
struct GeneratedKind
{
    QString id;
    std::function<std::optional<double>(const GeneratedInput &)> seconds;
    std::function<QString(Clip &, const GeneratedInput &)> fill;
};

// Kinds with a file of their own.
GeneratedKind visualEffectKind();
// The design is the clip's "jvcode" object; the clip lasts the design's length.
GeneratedKind designCodeKind();
// The scene is the clip's "jvscene" object; the clip lasts the scene's length.
GeneratedKind sceneKind();

// The registered kinds; a kind not among them is made as a 3D camera.
const QList<GeneratedKind> &generatedKinds();
const GeneratedKind &generatedKind(const QString &id);

// Frames of a new clip: seconds × fps rounded half away from zero, at least 1;
// five seconds exactly without a length of its own.
int64_t generatedLength(std::optional<double> seconds, int fps);

// The motion graphic a pack names by its category and its place there (the
// shop's packs name it no other way); -1 when it names none that exists.
int packMotionKind(const EffectPack &pack);

// The video track a new generated clip of that span goes on: never the
// first; the first free, unlocked one from the second on; else a new track.
int32_t generatedTrack(Project &project, int64_t start, int64_t length);

} // namespace editor
