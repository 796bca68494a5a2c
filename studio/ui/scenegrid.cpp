/*
 * Sets up a parentless widget whose object name is "sceneGrid".
 */
#include "studio/ui/scenegrid.h"

SceneGrid::SceneGrid()
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("sceneGrid"));
}
