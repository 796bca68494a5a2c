/*
 * Draws the animated parts that story cards are built from: the ground with its window, progress
 * bars, badge, tag, accent bar, dots and rising text. The functions keep no state between calls;
 * each works out its picture from the time or progress passed in, so frames can be drawn in any
 * order. They work in the units of a 1080 by 1920 card and expect the caller to have set the
 * transform. Each saves and restores the painter around its drawing. The ground has to be painted
 * first, since it covers all but its window.
 */
#include "editor/graphics/motion/newspieces.h"

#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace editor {

namespace {

constexpr double kCardWidth = 1080;
constexpr double kCardHeight = 1920;
// 1080 = 40 + 3 bars + 2 gaps of 12 + 40.
constexpr double kBarWidth = (1080.0 - 80 - 24) / 3;
// Puts the bars at 40, 377.33 and 714.67, the last one ending at 1040.
constexpr double kBarPitch = kBarWidth + 12;

double e(double p)
{
    return easeOutCubic(p);
}

// Text as a path, left-aligned at x and centred on y: glyph-cache drawing
// differs between threads, paths do not.
void leftText(QPainter &painter, const QString &text, const QFont &font, double x, double y, const QColor &colour)
{
    if (text.isEmpty())
        return;
    const QFontMetricsF m(font);
    QPainterPath path;
    // addText wants a baseline, so y is shifted by half the difference of ascent and descent. With
    // 28 and 8 the baseline is 10 below y and the band reaches 18 to each side. Pen and brush stay
    // changed, which is why callers save first.
    path.addText(x, y + (m.ascent() - m.descent()) / 2, font, text);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(path);
}

} // namespace

// Grows downwards from a fixed top; progress scales only the height.
void drawAccentBar(QPainter &painter, QPointF topLeft, double fullHeight, const QColor &colour, double progress)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(topLeft, QSizeF(9, fullHeight * e(progress))), 4, 4);
    painter.restore();
}

// Paints the ground with a hole cut out, so the window shows whatever the painter already held
// there. The window opens up and down from its middle line as progress runs from 0 to 1.
void drawStoryFrame(QPainter &painter, const CardStyle &style, const QColor &tint, const QRectF &window,
                    double windowRadius, double progress, double cardRadius)
{
    painter.save();
    QRectF open = window;
    open.setHeight(window.height() * e(progress));
    // Changing the height keeps the top edge in place, so the rectangle has to be centred again.
    open.moveCenter(window.center());
    // An opening of one unit or less is treated as closed: no hole, shadow or outline.
    const bool hasWindow = open.height() > 1;
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, kCardWidth, kCardHeight), cardRadius, cardRadius);
    QPainterPath hole;
    if (hasWindow)
        hole.addRoundedRect(open, windowRadius, windowRadius);
    QLinearGradient ground(QPointF(0, 0), QPointF(0, kCardHeight));
    ground.setColorAt(0, style.first);
    ground.setColorAt(0.45, style.first);
    if (style.light) {
        ground.setColorAt(1, style.second);
    } else {
        // Works out to 0.55 s + 0.189 t, a dark ground with a hint of the tint. A channel of 0.2
        // with a tint of 0.9 gives about 0.28. Light styles skip this and keep their plain paper
        // colour.
        const auto mix = [](double s, double t) { return float(clamp01(s + (0.42 * t - s) * 0.45)); };
        ground.setColorAt(1,
                          QColor::fromRgbF(mix(style.second.redF(), tint.redF()),
                                           mix(style.second.greenF(), tint.greenF()),
                                           mix(style.second.blueF(), tint.blueF())));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawPath(card.subtracted(hole));
    if (hasWindow) {
        painter.setBrush(QColor::fromRgbF(0, 0, 0, style.light ? 0.03f : 0.06f));
        // Six faint layers, each 3 units larger than the last and all moved down by 6, add up to a
        // soft shadow that is heavier below. Where all overlap on a dark style, the opacity
        // reaches about 0.31. Cutting out the hole keeps the window itself unshaded.
        for (int k = 1; k <= 6; ++k) {
            QPainterPath ring;
            ring.addRoundedRect(open.adjusted(-3 * k, -3 * k + 6, 3 * k, 3 * k + 6), 3 * k + windowRadius,
                                3 * k + windowRadius);
            painter.drawPath(ring.subtracted(hole));
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(style.light ? QColor::fromRgbF(0, 0, 0, 0.12f) : QColor::fromRgbF(1, 1, 1, 0.22f)),
                            3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRoundedRect(open, windowRadius, windowRadius);
    }
    painter.restore();
}

void drawBlinkDots(QPainter &painter, QPointF origin, const QColor &colour, double time, double opacity)
{
    if (!(opacity > 0))
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        // The 10 keeps the dividend positive for times from zero on, as fmod keeps its sign. A dot
        // flashes about every 0.68 s, fades to 0.35 and rests there; each dot trails the previous
        // one by 0.25 of phase. At time 0 the fifth dot gives 9 mod 1.5 = 0 and is at full
        // strength.
        const double d = std::fmod(2.2 * time - 0.25 * i + 10, 1.5);
        const double k = clamp01(1 - d) * 0.65 + 0.35;
        painter.setBrush(fadeColour(colour, clamp01(k * opacity)));
        // Remainder and integer division lay the six dots out as two columns by three rows.
        painter.drawEllipse(QPointF(origin.x() + 26 * (i % 2), origin.y() + 26 * (i / 2)), 6, 6);
    }
    painter.restore();
}

// Returns the height of the whole wrapped block, whatever the time, so callers can place things
// below it without them moving as lines appear.
double drawRisingLines(QPainter &painter, const QString &text, const QFont &font, QPointF origin, double width,
                       const QColor &colour, double time, double start)
{
    const QStringList lines = wrapWords(text, font, width);
    const QFontMetricsF m(font);
    const double h = 1.04 * m.height();
    painter.save();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Lines start 0.12 s apart and take 0.45 s each. With a start of 0.8 the third line moves
        // from 1.04 to 1.49 s.
        const double a = e((time - start - 0.12 * double(i)) / 0.45);
        if (a <= 0)
            continue;
        painter.save();
        // The clip is one line's slot, and the text starts 0.9 of a line too low, so it rises into
        // view from the slot's lower edge. The 4 units on each side leave room for glyphs that
        // overhang.
        painter.setClipRect(QRectF(origin.x() - 4, origin.y() + double(i) * h, width + 8, h));
        QPainterPath path;
        path.addText(origin.x(), origin.y() + double(i) * h + m.ascent() + (1 - a) * 0.9 * h, font, lines.at(i));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fadeColour(colour, a));
        painter.drawPath(path);
        painter.restore();
    }
    painter.restore();
    return double(lines.size()) * h;
}

void drawLiveBadge(QPainter &painter, QPointF origin, double size, const QColor &colour, double time, double opacity)
{
    if (!(opacity > 0))
        return;
    const double s = size;
    const QFont font = MotionGraphics::captionFont(s, 900, false);
    const QString live = QStringLiteral("LIVE");
    const double w = textWidth(live, font);
    // All measures follow the size. At 30 the badge is 57 high, its dot sits 25.5 in, the word
    // starts at 43.5, and 34.5 is left after it.
    const QRectF badge(origin, QSizeF(2.6 * s + w, 1.9 * s));
    painter.save();
    painter.setOpacity(painter.opacity() * clamp01(opacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(badge, 0.45 * s, 0.45 * s);
    // The dot pulses between 0.55 and 1 in alpha, about once every 1.05 s.
    painter.setBrush(fadeColour(Qt::white, clamp01((std::sin(6 * time) * 0.5 + 0.5) * 0.45 + 0.55)));
    painter.drawEllipse(QPointF(badge.left() + 0.85 * s, badge.center().y()), 0.3 * s, 0.3 * s);
    leftText(painter, live, font, badge.left() + 1.45 * s, badge.center().y(), Qt::white);
    painter.restore();
}

void drawStoryProgress(QPainter &painter, double time, double length, const QColor &fill, const QColor &track)
{
    // The bars are full half a second before the end, and the floor of 0.1 avoids dividing by zero
    // or less on very short clips. For a length of 6, time 2.75 gives 0.5: the first bar full, the
    // second half full, the third empty.
    const double p = clamp01(time / std::max(length - 0.5, 0.1));
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const QPointF at(40 + kBarPitch * i, 26);
        painter.setBrush(track);
        painter.drawRoundedRect(QRectF(at, QSizeF(kBarWidth, 6)), 3, 3);
        const double part = clamp01(3 * p - i);
        if (part > 0) {
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(at, QSizeF(part * kBarWidth, 6)), 3, 3);
        }
    }
    painter.restore();
}

void drawPillTag(QPainter &painter, const QString &text, QPointF origin, double size, const QColor &pill,
                 const QColor &textColour, double progress)
{
    if (!(progress > 0) || text.isEmpty())
        return;
    const double s = size;
    const QFont font = MotionGraphics::captionFont(s, 700, false);
    const double w = textWidth(text, font);
    const double h = 1.9 * s;
    // Only the width is animated. At size 30 with text 200 wide the full pill is 248 by 57.
    const QRectF box(origin, QSizeF((1.6 * s + w) * e(progress), h));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(pill);
    painter.drawRoundedRect(box, h / 2, h / 2);
    // The text stands at its final place from the start, and this clip uncovers it from left to
    // right as the pill widens.
    painter.setClipRect(box);
    leftText(painter, text, font, origin.x() + 0.8 * s, origin.y() + h / 2, textColour);
    painter.restore();
}

} // namespace editor
