/*
 * Draws a strip of kept time and turns mouse positions on it back into times. timeToX and xToTime
 * are the two directions of one linear mapping over track(), so painting and mouse handling agree
 * on where a moment lies. The owner fills the public fields and calls update(); presses and drags
 * change none of those fields but go out through onCue and onChoose, and the owner writes the
 * result back.
 */
#include "studio/ui/onair/replaytimeline.h"
#include "common/unittexts.h"

#include "common/look.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSideMargin = 10;
constexpr double kTopMargin = 18;
constexpr double kBottomMargin = 14;
constexpr int kDragSlop = 4;
const QColor kMarkColour(0x14, 0xc8, 0x5a);

} // namespace

QString relativeTimeText(qint64 d)
{
    if (d < -50)
        return figureText(d / 1000.0, 1) + QCoreApplication::translate("ReplayTimeline", " s");
    return QCoreApplication::translate("ReplayTimeline", "LIVE");
}

ReplayTimeline::ReplayTimeline(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(64);
    setCursor(Qt::IBeamCursor);
    setMouseTracking(true);
}

QRectF ReplayTimeline::track() const
{
    return QRectF(rect()).adjusted(kSideMargin, kTopMargin, -kSideMargin, -kBottomMargin);
}

// Times outside start to end land outside the track; they are not clamped here. With a track from
// x 10 to 1010 and 60 s kept, 30 s after start gives 510. The divisor is at least 1, so a span of
// zero length does not divide by zero.
double ReplayTimeline::timeToX(qint64 t) const
{
    const QRectF r = track();
    return double(t - start) * r.width() / double(std::max<qint64>(end - start, 1)) + r.left();
}

qint64 ReplayTimeline::xToTime(double x) const
{
    // Clamped to the kept span, so a drag past either edge gives start or end.
    const QRectF r = track();
    const double w = r.width() < 2 ? 1.0 : r.width();
    const double f = std::clamp((x - r.left()) / w, 0.0, 1.0);
    return start + qint64(double(end - start) * f);
}

void ReplayTimeline::mousePressEvent(QMouseEvent *event)
{
    if (empty)
        return;
    m_pressX = event->position().x();
    m_dragging = false;
    if (onCue)
        onCue(xToTime(m_pressX));
}

void ReplayTimeline::mouseMoveEvent(QMouseEvent *event)
{
    if (empty || !(event->buttons() & Qt::LeftButton))
        return;
    const double x = event->position().x();
    // Up to 4 pixels from the press still counts as a click. Once passed, m_dragging holds until
    // the next press, so coming back near the start still shrinks the part.
    if (!m_dragging && std::abs(x - m_pressX) <= kDragSlop)
        return;
    m_dragging = true;
    const qint64 a = xToTime(m_pressX);
    const qint64 b = xToTime(x);
    // The part goes out in time order whichever way the drag runs.
    if (onChoose)
        onChoose(std::min(a, b), std::max(a, b));
    if (onCue)
        onCue(b);
}

void ReplayTimeline::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = track();
    p.fillRect(rect(), LookColors::ink);
    p.fillRect(r, LookColors::panel);
    if (empty) {
        p.setPen(LookColors::muted);
        p.setFont(uiFont(11, 400));
        p.drawText(r, Qt::AlignCenter, tr("Nothing is kept yet"));
        return;
    }
    p.setFont(uiFont(10, 400));
    // Ticks count back from the newest frame, one a second, so "now" stays at the right edge. With
    // 12 s kept, i runs 0 to 12 and the long ticks fall at 0, 5 and 10.
    for (qint64 i = 0; end - i * 1000 >= start; ++i) {
        const double x = timeToX(end - i * 1000);
        const bool major = i % 5 == 0;
        p.setPen(major ? LookColors::muted : LookColors::line);
        p.drawLine(QPointF(x, r.bottom() - (major ? 10 : 5)), QPointF(x, r.bottom()));
        if (major && x > r.left() + 14) {
            p.setPen(LookColors::muted);
            if (i == 0)
                p.drawText(QRectF(x - 80, r.bottom() + 1, 80, 12), Qt::AlignRight | Qt::AlignVCenter, tr("now"));
            else
                p.drawText(QRectF(x - 24, r.bottom() + 1, 48, 12), Qt::AlignCenter, QStringLiteral("-%1").arg(i));
        }
    }
    if (inTime >= 0 && inTime < outTime) {
        const double a = timeToX(inTime), b = timeToX(outTime);
        QColor fill = LookColors::brass;
        fill.setAlpha(70);
        p.fillRect(QRectF(a, r.top(), b - a, r.height()), fill);
        p.setPen(QPen(LookColors::brass, 2));
        p.drawLine(QPointF(a, r.top()), QPointF(a, r.bottom()));
        p.drawLine(QPointF(b, r.top()), QPointF(b, r.bottom()));
    }
    p.setFont(uiFont(10, 700));
    // IN opens to the right of its time and OUT to the left, so both flags lie over the chosen
    // part. An unset time (-1) or one outside the kept span draws no flag.
    const auto flag = [&](qint64 t, const QString &text, bool rightOf) {
        if (t < 0 || t < start || t > end)
            return;
        const double x = timeToX(t);
        const double w = p.fontMetrics().horizontalAdvance(text) + 8;
        const QRectF box(rightOf ? x : x - w, 2, w, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(LookColors::brass);
        p.drawRect(box);
        p.setPen(LookColors::ink);
        p.drawText(box, Qt::AlignCenter, text);
    };
    flag(inTime, tr("IN"), true);
    flag(outTime, tr("OUT"), false);
    for (const qint64 mark : marks) {
        if (mark < start)
            continue;
        const double x = timeToX(mark);
        QPolygonF triangle;
        triangle << QPointF(x, r.top() + 9) << QPointF(x - 5, r.top()) << QPointF(x + 5, r.top());
        p.setPen(Qt::NoPen);
        p.setBrush(kMarkColour);
        p.drawPolygon(triangle);
        p.setPen(QPen(kMarkColour, 1));
        p.drawLine(QPointF(x, r.top() + 9), QPointF(x, r.bottom()));
    }
    const double x = timeToX(playhead < 0 ? end : playhead);
    p.setPen(QPen(playhead < 0 ? LookColors::red : LookColors::text, 2));
    p.drawLine(QPointF(x, r.top() - 2), QPointF(x, r.bottom() + 2));
}
