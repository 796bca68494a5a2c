#include "editor/ui/subtitlepanel.h"

namespace editor {

SubtitlePanel::SubtitlePanel(QWidget *parent)
    : QWidget(parent)
{
}

} // namespace editor
