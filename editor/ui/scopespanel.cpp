#include "editor/ui/scopespanel.h"

namespace editor {

ScopesPanel::ScopesPanel(QWidget *parent)
    : QWidget(parent)
{
}

void ScopesPanel::setLoudness(double, double, double integrated, double)
{
    m_integrated = integrated;
}

} // namespace editor
