#pragma once

#include <QString>
#include <QWidget>
class StatsWindow;

// Monitoring and diagnostics: load, inputs, alerts and the event log.
class DiagnosticsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DiagnosticsWindow(StatsWindow *stats, const QString &dataFolder, QWidget *parent = nullptr);
};
