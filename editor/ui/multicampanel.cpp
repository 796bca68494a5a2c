#include "editor/ui/multicampanel.h"

namespace editor {

MulticamPanel::MulticamPanel(QWidget *parent)
    : QWidget(parent)
{
}

} // namespace editor
