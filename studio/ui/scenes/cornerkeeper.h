#pragma once

#include <QObject>

#include <functional>

// Keeps a corner button in place: runs the placement on every resize and
// show of the widget it filters, and never consumes an event.
class CornerKeeper : public QObject
{
public:
    CornerKeeper(QObject *parent, std::function<void()> placement);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_placement;
};
