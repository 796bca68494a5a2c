// Type showcase: full-frame typography scenes that step through the clip's words.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"
#include "editor/graphics/motion/showcasepieces.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Draws full-frame scenes in which the clip's words take turns in the foreground. drawTypeShowcase
// gathers the title, the word list, the frame size and an accent colour into a Show and passes it
// to one scene function, between a save and a restore of the painter. A scene paints its
// background first, works out from the clip time which word is current, draws the words, and ends
// with the title label or progress marks where it has them. Timing comes from rollerSchedule, from
// stepOf, or from the scene's own steady motion. The scenes index the list and divide by its size,
// so they need at least one word.
const QColor kInk(14, 15, 19);
const QColor kPaper(236, 232, 223);
const QColor kGrey(150, 152, 160);
const QColor kFlap(18, 19, 24);

// Passed around for a single call: c and g are references, g being the painter that c points to,
// so a Show must not outlive the Ctx it was built from. n is the size of items and must be 1 or
// more.
struct Show
{
    Ctx &c;
    QPainter &g;
    QString title;
    QStringList items;
    int n;
    QColor A;
    double W, H, s;
};

double E(double x)
{
    return easeOutCubic(x);
}

double I(double x)
{
    return easeInCubic(x);
}

double S(double e0, double e1, double x)
{
    return smoothStep(e0, e1, x);
}

QColor faded(const QColor &k, double f)
{
    return fadeColour(k, f);
}

QPen plainPen(const QColor &colour, double width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QFont italic(QFont f)
{
    f.setItalic(true);
    return f;
}

QString twoDigits(int v)
{
    // Pads with a zero on the left and cuts nothing off: 3 gives 03, 12 stays 12 and 100 stays
    // 100.
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Step of looks 7 and 8: the current item and the time into its step.
struct Step
{
    int k;
    // In seconds. It keeps growing on the last item, which has no following step to reset it.
    double e;
};

Step stepOf(const Show &w)
{
    // Shares out the clip less 0.3 s at the end, but gives a word at least 0.6 s. A length of 6.3
    // s and 4 words make steps of 1.5 s, so 3.5 s falls 0.5 s into item 2. In a clip too short for
    // that minimum, the last words are not reached.
    const double step = std::max((w.c.length - 0.3) / w.n, 0.6);
    const int k = std::clamp(int(w.c.t / step), 0, w.n - 1);
    return {k, w.c.t - k * step};
}

void wordRoller(Show &w)
{
    Ctx &c = w.c;
    c.showcaseBackground(kInk, 0.035);
    const QString lead = c.line(1, QString());
    const RollerStep rs = rollerSchedule(c, w.n, 0.35);
    const double r = S(0, 0.5, c.t);
    const QFont font = italic(c.typeFont(0.062 * w.H, true));
    const double h = 0.088 * w.H;
    const double x0 = c.cx() + 0.04 * w.W;
    w.g.setPen(plainPen(faded(Qt::white, 0.08), std::max(w.s, 1.0)));
    w.g.drawLine(QPointF(0, c.cy() - h / 2), QPointF(w.W, c.cy() - h / 2));
    w.g.drawLine(QPointF(0, c.cy() + h / 2), QPointF(w.W, c.cy() + h / 2));
    const auto width = [&](int j) { return textWidth(w.items.at(j).toUpper(), font); };
    // The box slides from the current word's width to the next one's as the list rolls: widths of
    // 300 and 500 give 400 halfway, plus the margin. On the last word both indices are the same,
    // so the width rests.
    const double bw = (rs.position - rs.index) * (width(std::min(rs.index + 1, w.n - 1)) - width(rs.index))
        + width(rs.index) + 0.03 * w.W;
    const QRectF box(x0 - bw / 2, c.cy() - 0.46 * h, bw, 0.92 * h);
    w.g.setPen(Qt::NoPen);
    w.g.setBrush(faded(c.colour, r));
    w.g.drawRect(box);
    const int p0 = int(std::lround(rs.position));
    // Four rows either side are enough, because the opacity reaches 0 about 3.3 rows from the
    // middle.
    for (int j = std::max(p0 - 4, 0); j <= std::min(p0 + 4, w.n - 1); ++j) {
        // Distance in rows from the box. Below half a row the word counts as current and is drawn
        // in white.
        const double d = std::abs(j - rs.position);
        const double alpha = r * clamp01(1 - 0.3 * d);
        if (alpha > 0)
            fillText(w.g, w.items.at(j).toUpper(), font, QPointF(x0, c.cy() + (j - rs.position) * h),
                     faded(d < 0.5 ? QColor(Qt::white) : kGrey, alpha));
    }
    if (!lead.isEmpty()) {
        const QFont leadFont = italic(c.typeFont(0.03 * w.H, true));
        const QString upper = lead.toUpper();
        // fillText is given a centre point, so half the text's width is taken off to hold the
        // right edge at a fixed gap from the box. The lead word therefore shifts as the box
        // changes width.
        fillText(w.g, upper, leadFont, QPointF(box.left() - 0.012 * w.W - textWidth(upper, leadFont) / 2, c.cy()),
                 faded(c.colour, r));
    }
    // The ring and its arrow hang on the box's right edge and move with it in the same way.
    const QPointF P(box.right() + 0.022 * w.W, c.cy());
    w.g.setPen(plainPen(faded(Qt::white, 0.6 * r), 1.5 * w.s));
    w.g.setBrush(Qt::NoBrush);
    w.g.drawEllipse(P, 0.014 * w.H, 0.014 * w.H);
    const double u = w.H;
    w.g.drawLine(QPointF(P.x() - 0.006 * u, P.y()), QPointF(P.x() + 0.006 * u, P.y()));
    w.g.drawLine(QPointF(P.x() + 0.001 * u, P.y() - 0.005 * u), QPointF(P.x() + 0.006 * u, P.y()));
    w.g.drawLine(QPointF(P.x() + 0.001 * u, P.y() + 0.005 * u), QPointF(P.x() + 0.006 * u, P.y()));
    c.kickerLabel(w.title, QPointF(0.04 * w.W, 0.07 * w.H), faded(Qt::white, 0.8 * r), c.colour, false);
    c.progressPills(w.n, rs.index, Qt::white);
}

void cardDeck(Show &w)
{
    Ctx &c = w.c;
    c.showcaseBackground(kPaper, 0);
    const RollerStep rs = rollerSchedule(c, w.n, 0.3);
    // How far the top card has gone: 0 while it rests, approaching 1 as it leaves.
    const double g = rs.position - rs.index;
    const QColor colours[3] = {kInk, c.colour, w.A};
    const QSizeF card(0.3 * w.W, 0.2 * w.H);
    const QFont font = italic(c.typeFont(0.07 * w.H, true));
    const double drop = E(c.t / 0.6);
    // Draws one card about its own centre. The colour follows the index, so a card keeps it while
    // moving up the deck. Indices n and n + 1 come out as blank cards, which leaves two beneath
    // the last word.
    const auto drawCard = [&](int index, QPointF offset, double rotation, double opacity, bool face) {
        if (index >= w.n + 2)
            return;
        const QColor &k = colours[index % 3];
        const double radius = 0.012 * w.H;
        w.g.save();
        w.g.setOpacity(w.g.opacity() * opacity);
        w.g.translate(c.centre + offset);
        w.g.rotate(rotation);
        w.g.setPen(Qt::NoPen);
        const QRectF box(-card.width() / 2, -card.height() / 2, card.width(), card.height());
        // The shadow goes first and is moved down, so that the card covers all but its lower rim.
        w.g.setBrush(faded(Qt::black, 0.18));
        w.g.drawRoundedRect(box.translated(0, 0.012 * w.H), radius, radius);
        w.g.setBrush(k);
        w.g.drawRoundedRect(box, radius, radius);
        if (face && index < w.n) {
            const QColor ink = inkFor(k);
            fillText(w.g, w.items.at(index).toUpper(), font, QPointF(0, 0), ink);
            const QPointF mark(box.right() - 0.03 * w.H, box.top() + 0.03 * w.H);
            w.g.setPen(plainPen(faded(ink, 0.7), 1.3 * w.s));
            w.g.setBrush(Qt::NoBrush);
            w.g.drawEllipse(mark, 0.013 * w.H, 0.013 * w.H);
            const double q = 0.004 * w.H;
            w.g.drawLine(mark + QPointF(-q, q), mark + QPointF(q, -q));
        }
        w.g.restore();
    };
    const int i = rs.index;
    // Cards are painted from the bottom up. At g = 1 this one reaches offset (0.012 W, 0.035 H)
    // and 3 degrees, exactly where the next line's card starts at g = 0. The numbers of the two
    // lines must change together, or the deck jumps at each step.
    drawCard(i + 2, QPointF(-0.01 * w.W + 0.022 * w.W * g, 0.06 * w.H - 0.025 * w.H * g), 7 * g - 4, 1, false);
    // Ends at offset 0 and no rotation, the resting place of the top card. Its word appears
    // halfway through, while the top card is moving away.
    drawCard(i + 1, QPointF(0.012 * w.W * (1 - g), 0.035 * w.H * (1 - g)), 3 - 3 * g, 1, g > 0.5);
    if (g < 1) {
        const double q0 = I(g);
        // Two faint copies that lag behind are drawn before the card itself and serve as a motion
        // trail. Their opacity grows with q0, so nothing shows while the card rests.
        for (int m = 2; m >= 0; --m) {
            const double q = std::max(q0 - 0.05 * m, 0.0);
            // The drop term lets the first card rise into place from 0.3 H below during the
            // opening 0.6 s.
            drawCard(i, QPointF(-0.95 * w.W * q, 0.3 * w.H * (1 - drop) - 0.25 * w.H * q), -28 * q,
                     m > 0 ? 0.25 * q0 : 1, true);
        }
    }
    c.kickerLabel(w.title, QPointF(c.cx(), 0.2 * w.H), faded(kInk, 0.75), c.colour, true);
    c.progressPills(w.n, i, kInk);
}

void numberedList(Show &w)
{
    Ctx &c = w.c;
    QLinearGradient ground(QPointF(0, 0), QPointF(w.W, w.H));
    ground.setColorAt(0, c.colour.lighter(115));
    ground.setColorAt(1, c.colour.darker(125));
    w.g.fillRect(QRectF(0, 0, w.W, w.H), ground);
    const RollerStep rs = rollerSchedule(c, w.n, 0.3);
    const double r = S(0, 0.5, c.t);
    // Reaches one further down than up because the position lies between index and index + 1. Rows
    // farther than about 3.6 away are transparent in any case.
    for (int j = std::max(rs.index - 4, 0); j <= std::min(rs.index + 5, w.n - 1); ++j) {
        // d is the signed distance in rows, a its size, and q the share of the change from large
        // to small, complete one row away.
        const double d = j - rs.position, a = std::abs(d), q = clamp01(a);
        const QFont font = italic(c.typeFont((0.105 - 0.065 * q) * w.H, true));
        const double alpha = r * clamp01(1 - 0.28 * a) * (a < 0.5 ? 1 : 0.55);
        if (!(alpha > 0))
            continue;
        // Rows are 0.06 H apart, and up to 0.05 H more is added to make room for the large word:
        // one row away lies at 0.11 H, two rows at 0.17 H. The extra is 0 at d = 0, so the change
        // of sign there causes no jump.
        const double y = c.cy() + 0.06 * w.H * d + (d > 0 ? 1 : -1) * 0.05 * w.H * q;
        const QString &item = w.items.at(j);
        // Adding half the width to the centre point lines the words up on the left at 0.3 W,
        // whatever their length or size.
        fillText(w.g, item, font, QPointF(0.3 * w.W + textWidth(item, font) / 2, y), faded(Qt::white, alpha));
        // The number and dash belong to the row nearest the middle and change over at the half-row
        // point, together with the opacity.
        if (a < 0.5) {
            fillText(w.g, twoDigits(j + 1), c.typeFont(0.022 * w.H, true), QPointF(0.245 * w.W, y),
                     faded(Qt::white, alpha));
            w.g.setPen(plainPen(faded(Qt::white, alpha), 2 * w.s));
            w.g.drawLine(QPointF(0.262 * w.W, y), QPointF(0.284 * w.W, y));
        }
    }
    c.kickerLabel(w.title, QPointF(0.04 * w.W, 0.07 * w.H), faded(Qt::white, 0.85 * r), Qt::white, false);
    c.progressPills(w.n, rs.index, Qt::white);
}

void tagGrid(Show &w)
{
    Ctx &c = w.c;
    c.showcaseBackground(kInk, 0.03);
    const QFont font = c.typeFont(0.022 * w.H, false);
    const double gap = 0.035 * w.W;
    const double r = S(0, 0.6, c.t);
    int highlighted = -1;
    QList<double> widths;
    for (const QString &item : w.items)
        widths.append(textWidth(item, font) + 0.04 * w.W);
    // Length of one run of all the tags, gaps included. The rows repeat at this distance.
    double R = 0;
    for (double width : widths)
        R += width + gap;
    // The loop below moves on by R, so a length of zero would never end it.
    if (!(R > 0))
        return;
    for (int k = 0; k < 3; ++k) {
        const double y = c.cy() + (k - 1) * 0.1 * w.H;
        // The middle row moves left and the outer two right, at 0.035 of the width a second.
        const double shift = (k == 1 ? -1 : 1) * 0.035 * w.W * c.t;
        // fmod keeps the sign of the shift, so one R is subtracted to start left of the frame for
        // both directions. With R 1000 and a shift of -67 the runs begin at -1067, -67, 933 and so
        // on.
        for (double start = std::fmod(shift, R) - R; start < R + w.W; start += R) {
            double x = start;
            for (int l = 0; l < w.n; ++l) {
                // Each row starts three tags further into the list, so the same word need not
                // stand in a column.
                const int item = (3 * k + l) % w.n;
                const double width = widths.at(item);
                const double left = x;
                x += width + gap;
                // Only the tags that reach into the picture.
                if (left + width < 0 || left > w.W)
                    continue;
                const QRectF box(left, y - 0.025 * w.H, width, 0.05 * w.H);
                // Full strength within an eighth of the width from the centre, falling to a
                // quarter at the frame's sides.
                const double alpha = r * clamp01(1.25 - std::abs(box.center().x() - c.cx()) / (0.5 * w.W));
                // Half a gap is counted to each tag, so the highlight passes straight to the next
                // one and does not go out while a gap crosses the centre.
                const bool lit = k == 1 && std::abs(box.center().x() - c.cx()) <= width / 2 + gap / 2;
                if (lit) {
                    drawPanel(w.g, box, faded(c.colour, alpha), Qt::transparent, 1.2 * w.s);
                    fillText(w.g, w.items.at(item), font, box.center(), faded(inkFor(c.colour), alpha));
                    // Lit tags occur in row k = 1 alone, where 3 * k + l is l + 3, so this is the
                    // same list index as item.
                    highlighted = (l + 3) % w.n;
                } else {
                    drawPanel(w.g, box, faded(Qt::white, 0.04 * alpha), faded(Qt::white, 0.25 * alpha), 1.2 * w.s);
                    fillText(w.g, w.items.at(item), font, box.center(), faded(Qt::white, 0.8 * alpha));
                }
            }
        }
    }
    c.kickerLabel(w.title, QPointF(c.cx(), c.cy() - 0.2 * w.H), faded(Qt::white, 0.8 * r), c.colour, true);
    // Falls back on the first mark if no tag was lit.
    c.progressPills(w.n, std::max(highlighted, 0), Qt::white);
}

void sliceLine(Show &w)
{
    Ctx &c = w.c;
    c.showcaseBackground(kInk, 0.03);
    const RollerStep rs = rollerSchedule(c, w.n, 0.01);
    const QString word = w.items.at(rs.index).toUpper();
    const QFont font = italic(c.typeFont(0.12 * w.H, true));
    const double width = textWidth(word, font);
    // The same step length as in stepOf, needed here to turn the fraction of a step into seconds.
    const double step = std::max((c.length - 0.3) / w.n, 0.6);
    // The word is uncovered from left to right in the first 0.35 s of its step.
    const double v = E(rs.fraction * step / 0.35);
    // The exit takes the last 0.3 s of a step. With a step of 1.5 s and a fraction of 0.9, 0.15 s
    // remain, so the eased value is that of 0.5. The last word has no exit and stays.
    const double o = rs.index < w.n - 1 ? I(1 - (1 - rs.fraction) * step / 0.3) : 0.0;
    w.g.setPen(plainPen(c.colour, 2 * w.s));
    w.g.drawLine(QPointF(0, c.cy()), QPointF(w.W, c.cy()));
    // A short bright dash runs along the line and starts again about every 1.8 s.
    const double u = std::fmod(0.55 * c.t, 1.0);
    w.g.setPen(plainPen(faded(Qt::white, 0.9), 3 * w.s));
    w.g.drawLine(QPointF(u * w.W - 0.04 * w.W, c.cy()), QPointF(u * w.W, c.cy()));
    // Cuts the word into four strips of 0.035 H. On leaving, even strips go left and odd ones
    // right, by 0.6 to 1.35 frame widths, so they separate as they go.
    for (int m = 0; m < 4; ++m) {
        const double dx = (m % 2 == 1 ? 1 : -1) * o * (0.25 * m + 0.6) * w.W;
        w.g.save();
        // The clip moves by the same dx as the text, so a strip carries its own slice of the
        // letters. The extra pixel of height closes the seams between strips.
        w.g.setClipRect(QRectF(c.cx() - width / 2 - 0.05 * w.W + dx, c.cy() - 0.07 * w.H + 0.035 * w.H * m,
                               (0.1 * w.W + width) * v, 0.035 * w.H + 1));
        fillText(w.g, word, font, QPointF(c.cx() + dx, c.cy()), faded(Qt::white, 1 - 0.6 * o));
        w.g.restore();
    }
    c.kickerLabel(w.title, QPointF(c.cx(), c.cy() - 0.17 * w.H), faded(Qt::white, 0.75), c.colour, true);
    c.progressPills(w.n, rs.index, Qt::white);
}

void selectionFrame(Show &w)
{
    Ctx &c = w.c;
    c.showcaseBackground(kPaper, 0.05);
    const RollerStep rs = rollerSchedule(c, w.n, 0.35);
    const QFont font = c.typeFont(0.05 * w.H, true);
    const double h = 0.075 * w.H;
    const double r = S(0, 0.5, c.t);
    for (int j = std::max(rs.index - 3, 0); j <= std::min(rs.index + 4, w.n - 1); ++j) {
        const double a = std::abs(j - rs.position);
        fillText(w.g, w.items.at(j), font, QPointF(c.cx(), c.cy() + (j - rs.position) * h),
                 faded(kInk, r * clamp01(1 - 0.3 * a) * (a < 0.5 ? 1 : 0.25)));
    }
    const auto width = [&](int j) { return textWidth(w.items.at(j), font); };
    // Blends the widths of the current and the next word, so the frame resizes while the list
    // moves.
    const double bw = (rs.position - rs.index) * (width(std::min(rs.index + 1, w.n - 1)) - width(rs.index))
        + width(rs.index) + 0.02 * w.W;
    const QRectF box(c.cx() - bw / 2, c.cy() - 0.45 * h, bw, 0.9 * h);
    // Starts 5 percent into a step and completes at 30 percent, so the frame appears anew for each
    // word.
    const double pop = easeOutBack(4 * (rs.fraction - 0.05)) * r;
    const QPen pen = plainPen(faded(c.colour, pop), 1.6 * w.s);
    w.g.setPen(pen);
    w.g.setBrush(Qt::NoBrush);
    w.g.drawRect(box);
    w.g.setBrush(Qt::white);
    const double q = 0.008 * w.H;
    for (const QPointF &corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        w.g.drawRect(QRectF(corner - QPointF(q / 2, q / 2), QSizeF(q, q)));
    // Dividing by the scale gives the size in design units, so the label reads the same at other
    // output sizes: 300 pixels at scale 0.5 show as 600.
    const QString size =
        QStringLiteral("%1 × %2").arg(std::lround(box.width() / w.s)).arg(std::lround(box.height() / w.s));
    const QFont small = c.typeFont(0.013 * w.H, false);
    const QSizeF tag(textWidth(size, small) + 0.012 * w.W, 0.022 * w.H);
    const QRectF tagBox(QPointF(box.center().x() - tag.width() / 2, box.bottom() + 0.012 * w.H), tag);
    w.g.setPen(Qt::NoPen);
    w.g.setBrush(faded(c.colour, pop));
    w.g.drawRoundedRect(tagBox, 0.004 * w.H, 0.004 * w.H);
    fillText(w.g, size, small, tagBox.center(), faded(Qt::white, pop));
    // Tip of the mouse pointer. It hangs on the frame's lower right corner and sways slightly with
    // time.
    const QPointF T(box.right() + 0.01 * w.W + 0.004 * w.W * std::sin(3 * c.t), box.bottom() + 0.012 * w.H);
    const double u = 0.03 * w.H;
    w.g.setPen(plainPen(Qt::white, 1.4 * w.s));
    w.g.setBrush(faded(kInk, r));
    // The arrow's outline as multiples of u, starting at the tip, so that it scales with the
    // frame's height.
    w.g.drawPolygon(
        QPolygonF({T, T + QPointF(0, u), T + QPointF(0.28 * u, 0.75 * u), T + QPointF(0.5 * u, 1.1 * u),
                   T + QPointF(0.62 * u, 1.02 * u), T + QPointF(0.42 * u, 0.7 * u), T + QPointF(0.75 * u, 0.7 * u)}));
    c.kickerLabel(w.title, QPointF(0.04 * w.W, 0.07 * w.H), faded(kInk, 0.7 * r), c.colour, false);
    c.progressPills(w.n, rs.index, kInk);
}

void orbitTags(Show &w)
{
    Ctx &c = w.c;
    c.showcaseBackground(kInk, 0);
    QRadialGradient glow(c.centre, 0.7 * w.W);
    glow.setColorAt(0, faded(c.colour, 0.12));
    glow.setColorAt(1, faded(c.colour, 0));
    w.g.fillRect(QRectF(0, 0, w.W, w.H), glow);
    const QString headline = c.line(1, QStringLiteral("Our favourite things"));
    const QFont font = c.typeFont(0.018 * w.H, false);
    // The largest multiple of n up to n + 15, which is at least 16: 4 words give 16 tags, 20 words
    // give 20. A whole multiple lets the list run on without a break where the ring closes.
    const int N = (w.n + 15) - ((w.n + 15) % w.n);
    const double span = 11.0 * N;
    int nearest = 0;
    double best = 1e9;
    for (int l = 0; l < N; ++l) {
        // Tags stand 11 degrees apart and turn by 9 degrees a second. fmod can return a negative
        // value, which the next lines bring back into 0 to span.
        double e = std::fmod(11.0 * l - 9 * c.t, span);
        if (e < 0)
            e += span;
        // Takes the shorter way round and puts 0 at the top: with a span of 176, e = 170 becomes
        // -6 and an angle of -96 degrees, 6 away from the top.
        const double a = (e < span / 2 ? e : e - span) - 90;
        const double dev = std::abs(a + 90);
        if (dev < best) {
            best = dev;
            nearest = l;
        }
        // Tags come in 0.03 s after one another. They are at full strength up to 15 degrees from
        // the top and gone at 90.
        const double alpha = S(0, 0.6, c.t - 0.03 * l) * clamp01(1.2 - dev / 75);
        if (!(alpha > 0))
            continue;
        const double rad = a * M_PI / 180;
        // The ellipse is centred 0.75 H below the middle of the frame, so its top passes 0.2 H
        // above the middle and the lower part is out of sight.
        const QPointF at(c.cx() + 0.55 * w.W * std::cos(rad), c.cy() + 0.75 * w.H + 0.95 * w.H * std::sin(rad));
        const QString &tag = w.items.at(l % w.n);
        const QSizeF size(textWidth(tag, font) + 0.025 * w.W, 0.04 * w.H);
        const QRectF box(at - QPointF(size.width() / 2, size.height() / 2), size);
        // Half the 11 degree spacing, so the highlight passes from one tag to its neighbour as
        // they go by the top.
        if (dev < 5.5) {
            drawPanel(w.g, box, faded(c.colour, alpha), Qt::transparent, 1.2 * w.s);
            fillText(w.g, tag, font, at, faded(inkFor(c.colour), alpha));
        } else {
            drawPanel(w.g, box, Qt::transparent, faded(Qt::white, 0.55 * alpha), 1.2 * w.s);
            fillText(w.g, tag, font, at, faded(Qt::white, alpha));
        }
    }
    const QFont big = italic(c.typeFont(0.075 * w.H, true));
    // Types 24 characters a second after a pause of 0.2 s: 12 at 0.7 s. The count is capped at the
    // headline's length.
    const int shown = std::min(int(24 * std::max(c.t - 0.2, 0.0)), int(headline.size()));
    const QString prefix = headline.left(shown);
    // Placed by the full headline's left edge plus half the typed part, so the letters already
    // there stay still as more arrive.
    fillText(w.g, prefix, big,
             QPointF(c.cx() - textWidth(headline, big) / 2 + textWidth(prefix, big) / 2, c.cy() + 0.03 * w.H),
             Qt::white);
    // The counter names the tag nearest the top, brought back from its place on the ring to its
    // place in the list.
    fillText(w.g, QStringLiteral("%1 / %2").arg(twoDigits(nearest % w.n + 1), twoDigits(w.n)),
             c.typeFont(0.016 * w.H, false), QPointF(c.cx(), c.cy() + 0.1 * w.H),
             faded(Qt::white, 0.6 * S(0.5, 1, c.t)));
    c.kickerLabel(w.title, QPointF(c.cx(), 0.08 * w.H), faded(Qt::white, 0.7), c.colour, true);
}

void splitFlap(Show &w)
{
    Ctx &c = w.c;
    QRadialGradient ground(c.centre, 0.75 * w.W);
    ground.setColorAt(0, c.colour.lighter(125));
    ground.setColorAt(1, c.colour.darker(120));
    w.g.fillRect(QRectF(0, 0, w.W, w.H), ground);
    const Step st = stepOf(w);
    // Runs from 0 to 1 over the first 0.4 s of a step. The first word has nothing to flip from and
    // is shown at once.
    const double phi = st.k < 1 ? 1.0 : clamp01(st.e / 0.4);
    const QString current = w.items.at(st.k).toUpper();
    const QString previous = w.items.at(std::max(st.k - 1, 0)).toUpper();
    QFont font = c.typeFont(0.12 * w.H, true);
    font.setLetterSpacing(QFont::PercentageSpacing, 108);
    const QRectF F(c.cx() - 0.22 * w.W, c.cy() - 0.13 * w.H, 0.44 * w.W, 0.26 * w.H);
    const double radius = 0.02 * w.H;
    w.g.save();
    const double pop = easeOutBack(c.t / 0.6);
    // Scales the whole board about the frame's centre as it opens; the matching restore comes
    // after the hinge line.
    w.g.translate(c.centre);
    w.g.scale(pop, pop);
    w.g.translate(-c.centre);
    w.g.setPen(Qt::NoPen);
    w.g.setBrush(faded(Qt::black, 0.3));
    w.g.drawRoundedRect(F.translated(0, 0.015 * w.H), radius, radius);
    // Draws the full flap and word but lets only one half through. The clip is set before the
    // scaling, so it keeps its place while the content is squeezed towards the hinge at
    // mid-height. The shade darkens flap and letters together.
    const auto flapHalf = [&](const QString &word, bool top, double scaleY, double shade) {
        const double k = clamp01(shade);
        w.g.save();
        w.g.setClipRect(top ? QRectF(F.left(), F.top(), F.width(), F.height() / 2)
                            : QRectF(F.left(), c.cy(), F.width(), F.height() / 2));
        w.g.translate(0, c.cy());
        w.g.scale(1, scaleY);
        w.g.translate(0, -c.cy());
        w.g.setPen(Qt::NoPen);
        w.g.setBrush(QColor::fromRgbF(float(kFlap.redF() * k), float(kFlap.greenF() * k), float(kFlap.blueF() * k)));
        w.g.drawRoundedRect(F, radius, radius);
        fillText(w.g, word, font, c.centre, QColor::fromRgbF(float(k), float(k), float(k)));
        w.g.restore();
    };
    // The still halves go first and the moving one on top. The new word's upper half is already in
    // place and comes into view as the old one folds down over it.
    flapHalf(current, true, 1, 1);
    flapHalf(phi < 0.5 ? previous : current, false, 1, 1);
    // At phi 0.25 the old upper half is at half height with shade 0.775. At 0.5 the new lower half
    // takes over at the same shade, 0.55, so the change does not flicker. The minimum of 0.001
    // avoids a scale of zero, which cannot be inverted.
    if (phi < 0.5)
        flapHalf(previous, true, std::max(1 - 2 * phi, 0.001), 1 - 0.45 * 2 * phi);
    else if (phi < 1)
        flapHalf(current, false, std::max(2 * phi - 1, 0.001), 0.55 + 0.45 * (2 * phi - 1));
    w.g.setPen(plainPen(faded(c.colour, 0.8), 2 * w.s));
    w.g.drawLine(QPointF(F.left(), c.cy()), QPointF(F.right(), c.cy()));
    w.g.restore();
    c.kickerLabel(w.title, QPointF(c.cx(), F.top() - 0.04 * w.H), faded(Qt::white, 0.85), Qt::white, true);
    c.progressPills(w.n, st.k, Qt::white);
}

void moodWipe(Show &w)
{
    Ctx &c = w.c;
    const Step st = stepOf(w);
    const QColor palette[4] = {kPaper, c.colour, kInk, w.A};
    const QColor current = palette[st.k % 4];
    // Adding 3 instead of subtracting 1 keeps the index from being negative: step 1 gives 0 and
    // step 4 gives 3.
    const QColor previous = palette[(st.k + 3) % 4];
    const double wipe = st.k < 1 ? 1.0 : easeInOutCubic(st.e / 0.45);
    // The old colour fills the frame first, then the new one rises over it from the bottom edge in
    // 0.45 s. The first word starts on its own colour, with no wipe.
    w.g.fillRect(QRectF(0, 0, w.W, w.H), st.k < 1 ? current : previous);
    w.g.fillRect(QRectF(0, (1 - wipe) * w.H, w.W, wipe * w.H), current);
    const QString mood = w.items.at(st.k).toUpper();
    const QFont font = italic(c.typeFont(0.14 * w.H, true));
    const QColor ink = inkFor(current);
    // Left edge of the centred word. Letters are placed one after another from here, each by its
    // own width.
    double x = c.cx() - textWidth(mood, font) / 2;
    int l = 0;
    // k counts UTF-16 units and l counts letters, so the delay between letters stays even when a
    // character takes two units.
    for (qsizetype k = 0; k < mood.size(); ++k, ++l) {
        // Keeps a surrogate pair together, as half of one is not a printable character.
        const qsizetype len = mood.at(k).isHighSurrogate() && k + 1 < mood.size() ? 2 : 1;
        const QString letter = mood.mid(k, len);
        k += len - 1;
        const double advance = textWidth(letter, font);
        // Letter l starts 0.25 + 0.035 l seconds into the step and takes 0.35 s: the fifth runs
        // from 0.39 to 0.74 s. The wait lets the wipe get under way first.
        const double q = E((st.e - 0.25 - 0.035 * l) / 0.35);
        if (q > 0)
            fillText(w.g, letter, font, QPointF(x + advance / 2, c.cy() + 0.08 * w.H * (1 - q)), faded(ink, q));
        // Moves on for letters not yet visible too, so those that follow keep their places.
        x += advance;
    }
    // Without a title the label would be an empty panel, so it is left out.
    if (!w.title.isEmpty()) {
        QFont small = c.typeFont(0.015 * w.H, true);
        small.setLetterSpacing(QFont::AbsoluteSpacing, 0.003 * w.H);
        const QString upper = w.title.toUpper();
        const QRectF pill(0.04 * w.W, 0.06 * w.H, textWidth(upper, small) + 0.024 * w.W, 0.034 * w.H);
        drawPanel(w.g, pill, ink, Qt::transparent, 0);
        fillText(w.g, upper, small, pill.center(), current);
    }
    const double side = 0.022 * w.H;
    // A row of the four palette colours at the lower left; the one now filling the frame gets a
    // stronger outline.
    for (int k = 0; k < 4; ++k) {
        const bool on = palette[k] == current;
        w.g.setPen(plainPen(on ? ink : faded(ink, 0.3), on ? 2 * w.s : w.s));
        w.g.setBrush(palette[k]);
        w.g.drawRect(QRectF(0.04 * w.W + 1.4 * side * k, 0.92 * w.H, side, side));
    }
    c.progressPills(w.n, st.k, ink);
}

// Returns a non-empty list for whatever number it is given, because the scenes cannot work with an
// empty one.
QStringList fallbackItems(int look)
{
    switch (look) {
    case 0:
        return {QStringLiteral("DESIGN"), QStringLiteral("BUILD"), QStringLiteral("LAUNCH")};
    case 1:
        return {QStringLiteral("IDEAS"), QStringLiteral("STORY"), QStringLiteral("LIGHT")};
    case 2:
        return {QStringLiteral("Editing"), QStringLiteral("Colour"), QStringLiteral("Sound")};
    case 3:
        return {QStringLiteral("Film"), QStringLiteral("News"), QStringLiteral("Sport"), QStringLiteral("Music")};
    case 4:
        return {QStringLiteral("CUT"), QStringLiteral("MIX"), QStringLiteral("PLAY")};
    case 5:
        return {QStringLiteral("Idea"), QStringLiteral("Script"), QStringLiteral("Shoot")};
    case 6:
        return {QStringLiteral("Film"), QStringLiteral("Music"), QStringLiteral("Books"), QStringLiteral("Travel")};
    case 7:
        return {QStringLiteral("HELLO"), QStringLiteral("BAREV"), QStringLiteral("CIAO")};
    default:
        return {QStringLiteral("BOLD"), QStringLiteral("CALM"), QStringLiteral("READY")};
    }
}

} // namespace

void drawTypeShowcase(Ctx &c, int look)
{
    // Numbers outside 0 to 7 are mapped to 8 here, so the choice of lines, the fallback words and
    // the switch below agree on the same scene.
    const int l = look >= 0 && look <= 7 ? look : 8;
    // Word roller and Orbit tags keep line 2 for themselves; the others list from it.
    const int first = l == 0 || l == 6 ? 2 : 1;
    const QStringList items = c.linesFrom(first, fallbackItems(l));
    // The initialisers follow the order in which Show declares its members, so a field added there
    // must be added here in the same place.
    Show w{c,        *c.painter, c.line(0, QString()), items, int(items.size()), vividHue(c.colour, 150), c.width,
           c.height, c.scale};
    // The scenes leave their pens and brushes set, so the caller's painter state is put back here
    // once for all of them.
    c.painter->save();
    switch (l) {
    case 0:
        wordRoller(w);
        break;
    case 1:
        cardDeck(w);
        break;
    case 2:
        numberedList(w);
        break;
    case 3:
        tagGrid(w);
        break;
    case 4:
        sliceLine(w);
        break;
    case 5:
        selectionFrame(w);
        break;
    case 6:
        orbitTags(w);
        break;
    case 7:
        splitFlap(w);
        break;
    default:
        moodWipe(w);
        break;
    }
    c.painter->restore();
}

} // namespace editor
