#pragma once

#include <QWidget>

// The grid of every scene's picture on Screen 2.
class SceneGrid : public QWidget
{
    Q_OBJECT
public:
    SceneGrid();
};
