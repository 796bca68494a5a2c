#pragma once

#include "editor/model/project.h"
#include "editor/quality/qualitycheck.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace editor {

class EditorContext;

// Quality control: runs the check of the sequence on a thread of its own,
// lists the findings, seeks to them, makes markers and exports the report.
class QualityPanel : public QWidget
{
    Q_OBJECT
public:
    explicit QualityPanel(QWidget *parent = nullptr);
    ~QualityPanel() override;

    using ProjectSource = std::function<Project()>;
    // Returns the project to check (a copy of the current one).
    ProjectSource currentProject;
    void setProjectSource(ProjectSource source) { currentProject = std::move(source); }
    const ProjectSource &projectSource() const { return currentProject; }
    // The save dialog and the warning box come from here when set.
    void setContext(std::shared_ptr<const EditorContext> context) { m_context = std::move(context); }

    void setPlaybackStats(qint64 shown, qint64 dropped);
    void setPlaybackReport(qint64 shown, qint64 dropped) { setPlaybackStats(shown, dropped); }
    qint64 dropped() const { return m_dropped; }
    qint64 shown() const { return m_shown; }

    // Starts a check of a copy of the current project taken now.
    void run();
    void showReport(const QcReport &report);
    void addMarkers();
    void exportReport();

    const QcReport &report() const { return m_report; }
    bool isRunning() const { return m_thread.joinable(); }
    int runs() const { return m_runs; }
    const Project &checkedProject() const { return m_checked; }

signals:
    void seekRequested(qint64 frame);
    void message(const QString &text);
    void markersRequested(const QList<editor::Marker> &markers);
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitColumns();

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    QcReport m_report;
    qint64 m_shown = 0;
    qint64 m_dropped = 0;
    int m_runs = 0;
    Project m_checked;
    std::shared_ptr<const EditorContext> m_context;
    QPushButton *m_run = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_markers = nullptr;
    QPushButton *m_export = nullptr;
    QComboBox *m_target = nullptr;
    QCheckBox *m_picture = nullptr;
    QCheckBox *m_sound = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QTreeWidget *m_list = nullptr;
};

} // namespace editor
