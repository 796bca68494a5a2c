/*
 * Draws callouts over a picture: a pulsing marker, a thin line leading away from it and one of
 * eight text panels where the line ends. drawCallouts picks line and panel from look, gathers what
 * the panels share in one Callout, then paints marker, line and panel in that order. The drawing
 * follows from c.t and the text alone, with nothing remembered between frames: the marker appears
 * by 0.3, the line grows from 0.2 to 0.7 and the panels open from about 0.6. Positions and sizes
 * are fractions of the frame, so the layout scales with it.
 */
#include "editor/graphics/motion/calloutpieces.h"
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

namespace editor {

QFont condensedFont(const Ctx &c, double px, bool bold)
{
    QFont f;
    if (c.font.isEmpty())
        f.setFamilies({QStringLiteral("Bahnschrift SemiBold Condensed"), QStringLiteral("Liberation Sans Narrow"),
                       QStringLiteral("DejaVu Sans")});
    else
        f.setFamilies({c.font, QStringLiteral("DejaVu Sans")});
    // Qt needs a pixel size above zero, and rounding NaN or infinity gives no usable number, so
    // those become 1 and tiny sizes are raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(std::isfinite(px) ? px : 1))));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

void anchorMarker(const Ctx &c, QPointF anchor, double reveal)
{
    // The negated test also returns for NaN, which a plain reveal <= 0 would let through.
    if (!(reveal > 0))
        return;
    QPainter &p = *c.painter;
    const double h = c.height, s = c.scale;
    p.save();
    p.setBrush(Qt::NoBrush);
    // The phase runs from 0 to 1 every 1.6 while the outer ring grows and fades. With h = 1000 its
    // radius goes from 9 to 31.5 pixels and its opacity from 0.6 to 0, so the jump back to phase 0
    // happens while the ring is invisible.
    const double phase = std::fmod(c.t, 1.6) / 1.6;
    p.setPen(QPen(fadeColour(Qt::white, clamp01(0.6 * (1 - phase) * reveal)), 1.2 * s, Qt::SolidLine, Qt::SquareCap,
                  Qt::BevelJoin));
    const double pulse = 0.009 * h * (1 + 2.5 * phase);
    p.drawEllipse(anchor, pulse, pulse);
    p.setPen(QPen(fadeColour(Qt::white, clamp01(reveal)), 1.5 * s, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // An ease-out-back curve passes 1 before it settles, which is welcome for a radius but not for
    // an alpha, so only the opacities are clamped.
    const double ring = 0.009 * h * easeOutBack(reveal);
    p.drawEllipse(anchor, ring, ring);
    p.setPen(Qt::NoPen);
    p.setBrush(fadeColour(c.colour, clamp01(reveal)));
    p.drawEllipse(anchor, 0.45 * 0.009 * h, 0.45 * 0.009 * h);
    p.restore();
}

void leaderLine(const Ctx &c, const QPolygonF &points, double fraction)
{
    // first() below needs at least one point. A single point gives a path without length.
    if (points.isEmpty())
        return;
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    drawPathPart(*c.painter, path, fraction,
                 QPen(fadeColour(Qt::white, 0.85), 1.4 * c.scale, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

namespace {

const QColor kDarkInk(14, 15, 19);

double adv(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// fillText takes the centre of the text, so half the advance turns x into the left edge. Text that
// is still being typed therefore keeps its first letter in place.
void leftText(QPainter &p, const QString &text, const QFont &font, double x, double y, const QColor &colour)
{
    fillText(p, text, font, QPointF(x + adv(text, font) / 2, y), colour);
}

void rightText(QPainter &p, const QString &text, const QFont &font, double x, double y, const QColor &colour)
{
    fillText(p, text, font, QPointF(x - adv(text, font) / 2, y), colour);
}

// Holds references, so it must not outlive the Ctx and painter it was built from. u is the opening
// progress, which starts at c.t = 0.6 and completes at 1.0.
struct Callout
{
    Ctx &c;
    QPainter &p;
    double w, h, s;
    QString title, sub;
    double u;
};

void titleBox(Callout &k, bool slanted)
{
    const QString upper = k.title.toUpper();
    const QFont f = condensedFont(k.c, 0.045 * k.h, true);
    // The 0.03 w is a margin of 0.015 w on both sides of the full title. The box is centred on 0.4
    // h, the height at which its leader line ends.
    const QRectF box(0.5 * k.w, 0.365 * k.h, (0.03 * k.w + adv(upper, f)) * k.u, 0.07 * k.h);
    k.p.save();
    k.p.setPen(Qt::NoPen);
    if (!slanted) {
        k.p.setBrush(Qt::white);
        k.p.drawRect(box);
        k.p.setPen(QPen(Qt::white, 1.2 * k.s, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        k.p.setBrush(Qt::NoBrush);
        const double g = 0.004 * k.h;
        k.p.drawRect(box.adjusted(-g, -g, g, g));
    } else {
        // The top edge moves right and the bottom edge left by d, which turns the box into a
        // parallelogram of the same width.
        const double d = 0.012 * k.h;
        k.p.setBrush(k.c.colour);
        k.p.drawPolygon(QPolygonF({box.topLeft() + QPointF(d, 0), box.topRight() + QPointF(d, 0),
                                   box.bottomRight() - QPointF(d, 0), box.bottomLeft() - QPointF(d, 0)}));
    }
    // Keeps the letters from running ahead of the widening box. The extra 0.02 h on each side
    // leaves room for the 0.012 h slant.
    k.p.setClipRect(box.adjusted(-0.02 * k.h, 0, 0.02 * k.h, 0), Qt::IntersectClip);
    QFont face = f;
    face.setStyle(slanted ? QFont::StyleItalic : QFont::StyleNormal);
    const QString typed = typewriterText(upper, 0.85, k.c.t, 28);
    fillText(k.p, typed, face, QPointF(box.left() + 0.015 * k.w + adv(typed, f) / 2, box.center().y()),
             slanted ? inkFor(k.c.colour) : kDarkInk);
    k.p.restore();
    if (k.sub.isEmpty())
        return;
    const QFont small = condensedFont(k.c, 0.018 * k.h, false);
    const QString text = typewriterText(k.sub.toUpper(), 1.2, k.c.t, 40);
    // Sized from the letters typed so far, so the band widens with the text and band.center()
    // stays the centre of both.
    const QRectF band(0.5 * k.w, box.bottom() + 0.008 * k.h, 0.012 * k.w + adv(text, small), 0.026 * k.h);
    if (!slanted) {
        k.p.setPen(Qt::NoPen);
        k.p.setBrush(k.c.colour);
        k.p.drawRect(band);
    }
    // The slanted look has no band behind this line, so its text is white instead of an ink chosen
    // to suit the clip colour.
    fillText(k.p, text, small, band.center(), slanted ? QColor(Qt::white) : inkFor(k.c.colour));
}

void countdown(Callout &k)
{
    static const QRegularExpression kNonDigits(QStringLiteral("[^0-9]+"));
    // Digits are picked out of free text, so "2d 14h 37m" gives 2, 14 and 37. Missing numbers are
    // filled by position: "5" alone gives 5, 14, 37. A number too large for int reads as 0.
    const QStringList parts = k.sub.split(kNonDigits, Qt::SkipEmptyParts);
    const QList<int> fallback = {2, 14, 37};
    QList<qint64> d;
    for (int i = 0; i < 3; ++i)
        d.append(i < parts.size() ? parts.at(i).toInt(nullptr, 10) : fallback.at(i));
    // Everything is counted in the smallest unit and drops by one for each whole step of c.t after
    // 1.4. The fallback gives 2880 + 840 + 37 = 3757; at c.t = 3.5 two steps have passed, and 3755
    // splits back into 2, 14, 35. Typed values may exceed their range: 0 30 0 shows as 1, 6, 0.
    qint64 n = 1440 * d.at(0) + 60 * d.at(1) + d.at(2) - qint64(std::max(k.c.t - 1.4, 0.0));
    // Holds the display at zero once the count has run out.
    if (n < 1)
        n = 0;
    const QList<qint64> shown = {n / 1440, (n / 60) % 24, n % 60};
    fillText(k.p, typewriterText(k.title.toUpper(), 0.7, k.c.t, 28), condensedFont(k.c, 0.018 * k.h, true),
             QPointF(0.59 * k.w, 0.24 * k.h), Qt::white);
    const QFont f = condensedFont(k.c, 0.05 * k.h, true);
    for (int i = 0; i < 3; ++i) {
        const double pop = easeOutBack((k.c.t - 0.7 - 0.12 * i) / 0.35);
        if (pop <= 0)
            continue;
        const QRectF box(0.52 * k.w + 0.051 * k.w * i, 0.26 * k.h, 0.045 * k.w, 0.08 * k.h);
        k.p.save();
        // Moving the origin to the box centre makes the box and its digits unfold from the middle
        // line instead of sliding down from the top of the frame.
        k.p.translate(box.center());
        k.p.scale(1, pop);
        k.p.translate(-box.center());
        k.p.fillRect(box, i == 2 ? k.c.colour : QColor(Qt::white));
        fillText(k.p, QStringLiteral("%1").arg(shown.at(i), 2, 10, QLatin1Char('0')), f, box.center(),
                 i == 2 ? inkFor(k.c.colour) : kDarkInk);
        k.p.restore();
    }
}

void steps(Callout &k)
{
    QStringList items = k.c.linesFrom(0, {QStringLiteral("PLAN"), QStringLiteral("BUILD"), QStringLiteral("LAUNCH")});
    const QFont number = condensedFont(k.c, 0.02 * k.h, true);
    const QFont labelFont = condensedFont(k.c, 0.035 * k.h, true);
    const QFont detailFont = condensedFont(k.c, 0.016 * k.h, false);
    for (int i = 0; i < items.size(); ++i) {
        const double pop = easeOutBack((k.c.t - 0.7 - 0.25 * i) / 0.35);
        if (pop <= 0)
            break; // later steps start later still
        const QPointF centre(0.56 * k.w, 0.3 * k.h + 0.09 * k.h * i);
        // The 0.02 h allows for the circle's radius, so a step is dropped only when its circle is
        // below the frame too. With i = 9 the centre is at 1.11 h and the loop ends, however long
        // the list.
        if (centre.y() - 0.02 * k.h > k.h)
            break; // steps below the picture cannot show
        k.p.setPen(QPen(Qt::white, 1.4 * k.s, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        k.p.setBrush(i == items.size() - 1 ? k.c.colour : kDarkInk);
        k.p.drawEllipse(centre, 0.018 * k.h * pop, 0.018 * k.h * pop);
        fillText(k.p, QString::number(i + 1), number, centre, Qt::white);
        // An item may carry a detail after a bar, as in "BUILD | two weeks". split returns at
        // least one part even for an empty item, so at(0) is valid; parts after the second are not
        // drawn.
        const QStringList parts = items.at(i).split(QLatin1Char('|'));
        const QString label = parts.at(0).trimmed().toUpper();
        leftText(k.p, typewriterText(label, 0.8 + 0.25 * i, k.c.t, 28), labelFont, 0.59 * k.w, centre.y(), Qt::white);
        // Placed after the width of the whole label, not of the typed part, so the detail stays
        // still during the typing.
        if (parts.size() > 1)
            leftText(k.p, parts.at(1).trimmed().toUpper(), detailFont, 0.59 * k.w + adv(label, labelFont) + 0.01 * k.w,
                     centre.y(), fadeColour(Qt::white, 0.6 * clamp01(pop)));
    }
}

void specSheet(Callout &k)
{
    static const QRegularExpression kSplit(QStringLiteral("\\s*[|:]\\s*"));
    const QString upper = k.title.toUpper();
    const QFont f = condensedFont(k.c, 0.032 * k.h, true);
    const double a = textWidth(upper, f);
    // The width opens with u, but the title below is centred on the full width and clipped to the
    // header, so it is uncovered from left to right without moving.
    const QRectF header(0.52 * k.w, 0.295 * k.h, (a + 0.02 * k.w) * k.u, 0.05 * k.h);
    k.p.setPen(Qt::NoPen);
    k.p.setBrush(k.c.colour);
    k.p.drawRect(header);
    k.p.save();
    k.p.setClipRect(header, Qt::IntersectClip);
    fillText(k.p, upper, f, QPointF(header.left() + (a + 0.02 * k.w) / 2, header.center().y()), inkFor(k.c.colour));
    // Lifts the clip again; the rows lie below the header and would otherwise be cut away.
    k.p.restore();
    const QFont rowFont = condensedFont(k.c, 0.02 * k.h, false);
    for (int i = 1; i < k.c.lines.size() && i < 8; ++i) {
        const double f2 = smoothStep(0.9 + 0.15 * i, 1.2 + 0.15 * i, k.c.t);
        const QString line = k.c.lines.at(i).trimmed();
        // y is computed from i, so a blank line leaves a gap in the sheet.
        if (f2 <= 0 || line.isEmpty())
            continue;
        const QStringList parts = line.split(kSplit);
        const QString key = QStringLiteral("\u2022  ") + parts.value(0).toUpper();
        // value() yields an empty string when the line has no separator, where at(1) would be out
        // of range.
        const QString value = parts.value(1).toUpper();
        const double y = header.bottom() + 0.025 * k.h + 0.035 * k.h * (i - 1);
        leftText(k.p, key, rowFont, 0.52 * k.w, y, fadeColour(Qt::white, clamp01(0.75 * f2)));
        rightText(k.p, value, rowFont, 0.68 * k.w, y, fadeColour(Qt::white, f2));
        k.p.setPen(QPen(fadeColour(Qt::white, clamp01(0.2 * f2)), k.s, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
        k.p.drawLine(QPointF(0.52 * k.w + adv(key, rowFont) + 0.006 * k.w, y),
                     QPointF(0.675 * k.w - adv(value, rowFont), y));
    }
}

void button(Callout &k)
{
    const QString upper = k.title.toUpper();
    const QFont f = condensedFont(k.c, 0.034 * k.h, true);
    // The 0.085 h is the 0.062 h before the text, which holds the arrow disc, plus 0.023 h after
    // it.
    const double full = textWidth(upper, f) + 0.085 * k.h;
    const QRectF pill(0.48 * k.w, 0.39 * k.h, full * k.u, 0.06 * k.h);
    drawPanel(k.p, pill, k.c.colour, QColor(0, 0, 0, 0), 0);
    // 0.03 h is half the pill's height, so the disc is equally far from the left, top and bottom
    // edges.
    const double x = pill.left() + 0.03 * k.h, y = pill.center().y();
    k.p.setPen(Qt::NoPen);
    k.p.setBrush(Qt::white);
    k.p.drawEllipse(QPointF(x, y), 0.021 * k.h * k.u, 0.021 * k.h * k.u);
    k.p.setPen(QPen(k.c.colour, 2 * k.s, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    const double a = 0.009 * k.h, b = 0.003 * k.h, e = 0.006 * k.h;
    k.p.drawLine(QPointF(x - a, y), QPointF(x + a, y));
    k.p.drawLine(QPointF(x + b, y - e), QPointF(x + a, y));
    k.p.drawLine(QPointF(x + b, y + e), QPointF(x + a, y));
    k.p.save();
    k.p.setClipRect(pill, Qt::IntersectClip);
    leftText(k.p, typewriterText(upper, 0.9, k.c.t, 28), f, pill.left() + 0.062 * k.h, y, inkFor(k.c.colour));
    k.p.restore();
    // Centred under the final width, so it does not drift while the pill opens.
    if (!k.sub.isEmpty())
        fillText(k.p, typewriterText(k.sub.toUpper(), 1.3, k.c.t, 40), condensedFont(k.c, 0.016 * k.h, false),
                 QPointF(pill.left() + full / 2, pill.bottom() + 0.022 * k.h), fadeColour(Qt::white, 0.8));
}

void elegantLabel(Callout &k)
{
    QFont title(k.c.font.isEmpty() ? QStringLiteral("Georgia") : k.c.font, -1, -1, false);
    if (k.c.font.isEmpty())
        title.setFamilies({QStringLiteral("Georgia"), QStringLiteral("DejaVu Serif")});
    title.setPixelSize(std::max(1, int(0.05 * k.h)));
    title.setStyle(QFont::StyleItalic);
    // The start is found from the full title, so the letters stay put and the finished title ends
    // at 0.86 w, flush with the subtitle below.
    leftText(k.p, typewriterText(k.title, 0.8, k.c.t, 18), title, 0.86 * k.w - adv(k.title, title), 0.325 * k.h,
             Qt::white);
    if (k.sub.isEmpty())
        return;
    QFont small = condensedFont(k.c, 0.014 * k.h, false);
    // Must be set before rightText measures the line, or the right edge would be off by the added
    // spacing.
    small.setLetterSpacing(QFont::AbsoluteSpacing, 0.003 * k.h);
    rightText(k.p, k.sub.toUpper(), small, 0.86 * k.w, 0.38 * k.h, fadeColour(Qt::white, 0.75 * k.u));
}

void place(Callout &k)
{
    const QString upper = k.title.toUpper();
    const QFont f = condensedFont(k.c, 0.026 * k.h, true);
    k.p.fillRect(QRectF(0.6 * k.w, 0.842 * k.h, 0.006 * k.h, 0.036 * k.h * k.u), k.c.colour);
    const double x = 0.6 * k.w + 0.014 * k.h;
    leftText(k.p, typewriterText(upper, 0.8, k.c.t, 28), f, x, 0.86 * k.h, Qt::white);
    // Starts after the full title's advance, so it does not wait for or move with the typing.
    if (!k.sub.isEmpty())
        leftText(k.p, k.sub.toUpper(), condensedFont(k.c, 0.015 * k.h, false), x + adv(upper, f) + 0.01 * k.w,
                 0.86 * k.h, fadeColour(Qt::white, clamp01(0.6 * k.u)));
}

} // namespace

void drawCallouts(Ctx &c, int look)
{
    const double w = c.width, h = c.height;
    // Filled by position, so the order must match the fields of Callout; w, h and s are all
    // doubles and a swap would still compile.
    Callout k{c,
              *c.painter,
              w,
              h,
              c.scale,
              c.line(0, QStringLiteral("TITLE")),
              c.line(1, QString()).trimmed(),
              easeOutCubic((c.t - 0.6) / 0.4)};
    const double a = smoothStep(0, 0.3, c.t), l = smoothStep(0.2, 0.7, c.t);
    // Looks outside 0 to 6 share entry 7, which keeps the table index in range and matches the
    // default case below.
    const int which = look >= 0 && look <= 6 ? look : 7;
    struct Leader
    {
        QPointF anchor, mid, end;
    };
    // Marker, bend and end as fractions of the frame. Each end meets its panel: for look 4 it is
    // (0.52, 0.32), the middle of a header that starts at 0.295 h and is 0.05 h high. Moving a
    // panel means moving its end here too.
    static const Leader kLeaders[8] = {
        {{0.36, 0.62}, {0.44, 0.4}, {0.5, 0.4}},    {{0.36, 0.62}, {0.44, 0.4}, {0.5, 0.4}},
        {{0.36, 0.62}, {0.47, 0.3}, {0.52, 0.3}},   {{0.36, 0.62}, {0.56, 0.62}, {0.56, 0.28}},
        {{0.36, 0.62}, {0.45, 0.32}, {0.52, 0.32}}, {{0.36, 0.62}, {0.44, 0.42}, {0.48, 0.42}},
        {{0.55, 0.55}, {0.62, 0.36}, {0.86, 0.36}}, {{0.62, 0.55}, {0.62, 0.83}, {0.6, 0.83}},
    };
    auto at = [&](QPointF f) { return QPointF(f.x() * w, f.y() * h); };
    const Leader &leader = kLeaders[which];
    anchorMarker(c, at(leader.anchor), a);
    leaderLine(c, QPolygonF({at(leader.anchor), at(leader.mid), at(leader.end)}), l);
    switch (which) {
    case 0:
    case 1:
        titleBox(k, which == 1);
        break;
    case 2:
        countdown(k);
        break;
    case 3:
        steps(k);
        break;
    case 4:
        specSheet(k);
        break;
    case 5:
        button(k);
        break;
    case 6:
        elegantLabel(k);
        break;
    default:
        place(k);
        break;
    }
}

} // namespace editor
