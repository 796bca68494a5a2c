/*
 * Constructs the widget; its state starts from the header's default values.
 */
#include "editor/ui/grapheditor.h"

namespace editor {

GraphEditor::GraphEditor(QWidget *parent)
    : QWidget(parent)
{
}

} // namespace editor
