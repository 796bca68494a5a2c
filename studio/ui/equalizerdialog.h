#pragma once

#include <QWidget>

// The channel equaliser.
class EqualizerDialog : public QWidget
{
    Q_OBJECT
public:
    explicit EqualizerDialog(QWidget *parent = nullptr);
};
