#pragma once

#include "studio/workspace/workspacecontent.h"

#include <QColor>
#include <QRect>
#include <QTimer>

class QPainter;

// One cell of the multiviewer, laid out anew for every paint.
struct MultiviewCell
{
    QString key; // "program", "preview" or a capture id
    QString label;
    QColor colour; // invalid: on neither bus
    bool isClock = false;
    QRect rect;
};

// A live grid of Programme, Preview and every studio input, framed in tally
// colours and labelled, with an optional clock.
class MultiviewContent : public WorkspaceContent
{
    Q_OBJECT
public:
    MultiviewContent(WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);

    QJsonObject settings() const override;
    void setActive(bool active) override;
    QString title() const override { return kindName(kind); }

    // The cells as they are painted on a widget of that size.
    QList<MultiviewCell> cells(QSize size) const;
    static int labelPixelSize(int cellHeight);
    void setShow(const QString &show);
    void setClock(bool on);
    // Paints the whole multiviewer at the widget's size. The cells are
    // disjoint, so with spread they are drawn on the cores at once when the
    // painter draws straight onto a raster image; otherwise one after another.
    void paint(QPainter &p, bool spread = true);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showMenu(const QPoint &at);

    WorkspaceStudio *m_studio = nullptr;
    QString m_show;
    bool m_clock = true;
    QTimer m_refresh;
};

WorkspaceContent *makeMultiviewContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings,
                                       QWidget *parent);
