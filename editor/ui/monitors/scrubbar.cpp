/*
 * Converts between pixels and frames for a bar whose values are set from outside. A press with any
 * button, or a move with the left one held, emits seekRequested with the frame under the pointer;
 * the playhead drawn here moves only once the owner updates position and repaints.
 */
#include "editor/ui/monitors/scrubbar.h"

#include "common/look.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {
constexpr int kBarHeight = 16;
constexpr int kRangeAlpha = 110;
} // namespace

ScrubBar::ScrubBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kBarHeight);
    setCursor(Qt::PointingHandCursor);
}

qint64 ScrubBar::frameAt(int x) const
{
    const qint64 w = width();
    if (w <= 1)
        return 0;
    // Multiplies in 64 bits before dividing, to keep precision on long material. With a width of
    // 101 and a length of 50, x = 50 gives frame 25, while x = 100 gives 50 and is clamped to 49.
    // Drags beyond the edges are clamped the same way.
    const qint64 f = qint64(x) * length / (w - 1);
    return std::clamp<qint64>(f, 0, std::max<qint64>(0, length - 1));
}

int ScrubBar::xOf(qint64 frame) const
{
    if (length <= 0)
        return 0;
    return int(frame * qint64(width() - 1) / length);
}

void ScrubBar::mousePressEvent(QMouseEvent *event)
{
    emit seekRequested(frameAt(int(std::lround(event->position().x()))));
}

void ScrubBar::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        emit seekRequested(frameAt(int(std::lround(event->position().x()))));
    else
        QWidget::mouseMoveEvent(event);
}

void ScrubBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), LookColors::deep);
    p.fillRect(QRect(0, h / 2 - 2, w, 4), LookColors::raised);
    if (length <= 0)
        return;
    // A missing mark leaves its side of the range open, to the bar's start or end.
    const int bx = markIn >= 0 ? xOf(markIn) : 0;
    const int ex = markOut >= 0 ? xOf(markOut) : w;
    if (markIn >= 0 || markOut >= 0) {
        QColor range = LookColors::brass;
        range.setAlpha(kRangeAlpha);
        // At least one pixel wide, so a range shorter than a pixel still shows.
        p.fillRect(QRect(bx, 2, std::max(1, ex - bx), h - 4), range);
        p.fillRect(QRect(bx, 0, 2, h), LookColors::brass);
        p.fillRect(QRect(ex - 2, 0, 2, h), LookColors::brass);
    }
    p.setPen(LookColors::muted);
    for (qint64 m : markers) {
        const int x = xOf(m);
        p.drawLine(x, 0, x, 4);
    }
    p.fillRect(QRect(xOf(position) - 1, 0, 3, h), LookColors::text);
}

} // namespace editor
