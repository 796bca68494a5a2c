#pragma once

#include <QWidget>
#include <QString>
class StatsWindow;

// Monitoring and diagnostics: load, inputs, alerts and the event log.
class DiagnosticsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DiagnosticsWindow(StatsWindow * stats, const QString & dataFolder, QWidget *parent = nullptr);
};
