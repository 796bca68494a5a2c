#pragma once

// The motion effects live with the motion library; the effect controls keep
// including this name.
#include "editor/graphics/motion/motionfx.h"
