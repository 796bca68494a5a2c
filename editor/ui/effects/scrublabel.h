#pragma once

#include <QLabel>

class QDoubleSpinBox;

namespace editor {

// The name of a keyframe row: dragging it sideways changes the number box,
// one single step per pixel (Shift ten, Ctrl a tenth; Ctrl wins).
class ScrubLabel : public QLabel
{
    Q_OBJECT
public:
    ScrubLabel(const QString &text, QDoubleSpinBox *box, QWidget *parent = nullptr);
    bool isDragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QDoubleSpinBox *m_box;
    double m_pressX = 0;
    double m_startValue = 0;
    bool m_dragging = false;
};

} // namespace editor
