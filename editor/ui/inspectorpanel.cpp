/*
 * Fills the panel with one titled card and, on each showSelection call, records the selection's
 * size and counts the call; the project argument is not read.
 */
#include "editor/ui/inspectorpanel.h"

#include "common/look.h"

#include <QBoxLayout>
#include <QFrame>

namespace editor {

InspectorPanel::InspectorPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QBoxLayout *inner = nullptr;
    layout->addWidget(makeCard(tr("Inspector"), &inner));
    inner->addStretch(1);
}

void InspectorPanel::showSelection(const Project &, const QSet<int32_t> &selection)
{
    m_shown = int(selection.size());
    ++m_times;
}

} // namespace editor
