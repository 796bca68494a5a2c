#pragma once

#include <QStringList>

namespace Studio3D {

struct Model;

// What a studio model holds, as "name=value" lines: its triangles (set and
// screens), screens, places for people, cameras, courts, lights and bounds.
QStringList modelReport(const Model &model);

} // namespace Studio3D
