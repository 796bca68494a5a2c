#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <QWidget>

namespace editor {

// The rundown of a programme made of sequences.
class RundownPanel : public QWidget
{
    Q_OBJECT
public:
    explicit RundownPanel(QWidget *parent = nullptr);
    void setProject(const Project &project) { m_sequence = project.sequenceId; }

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void message(const QString &text);
    void templateRequested();
    void seekRequested(int sequenceId, qint64 frame);

private:
    int m_sequence = 0;
};

} // namespace editor
