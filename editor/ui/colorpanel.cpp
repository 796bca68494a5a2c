#include "editor/ui/colorpanel.h"

namespace editor {

ColorPanel::ColorPanel(QWidget *parent)
    : QWidget(parent)
{
}

} // namespace editor
