/*
 * Hosts a mixer panel in a window of its own and gives it a callback into select(), which stores
 * the chosen strip and highlights it in the panel.
 */
#include "editor/ui/mixerpage.h"

#include "editor/ui/mixerpanel.h"

#include <QVBoxLayout>

namespace editor {

MixerPage::MixerPage(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("mixerPage"));
    setWindowTitle(tr("Audio mixer"));
    auto *column = new QVBoxLayout(this);
    m_panel = new MixerPanel(this, 1);
    m_panel->setObjectName(QStringLiteral("mixerPagePanel"));
    m_panel->setPageMode(true);
    m_panel->setPageFunctions([this](int track, int bus) { select(track, bus); }, {});
    column->addWidget(m_panel);
}

void MixerPage::setProject(const Project &project)
{
    m_panel->setProject(project);
    // Track 0 with bus 0 means the master, so m_chosen is needed to tell a chosen master from no
    // choice.
    if (m_chosen)
        m_panel->highlightStrip(m_track, m_bus);
}

void MixerPage::select(int track, int bus)
{
    m_track = track;
    m_bus = bus;
    m_chosen = true;
    m_panel->highlightStrip(track, bus);
}

} // namespace editor
