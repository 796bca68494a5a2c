#pragma once

#include "editor/model/animation.h"

#include <QList>
#include <QString>

#include <cstdint>

// The Motion Kit's ready entrances and exits, written as keyframes into a clip.
// No widgets: the kit window and its tiles call these.
namespace editor {
struct Clip;
class Project;

// One ease as the kit shows, copies and applies it; also the ease a written
// segment's first key carries.
struct KitCurve
{
    int32_t ease = EaseBezier;
    double x1 = 0.25;
    double y1 = 0.1;
    double x2 = 0.25;
    double y2 = 1.0;

    // Eased progress at t as a key of this ease gives it.
    double at(double t) const;
    bool operator==(const KitCurve &o) const = default;
};

struct MoveSettings
{
    QString move = QStringLiteral("rise");
    int when = 0; // 0 comes in, 1 goes out, 2 both
    double seconds = 0.6;
    double distance = 1.0;
    bool bounce = false;
    bool blur = false;
    bool fade = true;
};

} // namespace editor

namespace editor::MotionKit {

struct Move
{
    const char *id;
    const char *name; // untranslated, context "editor::MotionKit"
};

const QList<Move> &moves();
// Translated name, or the id itself when unknown.
QString moveName(const QString &id);
// The 160 × 90, 25 fps frame the tile previews are laid out in.
const Project &previewProject();

// Replaces the keys in [from, to] by a segment from fromValue to toValue.
void writeSegment(Param &param, qint64 from, qint64 to, double fromValue, double toValue, const KitCurve &ease);
void writeMove(const MoveSettings &s, Clip &clip, const Project &project);

} // namespace editor::MotionKit
