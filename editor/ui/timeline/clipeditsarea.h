#pragma once

#include "editor/model/project.h"
#include "editor/ui/commands/commandtargets.h"

#include <QCoreApplication>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace editor {

class DesignCode;
class SceneDesign;
struct SpeedChoice;

class ColorPanel;
class EditorContext;
class EffectControls;
class FilesArea;
class MonitorPanel;
class MonitorsArea;
class MulticamPanel;
class ReferencePanel;
class TimelineWidget;
class UndoArea;

// Edits the window makes on clips: transitions put or dropped onto them,
// library items dropped on them, four-point edits from the source monitor,
// multi-camera and broken-apart compound clips, the colour actions (white
// balance, matching, false colour), ready-made sounds, the montage edits, speed, freeze frames,
// replace edits, the timecode moves, cuts, joins, deletions, new tracks,
// marks and camera switches. Every change is one undo step.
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
        MulticamPanel *multicam = nullptr;
        FilesArea *files = nullptr;
        QString dataFolder;
    };
    // What it needs of the shell: notices, the effect controls' dock shown,
    // the clip a tool acts on, a frame of a project drawn at a size, the
    // spot commands act on, names asked for, and a file shown in the source monitor.
    struct Host
    {
        std::function<void(const QString &)> showStatus;
        std::function<void()> showEffects;
        std::function<int(quint8)> toolTargetClip;
        std::function<QImage(const Project &, qint64, QSize)> renderFrame;
        std::function<EditSpot()> editSpot;
        std::function<QString(const QString &, const QString &, const QString &, bool *)> askText;
        std::function<void(int, qint64)> openMediaInSource;
        std::function<void(const QString &, const QJsonObject &)> addDesigned;
        // "Speed / duration" asked (true when confirmed); without it, the dialog.
        std::function<bool(SpeedChoice &, qint64 sourceFrames, int fps)> askSpeed;
    };

    ClipEditsArea(Services services, Host host);

    // The transition goes onto the first selected picture clip, else the one
    // under the playhead on the last video track; its dialog comes later.
    void putTransitionOnClip(const QString &id);
    void applyTransitionToSelection(const QString &id);
    // Selects the clip, shows the effect controls and, on the next turn of
    // the event loop, opens the clip's transition dialog.
    void editClipTransition(int32_t clipId);
    // True once after a transition chosen in the library went onto a clip:
    // its settings are shown again when the library's page has closed.
    bool takeTransitionFromLibrary() { return std::exchange(m_transitionFromLibrary, false); }
    // A dropped transition: its length within 1..the clip's length.
    void dropTransitionOnClip(int clipId, const QString &id, qint64 frames);
    // A library item dropped on a clip of an unlocked picture track (a title
    // key also on an empty place); unknown keys are ignored.
    void dropLibraryItem(int clipId, const QString &key, qint64 frame, int trackId);
    // A library item dropped on a clip (0 for none) or on the program picture at a sequence frame.
    void dropLibraryKey(int clipId, const QString &key, qint64 frame);
    // The track of a kind (0 picture, 1 sound) a source edit writes:
    // preferred when it is patched, else the first patched one, else 0.
    static int32_t patchedTrack(const Project &project, int32_t kind, int32_t preferred);
    // Source picture or sound in or out, as one step: every track of the kind
    // out while any is patched, else the targeted (or first) one in. True
    // when it came in.
    bool toggleSourcePatch(int32_t kind);
    // The scene replaces that of a scene clip (clipId, or with 0 the selected
    // one), else becomes a new clip at the frame; -1 always makes a new clip.
    // False when editing is refused or the scene has no elements.
    bool addSceneClip(const SceneDesign &scene, qint64 frame, int clipId);
    // The design replaces that of the design clip clipId, keeping the clip's
    // words, else becomes a new design clip at the frame. False when editing
    // is refused or the design has no layers.
    bool placeLibraryItem(const DesignCode &design, qint64 frame, int clipId);
    void fourPointEdit(bool insert);
    // 0 in sync as placed, 1 synced by sound, 2 synced by timecode.
    void makeMulticamClip(int mode);
    // Replaces the selected compound clips by the clips they hold, as one step.
    void breakApartSelected();
    // Multiplies the colour panel's clip's gains at its frame by what the program picture needs.
    void autoWhiteBalance();
    // The ready-made sound of that id on the selected sound clips and those
    // linked to them, as one step named after the sound.
    void applySoundPreset(const QString &presetId);
    // Lift and gain of the colour panel's clip brought to the reference
    // monitor's picture, or to the clip before it on its track.
    void matchColour(bool toReference);
    void setFalseColour(bool on);
    // Runs the id's montage edit on a copy and commits it when it changed.
    void runMontageEdit(const QString &id);
    void goToTimecode();
    void moveToTimecode();
    void matchFrame();
    // Asks for the speed of the selected clips (or the clip under the playhead).
    void changeSpeed();
    // Two seconds of the program picture at the playhead, inserted into the clip there.
    void freezeFrame();
    // The source monitor's file from its In mark in place of the clip, same place and length.
    void replaceFromSource();
    void jumpToCut(bool forward);
    void switchCamera(int angle);
    // The multi-camera panel takes the multi-camera clip under the playhead.
    void updateMulticam(bool force);
    void joinSelected();
    void removeSelected(bool ripple);
    void cutAllAtPlayhead();
    void addTrackCommand(int kind);
    void selectAllClips();
    // In or Out on the source monitor when transport acts on it, else on the sequence.
    void markCommand(bool in);
    void markInOut(bool in) { markCommand(in); }

private:
    const Project &project() const;
    // False, with why in the status line, when the spot has nothing the command
    // needs; with nothing chosen over a locked track's clip, the lock named for what.
    bool canActOn(const EditSpot &spot, EditNeeds needs, const QString &what = {});
    // An edit that changed nothing: when the clips it was meant for lie on a
    // locked track, the undo commit names the track; else "nothing to change".
    void changedNothingHere(const QString &what, const QSet<int32_t> &asked = {});
    // next committed as name; when it changed the project, clipId is selected.
    bool committedOn(const Project &next, const QString &name, int clipId, int steps);
    // A clip of generator made from design where it was dropped; whether the project changed.
    bool addDesignedAt(const QString &generator, const QJsonObject &design, qint64 frame, int steps);
    // Program shown at frame, the timeline's playhead there.
    void showProgramAt(qint64 frame, bool keepVisible);

    Services m_services;
    Host m_host;
    bool m_transitionFromLibrary = false;
};

} // namespace editor
