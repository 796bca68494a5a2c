#include "studio/audience/audiencehub.h"

AudienceHub::AudienceHub(Database *, QObject *parent)
    : QObject(parent)
{
}
