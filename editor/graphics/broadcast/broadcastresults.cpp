// Election results and markets: boards that read their figures from the text.
#include "editor/graphics/broadcast/broadcastctx.h"
#include "editor/graphics/broadcast/broadcastpainters.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Counts parties kept, not lines read; once eight are found, the remaining lines are ignored.
constexpr int kMaxParties = 8;
constexpr int kMaxRows = 7;

// Six colours for up to eight parties, so the seventh and eighth start again from the first unless
// their lines name a colour.
const QColor kPalette[] = {
    {230, 60, 60}, {40, 110, 230}, {245, 166, 35}, {40, 170, 110}, {150, 90, 210}, {120, 125, 140},
};

struct Party
{
    QString name;
    double value = 0;
    QColor colour;
};

// The value and the change stay as typed and are drawn as text. Only the points are turned into
// numbers, for the small line.
struct MarketRow
{
    QString name;
    QString value;
    QString change;
    QList<double> points;
};

// Hands broadcastOut3 the share of the duration that has passed: with start 0 and duration 0.6, a
// time of 0.3 gives 0.5. The share is not limited here, and the duration must not be zero.
double rise(const BroadcastCtx &c, double start, double duration)
{
    return broadcastOut3((c.t - start) / duration);
}

// Scales the alpha the colour already has instead of replacing it, so a half-transparent colour
// times 0.5 ends at a quarter.
QColor alphaTimes(QColor colour, double a)
{
    colour.setAlphaF(float(colour.alphaF() * a));
    return colour;
}

// A figure that reads as infinite or not a number would poison the bars.
double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0;
}

QList<Party> readParties(const BroadcastCtx &c)
{
    QList<Party> parties;
    int k = 0;
    // Lines count from 1, and the first two belong to the title. A line without a name is skipped
    // and takes up no place on the board.
    for (int i = 3; i <= c.lines.size() && parties.size() < kMaxParties; ++i) {
        const auto [name, value] = splitLabelValue(c.line(i));
        if (name.isEmpty())
            continue;
        Party party;
        party.name = name;
        party.colour = kPalette[k++ % int(std::size(kPalette))];
        // The palette colour must be set first: electionValue overwrites it only when the line
        // holds a #RRGGBB. A party with its own colour still uses up a palette turn.
        party.value = electionValue(value, &party.colour);
        parties.append(party);
    }
    return parties;
}

QList<MarketRow> readRows(const BroadcastCtx &c)
{
    // Matches a whole word such as "+0.3%" or "1,5%": an optional sign, digits with dots or
    // commas, then "%". Static, so the pattern is built once and not for each frame.
    static const QRegularExpression change(QStringLiteral("^[-+\u2212]?[\\d.,]+%$"));
    QList<MarketRow> rows;
    for (int i = 3; i <= c.lines.size() && rows.size() < kMaxRows; ++i) {
        const auto [name, rest] = splitLabelValue(c.line(i));
        if (name.isEmpty())
            continue;
        MarketRow row;
        row.name = name;
        const int bar = rest.indexOf(QLatin1Char('|'));
        const QString before = bar < 0 ? rest : rest.left(bar);
        if (bar >= 0) {
            const QStringList words = rest.mid(bar + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (QString w : words) {
                bool ok = false;
                // A decimal comma is read as a dot, so "386,2" is 386.2. A word that is no finite
                // number is dropped, not read as 0, which would pull the line down to a false low.
                const double v = w.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                if (ok && std::isfinite(v))
                    row.points.append(v);
            }
        }
        QStringList words = before.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Only the last word can be the change, and it is taken off before the rest is joined:
        // "387.40 +0.3%" leaves the value "387.40". Without a "%" word at the end, everything
        // stays in the value.
        if (!words.isEmpty() && change.match(words.last()).hasMatch())
            row.change = words.takeLast();
        row.value = words.join(QLatin1Char(' '));
        rows.append(row);
    }
    return rows;
}

} // namespace

double electionValue(QString value, QColor *colour)
{
    static const QRegularExpression hex(QStringLiteral("#[0-9a-fA-F]{6}"));
    // The colour comes out first, as its digits would spoil the number: "42,5% #FF0000" becomes
    // "42,5% ", then "42.5 ", and reads as 42.5. Only the first colour is removed; a second one
    // makes the figure read 0.
    const QRegularExpressionMatch m = hex.match(value);
    if (m.hasMatch()) {
        if (colour)
            *colour = QColor(m.captured(0));
        value.remove(m.capturedStart(0), m.capturedLength(0));
    }
    value.remove(QLatin1Char('%'));
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    return ok ? finiteOrZero(v) : 0;
}

void paintElectionResults(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    // Fades the board over its last half second: 0.25 seconds before the end it is 0.5.
    const double out = broadcastClamp01(2 * c.remaining);
    c.fullFrameBackdrop();
    c.boardTitle(std::min(out, rise(c, 0, 0.6)));
    const QList<Party> parties = readParties(c);
    if (parties.isEmpty())
        return;
    double top = 0;
    for (const Party &party : parties)
        top = std::max(top, party.value);
    // Leaves room to the right of the longest bar: a top figure of 42.5 gives 47.6, so that bar
    // ends at about 89% of its track. The floor of 1 prevents a division by zero when all figures
    // are 0.
    const double full = std::max(1.0, 1.12 * top);
    const QRectF area(c.safe.left(), c.safe.top() + 210 * s, c.safe.width(), c.safe.height() - 230 * s);
    // Rows share the height, but a short list is capped so that its bars do not grow thick.
    const double h = std::min(area.height() / parties.size(), 110 * s);
    const double nameW = 0.26 * area.width();
    for (int i = 0; i < parties.size(); ++i) {
        const Party &party = parties.at(i);
        const QRectF row(area.left(), area.top() + i * h, area.width(), 0.8 * h);
        const double pr = broadcastOut3(2 * (c.t - (0.5 + 0.12 * i)));
        p.setOpacity(std::min(out, pr));
        // Each row's bar starts 0.12 seconds after the one above and grows for 1.6 seconds: the
        // first from 0.8 to 2.4. The printed figure uses the same g, so number and bar rise
        // together.
        const double g = broadcastEaseInOut((c.t - 0.8 - 0.12 * i) / 1.6);
        p.fillRect(QRectF(row.left(), row.top(), 10 * s, row.height()), party.colour);
        c.textInRect(QRectF(row.left() + 26 * s, row.top(), nameW - 30 * s, row.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, party.name, 40, 700, broadcastPaper, true);
        const QRectF track(row.left() + nameW, row.top() + 0.18 * row.height(), area.width() - nameW - 200 * s,
                           0.64 * row.height());
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, 6 * s, 6 * s);
        p.fillPath(trackPath, QColor(255, 255, 255, 20));
        const QRectF bar(track.left(), track.top(), track.width() * party.value / full * g, track.height());
        // A zero or negative figure, or a bar that has not started, leaves just the empty track.
        if (bar.width() > 0) {
            QLinearGradient fill(bar.topLeft(), bar.topRight());
            QColor dark = party.colour;
            dark.setRgbF(dark.redF() * 0.8f, dark.greenF() * 0.8f, dark.blueF() * 0.8f, dark.alphaF());
            fill.setColorAt(0, dark);
            fill.setColorAt(1, party.colour.lighter(115));
            QPainterPath barPath;
            barPath.addRoundedRect(bar, 6 * s, 6 * s);
            p.fillPath(barPath, fill);
        }
        // Marked only once its own bar is full. The comparison is exact because top is a copy of
        // one of the values, and tied parties are marked together.
        const bool leader = party.value == top && g >= 1;
        c.textInRect(QRectF(track.right() + 20 * s, row.top(), 180 * s, row.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(g * party.value, 'f', 1) + QLatin1Char('%'), 54,
                     900, leader ? c.accent.lighter(140) : broadcastPaper, false);
        if (leader) {
            p.setBrush(Qt::NoBrush);
            // The outline pulses with the clip time, its strength moving between 0.2 and 1.
            p.setPen(QPen(alphaTimes(broadcastPaper, broadcastClamp01(0.6 + 0.4 * std::sin(4 * c.t))), 3 * s));
            p.drawPath(trackPath);
        }
    }
    p.setOpacity(1);
}

void paintMarkets(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    const double out = broadcastClamp01(2 * c.remaining);
    c.fullFrameBackdrop();
    c.boardTitle(std::min(out, rise(c, 0, 0.6)));
    const QList<MarketRow> rows = readRows(c);
    if (rows.isEmpty())
        return;
    const QRectF area(c.safe.left(), c.safe.top() + 200 * s, c.safe.width(), c.safe.height() - 290 * s);
    const double h = std::min(area.height() / rows.size(), 100 * s);
    // Slides a card in from 80 scaled units to the right, coming to rest at pr 1. Glass and text
    // both use it, so they move as one.
    const auto cardOf = [&](int i, double pr) {
        return QRectF(area.left() + (1 - pr) * 80 * s, area.top() + i * h, area.width(), 0.86 * h);
    };
    // The rows' glass first: a row slides sideways only, clear of the rows above and below.
    QList<std::pair<QRectF, double>> cards;
    for (int i = 0; i < rows.size(); ++i) {
        const double pr = broadcastOut3(2 * (c.t - (0.45 + 0.1 * i)));
        cards.append({cardOf(i, pr), std::min(out, pr)});
    }
    c.glassCards(cards, 0.8);
    QStringList items;
    for (int i = 0; i < rows.size(); ++i) {
        const MarketRow &row = rows.at(i);
        // Both the hyphen and the true minus sign count as a fall. A change without a sign, such
        // as "0.3%", is shown as a rise.
        const bool falls = row.change.startsWith(QLatin1Char('-')) || row.change.startsWith(QChar(0x2212));
        const QColor colour = row.change.isEmpty() ? broadcastPaper
            : falls                                ? QColor(240, 80, 80)
                                                   : QColor(60, 210, 120);
        const QString arrow = falls ? QStringLiteral("\u25bc") : QStringLiteral("\u25b2");
        QString item = row.name + QStringLiteral("  ") + row.value;
        if (!row.change.isEmpty())
            item += QStringLiteral("  ") + arrow + row.change;
        items.append(item);
        // Must stay the same formula as in the glass loop above, or the text would part from its
        // card.
        const double pr = broadcastOut3(2 * (c.t - (0.45 + 0.1 * i)));
        const QRectF card = cardOf(i, pr);
        p.setOpacity(std::min(out, pr));
        c.textInRect(QRectF(card.left() + 28 * s, card.top(), 0.3 * card.width(), card.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, row.name, 40, 700, broadcastPaper, true);
        c.textInRect(QRectF(card.left() + 0.32 * card.width(), card.top(), 0.22 * card.width(), card.height()),
                     Qt::AlignRight | Qt::AlignVCenter, row.value, 44, 900, broadcastPaper, true);
        if (!row.change.isEmpty())
            c.textInRect(QRectF(card.left() + 0.56 * card.width(), card.top(), 0.16 * card.width(), card.height()),
                         Qt::AlignRight | Qt::AlignVCenter, arrow + QLatin1Char(' ') + row.change, 36, 700, colour,
                         true);
        const int k = int(row.points.size());
        // One point makes no line, and k - 1 below would be zero.
        if (k >= 2) {
            const QRectF q(card.left() + 0.76 * card.width(), card.top() + 0.2 * card.height(), 0.21 * card.width(),
                           0.6 * card.height());
            const double lo = *std::min_element(row.points.begin(), row.points.end());
            const double hi = *std::max_element(row.points.begin(), row.points.end());
            const double e = broadcastEaseInOut((c.t - 0.8 - 0.1 * i) / 1.4);
            QPainterPath line;
            for (int j = 0; j < k; ++j) {
                // The lowest point lies on the bottom edge and the highest on the top: between 385
                // and 387.4, 386.2 falls halfway. The tiny floor keeps a flat series from dividing
                // by zero and lays it on the bottom edge. While e grows, the whole line stretches
                // out from the left.
                const QPointF pt(q.left() + q.width() * j / (k - 1) * e,
                                 q.bottom() - q.height() * (row.points.at(j) - lo) / std::max(hi - lo, 1e-9));
                if (j == 0)
                    line.moveTo(pt);
                else
                    line.lineTo(pt);
            }
            // A copy is closed along the bottom edge for the fill, so that the stroke drawn later
            // follows the values only.
            QPainterPath under = line;
            under.lineTo(q.left() + q.width() * e, q.bottom());
            under.lineTo(q.left(), q.bottom());
            under.closeSubpath();
            QLinearGradient fill(0, q.top(), 0, q.bottom());
            fill.setColorAt(0, alphaTimes(colour, 0.35));
            fill.setColorAt(1, alphaTimes(colour, 0));
            p.fillPath(under, fill);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(colour, 3 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(line);
        }
    }
    // Replaces the opacity left by the last row, so the band fades only with the end of the clip.
    p.setOpacity(out);
    const QRectF band(0, c.safe.bottom() - 56 * s, c.width, 56 * s);
    p.fillRect(band, broadcastInk);
    p.fillRect(QRectF(0, band.top(), c.width, 3 * s), c.accent);
    c.crawl(QRectF(c.safe.left(), band.top(), c.safe.width(), band.height()), items.join(QStringLiteral("     ")), 32,
            broadcastPaper, 0.6);
    p.setOpacity(1);
}

} // namespace editor
