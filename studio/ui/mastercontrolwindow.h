#pragma once

#include <QWidget>

// Big clocks, the next planned event, a router of every scene and the as-run log.
class MasterControlWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MasterControlWindow(QWidget *parent = nullptr);
};
