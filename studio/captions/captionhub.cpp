#include "studio/captions/captionhub.h"

CaptionHub::CaptionHub(Database *, AudioCapture *, QObject *parent)
    : QObject(parent)
{
    m_overlay.visible = false;
}

void CaptionHub::setOverlaySource(const Source &source)
{
    m_overlay = source;
    emit airChanged();
}

void CaptionHub::addLine(const QString &text, const QString &)
{
    m_lines.append(text.simplified());
}
