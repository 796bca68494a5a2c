#pragma once

#include "editor/model/project.h"
#include "editor/ui/panels/projectformat.h"

#include <QSet>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace editor {

// The inspector: the project format, the sequence's markers and a summary of
// the selection. It changes nothing itself; its signals ask the window.
class InspectorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit InspectorPanel(QWidget *parent = nullptr);
    void showSelection(const Project &project, const QSet<int32_t> &selection);
    int shownClips() const { return m_shown; }
    // How often a project was shown, so a refresh can be told from none.
    int timesShown() const { return m_times; }
    // The selection's summary as shown.
    QString summary() const;

signals:
    void formatChanged(const editor::ProjectFormat &format);
    void seekRequested(qint64 frame);
    void markerRemoved(int index);
    void markerRenamed(int index, const QString &name);

private:
    void sendFormat();
    void markerEdited(QTreeWidgetItem *item, int column);
    void removeCurrentMarker();
    static QString summaryOf(const Project &project, const QSet<int32_t> &selection);

    int m_shown = 0;
    int m_times = 0;
    bool m_filling = false;
    QList<Marker> m_markers;
    int m_fps = 25;
    QComboBox *m_size = nullptr;
    QComboBox *m_rate = nullptr;
    QCheckBox *m_safe = nullptr;
    QTreeWidget *m_markerList = nullptr;
    QPushButton *m_removeMarker = nullptr;
    QLabel *m_summary = nullptr;
};

} // namespace editor
