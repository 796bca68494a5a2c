#pragma once

// The player's meter is the editor's loudness meter.
#include "editor/audio/loudnessmeter.h"
