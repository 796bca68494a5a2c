#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

// The replay picture in a 16:9 area with its angle, time and badge labels.
class ReplayMonitor : public QWidget
{
public:
    explicit ReplayMonitor(QWidget *parent = nullptr);

    QImage image;
    QString angleText;
    QString timeText;
    QString badgeText;
    QColor badgeColour;

    QRectF pictureArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
