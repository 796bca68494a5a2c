#pragma once

#include <QObject>

// Turns on kinetic touch scrolling for scroll areas that carry the dynamic
// property "touchScroll".
class TouchScrolling : public QObject
{
    Q_OBJECT
public:
    explicit TouchScrolling(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
