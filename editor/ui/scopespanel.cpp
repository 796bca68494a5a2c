/*
 * Keeps the integrated loudness and the colour lines for reading back.
 */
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

void ScopesPanel::setColourInfo(const QString &sequence, const QString &clip)
{
    m_sequenceColour = sequence;
    m_clipColour = clip;
    // An empty clip line leaves the tooltip without a trailing blank row.
    setToolTip(clip.isEmpty() ? sequence : sequence + QLatin1Char('\n') + clip);
}

} // namespace editor
