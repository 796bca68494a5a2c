/*
 * Builds an empty panel widget that only passes its parent on.
 */
#include "editor/ui/assistantpanel.h"

namespace editor {

AssistantPanel::AssistantPanel(QWidget *parent)
    : QWidget(parent)
{
}

} // namespace editor
