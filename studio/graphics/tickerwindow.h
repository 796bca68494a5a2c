#pragma once

#include <QWidget>

// The running text over the broadcast.
class TickerWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TickerWindow(QWidget *parent = nullptr);
};
