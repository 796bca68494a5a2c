#pragma once

// Rules about scenes that need no window.
#include "studio/model/scene.h"

#include <QList>
#include <QSet>
#include <QString>

// The capture ids a scene needs: those of its visible sources that have one.
QSet<QString> sceneCaptureIds(const Scene *scene);
// The capture ids of the rundown scenes shown inside a scene: by its visible
// scene-in-scene sources and on the screens and panels of its 3D studios;
// the scene's own are not added again.
QSet<QString> nestedSceneInputs(const Scene *scene, const QList<Scene> &scenes);
// User text made fit for a file name: forbidden and control characters
// become "_", blanks at the ends go; never empty.
QString safeFileName(const QString &text);
