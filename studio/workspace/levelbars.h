#pragma once

#include <QWidget>

// Two peak bars, left and right, 0 to 1, coloured by height.
class LevelBars : public QWidget
{
    Q_OBJECT
public:
    explicit LevelBars(QWidget *parent = nullptr);

    double left = 0;
    double right = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
};
