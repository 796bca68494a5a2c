#pragma once

#include "studio/workspace/workspacecontent.h"

// Stands for a kind whose content this build does not show: it keeps the
// saved settings as they were, so the workspaces file loses nothing.
class KeptContent : public WorkspaceContent
{
    Q_OBJECT
public:
    KeptContent(int kind, const QJsonObject &settings, QWidget *parent);

    QJsonObject settings() const override { return m_settings; }
    QString title() const override { return kindName(kind); }

private:
    QJsonObject m_settings;
};

WorkspaceContent *makeKeptContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);
