#pragma once

#include "editor/model/project.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

namespace editor {

class GraphEditor;

// One Bezier handle of the selected key, in pixels.
struct GraphHandle
{
    int key = -1; // the key whose way to the next key it shapes
    bool outgoing = false;
    QPointF anchor;
    QPointF point;
};

// The curve area of the graph editor. Everything that outlives a gesture is the
// panel's; the view keeps its axes and the drag under way, and touches the
// project only on release.
class GraphView : public QWidget
{
public:
    explicit GraphView(GraphEditor *editor);

    QRectF plotRect() const;
    double frameToX(double t) const;
    double valueToY(double v) const;
    double frameAtX(double x) const;
    double valueAtY(double y) const;
    double displayOffset(int paramId) const;
    double plotValue(const Param &param, double t) const;
    QPointF keyPoint(const Param &param, const Keyframe &key) const;
    void fitView(const Param &param, const Clip &clip);
    QList<GraphHandle> handles(const Param &param) const;
    void startDrag(const Param &param, int key, int handleKey, bool outgoing);

    double tMin() const { return m_tMin; }
    double tMax() const { return m_tMax; }
    double vMin() const { return m_vMin; }
    double vMax() const { return m_vMax; }
    bool dragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The drag copy while dragging, else the panel's parameter.
    const Param *shown() const;
    // Fits the axes to what is shown; false when there is nothing to show.
    bool fitShown();

    GraphEditor *m_editor;
    double m_tMin = 0;
    double m_tMax = 1;
    double m_vMin = 0;
    double m_vMax = 1;
    bool m_dragging = false;
    Param m_drag;
    int m_dragKey = -1;
    int m_dragHandle = -1;
    bool m_outgoing = false;
};

} // namespace editor
