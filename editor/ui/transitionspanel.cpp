/*
 * Constructs the panel as a plain QWidget under its parent.
 */
#include "editor/ui/transitionspanel.h"

namespace editor {

TransitionsPanel::TransitionsPanel(QWidget *parent)
    : QWidget(parent)
{
}

} // namespace editor
