#pragma once

#include "editor/model/project.h"

#include <QWidget>

namespace editor {

class MixerPanel;
class SoundSettingsEditor;

// The mixer on a window of its own: wide strips on the left, the effects
// card of the selected strip on the right.
class MixerPage : public QWidget
{
    Q_OBJECT
public:
    explicit MixerPage(QWidget *parent = nullptr);
    ~MixerPage() override;
    MixerPanel *panel() const { return m_panel; }
    SoundSettingsEditor *card() const { return m_card; }
    SoundSettingsEditor *soundEditor() const { return card(); }
    void setProject(const Project &project);
    // Chooses the strip of a track (or bus; both 0 for the master) and shows it.
    void select(int track, int bus);
    // Brings the highlight and the card up to date; without force the card
    // is left alone while it already shows the strip's settings.
    void showSelected(bool force);
    bool chosen() const { return m_chosen; }
    int selectedTrack() const { return m_track; }
    int selectedBus() const { return m_bus; }

private:
    MixerPanel *m_panel = nullptr;
    SoundSettingsEditor *m_card = nullptr;
    Project m_project;
    int m_track = 0;
    int m_bus = 0;
    bool m_chosen = false;
};

} // namespace editor
