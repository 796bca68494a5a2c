#pragma once

#include <QWidget>

class ControlWindow;

// Operator stations on the local network.
class StationsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StationsWindow(ControlWindow *control, QWidget *parent = nullptr);

signals:
    // A station's talk line ("time  name (role): text") for the operator.
    void stationSpoke(const QString &line);
};
