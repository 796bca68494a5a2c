#pragma once

#include "editor/model/project.h"

#include <QWidget>

namespace editor {

class MixerPanel;

// The mixer on a page of its own: wide strips, and the strip chosen last.
class MixerPage : public QWidget
{
    Q_OBJECT
public:
    explicit MixerPage(QWidget *parent = nullptr);
    MixerPanel *panel() const { return m_panel; }
    void setProject(const Project &project);
    // Chooses the strip of a track (or bus; both 0 for the master) and frames it.
    void select(int track, int bus);
    bool chosen() const { return m_chosen; }
    int selectedTrack() const { return m_track; }
    int selectedBus() const { return m_bus; }

private:
    MixerPanel *m_panel = nullptr;
    bool m_chosen = false;
    int m_track = 0;
    int m_bus = 0;
};

} // namespace editor
