#pragma once

#include "studio/workspace/workspacecontent.h"

// A panel before a kind is chosen: a prompt and one button per kind.
class EmptyContent : public WorkspaceContent
{
    Q_OBJECT
public:
    explicit EmptyContent(QWidget *parent);

    QJsonObject settings() const override { return {}; }
    QString title() const override;
};

WorkspaceContent *makeEmptyContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);
