// Name strap, LIVE bug, score bug and branding bug: graphics that stay in
// the title-safe area over the picture.
#include "editor/graphics/broadcast/broadcastctx.h"
#include "editor/graphics/broadcast/broadcastpainters.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Draws small graphics anchored to the edges of c.safe, without filling the frame. Entrances
// follow c.t and exits follow c.remaining, mostly by opacity, while the name strap opens and
// closes by changing its width. The LIVE and score painters lay out their cells with lambdas that
// advance a shared edge, so the order of the calls decides the positions. The score and branding
// painters pass one text line through a clock function that turns a recognised pattern into
// running time and hands other text back unchanged.
const QColor kDarkText{15, 15, 20, 255};
const QColor kStrapBox{250, 250, 250, 245};
const QColor kPill{250, 250, 250, 240};
const QColor kBrandingSecond{235, 238, 245, 255};

double p01(double x)
{
    return broadcastClamp01(x);
}

// Multiplies the alpha already present, so the factor is relative to the colour given.
QColor withAlpha(QColor c, double factor)
{
    c.setAlphaF(float(c.alphaF() * factor));
    return c;
}

// Two is a minimum width, not a limit: 5 gives "05" and 125 gives "125".
QString twoDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// Counts up from a start written as "> mm:ss". "> 44:50" after 15.7 s is 2690 + 15 = 2705 seconds,
// shown as "45:05". Minutes are not folded into hours, so "> 99:59" one second later reads
// "100:00". Text that does not match entirely, such as a time without the ">", is a fixed clock
// and comes back as it is.
QString scoreClock(const QString &text, double seconds)
{
    static const QRegularExpression re(QStringLiteral("^\\s*>\\s*(\\d{1,3}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return text;
    const qint64 total = m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong() + qint64(std::floor(seconds));
    return QStringLiteral("%1:%2").arg(twoDigits(total / 60), twoDigits(total % 60));
}

// Runs a time of day from a keyword followed by hours and minutes, ignoring case. "time 23:59"
// after 120 s is 86460, which the modulo by 86400 wraps to 60, shown as "00:01". The pattern is
// not anchored at the end, so anything after the minutes is dropped from the result.
QString brandingClock(const QString &text, double seconds)
{
    static const QRegularExpression re(QStringLiteral("^(clock|time|\u056a\u0561\u0574|\u0447\u0430\u0441\u044b|"
                                                      "\u0432\u0440\u0435\u043c\u044f)\\s*(\\d{1,2}):(\\d{2})"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return text;
    const qint64 s = (m.captured(2).toLongLong() * 3600 + m.captured(3).toLongLong() * 60 + qint64(seconds)) % 86400;
    return QStringLiteral("%1:%2").arg(twoDigits(s / 3600), twoDigits(s / 60 % 60));
}

void paintNameStrap(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    const double pIn = p01(2 * c.t);
    // The argument is negative until the last 0.4 s, so the easing has to hold it at 0 until then.
    // It is subtracted from the entrance progress, and the strap therefore closes back towards its
    // left edge.
    const double q = broadcastEaseInOut(1 - c.remaining / 0.4);
    const QString name = c.line(1);
    const QString role = c.line(2);
    const double wName = c.textWidth(name, 60, 700) + 70 * s;
    const double wRole = c.textWidth(role, 36, 400) + 70 * s;
    // The wider of the two lines sets the width for both boxes, limited to three quarters of the
    // safe area.
    const double full = std::min(std::max(wName, wRole), 0.75 * c.safe.width());
    const double w = full * (broadcastOut3(pIn) - q);
    // Leaves before anything is painted, so the accent edge does not stand alone when the strap is
    // fully closed.
    if (w <= 0)
        return;
    const double left = c.safe.left() + 14 * s;
    // Stacked upwards from the safe bottom: 40 units of space, the role box of 56, then the name
    // box of 84. The accent edge spans both heights.
    const QRectF roleBox(left, c.safe.bottom() - 40 * s - 56 * s, w, 56 * s);
    const QRectF nameBox(left, roleBox.top() - 84 * s, w, 84 * s);
    p.fillRect(QRectF(c.safe.left(), nameBox.top(), 14 * s, (84 + 56) * s), c.accent);
    p.fillRect(nameBox, kStrapBox);
    p.fillRect(roleBox, broadcastInk);
    p.save();
    QPainterPath clip;
    // The boxes uncover the text as they widen. The text itself is laid out in the fixed width
    // textW, so neither its size nor its position changes during the wipe.
    clip.addRect(nameBox.united(roleBox));
    p.setClipPath(clip, Qt::IntersectClip);
    p.setOpacity(broadcastOut3((c.t - 0.25) / 0.4));
    // The largest possible strap less a margin of 32 units at both ends.
    const double textW = 0.75 * c.safe.width() - 64 * s;
    p.setFont(fittedFont(c.family, 60 * s, 700, name, textW));
    p.setPen(kDarkText);
    p.drawText(QRectF(nameBox.left() + 32 * s, nameBox.top(), textW, nameBox.height()),
               Qt::AlignLeft | Qt::AlignVCenter, name);
    p.setFont(fittedFont(c.family, 36 * s, 400, role, textW));
    p.setPen(broadcastPaper);
    p.drawText(QRectF(roleBox.left() + 32 * s, roleBox.top(), textW, roleBox.height()),
               Qt::AlignLeft | Qt::AlignVCenter, role);
    p.restore();
}

void paintLiveBug(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    p.setOpacity(std::min(p01(c.remaining / 0.3), broadcastOut3(c.t / 0.4)));
    double right = c.safe.right();
    const double top = c.safe.top();
    const double h = 58 * s;
    // Places a pill against the current right edge and then moves that edge left by the pill's
    // width plus a gap of 6. Empty text returns first, so a missing line leaves no gap.
    auto pill = [&](const QString &text, const QColor &bg, const QColor &fg, double px, int weight, bool dot) {
        if (text.isEmpty())
            return;
        // The dot needs 30 units more, the same amount by which the text is shifted below.
        const double w = c.textWidth(text, px, weight) + (dot ? 70 : 40) * s;
        right -= w;
        const QRectF box(right, top, w, h);
        p.fillRect(box, bg);
        double textX = box.left() + 20 * s;
        if (dot) {
            p.setPen(Qt::NoPen);
            // Pulses once a second: alpha is 1.0 on whole seconds and 0.1 half way between them.
            p.setBrush(withAlpha(broadcastPaper, p01(0.55 + 0.45 * std::cos(2 * M_PI * c.t))));
            p.drawEllipse(QPointF(box.left() + 29 * s, box.center().y()), 9 * s, 9 * s);
            p.setBrush(Qt::NoBrush);
            textX += 30 * s;
        }
        p.setFont(fittedFont(c.family, px * s, weight, text, 0));
        p.setPen(fg);
        c.drawText(QRectF(textX, box.top(), w, h), Qt::AlignLeft | Qt::AlignVCenter, text);
        right -= 6 * s;
    };
    pill(c.line(3), broadcastInk, broadcastPaper, 34, 600, false);
    pill(c.line(2), kPill, kDarkText, 34, 700, false);
    pill(c.line(1), c.accent, broadcastPaper, 36, 900, true);
    p.setOpacity(1);
}

void paintScoreBug(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    p.setOpacity(std::min(p01(c.remaining / 0.3), broadcastOut3(2 * c.t)));
    double x = c.safe.left();
    const double top = c.safe.top();
    const double h = 56 * s;
    auto team = [&](const QString &text) {
        const QRectF cell(x, top, 150 * s, h);
        p.fillRect(cell, broadcastInk);
        const QString upper = text.toUpper();
        p.setFont(fittedFont(c.family, 34 * s, 700, upper, cell.width()));
        p.setPen(broadcastPaper);
        c.drawText(cell, Qt::AlignCenter, upper);
        x += cell.width();
    };
    auto value = [&](const QString &text, const QColor &bg, const QColor &fg, double w, int weight) {
        const QRectF cell(x, top, w * s, h);
        p.fillRect(cell, bg);
        p.setFont(fittedFont(c.family, 34 * s, weight, text, cell.width()));
        p.setPen(fg);
        c.drawText(cell, Qt::AlignCenter, text);
        x += cell.width();
    };
    team(c.line(1));
    value(c.line(2), c.accent, broadcastPaper, 64, 900);
    value(c.line(4), c.accent, broadcastPaper, 64, 900);
    team(c.line(3));
    // Taken before the gap and the clock are added, so the line underneath spans only teams and
    // scores: 150 + 64 + 64 + 150 = 428 units.
    const double teamsEnd = x;
    x += 6 * s;
    const QString clock = scoreClock(c.line(5), c.t);
    if (!clock.isEmpty())
        value(clock, kPill, kDarkText, 120, 700);
    p.fillRect(QRectF(c.safe.left(), top + h, teamsEnd - c.safe.left(), 4 * s), withAlpha(broadcastPaper, 0.8));
    p.setOpacity(1);
}

void paintBrandingBug(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    const double e = broadcastOut3(c.t / 0.6);
    // Set before the save, so it still holds for the name and second line painted after the
    // restore. It peaks at 0.92, never fully opaque.
    p.setOpacity(0.92 * std::min(p01(c.remaining / 0.4), e));
    const double side = 92 * s;
    const QRectF tile(c.safe.left(), c.safe.top(), side, side);
    const QImage logo = logoPicture(c.line(3));
    QRectF logoBox = tile;
    p.save();
    const double grow = 0.6 + 0.4 * e;
    // Scales about the centre of the tile: QPainter applies the last transform to the points
    // first, so the centre is moved to the origin, scaled, and moved back. Without the pair the
    // tile would slide as it grows from 60%.
    p.translate(tile.center());
    p.scale(grow, grow);
    p.translate(-tile.center());
    if (logo.isNull()) {
        c.monogram(tile, c.line(1));
    } else {
        const QSizeF fitted = QSizeF(logo.size()).scaled(QSizeF(2.4 * side, side), Qt::KeepAspectRatio);
        // From here on logoBox is the area the picture really covers. Both the sheen and the text
        // to the right depend on it, so a wide logo pushes the text along.
        logoBox = QRectF(tile.topLeft(), fitted);
        p.drawImage(logoBox, logo);
    }
    // Repeats the sheen every 12 s, visible from 1 s to 1.8 s of each cycle. At 1.4 s its centre
    // is exactly in the middle of the logo box.
    const double g = std::fmod(c.t, 12.0);
    if (g > 1 && g < 1.8) {
        const double cx = logoBox.left() + (logoBox.width() + 200 * s) * (g - 1) / 0.8 - 100 * s;
        QLinearGradient sheen(cx - 40 * s, 0, cx + 40 * s, 0);
        QColor clear = broadcastPaper;
        clear.setAlphaF(0);
        QColor bright = broadcastPaper;
        bright.setAlphaF(0.45f);
        sheen.setColorAt(0, clear);
        sheen.setColorAt(0.5, bright);
        sheen.setColorAt(1, clear);
        QPainterPath round;
        round.addRoundedRect(logoBox, 0.22 * logoBox.height(), 0.22 * logoBox.height());
        p.setClipPath(round, Qt::IntersectClip);
        p.fillRect(logoBox, sheen);
    }
    p.restore();
    const double x = logoBox.right() + 18 * s;
    const QString name = c.line(1);
    if (logo.isNull() && !name.isEmpty()) {
        const double o = broadcastOut3((c.t - 0.3) * 2);
        p.save();
        // The clip widens from 10 units to the full text over half a second from 0.3 s, revealing
        // the name from the left.
        const QRectF clip(x, tile.top(), 10 * s + c.textWidth(name, 40, 900) * o, side);
        p.setClipRect(clip, Qt::IntersectClip);
        p.setFont(fittedFont(c.family, 40 * s, 900, name, 0));
        p.setPen(broadcastPaper);
        c.drawText(QRectF(x, tile.top(), 0.5 * c.safe.width(), 0.62 * side), Qt::AlignLeft | Qt::AlignBottom, name,
                   clip);
        p.restore();
    }
    const QString second = brandingClock(c.line(2), c.t);
    if (!second.isEmpty()) {
        p.setFont(fittedFont(c.family, 28 * s, 600, second, 0));
        p.setPen(kBrandingSecond);
        c.drawText(QRectF(x, tile.top() + 0.6 * side, 0.5 * c.safe.width(), 0.4 * side), Qt::AlignLeft | Qt::AlignTop,
                   second);
    }
    p.setOpacity(1);
}

} // namespace editor
