#pragma once

// The clip effects document: readAnimation and writeAnimation, declared beside
// the record they read and write.
#include "editor/model/animation.h"
