// Breaking news banner, news ticker and animated headlines: graphics along
// the bottom of the title-safe area.
#include "editor/graphics/broadcast/broadcastctx.h"
#include "editor/graphics/broadcast/broadcastpainters.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Draws bars along the bottom of c.safe that open from the left with c.t and fade out over the
// last 0.4 s of c.remaining. Boxes grow in width while their text keeps its final layout and is
// uncovered or clipped by them. The banner and the ticker hand one line to c.crawl for moving
// text; the headlines painter instead divides the clip into time slots and animates the current
// headline word by word.
const QColor kHeadlineBox{250, 250, 250, 245};
const QColor kHeadlineText{15, 15, 20, 255};
const QColor kBandLeft{8, 10, 16, 235};
const QColor kBandRight{8, 10, 16, 150};
const QColor kOtherMark{255, 255, 255, 70};

} // namespace

void paintBreakingBanner(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    p.setOpacity(broadcastClamp01(c.remaining / 0.4));
    const double w = broadcastOut3(c.t / 0.6) * c.safe.width();
    // The three parts stack upwards from the safe bottom: strip 52 units, headline 92, label 70.
    // Strip and headline open together, and the label follows 0.2 s later.
    const QRectF strip(c.safe.left(), c.safe.bottom() - 52 * s, w, 52 * s);
    const QRectF headline(c.safe.left(), strip.top() - 92 * s, w, 92 * s);
    const QString label = c.line(1);
    const double labelFull = std::min(60 * s + c.textWidth(label, 46, 900), c.safe.width());
    const QRectF labelBox(c.safe.left(), headline.top() - 70 * s, broadcastOut3((c.t - 0.2) / 0.4) * labelFull, 70 * s);
    // Blinks during the first 2.2 s, lighter for the first quarter of each half second: at 0.6 s
    // it is light, at 0.8 s plain.
    const bool flash = c.t < 2.2 && std::fmod(c.t, 0.5) < 0.25;
    p.fillRect(labelBox, flash ? c.accent.lighter(135) : c.accent);
    p.save();
    p.setClipRect(labelBox, Qt::IntersectClip);
    p.setFont(fittedFont(c.family, 46 * s, 900, label, 0));
    p.setPen(broadcastPaper);
    // Laid out in the full label width and clipped to the growing box, so the words stand still
    // while they are revealed.
    c.drawText(QRectF(labelBox.left() + 30 * s, labelBox.top(), labelFull, labelBox.height()),
               Qt::AlignLeft | Qt::AlignVCenter, label, labelBox);
    p.restore();
    p.fillRect(headline, kHeadlineBox);
    p.save();
    p.setClipRect(headline, Qt::IntersectClip);
    const QString words = c.line(2);
    const double textW = c.safe.width() - 60 * s;
    p.setFont(fittedFont(c.family, 54 * s, 700, words, textW));
    p.setPen(kHeadlineText);
    c.drawText(QRectF(headline.left() + 30 * s, headline.top(), textW, headline.height()),
               Qt::AlignLeft | Qt::AlignVCenter, words, headline);
    p.restore();
    p.fillRect(strip, broadcastInk);
    p.fillRect(QRectF(strip.left(), strip.top(), strip.width(), 3 * s), c.accent);
    c.crawl(strip.adjusted(20 * s, 0, -20 * s, 0), c.line(3), 34, broadcastPaper, 0.8);
    p.setOpacity(1);
}

void paintNewsTicker(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    p.setOpacity(broadcastClamp01(c.remaining / 0.4));
    const QRectF band(c.safe.left(), c.safe.bottom() - 60 * s, broadcastOut3(2 * c.t) * c.safe.width(), 60 * s);
    p.fillRect(band, broadcastInk);
    const QString label = c.line(1);
    // An empty label takes no width at all, padding included, which also skips the label box
    // further down.
    const double lw = label.isEmpty() ? 0 : c.textWidth(label, 34, 900) + 50 * s;
    const QRectF labelBox(band.left(), band.top(), std::min(lw, band.width()), band.height());
    // Starts after the label's full width even while the band is still opening. The band is then
    // narrower than the label, and the std::max stops the width from going negative.
    const QRectF area(labelBox.left() + lw + 16 * s, band.top(), std::max(band.width() - lw - 32 * s, 0.0),
                      band.height());
    c.crawl(area, c.line(2), 34, broadcastPaper, 0.5);
    // Painted after the crawl so that the label lies on top of it.
    if (lw > 0) {
        p.fillRect(labelBox, c.accent);
        p.setFont(fittedFont(c.family, 34 * s, 900, label, 0));
        p.setPen(broadcastPaper);
        c.drawText(labelBox, Qt::AlignCenter, label);
    }
    p.setOpacity(1);
}

void paintAnimatedHeadlines(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    QStringList headlines;
    for (int i = 2; i <= c.lines.size(); ++i)
        if (!c.line(i).isEmpty())
            headlines.append(c.line(i));
    const int n = int(headlines.size());
    if (n == 0)
        return;
    const double b = broadcastOut3(2 * c.t);
    const double r = broadcastClamp01(c.remaining / 0.4);
    p.setOpacity(r);
    const QRectF band(c.safe.left(), c.safe.bottom() - 170 * s, b * c.safe.width(), 170 * s);
    QLinearGradient fill(band.topLeft(), band.topRight());
    fill.setColorAt(0, kBandLeft);
    fill.setColorAt(1, kBandRight);
    p.fillRect(band, fill);
    const QString label = c.line(1);
    const double advance = c.textWidth(label, 30, 900);
    const QRectF tab(band.left(), band.top() - 46 * s, b * (40 * s + advance), 46 * s);
    p.fillRect(tab, c.accent);
    p.setFont(fittedFont(c.family, 30 * s, 900, label, 0));
    p.setPen(broadcastPaper);
    c.drawText(QRectF(tab.left() + 20 * s, tab.top(), 40 * s + advance, 46 * s), Qt::AlignLeft | Qt::AlignVCenter,
               label);

    // Divides the clip equally, leaving 0.4 s for the fade: 12.4 s with 3 headlines gives 4 s
    // each. A slot is never shorter than one second, so with 10 headlines in 5 s the later ones
    // are not reached.
    const double slot = std::max((c.length - 0.4) / n, 1.0);
    // In the closing 0.4 s the division can yield n; the clamp keeps the index on the last
    // headline.
    const int current = std::clamp(int(std::floor(c.t / slot)), 0, n - 1);
    const double u = c.t - current * slot;
    // Exit progress over the last 0.35 s of the slot; it lifts the words by up to 90 units and
    // fades them.
    const double x = broadcastClamp01((u - (slot - 0.35)) / 0.35);
    const QStringList words = headlines.at(current).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    p.save();
    p.setClipRect(band, Qt::IntersectClip);
    const QFont font = fittedFont(c.family, 62 * s, 900, QString(), 0);
    p.setFont(font);
    double wx = band.left() + 36 * s;
    for (int i = 0; i < words.size(); ++i) {
        // Measured with a trailing space, which provides the gap before the next word.
        const double ww = c.textWidth(words.at(i) + QLatin1Char(' '), 62, 900);
        // The first word that does not fit ends the line; nothing is wrapped or shrunk. The limit
        // follows the opening band, so words also wait until it is wide enough.
        if (wx + ww > band.right() - 30 * s)
            break;
        // Words enter 0.07 s apart, each taking 0.35 s: index 3 starts at 0.36 s into the slot.
        const double e = broadcastOut3((u - (0.15 + 0.07 * i)) / 0.35);
        const QRectF box(wx, band.top() + 0.18 * 170 * s + (1 - e) * 60 * s - x * 90 * s, ww, 0.64 * 170 * s);
        // Includes r because setOpacity replaces the band's opacity; without it the words would
        // ignore the closing fade.
        const double opacity = r * std::min(1 - x, e);
        p.setOpacity(opacity);
        // The accent block behind the first word is painted before its text and wipes open
        // slightly ahead of it.
        if (i == 0)
            p.fillRect(QRectF(box.left() - 10 * s, box.top() + 10 * s,
                              broadcastOut3((u - 0.05) / 0.3) * (4 * s + box.width()), box.height() - 20 * s),
                       c.accent);
        p.setFont(fittedFont(c.family, 62 * s, 900, words.at(i), 0));
        p.setPen(broadcastPaper);
        c.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, words.at(i), band);
        wx += ww;
    }
    p.restore();
    p.setOpacity(r);
    // One mark per headline, counted back from the right edge so the row stays right-aligned for
    // any n. The last one starts 54 units from the edge and ends 28 from it.
    for (int i = 0; i < n; ++i)
        p.fillRect(QRectF(band.right() - (n - i) * 34 * s - 20 * s, band.bottom() - 18 * s, 26 * s, 5 * s),
                   i == current ? c.accent : kOtherMark);
    p.setOpacity(1);
}

} // namespace editor
