// The pieces the full-frame kinds share (backdrop, board title, glass card)
// and the news opener and closer.
#include "editor/graphics/broadcast/broadcastctx.h"
#include "editor/graphics/broadcast/broadcastpainters.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace editor {

namespace {

// The time since start as a share of duration, eased: rise(c, 0.6, 0.8) passes 0 to the easing at
// 0.6 s and 1 at 1.4 s.
double rise(const BroadcastCtx &c, double start, double duration)
{
    return broadcastOut3((c.t - start) / duration);
}

constexpr int kStripes = 5;
// Picture pixels between two stripes that never share one.
constexpr double kStripeGap = 3;

// Multiplies the alpha the colour already has, so a translucent accent stays translucent in
// proportion.
QColor alphaTimes(QColor colour, double a)
{
    colour.setAlphaF(float(colour.alphaF() * a));
    return colour;
}

} // namespace

// Paints a dark gradient and five tilted stripes that drift with time. Where the stripes are clear
// of one another, each is started as its own task over the kept ground. Otherwise the whole
// backdrop goes to a pool thread, and if that is refused it is painted here.
void BroadcastCtx::fullFrameBackdrop() const
{
    QPainter &p = *painter;
    const double s = scale;
    QLinearGradient g(0, 0, width, height);
    QColor deep = accent;
    // The corner colour is the accent at 35% of its brightness, with its alpha unchanged.
    deep.setRgbF(accent.redF() * 0.35f, accent.greenF() * 0.35f, accent.blueF() * 0.35f, accent.alphaF());
    g.setColorAt(0, deep);
    g.setColorAt(1, QColor(8, 10, 16));
    const auto ground = [this, &g](QPainter &p) { p.fillRect(QRectF(0, 0, width, height), g); };
    // The accent is part of the key, so a change of colour does not bring back a ground kept for
    // another one.
    const QString key = QStringLiteral("backdrop %1").arg(quint64(accent.rgba64()), 0, 16);
    // Stripe a across the turned picture: its left and width there.
    const auto across = [this, s](int a) {
        const double v = 120 + 70 * a;
        // Stripe 0 moves at 120 scaled pixels a second and stripe 4 at 400. The remainder wraps
        // each left edge into the range from -1300 to 1300 times the scale. At time 0 and scale 1,
        // stripe 1 starts at 530 - 1300 = -770 and is 54 wide.
        return std::pair(std::fmod(v * t * s + 530 * a * s, 2600 * s) - 1300 * s, ((a % 3) * 30 + 24) * s);
    };
    const auto stripes = [this, &across](QPainter &p, int from, int to) {
        p.save();
        // Turns about the centre of the picture. In a 16:9 picture the corners then lie about 0.75
        // of a height from the centre along a stripe, so stripes reaching one full height either
        // way show no ends.
        p.translate(width / 2, height / 2);
        p.rotate(-18);
        for (int a = from; a < to; ++a) {
            const auto [x, w] = across(a);
            p.fillRect(QRectF(x, -height, w, 2 * height), alphaTimes(accent.lighter(130), a % 2 ? 0.14 : 0.10));
        }
        p.restore();
    };
    const auto backdrop = [this, &ground, &key, &stripes](QPainter &p) {
        // An opaque accent gives an opaque ground, the same on every frame.
        if (accent.alpha() != 255 || !keptBackdrop(p, key, ground))
            ground(p);
        stripes(p, 0, kStripes);
    };
    // Stripes whose pixels lie apart (more than a pixel's width between them across the turn, which
    // keeps every length) are drawn side by side; their pixels get the same blends as one after another.
    bool apart = accent.alpha() == 255;
    // Compares each pair once and stops at the first that is too close.
    for (int a = 0; apart && a < kStripes; ++a)
        for (int b = a + 1; apart && b < kStripes; ++b) {
            // At time 0 and scale 1 the left edges are 530 apart and the widest stripe is 84, so
            // all are apart. Later the faster stripes catch up with the slower ones and this turns
            // false for a while.
            const auto [xa, wa] = across(a);
            const auto [xb, wb] = across(b);
            apart = xa + wa + kStripeGap < xb || xb + wb + kStripeGap < xa;
        }
    SideBySideShapes side(*this);
    // The order of the tests matters: keptBackdrop comes last because it paints the ground, which
    // must be down before the first stripe starts and is wasted if the stripes cannot be split.
    if (apart && side.ok() && keptBackdrop(p, key, ground)) {
        // The tasks use stripes by reference. side is declared after the lambdas and so is
        // destroyed before them. The index is copied, as it changes with the loop.
        for (int a = 0; a < kStripes; ++a)
            side.start([&stripes, a](QPainter &onto) { stripes(onto, a, a + 1); });
        return;
    }
    if (!onPoolThread(backdrop))
        backdrop(p);
}

void BroadcastCtx::boardTitle(double opacity) const
{
    QPainter &p = *painter;
    const double s = scale;
    p.setOpacity(opacity);
    // Opacity also drives the movement: at 0.5 the title is half faded in and still 30 scaled
    // pixels left of its place, and the rule below has 80 of its 160.
    const QRectF title(safe.left() - (1 - opacity) * 60 * s, safe.top(), safe.width(), 96 * s);
    textInRect(title, Qt::AlignLeft | Qt::AlignVCenter, line(1), 78, 900, broadcastPaper, true);
    p.fillRect(QRectF(safe.left(), safe.top() + 100 * s, 160 * s * opacity, 8 * s), accent);
    textInRect(QRectF(safe.left(), safe.top() + 118 * s, safe.width(), 50 * s), Qt::AlignLeft | Qt::AlignVCenter,
               line(2), 36, 600, QColor(215, 220, 230), true);
    // Sets full opacity rather than the caller's earlier value, so a caller that needs another
    // must set it again.
    p.setOpacity(1);
}

void BroadcastCtx::glassCard(const QRectF &rect, double strength) const
{
    QPainter &p = *painter;
    QPainterPath path;
    path.addRoundedRect(rect, 14 * scale, 14 * scale);
    // Strength scales the alphas of fill and edge: 0.5 gives 11 and 20. It must not be negative,
    // and above 6.375 the edge would pass 255. The painter's own opacity applies on top, and its
    // pen and brush stay changed.
    p.fillPath(path, QColor(255, 255, 255, int(22 * strength)));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, int(40 * strength)), 1.2 * scale));
    p.drawPath(path);
}

QRectF BroadcastCtx::glassCardReach(const QRectF &rect) const
{
    // Half the edge's pen and a pixel of its smoothing, with room to spare.
    const double edge = 0.6 * scale + 2;
    // The pen is 1.2 scaled pixels wide and centred on the edge, so half of it lies outside. If
    // its width changes in glassCard(), this must follow, or neighbouring cards could be taken for
    // separate ones.
    return rect.adjusted(-edge, -edge, edge, edge);
}

void BroadcastCtx::glassCards(const QList<std::pair<QRectF, double>> &cards, double strength) const
{
    QList<QRectF> reach;
    for (const auto &card : cards)
        reach.append(glassCardReach(card.first));
    SideBySideShapes side(*this);
    // Cards are split into tasks only when even their outer edges keep apart; otherwise tasks
    // could blend into the same pixels at once.
    if (side.ok() && cards.size() > 1 && broadcastApart(reach)) {
        for (const auto &[rect, opacity] : cards)
            side.start([this, rect = rect, opacity = opacity, strength](QPainter &onto) {
                // Each task works on its own copy of the context with its own painter. The
                // rectangle and opacity are captured as copies because the loop's names are gone
                // when the task runs later.
                BroadcastCtx on = *this;
                on.painter = &onto;
                onto.setOpacity(opacity);
                on.glassCard(rect, strength);
            });
        return;
    }
    const auto glass = [&](QPainter &onto) {
        BroadcastCtx on = *this;
        on.painter = &onto;
        // One painter draws the cards in list order, so where they overlap the later card lies on
        // top.
        for (const auto &[rect, opacity] : cards) {
            onto.setOpacity(opacity);
            on.glassCard(rect, strength);
        }
    };
    if (!onPoolThread(glass))
        glass(*painter);
}

void paintNewsOpener(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    const double W = c.width;
    const double H = c.height;
    c.fullFrameBackdrop();
    // Three bars grow from the left edge, 0.12 s apart and 0.9 s long, so the last is complete at
    // 1.14 s. The middle one is thicker and takes the accent.
    for (int i = 0; i < 3; ++i) {
        const double w = W * broadcastOut3((c.t - 0.12 * i) / 0.9);
        const QColor colour = alphaTimes(i == 1 ? c.accent : broadcastPaper, 0.85);
        p.fillRect(QRectF(0, (0.36 + 0.1 * i) * H, w, (i == 1 ? 10 : 4) * s), colour);
    }
    double o = rise(c, 0.6, 0.8);
    p.save();
    p.setOpacity(o);
    const double grow = 1.35 - 0.35 * o;
    // Scales about the middle of the title's box (0.36 to 0.56 of the height), so the title
    // shrinks from 1.35 times its size to its own without drifting.
    p.translate(W / 2, 0.46 * H);
    p.scale(grow, grow);
    p.translate(-W / 2, -0.46 * H);
    c.textInRect(QRectF(c.safe.left(), 0.36 * H, c.safe.width(), 0.2 * H), Qt::AlignCenter, c.line(1), 140, 900,
                 broadcastPaper, true);
    p.restore();
    // A band of light crosses the safe width in exactly one second; at 2.3 s it is in the middle.
    // The filled box is as wide as the gradient, whose ends are transparent, so no edge shows.
    if (c.t > 1.8 && c.t < 2.8) {
        const double x = c.safe.left() + c.safe.width() * (c.t - 1.8);
        QLinearGradient sheen(x - 120 * s, 0, x + 120 * s, 0);
        sheen.setColorAt(0, alphaTimes(broadcastPaper, 0));
        sheen.setColorAt(0.5, alphaTimes(broadcastPaper, 0.35));
        sheen.setColorAt(1, alphaTimes(broadcastPaper, 0));
        p.fillRect(QRectF(x - 120 * s, 0.36 * H, 240 * s, 0.2 * H), sheen);
    }
    o = rise(c, 1.2, 0.6);
    p.setOpacity(o);
    // The second line rises 30 scaled pixels into place while it fades in.
    c.textInRect(QRectF(c.safe.left(), 0.58 * H + (1 - o) * 30 * s, c.safe.width(), 0.08 * H), Qt::AlignCenter,
                 c.line(2), 54, 600, c.accent.lighter(150), true);
    p.setOpacity(1);
}

void paintNewsCloser(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    const double W = c.width;
    const double H = c.height;
    c.fullFrameBackdrop();
    const double o = rise(c, 0, 0.8);
    p.setOpacity(o);
    // Both the left edge and the width depend on the progress, so the rule grows from the centre
    // to half the safe width.
    p.fillRect(QRectF(W / 2 - c.safe.width() * o / 4, H / 2, c.safe.width() * o / 2, 8 * s), c.accent);
    c.textInRect(QRectF(c.safe.left(), 0.32 * H, c.safe.width(), 0.17 * H), Qt::AlignCenter, c.line(1), 120, 900,
                 broadcastPaper, true);
    // The lines fade in one after another, from 0 to 0.8 s, 0.6 to 1.3 s and 1.0 to 1.7 s, and
    // then stay; there is no exit.
    p.setOpacity(rise(c, 0.6, 0.7));
    c.textInRect(QRectF(c.safe.left(), 0.53 * H, c.safe.width(), 0.08 * H), Qt::AlignCenter, c.line(2), 52, 600,
                 broadcastPaper, true);
    p.setOpacity(rise(c, 1.0, 0.7));
    c.textInRect(QRectF(c.safe.left(), 0.62 * H, c.safe.width(), 0.06 * H), Qt::AlignCenter, c.line(3), 38, 400,
                 c.accent.lighter(150), true);
    p.setOpacity(1);
}

} // namespace editor
