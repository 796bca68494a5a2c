/*
 * Repaints one graphic on a timer, with its age taken from a clock rather than counted in frames,
 * so a late repaint skips ahead instead of slowing the animation. setClock and setItem decide when
 * the loop starts again, and paintEvent draws the moment that elapsedMs gives.
 */
#include "studio/ui/graphics/gfxpreview.h"

#include "studio/engine/gfx/gfxrenderer.h"
#include "studio/engine/gfx/gfxsections.h"
#include "studio/model/studioclock.h"

#include <QPainter>
#include <QTimer>

GfxPreview::GfxPreview(QWidget *parent)
    : QWidget(parent),
      m_clock(StudioClock::system())
{
    setObjectName(QStringLiteral("gfxPreview"));
    setMinimumSize(384, 216);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_startMs = m_clock->steadyMillis();
    m_repaintTimer = new QTimer(this);
    m_repaintTimer->setInterval(kRepaintMs);
    // update has several overloads, so the one without arguments must be named for the connection.
    connect(m_repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_repaintTimer->start();
}

GfxPreview::~GfxPreview() = default;

void GfxPreview::setClock(std::shared_ptr<const StudioClock> clock)
{
    m_clock = clock ? std::move(clock) : StudioClock::system();
    // Readings of two steady clocks have no common zero, so the start is taken again from the new
    // one.
    m_startMs = m_clock->steadyMillis();
}

void GfxPreview::setItem(const GfxItem &item)
{
    // The types must be compared before m_item is overwritten.
    if (item.type != m_item.type)
        m_startMs = m_clock->steadyMillis();
    m_item = item;
    update();
}

double GfxPreview::elapsedMs() const
{
    return double(m_clock->steadyMillis() - m_startMs);
}

QRectF GfxPreview::area() const
{
    const QSizeF size = QSizeF(16, 9).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
    // The spare space is split evenly: a 480 by 400 widget gives a 480 by 270 area starting at y =
    // (400 - 270) / 2 = 65.
    return QRectF(QPointF((width() - size.width()) * 0.5, (height() - size.height()) * 0.5), size);
}

QSize GfxPreview::sizeHint() const
{
    return {480, 270};
}

int GfxPreview::heightForWidth(int w) const
{
    return w * 9 / 16;
}

bool GfxPreview::hasHeightForWidth() const
{
    return true;
}

void GfxPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = area();
    p.fillRect(rect(), QColor(8, 9, 11));
    paintGfxPreviewBackground(p, box);
    const GfxPreviewTimes t = gfxPreviewTimes(m_item, elapsedMs());
    p.save();
    // The clip keeps the graphic out of the bars around the area.
    p.setClipRect(box, Qt::ReplaceClip);
    renderGfx(m_item, p, box, t.timeMs, t.exitMs, 0.05, 0.93);
    p.restore();
}
