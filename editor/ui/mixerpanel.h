#pragma once

#include "editor/model/project.h"
#include <functional>

#include <QSet>
#include <QWidget>

namespace editor {

// The mixer strips of the open sequence.
class MixerPanel : public QWidget
{
    Q_OBJECT
public:
    explicit MixerPanel(QWidget *parent = nullptr, int mode = 0);
    using StripFunction = std::function<void(int strip, int sub)>;
    using PageFunction = std::function<void()>;
    void setProject(const Project &project) { m_tracks = int(project.tracks.size()); }
    void setPageMode(bool on) { m_pageMode = on; }
    bool pageMode() const { return m_pageMode; }
    void setPageFunctions(StripFunction strip, PageFunction page)
    {
        m_strip = std::move(strip);
        m_page = std::move(page);
    }
    const StripFunction &stripFunction() const { return m_strip; }
    const PageFunction &pageFunction() const { return m_page; }
    // Remembers the chosen strip (track, or bus, both 0 for the master).
    void highlightStrip(int track, int bus)
    {
        m_highlightTrack = track;
        m_highlightBus = bus;
    }
    int highlightedTrack() const { return m_highlightTrack; }
    int highlightedBus() const { return m_highlightBus; }

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);

private:
    int m_mode;
    int m_tracks = 0;
    bool m_pageMode = false;
    StripFunction m_strip;
    PageFunction m_page;
    int m_highlightTrack = 0;
    int m_highlightBus = 0;
};

} // namespace editor
