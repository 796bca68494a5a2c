#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <QWidget>

namespace editor {

// The colour panel: wheels and curves of the selected clip.
class ColorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPanel(QWidget *parent = nullptr);
    void setProject(const Project &project, const QSet<int32_t> &selection)
    {
        m_selection = selection;
        Q_UNUSED(project)
    }
    void setPlayhead(qint64 frame) { m_playhead = frame; }
    qint64 playhead() const { return m_playhead; }

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void whiteBalanceRequested();
    void matchRequested(bool toReference);
    void falseColourRequested(bool on);

private:
    QSet<int32_t> m_selection;
    qint64 m_playhead = 0;
};

} // namespace editor
