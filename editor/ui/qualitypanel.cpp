#include "editor/ui/qualitypanel.h"

namespace editor {

QualityPanel::QualityPanel(QWidget *parent)
    : QWidget(parent)
{
}

void QualityPanel::run()
{
    if (!m_source)
        return;
    // The checks themselves come with quality control; the copy is taken here.
    m_checked = m_source();
    ++m_runs;
}

} // namespace editor
