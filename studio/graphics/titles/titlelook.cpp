/*
 * Draws an animated title of one or two lines, with an optional tag above it, in one of the styles
 * listed in kStyles. TitleLook::paint folds the on-air and leave times into one entrance position
 * p, fills a TitlePaint with it and calls the chosen style function. A style first fixes fonts and
 * band sizes, usually through layout(), and then draws from back to front, timing its parts with
 * phase(). Leaving is the entrance played backwards, since p simply runs down again. Once the
 * entrance is over and the style stands still, the result is kept as a picture and reused. make()
 * and key() turn a look into a key string and back.
 */
#include "studio/graphics/titles/titlelook.h"

#include "common/fontfallback.h"
#include "studio/graphics/cgtextcache.h"
#include "studio/engine/gfx/easing.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A leave starts from at most this point of the entrance. Without the cap, a title that had been
// on air for a minute would spend nearly its whole leave standing still.
constexpr double kResumeCapMs = 1000;
// Every style's entrance is over by then; a settled style draws the same
// picture frame after frame unless it has a motion of its own.
constexpr double kSettledMs = 1000;
const QColor kNearWhite(250, 250, 250);
const QString kSans = QStringLiteral("Segoe UI");

double out(double q) { return easeOutCubic(q); }
double inout(double q) { return easeInOutCubic(q); }
// Runs past 1 before settling, so a size or angle made from it briefly overshoots its final value.
double back(double q) { return easeOutBack(q); }
// Mostly used as cube(1 - q), the share of the way still to go: 1 at the start, 0.125 halfway, 0
// at the end. Movements therefore start fast and settle softly.
double cube(double v) { return v * v * v; }

QFont titleFont(const QString &family, double px, int weight, bool italic = false)
{
    return designFont(family, px, weight, italic);
}

// Scales the alpha the colour already has instead of replacing it: ink at alpha 0.5 with factor
// 0.8 ends at 0.4. The clamp keeps the result within the range setAlphaF accepts.
QColor withAlpha(QColor c, double factor)
{
    c.setAlphaF(float(std::clamp(c.alphaF() * factor, 0.0, 1.0)));
    return c;
}

// Only the top edge moves, by s to the right, so the shape reaches s beyond r.right(). Callers
// must allow for that extra width.
QPolygonF slanted(const QRectF &r, double s)
{
    return QPolygonF({QPointF(r.left() + s, r.top()), QPointF(r.right() + s, r.top()), r.bottomRight(),
                      r.bottomLeft()});
}

// The tip on the right reaches s beyond the rectangle, while the notch on the left cuts in by only
// 0.6 * s.
QPolygonF ribbon(const QRectF &r, double s)
{
    const double m = r.center().y();
    return QPolygonF({r.topLeft(), r.topRight(), QPointF(r.right() + s, m), r.bottomRight(), r.bottomLeft(),
                      QPointF(r.left() + 0.6 * s, m)});
}

// The working state of one drawing pass. paint() sets the painter, area, times, H and the two
// lines; layout() derives the bands, padding, fonts and text widths from them, so a style must not
// read those before it has called layout() or set them itself.
struct TitlePaint
{
    QPainter *painter = nullptr;
    // While the settled title is kept, each drawing call goes through it.
    const KeptStep *steps = nullptr;
    const TitleLook *look = nullptr;
    QRectF area;
    // Position in the entrance in ms, which falls again during a leave. elapsed keeps counting
    // forward and drives the motions that repeat while the title stands.
    double p = 0;
    double elapsed = 0;
    bool hasTitle = false;
    double H = 0;
    double B1 = 0;
    double B2 = 0;
    double P = 0;
    QString line1;
    QString line2;
    QFont font1;
    QFont font2;
    double w1 = 0;
    double w2 = 0;

    double L() const { return area.left(); }
    double T() const { return area.top(); }
    double W() const { return area.width(); }
    double bottom() const { return area.bottom(); }
    double max12() const { return std::max(w1, w2); }
    // Progress from 0 to 1 of a part that starts at s ms and lasts n ms. phase(420, 400) is 0
    // until 420, 0.5 at 620 and 1 from 820 on.
    double phase(double s, double n) const { return clamp01((p - s) / n); }

    static double advance(const QFont &font, const QString &text)
    {
        return text.isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(text);
    }

    // Only ever makes the font smaller. A 40 px font whose line is 300 px wide in a room of 200
    // becomes int(26.67) = 26 px; cutting the fraction leans towards fitting, and the floor of 1
    // keeps the pixel size valid.
    static QFont shrunk(QFont font, const QString &text, double room)
    {
        const double a = advance(font, text);
        if (a > room && a > 0)
            font.setPixelSize(std::max(1, int(font.pixelSize() * room / a)));
        return font;
    }

    // The reserve is given in first-band heights plus picture heights.
    void layout(const QString &family, int weight1, int weight2, bool italic, double reserveB1, double ratio,
                double reserveH = 0)
    {
        // Without a second line the first band takes the full height and B2 is 0. With H = 100 and
        // ratio 0.58 the bands are 58 and 42 high and P is 19.72.
        B1 = hasTitle ? ratio * H : H;
        B2 = H - B1;
        P = 0.34 * B1;
        const double reserve = reserveB1 * B1 + reserveH * H;
        // The room for text is what padding and decoration leave over. For W = 600, H = 100, ratio
        // 0.58 and a reserve of 0.3 first bands it is 600 - 39.44 - 17.4 = 543.16. The minimum of
        // 10 keeps it positive in narrow areas.
        const double room = std::max(10.0, W() - 2 * P - reserve);
        font1 = shrunk(titleFont(family, 0.56 * B1, weight1, italic), line1, room);
        // With no second line B2 is 0, so B1 stands in to give the unused font a usable size.
        font2 = shrunk(titleFont(family, 0.58 * (hasTitle ? B2 : B1), weight2, italic), line2, room);
        // Measured after shrinking, because the styles size their plates from these widths.
        w1 = advance(font1, line1);
        w2 = advance(font2, line2);
    }

    // Runs a drawing call directly, or hands it to the kept-picture code as one separate step.
    // Callers pass lambdas that refer to their local variables, so the step has to run before this
    // returns.
    template <typename F>
    void step(F &&draw) const
    {
        if (steps)
            (*steps)(draw);
        else
            draw();
    }

    // A part whose progress is still 0 has an empty rectangle and is skipped here, so styles can
    // call this without testing the time first.
    void fill(const QRectF &r, const QColor &c) const
    {
        if (!r.isEmpty())
            step([&] { painter->fillRect(r, c); });
    }

    void fill(const QRectF &r, const QBrush &b) const
    {
        if (!r.isEmpty())
            step([&] { painter->fillRect(r, b); });
    }

    // Leaves the painter without a pen and with this brush set, so whatever draws text or outlines
    // afterwards must set its own pen.
    void fillPolygon(const QPolygonF &poly, const QBrush &brush) const
    {
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush);
        step([&] { painter->drawPolygon(poly); });
    }

    void drawText(const QRectF &r, int flags, const QString &text) const
    {
        step([&] { painter->drawText(r, flags, text); });
    }

    // Lets a line rise into its band while fading in. The clip is the band itself, so the text
    // appears to come up from behind the lower edge; nothing outside r is touched.
    void riseText(const QRectF &r, const QString &text, const QFont &font, const QColor &colour, double t,
                  int align = Qt::AlignLeft | Qt::AlignVCenter) const
    {
        if (t <= 0 || text.isEmpty())
            return;
        painter->save();
        painter->setClipRect(r, Qt::IntersectClip);
        // Multiplies the opacity already in force, so an outer fade still counts. The text is
        // fully opaque at t = 0.71, before it has quite stopped moving.
        painter->setOpacity(painter->opacity() * clamp01(1.4 * t));
        // Starts 0.75 band heights too low. At t = 0.5 only 0.75 * 0.125 = 0.094 of the height is
        // left to go.
        const QRectF at = r.translated(0, 0.75 * r.height() * cube(1 - clamp01(t)));
        step([&] {
            // When the line cannot be put down as a picture, it is drawn as ordinary text at the
            // same place.
            if (!paintTextLinePicture(painter, at, align | Qt::TextSingleLine, text, font, colour)) {
                painter->setFont(font);
                painter->setPen(colour);
                painter->drawText(at, align | Qt::TextSingleLine, text);
            }
        });
        painter->restore();
    }

    // The shadow goes first and shares t with the text, so both rise together. Its offset is 5 per
    // cent of the font size, but at least 1 px to stay visible on small titles.
    void shadowText(const QRectF &r, const QString &text, const QFont &font, const QColor &colour, double t) const
    {
        const double d = std::max(1.0, 0.05 * font.pixelSize());
        riseText(r.translated(d, d), text, font, QColor(0, 0, 0, 150), t);
        riseText(r, text, font, colour, t);
    }

    // Must be drawn before the plate it belongs to, which then covers all but a strip dy high. A
    // strength of 0.25 gives alpha 64.
    void dropShadow(const QRectF &r, double dy, double strength) const
    {
        if (!r.isEmpty())
            fill(r.translated(0, dy), QColor(0, 0, 0, int(std::lround(strength * 255))));
    }

    // The edges are numbered clockwise from the top, and each bar grows in that direction: top
    // rightwards, right downwards, bottom leftwards, left upwards. Run one after another, they
    // look like one line travelling round the box.
    void edgeBar(const QRectF &r, double thickness, double t, int edge) const
    {
        if (t <= 0)
            return;
        const double f = clamp01(t);
        switch (edge) {
        case 0: fill(QRectF(r.left(), r.top(), r.width() * f, thickness), look->accent); break;
        case 1: fill(QRectF(r.right() - thickness, r.top(), thickness, r.height() * f), look->accent); break;
        case 2:
            fill(QRectF(r.right() - r.width() * f, r.bottom() - thickness, r.width() * f, thickness), look->accent);
            break;
        default:
            fill(QRectF(r.left(), r.bottom() - r.height() * f, thickness, r.height() * f), look->accent);
            break;
        }
    }

    // The clip stays put while the coloured block slides down into it from above, so the panel
    // seems to unroll from its top edge.
    void dropWipe(const QRectF &r, double t, const QColor &colour) const
    {
        if (t <= 0)
            return;
        painter->save();
        painter->setClipRect(r, Qt::IntersectClip);
        fill(r.translated(0, -r.height() * cube(1 - clamp01(t))), colour);
        painter->restore();
    }

    // Swings a panel with its text into view about its top edge, like a flap. Text and fill share
    // one transform, so they turn as one piece.
    void flipPanel(const QRectF &r, double t, const QColor &colour, const QString &text, const QFont &font,
                   double textX) const
    {
        if (t <= 0)
            return;
        painter->save();
        QTransform turn;
        turn.translate(r.center().x(), r.top());
        // A turn about the horizontal axis seen from 900 px away.
        const double a = qDegreesToRadians((1 - back(t)) * 90);
        // The left factor applies first, and translate() also works ahead of what is there. Points
        // are therefore moved so the hinge lies at the origin, turned, and moved back. A point 90
        // px below the hinge at 30 degrees lands at 90 * 0.866 / (1 - 0.05) = 82 px; the divisor
        // below 1 makes the near edge wider.
        turn = QTransform(1, 0, 0, 0, std::cos(a), -std::sin(a) / 900, 0, 0, 1) * turn;
        turn.translate(-r.center().x(), -r.top());
        painter->setTransform(turn, true);
        painter->setOpacity(painter->opacity() * clamp01(3 * t));
        // Starts darkened by factor 160 and reaches 100, the plain colour, when the panel lies
        // flat; this passes for shading during the turn.
        fill(r, colour.darker(100 + int(std::lround(60 * (1 - t)))));
        painter->setFont(font);
        painter->setPen(look->ink);
        drawText(QRectF(textX, r.top(), r.right() - textX, r.height()),
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
};

// The accent bar opens from its middle, then the plates grow out of it to the right, with each
// text starting while its plate is still growing. The name uses the panel colour as ink because
// its plate is near white.
void newsClassic(TitlePaint &c)
{
    c.layout(kSans, 700, 600, false, 0.3, 0.58);
    const TitleLook &k = *c.look;
    const double bar = 0.2 * c.B1;
    const double h = out(clamp01(c.p / 300)) * c.H;
    c.fill(QRectF(c.L(), c.T() + (c.H - h) / 2, bar, h), k.accent);
    const double x = c.L() + bar;
    const QRectF plate(x, c.T(), out(c.phase(180, 420)) * (c.w1 + 2 * c.P), c.B1);
    // With a second plate below, that plate casts the shadow instead.
    if (!c.hasTitle)
        c.dropShadow(plate, 0.05 * c.H, 0.25);
    c.fill(plate, kNearWhite);
    c.riseText(QRectF(x + c.P, c.T(), c.w1 + 2, c.B1), c.line1, c.font1, k.panel, c.phase(420, 400));
    if (c.hasTitle) {
        // A short second line still gets a plate of at least twice the first band's height, 116 px
        // for a band of 58.
        const QRectF second(x, c.T() + c.B1, out(c.phase(320, 420)) * std::max(2 * c.B1, 2 * c.P + c.w2), c.B2);
        c.dropShadow(second, 0.12 * c.B2, 0.25);
        c.fill(second, k.panel);
        c.riseText(QRectF(x + c.P, c.T() + c.B1, c.w2 + 2, c.B2), c.line2, c.font2, k.ink, c.phase(560, 420));
    }
}

// Two bars slide in from the left, the lower one 150 ms later and indented by 0.35 of the first
// band.
void stackedBars(TitlePaint &c)
{
    c.layout(kSans, 700, 500, false, 0.4, 0.58);
    const TitleLook &k = *c.look;
    // The clip's left edge hides the bars until they slide past it; the extra band height on the
    // right leaves room for the indent.
    c.painter->setClipRect(QRectF(c.L(), c.T(), c.W() + c.B1, c.H), Qt::IntersectClip);
    const double n = 2 * c.P + c.w1;
    const double x1 = c.L() - cube(1 - c.phase(0, 450)) * n;
    c.fill(QRectF(x1, c.T(), n, c.B1), k.accent);
    c.fill(QRectF(x1, c.T(), 0.08 * c.B1, c.B1), kNearWhite);
    if (c.hasTitle) {
        const double m = 2 * c.P + c.w2;
        // At progress 0 this is L() - m, so the bar's right edge lies exactly on the clip edge and
        // nothing shows yet.
        const double x2 = c.L() + 0.35 * c.B1 - cube(1 - c.phase(150, 450)) * (m + 0.35 * c.B1);
        c.fill(QRectF(x2, c.T() + c.B1, m, c.B2), k.panel);
    }
    c.riseText(QRectF(c.L() + c.P, c.T(), c.w1 + 4, c.B1), c.line1, c.font1, k.ink, c.phase(350, 400));
    c.riseText(QRectF(c.L() + 0.35 * c.B1 + c.P, c.T() + c.B1, c.w2 + 4, c.B2), c.line2, c.font2, k.ink,
               c.phase(480, 420));
}

// A translucent box fades in while sliding up, followed by an accent bar and the texts.
void glass(TitlePaint &c)
{
    c.layout(kSans, 600, 400, false, 0.3, 0.58);
    const TitleLook &k = *c.look;
    const double a = 0.07 * c.B1;
    const double q = out(c.phase(0, 450));
    // The fade and the upward slide apply to the box and bar only. They are undone before the
    // texts, which bring their own rise and fade.
    c.painter->save();
    c.painter->setOpacity(c.painter->opacity() * q);
    c.painter->translate(0, 0.18 * c.H * (1 - q));
    const QRectF box(c.L(), c.T(), 2 * c.P + c.max12() + a, c.H);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, QColor(40, 46, 60, 175));
    g.setColorAt(1, QColor(10, 13, 20, 205));
    // The fill and its rim are two steps, as the painter draws them.
    c.painter->setPen(Qt::NoPen);
    c.painter->setBrush(g);
    c.step([&] { c.painter->drawRoundedRect(box, 0.08 * c.H, 0.08 * c.H); });
    c.painter->setPen(QPen(QColor(255, 255, 255, 50), std::max(1.0, 0.008 * c.H)));
    c.painter->setBrush(Qt::NoBrush);
    c.step([&] { c.painter->drawRoundedRect(box, 0.08 * c.H, 0.08 * c.H); });
    const double v = out(c.phase(200, 400));
    // The bar grows both ways from 0.64 of the height: its top climbs to 0.14 H while its foot
    // sinks to 0.86 H.
    c.fill(QRectF(c.L() + 0.6 * a, c.T() + 0.14 * c.H + 0.5 * c.H * (1 - v), a, 0.72 * c.H * v), k.accent);
    c.painter->restore();
    const double x = c.L() + a + c.P;
    c.riseText(QRectF(x, c.T(), c.w1 + 4, c.B1), c.line1, c.font1, k.ink, c.phase(300, 450));
    c.riseText(QRectF(x, c.T() + c.B1 - 0.12 * c.B2, c.w2 + 4, c.B2), c.line2, c.font2, withAlpha(k.ink, 0.8),
               c.phase(420, 450));
}

void slantedStyle(TitlePaint &c)
{
    // The reserve of 0.9 first bands covers the overhang of the lower shape: twice the slant of
    // 0.32 plus the indent of 0.25 makes 0.89.
    c.layout(kSans, 800, 600, true, 0.9, 0.58);
    const TitleLook &k = *c.look;
    const double s = 0.32 * c.B1;
    const double q = inout(c.phase(0, 450));
    const double q2 = inout(c.phase(180, 450));
    // Scaling the slant by the height ratio gives both bands the same angle. The test avoids a
    // division by zero.
    const double s2 = c.B1 > 0 ? s * c.B2 / c.B1 : 0;
    c.fillPolygon(slanted(QRectF(c.L(), c.T(), (c.w1 + 2 * c.P + s) * q, c.B1), s * q), k.accent);
    // The shape is moved by s - s2 because slanted() shifts its top edge by s2 again; once it is
    // open, its upper left corner sits at s plus the indent.
    if (c.hasTitle)
        c.fillPolygon(slanted(QRectF(c.L() + s - s2 + 0.25 * c.B1, c.T() + c.B1, (2 * c.P + c.w2 + s) * q2, c.B2),
                              s2 * q2),
                      k.panel);
    c.riseText(QRectF(c.L() + 0.5 * s + c.P, c.T(), c.w1 + 4, c.B1), c.line1, c.font1, k.ink, c.phase(360, 420));
    c.riseText(QRectF(c.L() + s + 0.25 * c.B1 + 0.6 * c.P, c.T() + c.B1, c.w2 + 4, c.B2), c.line2, c.font2, k.ink,
               c.phase(500, 420));
}

// Puts the texts on a soft dark shade instead of a plate, with an accent line between them. The
// text shadows keep the words readable where the shade thins out.
void underline(TitlePaint &c)
{
    c.layout(kSans, 700, 400, false, 0, 0.6);
    const TitleLook &k = *c.look;
    // The shade is 1.4 times as wide as the padded text, so most of its fade to nothing happens
    // beyond the words.
    const double D = 1.4 * (2 * c.P + c.max12());
    const double e = out(c.phase(0, 500));
    const QRectF shade(c.L(), c.T() - 0.08 * c.H, D, 1.16 * c.H);
    QLinearGradient g(shade.topLeft(), shade.topRight());
    g.setColorAt(0, QColor(0, 0, 0, int(std::lround(150 * e))));
    g.setColorAt(0.7, QColor(0, 0, 0, int(std::lround(90 * e))));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    if (D > 0)
        c.fill(shade, g);
    const double u = std::max(2.0, 0.035 * c.H);
    c.fill(QRectF(c.L() + 0.5 * c.P, c.T() + c.B1 - u, c.max12() * inout(c.phase(150, 500)), u), k.accent);
    const double x = c.L() + 0.5 * c.P;
    c.shadowText(QRectF(x, c.T() - 0.06 * c.B1, c.w1 + 4, c.B1), c.line1, c.font1, k.ink, c.phase(250, 450));
    c.shadowText(QRectF(x, c.T() + c.B1, c.w2 + 4, c.B2), c.line2, c.font2, withAlpha(k.ink, 0.9), c.phase(450, 500));
}

void boxReveal(TitlePaint &c)
{
    c.layout(kSans, 700, 500, false, 0.2, 0.58);
    const TitleLook &k = *c.look;
    const QRectF box(c.L(), c.T(), 2 * c.P + c.max12(), c.H);
    const double q = inout(c.phase(0, 520));
    c.fill(box, withAlpha(k.panel, clamp01(0.9 * out(c.phase(380, 350)))));
    const double thick = std::max(2.0, 0.03 * c.H);
    // One progress value is spread over four edges. At q = 0.4 the values are 1.6, 0.6, -0.4 and
    // -1.4: the top is complete, the right edge is 0.6 drawn, and the others have not begun.
    for (int i = 0; i < 4; ++i)
        c.edgeBar(box, thick, 4 * q - i, i);
    c.riseText(QRectF(c.L() + c.P, c.T(), c.w1 + 4, c.B1), c.line1, c.font1, k.ink, c.phase(520, 400));
    c.riseText(QRectF(c.L() + c.P, c.T() + c.B1 - 0.1 * c.B2, c.w2 + 4, c.B2), c.line2, c.font2,
               k.accent.lighter(135), c.phase(620, 380));
}

// Here the name plate is the lower band and the second line sits above it as a tab, so B2 comes
// first from the top. The plate rises first, then the tab comes up from behind it.
void tab(TitlePaint &c)
{
    c.layout(kSans, 700, 600, false, 0, 0.62);
    const TitleLook &k = *c.look;
    c.painter->setClipRect(QRectF(c.L() - c.H, c.T(), c.W() + 2 * c.H, c.H), Qt::IntersectClip);
    if (c.hasTitle) {
        c.painter->save();
        // This clip ends exactly at the top of the name plate, T() + B2. The tab starts fully
        // below that line, so it can only show above the plate.
        c.painter->setClipRect(QRectF(c.L(), c.T() - 1, c.W(), c.B2 + 1), Qt::IntersectClip);
        const double q = c.phase(300, 400);
        const QRectF t(c.L(), c.T() + cube(1 - q) * c.B2, 1.6 * c.P + c.w2, c.B2);
        if (q > 0) {
            c.fill(t, k.accent);
            c.painter->setFont(c.font2);
            c.painter->setPen(k.ink);
            c.drawText(t.adjusted(0.8 * c.P, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, c.line2);
        }
        c.painter->restore();
    }
    const double pc = c.phase(0, 450);
    // Starts one plate height too low, just outside the clip, and slides up into place.
    const QRectF plate(c.L(), c.T() + c.B2 + cube(1 - pc) * c.B1, 2 * c.P + c.w1, c.B1);
    if (pc > 0) {
        c.dropShadow(plate, 0.03 * c.H, 0.3);
        c.fill(plate, k.panel);
    }
    c.riseText(QRectF(c.L() + c.P, c.T() + c.B2, c.w1 + 4, c.B1), c.line1, c.font1, k.ink, c.phase(420, 420));
}

void capsule(TitlePaint &c)
{
    // The last argument reserves 1.2 title heights of width for the round badge and the spacing
    // beside it.
    c.layout(kSans, 700, 500, false, 0, 0.55, 1.2);
    const TitleLook &k = *c.look;
    const double ch = 0.84 * c.H;
    // The capsule starts at the badge's centre and grows to the right. The badge is drawn last and
    // covers that end.
    const QRectF cap(c.L() + 0.5 * c.H, c.T() + (c.H - ch) / 2,
                     out(c.phase(220, 480)) * (c.max12() + 0.5 * c.H + 2.4 * c.P), ch);
    if (cap.width() > 0) {
        c.painter->setPen(Qt::NoPen);
        c.painter->setBrush(QColor(0, 0, 0, 60));
        c.step([&] { c.painter->drawRoundedRect(cap.translated(0, 0.04 * c.H), 0.5 * ch, 0.5 * ch); });
        c.painter->setBrush(kNearWhite);
        c.step([&] { c.painter->drawRoundedRect(cap, 0.5 * ch, 0.5 * ch); });
        c.painter->save();
        QPainterPath clip;
        clip.addRoundedRect(cap, 0.5 * ch, 0.5 * ch);
        // The texts are cut to the growing capsule, so they cannot show beyond its rounded end.
        // The restore below lifts this clip before the badge is drawn.
        c.painter->setClipPath(clip, Qt::IntersectClip);
        const double x = c.L() + c.H + 0.7 * c.P;
        const QRectF nameRect = c.hasTitle ? QRectF(x, cap.top() + 0.06 * ch, c.max12() + 4, 0.56 * ch)
                                           : QRectF(x, cap.top(), c.max12() + 4, ch);
        c.riseText(nameRect, c.line1, c.font1, k.panel, c.phase(420, 420));
        c.riseText(QRectF(x, cap.top() + 0.52 * ch, c.max12() + 4, 0.4 * ch), c.line2, c.font2, QColor(92, 98, 112),
                   c.phase(520, 420));
        c.painter->restore();
    }
    const double s = back(c.phase(0, 420));
    // A scale of 0 would squash the badge to a point and leave a transform that cannot be
    // inverted.
    if (s <= 0)
        return;
    const QPointF centre(c.L() + 0.5 * c.H, c.T() + 0.5 * c.H);
    c.painter->save();
    // Moving the centre to the origin, scaling and moving back makes the badge grow from its
    // middle rather than from the picture's corner.
    c.painter->translate(centre);
    c.painter->scale(s, s);
    c.painter->translate(-centre);
    c.painter->setPen(QPen(kNearWhite, 0.05 * c.H));
    c.painter->setBrush(k.accent);
    const double r = 0.485 * c.H;
    c.step([&] { c.painter->drawEllipse(centre, r, r); });
    const QString first = k.name.trimmed().left(1).toUpper();
    c.painter->setFont(titleFont(kSans, std::round(0.48 * c.H), 800));
    c.painter->setPen(k.ink);
    c.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter, first);
    c.painter->restore();
}

// Where the shine over the settled plate is in its 600 ms pass (ms), or -1
// between passes.
double sportsShine(const TitlePaint &c)
{
    // The limit on p also stops the shine during a leave, when p drops below 1000 although elapsed
    // goes on.
    if (c.elapsed <= 1500 || c.p < 1000)
        return -1;
    // A pass begins every 4.5 s. At elapsed 6200 the remainder is 200, a third of the way through.
    const double cyc = std::fmod(c.elapsed - 1500, 4500);
    return cyc < 600 ? cyc : -1;
}

void sports(TitlePaint &c)
{
    // Upper case must come before layout(), since the capitals are wider and the plates are sized
    // from the measured text.
    c.line1 = c.line1.toUpper();
    c.line2 = c.line2.toUpper();
    c.layout(QStringLiteral("Bahnschrift"), 700, 600, true, 1.3, 0.58);
    const TitleLook &k = *c.look;
    const double s = 0.42 * c.B1;
    const double kk = 0.13 * c.B1;
    const double X = c.L() + 2 * kk;
    const double g = 0.3 * (2 * c.P + c.w1 + s);
    for (int i = 0; i < 3; ++i) {
        const double qi = out(c.phase(70 * i, 320));
        // Each streak starts 70 ms after the one before and exists only while it is moving, so
        // none is left in the settled picture.
        if (qi <= 0 || qi >= 1)
            continue;
        const double x = c.L() - g + (g + 0.2 * s) * qi + 1.6 * kk * i;
        c.fillPolygon(slanted(QRectF(x, c.T(), kk, c.H), s),
                      withAlpha(i == 1 ? kNearWhite : k.accent, clamp01(1 - 0.6 * qi)));
    }
    const double q = out(c.phase(250, 400));
    const QRectF plate(X, c.T(), (2 * c.P + c.w1 + s) * q, c.B1);
    const QPolygonF plateShape = slanted(plate, s);
    c.fillPolygon(plateShape, k.panel);
    c.fillPolygon(slanted(QRectF(X - 1.2 * kk, c.T(), kk * q, c.B1), s), k.accent);
    const double s2 = c.B1 > 0 ? s * c.B2 / c.B1 : 0;
    if (c.hasTitle)
        c.fillPolygon(slanted(QRectF(X + s - s2 - 0.05 * c.B1, c.T() + c.B1, (2 * c.P + c.w2 + s2) * out(c.phase(400, 400)),
                                     c.B2),
                              s2),
                      k.accent);
    c.riseText(QRectF(X + 0.5 * s + c.P, c.T(), c.w1 + 6, c.B1), c.line1, c.font1, k.ink, c.phase(450, 380));
    c.riseText(QRectF(X + s - s2 + 0.6 * c.P, c.T() + c.B1, c.w2 + 6, c.B2), c.line2, c.font2, k.ink,
               c.phase(560, 380));
    const double cyc = sportsShine(c);
    if (cyc >= 0) {
        c.painter->save();
        QPainterPath clip;
        clip.addPolygon(plateShape);
        c.painter->setClipPath(clip, Qt::IntersectClip);
        // Travels from one band height left of the plate to one band height right of it. The clip
        // to the slanted plate hides both ends of the run.
        const double x = plate.left() - c.B1 + (plate.width() + 2 * c.B1) * cyc / 600;
        c.fillPolygon(slanted(QRectF(x, c.T(), 0.35 * c.B1, c.B1), s), QColor(255, 255, 255, 60));
        c.painter->restore();
    }
}

// Both lines share one near-white plate beside a thin accent bar, so the texts take the panel and
// accent colours instead of the ink.
void corporate(TitlePaint &c)
{
    c.layout(kSans, 600, 400, false, 0.2, 0.58);
    const TitleLook &k = *c.look;
    const double bar = 0.08 * c.B1;
    c.fill(QRectF(c.L(), c.T(), bar, out(c.phase(0, 350)) * c.H), k.accent);
    const QRectF plate(c.L() + bar, c.T(), out(c.phase(200, 450)) * (2.2 * c.P + c.max12()), c.H);
    c.dropShadow(plate, 0.03 * c.H, 0.2);
    c.fill(plate, QColor(250, 250, 250, 245));
    const double x = c.L() + bar + c.P;
    // With two lines the name moves down a little and the second line up, which closes the gap
    // between them.
    c.riseText(QRectF(x, c.T() + (c.hasTitle ? 0.06 * c.B1 : 0), c.w1 + 4, c.B1), c.line1, c.font1, k.panel,
               c.phase(400, 420));
    c.riseText(QRectF(x, c.T() + c.B1 - 0.08 * c.B2, c.w2 + 4, c.B2), c.line2, c.font2, k.accent.darker(115),
               c.phase(500, 420));
}

void gradient(TitlePaint &c)
{
    c.layout(kSans, 700, 500, false, 1, 0.58);
    const TitleLook &k = *c.look;
    // Two extra band heights give the colour space to fade out to the right of the words.
    const double D = 2 * c.P + c.max12() + 2 * c.B1;
    // The entrance is only this clip growing to the right; the bands lie at their final place from
    // the first frame.
    c.painter->setClipRect(QRectF(c.L(), c.T(), inout(c.phase(0, 600)) * D, c.H), Qt::IntersectClip);
    // Holds a strong colour up to 65 per cent of the width and then fades to nothing, so the band
    // has no hard right end.
    auto band = [&](const QRectF &r, const QColor &colour, double first, double middle) {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, withAlpha(colour, first));
        g.setColorAt(0.65, withAlpha(colour, middle));
        g.setColorAt(1, withAlpha(colour, 0));
        c.fill(r, g);
    };
    band(QRectF(c.L(), c.T(), D, c.B1), k.accent, 1, 0.85);
    band(QRectF(c.L(), c.T() + c.B1, D, c.B2), k.panel, 0.95, 0.8);
    c.riseText(QRectF(c.L() + c.P, c.T(), c.w1 + 4, c.B1), c.line1, c.font1, k.ink, c.phase(300, 450));
    c.riseText(QRectF(c.L() + c.P, c.T() + c.B1, c.w2 + 4, c.B2), c.line2, c.font2, withAlpha(k.ink, 0.9),
               c.phase(420, 450));
}

void doubleLines(TitlePaint &c)
{
    c.layout(kSans, 700, 400, false, 0, 0.58);
    const TitleLook &k = *c.look;
    const double D = 3 * c.P + c.max12();
    const double o = out(c.phase(250, 400));
    const double h = c.H * o;
    c.fill(QRectF(c.L(), c.T() + (c.H - h) / 2, D, h), withAlpha(k.panel, 0.82));
    const double t = std::max(2.0, 0.035 * c.H);
    const double len = inout(c.phase(0, 450)) * D;
    const double x = c.L() + (D - len) / 2;
    // The lines ride the edges of the opening panel. With H = 100 and t = 3.5 they start 48.25 and
    // 50 below the top and end at 0 and 96.5; max and min keep them inside the title's height.
    const double upper = std::max(c.T(), c.T() + 0.5 * c.H * (1 - o) - 0.5 * t * (1 - o));
    const double lower = std::min(c.bottom() - t, c.bottom() - 0.5 * c.H * (1 - o) - 0.5 * t * o);
    c.fill(QRectF(x, upper, len, t), k.accent);
    c.fill(QRectF(x, lower, len, t), k.accent);
    const int centre = Qt::AlignHCenter | Qt::AlignVCenter;
    c.riseText(QRectF(c.L(), c.T() + (c.hasTitle ? 0.05 * c.B1 : 0), D, c.B1), c.line1, c.font1, k.ink,
               c.phase(480, 420), centre);
    c.riseText(QRectF(c.L(), c.T() + c.B1 - 0.1 * c.B2, D, c.B2), c.line2, c.font2, withAlpha(k.ink, 0.85),
               c.phase(580, 400), centre);
}

// Four corner brackets spread from the middle to the corners of a translucent box, with the texts
// following.
void brackets(TitlePaint &c)
{
    c.layout(kSans, 700, 400, false, 0.2, 0.58);
    const TitleLook &k = *c.look;
    const QRectF box(c.L(), c.T(), 2.4 * c.P + c.max12(), c.H);
    c.fill(box, withAlpha(k.panel, clamp01(0.6 * out(c.phase(200, 400)))));
    const double g = out(c.phase(0, 480));
    if (g > 0) {
        c.painter->save();
        c.painter->setOpacity(c.painter->opacity() * clamp01(2 * g));
        // The frame starts at 15 per cent of the width and 40 per cent of the height, so the
        // brackets are already apart when they fade in.
        const double fw = (0.15 + 0.85 * g) * box.width();
        const double fh = (0.4 + 0.6 * g) * c.H;
        const QRectF f(box.center().x() - fw / 2, box.center().y() - fh / 2, fw, fh);
        const double arm = 0.38 * c.B1;
        const double th = std::max(2.0, 0.04 * c.H);
        for (const QPointF &corner : {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight()}) {
            const bool right = corner.x() > f.center().x();
            const bool low = corner.y() > f.center().y();
            // Both arms must point inwards, so at a right or lower corner they start one arm
            // length back from it.
            const double hx = right ? corner.x() - arm : corner.x();
            const double vy = low ? corner.y() - arm : corner.y();
            c.fill(QRectF(hx, low ? corner.y() - th : corner.y(), arm, th), k.accent);
            c.fill(QRectF(right ? corner.x() - th : corner.x(), vy, th, arm), k.accent);
        }
        c.painter->restore();
    }
    const double x = c.L() + 1.2 * c.P;
    c.riseText(QRectF(x, c.T() + (c.hasTitle ? 0.07 * c.B1 : 0), c.w1 + 4, c.B1), c.line1, c.font1, k.ink,
               c.phase(380, 420));
    c.riseText(QRectF(x, c.T() + c.B1 - 0.15 * c.B2, c.w2 + 4, c.B2), c.line2, c.font2, withAlpha(k.ink, 0.85),
               c.phase(480, 420));
}

void ribbonStyle(TitlePaint &c)
{
    c.layout(kSans, 700, 500, false, 0.8, 0.58);
    const TitleLook &k = *c.look;
    c.painter->setClipRect(QRectF(c.L(), c.T(), c.W() + c.B1, c.H), Qt::IntersectClip);
    const double q = clamp01(c.p / 460);
    const double q2 = clamp01((c.p - 160) / 460);
    const double R1 = 2.4 * c.P + c.w1;
    // Starts one band height further left than its own width. The tip reaches 0.42 of a band past
    // the right edge and would otherwise show inside the clip at once.
    c.fillPolygon(ribbon(QRectF(c.L() - cube(1 - q) * (c.B1 + R1), c.T(), R1, c.B1), 0.42 * c.B1), k.accent);
    if (c.hasTitle) {
        const double R2 = 2.2 * c.P + c.w2;
        c.fillPolygon(ribbon(QRectF(c.L() + 0.2 * c.B1 - cube(1 - q2) * (c.B1 + R2), c.T() + c.B1, R2, c.B2),
                             0.42 * c.B2),
                      k.panel);
    }
    c.riseText(QRectF(c.L() + 1.1 * c.P, c.T(), c.w1 + 4, c.B1), c.line1, c.font1, k.ink, c.phase(380, 420));
    c.riseText(QRectF(c.L() + 0.2 * c.B1 + c.P, c.T() + c.B1, c.w2 + 4, c.B2), c.line2, c.font2, k.ink,
               c.phase(480, 420));
}

void cascade(TitlePaint &c)
{
    c.layout(kSans, 700, 500, false, 0, 0.6);
    const TitleLook &k = *c.look;
    const double D = 2 * c.P + c.max12();
    // This strip lies above the title's area by 0.09 of its height, within the margin that paint()
    // leaves around the title.
    c.dropWipe(QRectF(c.L(), c.T() - 0.09 * c.H, 0.45 * D, 0.09 * c.H), c.phase(0, 300), k.accent);
    c.dropWipe(QRectF(c.L(), c.T(), D, c.B1), c.phase(120, 380), k.panel);
    // At least 0.6 of the full width, so a short second line still has a solid step under the
    // name.
    if (c.hasTitle)
        c.dropWipe(QRectF(c.L(), c.T() + c.B1, std::max(0.6 * D, 2 * c.P + c.w2), c.B2), c.phase(260, 380),
                   k.panel.lighter(170));
    c.riseText(QRectF(c.L() + c.P, c.T(), c.w1 + 4, c.B1), c.line1, c.font1, k.ink, c.phase(420, 400));
    c.riseText(QRectF(c.L() + c.P, c.T() + c.B1, c.w2 + 4, c.B2), c.line2, c.font2, k.ink, c.phase(540, 400));
}

double neonFlicker(const TitlePaint &c)
{
    static constexpr double table[9] = {0, 0.7, 0.05, 0.9, 0.2, 1, 0.5, 1, 1};
    // Each table entry lasts 60 ms, and nine of them fill the 540 ms. At p = 130 the index is 2
    // and the tubes are almost dark at 0.05. A leave runs back through the same table.
    if (c.p < 540)
        return table[std::clamp(int(std::floor(c.p / 60)), 0, 8)];
    if (c.p < 1000)
        return 1;
    // A slow pulse between 0.76 and 1, about 4.1 s long. It follows elapsed because p need not
    // advance steadily once a leave begins.
    return 0.88 + 0.12 * std::sin(c.elapsed / 650);
}

void neon(TitlePaint &c)
{
    c.layout(kSans, 600, 400, false, 0.3, 0.58);
    const TitleLook &k = *c.look;
    const double flicker = neonFlicker(c);
    const QRectF box(c.L() + 0.06 * c.H, c.T() + 0.06 * c.H, 2.4 * c.P + c.max12(), 0.88 * c.H);
    c.fill(box, withAlpha(QColor(6, 8, 14), clamp01(0.85 * out(c.phase(0, 300)))));
    // Pen width as a share of H, then opacity. The wide faint strokes come first and the thin
    // bright one last, which builds the glow outwards from the tube.
    static constexpr double tubes[4][2] = {{0.12, 0.07}, {0.07, 0.14}, {0.035, 0.35}, {0.014, 1}};
    // The glowing tubes, drawn at full strength once; the flicker is their opacity.
    auto drawTubes = [&](QPainter &p, double strength) {
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 4; ++i) {
            const QColor base = i == 3 ? k.accent.lighter(150) : k.accent;
            QPen pen(withAlpha(base, clamp01(tubes[i][1] * strength)), std::max(1.0, tubes[i][0] * c.H));
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.drawRoundedRect(box, 0.1 * c.H, 0.1 * c.H);
        }
    };
    // The widest pen is 0.12 H and half of it lies outside the box, so a margin of 0.07 H + 1
    // holds the whole stroke.
    const double glow = 0.07 * c.H + 1;
    // The key names what the tubes' look depends on: box size, H and accent. The flicker stays out
    // of it; otherwise each brightness would need a picture of its own.
    const QString tubesKey = QStringLiteral("neon|%1|%2|%3|%4")
                                 .arg(box.width())
                                 .arg(box.height())
                                 .arg(c.H)
                                 .arg(k.accent.rgba());
    c.step([&] {
        if (!paintKeptPicture(c.painter, box.adjusted(-glow, -glow, glow, glow), tubesKey, flicker,
                              [&](QPainter &p) { drawTubes(p, 1); }))
            drawTubes(*c.painter, flicker);
    });
    const double x = box.left() + 1.1 * c.P;
    const QRectF nameRect(x, box.top(), c.w1 + 4, c.hasTitle ? 0.58 * box.height() : box.height());
    const double t = c.phase(300, 400);
    const double d = 1.5 * c.H / 120;
    // Four faint copies, shifted by 1.5 px at a height of 120, form a halo around the name and
    // flicker with the tubes. The name itself is drawn over them at full strength.
    for (const QPointF &o : {QPointF(-d, 0), QPointF(d, 0), QPointF(0, d), QPointF(0, -d)})
        c.riseText(nameRect.translated(o), c.line1, c.font1, withAlpha(k.accent, clamp01(0.35 * flicker)), t);
    c.riseText(nameRect, c.line1, c.font1, k.ink, t);
    c.riseText(QRectF(x, box.top() + 0.52 * box.height(), c.w2 + 4, 0.4 * box.height()), c.line2, c.font2,
               k.accent.lighter(160), c.phase(420, 400));
}

void elegantGold(TitlePaint &c)
{
    c.layout(QStringLiteral("Georgia"), 400, 400, false, 0, 0.6);
    // Italics and wider spacing are applied after layout(), so the width measured there no longer
    // holds and w2 is taken again before the shade and lines are sized from it.
    c.font2.setItalic(true);
    c.font2.setLetterSpacing(QFont::PercentageSpacing, 104);
    c.w2 = TitlePaint::advance(c.font2, c.line2);
    const TitleLook &k = *c.look;
    const QColor gold(214, 178, 98);
    const double D = 2 * c.P + c.max12();
    const double e = out(c.phase(0, 600));
    const QRectF shade(c.L(), c.T(), 1.5 * D, c.H);
    QLinearGradient g(shade.topLeft(), shade.topRight());
    g.setColorAt(0, QColor(0, 0, 0, int(std::lround(170 * e))));
    g.setColorAt(0.75, QColor(0, 0, 0, int(std::lround(110 * e))));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    if (D > 0)
        c.fill(shade, g);
    const double th = std::max(1.0, 0.014 * c.H);
    const double r = inout(c.phase(100, 700));
    const double x0 = c.L() + 0.5 * c.P;
    c.fill(QRectF(x0, c.T() + 0.04 * c.H, r * D, th), gold);
    c.fill(QRectF(x0, c.T() + 0.96 * c.H - th, 0.6 * D * r, th), gold);
    // Fades text in where it stands, without the rise the other styles use.
    auto fade = [&](const QRectF &rect, const QString &text, const QFont &font, const QColor &colour, double t) {
        if (t <= 0 || text.isEmpty())
            return;
        c.painter->save();
        c.painter->setOpacity(c.painter->opacity() * t);
        c.painter->setFont(font);
        c.painter->setPen(colour);
        c.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        c.painter->restore();
    };
    const double x = c.L() + 0.8 * c.P;
    fade(QRectF(x, c.T() + 0.03 * c.H, c.w1 + 4, c.B1), c.line1, c.font1, k.ink, c.phase(350, 500));
    fade(QRectF(x, c.T() + c.B1 - 0.08 * c.B2, c.w2 + 4, c.B2), c.line2, c.font2, gold, c.phase(550, 450));
}

// The second panel turns 220 ms after the first and is flat by 870 ms, before the title counts as
// settled.
void flip(TitlePaint &c)
{
    c.layout(kSans, 700, 500, false, 0.2, 0.58);
    const TitleLook &k = *c.look;
    c.flipPanel(QRectF(c.L(), c.T(), 2 * c.P + c.w1, c.B1), c.phase(0, 650), k.accent, c.line1, c.font1, c.L() + c.P);
    if (c.hasTitle)
        c.flipPanel(QRectF(c.L(), c.T() + c.B1, 2 * c.P + c.w2, c.B2), c.phase(220, 650), k.panel, c.line2, c.font2,
                    c.L() + c.P);
}

// How far the streak is across the panel (0 to 1), or -1 while none crosses.
double streakPass(const TitlePaint &c)
{
    if (c.p > 380 && c.p < 1000)
        return clamp01((c.p - 380) / 620);
    if (c.p >= 1000) {
        // After the first crossing, the streak returns in the last 800 ms of each 7 s round, first
        // from elapsed 7200 to 8000.
        const double cyc = std::fmod(c.elapsed - 1000, 7000);
        if (cyc >= 6200)
            return (cyc - 6200) / 800;
    }
    return -1;
}

void lightStreak(TitlePaint &c)
{
    c.layout(kSans, 700, 500, false, 0.2, 0.58);
    const TitleLook &k = *c.look;
    const double D = 2 * c.P + c.max12();
    const QRectF panel(c.L(), c.T(), out(c.phase(0, 450)) * D, c.H);
    c.fill(panel, withAlpha(k.panel, 0.94));
    const double t = std::max(2.0, 0.04 * c.H);
    c.fill(QRectF(c.L(), c.bottom() - t, out(c.phase(150, 450)) * D, t), k.accent);
    c.riseText(QRectF(c.L() + c.P, c.T(), c.w1 + 4, c.B1), c.line1, c.font1, k.ink, c.phase(300, 420));
    c.riseText(QRectF(c.L() + c.P, c.T() + c.B1 - 0.6 * t, c.w2 + 4, c.B2), c.line2, c.font2, withAlpha(k.ink, 0.8),
               c.phase(420, 420));
    const double A = streakPass(c);
    if (A < 0 || panel.isEmpty())
        return;
    c.painter->save();
    c.painter->setClipRect(panel, Qt::IntersectClip);
    const double w = 0.9 * c.H;
    // The streak reaches 0.9 H to the right of its centre: half its width plus the slant, 0.45 H
    // each. Starting that far left of the panel, it just touches the edge and slides in without a
    // jump.
    const double centre = panel.left() - 0.9 * c.H + (panel.width() + 1.8 * c.H) * inout(A);
    const QRectF streak(centre - w / 2, c.T(), w, c.H);
    QLinearGradient g(streak.topLeft(), streak.topRight());
    g.setColorAt(0, QColor(255, 255, 255, 0));
    g.setColorAt(0.5, QColor(255, 255, 255, 95));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    c.fillPolygon(slanted(streak, 0.45 * c.H), g);
    c.painter->restore();
}

// The lines stand side by side in one band across the full width, so layout(), which stacks them,
// is not used and the sizes are set here.
void fullWidthBand(TitlePaint &c)
{
    const TitleLook &k = *c.look;
    c.B1 = c.B2 = c.H;
    c.P = 0.32 * c.H;
    c.hasTitle = !c.line2.isEmpty();
    const double room = std::max(10.0, c.W() - 4 * c.P);
    // Two lines share the room 55 to 45. With W = 1000 and H = 100 the padding takes 128 of the
    // width, leaving 479.6 and 392.4 px; a single line gets all 872.
    c.font1 = TitlePaint::shrunk(titleFont(kSans, 0.4 * c.H, 700), c.line1, room * (c.hasTitle ? 0.55 : 1.0));
    c.font2 = TitlePaint::shrunk(titleFont(kSans, 0.3 * c.H, 400), c.line2, room * 0.45);
    c.w1 = TitlePaint::advance(c.font1, c.line1);
    c.w2 = TitlePaint::advance(c.font2, c.line2);
    const double h = out(c.phase(0, 400)) * c.H;
    c.fill(QRectF(c.L(), c.T() + (c.H - h) / 2, c.W(), h), withAlpha(k.panel, 0.92));
    c.fill(QRectF(c.L(), c.T(), c.W() * inout(c.phase(200, 600)), std::max(2.0, 0.06 * c.H)), k.accent);
    c.riseText(QRectF(c.L() + c.P, c.T(), c.w1 + 4, c.H), c.line1, c.font1, k.ink, c.phase(350, 400));
    if (!c.hasTitle)
        return;
    // The divider stands one padding after the first text, and the second text starts one padding
    // after the divider.
    const double x = c.L() + 2 * c.P + c.w1;
    const double dw = std::max(2.0, 0.04 * c.H);
    const double dh = 0.5 * c.H * out(c.phase(420, 300));
    c.fill(QRectF(x - dw / 2, c.T() + (c.H - dh) / 2, dw, dh), k.accent);
    c.riseText(QRectF(x + c.P, c.T(), c.w2 + 4, c.H), c.line2, c.font2, withAlpha(k.ink, 0.85), c.phase(480, 420));
}

bool flickers(const TitlePaint &) { return true; }
// Sports and the light streak count as moving only during a pass, so the kept picture serves them
// in between. Neon pulses all the time and is drawn frame by frame.
bool shines(const TitlePaint &c) { return sportsShine(c) >= 0; }
bool streaks(const TitlePaint &c) { return streakPass(c) >= 0; }

// Whether the settled title can be put down as one kept picture exactly
// where its parts would have been drawn: on whole pixels, fully opaque,
// over what is there.
bool settledPictureFits(const QPainter &painter, const QRectF &room)
{
    // A scaled or turned painter, or an offset such as 10.5, would resample the picture and blur
    // it. Below full opacity, overlapping parts blend differently when faded one by one than as
    // one flat picture.
    const QTransform t = painter.worldTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy())
        && painter.opacity() >= 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver
        && !room.isEmpty();
}

using StylePainter = void (*)(TitlePaint &);
// Whether a settled style still moves at this moment.
using StyleMotion = bool (*)(const TitlePaint &);
// A null moves means the style stands still once settled, so its picture may be kept.
struct Style
{
    const char *name;
    StylePainter paint;
    StyleMotion moves = nullptr;
};

// The position here is the style number written into keys, so reordering entries changes the look
// of stored titles. An entry short of kStyleCount would compile but leave a null paint function to
// be called.
constexpr std::array<Style, TitleLook::kStyleCount> kStyles = {{
    {"News classic", newsClassic}, {"Stacked bars", stackedBars}, {"Glass", glass}, {"Slanted", slantedStyle},
    {"Underline", underline}, {"Box reveal", boxReveal}, {"Tab", tab}, {"Capsule", capsule},
    {"Sports", sports, shines}, {"Corporate", corporate}, {"Gradient", gradient}, {"Double lines", doubleLines},
    {"Brackets", brackets}, {"Ribbon", ribbonStyle}, {"Cascade", cascade}, {"Neon", neon, flickers},
    {"Elegant gold", elegantGold}, {"Flip", flip}, {"Light streak", lightStreak, streaks},
    {"Full-width band", fullWidthBand},
}};

} // namespace

TitleLook TitleLook::make(const QString &key, const QString &text, const QColor &accent)
{
    TitleLook look;
    if (accent.isValid())
        look.accent = accent;
    // The first line break separates name from title, and later ones become spaces: "A", "B" and
    // "C" on three lines give name "A" and title "B C".
    const qsizetype br = text.indexOf(QLatin1Char('\n'));
    if (br < 0) {
        look.name = text.trimmed();
    } else {
        look.name = text.left(br).trimmed();
        look.title = text.mid(br + 1).trimmed().replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    // A key without this prefix still gives a usable look, with the texts, the accent and defaults
    // for the rest.
    if (!key.startsWith(QLatin1String("lt|")))
        return look;
    const QStringList parts = key.split(QLatin1Char('|'));
    // toInt() gives 0 for anything that is no number, so a damaged style field falls back to the
    // first style; a number that is too large picks the last.
    if (parts.size() > 1)
        look.style = std::clamp(parts.at(1).toInt(), 0, kStyleCount - 1);
    if (parts.size() > 2 && QColor::isValidColorName(parts.at(2)))
        look.panel = QColor::fromString(parts.at(2));
    if (parts.size() > 3 && QColor::isValidColorName(parts.at(3)))
        look.ink = QColor::fromString(parts.at(3));
    // The tag is the last field and may itself contain the separator, so the remaining parts are
    // joined again: "A|B" survives the split.
    if (parts.size() > 4)
        look.tag = parts.mid(4).join(QLatin1Char('|')).trimmed();
    return look;
}

QString TitleLook::key() const
{
    // Panel, ink and tag go in with a single arg() call, so a tag that contains "%2" is not taken
    // for a placeholder. The accent and the texts are not in the key; make() receives them
    // separately.
    return QStringLiteral("lt|%1|%2|%3|%4")
        .arg(style)
        .arg(panel.name(QColor::HexArgb), ink.name(QColor::HexArgb), tag);
}

void TitleLook::paint(QPainter &painter, const QRectF &rect, double elapsed, double leave) const
{
    paint(painter, rect, elapsed, leave, true);
}

// Bypasses only the kept picture of the whole title; the styles may still use kept pictures for
// text lines or the neon tubes.
void TitleLook::paintAfresh(QPainter &painter, const QRectF &rect, double elapsed, double leave) const
{
    paint(painter, rect, elapsed, leave, false);
}

void TitleLook::paint(QPainter &painter, const QRectF &rect, double elapsed, double leave, bool keep) const
{
    // A tag alone is not drawn; there must be a name or a title.
    if (rect.width() < 4 || rect.height() < 4 || (name.isEmpty() && title.isEmpty()))
        return;
    double p = elapsed;
    if (leave >= 0) {
        if (leave >= kLeaveMs)
            return;
        // After a minute on air, halfway through the leave p is 0.5 * 1000 = 500. A title that
        // leaves during its entrance runs back from where it had got to.
        p = (1 - leave / kLeaveMs) * std::min(elapsed, kResumeCapMs);
    }
    const double h = rect.height();
    // The margin leaves space for shadows, slants and overshoot, with more on the right where
    // slanted shapes stick out. It is both the clip and the extent of the kept picture.
    const QRectF room = rect.adjusted(-0.2 * h, -0.2 * h, 0.4 * h, 0.2 * h);
    const Style &chosen = kStyles[std::clamp(style, 0, kStyleCount - 1)];
    // One routine serves both ways of drawing, straight to the target or in steps into a kept
    // picture, so the two cannot drift apart.
    const auto draw = [&](QPainter &on, const KeptStep *steps) {
        on.save();
        on.setRenderHint(QPainter::Antialiasing, true);
        on.setRenderHint(QPainter::TextAntialiasing, true);
        on.setClipRect(room, Qt::IntersectClip);

        TitlePaint c;
        c.painter = &on;
        c.steps = steps;
        c.look = this;
        c.area = rect;
        c.p = p;
        c.elapsed = elapsed;
        if (!tag.isEmpty()) {
            const double g = 0.24 * h;
            // The tag takes 0.24 of the height plus a gap of 0.03. In a title 100 px high the
            // bands start 27 px down and share 73.
            c.area.setTop(rect.top() + g + 0.03 * h);
            const QString upper = tag.toUpper();
            const QFont font = titleFont(kSans, 0.62 * g, 800);
            const double full = 0.9 * g + QFontMetricsF(font).horizontalAdvance(upper);
            const QRectF box(rect.left(), rect.top(), easeOutCubic(clamp01((p - 60) / 380)) * full, g);
            if (!box.isEmpty()) {
                c.fill(box, accent);
                on.save();
                // The word stands at its final place and is uncovered as the box grows.
                on.setClipRect(box, Qt::IntersectClip);
                on.setFont(font);
                on.setPen(ink);
                c.drawText(QRectF(rect.left() + 0.45 * g, rect.top(), full, g),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, upper);
                on.restore();
            }
        }
        // Read only after the tag has taken its share, because the styles size everything from H.
        c.H = c.area.height();
        // A title without a name moves up to the first line, so no style has to deal with an empty
        // first band.
        c.line1 = name.isEmpty() ? title : name;
        c.line2 = name.isEmpty() ? QString() : title;
        c.hasTitle = !c.line2.isEmpty();
        chosen.paint(c);
        on.restore();
    };
    if (keep && p >= kSettledMs && settledPictureFits(painter, room)) {
        // Once the entrance is over the title is the same picture frame after
        // frame: it is drawn once and put down whole, with none of its fills
        // and words laid out again; its steps stay apart where blending them
        // together first would round otherwise.
        TitlePaint now;
        // The motion tests read only p and elapsed, so the rest of this TitlePaint can stay at its
        // defaults.
        now.p = p;
        now.elapsed = elapsed;
        if (!chosen.moves || !chosen.moves(now)) {
            // The picture starts on a whole pixel; the title's own place
            // within it is part of the key.
            const QRectF whole = room.toAlignedRect();
            // Anything that changes the settled picture must be part of this key, or an outdated
            // picture would be shown. The control character between the texts keeps "AB" + "C"
            // apart from "A" + "BC", and the texts are appended after the arg() calls so a per
            // cent sign in them does no harm.
            const QString key = QStringLiteral("title|%1|%2|%3|%4|%5,%6,%7,%8|")
                                    .arg(style)
                                    .arg(accent.rgba())
                                    .arg(panel.rgba())
                                    .arg(ink.rgba())
                                    .arg(rect.x() - whole.x())
                                    .arg(rect.y() - whole.y())
                                    .arg(rect.width())
                                    .arg(rect.height())
                + name + QChar(0x1f) + title + QChar(0x1f) + tag;
            if (paintKeptSteps(&painter, whole, key, [&](QPainter &ip, const KeptStep &steps) {
                    // The kept picture gets the target's render hints, so edges and words are
                    // smoothed as they would be when drawn directly.
                    ip.setRenderHints(painter.renderHints());
                    draw(ip, &steps);
                }))
                return;
        }
    }
    // Reached during the entrance and leave, while a style moves, and when no kept picture could
    // be used.
    draw(painter, nullptr);
}

// An index out of range gives the nearest style's name, matching how paint() clamps the style.
QString titleStyleName(int index)
{
    return QString::fromLatin1(kStyles[std::clamp(index, 0, TitleLook::kStyleCount - 1)].name);
}
