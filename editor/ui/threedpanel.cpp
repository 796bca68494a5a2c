/*
 * Builds the panel by handing its parent to QWidget.
 */
#include "editor/ui/threedpanel.h"

namespace editor {

ThreeDPanel::ThreeDPanel(QWidget *parent)
    : QWidget(parent)
{
}

} // namespace editor
