#pragma once

// Projects the editor window benchmarks share.
#include "editor/model/project.h"

namespace editor::bench {

// clips / 2 video clips of 50 frames on V1, each with its sound on A1, cut
// from ten 10-minute 1080p25 files (never read).
Project cutsProject(int clips, int files = 10);
// Two 1080p25 H.264 texture films of 8 s made in the folder, one on V1 and one
// on V2; false when they cannot be made.
bool twoTrackFilms(const QString &folder, Project *project);

} // namespace editor::bench
