#pragma once

#include "studio/model/scene.h"

#include <QList>

// The sound tracks of a scene: for each of n tracks the index of the scene
// source on it (a sound file or a scene microphone), or -1 when it is free.
// A source asks for a track with the text "track:N"; the others fill the
// free tracks in order.
QList<int> soundTrackSlots(const QList<Source> &sources, int tracks);
