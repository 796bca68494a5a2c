/*
 * Paints an image centred on black, then the message, then the caption, so text always lies over
 * the picture. The fields are read at paint time, and an empty one is skipped.
 */
#include "studio/workspace/pictureview.h"

#include <QPainter>

namespace {

const QSize kMinimumSize(120, 68);

} // namespace

PictureView::PictureView(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(kMinimumSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureView::~PictureView() = default;

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!image.isNull()) {
        // A 1280 x 720 image in a 640 x 480 view becomes 640 x 360, with 60 black rows above and
        // below.
        const QSize size = image.size().scaled(this->size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        target.moveCenter(rect().center());
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(target, image);
    }
    if (!message.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(14);
        p.setFont(font);
        p.setPen(QColor(170, 180, 196));
        p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, message);
    }
    if (!caption.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(11);
        p.setFont(font);
        const int flags = Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap;
        // Measured with the same flags as the drawing, so the dark box fits the wrapped text.
        const QRect bounds = p.boundingRect(rect().adjusted(6, 6, -6, -6), flags, caption);
        p.fillRect(bounds.adjusted(-4, -2, 4, 2), QColor(0, 0, 0, 150));
        p.setPen(QColor(225, 232, 242));
        p.drawText(bounds, flags, caption);
    }
}
