#pragma once

#include "studio/graphics/cgpage.h"

#include <QWidget>

#include <functional>

// The editing sheet of the CG window: the page at 16:9 over a checkerboard
// with safe-area guides; objects are picked, moved, resized by their corners
// and nudged with the arrow keys, all in page units. The window owns the page
// and hears of every change through the signals.
class CgCanvas : public QWidget
{
    Q_OBJECT
public:
    enum class Drag : int { None = -1, TopLeft, TopRight, BottomRight, BottomLeft, Move };
    static constexpr double kSnap = 8;

    explicit CgCanvas(QWidget *parent = nullptr);

    void setPage(CgPage *page) { m_page = page; }
    void setFields(const CgFields *fields) { m_fields = fields; }
    void setSelected(int index) { m_selected = index; }
    // The moment the sheet shows (ms since the epoch); the window hands its clock's.
    void setTimeSource(std::function<qint64()> now) { m_now = std::move(now); }
    int selected() const { return m_selected; }

    QRectF pageRect() const;
    QPointF toPage(const QPointF &widgetPoint) const;
    Drag handleAt(const QPointF &pagePoint) const;

    // Where a drag from the press takes the rectangle (rounded, snapped,
    // sizes kept at least 4 but for lines).
    static QRectF dragged(const QRectF &press, const QPointF &delta, Drag mode, bool line);

signals:
    void selectedChanged(int index);
    void edited();
    void deleteRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CgObject *selectedObject() const;

    CgPage *m_page = nullptr;
    const CgFields *m_fields = nullptr;
    int m_selected = -1;
    Drag m_drag = Drag::None;
    QPointF m_pressPoint;
    QRectF m_pressRect;
    std::function<qint64()> m_now;
};
