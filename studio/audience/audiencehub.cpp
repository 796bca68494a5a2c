#include "studio/audience/audiencehub.h"

AudienceHub::AudienceHub(Database *, QObject *parent)
    : QObject(parent)
{
    m_overlay.visible = false;
}

void AudienceHub::setOverlaySource(const Source &source, int mode)
{
    m_overlay = source;
    m_onAirMode = source.visible ? mode : 0;
    emit airChanged();
}
