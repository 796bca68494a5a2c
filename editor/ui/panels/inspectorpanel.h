#pragma once

#include "editor/model/project.h"
#include "editor/ui/panels/projectformat.h"

#include <QSet>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QSpinBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace editor {

// The inspector: the project format and HDR mastering, the sequence's markers
// and a summary of the selection. It changes nothing itself; its signals ask
// the window.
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
    void masteringChanged(const editor::HdrMastering &mastering);
    void seekRequested(qint64 frame);
    void markerRemoved(int index);
    void markerRenamed(int index, const QString &name);

private:
    void sendFormat();
    void addMasteringRows(QFormLayout *form);
    void showMastering(const HdrMastering &m);
    void sendMastering();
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
    HdrMastering m_mastering;
    QCheckBox *m_display = nullptr;
    QComboBox *m_primaries = nullptr;
    QSpinBox *m_peak = nullptr;
    QDoubleSpinBox *m_black = nullptr;
    QCheckBox *m_light = nullptr;
    QSpinBox *m_maxCll = nullptr;
    QSpinBox *m_maxFall = nullptr;
    QList<QWidget *> m_displayFields;
    QList<QWidget *> m_lightFields;
    QTreeWidget *m_markerList = nullptr;
    QPushButton *m_removeMarker = nullptr;
    QLabel *m_summary = nullptr;
};

} // namespace editor
