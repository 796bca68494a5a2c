// The on-air countdown: a panel with a title, a clock and a shrinking ring.
#include "editor/graphics/broadcast/broadcastctx.h"
#include "editor/graphics/broadcast/broadcastpainters.h"

#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

const QColor kPanel{8, 10, 16, 215};
const QColor kOutline{255, 255, 255, 40};
const QColor kTrack{255, 255, 255, 30};
// Hours beyond this are not a countdown anyone waits for; such a line falls
// back to the clip's length rather than overflowing.
constexpr qint64 kMaxHours = 100000;

// Seconds to count from, line 2 or the clip's length.
double countdownTotal(const BroadcastCtx &c)
{
    // Hours are optional and neither minutes nor seconds are capped at 59, so "90:00" matches and
    // counts from 90 * 60 = 5400 seconds.
    static const QRegularExpression re(QStringLiteral("^(?:(\\d+):)?(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch m = re.match(c.line(2));
    if (!m.hasMatch())
        return c.length;
    bool ok = true;
    // Digits too many for 64 bits clear ok, and that case falls back to the clip's length like a
    // line that does not match.
    const qint64 hours = m.captured(1).isEmpty() ? 0 : m.captured(1).toLongLong(&ok);
    if (!ok || hours > kMaxHours)
        return c.length;
    return double(hours * 3600 + m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong());
}

QString two(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString onAirClockText(const BroadcastCtx &c, double *totalOut)
{
    const double total = countdownTotal(c);
    if (totalOut)
        *totalOut = total;
    const double left = std::max(total - c.t, 0.0);
    // Rounds up, so 9.2 seconds left reads 00:10 and 00:00 appears only when the time is up. The
    // 1e-9 keeps floating-point noise just above a whole second from showing one second too many.
    const qint64 s = qint64(std::ceil(left - 1e-9));
    if (s < 3600)
        return QStringLiteral("%1:%2").arg(two(s / 60), two(s % 60));
    return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(two(s / 60 % 60), two(s % 60));
}

void paintOnAirCountdown(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double sc = c.scale;
    double total = 0;
    const QString clock = onAirClockText(c, &total);
    const double left = std::max(total - c.t, 0.0);
    // Must round as onAirClockText does, so the pulse and the font size below switch together with
    // the digits shown.
    const qint64 s = qint64(std::ceil(left - 1e-9));
    // Fades in over the first half second and out over the clip's last 0.4 seconds, which need not
    // be when the count reaches zero.
    p.setOpacity(std::min(broadcastClamp01(c.remaining / 0.4), broadcastOut3(2 * c.t)));
    const QRectF panel(c.width / 2 - 330 * sc, c.height / 2 - 200 * sc, 660 * sc, 400 * sc);
    QPainterPath path;
    path.addRoundedRect(panel, 28 * sc, 28 * sc);
    p.fillPath(path, kPanel);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kOutline, 1.5 * sc));
    p.drawPath(path);
    const QPointF centre = panel.center() + QPointF(0, 30 * sc);
    const double r = 140 * sc;
    p.setPen(QPen(kTrack, 14 * sc));
    p.drawEllipse(centre, r, r);
    QColor arc = c.accent;
    // In the last ten seconds the arc brightens once a second, from lighter(150) at whole seconds
    // of t to lighter(110) halfway between.
    if (s >= 1 && s <= 10)
        arc = c.accent.lighter(110 + int(40 * (0.5 + 0.5 * std::cos(2 * M_PI * c.t))));
    // Qt measures arcs in sixteenths of a degree: half the time left gives 2880, or 180 degrees,
    // counter-clockwise from 1440, the top. A total of zero, as from "0:00", must not be divided
    // by.
    const int span = total > 0 ? int(left / total * 360 * 16) : 0;
    if (span != 0) {
        p.setPen(QPen(arc, 14 * sc, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 1440, span);
    }
    const QRectF title(panel.left(), panel.top() + 18 * sc, panel.width(), 60 * sc);
    p.setFont(fittedFont(c.family, 40 * sc, 900, c.line(1), title.width()));
    p.setPen(broadcastPaper);
    c.drawText(title, Qt::AlignCenter, c.line(1));
    const QRectF box(centre.x() - 0.9 * r, centre.y() - 0.5 * r, 1.8 * r, r);
    p.setFont(fittedFont(c.family, (s < 3600 ? 84 : 64) * sc, 900, clock, box.width()));
    c.drawText(box, Qt::AlignCenter, clock);
    p.setOpacity(1);
}

} // namespace editor
