#include "studio/control/custompanels.h"

CustomPanels::CustomPanels(QObject *parent)
    : QObject(parent)
{
}
