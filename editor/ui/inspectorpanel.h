#pragma once

#include "editor/model/project.h"
#include "editor/ui/projectformat.h"

#include <QSet>
#include <QWidget>

namespace editor {

// The inspector: the project format and the selection's details.
class InspectorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit InspectorPanel(QWidget *parent = nullptr);
    void showSelection(const Project &project, const QSet<int32_t> &selection);
    int shownClips() const { return m_shown; }
    // How often a project was shown, so a refresh can be told from none.
    int timesShown() const { return m_times; }

signals:
    void formatChanged(const editor::ProjectFormat &format);
    void seekRequested(qint64 frame);
    void markerRemoved(int index);
    void markerRenamed(int index, const QString &name);

private:
    int m_shown = 0;
    int m_times = 0;
};

} // namespace editor
