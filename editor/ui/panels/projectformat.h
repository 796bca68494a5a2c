#pragma once

#include "editor/model/project.h"

namespace editor {

// The format fields of a project, as the inspector hands them over.
struct ProjectFormat
{
    QSize size{1920, 1080};
    int32_t fps = 25;
    bool broadcastSafe = false;

    static ProjectFormat of(const Project &p) { return {p.size, p.fps, p.broadcastSafe}; }
    void applyTo(Project &p) const
    {
        p.size = size;
        p.fps = fps;
        p.broadcastSafe = broadcastSafe;
    }
    bool operator==(const ProjectFormat &o) const = default;
};

} // namespace editor
