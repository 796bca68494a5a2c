#include "studio/captions/captionhub.h"

CaptionHub::CaptionHub(Database *, AudioCapture *, QObject *parent)
    : QObject(parent)
{
}
