#pragma once

#include "editor/model/project.h"
#include <functional>

#include <QSet>
#include <QWidget>

namespace editor {

// Quality control: checks of the sequence and the last playback.
class QualityPanel : public QWidget
{
    Q_OBJECT
public:
    explicit QualityPanel(QWidget *parent = nullptr);
    using ProjectSource = std::function<Project()>;
    void setProjectSource(ProjectSource source) { m_source = std::move(source); }
    const ProjectSource &projectSource() const { return m_source; }
    void setPlaybackReport(qint64 shown, qint64 dropped)
    {
        m_shown = shown;
        m_dropped = dropped;
    }
    qint64 dropped() const { return m_dropped; }
    qint64 shown() const { return m_shown; }
    // Starts a check of a copy of the current project taken now.
    void run();
    int runs() const { return m_runs; }
    const Project &checkedProject() const { return m_checked; }

signals:
    void seekRequested(qint64 frame);
    void message(const QString &text);
    void markersRequested(const QList<editor::Marker> &markers);

private:
    ProjectSource m_source;
    qint64 m_shown = 0;
    qint64 m_dropped = 0;
    int m_runs = 0;
    Project m_checked;
};

} // namespace editor
