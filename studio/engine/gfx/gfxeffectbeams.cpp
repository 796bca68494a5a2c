/*
 * Paints three families of full-picture effects: swinging light beams, party effects and technical
 * looks. Each public painter takes its design from a table by style and passes on the strength E,
 * which scales the alphas. The beam sets only fill a list of beam descriptions that one shared
 * loop then animates and draws, while the party and tech designs paint directly. Positions are
 * worked out afresh from the time, the picture size and noise by element number, so frames can be
 * drawn in any order. Only the radar keeps something between calls, its grid layer, one per
 * thread.
 */
#include "studio/engine/gfx/gfxeffects.h"
#include "studio/engine/gfx/gfxlayer.h"

#include "studio/engine/gfx/gfxrenderer.h"

#include <QConicalGradient>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <vector>

// Swinging beams, party effects and technical looks.

using namespace gfxfx;

namespace {

const QColor kWhite(255, 255, 255);

// One beam as a set function describes it; paintEffectBeams turns it into an angle and a
// four-cornered shape for the current time.
struct EffectBeam
{
    double x, y;
    double baseAngle; // degrees, 0 pointing right, 90 down
    // Degrees the beam moves to either side of baseAngle.
    double swing;
    // Radians per second fed to the sine, so 0.5 gives a full swing to and fro in about 12.6
    // seconds.
    double speed;
    QColor color;
    // Half the width of the far end as a share of the beam's length: 0.09 opens the beam to 0.18
    // of its length.
    double spread;
};

// sunrays fills all seven places. A set with more beams needs this raised first, because the array
// index is not checked.
constexpr int kMaxBeams = 7;
using BeamList = std::array<EffectBeam, kMaxBeams>;

// Like the other set functions, fills the list from the front and returns how many entries are
// valid; the caller must not read past that count.
int stageBeams(const GfxPaintContext &c, BeamList &b)
{
    // The base angles come out as 78, 86, 94 and 102 degrees, so the outer lamps lean towards the
    // middle.
    for (int i = 0; i < 4; ++i)
        b[std::size_t(i)] = {(0.23 * i + 0.15) * c.width,
                             -0.02 * c.height,
                             90 + 8 * (i - 1.5),
                             14,
                             0.5 + 0.1 * i,
                             i % 2 ? c.item->accent : QColor(255, 248, 230),
                             0.09};
    return 4;
}

int twinSpotlights(const GfxPaintContext &c, BeamList &b)
{
    // The two lamps aim across the picture at each other, and their slightly different speeds keep
    // the swings from staying in step.
    b[0] = {0.1 * c.width, -0.02 * c.height, 60, 10, 0.4, QColor(255, 250, 235), 0.07};
    b[1] = {0.9 * c.width, -0.02 * c.height, 120, 10, 0.45, QColor(255, 250, 235), 0.07};
    return 2;
}

int concertSweep(const GfxPaintContext &c, BeamList &b)
{
    // The hues run from 0 to 300 in steps of 60, which stays below the 360 that QColor::fromHsv
    // does not accept.
    for (int i = 0; i < 6; ++i)
        b[std::size_t(i)] = {(0.168 * i + 0.08) * c.width,
                             -0.02 * c.height,
                             90,
                             30,
                             1.2 + 0.2 * i,
                             mixColor(c.item->accent, QColor::fromHsv(60 * i, 200, 255), 0.6),
                             0.05};
    return 6;
}

int searchlights(const GfxPaintContext &c, BeamList &b)
{
    // These start just below the bottom edge; base angles of -100, -90 and -80 point upwards and
    // fan outwards.
    for (int i = 0; i < 3; ++i)
        b[std::size_t(i)] = {(0.3 * i + 0.2) * c.width,
                             1.02 * c.height,
                             10.0 * (i - 1) - 90,
                             22,
                             0.35 + 0.1 * i,
                             QColor(225, 235, 255),
                             0.06};
    return 3;
}

int sunrays(const GfxPaintContext &c, BeamList &b)
{
    // The rays share one origin beyond the top left corner and differ in base angle, 20 to 74
    // degrees in steps of 9, so they spread from a single point.
    for (int i = 0; i < 7; ++i)
        b[std::size_t(i)] = {-0.05 * c.width,
                             -0.1 * c.height,
                             20.0 + 9 * i,
                             2,
                             0.2,
                             mixColor(QColor(255, 225, 150), c.item->accent, 0.25),
                             0.04};
    return 7;
}

using BeamsOf = int (*)(const GfxPaintContext &, BeamList &);
// The position in this table is the style number, so reordering it changes which look a saved
// style shows.
constexpr std::array<BeamsOf, 5> kBeamSets = {stageBeams, twinSpotlights, concertSweep, searchlights, sunrays};
// Must stay the index of twinSpotlights in kBeamSets: paintEffectBeams compares the style with it
// to add the pools of light.
constexpr int kTwinSpotlights = 1;

// Six fixed colours, then the item's accent, repeating every seven: 6 and 13 give the accent, 14
// the first colour again. The index must not be negative, since the remainder would be too and
// would index outside the array.
QColor partyColor(const GfxPaintContext &c, int i)
{
    static const std::array<QColor, 6> party = {QColor(240, 60, 80),  QColor(40, 170, 255), QColor(255, 200, 40),
                                                QColor(60, 210, 120), QColor(170, 90, 255), QColor(255, 120, 40)};
    const int k = i % 7;
    return k < 6 ? party[std::size_t(k)] : c.item->accent;
}

QPen hairline(const QColor &color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void balloons(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    // The floor of 1 keeps the string visible on small pictures; it applies below a height of
    // about 667 pixels.
    const QPen string = hairline(QColor(255, 255, 255, alphaInt(110 * E)), std::max(0.0015 * H, 1.0));
    const QColor shine(255, 255, 255, alphaInt(120 * E));
    for (int i = 0; i < 18; ++i) {
        // Noise gives each balloon its own speed, 0.05 to 0.1 heights per second, and its own
        // starting offset within the 1.6 heights of the cycle.
        const double rise = std::fmod((0.05 * r(i, 3) + 0.05) * T * H + 1.6 * H * r(i, 2), 1.6 * H);
        // Travels from 1.25 H up to -0.35 H. The largest balloon has a radius of 0.07 H and a
        // string ending 3.2 radii below its centre, at -0.126 H by then, so the jump back to the
        // bottom happens out of sight.
        const double y = 1.25 * H - rise;
        const double x = 0.02 * H * std::sin(i + 0.7 * T) + r(i, 4) * W;
        const double R = (0.025 * r(i, 1) + 0.045) * H;
        const QColor color = partyColor(c, i);
        p.setPen(string);
        p.setBrush(Qt::NoBrush);
        QPainterPath tail(QPointF(x, y + 1.2 * R));
        tail.cubicTo(QPointF(x - 0.3 * R, y + 1.8 * R), QPointF(x + 0.3 * R, y + 2.4 * R), QPointF(x, y + 3.2 * R));
        p.drawPath(tail);
        p.setPen(Qt::NoPen);
        // The gradient's centre sits up and to the left, on the same side as the shine drawn last,
        // so both suggest one light source.
        QRadialGradient g(QPointF(x - 0.3 * R, y - 0.4 * R), 1.5 * R);
        g.setColorAt(0, withAlpha(towardWhite(color, 0.5), alphaRound(235 * E)));
        g.setColorAt(1, withAlpha(towardBlack(color, 0.25), alphaRound(235 * E)));
        p.setBrush(g);
        p.drawEllipse(QPointF(x, y), 0.85 * R, 1.05 * R);
        p.drawPolygon(
            QPolygonF({QPointF(x - 0.12 * R, y + 1.2 * R), QPointF(x + 0.12 * R, y + 1.2 * R), QPointF(x, y + R)}));
        p.setBrush(shine);
        p.drawEllipse(QPointF(x - 0.35 * R, y - 0.45 * R), 0.15 * R, 0.25 * R);
    }
}

void discoLights(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    p.setPen(Qt::NoPen);
    for (int n = 0; n < 8; ++n) {
        // The eight hues lie 45 degrees apart and turn by 30 degrees per second. The remainder
        // keeps them valid for fromHsv: spot 7 at 2 seconds has 315 + 60 = 375, which becomes 15.
        const QColor color = QColor::fromHsv(int(45 * n + 30 * T) % 360, 220, 255);
        // Sine and cosine run at different rates, and the rates differ by spot, so the paths do
        // not coincide. The centres stay between 0.05 and 0.95 of the width and 0.08 and 0.92 of
        // the height.
        const QPointF centre((0.45 * std::sin((0.13 * n + 0.5) * T + 2.1 * n) + 0.5) * W,
                             (0.42 * std::cos((0.11 * n + 0.4) * T + 1.3 * n) + 0.5) * H);
        QRadialGradient g(centre, 0.22 * H);
        g.setColorAt(0, withAlpha(color, alphaRound(110 * E)));
        g.setColorAt(0.6, withAlpha(color, alphaRound(40 * E)));
        g.setColorAt(1, withAlpha(color, 0));
        p.setBrush(g);
        p.drawEllipse(centre, 0.22 * H, 0.22 * H);
    }
}

void streamers(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 28; ++i) {
        // The cycle of 1.4 H is drawn 0.25 H higher below. A streamer is at most 0.2 H long, so it
        // starts wholly above the picture and its top is at 1.15 H when it wraps.
        const double fall = std::fmod((0.08 * r(i, 3) + 0.12) * T * H + 1.4 * H * r(i, 2), 1.4 * H);
        const double x0 = 0.03 * H * std::sin(i + 0.6 * T) + r(i, 4) * W;
        const double phase = (2 * r(i, 5) + 3) * T + i;
        const double l = (0.08 * r(i, 1) + 0.12) * H;
        QPainterPath path;
        // Thirteen points trace 9 radians of sine, nearly one and a half waves. The phase grows
        // with time, so the ripple runs along the streamer while it falls.
        for (int j = 0; j <= 12; ++j) {
            const QPointF at(0.018 * H * std::sin(9.0 * j / 12 + phase) + x0, fall - 0.25 * H + (j / 12.0) * l);
            if (j == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        p.setPen(QPen(withAlpha(partyColor(c, i), alphaRound(230 * E)), 0.006 * H, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.drawPath(path);
    }
}

void goldGlitter(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    const QColor gold = mixColor(QColor(255, 210, 90), c.item->accent, 0.25);
    p.setPen(Qt::NoPen);
    QPointF diamond[4];
    for (int i = 0; i < 220; ++i) {
        // Adding W before the remainder matters because fmod keeps the sign of its first argument.
        // A sway to -10.8 at a width of 1920 becomes 1909.2 and comes in at the right edge instead
        // of vanishing on the left.
        const double x = std::fmod(0.01 * H * std::sin(i + 0.8 * T) + r(i, 1) * W + W, W);
        const double y = std::fmod((0.08 * r(i, 3) + 0.05) * T * H + 1.1 * H * r(i, 2), 1.1 * H) - 0.05 * H;
        const double t = 0.5 * std::sin((6 * r(i, 4) + 4) * T + i) + 0.5;
        // Cubing makes the sparkle short: half brightness drops to 0.125, and the white colour,
        // used above 0.7, needs t above about 0.89.
        const double tau = t * t * t;
        const double s = (0.006 * r(i, 5) + 0.003) * H * (0.8 * tau + 0.6);
        p.setBrush(withAlpha(tau > 0.7 ? QColor(255, 255, 240) : gold, alphaRound((165 * tau + 90) * E)));
        diamond[0] = QPointF(x, y - 1.6 * s);
        diamond[1] = QPointF(x + 0.6 * s, y);
        diamond[2] = QPointF(x, y + 1.6 * s);
        diamond[3] = QPointF(x - 0.6 * s, y);
        p.drawConvexPolygon(diamond, 4);
    }
}

void laserShow(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    p.fillRect(QRectF(0, 0, W, H), QColor(10, 0, 20, alphaInt(50 * E)));
    // The picture's diagonal, long enough for a beam from either emitter to leave a landscape
    // picture at any angle.
    const double L = std::hypot(W, H);
    const std::array<QPointF, 2> emitters = {QPointF(0.25 * W, 1.02 * H), QPointF(0.75 * W, 1.02 * H)};
    const std::array<QColor, 2> bases = {QColor(255, 40, 160), QColor(40, 255, 120)};
    for (int e = 0; e < 2; ++e) {
        const QColor color = mixColor(bases[std::size_t(e)], c.item->accent, 0.3);
        const QPen glow = hairline(withAlpha(color, alphaRound(60 * E)), 0.008 * H);
        const QPen core = hairline(withAlpha(towardWhite(color, 0.6), alphaRound(220 * E)), std::max(0.0018 * H, 1.0));
        // Puts the second emitter 2 radians ahead, so the two fans do not move as one.
        const double psi = 2 * e + 1.3 * T;
        const QPointF from = emitters[std::size_t(e)];
        for (int j = 0; j < 6; ++j) {
            // The fan itself spans -120 to -60 degrees in steps of 12. The sine adds up to 25
            // degrees either way, delayed by 0.4 radians from beam to beam, so the fan ripples
            // rather than turning stiffly.
            const double a = (25 * std::sin(0.4 * j + psi) + 12 * (j - 2.5) - 90) * kPi / 180;
            const QPointF to = from + L * QPointF(std::cos(a), std::sin(a));
            // The wide faint glow needs no antialiasing; the thin core keeps it.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(glow);
            p.drawLine(from, to);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(core);
            p.drawLine(from, to);
        }
    }
}

void codeRain(const GfxPaintContext &c, double E)
{
    static const QString glyphs = QStringLiteral("0123456789ABCDEF<>=+*#");
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    const QColor color = mixColor(QColor(60, 255, 120), c.item->accent, 0.15);
    const double g = 0.032 * H;
    p.setFont(gfxFont(0.9 * g, 3, false));
    const QColor head(220, 255, 230, alphaRound(230 * E));
    // Counts up six times a second; as part of the noise channel it makes the glyphs change at
    // that rate and not with each frame.
    const int step = int(6 * T);
    for (int i = 0; i < 32; ++i) {
        const double x = (0.6 * r(i, 1) + i) * W / 32;
        // Wraps at 1.5 H: the last of the nine glyphs trails by 8 rows, about 0.26 H, so the whole
        // column has left the bottom by then.
        const double top = std::fmod((0.35 * r(i, 2) + 0.25) * H * T + 1.5 * H * r(i, 3), 1.5 * H);
        for (int j = 0; j < 9; ++j) {
            const double y = top - j * g;
            if (y < -g || y > H + g)
                continue;
            // 22 is the number of characters in glyphs and 21 the last index, so both must change
            // with that string. The noise index mixes column and screen row, so a glyph also
            // changes as it moves into another row.
            const int k = std::clamp(int(22 * r(i + 31 * int(y / g), j + step)), 0, 21);
            // The trail fades with distance from the head: at full strength glyph 1 has an alpha
            // of about 151 and glyph 8 about 19.
            p.setPen(j == 0 ? head : withAlpha(color, alphaRound((1 - j / 9.0) * 170 * E)));
            p.drawText(QPointF(x, y), QString(glyphs.at(k)));
        }
    }
}

void retroGrid(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    const QColor &A = c.item->accent;
    // Height of the horizon; the lines below it are laid out between h and the bottom edge.
    const double h = 0.62 * H;
    QLinearGradient band(0, h - 0.15 * H, 0, H);
    band.setColorAt(0, withAlpha(A, 0));
    band.setColorAt(0.25, withAlpha(A, alphaRound(70 * E)));
    band.setColorAt(1, QColor(10, 0, 30, alphaInt(120 * E)));
    p.fillRect(QRectF(0, h - 0.15 * H, W, H - h + 0.15 * H), band);
    p.setPen(hairline(withAlpha(towardWhite(A, 0.4), alphaRound(200 * E)), std::max(0.002 * H, 1.0)));
    // The 29 lines stand 0.02 W apart at the horizon and 0.16 W apart at the bottom, which gives
    // the perspective. The outer ones end far outside the picture so that the lower corners are
    // covered too.
    for (int i = -14; i <= 14; ++i)
        p.drawLine(QPointF(W / 2 + 0.02 * i * W, h), QPointF(W / 2 + 0.16 * i * W, H));
    // Runs from 0 to 1 in about 1.7 seconds. At the wrap each line stands where the next one
    // began, so the floor scrolls without a visible jump.
    const double k = std::fmod(0.6 * T, 1.0);
    for (int j = 0; j < 10; ++j) {
        const double f = (j + k) / 10;
        const double y = h + f * f * (H - h);
        p.drawLine(QPointF(0, y), QPointF(W, y));
    }
    p.setPen(hairline(QColor(255, 255, 255, alphaRound(200 * E)), std::max(0.003 * H, 1.0)));
    p.drawLine(QPointF(0, h), QPointF(W, h));
}

void dataNetwork(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    std::array<QPointF, 40> nodes;
    // The noise times 6.28 gives each node a starting phase anywhere on the circle; the slow sine
    // and cosine then let it wander over the whole picture.
    for (int j = 0; j < 40; ++j)
        nodes[std::size_t(j)] = QPointF((0.5 * std::sin((0.08 * r(j, 1) + 0.05) * T + 6.28 * r(j, 2)) + 0.5) * W,
                                        (0.5 * std::cos((0.07 * r(j, 3) + 0.04) * T + 6.28 * r(j, 4)) + 0.5) * H);
    const double D = 0.3 * H;
    const QColor link = towardWhite(c.item->accent, 0.3);
    const double width = std::max(0.002 * H, 1.5);
    // Starting k after j visits each pair once: 780 distances per frame for 40 nodes, a cost that
    // grows with the square of their number.
    for (std::size_t j = 0; j < nodes.size(); ++j)
        for (std::size_t k = j + 1; k < nodes.size(); ++k) {
            const double d = std::hypot(nodes[j].x() - nodes[k].x(), nodes[j].y() - nodes[k].y());
            if (d >= D)
                continue;
            // The alpha reaches zero exactly at the limit D, so links fade in and out instead of
            // popping; at half the limit it is 100 at full strength.
            p.setPen(hairline(withAlpha(link, alphaRound((1 - d / D) * 200 * E)), width));
            p.drawLine(nodes[j], nodes[k]);
        }
    // The dots come after the links so that they cover the line ends.
    p.setPen(Qt::NoPen);
    const QColor dot = towardWhite(c.item->accent, 0.5);
    for (int j = 0; j < 40; ++j) {
        p.setBrush(withAlpha(dot, alphaRound((0.4 * std::sin(j + 2 * T) + 0.6) * 230 * E)));
        p.drawEllipse(nodes[std::size_t(j)], 0.007 * H, 0.007 * H);
    }
}

void radar(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    const QPointF C(c.width / 2, H / 2);
    const QColor color = mixColor(QColor(60, 255, 140), c.item->accent, 0.2);
    const double R = 0.46 * H;
    // The rings and the cross stand still: kept per thread, redrawn only while the envelope moves.
    thread_local GfxLayer grid;
    const double pen = std::max(0.0018 * H, 1.0);
    const int alpha = alphaRound(90 * E);
    // The layer is redrawn only when something about it changes, so a new value that alters the
    // drawing must join the hash. The rectangle is larger than the outer ring by the pen width,
    // leaving room for the half of the stroke that lies outside.
    updateGfxLayer(grid, qHashMulti(0, H, color.rgba(), alpha),
                   QRectF(C.x() - R - pen, C.y() - R - pen, 2 * (R + pen), 2 * (R + pen)), gfxDeviceScale(p),
                   [&](QPainter &q) {
                       q.setBrush(Qt::NoBrush);
                       q.setPen(hairline(withAlpha(color, alpha), pen));
                       for (const double f : {0.25, 0.5, 0.75, 1.0})
                           q.drawEllipse(C, f * R, f * R);
                       q.drawLine(QPointF(C.x() - R, C.y()), QPointF(C.x() + R, C.y()));
                       q.drawLine(QPointF(C.x(), C.y() - R), QPointF(C.x(), C.y() + R));
                   });
    drawGfxLayer(p, grid);
    const double q = std::fmod(90 * T, 360.0);
    p.setPen(Qt::NoPen);
    // Qt counts gradient angles counter-clockwise, so the negated angle turns the sweep clockwise,
    // once every 4 seconds, with its fading tail of 54 degrees behind the leading edge.
    QConicalGradient sweep(C, -q);
    sweep.setColorAt(0, withAlpha(color, alphaRound(120 * E)));
    sweep.setColorAt(0.15, withAlpha(color, 0));
    sweep.setColorAt(1, withAlpha(color, 0));
    p.setBrush(sweep);
    p.setRenderHint(QPainter::Antialiasing, false); // the sweep fades to nothing before the rim; see the beams
    // Past 0.15 of the turn the gradient is transparent: fill only that slice (with a degree to spare).
    p.drawPie(QRectF(C.x() - R, C.y() - R, 2 * R, 2 * R), int((-q - 1) * 16), int((0.15 * 360 + 2) * 16));
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor blip = towardWhite(color, 0.5);
    for (int j = 0; j < 7; ++j) {
        const double s = 360 * r(j, 1);
        // Between 0.2 and 0.95 of the radius, which keeps the blips off the centre and inside the
        // rim.
        const double rho = (0.75 * r(j, 2) + 0.2) * R;
        const double a = -s * kPi / 180;
        p.setBrush(withAlpha(blip, alphaRound((1 - std::fmod(q - s + 720, 360.0) / 360) * 255 * E)));
        p.drawEllipse(C + rho * QPointF(std::cos(a), std::sin(a)), 0.008 * H, 0.008 * H);
    }
}

void hologram(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    const QColor tint = mixColor(QColor(80, 220, 255), c.item->accent, 0.2);
    // The product of two fast sines gives an uneven flicker; the tint's alpha stays between about
    // 24 and 35 at full strength.
    p.fillRect(QRectF(0, 0, W, H),
               withAlpha(tint, alphaRound((0.15 * std::sin(37 * T) * std::sin(13 * T) + 0.85) * 35 * E)));
    p.setPen(hairline(withAlpha(tint, alphaRound(45 * E)), std::max(0.0012 * H, 1.0)));
    const double pitch = 0.008 * H;
    // The start offset wraps after one pitch, every 0.4 seconds, so the scan lines seem to drift
    // down endlessly.
    for (double y = std::fmod(0.02 * H * T, pitch); y < H; y += pitch)
        p.drawLine(QPointF(0, y), QPointF(W, y));
    // Runs from -0.23 H to 1.07 H in about 3.7 seconds. The bar is 0.16 H high, so it is wholly
    // outside the picture at both ends and its restart is not seen.
    const double top = std::fmod(0.35 * T, 1.3) * H - 0.15 * H - 0.08 * H;
    p.setPen(Qt::NoPen);
    QLinearGradient bar(0, top, 0, top + 0.16 * H);
    bar.setColorAt(0, withAlpha(tint, 0));
    bar.setColorAt(0.5, withAlpha(towardWhite(tint, 0.5), alphaRound(90 * E)));
    bar.setColorAt(1, withAlpha(tint, 0));
    p.fillRect(QRectF(0, top, W, 0.16 * H), bar);
}

using Effect = void (*)(const GfxPaintContext &, double);
constexpr std::array<Effect, 5> kParty = {balloons, discoLights, streamers, goldGlitter, laserShow};
constexpr std::array<Effect, 5> kTech = {codeRain, retroGrid, dataNetwork, radar, hologram};

} // namespace

void paintEffectBeams(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    BeamList beams;
    // Only the first count entries are filled in; the others keep indeterminate numbers, so the
    // loop must stop at count.
    const int count = kBeamSets[pick(kBeamSets, c.style)](c, beams);
    const double L = 1.1 * std::hypot(c.width, H);
    p.setPen(Qt::NoPen);
    // The beams reach far past the picture; their edges are faint, and antialiasing them costs ten times the fill.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int b = 0; b < count; ++b) {
        const EffectBeam &beam = beams[std::size_t(b)];
        // The offset of 1.3 radians per beam staggers the swings. At time 0 the left twin
        // spotlight stands at its base of 60 degrees, while the right one is already at about
        // 129.6 instead of 120.
        const double a = (std::sin(beam.speed * T + 1.3 * b) * beam.swing + beam.baseAngle) * kPi / 180;
        const QPointF O(beam.x, beam.y);
        const QPointF d(std::cos(a), std::sin(a));
        const QPointF n(-std::sin(a), std::cos(a));
        const QPointF F = O + L * d;
        QLinearGradient g(O, F);
        g.setColorAt(0, withAlpha(beam.color, alphaRound(130 * E)));
        g.setColorAt(0.6, withAlpha(beam.color, alphaRound(30 * E)));
        g.setColorAt(1, withAlpha(beam.color, 0));
        p.setBrush(g);
        // The near end is 0.02 H wide and the far end twice spread times L. At 1920 by 1080, L is
        // about 2423, so a spread of 0.07 puts the far corners about 170 pixels to either side of
        // the axis.
        const QPointF points[4] = {O + 0.01 * H * n, F + L * beam.spread * n, F - L * beam.spread * n,
                                   O - 0.01 * H * n};
        p.drawConvexPolygon(points, 4);
        if (c.style == kTwinSpotlights) {
            // Follows the beam down to the floor at 0.92 H. At 60 degrees and 1920 by 1080 the
            // pool lies about 574 pixels right of the lamp, at x = 766. The floor of 0.2 bounds
            // the division should a beam swing close to horizontal.
            const QPointF pool(O.x() + std::cos(a) / std::max(std::sin(a), 0.2) * 0.92 * H, 0.92 * H);
            QRadialGradient light(pool, 0.16 * H);
            light.setColorAt(0, withAlpha(beam.color, alphaRound(90 * E)));
            light.setColorAt(1, withAlpha(beam.color, 0));
            p.setBrush(light);
            p.drawEllipse(pool, 0.3 * H, 0.08 * H);
        }
    }
}

void paintEffectParty(const GfxPaintContext &c, double E)
{
    kParty[pick(kParty, c.style)](c, E);
}

void paintEffectTech(const GfxPaintContext &c, double E)
{
    kTech[pick(kTech, c.style)](c, E);
}
