/*
 * Keeps a copy of one selected clip and maps the playhead into that clip's source frames.
 */
#include "editor/ui/colorpanel.h"

#include "editor/ui/timelinegeometry.h"

#include <algorithm>

namespace editor {

ColorPanel::ColorPanel(QWidget *parent)
    : QWidget(parent)
{
}

void ColorPanel::setProject(const Project &project, const QSet<int32_t> &selection)
{
    m_selection = selection;
    // A QSet has no dependable order; sorting makes the lowest id held by the project win.
    QList<int32_t> ids(selection.cbegin(), selection.cend());
    std::sort(ids.begin(), ids.end());
    m_clip.reset();
    for (int32_t id : std::as_const(ids)) {
        if (const Clip *c = project.clip(id)) {
            m_clip = *c;
            break;
        }
    }
}

qint64 ColorPanel::clipFrame() const
{
    return m_clip ? timeline::keySourceFrame(*m_clip, m_playhead) : 0;
}

} // namespace editor
