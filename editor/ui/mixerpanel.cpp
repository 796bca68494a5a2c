/*
 * Builds the film loudness text and opens one reusable window for the first plug-in of the master
 * strip.
 */
#include "editor/ui/mixerpanel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace editor {

MixerPanel::MixerPanel(QWidget *parent, int mode)
    : QWidget(parent),
      m_mode(mode)
{
}

void MixerPanel::showFilmLoudness(double integrated, double truePeak)
{
    // One decimal each: -23.04 and -1.26 give "Film: -23.0 LUFS, true peak -1.3 dBTP".
    m_filmLoudness = tr("Film: %1 LUFS, true peak %2 dBTP")
                         .arg(QString::number(integrated, 'f', 1), QString::number(truePeak, 'f', 1));
}

QWidget *MixerPanel::openMasterPlugin()
{
    if (m_masterPlugins.isEmpty())
        return nullptr;
    const PluginSlot &slot = m_masterPlugins.constFirst();
    const QString name = slot.name.isEmpty() ? slot.cid : slot.name;
    if (!m_pluginWindow) {
        // Until the plug-in host shows the plug-in's own editor, its window
        // names what sits in the slot.
        auto *w = new QWidget(this, Qt::Window);
        w->setObjectName(QStringLiteral("pluginWindow"));
        // Closing deletes the window, which clears the QPointer m_pluginWindow, so the next call
        // builds a new one instead of using a dangling pointer.
        w->setAttribute(Qt::WA_DeleteOnClose);
        auto *v = new QVBoxLayout(w);
        v->addWidget(new QLabel(name));
        w->resize(360, 200);
        m_pluginWindow = w;
    }
    // Set on each call, because a window that is still open may have been made for another
    // plug-in.
    m_pluginWindow->setWindowTitle(QStringLiteral("%1 \u00b7 %2").arg(name, tr("Master")));
    m_pluginWindow->show();
    m_pluginWindow->raise();
    return m_pluginWindow;
}

} // namespace editor
