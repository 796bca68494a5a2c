// Sport score designs: the layout table by family and style, the shared
// text forms, the running clock, team logos and the score painters.
#include "studio/engine/gfx/gfxsport.h"
#include "studio/engine/gfx/gfxframetime.h"

#include "common/picturestore.h"
#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxdrawing.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

// A logo's longest side in the store. The pixel budget below is derived from it, so the two limits
// stay in step.
constexpr int kLogoSide = 256;
constexpr qint64 kMaxLogoBytes = 16ll * 1024 * 1024;
constexpr int kMaxLogos = 48;
constexpr int kLeftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kRightMiddle = Qt::AlignRight | Qt::AlignVCenter;

double advanceOf(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// One layout of the family-by-style table; the clock is read once per frame.
using SportLayout = void (*)(const GfxPaintContext &, qint64 nowEpochMs);

// The thin wrappers from here to plainComparison give the layouts one common signature, so that a
// table of plain function pointers can hold them. Layouts without a running clock drop the time,
// and the table and comparison wrappers fix the flags of a shared painter.
void scoreAndTime(const GfxPaintContext &c, qint64 now)
{
    paintSportScoreAndTime(c, now);
}
void scoreRows(const GfxPaintContext &c, qint64 now)
{
    paintSportScoreRows(c, now);
}
void finalScore(const GfxPaintContext &c, qint64)
{
    paintSportFinalScore(c);
}
void playerCard(const GfxPaintContext &c, qint64)
{
    paintSportPlayerCard(c);
}
void winner(const GfxPaintContext &c, qint64)
{
    paintSportWinner(c);
}
void results(const GfxPaintContext &c, qint64)
{
    paintSportResults(c);
}
void rankTable(const GfxPaintContext &c, qint64)
{
    paintSportTable(c, true, false);
}
void plainTable(const GfxPaintContext &c, qint64)
{
    paintSportTable(c, false, false);
}
void medalTable(const GfxPaintContext &c, qint64)
{
    paintSportTable(c, true, true);
}
void barComparison(const GfxPaintContext &c, qint64)
{
    paintSportComparison(c, true);
}
void plainComparison(const GfxPaintContext &c, qint64)
{
    paintSportComparison(c, false);
}

using SportRow = std::array<SportLayout, 5>;
// The position in a row is the style, 0 to 4. This row and the next differ only in style 0: one
// bar with both teams side by side, or two stacked rows.
constexpr SportRow kTeamSport = {scoreAndTime, finalScore, playerCard, rankTable, barComparison};
constexpr SportRow kRowSport = {scoreRows, finalScore, playerCard, rankTable, barComparison};
constexpr SportRow kRacketSport = {scoreRows, finalScore, playerCard, results, barComparison};
// Fights use both score layouts, the bar as style 0 and the rows as style 3, so neither layout may
// assume that it belongs to one family.
constexpr SportRow kFights = {scoreAndTime, plainComparison, winner, scoreRows, plainTable};
// This row also serves design numbers outside the family table.
constexpr SportRow kMoreSports = {medalTable, medalTable, scoreRows, results, results};

// Families 0-9: Football, Basketball, Tennis, Volleyball, Ice hockey, Fights,
// More sports, Handball, eSports, Table tennis.
constexpr std::array<const SportRow *, 10> kFamilies = {&kTeamSport, &kRowSport,   &kRacketSport, &kRowSport,
                                                        &kTeamSport, &kFights,     &kMoreSports,  &kTeamSport,
                                                        &kRowSport,  &kRacketSport};

} // namespace

// Picks the row by design and the entry by style. The painters themselves test some design numbers
// too, such as 2, 4 and 6, so reordering the families also means changing those tests.
void GfxPaintContext::paintSport() const
{
    // Neither number is trusted as an index: a design outside the table gets the last-named row,
    // and a style of 7 is treated as 4.
    const SportRow &row = design >= 0 && design < int(kFamilies.size()) ? *kFamilies[std::size_t(design)] : kMoreSports;
    row[std::size_t(std::clamp(style, 0, 4))](*this, gfxFrameNow().toMSecsSinceEpoch());
}

QStringList splitSportSides(const QString &text, bool keepStar)
{
    QStringList parts = text.split(QLatin1Char('|'));
    for (QString &part : parts) {
        part = part.trimmed();
        // Only one star goes, and only from the end: "A|B*" gives "A" and "B", while "A**" keeps
        // one star.
        if (!keepStar && part.endsWith(QLatin1Char('*')))
            part.chop(1);
    }
    // The padding lets callers read parts 0 and 1 without a check, even for empty text. There can
    // be more parts, and paintSportScoreRows uses a third one.
    while (parts.size() < 2)
        parts << QString();
    return parts;
}

QStringList splitSportNumbers(const QString &text)
{
    // Static, so the pattern is built once and not for each call while frames are drawn.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Blank text gives an empty list, which is why callers read the entries with value() or check
    // the size first.
    return text.split(space, Qt::SkipEmptyParts);
}

QStringList splitSportCells(const QString &text)
{
    QStringList cells = text.split(QLatin1Char(';'));
    // Empty cells stay in place, so "A;;C" still has three cells and C remains in the third
    // column.
    for (QString &cell : cells)
        cell = cell.trimmed();
    return cells;
}

QString sportClockText(const GfxItem &item, qint64 nowEpochMs, const QString &fallback)
{
    // A start time of 0 or less marks a stopped clock, and the typed text is shown instead.
    if (item.clockStartMs <= 0)
        return fallback;
    // Integer division gives whole seconds. With a base of 2700 and a start 65 seconds ago,
    // counting up shows 2765 as "46:05"; counting down from 600 shows 535 as "08:55".
    const qint64 elapsed = (nowEpochMs - item.clockStartMs) / 1000;
    qint64 shown =
        gfxSportCountsDown(item.type) ? std::max<qint64>(item.clockBaseSec - elapsed, 0) : item.clockBaseSec + elapsed;
    // Counting up can only fall below 0 when the start lies in the future, which makes the elapsed
    // time negative.
    shown = std::max<qint64>(shown, 0);
    // The width of 2 is a minimum, so long clocks simply grow: 6005 seconds read "100:05".
    return QStringLiteral("%1:%2").arg(shown / 60, 2, 10, QLatin1Char('0')).arg(shown % 60, 2, 10, QLatin1Char('0'));
}

PictureStore &gfxLogoStore()
{
    // The one store is created on first use and shared by all callers. The limits are filled in by
    // a lambda because the constructor needs them ready.
    static PictureStore store([] {
        PictureStore::Limits l;
        l.maxFileBytes = kMaxLogoBytes;
        l.maxEntries = kMaxLogos;
        // The budget is room for all 48 logos at full size, 48 · 256 · 256 = 3,145,728 pixels, so
        // the entry limit and the pixel limit are reached together.
        l.maxPixels = qint64(kMaxLogos) * kLogoSide * kLogoSide;
        l.maxSide = kLogoSide;
        l.allocationLimitMb = 128;
        return l;
    }());
    return store;
}

QImage teamLogoImage(const QString &path)
{
    return gfxLogoStore().picture(path);
}

bool drawTeamLogo(QPainter &painter, const GfxPaintContext &c, int which, const QRectF &rect)
{
    // Any value of which other than 0 means the away team.
    const QString &path = which == 0 ? c.item->homeLogo : c.item->awayLogo;
    if (path.isEmpty())
        return false;
    const QImage logo = teamLogoImage(path);
    // A logo that is still loading is skipped for this frame. The layouts reserve its space by the
    // path, not by the picture, so nothing jumps when it turns up in a later frame.
    if (logo.isNull() || rect.isEmpty())
        return false;
    // The logo keeps its proportions: one of 256 x 128 in a 50 x 50 box is drawn 50 x 25, with
    // 12.5 free above and below.
    QSizeF size = QSizeF(logo.size()).scaled(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, logo);
    painter.restore();
    return true;
}

QColor sportLighter(const QColor &color, double t)
{
    QColor white(Qt::white);
    // White takes over the colour's alpha, so both ends of the mix are equally transparent and a
    // translucent panel does not turn more solid. sportDarker does the same with black.
    white.setAlpha(color.alpha());
    return mixColor(color, white, t);
}

QColor sportDarker(const QColor &color, double t)
{
    QColor black(Qt::black);
    black.setAlpha(color.alpha());
    return mixColor(color, black, t);
}

void sportPanelBackground(QPainter &painter, const QRectF &rect, const QColor &color, double radius)
{
    // The gradient runs between the panel's own corners, so the shading spans its full height
    // whatever the size.
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, sportLighter(color, 0.1));
    g.setColorAt(1, sportDarker(color, 0.25));
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    if (radius > 0)
        painter.drawRoundedRect(rect, radius, radius);
    else
        painter.drawRect(rect);
    // At least 1 thick, as a panel 20 high would otherwise get a line of only 0.7.
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), std::max(0.035 * rect.height(), 1.0)),
                     QColor(255, 255, 255, 40));
}

// Draws one name cell at the cursor and moves the cursor past it, so the order of calls is the
// order on the bar. Home and away are mirror images, with the coloured strip on the outer edge.
void drawSportTeamCell(SportBarCursor &cursor, const QString &name, bool isHome)
{
    QPainter &p = *cursor.painter;
    const GfxPaintContext &c = *cursor.context;
    const double h = cursor.barHeight;
    const QRectF cell(cursor.x, cursor.y, cursor.cellWidth, h);
    const double strip = 0.12 * h;
    if (isHome)
        p.fillRect(QRectF(cell.left(), cell.top(), strip, h), c.item->accent);
    else
        p.fillRect(QRectF(cell.right() - strip, cell.top(), strip, h), sportLighter(c.item->accent, 0.55));
    QRectF text = cell;
    if (cursor.logoSpace > 0) {
        // The logo is 0.8 h wide and keeps 0.18 h from the outer edge, which clears the strip of
        // 0.12 h. On the away side its left edge is therefore 0.18 + 0.8 = 0.98 h from the right.
        const double left = isHome ? cell.left() + 0.18 * h : cell.right() - 0.98 * h;
        drawTeamLogo(p, c, isHome ? 0 : 1, QRectF(left, cell.top() + 0.1 * h, 0.8 * h, 0.8 * h));
        // Taking the logo's space from the text box centres the name in what remains, not in the
        // whole cell.
        if (isHome)
            text.setLeft(text.left() + cursor.logoSpace);
        else
            text.setRight(text.right() - cursor.logoSpace);
    }
    const QString upper = name.toUpper();
    drawTextIn(p, text, Qt::AlignCenter, upper, fitFontToWidth(cursor.nameFont, upper, cursor.cellWidth - 0.4 * h),
               Qt::white);
    cursor.x += cursor.cellWidth;
}

// Uses the cursor's current cellWidth, which the caller must set to the score width first and put
// back before the next name cell. Empty text is shown as "0".
void drawSportScoreCell(SportBarCursor &cursor, const QString &text)
{
    QPainter &p = *cursor.painter;
    const QColor accent = cursor.context->item->accent;
    const double h = cursor.barHeight;
    const QRectF cell(cursor.x, cursor.y, cursor.cellWidth, h);
    p.fillRect(cell.adjusted(1, 0.1 * h, -1, -0.1 * h), accent);
    drawTextIn(p, cell, Qt::AlignCenter, text.isEmpty() ? QStringLiteral("0") : text, gfxFont(0.62 * h, 4, true),
               gfxTextOn(accent));
    cursor.x += cursor.cellWidth;
}

// Draws one bar in the order home, score, away, clock, with the period on a tab below. The first
// text holds the two teams, the second the two scores, and the third the period and the clock text
// used while the clock is stopped.
void paintSportScoreAndTime(const GfxPaintContext &c, qint64 nowEpochMs)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height;
    const QStringList teams = splitSportSides(it.text1, false);
    const QStringList score = splitSportSides(it.text2, false);
    const QStringList info = splitSportSides(it.text3, false);
    const double h = 0.058 * H;
    const double y = c.top + 0.012 * H;
    const double x0 = 0.055 * W;
    // Without a score, as before a match, a dot stands between the names instead of two cells.
    const bool noScore = it.text2.trimmed().isEmpty();
    const QFont nameFont = gfxFont(0.5 * h, 1, true);
    // One logo is enough to reserve the space in both name cells, which keeps them equally wide.
    const double L = it.homeLogo.isEmpty() && it.awayLogo.isEmpty() ? 0.0 : 1.05 * h;
    const double names = std::max(advanceOf(nameFont, teams[0].toUpper()), advanceOf(nameFont, teams[1].toUpper()));
    // Both name cells take the width of the longer name, with 7 % of the picture width as the
    // minimum.
    const double w = std::max(names + 0.7 * h, 0.07 * W) + L;
    const double clockW = 2.3 * h;
    // The width has to equal what the cursor covers below: two names, then 0.95 h + 0.06 h + 0.95
    // h = 1.96 h for the scores or 0.5 h for the dot, a gap of 0.3 h and the clock. Changing a
    // step there means changing this sum.
    const QRectF bar(x0, y, 2 * w + (noScore ? 0.5 * h : 1.96 * h) + clockW + 0.3 * h, h);
    const double e = c.reveal(0, 520);
    if (e <= 0)
        return;
    p.save();
    c.enterMotion(bar, e, c.design == 4 ? 1 : 0, true);
    sportPanelBackground(p, bar, it.color2, 0);
    SportBarCursor cursor{&p, &c, x0, y, w, h, L, nameFont};
    drawSportTeamCell(cursor, teams[0], true);
    if (noScore) {
        drawTextIn(p, QRectF(cursor.x, y, 0.5 * h, h), Qt::AlignCenter, QStringLiteral("\u00B7"),
                   gfxFont(0.5 * h, 4, true), it.accent);
        cursor.x += 0.5 * h;
    } else {
        cursor.cellWidth = 0.95 * h;
        const QStringList home = splitSportNumbers(score[0]);
        const QStringList away = splitSportNumbers(score[1]);
        // Only the first number of each side is used. A missing one comes back as an empty string,
        // which the cell shows as "0".
        drawSportScoreCell(cursor, home.value(0));
        cursor.x += 0.06 * h;
        drawSportScoreCell(cursor, away.value(0));
        // Back to the name width, as the away cell draws and advances by it.
        cursor.cellWidth = w;
    }
    drawSportTeamCell(cursor, teams[1], false);
    cursor.x += 0.3 * h;
    const QRectF clock(cursor.x, y, clockW, h);
    p.fillRect(clock, sportDarker(it.color2, 0.35));
    drawTextIn(p, clock, Qt::AlignCenter, sportClockText(it, nowEpochMs, info[1]), gfxFont(0.52 * h, 3, true),
               Qt::white);
    // Ends the bar's motion, so the tab below is uncovered at its final place.
    p.restore();

    if (info[0].isEmpty())
        return;
    const double reveal = c.reveal(260, 420);
    const QString period = info[0].toUpper();
    const QFont font = gfxFont(0.36 * h, 1, true);
    // The tab is at least as wide as the clock and shares its right edge, so a longer period text
    // extends it to the left.
    const double tabW = std::max(0.5 * h + advanceOf(font, period), clockW);
    const QRectF tab(clock.right() - tabW, y + h, tabW, 0.55 * h);
    // Only the clip grows downwards. The text is laid out in the full tab, so it stays still while
    // it is uncovered.
    const QRectF shown(tab.left(), tab.top(), tabW, 0.55 * h * std::max(reveal, 0.0));
    if (shown.height() <= 0)
        return;
    p.save();
    p.setClipRect(shown, Qt::IntersectClip);
    p.fillRect(shown, it.accent);
    drawTextIn(p, tab, Qt::AlignCenter, period, font, gfxTextOn(it.accent));
    p.restore();
}

// Draws two stacked rows with a name and a column per number, such as the sets of a match. Design
// 6 adds a clock to each row; the others get a strip with period and clock underneath.
void paintSportScoreRows(const GfxPaintContext &c, qint64 nowEpochMs)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height;
    // The stars are kept here because they mark who serves; the loop below takes them off before
    // the names are measured.
    const QStringList teams = splitSportSides(it.text1, true);
    const QStringList score = splitSportSides(it.text2, false);
    const QStringList info = splitSportSides(it.text3, false);
    const double rowH = 0.048 * H;
    const double y0 = c.top + 0.012 * H;
    const double x0 = 0.055 * W;
    const QFont nameFont = gfxFont(0.56 * rowH, 1, true);
    const double L = it.homeLogo.isEmpty() && it.awayLogo.isEmpty() ? 0.0 : 0.95 * rowH;
    QString names[2];
    bool serving[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        names[k] = teams[k];
        if (names[k].endsWith(QLatin1Char('*'))) {
            names[k].chop(1);
            // Trimmed again because a space may stand before the star: "Ana *" becomes "ANA" with
            // the serving dot.
            names[k] = names[k].trimmed();
            serving[k] = true;
        }
        names[k] = names[k].toUpper();
    }
    // The name column fits the longer name plus one row height for strip, dot and margins. It is
    // at least 11 % of the picture width, with any logo space added on top.
    const double l =
        std::max(std::max(advanceOf(nameFont, names[0]), advanceOf(nameFont, names[1])) + rowH, 0.11 * W) + L;
    const QStringList numbers[2] = {splitSportNumbers(score[0]), splitSportNumbers(score[1])};
    // The side with more numbers sets the column count. At least one column remains, so the
    // highlighted one is there even without a score.
    const int r = std::max<int>({int(numbers[0].size()), int(numbers[1].size()), 1});
    const double u = 1.05 * rowH;
    const bool chess = c.design == 6;
    const double clockCol = chess ? 2.6 * rowH : 0.0;
    // The extra 2 is the gap between the rows, the same 2 that the loop adds when it places the
    // second row.
    const QRectF panel(x0, y0, r * u + l + clockCol, 2 * rowH + 2);
    const double e = c.reveal(0, 520);
    if (e <= 0)
        return;
    p.save();
    c.enterMotion(panel, e, c.design == 2 ? 1 : 3, true);
    sportPanelBackground(p, panel, it.color2, 0);
    const QStringList clocks = splitSportSides(it.text3, false);
    for (int k = 0; k < 2; ++k) {
        const double y = y0 + k * (rowH + 2);
        p.fillRect(QRectF(x0, y, 0.14 * rowH, rowH), k == 0 ? it.accent : sportLighter(it.accent, 0.5));
        if (serving[k]) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 220, 60));
            // The dot spans 0.29 to 0.55 of the row height, between the coloured strip that ends
            // at 0.14 and the logo at 0.62 or the name at 0.7.
            p.drawEllipse(QPointF(x0 + 0.42 * rowH, y + 0.5 * rowH), 0.13 * rowH, 0.13 * rowH);
        }
        if (L > 0)
            drawTeamLogo(p, c, k, QRectF(x0 + 0.62 * rowH, y + 0.1 * rowH, 0.8 * rowH, 0.8 * rowH));
        drawTextIn(p, QRectF(x0 + 0.7 * rowH + L, y, l - 0.8 * rowH - L, rowH), kLeftMiddle, names[k],
                   fitFontToWidth(nameFont, names[k], l - 0.9 * rowH - L), Qt::white);
        const QStringList &side = numbers[k];
        for (int i = 0; i < r; ++i) {
            const QRectF col(x0 + l + i * u, y, u, rowH);
            // Numbers are aligned to the right, so each side's latest one lands in the highlighted
            // last column. With r = 3 and two numbers the indexes are -1, 0 and 1, and the first
            // column stays blank.
            const int index = int(side.size()) + i - r;
            const QString value = index >= 0 ? side.at(index) : QString();
            if (i == r - 1) {
                p.fillRect(col.adjusted(1, 1, -1, -1), it.accent);
                drawTextIn(p, col, Qt::AlignCenter, value, gfxFont(0.66 * rowH, 4, true), gfxTextOn(it.accent));
            } else {
                p.fillRect(QRectF(col.left(), y + 0.2 * rowH, 1, 0.6 * rowH), QColor(255, 255, 255, 40));
                drawTextIn(p, col, Qt::AlignCenter, value, gfxFont(0.56 * rowH, 0, true), QColor(230, 232, 236));
            }
        }
        if (chess) {
            const QRectF cell(x0 + l + r * u, y, 2.6 * rowH, rowH);
            p.fillRect(cell.adjusted(2, 2, -2, -2), sportDarker(it.color2, 0.4));
            drawTextIn(p, cell, Qt::AlignCenter, clocks[k], gfxFont(0.56 * rowH, 3, true), Qt::white);
        }
    }
    p.restore();
    // In this design the third text holds one clock per row and is already drawn, so there is no
    // strip.
    if (chess)
        return;
    const double P = c.reveal(240, 420);
    if (P <= 0 || (info[0].isEmpty() && info[1].isEmpty()))
        return;
    const QString clock = sportClockText(it, nowEpochMs, info[1]);
    const QString period = info[0].toUpper();
    const double Q = 0.78 * rowH;
    const QFont periodFont = gfxFont(0.6 * Q, 1, true);
    const QFont clockFont = gfxFont(0.64 * Q, 3, true);
    const double pad = 0.8 * Q;
    // The strip holds the period and half a pad at each end. A clock adds its own width and one
    // more pad, which separates the two.
    const double V = advanceOf(periodFont, period) + (clock.isEmpty() ? 0.0 : advanceOf(clockFont, clock) + pad) + pad;
    // An optional third part of the info text gets a red cell after the strip. value() gives an
    // empty string when there is none.
    const QString extra = info.value(2);
    const double E = extra.isEmpty() ? 0.0 : 0.9 * Q + advanceOf(periodFont, extra);
    const double top = y0 + 2 * rowH + 2;
    p.save();
    // The clip widens over strip and red cell as one, so the red cell appears last.
    p.setClipRect(QRectF(x0, top, (V + E) * P, Q), Qt::IntersectClip);
    p.fillRect(QRectF(x0, top, V, Q), sportDarker(it.color2, 0.3));
    drawTextIn(p, QRectF(x0 + 0.4 * Q, top, V, Q), kLeftMiddle, period, periodFont, sportLighter(it.accent, 0.35));
    drawTextIn(p, QRectF(x0, top, V - 0.4 * Q, Q), kRightMiddle, clock, clockFont, Qt::white);
    if (!extra.isEmpty()) {
        const QRectF cell(x0 + V, top, E, Q);
        p.fillRect(cell, QColor(214, 40, 40));
        drawTextIn(p, cell, Qt::AlignCenter, extra, periodFont, Qt::white);
    }
    p.restore();
}

// Draws a centred card with a header band, a name at each side, the score in the middle and an
// optional footer. The score pops inside the card's own motion, so two saved painter states are
// nested here.
void paintSportFinalScore(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height;
    const QStringList teams = splitSportSides(it.text1, false);
    const QStringList score = splitSportSides(it.text2, false);
    const double g = 0.62 * W, h = 0.25 * H;
    const QRectF card(0.5 * (W - g), 0.5 * (c.top + c.bottom) - 0.5 * h, g, h);
    const double reveal = c.reveal(0, 600);
    if (reveal <= 0)
        return;
    p.save();
    c.enterMotion(card, reveal, 3, false);
    sportPanelBackground(p, card, it.color2, 0.04 * h);
    // Split by hand at the first bar only, so later ones stay in the footer: "Final|A|B" gives the
    // header "FINAL" and the footer "A|B".
    const int bar = it.text3.indexOf(QLatin1Char('|'));
    const QString header = (bar < 0 ? it.text3 : it.text3.left(bar)).trimmed().toUpper();
    const QString footer = bar < 0 ? QString() : it.text3.mid(bar + 1).trimmed();
    const QRectF head(card.left(), card.top(), g, 0.2 * h);
    p.fillRect(head, it.accent);
    drawTextIn(p, head, Qt::AlignCenter, header, gfxFont(0.116 * h, 1, true), gfxTextOn(it.accent));
    const double colW = 0.34 * g;
    // The line on which score and logos are set, 46 % down the area below the header, which is 0.2
    // h + 0.368 h = 0.568 h from the card's top.
    const double mid = card.top() + 0.2 * h + 0.8 * h * 0.46;
    const bool logos = !it.homeLogo.isEmpty() || !it.awayLogo.isEmpty();
    const double s = 0.36 * h;
    // With logos the names go underneath them. Without, the name box of 0.3 h starts 0.15 h above
    // mid, so the names are level with the score.
    const double nameTop = logos ? mid + 0.12 * s : mid - 0.15 * h;
    const QFont nameFont = gfxFont(0.13 * h, 1, true);
    for (int k = 0; k < 2; ++k) {
        const double left = k == 0 ? card.left() : card.right() - colW;
        if (logos)
            drawTeamLogo(p, c, k, QRectF(left + 0.5 * colW - 0.5 * s, mid - 0.85 * s, s, s));
        const QString name = teams[k].toUpper();
        drawTextIn(p, QRectF(left, nameTop, colW, 0.3 * h), Qt::AlignCenter, name,
                   fitFontToWidth(nameFont, name, colW - 0.2 * h), Qt::white);
    }
    // A side without a number counts as "0", so the card shows a full score in any case.
    const QString home = splitSportNumbers(score[0]).value(0, QStringLiteral("0"));
    const QString away = splitSportNumbers(score[1]).value(0, QStringLiteral("0"));
    // The pop starts 250 ms in and lasts 500 ms. The scale runs from 0.85 to 1 and overshoots
    // slightly on the way.
    const double q = clamp01((c.timeMs - 250) / 500);
    const double pop = 0.85 + 0.15 * easeOutBack(q);
    p.save();
    // The origin moves to the centre of the score and the text box is laid out evenly around it,
    // so the score grows in place.
    p.translate(card.center().x(), mid);
    p.scale(pop, pop);
    drawShadowedText(p, QRectF(-0.16 * g, -0.2 * h, 0.32 * g, 0.4 * h), Qt::AlignCenter,
                     home + QStringLiteral("  :  ") + away, gfxFont(0.3 * h, 4, true), Qt::white, 0.012 * h);
    p.restore();
    if (!footer.isEmpty())
        drawTextIn(p, QRectF(card.left(), card.bottom() - 0.24 * h, g, 0.2 * h), Qt::AlignCenter, footer,
                   gfxFont(0.085 * h, 0, false), QColor(220, 224, 230));
    p.restore();
}

// Draws a card at the lower left: a number block, and beside it the name above a strip of figures.
// The name bar takes 0.56 of the height and the strip 0.44, which together match the block.
void paintSportPlayerCard(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height;
    const double ch = 0.1 * H;
    const double x0 = 0.055 * W;
    const QRectF card(x0, c.bottom - ch, 0.5 * W, ch);
    const double reveal = c.reveal(0, 520);
    if (reveal <= 0)
        return;
    p.save();
    c.enterMotion(card, reveal, 0, false);
    const QRectF number(x0, card.top(), 1.05 * ch, ch);
    p.fillRect(number, it.accent);
    const QString digits = it.text3.toUpper();
    drawTextIn(p, number, Qt::AlignCenter, digits, fitFontToWidth(gfxFont(0.42 * ch, 4, true), digits, 0.9 * ch),
               gfxTextOn(it.accent));
    const QRectF nameBar(x0 + 1.05 * ch, card.top(), 0.5 * W - 1.05 * ch, 0.56 * ch);
    sportPanelBackground(p, nameBar, it.color2, 0);
    const QString name = it.text1.toUpper();
    drawTextIn(p, nameBar.adjusted(0.25 * ch, 0, 0, 0), kLeftMiddle, name,
               fitFontToWidth(gfxFont(0.34 * ch, 1, true), name, nameBar.width() - 0.4 * ch), Qt::white);
    const QRectF strip(nameBar.left(), nameBar.bottom(), nameBar.width(), 0.44 * ch);
    p.fillRect(strip, sportLighter(it.color2, 0.85));
    const QStringList stats = splitGfxList(it.text2);
    // The figures share the strip equally, so four of them get a quarter each. The check avoids
    // dividing by zero when there are none.
    const double cellW = stats.isEmpty() ? 0.0 : strip.width() / stats.size();
    for (int i = 0; i < stats.size(); ++i) {
        const QRectF cell(strip.left() + i * cellW, strip.top(), cellW, strip.height());
        // Separators stand only between cells, so the first has none at its left.
        if (i > 0)
            p.fillRect(QRectF(cell.left(), strip.top() + 0.2 * strip.height(), 1, 0.6 * strip.height()),
                       QColor(0, 0, 0, 60));
        const QString text = stats.at(i).toUpper();
        // Each figure is fitted on its own, so one long entry shrinks without making the others
        // smaller.
        drawTextIn(p, cell, Qt::AlignCenter, text,
                   fitFontToWidth(gfxFont(0.5 * strip.height(), 1, true), text, cellW - 0.1 * ch), QColor(20, 22, 28));
    }
    p.restore();
}

// Draws a centred card with three lines of text between two accent stripes. The lines are set at
// fixed fractions of the height: caption from 0.1, name from 0.3 and detail from 0.68 to 0.9,
// which ends above the lower stripe at 0.94.
void paintSportWinner(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height;
    const double cw = 0.56 * W, ch = 0.2 * H;
    const QRectF card(0.5 * (W - cw), 0.5 * (c.top + c.bottom) - 0.5 * ch, cw, ch);
    const double reveal = c.reveal(0, 600);
    if (reveal <= 0)
        return;
    p.save();
    c.enterMotion(card, reveal, 1, false);
    sportPanelBackground(p, card, it.color2, 0);
    p.fillRect(QRectF(card.left(), card.top(), cw, 0.06 * ch), it.accent);
    p.fillRect(QRectF(card.left(), card.bottom() - 0.06 * ch, cw, 0.06 * ch), it.accent);
    drawTextIn(p, QRectF(card.left(), card.top() + 0.1 * ch, cw, 0.22 * ch), Qt::AlignCenter, it.text3.toUpper(),
               gfxFont(0.14 * ch, 1, true), sportLighter(it.accent, 0.3));
    const QString name = it.text1.toUpper();
    // Only the name is fitted, to 90 % of the card's width; caption and detail keep their size
    // whatever their length.
    drawTextIn(p, QRectF(card.left(), card.top() + 0.3 * ch, cw, 0.38 * ch), Qt::AlignCenter, name,
               fitFontToWidth(gfxFont(0.3 * ch, 4, true), name, 0.9 * cw), Qt::white);
    drawTextIn(p, QRectF(card.left(), card.top() + 0.68 * ch, cw, 0.22 * ch), Qt::AlignCenter, it.text2,
               gfxFont(0.11 * ch, 0, false), QColor(220, 224, 230));
    p.restore();
}
