#pragma once

#include <QObject>
#include <QPointer>

class QAbstractScrollArea;
class QWidget;

// Inside a guarded scroll area the mouse wheel over a value control (spin box,
// slider, choice list, or a control marked with takesWheel) scrolls the area
// until the user engages the control: by focusing it, or by pressing on it
// when it takes no focus. Elsewhere controls keep their own wheel handling.
class WheelScrolling : public QObject
{
    Q_OBJECT
public:
    // Marks the area and makes the one process-wide filter when none exists yet.
    static void guard(QAbstractScrollArea *area);
    // A control of its own kind that changes its value on the wheel.
    static void takesWheel(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelScrolling(QObject *parent);

    QPointer<QWidget> m_pressed;
};
