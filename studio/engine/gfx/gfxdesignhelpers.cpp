/*
 * Turns texts, colours and a time on air into the small values and shapes that designs draw with.
 * Timed results are computed afresh from the milliseconds passed in, with no animation state kept
 * between calls, so a frame can be drawn alone or out of order. The frame clock is read in one
 * place, the ticker text without a time argument, and then only if the item brings no text.
 * GfxDesignFrame puts a paint context's values under short names and sends its timing back to that
 * context.
 */
#include "studio/engine/gfx/gfxdesignhelpers.h"
#include "studio/engine/gfx/gfxframetime.h"

#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

QColor mixWithWhite(const QColor &color, double f)
{
    QColor white(255, 255, 255, color.alpha());
    return mixColor(color, white, f);
}

QColor mixWithBlack(const QColor &color, double f)
{
    QColor black(0, 0, 0, color.alpha());
    return mixColor(color, black, f);
}

QColor withAlpha(const QColor &color, int alpha)
{
    QColor c = color;
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

QString gfxInitials(const QString &name)
{
    QString out;
    for (const QString &part : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        out += part.left(1).toUpper();
        // Upper-casing can lengthen a letter ("ß" becomes "SS"), so the length is tested rather
        // than the number of parts.
        if (out.size() >= 2)
            break;
    }
    return out.isEmpty() ? QStringLiteral("•") : out;
}

QString gfxInitial(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("•") : t.left(1).toUpper();
}

GfxScorePair parseGfxScore(const QString &text)
{
    // Neither side may contain a space, so "Team A 2:1" stays whole. The first group is greedy:
    // "1-2-3" splits at the last dash into "1-2" and "3".
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\S+)\\s*[:\\-–]\\s*(\\S+)\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (m.hasMatch())
        return {m.captured(1), m.captured(2), true};
    const QString t = text.trimmed();
    return {t.isEmpty() ? QStringLiteral("0 : 0") : t, QString(), false};
}

QString gfxOnAirClockText(double timeMs)
{
    // Times before zero show as 00:00; 3725000 ms gives 62:05.
    const qint64 s = qint64(std::max(timeMs, 0.0) / 1000);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

void drawTickerGlyph(QPainter &painter, int kind, const QPointF &centre, double size, const QColor &color,
                     int seed)
{
    // The remainder keeps the sign: 8 draws a slash, while -1 stays negative and draws nothing.
    const int k = kind % 6;
    if (k < 0)
        return;
    const double cx = centre.x(), cy = centre.y(), S = size;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    switch (TickerGlyph(k)) {
    case TickerGlyph::Dot:
        painter.drawEllipse(centre, 0.16 * S, 0.16 * S);
        break;
    case TickerGlyph::Diamond: {
        const QPointF pts[] = {{cx, cy - 0.22 * S}, {cx + 0.22 * S, cy}, {cx, cy + 0.22 * S}, {cx - 0.22 * S, cy}};
        painter.drawPolygon(pts, 4);
        break;
    }
    case TickerGlyph::Slash:
        painter.setPen(QPen(color, 0.09 * S, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        painter.drawLine(QPointF(cx + 0.12 * S, cy - 0.26 * S), QPointF(cx - 0.12 * S, cy + 0.26 * S));
        break;
    case TickerGlyph::MarketArrow:
        // The seed fixes the direction, so an arrow doesn't flip from frame to frame; about three
        // in five point up. Both directions replace the caller's colour.
        if (gfxRandom(seed, 77) > 0.4) {
            painter.setBrush(QColor(46, 204, 113));
            const QPointF pts[] = {{cx, cy - 0.2 * S}, {cx + 0.2 * S, cy + 0.15 * S}, {cx - 0.2 * S, cy + 0.15 * S}};
            painter.drawPolygon(pts, 3);
        } else {
            painter.setBrush(QColor(235, 77, 75));
            const QPointF pts[] = {{cx, cy + 0.2 * S}, {cx + 0.2 * S, cy - 0.15 * S}, {cx - 0.2 * S, cy - 0.15 * S}};
            painter.drawPolygon(pts, 3);
        }
        break;
    case TickerGlyph::Square:
        painter.drawRect(QRectF(cx - 0.12 * S, cy - 0.12 * S, 0.24 * S, 0.24 * S));
        break;
    case TickerGlyph::Chevron: {
        painter.setPen(QPen(color, 0.08 * S, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const QPointF pts[] = {{cx - 0.08 * S, cy - 0.18 * S}, {cx + 0.1 * S, cy}, {cx - 0.08 * S, cy + 0.18 * S}};
        painter.drawPolyline(pts, 3);
        break;
    }
    }
    painter.restore();
}

QString tickerClockText(const GfxPaintContext &ctx, const QTime &localTime)
{
    if (!ctx.item->text3.isEmpty())
        return ctx.item->text3;
    return localTime.toString(QStringLiteral("HH:mm"));
}

QString tickerClockText(const GfxPaintContext &ctx)
{
    if (!ctx.item->text3.isEmpty())
        return ctx.item->text3;
    // A picture of the programme shows the frame's time of day.
    return tickerClockText(ctx, gfxFrameNow().time());
}

double gfxCrawlStart(double timeMs, double pictureHeight, double left, double width, double cycle)
{
    double x = left + 0.2 * width - (timeMs / 1000) * 0.115 * pictureHeight;
    // fmod keeps the negative sign, so the wrapped start lies less than one cycle left of the edge
    // and following copies cover it. With left 100, width 1000, height 1000 and cycle 400, at 10 s
    // x is -850, 950 past the edge, and wraps to -50. A cycle of zero would make fmod return NaN.
    if (x < left && cycle > 0)
        x = left + std::fmod(x - left, cycle);
    return x;
}

GfxTickerPage gfxTickerPage(double timeMs, int count)
{
    GfxTickerPage p;
    if (count <= 0)
        return p;
    const double t = std::max(timeMs, 0.0);
    p.page = int(qint64(std::floor(t / 4500)) % count);
    // Adding count first keeps page 0 from yielding -1; its predecessor is the last page.
    p.previous = (count + p.page - 1) % count;
    const double v = std::fmod(t, 4500);
    // The first 4500 ms have no earlier page to turn from, so they start settled. At 10000 ms with
    // three pages, page is 2, previous is 1 and the turn is 1000 ms in, past its 420 ms.
    p.turn = t < 4500 ? 1 : easeInOutCubic(v / 420);
    p.progress = clamp01(v / 4500);
    return p;
}

QString gfxBigNumberText(const QString &text, double timeMs)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\D*)(\\d+(?:[.,]\\d+)?)(.*)$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return text;
    const QString n = m.captured(2);
    const bool comma = n.contains(QLatin1Char(','));
    const QChar sep = comma ? QLatin1Char(',') : QLatin1Char('.');
    const int at = n.indexOf(sep);
    // The digits after the separator set the precision for the whole count, so "12,5" keeps one
    // decimal throughout.
    const int decimals = at < 0 ? 0 : int(n.size() - at - 1);
    QString plain = n;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    const double value = plain.toDouble() * easeOutCubic(clamp01((timeMs - 200) / 1300));
    QString shown = QString::number(value, 'f', decimals);
    if (comma)
        shown.replace(QLatin1Char('.'), QLatin1Char(','));
    return m.captured(1) + shown + m.captured(3);
}

int gfxTypedCount(double timeMs, int length)
{
    // One character per 32 ms after a 600 ms wait: 12 at 1000 ms. The length must not be negative,
    // since clamp needs ordered bounds.
    const double n = std::trunc((timeMs - 600) * 0.03125);
    return int(std::clamp(n, 0.0, double(length)));
}

// Painter and item are dereferenced here, so neither may be null. The context, painter and item
// stay references and must outlive the frame; sizes, time and colours are copies.
GfxDesignFrame::GfxDesignFrame(const GfxPaintContext &ctx)
    : c(ctx)
    , p(*ctx.painter)
    , it(*ctx.item)
    , W(ctx.width)
    , H(ctx.height)
    , B(ctx.bottom)
    , t(ctx.timeMs)
    , x0(0.055 * ctx.width)
    , s(ctx.style)
    , odd(ctx.style % 2 == 1)
    , A(ctx.item->accent)
    , panel(ctx.item->color2)
{
}

double GfxDesignFrame::R(double delayMs, double durationMs) const
{
    return c.reveal(delayMs, durationMs);
}

QColor GfxDesignFrame::ink() const
{
    return gfxTextOn(A);
}
