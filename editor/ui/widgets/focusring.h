#pragma once

#include <QPointer>
#include <QWidget>

namespace editor {

// A ring round the control the keyboard's focus is on, over whatever the
// control paints itself, so that keys drawn by hand, pictures, the timeline
// and Qt's own controls all show it alike on the dark look. It follows focus
// moved by the keyboard (Tab, Shift+Tab, a shortcut) within its window and
// the docks floating from it, and goes when a click moves the focus.
class FocusRing : public QWidget
{
public:
    static constexpr int kWidth = 2;
    // Watches the focus within `window`; owned by it.
    static FocusRing *watch(QWidget *window);
    // The control the ring stands round; null while it shows none.
    QWidget *target() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    FocusRing(QWidget *window);
    bool within(const QWidget *w) const;
    void follow(QWidget *target);
    void place();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched;
    bool m_keyboard = false;
};

} // namespace editor
