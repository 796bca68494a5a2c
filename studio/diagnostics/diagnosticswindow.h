#pragma once

#include <QWidget>


// The studio's diagnostics: load, inputs and the event log.
class DiagnosticsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DiagnosticsWindow(QWidget *parent = nullptr);
};
