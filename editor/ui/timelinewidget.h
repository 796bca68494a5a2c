#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <QWidget>

namespace editor {

class MediaCache;

// The timeline. It shows the project it is given and keeps the playhead and
// the selection; its drawing and mouse editing arrive with the edit commands.
class TimelineWidget : public QWidget
{
    Q_OBJECT
public:
    TimelineWidget(const Project *project, QWidget *parent = nullptr);

    void setProject(const Project *project);
    const Project *project() const { return m_project; }
    void setPlayhead(qint64 frame, bool keepVisible);
    qint64 playhead() const { return m_playhead; }
    const QSet<int32_t> &selection() const { return m_selection; }
    // Emits selectionChanged().
    void setSelection(const QSet<int32_t> &ids);
    static constexpr double kMinScale = 0.01;
    static constexpr double kMaxScale = 48.0;
    void setTool(int mode) { m_tool = mode; }
    int tool() const { return m_tool; }
    // The target video track when it is still one, else the first; 0 for none.
    int targetVideoTrack() const;
    void setMediaCache(MediaCache *cache) { m_cache = cache; }
    // Pixels per frame, kept within kMinScale..kMaxScale.
    double scale() const { return m_scale; }
    void zoomBy(double factor);
    void zoomToFit();
    // Read by the mouse editing; the Magnet key sets it.
    bool snapping = true;

signals:
    void edited(const editor::Project &project, const QString &what);
    void seekRequested(qint64 frame);
    void selectionChanged();
    void openClip(int clipId);
    void dropMedia(int mediaId, qint64 frame, int trackId);
    void dropFiles(const QStringList &paths, qint64 frame, int trackId);
    void dropTransition(int clipId, const QString &id, int frames);
    void dropEffect(int clipId, const QString &key, qint64 frame, int trackId);
    void commentClicked(const QString &id);
    void command(const QString &id);

private:
    const Project *m_project = nullptr;
    qint64 m_playhead = 0;
    QSet<int32_t> m_selection;
    int m_tool = 0;
    double m_scale = 2.0;
    MediaCache *m_cache = nullptr;
};

} // namespace editor
