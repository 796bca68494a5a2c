#pragma once

// The sound settings of clips, tracks, buses and the master live with the
// editor's sound.
#include "editor/model/audiofxsettings.h"
