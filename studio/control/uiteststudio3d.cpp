// The scripted commands of the 3D studio and the effect packs.
#include "studio/control/uitestcommands.h"

void addUiTestStudio3DCommands(UiTestCommands &)
{
}
