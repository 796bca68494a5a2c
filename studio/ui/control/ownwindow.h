#pragma once

#include <QWidget>

#include <functional>

class QGridLayout;

// A key panel standing alone on any screen: a top-level window that deletes
// itself when closed and reports its moves and its closing to its owner.
class OwnWindow : public QWidget
{
    Q_OBJECT
public:
    explicit OwnWindow(QWidget *parent = nullptr);

    QGridLayout *grid() const { return m_grid; }

    // Set by the owner; each may stay unset.
    std::function<void()> moved;
    std::function<void()> closed;

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QGridLayout *m_grid = nullptr;
};
