/*
 * Paints the last picture it was given, centred and in proportion, under a title band and inside a
 * coloured frame. Age is judged only while painting, so something must trigger a repaint for an
 * old picture to give way to the text.
 */
#include "studio/diagnostics/monitorpicture.h"

#include "common/look.h"

#include <QPainter>

MonitorPicture::MonitorPicture(const QString &title, const QColor &color, QWidget *parent)
    : QWidget(parent), m_title(title), m_color(color)
{
    setMinimumSize(320, 180);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MonitorPicture::setPicture(const QImage &image, qint64 nowMs)
{
    m_image = image;
    m_lastPictureMs = nowMs;
    update();
}

void MonitorPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(4, 4, 6));
    const QRect area = rect().adjusted(2, 22, -2, -2);
    // Without a clock the age is 0, so the picture never goes stale.
    const qint64 now = m_now ? m_now() : m_lastPictureMs;
    if (m_image.isNull() || now - m_lastPictureMs > kStaleMs) {
        p.setFont(uiFont(12, 600, 1.2));
        p.setPen(QColor(120, 120, 128));
        p.drawText(area, Qt::AlignCenter, tr("NO PICTURE"));
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize fit = m_image.size().scaled(area.size(), Qt::KeepAspectRatio);
        // QRect::center() rounds down for even sizes, which the +1 makes up for: in a width of 100
        // from 0 the centre is 49, and 49 - 50 + 1 gives 0.
        const QRect target(area.center().x() - fit.width() / 2 + 1, area.center().y() - fit.height() / 2 + 1,
                           fit.width(), fit.height());
        p.drawImage(target, m_image);
    }
    QPen frame(m_color, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    // The pen is 2 pixels wide and centred on its line, so the inset of 1 keeps the frame inside
    // the widget.
    p.drawRect(rect().adjusted(1, 1, -1, -1));
    p.fillRect(0, 0, width(), 20, m_color);
    p.setPen(Qt::white);
    p.setFont(uiFont(11, 700, 1.4));
    p.drawText(QRect(8, 0, width() - 16, 20), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}
