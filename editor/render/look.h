#pragma once

// The look stage under its short name; everything is in looks.h.
#include "editor/render/looks.h"
