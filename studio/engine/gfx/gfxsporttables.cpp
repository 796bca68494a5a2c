// The list-shaped sport designs: results and fixtures, tables and two-team
// comparisons. Only the rows that fit the band are laid out.
#include "studio/engine/gfx/gfxsport.h"

#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxdrawing.h"

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int kLeftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kRightMiddle = Qt::AlignRight | Qt::AlignVCenter;

// A row's opacity: rows come in one after another and leave together.
double rowOpacity(const GfxPaintContext &c, int i, double start, double step, double length)
{
    // The exit factor holds back the fade: at an exitProgress of 0.5 it is still 0.875, at 0.9
    // about 0.27. With the results timing of 150, 70 and 380, row 2 starts at 290 ms and ends its
    // entry at 670 ms.
    const double x = clamp01(c.exitProgress);
    return easeOutCubic((c.timeMs - start - i * step) / length) * (1 - x * x * x);
}

// "Home 2:1 Away", "Home 2 - 1 Away" or a kick-off "Home 19:00 Away".
const QRegularExpression &resultLine()
{
    // The lazy first group makes the earliest score the divider, and white space is needed on both
    // sides of it. "Team 04 2:1 Other 05" therefore gives "Team 04", "2:1" and "Other 05": the 04
    // is followed by no colon or dash, so the match moves on to 2:1. The pattern is static so that
    // it is built once and not per row.
    static const QRegularExpression line(QStringLiteral("^(.*?)\\s+(\\d+\\s*[:\\-]\\s*\\d+|\\d{1,2}:\\d{2})\\s+(.*)$"));
    return line;
}

// The band a panel is centred in; an inverted or tiny band uses the whole height.
void band(const GfxPaintContext &c, double &top, double &bottom)
{
    top = c.top;
    bottom = c.bottom;
    // An inverted band has a negative height and fails the same test. At a height of 1080 the
    // limit is 216, so a band from 500 to 600 becomes 0 to 1080. This also keeps the row heights
    // positive, as the painters subtract at most 0.08 of the height from the band.
    if (bottom - top < 0.2 * c.height) {
        top = 0;
        bottom = c.height;
    }
}

} // namespace

// Cells the line already separates win; the pattern is tried only when the whole line came back as
// one cell. A line that does not match stays a single cell, which paintSportResults then draws on
// the home side with an empty score and away name.
QStringList splitSportResultLine(const QString &line)
{
    QStringList cells = splitSportCells(line);
    if (cells.size() == 1) {
        const QRegularExpressionMatch match = resultLine().match(cells.at(0));
        if (match.hasMatch())
            cells = {match.captured(1).trimmed(), match.captured(2).trimmed(), match.captured(3).trimmed()};
    }
    return cells;
}

// Sizes derive from the row height e, so a long list shrinks the panel, its fonts and its gaps
// together. The early return for an unrevealed panel comes before save(), which keeps save and
// restore paired.
void paintSportResults(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height;
    double top = 0, bottom = 0;
    band(c, top, bottom);
    const QStringList rows = splitGfxList(it.text2);
    // An empty list counts as one row, so the panel keeps a sensible height with just its head
    // drawn.
    const int n = std::max<int>(int(rows.size()), 1);
    // The finished panel is n + 1.55 row heights tall, so dividing by n + 2 keeps it inside the
    // band. In a full band at a height of 1080, 10 rows stay at the cap of 64.8, while 20 rows
    // shrink to 993.6 / 22, about 45.2.
    const double e = std::min(0.06 * H, (bottom - top - 0.08 * H) / (n + 2));
    const double m = 1.25 * e;
    const double o = 0.58 * W;
    const double height = n * e + m + 0.3 * e;
    const QRectF panel(0.5 * (W - o), 0.5 * (top + bottom - height), o, height);
    const double reveal = c.reveal(0, 500);
    if (reveal <= 0)
        return;
    p.save();
    c.enterMotion(panel, reveal, 1, false);
    sportPanelBackground(p, panel, it.color2, 0);
    const QRectF head(panel.left(), panel.top(), o, m);
    p.fillRect(head, it.accent);
    const QString title = it.text1.toUpper();
    drawTextIn(p, QRectF(head.left() + 0.5 * e, head.top(), o - e, m), kLeftMiddle, title,
               fitFontToWidth(gfxFont(0.5 * m, 1, true), title, 0.6 * o), gfxTextOn(it.accent));
    drawTextIn(p, QRectF(head.left(), head.top(), o - 0.5 * e, m), kRightMiddle, it.text3.toUpper(),
               gfxFont(0.36 * m, 1, true), gfxTextOn(it.accent));
    const double D = 2.4 * e;
    // Each name box starts 0.3 e from the panel edge and ends 0.1 e short of the score cell, which
    // is 2.4 e wide. The offsets used when the row is drawn depend on this sum; change them
    // together.
    const double S = (o - D) / 2 - 0.4 * e;
    const double cx = panel.center().x();
    const QFont base = gfxFont(0.48 * e, 1, false);
    const QFont middleFont = gfxFont(0.5 * e, 4, true);
    const QColor middleColor = sportLighter(it.accent, 0.35);
    const QColor cellColor = sportDarker(it.color2, 0.35);
    // Taken after enterMotion, because setOpacity replaces the current value: each row multiplies
    // its own opacity into this one, and neither the entry's opacity nor a previous row's gets
    // mixed up.
    const double baseOpacity = p.opacity();
    for (int i = 0; i < rows.size(); ++i) {
        const double y = panel.top() + m + 0.15 * e + i * e;
        const double a = rowOpacity(c, i, 150, 70, 380);
        // Later rows start later and share the same exit factor, so none of them can be visible
        // once one is not.
        if (a <= 0)
            break;
        const QStringList cells = splitSportResultLine(rows.at(i));
        p.setOpacity(baseOpacity * a);
        if (i % 2 == 0)
            p.fillRect(QRectF(panel.left(), y, o, e), QColor(255, 255, 255, 12));
        // value() gives an empty string for a cell that is not there, so a short line still draws
        // its stripe and score box.
        const QString left = cells.value(0);
        const QString right = cells.value(2);
        drawTextIn(p, QRectF(panel.left() + 0.3 * e, y, S, e), kRightMiddle, left, fitFontToWidth(base, left, S),
                   Qt::white);
        const QRectF centre(cx - 1.2 * e, y + 0.12 * e, 2.4 * e, 0.76 * e);
        p.fillRect(centre, cellColor);
        drawTextIn(p, centre, Qt::AlignCenter, cells.value(1), middleFont, middleColor);
        drawTextIn(p, QRectF(cx + 1.3 * e, y, S, e), kLeftMiddle, right, fitFontToWidth(base, right, S), Qt::white);
    }
    p.restore();
}

// The list position is the rank; nothing in the text is read for it, so rows must arrive sorted
// and equal scores still get different numbers. The medals flag has an effect only together with
// showRank.
void paintSportTable(const GfxPaintContext &c, bool showRank, bool medals)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height;
    double top = 0, bottom = 0;
    band(c, top, bottom);
    const QStringList rows = splitGfxList(it.text2);
    const QStringList columns = splitSportCells(it.text3);
    const int n = std::max<int>(int(rows.size()), 1);
    const double tw = 0.6 * W;
    const double o = std::min(0.058 * H, (bottom - top - 0.06 * H) / (n + 2.2));
    const double r = 1.3 * o;
    // The rows, one line of column heads as tall as a row, and a title 1.3 rows high.
    const double height = (n + 1) * o + r;
    const QRectF table(0.5 * (W - tw), 0.5 * (top + bottom - height), tw, height);
    const double reveal = c.reveal(0, 500);
    if (reveal <= 0)
        return;
    p.save();
    c.enterMotion(table, reveal, 2, false);
    const QRectF title(table.left(), table.top(), tw, r);
    p.fillRect(title, it.accent);
    const QString name = it.text1.toUpper();
    drawTextIn(p, QRectF(title.left() + 0.5 * o, title.top(), tw - o, r), kLeftMiddle, name,
               fitFontToWidth(gfxFont(0.5 * r, 1, true), name, tw - o), gfxTextOn(it.accent));
    sportPanelBackground(p, QRectF(table.left(), table.top() + r, tw, height - r), it.color2, 0);

    // The widest row has to be known before anything is placed, so that cells of different rows
    // line up under the same heads.
    int most = 0;
    for (const QString &row : rows)
        most = std::max<int>(most, int(splitSportCells(row).size()));
    // The first cell is the name and takes no value column, hence the minus one on both sides.
    // Rows of up to 5 cells under 4 heads give 4 value columns, the last one without a head.
    const int v = std::max(most - 1, int(columns.size()) - 1);
    const double K = 1.35 * o;
    const double L = showRank ? 1.1 * o : 0.4 * o;
    // The name column gets what is left over. With a table width of 1152, a row height of 50,
    // ranks and 4 value columns that is 1152 - 55 - 270 - 20 = 807.
    const double N = tw - L - v * K - 0.4 * o;
    const double left = table.left();
    const QFont headFont = gfxFont(0.4 * o, 1, true);
    const QColor headColor = sportLighter(it.accent, 0.4);
    const double headY = table.top() + r;
    drawTextIn(p, QRectF(left + L, headY, N, o), kLeftMiddle, columns.value(0).toUpper(), headFont, headColor);
    // Starts at 1, as head 0 stands above the names. The x position uses the same formula as the
    // value cells below and must stay equal to it.
    for (int j = 1; j < columns.size(); ++j)
        drawTextIn(p, QRectF(left + L + N + (j - 1) * K, headY, K, o), Qt::AlignCenter, columns.at(j).toUpper(),
                   headFont, headColor);

    const QFont rankFont = gfxFont(0.46 * o, 4, true);
    const QFont nameFont = gfxFont(0.5 * o, 1, false);
    const QFont lastFont = gfxFont(0.52 * o, 1, true);
    const QColor lastColor = sportLighter(it.accent, 0.45);
    static const QColor kMedals[3] = {QColor(232, 190, 60), QColor(196, 200, 208), QColor(196, 130, 80)};
    const double baseOpacity = p.opacity();
    const QTransform baseTransform = p.transform();
    for (int i = 0; i < rows.size(); ++i) {
        const double a = rowOpacity(c, i, 150, 70, 380);
        if (a <= 0)
            break;
        const double y = table.top() + r + o + i * o;
        p.setOpacity(baseOpacity * a);
        // Going back to the transform saved after the entry motion keeps the sideways shifts of
        // the rows from adding up.
        p.setTransform(baseTransform);
        // A row starts one row height to the right and settles as its opacity rises; on exit the
        // falling opacity moves it back the same way.
        p.translate((1 - a) * o, 0);
        if (i % 2 == 0)
            p.fillRect(QRectF(left, y, tw, o), QColor(255, 255, 255, 14));
        if (showRank) {
            QColor fill;
            QColor text;
            // The limit also guards the index into kMedals. Without medals the first three take
            // the accent and the rest a muted panel tone; with medals the accent goes to the rest.
            if (i < 3) {
                fill = medals ? kMedals[i] : it.accent;
                text = gfxTextOn(fill);
            } else if (medals) {
                fill = it.accent;
                text = gfxTextOn(fill);
            } else {
                fill = sportLighter(it.color2, 0.15);
                text = Qt::white;
            }
            const QRectF cell(left + 0.15 * o, y + 0.12 * o, L - 0.3 * o, 0.76 * o);
            p.fillRect(cell, fill);
            drawTextIn(p, cell, Qt::AlignCenter, QString::number(i + 1), rankFont, text);
        }
        const QStringList cells = splitSportCells(rows.at(i));
        const QString first = cells.value(0);
        drawTextIn(p, QRectF(left + L + 0.15 * o, y, N - 0.2 * o, o), kLeftMiddle, first,
                   fitFontToWidth(nameFont, first, N - 0.3 * o), Qt::white);
        for (int j = 1; j < cells.size(); ++j) {
            // Last means the last cell of this row, not of the table: a row of 4 cells in a table
            // of 6 highlights its third value.
            const bool last = j == cells.size() - 1;
            drawTextIn(p, QRectF(left + L + N + (j - 1) * K, y, K, o), Qt::AlignCenter, cells.at(j),
                       last ? lastFont : nameFont, last ? lastColor : QColor(226, 228, 232));
        }
    }
    p.restore();
}

// Each row is read as label, home value, away value, although the label is drawn in the middle.
// The values are drawn as given; they are parsed as numbers only for the bars.
void paintSportComparison(const GfxPaintContext &c, bool withBars)
{
    QPainter &p = *c.painter;
    const GfxItem &it = *c.item;
    const double W = c.width, H = c.height;
    double top = 0, bottom = 0;
    band(c, top, bottom);
    // Both entries are later read by index, so this relies on at least two coming back.
    const QStringList teams = splitSportSides(it.text1, false);
    const QStringList rows = splitGfxList(it.text2);
    const double g = 0.56 * W;
    const int n = std::max<int>(int(rows.size()), 1);
    // The panel is n + 2.1 row heights tall: the rows, a head of 1.5 and 0.3 of padding above and
    // below the rows. Dividing by n + 2.4 leaves it inside the band.
    const double h = std::min(0.062 * H, (bottom - top - 0.08 * H) / (n + 2.4));
    const double o = 1.5 * h;
    const double height = n * h + o + 0.6 * h;
    const QRectF panel(0.5 * (W - g), 0.5 * (top + bottom - height), g, height);
    const double reveal = c.reveal(0, 520);
    if (reveal <= 0)
        return;
    p.save();
    c.enterMotion(panel, reveal, 3, false);
    sportPanelBackground(p, panel, it.color2, 0.15 * h);
    const double boxW = 0.38 * g;
    const QRectF home(panel.left(), panel.top(), boxW, o);
    const QRectF away(panel.right() - boxW, panel.top(), boxW, o);
    const QColor awayFill = sportLighter(it.accent, 0.45);
    p.fillRect(home, it.accent);
    p.fillRect(away, awayFill);
    if (!it.homeLogo.isEmpty() || !it.awayLogo.isEmpty()) {
        drawTeamLogo(p, c, 0, QRectF(home.left() + 0.12 * o, home.top() + 0.12 * o, 0.76 * o, 0.76 * o));
        drawTeamLogo(p, c, 1, QRectF(away.right() - 0.88 * o, away.top() + 0.12 * o, 0.76 * o, 0.76 * o));
    }
    const QFont teamFont = gfxFont(0.42 * o, 1, true);
    for (int k = 0; k < 2; ++k) {
        const QString name = teams[k].toUpper();
        drawTextIn(p, k == 0 ? home : away, Qt::AlignCenter, name, fitFontToWidth(teamFont, name, boxW - 0.5 * h),
                   gfxTextOn(k == 0 ? it.accent : awayFill));
    }
    const QRectF gap(home.right(), panel.top(), away.left() - home.right(), o);
    const QString middle = it.text3.toUpper();
    drawTextIn(p, gap, Qt::AlignCenter, middle,
               fitFontToWidth(gfxFont(0.3 * o, 1, true), middle, gap.width() - 0.2 * h), QColor(220, 224, 230));

    const QFont valueFont = gfxFont(0.5 * h, 4, true);
    const QFont labelFont = gfxFont(0.4 * h, 1, true);
    const double cx = panel.center().x();
    const QColor labelColor = withBars ? QColor(210, 214, 222) : sportLighter(it.accent, 0.4);
    const double baseOpacity = p.opacity();
    for (int i = 0; i < rows.size(); ++i) {
        const double y = panel.top() + o + 0.3 * h + i * h;
        const double a = rowOpacity(c, i, 180, 80, 420);
        if (a <= 0)
            break;
        p.setOpacity(baseOpacity * a);
        const QStringList cells = splitSportCells(rows.at(i));
        drawTextIn(p, QRectF(panel.left() + 0.4 * h, y, 0.18 * g, h), kLeftMiddle, cells.value(1), valueFont,
                   Qt::white);
        drawTextIn(p, QRectF(panel.right() - 0.4 * h - 0.18 * g, y, 0.18 * g, h), kRightMiddle, cells.value(2),
                   valueFont, Qt::white);
        const QString label = cells.value(0).toUpper();
        if (withBars) {
            bool ok = false;
            double hv = cells.value(1).toDouble(&ok);
            if (!ok || !std::isfinite(hv))
                hv = 0;
            double av = cells.value(2).toDouble(&ok);
            if (!ok || !std::isfinite(av))
                av = 0;
            // The fallback of 1 avoids dividing by zero when both values are 0; neither side then
            // gets a bar.
            const double total = hv + av > 0 ? hv + av : 1.0;
            p.fillRect(QRectF(cx - 0.25 * g, y + 0.62 * h, 0.5 * g, 0.16 * h), QColor(255, 255, 255, 26));
            // The row's opacity is a factor of the length too, so bars grow out from the centre
            // while the row fades in and shrink again on exit.
            const double hl = std::max(hv, 0.0) / total * 0.5 * g * a;
            const double al = std::max(av, 0.0) / total * 0.5 * g * a;
            p.fillRect(QRectF(cx - hl, y + 0.62 * h, hl, 0.16 * h), it.accent);
            p.fillRect(QRectF(cx, y + 0.62 * h, al, 0.16 * h), awayFill);
            drawTextIn(p, QRectF(cx - 0.25 * g, y, 0.5 * g, 0.6 * h), Qt::AlignCenter, label, labelFont, labelColor);
        } else {
            p.fillRect(QRectF(panel.left() + 0.2 * g, y + h - 1, 0.6 * g, 1), QColor(255, 255, 255, 30));
            drawTextIn(p, QRectF(panel.left() + 0.2 * g, y, 0.6 * g, h), Qt::AlignCenter, label, labelFont, labelColor);
        }
    }
    p.restore();
}
