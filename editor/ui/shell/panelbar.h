#pragma once

#include <QPoint>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QDockWidget;
class QLabel;
class QTimer;

namespace editor {

// The slim title bar of every dock: the panel's name, undock and close.
// A double-click floats or docks the dock; on a foldable bar a click runs
// the click function (the window opens the folded panel with it).
class PanelBar : public QWidget
{
    Q_OBJECT
public:
    explicit PanelBar(QDockWidget *dock);
    ~PanelBar() override;

    std::function<void()> clickFunction;
    bool markerHidden = false;

    QDockWidget *dock() const { return m_dock; }
    bool isFoldable() const { return m_foldable; }
    // The folded look: "▸" folded, "▾" open, pointing hand and a tip.
    void setFoldedLook(bool foldable, bool folded);
    QToolButton *undockButton() const { return m_undock; }
    QToolButton *closeButton() const { return m_close; }
    // Lights the bar for a moment: the eye finds a panel its key asked for
    // that stood in front already.
    void flash();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QToolButton *barButton(const QString &icon, const QString &tip);

    QDockWidget *m_dock;
    bool m_foldable = false;
    QLabel *m_marker = nullptr;
    QPoint m_pressPos;
    QToolButton *m_undock = nullptr;
    QToolButton *m_close = nullptr;
    QTimer *m_flashEnd = nullptr;
};

// A key of the tool rail: icon only, with a small key text in its corner.
class RailKey : public QToolButton
{
    Q_OBJECT
public:
    RailKey(const QString &iconName, const QString &toolTip, QWidget *parent = nullptr);
    ~RailKey() override;

    QString keyText;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace editor
