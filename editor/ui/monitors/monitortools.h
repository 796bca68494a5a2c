#pragma once

// The picture tools the program monitor hosts, and the mapping between the
// monitor's view and a clip's picture coordinates that they share.
#include "editor/model/project.h"
#include "editor/ui/monitors/drawingtool.h"
#include "editor/ui/monitors/flexeditor.h"
#include "editor/ui/monitors/maskeditor.h"
#include "editor/ui/monitors/transformhandles.h"
