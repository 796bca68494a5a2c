#pragma once

#include <QWidget>

// The air-information strip at the foot of the control panel.
class AirInfoWidget : public QWidget
{
    Q_OBJECT
public:
    AirInfoWidget();
};
