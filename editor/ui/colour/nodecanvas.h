#pragma once

#include "editor/effects/gradenodes.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace editor {

using ColourNode = ColorNode;

// The node chain as boxes between Input and Output, one column per run with
// its parallel nodes stacked below, each with a thumbnail of the picture
// graded up to that node. Thumbnails are graded on a worker and arrive here.
class NodeCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit NodeCanvas(QWidget *parent = nullptr);
    ~NodeCanvas() override;

    // A null picture keeps the one held.
    void setChain(const QList<ColourNode> &nodes, const QImage &picture, int selected);
    const QList<ColourNode> &nodes() const { return m_nodes; }
    const QList<QImage> &thumbnails() const { return m_thumbnails; }
    bool thumbnailsReady() const { return m_doneGeneration == m_generation; }
    const QImage &picture() const { return m_picture; }
    int selected() const { return m_selected; }

    QRect nodeRect(int index) const;
    QRect inputRect() const;
    QRect outputRect() const;
    int dropIndex(int x, int from) const;
    int columnOf(int index) const;
    int rowOf(int index) const;
    int runCount() const;
    QSize sizeHint() const override;

signals:
    void chosen(int index);
    void toggled(int index);
    void moved(int from, int to);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void gradeThumbnails();

    QList<ColourNode> m_nodes;
    QList<QImage> m_thumbnails;
    QImage m_picture;
    int m_selected = -1;
    int m_dragIndex = -1;
    QPoint m_pressPos;
    QPoint m_dragPos;
    quint64 m_generation = 0;
    quint64 m_doneGeneration = 0;
};

} // namespace editor
