#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <QWidget>

namespace editor {

// The graph editor of keyframed parameters.
class GraphEditor : public QWidget
{
    Q_OBJECT
public:
    explicit GraphEditor(QWidget *parent = nullptr);
    void setProject(const Project &project, const QSet<int32_t> &selection)
    {
        m_selection = selection;
        Q_UNUSED(project)
    }
    void setPlayhead(qint64 frame) { m_playhead = frame; }
    void selectParameter(int prop) { m_parameter = prop; }
    int parameter() const { return m_parameter; }
    // The clip whose curves are shown, and the keyframe selected on them.
    void showClip(int32_t clipId) { m_clip = clipId; }
    int32_t clip() const { return m_clip; }
    void selectKeyframe(int index) { m_keyframe = index; }
    int keyframe() const { return m_keyframe; }
    // 0 the value graph, 1 the speed graph.
    void setView(int view) { m_view = view == 1 ? 1 : 0; }
    int view() const { return m_view; }

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void seekRequested(qint64 frame);

private:
    QSet<int32_t> m_selection;
    qint64 m_playhead = 0;
    int m_parameter = -1;
    int32_t m_clip = 0;
    int m_keyframe = -1;
    int m_view = 0;
};

} // namespace editor
