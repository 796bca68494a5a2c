/*
 * Draws subtitles onto a picture. burnOpenSubtitles opens a painter on an image and hands it to
 * drawOpenSubtitles, which asks subtitlesShownAt for the blocks of each burnt-in track and turns
 * their frame counts into seconds. drawSubtitle then wraps the text, places the lines and works
 * out how far the appearance has run, and drawShape paints each line or word. Text without outline
 * or wipe goes straight to the painter, while the rest passes through an offscreen layer whose
 * pixels are changed before it is drawn.
 */
#include "editor/subtitles/subtitledrawing.h"

#include "editor/subtitles/subtitlecues.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace editor {

namespace {

// Equals 1 - 2 * kSideInset, so the widest wrapped line set against one side still keeps the same
// inset on the other.
constexpr double kWidthLimit = 0.84;
constexpr double kSideInset = 0.08;
constexpr double kMinPixels = 6.0;
// In seconds. The appearance time is used as a divisor, so it must stay above zero even when the
// style gives 0 ms.
constexpr double kMinAppear = 0.04;
// A share of the appearance time by which each line's wipe starts after the line above.
constexpr double kLineDelay = 0.6;
constexpr uint kOutlineAlpha = 220;

double clamp01(double v)
{
    return std::min(std::max(v, 0.0), 1.0);
}

// Fills each line greedily, and line breaks in the text are kept. Runs of spaces shrink to one,
// and pieces without words give no line, so the result can be empty. A single word wider than the
// limit is not broken and stands on its own line.
QStringList wrapLines(const QString &text, const QFontMetricsF &fm, double limit)
{
    QStringList lines;
    for (const QString &piece : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : piece.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (line.isEmpty()) {
                line = word;
                continue;
            }
            const QString longer = line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(longer) > limit) {
                lines.append(line);
                line = word;
            } else {
                line = longer;
            }
        }
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

// A wipe's gradient: from x0 to x1, opaque first or clear first.
struct Wipe
{
    double x0;
    double x1;
    bool opaqueFirst;
};

// A run of text laid out once and drawn from the font's glyph cache: filling
// glyph outlines as paths costs tens of milliseconds a line at 1080p.
struct Glyphs
{
    QList<QGlyphRun> runs;
    double ascent = 0;
    double height = 0;
    // Natural width of the text, from which drawShape sizes its layer.
    double advance = 0;
};

// Lays out one line that is already wrapped: no wrapping and a huge width keep it whole, and the
// fixed direction stops Qt from choosing one from the text. The runs are positioned from the top
// left of the layout, not from the baseline.
Glyphs shapeText(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return {layout.glyphRuns(), line.ascent(), line.height(), line.naturalTextWidth()};
}

// Grows a coverage mask by a disc of radius r (the outer half of a stroke
// with round caps and joins), as a maximum over the disc's rows. The mask
// keeps a zero border at least r + 1 wide, so no bounds are checked.
void dilate(const std::vector<uchar> &src, std::vector<uchar> &dst, int w, int h, double r)
{
    // For r = 2.5, R is 2 and the half widths are 2, 2 and 1 for the rows 0, 1 and 2 away from the
    // centre.
    const int R = int(std::floor(r));
    std::vector<int> halfWidth(size_t(R) + 1);
    for (int dy = 0; dy <= R; ++dy)
        halfWidth[size_t(dy)] = int(std::floor(std::sqrt(std::max(r * r - double(dy * dy), 0.0))));
    // Rows widened by each half width, then the disc's rows combined.
    std::vector<std::vector<uchar>> wide(size_t(R) + 1, std::vector<uchar>(size_t(w) * size_t(h), 0));
    // Each half width gets its own widened copy of the mask. The disc is symmetric, so the rows
    // above and below the centre share one copy.
    for (int dy = 0; dy <= R; ++dy) {
        const int hw = halfWidth[size_t(dy)];
        std::vector<uchar> &out = wide[size_t(dy)];
        for (int y = 0; y < h; ++y) {
            const uchar *in = src.data() + size_t(y) * size_t(w);
            uchar *o = out.data() + size_t(y) * size_t(w);
            for (int k = -hw; k <= hw; ++k) {
                for (int x = hw; x < w - hw; ++x)
                    o[x] = std::max(o[x], in[x + k]);
            }
        }
    }
    dst.assign(size_t(w) * size_t(h), 0);
    // Skips R rows at the top and bottom so that y + dy stays inside the mask.
    for (int y = R; y < h - R; ++y) {
        uchar *o = dst.data() + size_t(y) * size_t(w);
        for (int dy = -R; dy <= R; ++dy) {
            const uchar *in = wide[size_t(std::abs(dy))].data() + size_t(y + dy) * size_t(w);
            for (int x = 0; x < w; ++x)
                o[x] = std::max(o[x], in[x]);
        }
    }
}

void drawGlyphs(QPainter &p, const Glyphs &glyphs, QPointF topLeft)
{
    for (const QGlyphRun &run : glyphs.runs)
        p.drawGlyphRun(topLeft, run);
}

// What the wipe keeps of each column of a layer, 0 to 256: the alpha of
// its gradient, padded beyond its ends.
std::vector<uint> wipeColumns(const Wipe &wipe, double left, int width)
{
    std::vector<uint> kept(static_cast<size_t>(width));
    const double span = wipe.x1 - wipe.x0;
    for (int x = 0; x < width; ++x) {
        const double c = left + x + 0.5;
        // Measured at the column's centre. With no span the gradient becomes a hard step at x0,
        // which also avoids dividing by zero.
        double t = span > 0 ? (c - wipe.x0) / span : (c < wipe.x0 ? 0.0 : 1.0);
        t = std::min(std::max(t, 0.0), 1.0);
        // Full is 256, not 255, so that multiplying and shifting by 8 leaves a fully kept value as
        // it was; 128 turns 200 into 100.
        kept[size_t(x)] = uint(std::lround((wipe.opaqueFirst ? 1 - t : t) * 256));
    }
    return kept;
}

// Works in place on 32-bit premultiplied pixels and needs one entry of kept for each column of the
// layer.
void applyWipe(QImage &layer, const std::vector<uint> &kept)
{
    for (int y = 0; y < layer.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(layer.scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            const uint k = kept[size_t(x)];
            const QRgb v = row[x];
            // Premultiplied: every channel scales with the alpha.
            row[x] = ((((v >> 24) & 0xFF) * k >> 8) << 24) | ((((v >> 16) & 0xFF) * k >> 8) << 16)
                | ((((v >> 8) & 0xFF) * k >> 8) << 8) | ((v & 0xFF) * k >> 8);
        }
    }
}

// One shape: its outline of the given width (0: none) in black with alpha
// 220, then its letters in colour, each through the wipe when there is one.
void drawShape(QPainter &painter, const Glyphs &glyphs, QPointF origin, const QColor &color, double outlineWidth,
               const Wipe *wipe)
{
    // origin lies on the baseline, while the glyph runs count from the layout's top, one ascent
    // higher.
    const QPointF glyphTop(origin.x(), origin.y() - glyphs.ascent);
    if (outlineWidth <= 0 && !wipe) {
        painter.setPen(color);
        drawGlyphs(painter, glyphs, glyphTop);
        return;
    }
    // A stroke lies half outside the letter's edge, and only that half needs to be grown.
    const double r = outlineWidth / 2;
    // Leaves the empty border of at least r + 1 that dilate relies on.
    const int pad = int(std::ceil(r)) + 2;
    // The layer sits at whole coordinates and the fraction moves into inLayer, so the letters keep
    // their exact position: x = 100.4 with a pad of 5 gives a left of 95 and 5.4 inside the layer.
    const double left = std::floor(glyphTop.x()) - pad;
    const double top = std::floor(glyphTop.y()) - pad;
    const QPointF inLayer(glyphTop.x() - left, glyphTop.y() - top);
    const QSize size(int(std::ceil(glyphs.advance)) + 2 * pad + 2, int(std::ceil(glyphs.height)) + 2 * pad + 2);
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    // Empty without a wipe, so it may be indexed only where wipe is set.
    const std::vector<uint> kept = wipe ? wipeColumns(*wipe, left, size.width()) : std::vector<uint>();
    if (outlineWidth > 0) {
        layer.fill(Qt::transparent);
        {
            // Lives in its own block so that painting has ended before the pixels are read. On a
            // transparent layer the alpha left behind is the coverage of the letters.
            QPainter p(&layer);
            p.setPen(Qt::black);
            drawGlyphs(p, glyphs, inLayer);
        }
        const int w = size.width();
        const int h = size.height();
        std::vector<uchar> coverage(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
            for (int x = 0; x < w; ++x)
                coverage[size_t(y) * size_t(w) + size_t(x)] = uchar(qAlpha(row[x]));
        }
        std::vector<uchar> grown;
        dilate(coverage, grown, w, h, r);
        for (int y = 0; y < h; ++y) {
            // The layer is reused for the outline. Black premultiplied has zero colour channels,
            // so only the alpha byte is written: full coverage gives 220, or 110 where the wipe
            // keeps 128 of 256.
            QRgb *row = reinterpret_cast<QRgb *>(layer.scanLine(y));
            const uchar *g = grown.data() + size_t(y) * size_t(w);
            if (wipe) {
                for (int x = 0; x < w; ++x)
                    row[x] = QRgb((uint(g[x]) * kOutlineAlpha / 255 * kept[size_t(x)]) >> 8) << 24;
            } else {
                for (int x = 0; x < w; ++x)
                    row[x] = QRgb(uint(g[x]) * kOutlineAlpha / 255) << 24;
            }
        }
        // Drawn before the letters, which then cover the inner part of the grown shape.
        painter.drawImage(QPointF(left, top), layer);
    }
    if (!wipe) {
        painter.setPen(color);
        drawGlyphs(painter, glyphs, glyphTop);
        return;
    }
    // Clears the outline, or the uninitialised pixels of a new QImage when no outline was drawn.
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setPen(color);
        drawGlyphs(p, glyphs, inLayer);
    }
    applyWipe(layer, kept);
    painter.drawImage(QPointF(left, top), layer);
}

} // namespace

// Only the alpha changes along the gradient, and beyond x0 and x1 the end colours continue. This
// is the same course as in wipeColumns, so a box and its letters are swept together.
QBrush wipeGradientBrush(const QColor &color, double x0, double x1, bool opaqueFirst)
{
    QColor clear = color;
    clear.setAlpha(0);
    QLinearGradient g(QPointF(x0, 0), QPointF(x1, 0));
    g.setColorAt(0, opaqueFirst ? color : clear);
    g.setColorAt(1, opaqueFirst ? clear : color);
    return QBrush(g);
}

// Sizes and margins in the style are thousandths of the height of rect, and elapsed and remaining
// are seconds. A negative position means the style's own, and a negative time draws the text at
// rest, without its appearance effect.
void drawSubtitle(QPainter &painter, const QRectF &rect, const QString &text, const SubtitleStyle &style, int position,
                  double elapsed, double remaining)
{
    if (text.trimmed().isEmpty() || rect.height() < 8)
        return;
    if (position < 0)
        position = style.position;
    const bool tt = style.teletext;
    // Size 50 on a height of 1080 gives letters of 54 pixels.
    const double P = std::max(rect.height() * style.size / 1000.0, kMinPixels);
    // The look's families are often missing here: each has one named stand-in.
    QFont font;
    font.setFamilies(tt ? QStringList{QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono")}
                        : QStringList{style.font, QStringLiteral("DejaVu Sans")});
    font.setPixelSize(int(roundHalfAway(P)));
    font.setWeight(tt ? QFont::Normal : QFont::Bold);
    const QFontMetricsF fm(font);
    const QStringList lines = wrapLines(text, fm, kWidthLimit * rect.width());
    // wrapLines drops spaces only, so it is asked again whether anything is left.
    if (lines.isEmpty())
        return;

    const double L = fm.height() * (tt ? 1.05 : 1.12);
    const int n = int(lines.size());
    const double M = rect.height() * style.margin / 1000.0;
    // A place divides the height left between the margins after the text block. With a height of
    // 1080, a margin of 54 and two lines of 60, 852 is free: place 500 starts at 480, and place
    // 1000 at 906, so the block ends exactly on the bottom margin.
    double firstTop;
    if (position >= kPlacedPosition)
        firstTop =
            rect.top() + M + (rect.height() - 2 * M - n * L) * std::min(position - kPlacedPosition, 1000) / 1000.0;
    else if (position == 1)
        firstTop = rect.top() + M;
    else if (position == 2)
        firstTop = rect.center().y() - n * L / 2;
    else
        firstTop = rect.bottom() - M - n * L;

    const bool running = elapsed >= 0 && remaining >= 0 && style.appear > 0;
    const double T = std::max(style.appearMs / 1000.0, kMinAppear);
    // Stays at 1 until the last T seconds and then falls evenly to 0: with T = 0.5 and 0.2 s left
    // it is 0.4.
    const double W = running ? clamp01(remaining / T) : 1.0;
    const bool wipe = running && style.appear == 2;
    const bool words = running && style.appear == 3;

    // Pairs with the restore at the end, so the caller's hints, pen and opacity come back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Fading in and out are multiplied, so a cue shorter than both together never jumps. The
    // painter's own opacity is kept as a factor.
    if (running && style.appear == 1)
        painter.setOpacity(painter.opacity() * clamp01(elapsed / T) * W);

    const double outlineWidth = std::max(0.12 * P, 1.5);
    // Runs on across lines, so that the first word of a line waits for the last one of the line
    // above.
    int wordIndex = 0;
    for (int i = 0; i < n; ++i) {
        const QString &line = lines.at(i);
        const double w = fm.horizontalAdvance(line);
        double x;
        if (style.align == 1)
            x = rect.left() + kSideInset * rect.width();
        else if (style.align == 2)
            x = rect.right() - kSideInset * rect.width() - w;
        else
            x = rect.center().x() - w / 2;
        const double top = firstTop + i * L;
        // The extra line spacing is split evenly above and below the letters.
        const double baseline = top + (L - fm.height()) / 2 + fm.ascent();

        // g is the front edge of the sweep and E the width of its soft zone, which reaches from g
        // - E to g.
        double g = 0, E = 0;
        bool leaving = false;
        if (wipe) {
            E = std::max(0.25 * w, 1.5 * P);
            const double S = 2 * E + w;
            const double s0 = x - E;
            if (W < 1) {
                // Leaving takes over even if the entrance has not finished. It sweeps the same
                // way, with the clear side first, and all lines go together.
                leaving = true;
                g = s0 + (1 - W) * S;
            } else {
                // Each line waits its turn: with T = 0.5 the second starts at 0.3 s. The cubic
                // makes the front fast at first and slow at the end, with 0.875 of the way done at
                // half time.
                const double q = clamp01((elapsed - i * kLineDelay * T) / T);
                g = s0 + (1 - std::pow(1 - q, 3)) * S;
            }
        }
        const auto brushOf = [&](const QColor &c) {
            if (!wipe)
                return QBrush(c);
            return wipeGradientBrush(c, g - E, g, !leaving);
        };

        // Teletext always has its black box. The fill is exactly one line step high, so the boxes
        // of neighbouring lines meet.
        if (style.box || tt) {
            const double B = 0.25 * P;
            painter.fillRect(QRectF(x - B, top, w + 2 * B, L), brushOf(tt ? QColor(0, 0, 0) : style.boxColor));
        }

        struct Shape
        {
            QString text;
            double x;
            double opacity;
        };
        QList<Shape> shapes;
        if (words) {
            int from = 0;
            while (from < line.size()) {
                const int space = int(line.indexOf(QLatin1Char(' '), from));
                const int to = space < 0 ? int(line.size()) : space;
                if (to > from) {
                    // A word starts every half T and takes half T to fade in: with T = 0.5 the
                    // third word starts at 0.5 s and is full at 0.75 s.
                    const double half = T / 2;
                    // Each word is offset by the width of the text before it, so it stands where
                    // it would in the whole line.
                    shapes.append({line.mid(from, to - from), x + fm.horizontalAdvance(line.left(from)),
                                   W * clamp01((elapsed - wordIndex * half) / half)});
                    ++wordIndex;
                }
                from = to + 1;
            }
        } else {
            shapes.append({line, x, 1.0});
        }

        // The same edges as in brushOf, so that box and text share one front.
        const Wipe sweep{g - E, g, !leaving};
        for (const Shape &s : std::as_const(shapes)) {
            if (s.opacity <= 0)
                continue;
            const double before = painter.opacity();
            painter.setOpacity(before * s.opacity);
            drawShape(painter, shapeText(s.text, font), QPointF(s.x, baseline), style.color,
                      style.outline && !tt ? outlineWidth : 0.0, wipe ? &sweep : nullptr);
            painter.setOpacity(before);
        }
    }
    painter.restore();
}

void drawOpenSubtitles(QPainter &painter, const QRectF &rect, const Project &project, qint64 frame)
{
    // A rate below 2 counts as 1, which also keeps a zero out of the divisions.
    const double rate = project.fps < 2 ? 1.0 : double(project.fps);
    // Tracks are drawn in list order, so a later one lies over an earlier one.
    for (const SubtitleTrack &track : project.subtitles) {
        if (!track.burnIn)
            continue;
        for (const ShownSubtitle &shown : subtitlesShownAt(track, frame))
            drawSubtitle(painter, rect, shown.text, track.style, shown.position, double(shown.elapsed) / rate,
                         double(shown.remaining) / rate);
    }
}

void burnOpenSubtitles(QImage &picture, const Project &project, qint64 frame)
{
    // Saves opening a painter on a picture that no track would change; a null picture could not be
    // painted on at all.
    const bool any = std::any_of(project.subtitles.cbegin(), project.subtitles.cend(),
                                 [](const SubtitleTrack &t) { return t.burnIn && !t.cues.isEmpty(); });
    if (!any || picture.isNull())
        return;
    QPainter painter(&picture);
    drawOpenSubtitles(painter, QRectF(picture.rect()), project, frame);
}

} // namespace editor
