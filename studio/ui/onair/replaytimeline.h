#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// "LIVE" from -50 ms on, else tenths of a second before the newest frame.
QString relativeTimeText(qint64 d);

// The kept span of the chosen replay store with its marks, the chosen part
// and the playhead. A press cues a moment; a drag chooses a part.
class ReplayTimeline : public QWidget
{
public:
    explicit ReplayTimeline(QWidget *parent = nullptr);

    qint64 start = 0;
    qint64 end = 0;
    bool empty = true;
    QList<qint64> marks;
    qint64 inTime = -1;
    qint64 outTime = -1;
    qint64 playhead = -1; // -1 follows live
    std::function<void(qint64)> onCue;
    std::function<void(qint64, qint64)> onChoose;

    QRectF track() const;
    double timeToX(qint64 t) const;
    qint64 xToTime(double x) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_pressX = 0;
    bool m_dragging = false;
};
