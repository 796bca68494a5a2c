/*
 * Draws a timer item as one of seven corner clocks or passes it on to the full-picture start
 * screen. paintTimer works out the timer state once per call and hands it, with the context, to
 * the painter chosen by the design number. Each corner painter measures its text, lays out a box
 * that ends at kRight, calls enterTimer with that box and only then draws. Digits are drawn under
 * the blink opacity, which is kept away from the rest of the clock either by drawing them last or
 * by a save and restore.
 */
#include "studio/engine/gfx/gfxrenderer.h"

#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxtimerclock.h"
#include "studio/engine/gfx/gfxtimerdesigns.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

// The corner clocks run on the frame time handed down, never the wall clock,
// so programme, preview and outputs show the same digits.

namespace {

// Share of the picture width where the corner clocks end. Boxes are measured back from here, so
// longer text grows to the left; at a width of 1920 the edge is at 1814.4.
constexpr double kRight = 0.945;
constexpr int kSingleLine = Qt::TextSingleLine;
constexpr int kCentre = Qt::AlignCenter | kSingleLine;
constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter | kSingleLine;
constexpr int kRightAligned = Qt::AlignRight | Qt::AlignVCenter | kSingleLine;
const QColor kNoteInk(200, 204, 212);

double advance(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// The white end takes c's own alpha, so the two ends of the mix differ in colour only.
QColor towardWhite(const QColor &c, double t)
{
    return mixColor(c, QColor(255, 255, 255, c.alpha()), t);
}

QColor towardBlack(const QColor &c, double t)
{
    return mixColor(c, QColor(0, 0, 0, c.alpha()), t);
}

// 100 percent is the font's normal spacing, so 112 or 115 sets the letters wider. The font comes
// in by value and the caller's copy stays as it was.
QFont spaced(QFont font, double percent)
{
    font.setLetterSpacing(QFont::PercentageSpacing, percent);
    return font;
}

// The entrance of a corner clock over its whole rectangle.
struct TimerEntrance
{
    int motion; // enterMotion's number, or -1 for the drop from above the picture
};
// Indexed by style, one entry for each of 0 to 4; the clamp in enterTimer has to follow if the
// length changes.
constexpr std::array<TimerEntrance, 5> kEntrances = {{{4}, {1}, {4}, {3}, {-1}}};

// Has to run before the clock draws, because the drop works by translating the painter and moves
// only what is drawn after it. The rectangle should cover the whole clock, label included, as its
// bottom edge sets how far the drop travels.
void enterTimer(const GfxPaintContext &c, const QRectF &rect)
{
    const double p = c.reveal(0, 450);
    // Style numbers outside the table use the nearest entry, so 9 gets the drop of style 4.
    const int motion = kEntrances[std::size_t(std::clamp(c.style, 0, 4))].motion;
    if (motion < 0)
        c.painter->translate(0, -(rect.bottom() + 0.01 * c.height) * (1 - p));
    else
        c.enterMotion(rect, p, motion, false);
}

void paintDigital(const GfxPaintContext &c, const GfxTimerState &s)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.top;
    const QColor &A = c.item->accent;
    const double ls = 0.03 * H;
    const double bh = 0.066 * H;
    const QFont digits = gfxFont(0.7 * bh, 3, true);
    QFont label = gfxFont(0.62 * ls, 1, true);
    const QString title = c.item->text1.toUpper();
    // The wider of title and digits decides, each with its own side room, so both rows share one
    // width.
    const double w = std::max(ls + advance(label, title), 0.7 * bh + advance(digits, s.text));
    const QRectF whole(kRight * W - w, T, w, ls + bh);
    // The title strip's height is left free even without a title, which keeps the digits at the
    // same height either way.
    const QRectF box(kRight * W - w, T + ls, w, bh);
    enterTimer(c, whole);
    p.setPen(Qt::NoPen);
    if (!title.isEmpty()) {
        p.fillRect(QRectF(box.left(), T, w, ls), A);
        label = spaced(fitFontToWidth(label, title, w - 0.6 * ls), 112);
        drawTextIn(p, QRectF(box.left(), T, w, ls), kCentre, title, label, gfxTextOn(A));
    }
    p.fillRect(box, withAlpha(c.item->color2, 242));
    p.fillRect(QRectF(box.left(), box.top(), 0.005 * H, bh), A);
    // Multiplied into the present opacity instead of replacing it, so a fade already set on the
    // painter still counts. Box and title are drawn by now and do not blink.
    p.setOpacity(p.opacity() * gfxBlinkFactor(s, c.timeMs));
    const QColor ink = c.style % 2 ? towardWhite(A, 0.3) : QColor(Qt::white);
    // The left inset skips the accent strip, so the digits are centred in the space that remains.
    drawTextIn(p, box.adjusted(0.005 * H, 0, 0, 0), kCentre, s.text, digits, ink);
}

void paintRing(const GfxPaintContext &c, const GfxTimerState &s)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.top;
    const QColor &A = c.item->accent;
    const double d = 0.11 * H;
    const QRectF R(kRight * W - d, T, d, d);
    const QString title = c.item->text1.toUpper();
    const QFont label = fitFontToWidth(gfxFont(0.026 * H, 1, true), title, 0.12 * W);
    // Room the title takes to the left of the ring. Zero without a title, which both drops the
    // pill and narrows the entrance rectangle to the ring.
    const double e = title.isEmpty() ? 0 : 0.03 * H + advance(label, title);
    enterTimer(c, QRectF(R.left() - e, T, e + d, d));
    p.setPen(Qt::NoPen);
    if (e > 0) {
        const QRectF pill(R.left() - e + 0.01 * H, R.center().y() - 0.02 * H, e, 0.04 * H);
        p.setBrush(withAlpha(c.item->color2, 230));
        // The pill runs 0.3 d further right, under the disc. The disc is painted afterwards and
        // hides that rounded end, so the two look joined; the order matters.
        p.drawRoundedRect(pill.adjusted(0, 0, 0.3 * d, 0), 0.02 * H, 0.02 * H);
        drawTextIn(p, pill.adjusted(0.012 * H, 0, 0, 0), kLeft, title, label, Qt::white);
        p.setPen(Qt::NoPen);
    }
    p.setBrush(withAlpha(c.item->color2, 245));
    p.drawEllipse(R);
    const double k = 0.08 * d;
    // The stroke is k wide and centred on its path, so an inset of k leaves half a stroke of disc
    // visible around the ring.
    const QRectF Q = R.adjusted(k, k, -k, -k);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(A, 60), k, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    p.drawEllipse(Q);
    p.setPen(QPen(A, k, Qt::SolidLine, c.style % 2 ? Qt::RoundCap : Qt::FlatCap, Qt::BevelJoin));
    // Qt counts arcs in sixteenths of a degree: 1440 is twelve o'clock, 5760 a full turn, and a
    // negative span runs clockwise. A fraction of 0.25 with the reveal at 1 gives -1440, the
    // quarter from twelve to three.
    p.drawArc(Q, 1440, int(-5760 * s.fraction * c.reveal(0, 700)));
    p.setOpacity(p.opacity() * gfxBlinkFactor(s, c.timeMs));
    // Fitted to the ring's inside, since "1:00:00" needs more room than "05:00".
    drawTextIn(p, R, kCentre, s.text, fitFontToWidth(gfxFont(0.24 * d, 3, true), s.text, 0.7 * d), Qt::white);
}

void paintProgressBar(const GfxPaintContext &c, const GfxTimerState &s)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.top;
    const QColor &A = c.item->accent;
    const double pw = 0.36 * H;
    const double th = 0.058 * H;
    const double bz = 0.008 * H;
    // Without a note the row has no height, so the panel ends just below the bar.
    const double nh = c.item->text3.isEmpty() ? 0 : 0.03 * H;
    const QRectF P(kRight * W - pw, T, pw, th + bz + nh);
    enterTimer(c, P);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(c.item->color2, 240));
    p.drawRoundedRect(P, 0.008 * H, 0.008 * H);
    const QString title = c.item->text1.toUpper();
    drawTextIn(p, QRectF(P.left() + 0.3 * th, T, pw, th), kLeft, title,
               fitFontToWidth(gfxFont(0.34 * th, 1, true), title, 0.45 * pw), A);
    // The track, the bar and the note follow the digits, so the blink opacity has to be undone
    // before them.
    p.save();
    p.setOpacity(p.opacity() * gfxBlinkFactor(s, c.timeMs));
    drawTextIn(p, QRectF(P.left(), T, pw - 0.3 * th, th), kRightAligned, s.text, gfxFont(0.56 * th, 3, true),
               Qt::white);
    p.restore();
    p.setPen(Qt::NoPen);
    const QRectF B(P.left() + 0.3 * th, T + th, pw - 0.6 * th, 0.6 * bz);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(B, 0.3 * bz, 0.3 * bz);
    p.setBrush(A);
    // The filled part is the fraction of the track, scaled by the entrance: 0.5 fills half once
    // the reveal is 1. On a count-up it fills over each minute and starts again from the left.
    p.drawRoundedRect(QRectF(B.left(), B.top(), c.reveal(0, 700) * s.fraction * B.width(), B.height()), 0.3 * bz,
                      0.3 * bz);
    if (nh > 0) {
        const double nw = pw - 0.6 * th;
        drawTextIn(p, QRectF(P.left() + 0.3 * th, T + th + bz, nw, 0.028 * H), kLeft, c.item->text3,
                   fitFontToWidth(gfxFont(0.018 * H, 0, false), c.item->text3, nw), kNoteInk);
    }
}

void paintFlipClock(const GfxPaintContext &c, const GfxTimerState &s)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.top;
    const QColor &A = c.item->accent;
    const QColor &C2 = c.item->color2;
    const double ch = 0.068 * H;
    const double cw = 0.66 * ch;
    const double g = 0.08 * ch;
    const double cc = 0.3 * ch;
    double tw = 0;
    for (const QChar ch2 : s.text)
        tw += ch2 == QLatin1Char(':') ? cc : cw + g;
    const double lh = c.item->text1.isEmpty() ? 0 : 0.028 * H;
    const QRectF whole(kRight * W - tw, T, tw, ch + lh);
    enterTimer(c, whole);
    const QFont digit = gfxFont(0.62 * ch, 4, true);
    // Milliseconds into the current second, used to time the flap.
    const double m = std::fmod(std::max(c.timeMs, 0.0), 1000.0);
    QLinearGradient face(0, T, 0, T + ch);
    face.setColorAt(0, towardWhite(C2, 0.16));
    face.setColorAt(0.5, towardWhite(C2, 0.08));
    // Two stops almost on top of each other make a hard edge at half height, where a flip card
    // folds. The gradient is set in picture coordinates from T to T + ch, so one brush serves
    // every card.
    face.setColorAt(0.5001, C2);
    face.setColorAt(1, towardBlack(C2, 0.1));
    const QColor flap = withAlpha(towardBlack(C2, 0.3), 200);
    double x = whole.left();
    const int last = int(s.text.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const QChar ch2 = s.text.at(i);
        p.setPen(Qt::NoPen);
        if (ch2 == QLatin1Char(':')) {
            p.setBrush(A);
            p.drawEllipse(QPointF(x + 0.5 * cc, T + 0.34 * ch), 0.05 * ch, 0.05 * ch);
            p.drawEllipse(QPointF(x + 0.5 * cc, T + 0.66 * ch), 0.05 * ch, 0.05 * ch);
            x += cc;
            continue;
        }
        const QRectF card(x, T, cw, ch);
        p.setBrush(face);
        p.drawRoundedRect(card, g, g);
        drawTextIn(p, card, kCentre, QString(ch2), digit, Qt::white);
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(x, card.center().y() - 0.75, cw, 1.5), QColor(0, 0, 0, 160));
        // Only the last card flaps, for the first 260 ms of each second. Once the countdown is
        // finished the digits stand still, and so does the card.
        if (i == last && !s.finished && m < 260) {
            const double r = m / 260;
            // Height of the dark flap above the fold, from half a card down to nothing, slow at
            // first and then faster. At 130 ms r is 0.5 and f is 0.875 of the half card.
            const double f = (1 - r * r * r) * 0.5 * ch;
            p.fillRect(QRectF(x, card.center().y() - f, cw, f), flap);
        }
        x += cw + g;
    }
    if (lh > 0) {
        const QString title = c.item->text1.toUpper();
        const QFont label = spaced(fitFontToWidth(gfxFont(0.62 * lh, 1, true), title, tw), 115);
        drawShadowedText(p, QRectF(whole.left(), T + ch, tw, lh), kRightAligned, title, label, A, 0.002 * H);
    }
}

void paintBadge(const GfxPaintContext &c, const GfxTimerState &s)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.top;
    const QColor &A = c.item->accent;
    const double a = 0.052 * H;
    const QString title = c.item->text1.toUpper();
    const QFont label = fitFontToWidth(gfxFont(0.38 * a, 1, true), title, 0.1 * W);
    const double e = title.isEmpty() ? 0 : 0.3 * a + advance(label, title);
    const QFont digits = gfxFont(0.5 * a, 3, true);
    const double g = 0.9 * a;
    // From left to right: the dot's space g, the title with its gap e, the digits, and half a
    // height of padding for the round end.
    const double w = g + e + advance(digits, s.text) + 0.5 * a;
    const QRectF capsule(kRight * W - w, T, w, a);
    enterTimer(c, capsule);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(c.item->color2, 235));
    p.drawRoundedRect(capsule, 0.5 * a, 0.5 * a);
    const QPointF dot(capsule.left() + 0.5 * a, capsule.center().y());
    // The halo's alpha swings between 0 and 90 on a sine with a period of about 1634 ms, starting
    // from 45 at time 0.
    const int halo = std::clamp(int(std::lround((0.5 + 0.5 * std::sin(c.timeMs / 260)) * 90)), 0, 255);
    p.setBrush(withAlpha(A, halo));
    p.drawEllipse(dot, 0.26 * a, 0.26 * a);
    p.setBrush(A);
    p.drawEllipse(dot, 0.14 * a, 0.14 * a);
    drawTextIn(p, QRectF(capsule.left() + g, T, e, a), kLeft, title, label, A);
    p.setOpacity(p.opacity() * gfxBlinkFactor(s, c.timeMs));
    // The rectangle reaches past the capsule, but left alignment alone places the digits, and w
    // was measured to hold them.
    drawTextIn(p, QRectF(capsule.left() + g + e, T, w, a), kLeft, s.text, digits, Qt::white);
}

void paintSegments(const GfxPaintContext &c, const GfxTimerState &s)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.top;
    const QColor &A = c.item->accent;
    const double sw = 0.3 * H;
    const double dh = 0.07 * H;
    const double sh = 0.012 * H;
    const QRectF P(kRight * W - sw, T, sw, dh + sh + 0.022 * H);
    enterTimer(c, P);
    p.setPen(Qt::NoPen);
    p.fillRect(P, withAlpha(c.item->color2, 238));
    const QString title = c.item->text1.toUpper();
    drawTextIn(p, QRectF(P.left() + 0.015 * H, T + 0.006 * H, sw, 0.026 * H), kLeft, title,
               fitFontToWidth(gfxFont(0.022 * H, 1, true), title, 0.9 * sw), A);
    p.save();
    p.setOpacity(p.opacity() * gfxBlinkFactor(s, c.timeMs));
    drawTextIn(p, QRectF(P.left(), T + 0.018 * H, sw, dh), kCentre, s.text,
               fitFontToWidth(gfxFont(0.66 * dh, 4, true), s.text, 0.9 * sw), Qt::white);
    p.restore();
    p.setPen(Qt::NoPen);
    const double sg = 0.004 * H;
    // Twelve segments and eleven gaps fill the panel less a margin of 0.015 H on both sides. At H
    // = 1080 that is (324 - 32.4 - 47.52) / 12 = 20.34 per segment.
    const double sgw = (sw - 0.03 * H - 11 * sg) / 12;
    // Rounded to the nearest segment, so a half lights six. The last one goes out when less than
    // 1/24 is left, which is 2.5 s on a one-minute countdown.
    const int lit = int(std::lround(c.reveal(0, 700) * s.fraction * 12));
    const double radius = c.style % 2 ? 0.5 * sh : 0;
    for (int i = 0; i < 12; ++i) {
        p.setBrush(i < lit ? A : QColor(255, 255, 255, 36));
        p.drawRoundedRect(QRectF(P.left() + 0.015 * H + i * (sgw + sg), P.bottom() - sh - 0.01 * H, sgw, sh), radius,
                          radius);
    }
}

void paintTab(const GfxPaintContext &c, const GfxTimerState &s)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.top;
    const QColor &A = c.item->accent;
    const double tb = 0.032 * H;
    const double bd = 0.062 * H;
    const double nt = c.item->text3.isEmpty() ? 0 : 0.028 * H;
    const QFont digits = gfxFont(0.72 * bd, c.style % 2 ? 3 : 4, true);
    QFont label = gfxFont(0.6 * tb, 1, true);
    const QString title = c.item->text1.toUpper();
    const double lw = 1.2 * tb + advance(label, title);
    // A long title can widen the clock to 0.22 W at most, while the digits always get the width
    // they need.
    const double w = std::max(std::min(lw, 0.22 * W), 0.6 * bd + advance(digits, s.text));
    const QRectF B(kRight * W - w, T + tb, w, bd + nt);
    enterTimer(c, QRectF(B.left(), T, w, tb + bd + nt));
    p.setPen(Qt::NoPen);
    const double tw = std::min(lw, w);
    const double sl = 0.4 * tb;
    p.setBrush(A);
    // The left side slopes: its foot lies sl further left than its top.
    p.drawPolygon(QPolygonF({QPointF(B.right() - tw - sl, T + tb), QPointF(B.right() - tw, T), QPointF(B.right(), T),
                             QPointF(B.right(), T + tb)}));
    // Fitted only now, because the cap on w may have left the tab narrower than the title was
    // measured.
    label = fitFontToWidth(label, title, tw - sl);
    drawTextIn(p, QRectF(B.right() - tw, T, tw, tb), kCentre, title, label, gfxTextOn(A));
    p.setPen(Qt::NoPen);
    p.fillRect(B, withAlpha(c.item->color2, 242));
    p.fillRect(QRectF(B.left(), B.top(), w, 0.003 * H), A);
    p.save();
    p.setOpacity(p.opacity() * gfxBlinkFactor(s, c.timeMs));
    drawTextIn(p, QRectF(B.left(), B.top(), w, bd), kCentre, s.text, digits, Qt::white);
    p.restore();
    if (nt > 0)
        drawTextIn(p, QRectF(B.left(), B.top() + bd - 0.006 * H, w, nt), kCentre, c.item->text3,
                   fitFontToWidth(gfxFont(0.62 * nt, 0, false), c.item->text3, 0.9 * w), kNoteInk);
}

using CornerClock = void (*)(const GfxPaintContext &, const GfxTimerState &);
// Designs 0-6 by number; 7 is the full-picture countdown screen.
constexpr std::array<CornerClock, 7> kCornerClocks = {paintDigital, paintRing,     paintProgressBar, paintFlipClock,
                                                      paintBadge,   paintSegments, paintTab};
// Equals the length of the table above, so adding a corner clock there means moving this number
// too.
constexpr int kStartScreenDesign = 7;

} // namespace

// The start screen is tested first because its number lies outside the table. Other numbers
// without an entry, such as -1 or 8, draw the last corner clock, paintTab.
void GfxPaintContext::paintTimer() const
{
    const GfxTimerState state = gfxTimerState(*this);
    if (design == kStartScreenDesign) {
        paintStartScreen(*this, state);
        return;
    }
    const std::size_t which =
        design >= 0 && design < int(kCornerClocks.size()) ? std::size_t(design) : kCornerClocks.size() - 1;
    kCornerClocks[which](*this, state);
}
