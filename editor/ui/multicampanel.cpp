/*
 * Remembers which multi-camera clip and frame the panel shows; setClip stores 0 for both unless
 * the clip and its media exist and the media has an angle.
 */
#include "editor/ui/multicampanel.h"

#include "editor/model/project.h"

namespace editor {

MulticamPanel::MulticamPanel(QWidget *parent)
    : QWidget(parent)
{
}

void MulticamPanel::setClip(const Project &project, int clipId, qint64 frame, bool force)
{
    Q_UNUSED(force)
    const Clip *clip = clipId ? project.clip(clipId) : nullptr;
    const bool cameras = clip && project.mediaById(clip->media) && project.angleCount(clip->media) > 0;
    m_clipId = cameras ? clipId : 0;
    m_frame = cameras ? frame : 0;
}

} // namespace editor
