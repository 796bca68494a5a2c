#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <QWidget>

namespace editor {

// The transitions panel: styles to apply to the selected clip.
class TransitionsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TransitionsPanel(QWidget *parent = nullptr);
    void setProject(const Project &project, const QSet<int32_t> &selection)
    {
        m_selection = selection;
        Q_UNUSED(project)
    }

signals:
    void applyRequested(const QString &id, int frames);

private:
    QSet<int32_t> m_selection;
};

} // namespace editor
