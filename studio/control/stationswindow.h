#pragma once

#include <QWidget>

class ControlWindow;

// Operator stations on the local network.
class StationsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StationsWindow(ControlWindow *control, QWidget *parent = nullptr);
};
