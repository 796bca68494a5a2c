/*
 * Holds what the timeline shows: the setters store the project, playhead, selection and scale,
 * then ask for a repaint. The project is a plain pointer that is never deleted here, so its owner
 * must keep it alive while it is set.
 */
#include "editor/ui/timelinewidget.h"

#include <algorithm>

namespace editor {

TimelineWidget::TimelineWidget(const Project *project, QWidget *parent)
    : QWidget(parent),
      m_project(project)
{
    setMinimumHeight(120);
}

void TimelineWidget::setProject(const Project *project)
{
    m_project = project;
    if (!project)
        return;
    QSet<int32_t> kept;
    for (int32_t id : std::as_const(m_selection))
        if (project->clip(id))
            kept.insert(id);
    m_selection = kept;
    update();
}

void TimelineWidget::setPlayhead(qint64 frame, bool)
{
    m_playhead = frame;
    update();
}

void TimelineWidget::setSelection(const QSet<int32_t> &ids)
{
    m_selection = ids;
    emit selectionChanged();
    update();
}

void TimelineWidget::zoomBy(double factor)
{
    m_scale = std::clamp(m_scale * factor, kMinScale, kMaxScale);
    update();
}

void TimelineWidget::zoomToFit()
{
    const qint64 end = m_project ? std::max<qint64>(m_project->endFrame(), 1) : 1;
    // 800 pixels over 1600 frames give a scale of 0.5. An end below 1 counts as 1, which keeps the
    // divisor from being zero.
    m_scale = std::clamp(double(std::max(width(), 100)) / double(end), kMinScale, kMaxScale);
    update();
}

int TimelineWidget::targetVideoTrack() const
{
    if (!m_project)
        return 0;
    const QList<int32_t> video = m_project->trackIds(0);
    return video.isEmpty() ? 0 : video.first();
}

} // namespace editor
