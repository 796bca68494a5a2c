#pragma once

#include <QColor>
#include <QString>

class QPainter;
struct GfxItem;
class QPointF;
class QTime;
struct GfxPaintContext;

// Shared pieces of the title, ticker, social, scoreboard and text designs.

// What a lower-band design reads of its call: the painter, the item, the
// picture's size, the placement bottom, the time on air, the left margin,
// the style and the two colours.
struct GfxDesignFrame
{
    const GfxPaintContext &c;
    QPainter &p;
    const GfxItem &it;
    double W, H, B, t, x0;
    int s;
    bool odd;
    QColor A, panel;

    explicit GfxDesignFrame(const GfxPaintContext &ctx);
    double R(double delayMs, double durationMs) const;
    QColor ink() const;
};

// The colour mixed toward white carrying its own alpha.
QColor mixWithWhite(const QColor &color, double f);
QColor mixWithBlack(const QColor &color, double f);
// The colour with its alpha replaced.
QColor withAlpha(const QColor &color, int alpha);

// Up to two initials of a name upper-cased; "•" without any.
QString gfxInitials(const QString &name);
// The first character of the trimmed text upper-cased; "•" when blank.
QString gfxInitial(const QString &text);

// A score text split into its two sides.
struct GfxScorePair
{
    QString home;
    QString away;
    bool paired = false;
};
// "2:1", "2 - 1" and "2–1" pair; anything else stands whole, a blank text as "0 : 0".
GfxScorePair parseGfxScore(const QString &text);
// Time on air as "mm:ss", minutes not wrapped at the hour.
QString gfxOnAirClockText(double timeMs);

// Ticker separator glyphs, taken modulo 6.
enum class TickerGlyph { Dot, Diamond, Slash, MarketArrow, Square, Chevron };
void drawTickerGlyph(QPainter &painter, int kind, const QPointF &centre, double size, const QColor &color,
                     int seed);
// The ticker's right-hand text: the item's third text, else the local time "HH:mm".
QString tickerClockText(const GfxPaintContext &ctx, const QTime &localTime);
QString tickerClockText(const GfxPaintContext &ctx);
// Left edge of the first crawl copy drawn: moves left at 0.115 picture heights per
// second from a fifth into the rectangle, wrapped by the cycle length.
double gfxCrawlStart(double timeMs, double pictureHeight, double left, double width, double cycle);
// The page of a flipping ticker: its index, the turn (1 when settled) and the share of its time shown.
struct GfxTickerPage
{
    int page = 0;
    int previous = 0;
    double turn = 1;
    double progress = 0;
};
GfxTickerPage gfxTickerPage(double timeMs, int count);

// The counted-up text of a big number at a time on air.
QString gfxBigNumberText(const QString &text, double timeMs);
// Characters typed by the typewriter card at a time on air.
int gfxTypedCount(double timeMs, int length);
