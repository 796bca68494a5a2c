#pragma once

#include <QWidget>

// Workspaces of panels on extra monitors.
class WorkspaceWindow : public QWidget
{
    Q_OBJECT
public:
    explicit WorkspaceWindow(QWidget *parent = nullptr);
};
