/*
 * Builds a host from lambdas that ignore their arguments and do nothing, or answer with a fixed,
 * mostly empty value. Only the settings and the stingers come from the test, read through its
 * pointers at each call, so changes it makes later show in the next answer.
 */
#pragma once

// A scene state host whose shell does nothing; a test replaces the callbacks it watches.
#include "studio/engine/compositor.h"
#include "studio/ui/scenes/scenestatearea.h"

#include <array>

namespace testsupport {

// Only the pointers are captured, so both objects must outlive the returned host and its copies.
// Neither is dereferenced here, but a null one fails once its callback runs.
inline SceneStateArea::Host quietSceneStateHost(const BroadcastSettings *settings,
                                                const std::array<QString, 2> *stingers)
{
    SceneStateArea::Host h;
    h.flushEdits = [] {};
    h.refreshScenePanels = [](int) {};
    h.scenesReloaded = [] {};
    h.refreshSceneViews = [] {};
    h.noteProgramScene = [](qint64) {};
    h.sceneSender = [] { return nullptr; };
    h.multiviewOpen = [] { return false; };
    h.graphicsTop = [] { return 1.0; };
    h.subtitleLine = [] { return QString(); };
    h.installSlideHooks = [](CompositorHooks &) {};
    h.installCameraHooks = [](CompositorHooks &) {};
    h.refreshTakeKeys = [] {};
    // The spelled-out return type keeps this a reference to the test's array; a deduced one would
    // return a copy.
    h.stingers = [stingers]() -> const std::array<QString, 2> & { return *stingers; };
    h.videoLayout = [] { return 0; };
    h.playoutClip = [] { return QString(); };
    h.playoutNextClip = [] { return QString(); };
    h.introClip = [] { return QString(); };
    h.introClips = [] { return QSet<QString>(); };
    h.replayAngleInputs = [] { return QSet<QString>(); };
    h.pageControlSource = [] { return QString(); };
    h.overlaySources = [] { return QList<Source>(); };
    h.layoutBackgroundSource = [] { return QString(); };
    h.storedSettings = [settings]() -> const BroadcastSettings & { return *settings; };
    h.sceneRecording = [](qint64) { return false; };
    h.jobOutputs = [] { return QList<OutputConfig>(); };
    h.rebuildMixer = [] {};
    h.showStatus = [](const QString &, int) {};
    return h;
}

} // namespace testsupport
