/*
 * Paints the full-screen countdowns: paintStartScreen picks one of five painters by style, and
 * that painter draws background, clock text, title and note for a single frame. Each painter reads
 * the caller's opacity before anything else, because the helpers and later steps set absolute
 * opacities on the same QPainter. Backgrounds fade with gfxPresence, the content with a reveal
 * factor, and the clock text also with the blink factor. Sizes derive mostly from the picture
 * height, so the layout scales with the resolution. Costly parts live in per-thread layers that
 * are redrawn under a key built from what they show.
 */
#include "studio/engine/gfx/gfxtimerdesigns.h"

#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxlayer.h"
#include "studio/engine/gfx/gfxrenderer.h"
#include "studio/engine/gfx/gfxtimerclock.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

// The countdown screens before a broadcast: each covers the whole picture and
// is drawn from the frame time and the clock state alone.

namespace {

constexpr int kCentre = Qt::AlignCenter | Qt::TextSingleLine;
const QColor kNoteInk(226, 230, 238);
constexpr double kPi = 3.14159265358979323846;

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// The white end takes over c's alpha, so both ends of the mix are equally transparent and only the
// colour is meant to shift.
QColor towardWhite(const QColor &c, double t)
{
    return mixColor(c, QColor(255, 255, 255, c.alpha()), t);
}

QColor towardBlack(const QColor &c, double t)
{
    return mixColor(c, QColor(0, 0, 0, c.alpha()), t);
}

// 100 percent is normal spacing. The wider setting makes the text longer, so a width fitted
// beforehand no longer holds exactly: a title fitted to 0.8 W and then spaced at 125 can reach
// about 1.0 W.
QFont spaced(QFont font, double percent)
{
    font.setLetterSpacing(QFont::PercentageSpacing, percent);
    return font;
}

// Sets the painter to the given absolute opacity and leaves it there with no pen, so callers must
// set their own opacity before drawing the next part.
void paintBackdrop(const GfxPaintContext &c, double opacity)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const QColor &A = c.item->accent;
    const QColor &C2 = c.item->color2;
    p.setOpacity(opacity);
    p.setPen(Qt::NoPen);
    const double s = c.timeMs / 1000;
    drawSoftLayer(p, W, H, [&](QPainter &q) {
        q.setPen(Qt::NoPen);
        const QRectF all(0, 0, W, H);
        QLinearGradient base(0, 0, W, H);
        base.setColorAt(0, towardBlack(C2, 0.35));
        base.setColorAt(0.55, C2);
        base.setColorAt(1, mixColor(C2, A, 0.28));
        q.fillRect(all, base);
        // Three accent glows drift on slow sine paths, each with its own speed and phase so that
        // they don't move in step. Centres stay between 0.08 W and 0.92 W across and 0.12 H and
        // 0.88 H down. The first one's horizontal swing runs at 0.05 radians a second, about 126
        // seconds per round.
        for (int i = 0; i < 3; ++i) {
            const QPointF centre((0.5 + 0.42 * std::sin((0.05 + 0.02 * i) * s + 2.2 * i)) * W,
                                 (0.5 + 0.38 * std::cos((0.04 + 0.015 * i) * s + i)) * H);
            const double radius = (0.6 + 0.15 * i) * H;
            QRadialGradient glow(centre, radius);
            glow.setColorAt(0, withAlpha(A, 46));
            glow.setColorAt(1, withAlpha(A, 0));
            // Past its radius the glow is transparent: fill only its square.
            q.fillRect(all.intersected(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius)), glow);
        }
    });
}

// headingY and noteY are the middle lines of the two text boxes, not their tops. An empty text is
// skipped and leaves its place blank. The opacity is absolute, so the caller must already have
// multiplied its own into it.
void paintTexts(const GfxPaintContext &c, double headingY, double noteY, double opacity)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    p.setOpacity(opacity);
    if (!c.item->text1.isEmpty()) {
        const QString title = c.item->text1.toUpper();
        const QFont font = spaced(fitFontToWidth(gfxFont(0.046 * H, 1, true), title, 0.8 * W), 125);
        drawTextIn(p, QRectF(0, headingY - 0.04 * H, W, 0.08 * H), kCentre, title, font,
                   towardWhite(c.item->accent, 0.25));
    }
    if (!c.item->text3.isEmpty())
        drawTextIn(p, QRectF(0, noteY - 0.03 * H, W, 0.06 * H), kCentre, c.item->text3,
                   fitFontToWidth(gfxFont(0.034 * H, 0, false), c.item->text3, 0.8 * W), kNoteInk);
}

// A progress line filling from the left as the start comes closer.
void paintStartLine(QPainter &p, const QRectF &track, int trackAlpha, double fraction, const QColor &accent)
{
    p.setPen(Qt::NoPen);
    p.fillRect(track, QColor(255, 255, 255, trackAlpha));
    // fraction is the share of time still left, hence the 1 - fraction: 0.25 left fills 75 percent
    // of the track. The clamp keeps the bar inside its track if fraction leaves the range 0 to 1.
    p.fillRect(QRectF(track.left(), track.top(), std::clamp(1 - fraction, 0.0, 1.0) * track.width(), track.height()),
               accent);
}

void paintBigDigits(const GfxPaintContext &c, const GfxTimerState &s)
{
    QPainter &p = *c.painter;
    const double o0 = p.opacity(); // the caller's opacity; steps set theirs relative to it
    const double W = c.width;
    const double H = c.height;
    const double k = c.reveal(150, 600);
    paintBackdrop(c, o0 * gfxPresence(c));
    // The blink factor applies to the digits alone; the opacity is set again right after, so the
    // line and the texts stay steady.
    p.setOpacity(o0 * gfxBlinkFactor(s, c.timeMs) * k);
    drawTextIn(p, QRectF(0, 0.36 * H, W, 0.28 * H), kCentre, s.text, gfxFont(0.25 * H, 3, true), Qt::white);
    p.setOpacity(o0 * k);
    paintStartLine(p, QRectF(0.3 * W, 0.69 * H, 0.4 * W, 0.008 * H), 40, s.fraction, c.item->accent);
    paintTexts(c, 0.3 * H, 0.77 * H, o0 * k);
}

void paintRingScreen(const GfxPaintContext &c, const GfxTimerState &s)
{
    QPainter &p = *c.painter;
    const double o0 = p.opacity(); // the caller's opacity; steps set theirs relative to it
    const double W = c.width;
    const double H = c.height;
    const QColor &A = c.item->accent;
    const double k = c.reveal(150, 650);
    // Both sides are measured in H, which keeps the ring a true circle at any aspect ratio; its
    // centre sits slightly above the middle, at 0.48 H.
    const QRectF R(0.5 * W - 0.25 * H, 0.48 * H - 0.25 * H, 0.5 * H, 0.5 * H);
    paintBackdrop(c, o0 * gfxPresence(c));
    p.setOpacity(o0 * k);
    // The arc sweeps open between 150 and 1050 ms. Outside that span the argument falls below 0 or
    // above 1, so this needs easeOutCubic to hold its end values there.
    const double grow = easeOutCubic((c.timeMs - 150) / 900);
    // Qt measures arcs in sixteenths of a degree, so 5760 is a full circle and the minus sign runs
    // it clockwise. With half the time left and the sweep complete, span is -2880, or 180 degrees.
    // The cut to int lets neighbouring frames share one value and so one cached layer.
    const int span = int(-5760 * s.fraction * grow);
    // The wide strokes move only when the span's sixteenth of a degree does: kept per thread in between.
    thread_local GfxLayer ring;
    const double pen = 0.016 * H;
    // The key must contain whatever the drawing depends on, or a stale ring would stay on screen;
    // opacity is left out because it is set on p before the layer is drawn. The stroke reaches
    // half a pen width outside R, so growing the area by a whole one leaves room to spare.
    updateGfxLayer(ring, qHashMulti(0, span, H, A.rgba()), R.adjusted(-pen, -pen, pen, pen), gfxDeviceScale(p),
                   [&](QPainter &q) {
                       q.setBrush(Qt::NoBrush);
                       q.setPen(QPen(QColor(255, 255, 255, 36), pen, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
                       q.drawEllipse(R);
                       q.setPen(QPen(A, pen, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
                       // 1440 sixteenths are 90 degrees, which is twelve o'clock, so the remaining
                       // time runs clockwise from the top.
                       q.drawArc(R, 1440, span);
                   });
    drawGfxLayer(p, ring);
    p.setOpacity(o0 * gfxBlinkFactor(s, c.timeMs) * k);
    drawTextIn(p, QRectF(R.left(), 0.4 * H, 0.5 * H, 0.16 * H), kCentre, s.text, gfxFont(0.13 * H, 3, true), Qt::white);
    p.setOpacity(o0 * k);
    if (!c.item->text1.isEmpty()) {
        const QString title = c.item->text1.toUpper();
        drawTextIn(p, QRectF(R.left() + 0.05 * H, 0.33 * H, 0.4 * H, 0.05 * H), kCentre, title,
                   fitFontToWidth(gfxFont(0.028 * H, 1, true), title, 0.35 * H), towardWhite(A, 0.3));
    }
    if (!c.item->text3.isEmpty())
        drawTextIn(p, QRectF(0, 0.8 * H, W, 0.06 * H), kCentre, c.item->text3,
                   fitFontToWidth(gfxFont(0.036 * H, 0, false), c.item->text3, 0.8 * W), kNoteInk);
}

void paintFlipCards(const GfxPaintContext &c, const GfxTimerState &s)
{
    QPainter &p = *c.painter;
    const double o0 = p.opacity(); // the caller's opacity; steps set theirs relative to it
    const double W = c.width;
    const double H = c.height;
    const QColor &A = c.item->accent;
    const QColor &C2 = c.item->color2;
    const double k = c.reveal(150, 600);
    const double cw = 0.2 * H;
    const double ch = 0.3 * H;
    const double y0 = 0.35 * H;
    const double g = 0.022 * H;
    const double cc = 0.07 * H;
    paintBackdrop(c, o0 * gfxPresence(c));
    p.setOpacity(o0 * k);
    p.setPen(Qt::NoPen);
    // Each card counts with the gap after it, while a colon takes cc alone. For "05:00" that gives
    // 4 x 0.222 H + 0.07 H = 0.958 H, including one gap after the last card.
    double tw = 0;
    for (const QChar ch2 : s.text)
        tw += ch2 == QLatin1Char(':') ? cc : cw + g;
    const double blink = gfxBlinkFactor(s, c.timeMs);
    // The row changes once a second once every card has settled: kept per thread until then.
    const int n = int(s.text.size());
    // Card i starts at 150 + 60 i ms and moves for 500 ms, so five characters have settled at 890
    // ms. A colon uses up a turn as well. The max keeps an empty text from giving a negative
    // delay.
    const bool settled = c.timeMs >= 150 + 60.0 * std::max(n - 1, 0) + 500;
    thread_local GfxLayer row;
    // While cards move, the time in the key forces a redraw for each new frame time; afterwards
    // the constant -1 takes its place and only real changes count. Blink belongs in the key
    // because the digits are painted into the layer with it.
    const size_t key = qHashMulti(0, s.text, W, H, A.rgba(), C2.rgba(), blink, settled ? -1.0 : c.timeMs);
    // The area must hold the cards in motion too: they start 0.06 H low with a shadow 0.012 H
    // below, and the easing can carry them slightly above y0.
    updateGfxLayer(row, key, QRectF(0, y0 - 0.02 * H, W, ch + 0.12 * H), gfxDeviceScale(p), [&](QPainter &q) {
        q.setPen(Qt::NoPen);
        // Adding g takes the unused gap after the last card out of the sum, so the visible row is
        // centred.
        double x = (W - tw + g) / 2;
        const QFont digit = gfxFont(0.72 * ch, 4, true);
        for (int i = 0; i < n; ++i) {
            const QChar ch2 = s.text.at(i);
            if (ch2 == QLatin1Char(':')) {
                q.setBrush(A);
                // The previous card ended at x - g and the next begins at x + cc, so shifting by
                // half a gap puts the dots midway between them.
                q.drawEllipse(QPointF(x + 0.5 * cc - 0.5 * g, y0 + 0.36 * ch), 0.012 * H, 0.012 * H);
                q.drawEllipse(QPointF(x + 0.5 * cc - 0.5 * g, y0 + 0.64 * ch), 0.012 * H, 0.012 * H);
                x += cc;
                continue;
            }
            const double di = 150 + 60 * i;
            const double y = y0 + (1 - easeOutBack((c.timeMs - di) / 500)) * 0.06 * H;
            const QRectF card(x, y, cw, ch);
            q.setBrush(QColor(0, 0, 0, 90));
            q.drawRoundedRect(card.translated(0, 0.012 * H), 0.02 * H, 0.02 * H);
            QLinearGradient face(0, y, 0, y + ch);
            face.setColorAt(0, towardWhite(C2, 0.16));
            face.setColorAt(0.5, towardWhite(C2, 0.06));
            // Two stops almost on top of each other give a hard edge at mid-height, which makes
            // the face look like two flaps; the dark strip drawn later covers this fold.
            face.setColorAt(0.5001, towardBlack(C2, 0.12));
            face.setColorAt(1, towardBlack(C2, 0.3));
            q.setBrush(face);
            q.drawRoundedRect(card, 0.02 * H, 0.02 * H);
            q.save();
            // Only the digit blinks. The card keeps its full strength, and restore brings that
            // back for the fold strip.
            q.setOpacity(blink);
            drawTextIn(q, card, kCentre, QString(ch2), digit, Qt::white);
            q.restore();
            q.setPen(Qt::NoPen);
            q.fillRect(QRectF(x, card.center().y() - 1.5, cw, 3), QColor(0, 0, 0, 150));
            x += cw + g;
        }
    });
    drawGfxLayer(p, row);
    paintTexts(c, 0.25 * H, 0.76 * H, o0 * k);
}

void paintGlassCard(const GfxPaintContext &c, const GfxTimerState &s)
{
    QPainter &p = *c.painter;
    const double o0 = p.opacity(); // the caller's opacity; steps set theirs relative to it
    const double W = c.width;
    const double H = c.height;
    const QColor &A = c.item->accent;
    const double k = c.reveal(100, 600);
    p.setOpacity(o0 * gfxPresence(c));
    // There is no backdrop here: black at alpha 150 only dims, so whatever is already in the
    // picture shows through.
    p.fillRect(QRectF(0, 0, W, H), QColor(0, 0, 0, 150));
    // The card rises by 0.05 H as k goes from 0 to 1. Everything on it is placed relative to G and
    // so moves along.
    const QRectF G(0.29 * W, 0.24 * H + 0.05 * H * (1 - k), 0.42 * W, 0.5 * H);
    p.setOpacity(o0 * k);
    QLinearGradient glass(G.topLeft(), G.bottomRight());
    glass.setColorAt(0, QColor(255, 255, 255, 46));
    glass.setColorAt(1, QColor(255, 255, 255, 14));
    p.setBrush(glass);
    p.setPen(QPen(QColor(255, 255, 255, 70), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawRoundedRect(G, 0.03 * H, 0.03 * H);
    p.setPen(Qt::NoPen);
    p.setBrush(A);
    p.drawRoundedRect(QRectF(G.left() + 0.35 * G.width(), G.top() - 0.004 * H, 0.3 * G.width(), 0.008 * H), 0.004 * H,
                      0.004 * H);
    if (!c.item->text1.isEmpty()) {
        const QString title = c.item->text1.toUpper();
        const QFont font = spaced(fitFontToWidth(gfxFont(0.032 * H, 1, true), title, 0.85 * G.width()), 120);
        drawTextIn(p, QRectF(G.left(), G.top() + 0.04 * H, G.width(), 0.06 * H), kCentre, title, font,
                   towardWhite(A, 0.35));
    }
    p.save();
    // Multiplies into the current opacity, which already holds the caller's value and the reveal;
    // restore then returns to that for the line and the note.
    p.setOpacity(p.opacity() * gfxBlinkFactor(s, c.timeMs));
    drawTextIn(p, QRectF(G.left(), G.top() + 0.12 * H, G.width(), 0.22 * H), kCentre, s.text,
               gfxFont(0.17 * H, 3, true), Qt::white);
    p.restore();
    paintStartLine(p, QRectF(G.left() + 0.12 * G.width(), G.top() + 0.37 * H, 0.76 * G.width(), 0.006 * H), 46,
                   s.fraction, A);
    if (!c.item->text3.isEmpty())
        drawTextIn(p, QRectF(G.left(), G.top() + 0.4 * H, G.width(), 0.06 * H), kCentre, c.item->text3,
                   fitFontToWidth(gfxFont(0.03 * H, 0, false), c.item->text3, 0.85 * G.width()), QColor(230, 233, 240));
}

void paintNeon(const GfxPaintContext &c, const GfxTimerState &s)
{
    QPainter &p = *c.painter;
    const double o0 = p.opacity(); // the caller's opacity; steps set theirs relative to it
    const double W = c.width;
    const double H = c.height;
    const double k = c.reveal(150, 700);
    const double cx = 0.5 * W;
    const double cy = 0.5 * H;
    const double rd = 0.36 * H;
    p.setOpacity(o0 * gfxPresence(c));
    p.fillRect(QRectF(0, 0, W, H), QColor(4, 4, 10));
    const QColor N = towardWhite(c.item->accent, 0.15);
    // Lit dots show the seconds within the current minute, taken from the displayed text: "02:15"
    // gives 135 and so 15 dots. A finished clock gives 0.
    const int n = s.finished ? 0 : int(std::ceil(parseGfxDuration(s.text))) % 60;
    p.setOpacity(o0 * k);
    p.setPen(Qt::NoPen);
    const QColor halo = withAlpha(N, 60);
    const QColor unlit(255, 255, 255, 30);
    for (int j = 0; j < 60; ++j) {
        // Six degrees per dot, with -90 putting dot 0 at the top. As y grows downwards the dots
        // run clockwise, so dot 15 is at the far right.
        const double angle = (j * 6 - 90) * kPi / 180;
        const QPointF at(cx + rd * std::cos(angle), cy + rd * std::sin(angle));
        const double m = (j % 5 == 0 ? 0.008 : 0.005) * H;
        // On a full minute n is 0 although time remains, so the whole ring is lit; the finished
        // check keeps it dark at the end.
        const bool lit = j < n || (n == 0 && !s.finished);
        if (lit) {
            p.setBrush(halo);
            p.drawEllipse(at, 2.4 * m, 2.4 * m);
            p.setBrush(N);
        } else {
            p.setBrush(unlit);
        }
        p.drawEllipse(at, m, m);
    }
    // The glowing digits change once a second: drawn into a per-thread layer and reused in between.
    thread_local GfxLayer glow;
    const QFont digits = gfxFont(0.2 * H, 3, true);
    const QFontMetricsF metrics(digits);
    // addText places text by its left baseline point and does no centring, so half the advance is
    // subtracted here.
    const QPointF baseline(cx - metrics.horizontalAdvance(s.text) / 2, cy + 0.07 * H);
    // The widest stroke is 4 x 0.012 H = 0.048 H, and half of it lies outside the outline.
    // Changing the stroke loop means changing this too, or the glow is cut off.
    const double reach = 0.024 * H; // half the widest glow stroke
    const QRectF area =
        QRectF(baseline.x(), baseline.y() - metrics.ascent(), metrics.horizontalAdvance(s.text), metrics.height())
            .adjusted(-reach - 2, -reach - 2, reach + 2, reach + 2);
    updateGfxLayer(glow, qHashMulti(0, s.text, H, N.rgba()), area, gfxDeviceScale(p), [&](QPainter &q) {
        QPainterPath path;
        path.addText(baseline, digits, s.text);
        q.setBrush(Qt::NoBrush);
        // The strokes overlap, so the glow builds up towards the outline: about 13 percent cover
        // at the outer rim, where only the widest reaches, and about 44 percent where all four
        // meet.
        for (int w = 4; w >= 1; --w) {
            q.setPen(QPen(withAlpha(N, 34), 0.012 * H * w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            q.drawPath(path);
        }
        q.setPen(Qt::NoPen);
        q.setBrush(towardWhite(N, 0.7));
        q.drawPath(path);
    });
    p.save();
    p.setOpacity(p.opacity() * gfxBlinkFactor(s, c.timeMs));
    drawGfxLayer(p, glow);
    p.restore();
    p.setOpacity(o0 * k);
    if (!c.item->text1.isEmpty()) {
        const QString title = c.item->text1.toUpper();
        QFont font = spaced(fitFontToWidth(gfxFont(0.032 * H, 1, true), title, 1.3 * rd), 115);
        // Fitted a second time because the added letter spacing widened the title, which has to
        // stay inside the ring of dots.
        font = fitFontToWidth(font, title, 1.3 * rd);
        drawTextIn(p, QRectF(cx - rd, cy - 0.19 * H, 2 * rd, 0.06 * H), kCentre, title, font, towardWhite(N, 0.3));
    }
    if (!c.item->text3.isEmpty())
        drawTextIn(p, QRectF(cx - rd, cy + 0.13 * H, 2 * rd, 0.05 * H), kCentre, c.item->text3,
                   fitFontToWidth(gfxFont(0.03 * H, 0, false), c.item->text3, 1.3 * rd), kNoteInk);
}

using StartScreen = void (*)(const GfxPaintContext &, const GfxTimerState &);
// The position in this array is the style number, so reordering changes what existing styles show.
// The last entry also serves as the fallback.
constexpr std::array<StartScreen, 5> kStartScreens = {paintBigDigits, paintRingScreen, paintFlipCards, paintGlassCard,
                                                      paintNeon};

} // namespace

void paintStartScreen(const GfxPaintContext &c, const GfxTimerState &state)
{
    // A style outside 0 to 4 falls back to the last screen: both -1 and 7 give index 4. The range
    // is tested on the signed value, before the conversion to an unsigned index.
    const std::size_t which =
        c.style >= 0 && c.style < int(kStartScreens.size()) ? std::size_t(c.style) : kStartScreens.size() - 1;
    kStartScreens[which](c, state);
}
