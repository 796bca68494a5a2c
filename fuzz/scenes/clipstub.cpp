// The scene reader's target draws no clips.
#include "editor/model/project.h"

namespace editor {

double Clip::sourceFrameAt(double frame) const
{
    return frame;
}

} // namespace editor
