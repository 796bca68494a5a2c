/*
 * Makes the console a top-level window even under a parent, and brings it forward on a channel.
 */
#include "studio/ui/audioconsole.h"

AudioConsole::AudioConsole(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("audioconsole"));
    setWindowTitle(tr("Audio Console"));
    resize(640, 420);
}

void AudioConsole::openChannel(const QString &key)
{
    m_channel = key;
    show();
    raise();
}
