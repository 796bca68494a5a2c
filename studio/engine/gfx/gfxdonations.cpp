/*
 * Paints a donation alert in one of four designs. paintDonation prepares the texts once, picks a
 * painter by design number and hands it the context and those texts. Each painter measures its
 * texts first, sizes its shapes as fractions of the picture, then draws from back to front inside
 * a save and restore. Movement comes from the time on air and the exit progress, not from earlier
 * frames. The neon design alone keeps something between calls: two per-thread layers for its glow
 * and its amount's halo.
 */
#include "studio/engine/gfx/gfxdonations.h"

#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxlayer.h"
#include "studio/engine/gfx/gfxrenderer.h"
#include "studio/engine/gfx/gfxtextmeasure.h"
#include "studio/engine/gfx/gfxtimerclock.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kMessageLimit = 160;
// Leaves room for the three dots: a 161-character message becomes 157 plus 3, which is the limit
// again, while one of 160 stays whole.
constexpr int kMessageKept = 157;
constexpr double kShineDelayMs = 700;
constexpr double kShinePeriodMs = 2600;
// The band is under way for 0.45 of each period, 1170 of 2600 ms, and the remaining 1430 ms are a
// pause.
constexpr double kShineShare = 0.45;
constexpr double kPi = 3.14159265358979323846;
// TextSingleLine turns line breaks in donor texts into spaces, so a row can't spill into the next
// one.
constexpr int kCentre = Qt::AlignCenter | Qt::TextSingleLine;
constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

QColor lighter(const QColor &c, double t)
{
    return mixColor(c, QColor(255, 255, 255, c.alpha()), t);
}

double advance(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

double topEdge(const GfxPaintContext &c)
{
    // Designs hang at least 6% of the height below the picture's top edge, lower if the placement
    // asks for it.
    return std::max(0.06 * c.height, c.top);
}

// Centred card with label, amount, name and message stacked in rows. The height is summed before
// drawing and must stay in step with the row offsets used further down: at H = 1000 an amount
// without a message gives 50 + 85 + 50 + 15 = 200, and the name row ends at 184.
void paintCard(const GfxPaintContext &c, const DonationTexts &d)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs;
    const QColor &A = c.item->accent;
    const double cw = 0.34 * W;
    const double e = 0.86 * cw;
    const QFont label = gfxFont(0.022 * H, 0, true);
    const QFont amount = gfxFitted(gfxFont(0.07 * H, 4, true), d.amount, e);
    const QFont name = gfxFitted(gfxFont(0.034 * H, 0, true), d.name, e);
    const QFont message = gfxFont(0.024 * H, 0, false);
    const bool hasAmount = !d.amount.isEmpty();
    // Caps the message at a tenth of the picture height, so a long one can't keep stretching the
    // card.
    const double r = std::min(0.1 * H, gfxWrappedHeight(message, d.message, e));
    const double t = d.message.isEmpty() ? 0 : 0.02 * H + r;
    const double height = 0.05 * H + (hasAmount ? 0.085 * H : 0) + 0.05 * H + t + 0.015 * H;
    const QRectF card((W - cw) / 2, topEdge(c), cw, height);

    p.save();
    // Drops in from 12% of the height above its place. reveal falls back towards zero during the
    // exit, so the card leaves the way it came.
    p.translate(0, -0.12 * H * (1 - c.reveal(0, 520)));
    p.setOpacity(p.opacity() * gfxPresence(c));
    QPainterPath body;
    body.addRoundedRect(card, 0.014 * H, 0.014 * H);
    p.setPen(Qt::NoPen);
    p.fillPath(body, withAlpha(c.item->color2, 235));
    // The inner save limits the rounded clip to the accent stripe and the shine; the amount drawn
    // later may then swell without being cut.
    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    p.fillRect(QRectF(card.left(), card.top(), cw, 0.008 * H), A);
    paintShineSweep(p, card, T, Qt::white);
    p.restore();

    const double y1 = card.top() + 0.014 * H;
    drawTextIn(p, QRectF(card.left(), y1, cw, 0.032 * H), kCentre, d.label, label, QColor(255, 255, 255, 200));
    // Swells and shrinks by 8% about once a second. The box keeps its top left corner, and even at
    // its largest, 0.0324 H, it fits in the 0.04 H left of the label.
    const double side = 0.03 * H * (1 + 0.08 * std::sin(T / 160));
    drawGfxIcon(p, 1, QRectF(card.center().x() - advance(label, d.label) / 2 - 0.04 * H, y1, side, side), A);
    double y = y1 + 0.04 * H;
    if (hasAmount) {
        // Starts 12% too large and settles between 250 and 630 ms. Moving the origin to the row's
        // centre first makes the scaling spread evenly to both sides.
        const double s = 1 + 0.12 * (1 - c.reveal(250, 380));
        p.save();
        p.translate(card.center().x(), y1 + 0.08 * H);
        p.scale(s, s);
        drawTextIn(p, QRectF(-cw / 2, -0.045 * H, cw, 0.09 * H), kCentre, d.amount, amount, A);
        p.restore();
        y += 0.085 * H;
    }
    drawTextIn(p, QRectF(card.left(), y, cw, 0.045 * H), kCentre, d.name, name, Qt::white);
    if (!d.message.isEmpty()) {
        // This fade multiplies the painter's opacity and lasts until the final restore, so the
        // message has to remain the last thing drawn.
        p.setOpacity(p.opacity() * c.reveal(450, 400));
        gfxDrawWrapped(p, QRectF(card.left() + 0.07 * cw, y + 0.05 * H, e, r + 2), d.message, message,
                       QColor(255, 255, 255, 220), Qt::AlignHCenter, true);
    }
    p.restore();
}

// Wide slanted bar with an accent block over its left 30% and the name, with or without a message,
// to its right. The bar is 0.12 H tall with a message and 0.085 H without one.
void paintBanner(const GfxPaintContext &c, const DonationTexts &d)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const QColor &A = c.item->accent;
    const double l = 0.62 * W;
    const double m = 0.3 * l;
    const double s = 0.03 * H;
    const bool hasMessage = !d.message.isEmpty();
    const double b = hasMessage ? 0.12 * H : 0.085 * H;
    const double x = (W - l) / 2;
    const double y0 = topEdge(c);
    // Without an amount the block carries the label, so it isn't left blank.
    const QString blockText = d.amount.isEmpty() ? d.label : d.amount;
    const QFont block = gfxFitted(gfxFont(0.06 * H, 4, true), blockText, 0.84 * m);
    const QFont name = gfxFitted(gfxFont(0.04 * H, 1, true), d.name, 0.86 * (l - m));
    const QFont message = gfxFitted(gfxFont(0.026 * H, 0, false), d.message, 0.86 * (l - m));

    p.save();
    p.setOpacity(p.opacity() * gfxPresence(c));
    const double e = c.reveal(0, 550);
    // The clip opens from the middle outwards and closes again on exit. With l = 1000, s = 30 and
    // e = 0.5 it runs from x + 220 to x + 780. The extra s on each side makes room for the slanted
    // top edge, which reaches s past the rectangle's right side.
    p.setClipRect(QRectF(x + l / 2 - e * l / 2 - s, y0 - 0.02 * H, e * l + 2 * s, b + 0.04 * H), Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(c.item->color2, 240));
    p.drawPolygon(slantedRect(QRectF(x, y0, l, b), s));
    p.setBrush(A);
    p.drawPolygon(slantedRect(QRectF(x, y0, m, b), s));
    paintShineSweep(p, QRectF(x, y0, m, b), c.timeMs, Qt::white);
    drawTextIn(p, QRectF(x + 0.3 * s, y0, m - 0.3 * s, b), kCentre, blockText, block, gfxTextOn(A));
    const QRectF area(x + m + s, y0, (l - m) - 2 * s, b);
    const double g = c.reveal(300, 450);
    // Applied after the bar and block are painted, so the texts alone slide in from the right and
    // fade. The clip set above stays where it is.
    p.translate(0.03 * W * (1 - g), 0);
    p.setOpacity(p.opacity() * g);
    if (!hasMessage) {
        drawTextIn(p, area, kLeft, d.name, name, Qt::white);
    } else {
        drawTextIn(p, QRectF(area.left(), y0 + 0.1 * b, area.width(), 0.45 * b), kLeft, d.name, name, Qt::white);
        drawTextIn(p, QRectF(area.left(), y0 + 0.55 * b, area.width(), 0.35 * b), kLeft, d.message, message,
                   QColor(255, 255, 255, 210));
    }
    p.restore();
}

// Accent circle holding the amount, with a pill opening to its right for the name and message. The
// circle, the gap and the full pill width are centred together, so nothing shifts while the pill
// grows.
void paintBadge(const GfxPaintContext &c, const DonationTexts &d)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const QColor &A = c.item->accent;
    const QFont nameBase = gfxFont(0.036 * H, 0, true);
    const QFont messageBase = gfxFont(0.025 * H, 0, false);
    // The pill follows the wider of the two texts plus padding, up to 36% of the picture width.
    const double d0 =
        std::min(std::max(advance(messageBase, d.message), advance(nameBase, d.name)) + 0.08 * H, 0.36 * W);
    const double g = 0.16 * H;
    const QRectF circle((W - (0.02 * H + g + d0)) / 2, topEdge(c), g, g);

    p.save();
    p.setOpacity(p.opacity() * gfxPresence(c));
    p.save();
    const double q = std::clamp(c.timeMs / 520, 0.0, 1.0);
    const double x3 = std::pow(std::clamp(c.exitProgress, 0.0, 1.0), 3);
    // Grows from 0 past full size and back: about 1.1 near 300 ms, then exactly 1 at 520 ms. The
    // exit factor shrinks it by the cube, so halfway out it is still 0.875. The floor of 0.01
    // keeps the scale from reaching zero, where the transform can't be inverted.
    const double k = std::max((1 - x3) * (1 + 2.70158 * std::pow(q - 1, 3) + 1.70158 * std::pow(q - 1, 2)), 0.01);
    p.translate(circle.center());
    p.scale(k, k);
    p.translate(-circle.center());
    p.setPen(Qt::NoPen);
    p.setBrush(A);
    p.drawEllipse(circle);
    // Keeps the ring's rotation away from the amount. The dashes advance one degree per 30 ms, a
    // full turn in 10.8 s.
    p.save();
    p.translate(circle.center());
    p.rotate(c.timeMs / 30);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(A, 200), 0.005 * H, Qt::DashLine, Qt::RoundCap, Qt::BevelJoin));
    p.drawEllipse(QPointF(0, 0), 0.6 * g, 0.6 * g);
    p.restore();
    const QString inCircle = d.amount.isEmpty() ? QString(QChar(0x2665)) : d.amount;
    drawTextIn(p, circle.adjusted(0.12 * g, 0, -0.12 * g, 0), kCentre, inCircle,
               gfxFitted(gfxFont(0.3 * g, 4, true), inCircle, 0.76 * g), gfxTextOn(A));
    // Drops the circle's scaling here, so the pill opens at its own pace and true size.
    p.restore();

    const double e = d.message.isEmpty() ? 0.5 * g : 0.72 * g;
    // The left end tucks 0.02 H under the circle's right edge in position but is painted over it;
    // fully open, the right end lies d0 plus the gap beyond the circle.
    const QRectF pill(circle.right() + 0.02 * H - 0.25 * g, circle.center().y() - e / 2,
                      (d0 + 0.25 * g) * c.reveal(280, 480), e);
    if (pill.width() > 2) {
        QPainterPath shape;
        shape.addRoundedRect(pill, e / 2, e / 2);
        p.setPen(Qt::NoPen);
        p.fillPath(shape, withAlpha(c.item->color2, 235));
        // Texts are laid out for the final pill width and uncovered by this clip, so they neither
        // move nor change size while it opens.
        p.setClipPath(shape, Qt::IntersectClip);
        // Set after the pill is filled, so the fade applies to the texts alone.
        p.setOpacity(p.opacity() * c.reveal(420, 400));
        const QRectF text(pill.left() + 0.3 * g, pill.top(), d0 - 0.3 * e, e);
        const QFont name = gfxFitted(nameBase, d.name, text.width());
        if (d.message.isEmpty()) {
            drawTextIn(p, text, kLeft, d.name, name, Qt::white);
        } else {
            drawTextIn(p, QRectF(text.left(), pill.top() + 0.1 * e, text.width(), 0.42 * e), kLeft, d.name, name,
                       Qt::white);
            drawTextIn(p, QRectF(text.left(), pill.top() + 0.5 * e, text.width(), 0.4 * e), kLeft, d.message,
                       gfxFitted(messageBase, d.message, text.width()), QColor(255, 255, 255, 210));
        }
    }
    p.restore();
}

// Dark panel with a pulsing accent outline, drifting sparks and a glowing amount. As in paintCard,
// the panel's height is summed up front from the same rows that are drawn below.
void paintNeon(const GfxPaintContext &c, const DonationTexts &d)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs;
    const QColor &A = c.item->accent;
    const double h = 0.4 * W;
    const QFont label = gfxFont(0.022 * H, 3, true);
    const QFont amount = gfxFitted(gfxFont(0.075 * H, 4, true), d.amount, 0.86 * h);
    const QFont name = gfxFitted(gfxFont(0.032 * H, 0, true), d.name, 0.86 * h);
    const QFont message = gfxFont(0.023 * H, 0, false);
    const bool hasAmount = !d.amount.isEmpty();
    const double r = std::min(0.08 * H, gfxWrappedHeight(message, d.message, 0.84 * h));
    const double t = d.message.isEmpty() ? 0 : 0.015 * H + r;
    const double height = 0.045 * H + (hasAmount ? 0.09 * H : 0) + 0.045 * H + t + 0.02 * H;
    const QRectF panel((W - h) / 2, topEdge(c), h, height);
    // Flicker for the first 600 ms: time is cut into ten steps of 60 ms, and a step whose random
    // value is 0.35 or less dims the glow to 0.4. The value depends on the step number alone, so
    // frames within one step agree.
    const double f = T < 600 && gfxRandom(std::int32_t(std::floor(std::max(T, 0.0) / 60)), 3) <= 0.35 ? 0.4 : 1.0;

    p.save();
    p.setOpacity(p.opacity() * gfxPresence(c) * c.reveal(0, 600));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(6, 8, 14, 215));
    p.drawRoundedRect(panel, 0.01 * H, 0.01 * H);
    // The glow strokes stay put while the pulse and the flicker only change their strength: they are
    // drawn once per thread at full strength and laid over with that strength as opacity.
    const double pulse = 0.75 + 0.25 * std::sin(T / 300);
    // Half the widest stroke plus 2 spare: at H = 1000 that stroke is 19 wide, so the layer
    // extends 11.5 beyond the panel and doesn't cut the glow.
    const double reach = 0.0095 * H + 2;
    thread_local GfxLayer glow;
    updateGfxLayer(glow, qHashMulti(1, H, A.rgba()), panel.adjusted(-reach, -reach, reach, reach), gfxDeviceScale(p),
                   [&](QPainter &q) {
                       q.setBrush(Qt::NoBrush);
                       // Widest first: the faint strokes add up towards the line, and the thin
                       // opaque one for n = 0 ends on top.
                       for (int n = 4; n >= 0; --n) {
                           q.setPen(QPen(withAlpha(A, n == 0 ? 255 : 40), (0.004 * n + 0.003) * H, Qt::SolidLine,
                                         Qt::SquareCap, Qt::BevelJoin));
                           q.drawRoundedRect(panel, 0.01 * H, 0.01 * H);
                       }
                   });
    p.save();
    p.setOpacity(p.opacity() * std::clamp(pulse * f, 0.0, 1.0));
    drawGfxLayer(p, glow);
    p.restore();
    p.setPen(Qt::NoPen);
    const QColor spark = lighter(A, 0.4);
    for (int i = 0; i < 18; ++i) {
        // Each spark runs 0.6 to 1.6 rounds per second from its own starting phase. u is the share
        // of the current round: the spark drifts outwards as its alpha falls from 220 to 0, so the
        // jump back to the start happens while it is invisible. With a rate of 1 and a phase of
        // 0.5, at 2000 ms v is 2.5, u is 0.5 and the alpha 110.
        const double v = (gfxRandom(i, 1) + 0.6) * T / 1000 + gfxRandom(i, 2);
        const double u = v - std::floor(v);
        const double angle = gfxRandom(i, 3) * 2 * kPi;
        p.setBrush(withAlpha(spark, int(std::lround((1 - u) * 220))));
        p.drawEllipse(QPointF(panel.center().x() + h * std::cos(angle) * (0.5 + 0.15 * u),
                              panel.center().y() + height * std::sin(angle) * (0.5 + 0.3 * u)),
                      0.004 * H, 0.004 * H);
    }
    drawTextIn(p, QRectF(panel.left(), panel.top() + 0.012 * H, h, 0.03 * H), kCentre,
               QStringLiteral("// %1 //").arg(d.label), label, withAlpha(A, 230));
    double y = panel.top() + 0.052 * H;
    if (hasAmount) {
        const QRectF row(panel.left(), y, h, 0.09 * H);
        // Covers the farthest halo copy, 3 steps of 0.002 H, plus 1.
        const double spread = 0.006 * H + 1;
        thread_local GfxLayer halo;
        updateGfxLayer(
            halo, qHashMulti(2, d.amount, H, A.rgba()), row.adjusted(-spread, -spread, spread, spread),
            gfxDeviceScale(p), [&](QPainter &q) {
                q.setFont(amount);
                q.setPen(withAlpha(A, 45));
                // Twelve faint copies, four directions at three distances, overlap into a soft
                // halo behind the crisp amount drawn afterwards.
                for (int j = 1; j <= 3; ++j) {
                    const double o = 0.002 * H * j;
                    for (const QPointF &shift : {QPointF(o, 0), QPointF(-o, 0), QPointF(0, o), QPointF(0, -o)})
                        q.drawText(row.translated(shift), kCentre, d.amount);
                }
            });
        drawGfxLayer(p, halo);
        drawTextIn(p, row, kCentre, d.amount, amount, lighter(A, 0.35));
        y += 0.09 * H;
    }
    drawTextIn(p, QRectF(panel.left(), y, h, 0.04 * H), kCentre, d.name, name, Qt::white);
    if (!d.message.isEmpty())
        gfxDrawWrapped(p, QRectF(panel.left() + 0.08 * h, y + 0.045 * H, 0.84 * h, r + 2), d.message, message,
                       QColor(255, 255, 255, 215), Qt::AlignHCenter, true);
    p.restore();
}

using DonationPainter = void (*)(const GfxPaintContext &, const DonationTexts &);
// The position in this table is the design number, so reordering it changes how existing items
// look.
constexpr std::array<DonationPainter, 4> kDonationDesigns = {paintCard, paintBanner, paintBadge, paintNeon};

} // namespace

DonationTexts donationTexts(const GfxPaintContext &c)
{
    DonationTexts d;
    d.label = QCoreApplication::translate("Gfx", "DONATION");
    d.name = c.item->text1.trimmed();
    // Tested after trimming, so a name of blanks counts as missing too.
    if (d.name.isEmpty())
        d.name = QCoreApplication::translate("Gfx", "Someone");
    d.amount = c.item->text2.trimmed();
    d.message = c.item->text3.trimmed();
    if (d.message.size() > kMessageLimit)
        d.message = d.message.left(kMessageKept) + QStringLiteral("...");
    return d;
}

// Fills a plain rectangle, so a caller with rounded corners has to set its clip first, as
// paintCard does.
void paintShineSweep(QPainter &painter, const QRectF &rect, double timeMs, const QColor &color)
{
    const double s = std::fmod(std::max(timeMs - kShineDelayMs, 0.0), kShinePeriodMs) / kShinePeriodMs;
    if (s > kShineShare)
        return;
    // The centre travels from 0.3 widths left of the rectangle to 0.3 widths right of it. The band
    // reaches 0.15 widths to either side, so it starts and ends out of sight; before 700 ms it
    // waits at that hidden start. At 1285 ms s is 0.225 and the band is centred.
    const double cx = rect.left() - 0.3 * rect.width() + 1.6 * rect.width() * (s / kShineShare);
    // Beyond its ends the gradient continues with the transparent end colours, so filling the
    // whole rectangle shows nothing but the band.
    QLinearGradient band(cx - 0.15 * rect.width(), 0, cx + 0.15 * rect.width(), 0);
    band.setColorAt(0, withAlpha(color, 0));
    band.setColorAt(0.5, withAlpha(color, 90));
    band.setColorAt(1, withAlpha(color, 0));
    painter.fillRect(rect, band);
}

void GfxPaintContext::paintDonation() const
{
    const DonationTexts texts = donationTexts(*this);
    // Any number outside the table, such as -1 or 4, falls to the last design.
    const std::size_t which =
        design >= 0 && design < int(kDonationDesigns.size()) ? std::size_t(design) : kDonationDesigns.size() - 1;
    kDonationDesigns[which](*this, texts);
}
