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

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void seekRequested(qint64 frame);

private:
    QSet<int32_t> m_selection;
    qint64 m_playhead = 0;
    int m_parameter = -1;
};

} // namespace editor
