/*
 * Shows one clip frame, fitted and centred, and turns left-button drags into marks. Points are
 * kept as fractions of the picture, from 0 to 1, so they hold at any widget size. Press begins the
 * mark in progress, move extends it, and release clears it and passes it to the callback if it is
 * big enough.
 */
#include "studio/ui/onair/telestratorcanvas.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

TeleCanvas::TeleCanvas(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(640, 360);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::CrossCursor);
}

QRectF TeleCanvas::pictureRect() const
{
    // Without a picture a 16:9 shape stands in. In a widget of 640 x 480 it becomes 640 x 360,
    // starting 60 pixels down.
    const QSizeF source = image.isNull() ? QSizeF(16, 9) : QSizeF(image.size());
    const QSizeF fitted = source.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) * 0.5, (height() - fitted.height()) * 0.5), fitted);
}

QPointF TeleCanvas::toPicture(const QPointF &p) const
{
    const QRectF r = pictureRect();
    // A drag that leaves the picture sticks to its edge.
    return QPointF(std::clamp((p.x() - r.left()) / r.width(), 0.0, 1.0),
                   std::clamp((p.y() - r.top()) / r.height(), 0.0, 1.0));
}

void TeleCanvas::mousePressEvent(QMouseEvent *event)
{
    if (image.isNull() || event->button() != Qt::LeftButton)
        return;
    const QPointF p = toPicture(event->position());
    TeleMark mark;
    mark.kind = tool;
    mark.color = color;
    mark.start = int(std::lround(position));
    // A pen stroke gathers points; the other tools hold two, and moving replaces the second.
    mark.points = tool == int(TeleKind::Pen) ? QList<QPointF>{p} : QList<QPointF>{p, p};
    mark.follow = true;
    current = mark;
    update();
}

void TeleCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!current)
        return;
    const QPointF p = toPicture(event->position());
    if (current->kind == int(TeleKind::Pen))
        current->points.append(p);
    else
        current->points.last() = p;
    update();
}

void TeleCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!current || event->button() != Qt::LeftButton)
        return;
    const TeleMark mark = *current;
    current.reset();
    update();
    bool big;
    if (mark.kind == int(TeleKind::Pen)) {
        big = mark.points.size() >= kMinPenPoints;
    } else {
        const QRectF r = pictureRect();
        const QPointF d = mark.points.last() - mark.points.first();
        // Measured in screen pixels: on a picture 640 wide, a level drag of 0.01 is 6.4 pixels and
        // is dropped as a slip.
        big = std::hypot(r.width() * d.x(), r.height() * d.y()) >= kMinDragPixels;
    }
    if (big && onMark)
        onMark(mark);
}

void TeleCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(13, 15, 18));
    if (image.isNull()) {
        p.setPen(QColor(150, 156, 166));
        p.drawText(rect(), Qt::AlignCenter, tr("Take a clip of the replay, then draw on it."));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF r = pictureRect();
    p.drawImage(r, image);
    if (marks)
        paintTelestration(*marks, p, r, position, {});
    if (current)
        paintTelestration({*current}, p, r, current->start, {});
}
