/*
 * Turns a sideways drag into a new value for a number box: the press stores pointer x and value,
 * and moves add to that.
 */
#include "editor/ui/effects/scrublabel.h"

#include <QDoubleSpinBox>
#include <QMouseEvent>

namespace editor {

ScrubLabel::ScrubLabel(const QString &text, QDoubleSpinBox *box, QWidget *parent)
    : QLabel(text, parent),
      m_box(box)
{
}

void ScrubLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressX = event->position().x();
    m_startValue = m_box ? m_box->value() : 0;
    m_dragging = true;
}

void ScrubLabel::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void ScrubLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !m_box)
        return;
    double factor = 1;
    if (event->modifiers() & Qt::ControlModifier)
        factor = 0.1;
    else if (event->modifiers() & Qt::ShiftModifier)
        factor = 10;
    // Counting from the press keeps rounding from adding up: value 2, step 0.5, 10 px with Ctrl
    // gives 2.5.
    m_box->setValue(m_startValue + m_box->singleStep() * (event->position().x() - m_pressX) * factor);
}

} // namespace editor
