/*
 * Gives the panel its object name; its state is handled inline in the class.
 */
#include "studio/ui/audiomixerpanel.h"

AudioMixerPanel::AudioMixerPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mixerPanel"));
}
