// News bumper, segment title card, quote card and programme title: big
// centred words over part of the picture.
#include "editor/graphics/broadcast/broadcastctx.h"
#include "editor/graphics/broadcast/broadcastpainters.h"

#include <QFontMetricsF>
#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace editor {

void paintNewsBumper(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    // The way in is a cubic slow-down over 0.45 s: halfway, at 0.225 s, only 0.125 of the width is
    // left to travel.
    const double inP = 1 - broadcastClamp01(c.t / 0.45);
    const double kIn = inP * inP * inP;
    const double kOut = broadcastEaseInOut(1 - c.remaining / 0.45);
    // Starts a full width to the left, rests at 0 and leaves to the right in the last 0.45 s. All
    // boxes below add dx, so band and words move as one.
    const double dx = c.width * kOut - c.width * kIn;
    const double g = 0.24 * c.height;
    const double top = 0.5 * c.height - g / 2;
    p.fillRect(QRectF(dx, top - 10 * s, c.width, g + 20 * s), c.accent);
    // The dark band runs up to 40 scaled pixels ahead of the accent during the entrance and
    // settles on it, leaving 10 above and below as a border.
    p.fillRect(QRectF(dx + 40 * s * kIn, top, c.width, g), broadcastInk);
    p.save();
    const QRectF clip(dx, top, c.width, g);
    // Intersecting keeps any clip the painter already has; replacing it could let words out of an
    // area set by the caller.
    p.setClipRect(clip, Qt::IntersectClip);
    const double o = broadcastOut3((c.t - 0.3) * 2);
    p.setOpacity(o);
    const QRectF big(c.safe.left() + dx, top + 0.08 * g + (1 - o) * 40 * s, c.safe.width(), 0.55 * g);
    p.setFont(fittedFont(c.family, 110 * s, 900, c.line(1), big.width()));
    p.setPen(broadcastPaper);
    c.drawText(big, Qt::AlignCenter, c.line(1), clip);
    const QRectF under(c.safe.left() + dx, top + 0.62 * g, c.safe.width(), 0.3 * g);
    p.setFont(fittedFont(c.family, 46 * s, 600, c.line(2), under.width()));
    p.setPen(c.accent.lighter(160));
    c.drawText(under, Qt::AlignCenter, c.line(2), clip);
    p.restore();
}

void paintSegmentCard(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    // The card is a wipe: a moves the right edge during the first half second, b the left edge
    // during the last. The visible part runs from b to a, so both travel left to right.
    const double a = broadcastEaseInOut(2 * c.t);
    const double b = broadcastEaseInOut(1 - 2 * c.remaining);
    const double d = 0.3 * c.height;
    const double top = (c.height - d) / 2;
    const QRectF visible(b * c.width, top, (a - b) * c.width, d);
    // Nothing is visible at the very start or end, or in a clip so short that the exit overtakes
    // the entrance. Returning here leaves the painter untouched.
    if (visible.width() <= 0)
        return;
    QColor band = broadcastInk;
    band.setAlphaF(float(band.alphaF() * 0.92));
    p.fillRect(visible, band);
    // The accent strip rides on an edge only while that edge is moving.
    if (a < 1)
        p.fillRect(QRectF(visible.right() - 26 * s, top, 26 * s, d), c.accent);
    if (b > 0)
        p.fillRect(QRectF(visible.left(), top, 26 * s, d), c.accent);
    p.save();
    // The words stand still and are uncovered by the wipe, so they are cut to the visible part
    // instead of being moved.
    p.setClipRect(visible, Qt::IntersectClip);
    const double o = broadcastOut3((c.t - 0.35) * 2);
    p.setOpacity(o);
    const QString label = c.line(1).toUpper();
    const QRectF r1(c.safe.left(), top + 0.1 * d, c.safe.width(), 0.22 * d);
    p.setFont(fittedFont(c.family, 40 * s, 700, label, r1.width()));
    p.setPen(c.accent);
    c.drawText(r1, Qt::AlignCenter, label, visible);
    const QRectF r2(c.safe.left(), top + 0.32 * d + (1 - o) * 30 * s, c.safe.width(), 0.4 * d);
    p.setFont(fittedFont(c.family, 100 * s, 900, c.line(2), r2.width()));
    p.setPen(broadcastPaper);
    c.drawText(r2, Qt::AlignCenter, c.line(2), visible);
    const QRectF r3(c.safe.left(), top + 0.74 * d, c.safe.width(), 0.18 * d);
    // No pen is set for the third line; it takes the colour of the second, so the order of these
    // blocks matters.
    p.setFont(fittedFont(c.family, 36 * s, 400, c.line(3), r3.width()));
    c.drawText(r3, Qt::AlignCenter, c.line(3), visible);
    p.restore();
}

void paintQuoteCard(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    const double b = broadcastClamp01(2 * c.remaining);
    // The smaller of fade-in and fade-out wins, so a short clip does not jump. With 0.25 s left, b
    // is 0.5 and caps the opacity at that.
    p.setOpacity(std::min(b, broadcastOut3(c.t / 0.6)));
    p.fillRect(QRectF(0, 0, c.width, c.height), QColor(0, 0, 0, 165));
    const QRectF q(c.safe.left() + 0.1 * c.safe.width(), c.safe.top() + 0.18 * c.safe.height(), 0.8 * c.safe.width(),
                   0.5 * c.safe.height());
    const QString mark = QStringLiteral("\u201c");
    p.setFont(fittedFont(c.family, 220 * s, 900, mark, 0));
    p.setPen(c.accent);
    c.drawText(QRectF(q.left() - 90 * s, q.top() - 70 * s, 160 * s, 160 * s), Qt::AlignCenter, mark);
    const QString quote = c.line(1);
    QFont f(c.family);
    f.setWeight(QFont::Weight(600));
    // Tries 64, 60 and so on down to 28 and stops at the first size whose wrapped text fits the
    // box's height. If none fits, the font stays at 28 and a very long quote can run out of the
    // box.
    for (double size = 64; size >= 28; size -= 4) {
        // At a very small scale the size would round down to 0, which setPixelSize does not
        // accept.
        f.setPixelSize(std::max(1, int(size * s)));
        const QRectF bound = QFontMetricsF(f).boundingRect(q, int(Qt::AlignCenter | Qt::TextWordWrap), quote);
        if (bound.height() <= q.height())
            break;
    }
    p.setFont(f);
    p.setPen(broadcastPaper);
    c.drawText(q, int(Qt::AlignCenter | Qt::TextWordWrap), quote);
    // The rule and the name wait until 0.6 s, when the argument of the quote's own fade has
    // reached 1.
    p.setOpacity(std::min(b, broadcastOut3((c.t - 0.6) * 2)));
    p.fillRect(QRectF(c.width / 2 - 50 * s, q.bottom() + 30 * s, 100 * s, 5 * s), c.accent);
    const QRectF who(q.left(), q.bottom() + 50 * s, q.width(), 60 * s);
    p.setFont(fittedFont(c.family, 40 * s, 700, c.line(2), who.width()));
    p.setPen(c.accent.lighter(140));
    c.drawText(who, Qt::AlignCenter, c.line(2));
    p.setOpacity(1);
}

void paintProgrammeTitle(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    const double a = broadcastClamp01(c.t / 0.8);
    // Falls from 1 to 0 over the last 0.6 s and caps every opacity below, so all parts leave
    // together.
    const double b = broadcastClamp01(c.remaining / 0.6);
    p.setOpacity(b);
    // Above the gradient's start, at 0.35 of the height, its first colour carries on. That colour
    // is transparent, so the whole picture can be filled without darkening the top.
    QLinearGradient scrim(0, 0.35 * c.height, 0, c.height);
    scrim.setColorAt(0, QColor(0, 0, 0, 0));
    scrim.setColorAt(1, QColor(0, 0, 0, int(broadcastOut3(a) * 200)));
    p.fillRect(QRectF(0, 0, c.width, c.height), scrim);
    // The rule's height is the anchor: the title's box ends 10 scaled pixels above it and the
    // second line starts 20 below, so moving y moves all three.
    const double y = c.safe.bottom() - 0.3 * c.safe.height();
    const double rule = 0.4 * c.safe.width() * broadcastOut3(a);
    p.fillRect(QRectF(c.width / 2 - rule / 2, y, rule, 5 * s), c.accent);
    // Title and second line follow the rule in turn, from 0.3 to 1.0 s and from 0.7 to 1.4 s.
    p.setOpacity(std::min(b, broadcastOut3((c.t - 0.3) / 0.7)));
    const QRectF title(c.safe.left(), y - 150 * s, c.safe.width(), 140 * s);
    p.setFont(fittedFont(c.family, 120 * s, 900, c.line(1), title.width()));
    p.setPen(broadcastPaper);
    c.drawText(title, Qt::AlignBottom | Qt::AlignHCenter, c.line(1));
    p.setOpacity(std::min(b, broadcastOut3((c.t - 0.7) / 0.7)));
    const QRectF sub(c.safe.left(), y + 20 * s, c.safe.width(), 70 * s);
    p.setFont(fittedFont(c.family, 46 * s, 600, c.line(2), sub.width()));
    p.setPen(c.accent.lighter(140));
    c.drawText(sub, Qt::AlignTop | Qt::AlignHCenter, c.line(2));
    p.setOpacity(1);
}

} // namespace editor
