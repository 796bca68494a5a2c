/*
 * Gives the strip its fixed width and copies the project's frame rate.
 */
#include "editor/ui/framestrip.h"

namespace editor {

FrameStrip::FrameStrip(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(96);
}

void FrameStrip::setProject(const Project &project)
{
    m_fps = project.fps;
}

} // namespace editor
