#pragma once

#include "editor/render/placement.h"

#include <QPoint>
#include <QWidget>

namespace editor {

// The steering field of the 3D layers panel: drags turn or move the camera,
// the wheel goes forward or zooms, the arrow keys turn and go forward. It
// draws what the camera sees roughly and reads out the pose it is given.
class CameraPad : public QWidget
{
    Q_OBJECT
public:
    explicit CameraPad(QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // The pose drawn; the panel sets it and repaints.
    CameraPose pose;

signals:
    // Degrees of heading and tilt, pixels across, up (negative) and forward, a zoom factor.
    void steered(double turnY, double turnX, double moveX, double moveY, double forward, double zoom);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint m_last;
    bool m_moveMode = false;
    bool m_dragging = false;
};

} // namespace editor
