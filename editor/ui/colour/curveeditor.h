#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

#include <array>
#include <functional>

namespace editor {

// The RGB curves plot of the colour page: all four curves on one square, the
// current channel's points edited with the mouse. It keeps copies of the
// clip's lists and reports every change; the page stores them.
class CurveEditor : public QWidget
{
public:
    using Curves = std::array<QList<QPointF>, 4>; // master, red, green, blue
    // (channel, points, finished); a change is unfinished while a point is dragged.
    using CurveChanged = std::function<void(int, const QList<QPointF> &, bool)>;

    explicit CurveEditor(QWidget *parent = nullptr);
    ~CurveEditor() override;

    // Replaces the lists, except while a point is dragged; repaints either way.
    void setCurves(const Curves &curves);
    const Curves &curves() const { return m_curves; }
    int channel() const { return m_channel; }
    void setChannel(int channel);
    void setOnCurveChanged(CurveChanged changed) { m_onCurveChanged = std::move(changed); }
    bool isDragging() const { return m_dragIndex >= 0; }
    int hoverIndex() const { return m_hoverIndex; }

    // The plot square in widget coordinates.
    QRectF plotRect() const;
    // Where a curve point is drawn.
    QPointF toWidget(QPointF curvePoint) const;
    QPointF toCurve(QPointF widgetPos) const;
    // The path a channel's curve is drawn along: 255 segments through its curve table.
    QPainterPath curvePath(int channel) const;

    static QColor channelColor(int channel);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int pointAt(QPointF widgetPos) const;
    QList<QPointF> &editablePoints();
    void drawCurve(QPainter &p, int channel, double opacity, double penWidth) const;
    void notify(bool finished);

    Curves m_curves;
    int m_channel = 0;
    int m_dragIndex = -1;
    int m_hoverIndex = -1;
    CurveChanged m_onCurveChanged;
};

} // namespace editor
