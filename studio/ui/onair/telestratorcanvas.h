#pragma once

#include "studio/engine/telestration.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

// The telestrator's drawing surface: one clip frame scaled to fit with the
// drawings visible on it; mouse drags become drawings handed to onMark.
class TeleCanvas : public QWidget
{
public:
    static constexpr double kMinDragPixels = 8;
    static constexpr int kMinPenPoints = 3;

    explicit TeleCanvas(QWidget *parent = nullptr);

    int tool = int(TeleKind::Arrow);
    QColor color = QColor(0xFF, 0xD6, 0x00);
    std::function<void(const TeleMark &)> onMark;
    QImage image;
    double position = 0;
    const QList<TeleMark> *marks = nullptr; // the window's list, not owned
    std::optional<TeleMark> current;

    QRectF pictureRect() const;
    QPointF toPicture(const QPointF &p) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
