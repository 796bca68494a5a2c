#pragma once

#include "studio/workspace/workspacecontent.h"
#include "studio/workspace/workspacestudio.h"

#include <QTimer>

// A wall of status tiles, refreshed from the studio once a second while shown.
class DashboardContent : public WorkspaceContent
{
    Q_OBJECT
public:
    DashboardContent(WorkspaceStudio *studio, QWidget *parent);

    QJsonObject settings() const override { return {}; }
    void setActive(bool active) override;
    QString title() const override { return kindName(kind); }

    // How tiles fill a panel: columns, rows and one tile's size.
    struct Grid
    {
        int columns = 1;
        int rows = 0;
        QSize tile;
    };
    static Grid grid(int count, QSize panel);
    QList<WorkspaceStudio::Tile> tiles() const { return m_tiles; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    WorkspaceStudio *m_studio = nullptr;
    QList<WorkspaceStudio::Tile> m_tiles;
    QTimer m_refresh;
};

WorkspaceContent *makeDashboardContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);
