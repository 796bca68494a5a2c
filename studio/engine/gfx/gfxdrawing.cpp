/*
 * Provides the fonts, text fitting, colours, icons and motion that the designs share. Text usually
 * passes through gfxFont for a face, then a fitting function that shrinks it to its space, then
 * one of the drawing functions. Several of these leave font, pen, clip or transform changed on the
 * painter, so callers save and restore around them where that matters. The GfxPaintContext methods
 * turn time on air and exit progress into motion, and gfxRandom gives repeatable scatter without
 * stored state.
 */
#include "studio/engine/gfx/gfxdrawing.h"

#include "common/fontfallback.h"
#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kMinFontPx = 6;
constexpr double kShrink = 0.93;

QStringList familiesOf(int family)
{
    switch (family) {
    case 1: return {QStringLiteral("Bahnschrift"), QStringLiteral("Arial Narrow"), QStringLiteral("Segoe UI")};
    case 2: return {QStringLiteral("Georgia"), QStringLiteral("Times New Roman")};
    case 3: return {QStringLiteral("Consolas"), QStringLiteral("Menlo"), QStringLiteral("Courier New")};
    // Numbers not listed, 0 among them, return no families, and gfxFont then keeps the
    // application's default font.
    case 4: return {QStringLiteral("Arial Black"), QStringLiteral("Segoe UI Black"), QStringLiteral("Arial")};
    default: return {};
    }
}

int roundedPx(double px)
{
    // Rounding an infinite or NaN size to an integer has no defined result, so such sizes become
    // the minimum.
    return std::isfinite(px) ? int(std::lround(px)) : int(kMinFontPx);
}

} // namespace

QFont gfxFont(double pixelSize, int family, bool bold)
{
    QFont font;
    QStringList families = familiesOf(family);
    if (!families.isEmpty()) {
        // Missing families fall to the always-installed family of their slot.
        const QString slot = fontSlotFamily(fontSlotOf(families.first()));
        families << slot << QStringLiteral("DejaVu Sans");
        // The slot's family may already be in the list.
        families.removeDuplicates();
        font.setFamilies(families);
        if (fontSlotOf(families.first()) == FontSlot::Condensed)
            font.setStretch(QFont::Condensed);
    }
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Qt refuses pixel sizes of zero or less; the floor of 6 also covers tiny pictures.
    font.setPixelSize(std::max(int(kMinFontPx), roundedPx(pixelSize)));
    return font;
}

QFont fitFontToWidth(const QFont &font, const QString &text, double maxWidth)
{
    // An infinite height passes every height test, which leaves the width as the sole limit.
    return fitFontToBox(font, text, QSizeF(maxWidth, std::numeric_limits<double>::infinity()));
}

QFont fitFontToBox(const QFont &font, const QString &text, const QSizeF &box)
{
    QFont f = font;
    // A font sized in points reports a pixel size of -1 and is returned unchanged.
    if (f.pixelSize() <= 0)
        return f;
    const auto fits = [&](const QFont &candidate) {
        const QFontMetricsF metrics(candidate);
        return metrics.horizontalAdvance(text) <= box.width() && metrics.height() <= box.height();
    };
    // The running size stays fractional. Shrinking the rounded size would stall, since 7 * 0.93 =
    // 6.51 rounds back to 7; here it goes on to 6.05 and 5.63 and the loop ends. At the minimum
    // the text may still be too large for the box.
    double s = f.pixelSize();
    while (s > kMinFontPx && !fits(f)) {
        s *= kShrink;
        f.setPixelSize(std::max(1, roundedPx(s)));
    }
    return f;
}

QFont fitWrappedFontToBox(const QFont &font, const QString &text, const QRectF &box, int flags)
{
    constexpr double kMinWrappedPx = 7;
    QFont f = font;
    if (f.pixelSize() <= 0 || text.isEmpty())
        return f;
    double z = f.pixelSize();
    while (z > kMinWrappedPx) {
        const QRectF used = QFontMetricsF(f).boundingRect(box, flags | Qt::TextWordWrap, text);
        // Width is checked as well because wrapping can't break a single long word. If nothing
        // fits, the loop ends at 7 px.
        if (used.height() <= box.height() && used.width() <= box.width())
            break;
        z *= kShrink;
        f.setPixelSize(std::max(1, roundedPx(z)));
    }
    return f;
}

QString withWidestDigits(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (metrics.horizontalAdvance(QLatin1Char(d)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    QString longest = text;
    for (QChar &c : longest)
        if (c.isDigit())
            c = widest;
    return longest;
}

double wrappedTextHeight(const QFont &font, const QString &text, double width)
{
    if (text.isEmpty())
        return 0;
    // The huge height leaves the width as the constraint that causes wrapping.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1000000), Qt::TextWordWrap, text).height();
}

// Leaves its font and pen set on the painter, so shapes drawn afterwards need their own pen.
void drawTextIn(QPainter &painter, const QRectF &rect, int flags, const QString &text, const QFont &font,
                const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, flags, text);
}

void drawShadowedText(QPainter &painter, const QRectF &rect, int flags, const QString &text, const QFont &font,
                      const QColor &color, double offset)
{
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 130));
    painter.drawText(rect.translated(offset, offset), flags, text);
    painter.setPen(color);
    painter.drawText(rect, flags, text);
}

QStringList splitGfxList(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[|\u2022]"));
    QStringList parts;
    for (const QString &part : text.split(separators)) {
        // Empty entries vanish: "a | | b" gives two parts.
        const QString t = part.trimmed();
        if (!t.isEmpty())
            parts << t;
    }
    return parts;
}

// Moves the top edge right by shift and leaves the bottom in place, so the shape reaches shift
// beyond the rectangle's right side.
QPolygonF slantedRect(const QRectF &rect, double shift)
{
    return QPolygonF({QPointF(rect.left() + shift, rect.top()), QPointF(rect.right() + shift, rect.top()),
                      QPointF(rect.right(), rect.bottom()), QPointF(rect.left(), rect.bottom())});
}

QColor mixColor(const QColor &from, const QColor &to, double t)
{
    // Shares outside 0 to 1 stop at the end colours. Alpha is mixed like the other channels, so
    // callers that want it unchanged give both colours the same one.
    t = clamp01(t);
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

QColor gfxTextOn(const QColor &fill)
{
    // Lightness is the mean of the strongest and weakest channel, not perceived brightness: pure
    // yellow comes out near 127 and gets white text.
    return fill.lightness() <= 150 ? QColor(Qt::white) : QColor(16, 18, 24);
}

void drawGfxIcon(QPainter &painter, int index, const QRectF &rect, const QColor &color)
{
    // Indexes repeat every seven, so 9 draws icon 2; a negative remainder draws nothing.
    const int which = index % 7;
    if (which < 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Icons are built in a centred square of the shorter side, so a wide rectangle doesn't stretch
    // them.
    const double s = std::min(rect.width(), rect.height());
    const double cx = rect.center().x();
    const double cy = rect.center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    switch (which) {
    case 0:
        painter.drawPolygon(QPolygonF({QPointF(cx - 0.24 * s, cy - 0.3 * s), QPointF(cx + 0.32 * s, cy),
                                       QPointF(cx - 0.24 * s, cy + 0.3 * s)}));
        break;
    case 1: {
        QPainterPath path(QPointF(cx, cy + 0.36 * s));
        path.cubicTo(cx - 0.55 * s, cy - 0.02 * s, cx - 0.3 * s, cy - 0.48 * s, cx, cy - 0.16 * s);
        path.cubicTo(cx + 0.3 * s, cy - 0.48 * s, cx + 0.55 * s, cy - 0.02 * s, cx, cy + 0.36 * s);
        painter.drawPath(path);
        break;
    }
    case 2: {
        QPainterPath path(QPointF(cx - 0.32 * s, cy + 0.2 * s));
        path.cubicTo(cx - 0.2 * s, cy + 0.05 * s, cx - 0.28 * s, cy - 0.36 * s, cx, cy - 0.36 * s);
        path.cubicTo(cx + 0.28 * s, cy - 0.36 * s, cx + 0.2 * s, cy + 0.05 * s, cx + 0.32 * s, cy + 0.2 * s);
        path.closeSubpath();
        painter.drawPath(path);
        painter.drawEllipse(QPointF(cx, cy + 0.29 * s), 0.08 * s, 0.08 * s);
        break;
    }
    case 3: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(cx - 0.36 * s, cy - 0.3 * s, 0.72 * s, 0.48 * s), 0.12 * s, 0.12 * s);
        QPainterPath tail;
        tail.addPolygon(QPolygonF({QPointF(cx - 0.16 * s, cy + 0.14 * s), QPointF(cx - 0.2 * s, cy + 0.36 * s),
                                   QPointF(cx + 0.04 * s, cy + 0.16 * s)}));
        tail.closeSubpath();
        // Merging bubble and tail into one outline keeps a translucent colour from doubling where
        // they overlap.
        painter.drawPath(bubble.united(tail));
        break;
    }
    case 4:
        painter.setPen(QPen(color, 0.08 * s));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(cx - 0.34 * s, cy - 0.24 * s, 0.68 * s, 0.5 * s), 0.12 * s, 0.12 * s);
        painter.drawEllipse(QPointF(cx, cy + 0.01 * s), 0.12 * s, 0.12 * s);
        break;
    case 5:
        painter.setPen(color);
        painter.setFont(gfxFont(0.78 * s, 0, true));
        painter.drawText(QRectF(cx - s / 2, cy - s / 2, s, s), Qt::AlignCenter, QStringLiteral("@"));
        break;
    case 6:
        painter.setPen(QPen(color, 0.07 * s));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(cx, cy), 0.34 * s, 0.34 * s);
        painter.drawEllipse(QPointF(cx, cy), 0.14 * s, 0.34 * s);
        painter.drawLine(QPointF(cx - 0.34 * s, cy), QPointF(cx + 0.34 * s, cy));
        break;
    }
    painter.restore();
}

double GfxPaintContext::reveal(double delayMs, double durationMs) const
{
    const double e = clamp01(exitProgress);
    // Entrance and exit multiply, so an item leaving before it has fully arrived starts from where
    // it is. The cube makes the exit begin slowly: halfway through, 0.875 remains. The duration
    // must not be zero.
    return easeOutCubic((timeMs - delayMs) / durationMs) * (1 - e * e * e);
}

// Changes the painter's transform, clip or opacity without saving, so the caller has to wrap it
// and draw the item afterwards. Progress 1 puts the item in its final place.
void GfxPaintContext::enterMotion(const QRectF &rect, double progress, int motion, bool fromAbove) const
{
    const int which = motion % 5;
    if (which < 0)
        return;
    const double q = 1 - progress;
    const double W = width;
    const double H = height;
    switch (which) {
    // At progress 0 the right edge sits 0.02 W outside the left border: with W = 1000 and a right
    // edge at 600 the shift is 620.
    case 0: painter->translate(-(rect.right() + 0.02 * W) * q, 0); break;
    case 1:
        // Uncovers from left to right. The margin of 0.06 H spares what is drawn slightly outside
        // the rectangle.
        painter->setClipRect(QRectF(rect.left() - 0.06 * H, rect.top() - 0.06 * H,
                                    (rect.width() + 0.12 * H) * progress, rect.height() + 0.12 * H),
                             Qt::IntersectClip);
        break;
    case 2:
        painter->translate(0, (fromAbove ? -1 : 1) * q * (0.02 * H + 0.9 * rect.height()));
        painter->setOpacity(painter->opacity() * progress);
        break;
    case 3: {
        const double s = 0.75 + 0.25 * progress;
        painter->translate(rect.center());
        painter->scale(s, s);
        painter->translate(-rect.center());
        painter->setOpacity(painter->opacity() * progress);
        break;
    }
    case 4: painter->translate((W - rect.left() + 0.02 * W) * q, 0); break;
    }
}

void GfxPaintContext::drawTag(double x, double y, const QString &text, double progress) const
{
    if (text.isEmpty() || progress <= 0)
        return;
    const double d = 0.032 * height;
    const QString upper = text.toUpper();
    const QFont font = fitFontToWidth(gfxFont(0.58 * d, 1, true), upper, 0.3 * width);
    const double f = QFontMetricsF(font).horizontalAdvance(upper) + 0.8 * d;
    // The tag sits just above y and widens with progress. Its text is centred in the full width f,
    // so the clip uncovers it without moving it.
    const QRectF box(x, y - d - 0.004 * height, f * progress, d);
    painter->save();
    painter->fillRect(box, item->accent);
    painter->setClipRect(box, Qt::IntersectClip);
    drawTextIn(*painter, QRectF(x, box.top(), f, d), Qt::AlignCenter, upper, font, gfxTextOn(item->accent));
    painter->restore();
}

double gfxRandom(std::int32_t index, std::int32_t channel)
{
    // Unsigned arithmetic makes the overflow wrap in a defined way. The added 1 keeps index 0 on
    // channel 0 from staying zero through every step below.
    std::uint32_t x = std::uint32_t(index) * 747796405u + std::uint32_t(channel) * 2891336453u + 1u;
    x ^= x >> 16;
    x *= 2146121005u;
    x ^= x >> 15;
    x *= 2221713035u;
    x ^= x >> 16;
    // The low 24 bits divided by 2^24 give a value from 0 up to, but not including, 1.
    return double(x & 0xFFFFFFu) / 16777216.0;
}

const std::array<QColor, 6> &confettiPalette()
{
    static const std::array<QColor, 6> palette = {QColor(229, 57, 53),  QColor(30, 136, 229), QColor(67, 160, 71),
                                                  QColor(171, 71, 188), QColor(255, 255, 255), QColor(0, 188, 212)};
    return palette;
}

QFont painterFont(const QPainter &painter, double pixelSize, bool bold)
{
    QFont font = painter.font();
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setPixelSize(std::max(int(kMinFontPx), roundedPx(pixelSize)));
    return font;
}

// Draws with the font already set on the painter, unlike drawShadowedText, so the font has to be
// set before the call.
void drawTextWithShadow(QPainter &painter, const QRectF &rect, int flags, const QString &text, const QColor &color,
                        double offset)
{
    painter.setPen(QColor(0, 0, 0, 120));
    painter.drawText(rect.translated(offset, offset), flags, text);
    painter.setPen(color);
    painter.drawText(rect, flags, text);
}

void drawOutlinedText(QPainter &painter, const QFont &font, const QString &text, const QPointF &centre,
                      const QBrush &fill, const QColor &outline, double outlineWidth)
{
    const QFontMetricsF metrics(font);
    QPainterPath path;
    // addText expects the baseline, not the middle. With an ascent of 40 and a descent of 10 the
    // baseline goes 15 below the centre, and the line spans 25 to either side.
    path.addText(QPointF(centre.x() - metrics.horizontalAdvance(text) / 2,
                         centre.y() + (metrics.ascent() - metrics.descent()) / 2),
                 font, text);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 110));
    // The shadow comes first, filled without an outline, so the text painted next covers all but
    // its offset edge.
    painter.drawPath(path.translated(0.8 * outlineWidth, 1.2 * outlineWidth));
    painter.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(fill);
    painter.drawPath(path);
    painter.restore();
}
