#include "editor/ui/effectcontrols.h"

namespace editor {

EffectControls::EffectControls(QWidget *parent)
    : QWidget(parent),
      m_flexPanel(new QWidget)
{
}

void EffectControls::setProject(const Project &, const QSet<int32_t> &selection)
{
    m_selection = selection;
}

void EffectControls::applyTransition(const QString &id, int frames)
{
    m_lastTransition = QStringLiteral("%1/%2").arg(id).arg(frames);
}

} // namespace editor
