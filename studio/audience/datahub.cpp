#include "studio/audience/datahub.h"

DataHub::DataHub(Database *, QObject *parent)
    : QObject(parent)
{
}
