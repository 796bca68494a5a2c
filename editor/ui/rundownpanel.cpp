/*
 * Passes the parent to QWidget, which then owns the panel.
 */
#include "editor/ui/rundownpanel.h"

namespace editor {

RundownPanel::RundownPanel(QWidget *parent)
    : QWidget(parent)
{
}

} // namespace editor
