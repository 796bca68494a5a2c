#include "editor/ui/qualitypanel.h"

namespace editor {

QualityPanel::QualityPanel(QWidget *parent)
    : QWidget(parent)
{
}

} // namespace editor
