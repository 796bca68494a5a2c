/*
 * Paints the Next video graphic: a coloured frame that closes in around the programme, with a
 * heading, a video title and a button. The design number picks a row of the layout table, and the
 * style number picks a function that makes the colours. paintNextVideo takes the hole in the frame
 * from gfxNextVideoWindow, then draws frame, heading, video title and button in that order. The
 * three texts start one after another, at 250, 420 and 560 ms, while the frame fades in from the
 * start.
 */
#include "studio/engine/gfx/gfxrenderer.h"

#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxdrawing.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Colours of the frame around the programme's window, by style.
struct NextVideoLook
{
    QBrush fill;
    QColor textColor;
    QColor markColor;
    bool framed = false;
};

enum class TitleSlide { FromRight, FromLeft, FromAbove };

// Where a layout puts its texts (fractions of the picture); the window is the squeeze hook's.
enum class VideoTitlePlace { UnderTitle, UnderWindow, Fixed };

struct NextVideoLayout
{
    QRectF title;
    Qt::Alignment align;
    TitleSlide slide;
    bool playMark;
    bool knockOut;
    bool underline;
    VideoTitlePlace videoTitle;
    QRectF videoTitleRect; // Fixed only
    double buttonX;        // the button's left is buttonX * W - buttonShift * its width
    // A shift of 0 pins the button's left edge, 0.5 its centre and 1 its right edge, so a longer
    // text grows away from that point. In the first row 0.75 with 0.5 keeps the button centred
    // under a title that spans 0.56 to 0.94.
    double buttonShift;
    double buttonY; // fraction of H, or below the window when the video title is under it
};

// Indexed by design, so the rows must keep the order of the cases in gfxNextVideoWindow. The first
// window ends at 0.068 + 0.447 = 0.515 of the width, and the first title starts to its right at
// 0.56.
const std::array<NextVideoLayout, 4> kLayouts = {{
    {QRectF(0.56, 0.42, 0.38, 0.13), Qt::AlignHCenter, TitleSlide::FromRight, false, true, true,
     VideoTitlePlace::UnderTitle, QRectF(), 0.75, 0.5, 0.66},
    {QRectF(0.06, 0.42, 0.39, 0.13), Qt::AlignLeft, TitleSlide::FromLeft, true, false, false,
     VideoTitlePlace::UnderTitle, QRectF(), 0.06, 0, 0.66},
    {QRectF(0.1, 0.06, 0.8, 0.12), Qt::AlignHCenter, TitleSlide::FromAbove, false, false, true,
     VideoTitlePlace::UnderWindow, QRectF(), 0.85, 1, 0},
    {QRectF(0.05, 0.8, 0.6, 0.14), Qt::AlignLeft, TitleSlide::FromLeft, false, false, false, VideoTitlePlace::Fixed,
     QRectF(0.05, 0.92, 0.6, 0.06), 0.95, 1, 0.835},
}};
// Must stay the index of accentLook in kLooks, because the button picks its fill by it.
constexpr int kAccentStyle = 2;

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

QColor towardWhite(const QColor &c, double t)
{
    return mixColor(c, QColor(255, 255, 255, c.alpha()), t);
}

NextVideoLook whiteLook(const GfxPaintContext &c)
{
    return {QBrush(Qt::white), QColor(10, 10, 10), c.item->accent, false};
}

NextVideoLook blackLook(const GfxPaintContext &c)
{
    return {QBrush(QColor(8, 8, 10)), Qt::white, c.item->accent, false};
}

// The frame itself has the accent colour here, so marks take the text's ink; an accent mark would
// vanish on it.
NextVideoLook accentLook(const GfxPaintContext &c)
{
    const QColor ink = gfxTextOn(c.item->accent);
    return {QBrush(c.item->accent), ink, ink, true};
}

NextVideoLook darkLook(const GfxPaintContext &c)
{
    return {QBrush(c.item->color2), Qt::white, c.item->accent, true};
}

NextVideoLook gradientLook(const GfxPaintContext &c)
{
    const QColor &accent = c.item->accent;
    // The gradient runs over the whole picture in painter coordinates, so a later fill with the
    // same brush matches the frame at the same spot.
    QLinearGradient g(0, 0, c.width, c.height);
    g.setColorAt(0, mixColor(accent, QColor(0, 0, 0, accent.alpha()), 0.15));
    g.setColorAt(1, c.item->color2);
    return {QBrush(g), Qt::white, towardWhite(accent, 0.3), true};
}

using LookOf = NextVideoLook (*)(const GfxPaintContext &);
constexpr std::array<LookOf, 5> kLooks = {whiteLook, blackLook, accentLook, darkLook, gradientLook};

NextVideoLook nextVideoLook(const GfxPaintContext &c)
{
    return kLooks[std::size_t(std::clamp(c.style, 0, int(kLooks.size()) - 1))](c);
}

QRectF scaled(const QRectF &f, double W, double H)
{
    return QRectF(f.x() * W, f.y() * H, f.width() * W, f.height() * H);
}

} // namespace

void GfxPaintContext::paintNextVideo() const
{
    QPainter &p = *painter;
    const double W = width;
    const double H = height;
    const NextVideoLook look = nextVideoLook(*this);
    const int which = std::clamp(design, 0, int(kLayouts.size()) - 1);
    const NextVideoLayout &layout = kLayouts[std::size_t(which)];
    const double presence = easeOutCubic(timeMs / 650);
    const double g = easeInOutCubic(exitProgress);
    const double exitMs = 500 * exitProgress;
    // The context holds only the exit's progress, so it is turned back into milliseconds of a 500
    // ms exit, and -1 says that none runs. At progress 0.5 the window gets 250 ms.
    const QRectF window = gfxNextVideoWindow(*item, W, H, timeMs, exitProgress > 0 ? exitMs : -1);
    const double radius = 0.012 * H;

    QPainterPath frame;
    // With the odd-even rule the inner rectangle becomes a hole, so the programme's window is left
    // unpainted.
    frame.setFillRule(Qt::OddEvenFill);
    frame.addRect(QRectF(0, 0, W, H));
    frame.addRoundedRect(window, radius, radius);
    p.save();
    p.setOpacity(p.opacity() * (1 - g) * presence);
    p.fillPath(frame, look.fill);
    if (look.framed) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(look.markColor, 0.005 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // Pushes the outline outwards so that it does not cover the programme: at H = 1080 the pen
        // is 5.4 wide and its middle lies 4.32 outside the window, which leaves a gap of 1.62.
        const double d = 0.004 * H;
        p.drawRoundedRect(window.adjusted(-d, -d, d, d), radius, radius);
    }
    p.restore();

    // Only the heading has a stand-by text; an empty video title or button text leaves that part
    // out.
    const QString title = item->text1.isEmpty() ? QCoreApplication::translate("Gfx", "NEXT VIDEO") : item->text1;
    const QRectF titleRest = scaled(layout.title, W, H);
    const int flags = int(layout.align) | Qt::AlignVCenter | Qt::TextSingleLine;

    {
        const double m = reveal(250, 500);
        p.save();
        p.setOpacity(p.opacity() * m);
        const double s = (1 - m) * 0.04 * H;
        // The slide moves this rectangle and not the painter, so look.fill keeps its place and the
        // knock-out strip still matches a gradient frame behind it.
        QRectF rect = titleRest;
        switch (layout.slide) {
        case TitleSlide::FromRight:
            rect.translate(s, 0);
            break;
        case TitleSlide::FromLeft:
            rect.translate(-s, 0);
            break;
        case TitleSlide::FromAbove:
            rect.translate(0, -s);
            break;
        }
        const QFont first = fitFontToWidth(gfxFont(0.075 * H, 4, true), title, rect.width());
        QFont font = first;
        if (layout.playMark) {
            // The text starts 1.25 * 0.8 = 1 font size to the right of the mark's left edge. At a
            // font size of 81 the mark is 55.08 wide and the text begins at 81. The room is then
            // narrower, so the font has to be fitted again.
            const double k = 0.8 * font.pixelSize();
            const double cy = rect.center().y();
            p.setPen(Qt::NoPen);
            p.setBrush(look.markColor);
            p.drawPolygon(QPolygonF({QPointF(rect.left(), cy - k / 2), QPointF(rect.left() + 0.85 * k, cy),
                                     QPointF(rect.left(), cy + k / 2)}));
            rect.setLeft(rect.left() + 1.25 * k);
            font = fitFontToWidth(font, title, rect.width());
        }
        drawTextIn(p, rect, flags, title, font, look.textColor);
        const QFontMetricsF metrics(font);
        if (layout.knockOut) {
            const double tw = std::min(rect.width(), metrics.horizontalAdvance(title));
            const double cap = metrics.capHeight();
            // The text is centred vertically, so its baseline lies half of ascent minus descent
            // below the middle. The strip starts 0.42 of the capital height above that baseline
            // and cuts through the letters in the frame's own fill.
            const double top = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2 - 0.42 * cap;
            p.fillRect(QRectF(rect.center().x() - tw / 2, top, tw, std::max(0.07 * cap, 1.0)), look.fill);
        }
        if (layout.underline) {
            // The bar grows with the reveal to 0.3 of the title's width. It is centred on the
            // rectangle, which suits only the centred layouts, and just those set underline.
            const double uw = 0.3 * std::min(rect.width(), QFontMetricsF(first).horizontalAdvance(title)) * m;
            p.fillRect(QRectF(rect.center().x() - uw / 2, rect.bottom() - 0.005 * H, uw, 0.006 * H), look.markColor);
        }
        p.restore();
    }

    if (!item->text2.isEmpty()) {
        p.save();
        p.setOpacity(p.opacity() * reveal(420, 500));
        QRectF rect(titleRest.left(), titleRest.bottom() + 0.01 * H, titleRest.width(), 0.08 * H);
        // This place follows the moving window: the text starts below the picture and rises as the
        // window shrinks. With the third design at rest the window ends at 0.8 H and the text
        // starts at 0.83 H.
        if (layout.videoTitle == VideoTitlePlace::UnderWindow)
            rect = QRectF(0.1 * W, window.bottom() + 0.03 * H, 0.8 * W, 0.09 * H);
        else if (layout.videoTitle == VideoTitlePlace::Fixed)
            rect = scaled(layout.videoTitleRect, W, H);
        drawTextIn(p, rect, int(layout.align) | Qt::AlignTop | Qt::TextSingleLine, item->text2,
                   fitFontToWidth(gfxFont(0.036 * H, 0, false), item->text2, rect.width()),
                   withAlpha(look.textColor, 220));
        p.restore();
    }

    if (!item->text3.isEmpty()) {
        const double b = reveal(560, 500);
        p.save();
        p.setOpacity(p.opacity() * b);
        const QFont font = gfxFont(0.034 * H, 0, true);
        const double L = QFontMetricsF(font).horizontalAdvance(item->text3) + 0.07 * H;
        const double bh = 0.07 * H;
        const double top =
            layout.videoTitle == VideoTitlePlace::UnderWindow ? window.bottom() + 0.05 * H : layout.buttonY * H;
        QRectF rect(layout.buttonX * W - layout.buttonShift * L, top, L, bh);
        rect.translate(0, (1 - b) * 0.02 * H);
        // An accent button would not show on the accent frame, so that style uses the text's
        // colour, and the label's colour is then chosen to suit the fill.
        const QColor fill = style == kAccentStyle ? look.textColor : item->accent;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect, 0.07 * H * 0.18, 0.07 * H * 0.18);
        drawTextIn(p, rect, Qt::AlignCenter | Qt::TextSingleLine, item->text3, font, gfxTextOn(fill));
        p.restore();
    }
}
