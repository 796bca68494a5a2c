#pragma once

#include "editor/model/project.h"

#include <QCoreApplication>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace editor {

class ColorPanel;
class EditorContext;
class EffectControls;
class MonitorPanel;
class MonitorsArea;
class ReferencePanel;
class TimelineWidget;
class UndoArea;

// Edits the window makes on clips: transitions put or dropped onto them,
// library items dropped on them, four-point edits from the source monitor,
// multi-camera and broken-apart compound clips, and the colour actions
// (white balance, matching, false colour). Every change is one undo step.
class ClipEditsArea
{
    Q_DECLARE_TR_FUNCTIONS(editor::ClipEditsArea)
public:
    // Not owned: the context, the undo and monitors areas, and the panels
    // the edits read and steer (made by the shell).
    struct Services
    {
        std::shared_ptr<const EditorContext> context;
        UndoArea *undo = nullptr;
        MonitorsArea *monitors = nullptr;
        TimelineWidget *timeline = nullptr;
        EffectControls *effectControls = nullptr;
        ColorPanel *colorPanel = nullptr;
        ReferencePanel *reference = nullptr;
        MonitorPanel *sourceMonitor = nullptr;
        MonitorPanel *programMonitor = nullptr;
    };
    // What it needs of the shell: notices, the effect controls' dock shown,
    // the clip a tool acts on, and a frame of a project drawn at a size.
    struct Host
    {
        std::function<void(const QString &)> showStatus;
        std::function<void()> showEffects;
        std::function<int(quint8)> toolTargetClip;
        std::function<void(const QString &)> notBuiltYet;
        std::function<QImage(const Project &, qint64, QSize)> renderFrame;
    };

    ClipEditsArea(Services services, Host host);

    // The transition goes onto the first selected picture clip, else the one
    // under the playhead on the last video track; its dialog comes later.
    void putTransitionOnClip(const QString &id);
    void applyTransitionToSelection(const QString &id);
    // The library's next used() keeps its page open.
    bool libraryUsedQuietly() const { return m_libraryUsedQuietly; }
    void setLibraryUsedQuietly(bool on) { m_libraryUsedQuietly = on; }
    // A dropped transition: its length within 1..the clip's length.
    void dropTransitionOnClip(int clipId, const QString &id, qint64 frames);
    // A library item dropped on a clip of an unlocked picture track (a title
    // key also on an empty place); unknown keys are ignored.
    void dropLibraryItem(int clipId, const QString &key, qint64 frame, int trackId);
    // A library item dropped on a clip (0 for none) or on the program picture at a sequence frame.
    void dropLibraryKey(int clipId, const QString &key, qint64 frame);
    void fourPointEdit(bool insert);
    // 0 in sync as placed, 1 synced by sound, 2 synced by timecode.
    void makeMulticamClip(int mode);
    // Replaces the selected compound clips by the clips they hold, as one step.
    void breakApartSelected();
    // Multiplies the colour panel's clip's gains at its frame by what the program picture needs.
    void autoWhiteBalance();
    // Lift and gain of the colour panel's clip brought to the reference
    // monitor's picture, or to the clip before it on its track.
    void matchColour(bool toReference);
    void setFalseColour(bool on);

private:
    const Project &project() const;

    Services m_services;
    Host m_host;
    bool m_libraryUsedQuietly = false;
};

} // namespace editor
