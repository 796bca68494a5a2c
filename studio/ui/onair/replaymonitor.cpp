/*
 * Paints a frame inside a centred 16:9 area, with optional labels over three of its corners. Each
 * paint reads the image, texts and badge colour afresh, so a changed value shows only after a
 * repaint.
 */
#include "studio/ui/onair/replaymonitor.h"

#include "common/look.h"

#include <QPainter>

namespace {
// Room for the picture with its angle, time and badge legible.
constexpr QSize kMinimumSize(480, 270);
} // namespace

ReplayMonitor::ReplayMonitor(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(kMinimumSize);
}

QRectF ReplayMonitor::pictureArea() const
{
    // A 1000 x 500 widget gives about 888.9 x 500, which leaves 55.6 pixels on either side.
    const QSizeF fitted = QSizeF(16, 9).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void ReplayMonitor::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), LookColors::deep);
    const QRectF area = pictureArea();
    p.fillRect(area, Qt::black);
    if (image.isNull()) {
        p.setPen(LookColors::muted);
        p.setFont(uiFont(14, 400));
        p.drawText(area, Qt::AlignCenter, tr("Nothing is kept yet"));
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The image keeps its own shape within the area: 640 x 480 in 960 x 540 becomes 720 x 540,
        // with 120 black pixels left and right.
        const QSizeF fitted = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(area.center());
        p.drawImage(target, image);
    }
    const QFont font = uiFont(12, 700, 1);
    p.setFont(font);
    // The point x, y is the corner a label grows from, so longer text keeps its margin. The width
    // is measured in the painter's current font, which must therefore be set before any call.
    const auto box = [&](const QString &text, double x, double y, bool fromRight, bool fromBottom) {
        const double w = p.fontMetrics().horizontalAdvance(text) + 16;
        return QRectF(fromRight ? x - w : x, fromBottom ? y - 22 : y, w, 22);
    };
    const QColor shade(0, 0, 0, 180);
    if (!angleText.isEmpty()) {
        const QRectF b = box(angleText, area.left() + 8, area.top() + 8, false, false);
        p.fillRect(b, shade);
        p.setPen(LookColors::text);
        p.drawText(b, Qt::AlignCenter, angleText);
    }
    if (!timeText.isEmpty()) {
        const QRectF b = box(timeText, area.right() - 8, area.top() + 8, true, false);
        p.fillRect(b, shade);
        p.setPen(LookColors::brass);
        p.drawText(b, Qt::AlignCenter, timeText);
    }
    if (!badgeText.isEmpty()) {
        const QRectF b = box(badgeText, area.left() + 8, area.bottom() - 8, false, true);
        p.fillRect(b, badgeColour);
        // White needs badgeText to equal the translated string, not merely the English one.
        p.setPen(badgeText == tr("ON AIR") ? QColor(Qt::white) : LookColors::ink);
        p.drawText(b, Qt::AlignCenter, badgeText);
    }
}
