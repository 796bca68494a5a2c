/*
 * Draws eight title animations in which a ball hops between words or points; drawBounceLand picks
 * one by number. Nothing is carried from frame to frame: each painter works out its whole picture
 * from c.t, so frames can be drawn in any order. Most looks share one path: words are laid out as
 * boxes, the boxes or typed percentages become landing points, hopState turns points and time into
 * a BallState, and drawBall paints it. Words react on their own clock, so the start time and hop
 * duration in a painter's word formulas must equal those it hands to hopState, or words light up
 * off the beat.
 */
#include "editor/graphics/motion/bouncepieces.h"
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr double kBallRadius = 34; // reference pixels
// This many strokes are drawn on each paperBackground call, so the number weighs directly on the
// cost of a frame.
constexpr int kFibres = 900;
// The squash after a landing fades linearly over this time. It is well below the 0.38 s floor in
// hopDuration, so with those durations it is over before the next landing.
constexpr double kSquashSeconds = 0.14;
const QString kLowerThirdName = QStringLiteral("ANI PETROSYAN");

double adv(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// The pivot for squashing a word. The bottom of a WordBox is the text baseline, so scaling about
// this point keeps the word standing in place.
QPointF bottomCentre(const QRectF &r)
{
    return QPointF(r.center().x(), r.bottom());
}

// Scales the painter about a point.
void scaleAbout(QPainter &p, QPointF at, double sx, double sy)
{
    // The painter applies these to a point in reverse: shift `at` to the origin, scale, shift
    // back. The transform stays changed afterwards, so callers wrap the call in save and restore.
    p.translate(at);
    p.scale(sx, sy);
    p.translate(-at);
}

QPainterPath wordsPath(const QList<WordBox> &boxes, const QFont &font)
{
    QPainterPath path;
    for (const WordBox &b : boxes)
        path.addText(b.rect.left(), b.rect.bottom(), font, b.text);
    return path;
}

QStringList titleLines(const Ctx &c, const QString &first, const QString &second)
{
    return {c.line(0, first), c.line(1, second)};
}

// The words stand in ink and each takes the clip's colour once its turn comes. Typed landings may
// differ in number from the words: the hop duration then follows the points, while the words still
// take hops 1, 2 and so on in order.
void paperHop(Ctx &c, double R)
{
    QPainter &p = *c.painter;
    const double t = c.t, w = c.width, h = c.height, s = c.scale;
    const QColor paper(228, 226, 218), ink(28, 28, 32);
    c.paperBackground(paper);
    const QFont font = bounceFont(c, 150 * s, 600);
    const QList<WordBox> boxes = layoutWords(titleLines(c, QStringLiteral("BOUNCE"), QStringLiteral("AND LAND")), font,
                                             QPointF(0.5 * w, 0.52 * h), 1.08);
    const QPolygonF points = landingPoints(c, 3, boxes, QPointF(-2 * R, 0.18 * h));
    const double D = c.hopDuration(int(points.size()) - 1, 0.25, 1.4);
    const BallState state = hopState(points, 0.25, D, t, R, 150 * s);
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const WordBox &b = boxes.at(i);
        // Time since the landing on this word, counted in hops. Point 0 is the start outside the
        // frame, so word i is reached after i + 1 hops: with D = 0.8, word 0 has F = 0 at t =
        // 1.05.
        const double F = (t - 0.25) / D - double(i + 1);
        p.save();
        // Half a sine wave over 0.6 of a hop: the word gets up to 8% shorter and 4% wider, then
        // returns exactly to its size.
        const double G = F >= 0 && F < 0.6 ? std::sin(clamp01(F / 0.6) * M_PI) * 0.08 : 0.0;
        scaleAbout(p, bottomCentre(b.rect), 1 + G / 2, 1 - G);
        fillWord(p, b, font, ink);
        if (F >= 0) {
            const QRectF grown = b.rect.adjusted(-4 * s, -8 * s, 4 * s, 8 * s);
            // The coloured copy is uncovered from the top down. The clip is set after the scaling,
            // so it squashes together with the word, and restore brings back the clip that was
            // replaced.
            p.setClipRect(QRectF(grown.left(), grown.top(), grown.width(), easeOutCubic(F / 0.45) * grown.height()),
                          Qt::ReplaceClip);
            fillWord(p, b, font, c.colour.darker(108));
        }
        p.restore();
    }
    // The credit starts to fade in when the last word's turn comes, and takes half a second to
    // reach 80% opacity.
    fillText(p, c.line(2, QStringLiteral("MADE WITH JORV EDITOR")), bounceFont(c, 30 * s, 500),
             QPointF(0.5 * w, 0.52 * h + 190 * s),
             fadeColour(ink, clamp01((t - 0.25 - double(boxes.size()) * D) * 2) * 0.8));
    drawBall(p, state, R, c.colour, 0.16);
}

void wordByWord(Ctx &c, double R)
{
    QPainter &p = *c.painter;
    const double t = c.t, w = c.width, h = c.height, s = c.scale;
    const QFont font = bounceFont(c, 92 * s, 700);
    const QList<WordBox> boxes =
        layoutWords(titleLines(c, QStringLiteral("EVERY WORD"), QStringLiteral("GETS ITS MOMENT")), font,
                    QPointF(0.5 * w, 0.7 * h), 1.08);
    const QPolygonF points = landingPoints(c, 3, boxes, QPointF(-2 * R, 0.5 * h));
    const double D = c.hopDuration(int(points.size()) - 1, 0.2, 1.0);
    const BallState state = hopState(points, 0.2, D, t, 0.8 * R, 120 * s);
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const WordBox &b = boxes.at(i);
        // Runs from 0 to 1 in the first 0.3 of a hop after the landing. With D = 0.6, word 0 is
        // hit at t = 0.8; at t = 0.89 E is 0.5, which gives the word an opacity of 0.69.
        const double E = clamp01(((t - 0.2) / D - double(i + 1)) / 0.3);
        p.save();
        p.translate(3 * s, 4 * s);
        fillWord(p, b, font, QColor(0, 0, 0, 90));
        p.restore();
        fillWord(p, b, font, fadeColour(Qt::white, 0.38 + 0.62 * E));
        if (E > 0)
            p.fillRect(QRectF(b.rect.left(), b.rect.bottom() + 12 * s, easeOutCubic(E) * b.rect.width(), 7 * s),
                       c.colour);
    }
    drawBall(p, state, 0.8 * R, c.colour, 0.25);
    // Index 0 is the starting point, not a landing, so it gets no ring. After the last hop the
    // index stays put while the age grows, and drawLandingRing stops by itself past half a second.
    if (state.index >= 1)
        drawLandingRing(p, points.at(state.index), std::max(t - 0.2, 0.0) - state.index * D, 0.8 * R, Qt::white);
}

// Faint white lines every `cell` pixels. The vertical ones are one row of
// their antialiased coverage repeated down the frame: stroked one by one they
// cost a raster span per line and scan line.
void mapGrid(QPainter &p, double w, double h, double cell, double width)
{
    // A step of zero or NaN would keep the loops below from advancing properly; the negated test
    // catches both.
    if (!(cell > 0))
        return;
    const int columns = std::max(1, int(std::ceil(w)));
    QList<double> cover(columns, 0.0);
    for (double x = 0; x < w; x += cell) {
        const double a = x - width / 2, b = x + width / 2;
        for (int i = std::max(0, int(std::floor(a))); i < columns && i < b; ++i)
            cover[i] += std::max(0.0, std::min(b, i + 1.0) - std::max(a, double(i)));
    }
    QImage row(columns, 1, QImage::Format_ARGB32_Premultiplied);
    // The full alpha of 14 matches the pen of the horizontal lines below. The clamp holds where
    // neighbouring lines overlap and their coverage adds up to more than 1.
    for (int i = 0; i < columns; ++i)
        row.setPixelColor(i, 0, QColor(255, 255, 255, int(std::lround(14 * clamp01(cover.at(i))))));
    // The texture brush repeats the one-pixel-high row downwards. The row is as wide as the frame
    // rounded up, so it does not repeat sideways inside it.
    p.fillRect(QRectF(0, 0, w, h), QBrush(row));
    p.save();
    p.setPen(QPen(QColor(255, 255, 255, 14), width));
    for (double y = 0; y < h; y += cell)
        p.drawLine(QPointF(0, y), QPointF(w, y));
    p.restore();
}

// Unlike the word looks, this one has no separate start: the first point is a numbered marker like
// the others, so n points make n - 1 hops.
void landingMap(Ctx &c, double R)
{
    QPainter &p = *c.painter;
    const double t = c.t, w = c.width, h = c.height, s = c.scale;
    const QColor route(120, 220, 210);
    p.fillRect(QRectF(0, 0, w, h), QColor(19, 20, 24));
    mapGrid(p, w, h, 60 * s, std::max(s, 1.0));

    QPolygonF points = parseLandings(c.line(3, QString()), w, h);
    if (points.isEmpty())
        points = QPolygonF({QPointF(0.12 * w, 0.30 * h), QPointF(0.30 * w, 0.72 * h), QPointF(0.46 * w, 0.58 * h),
                            QPointF(0.63 * w, 0.78 * h), QPointF(0.80 * w, 0.55 * h), QPointF(0.90 * w, 0.70 * h)});
    const int n = int(points.size());
    const double D = c.hopDuration(n - 1, 0.4, 1.2);

    QPen trail(fadeColour(route, 0.75), std::max(2.2 * s, 1.0), Qt::CustomDashLine, Qt::SquareCap, Qt::BevelJoin);
    // Dash lengths count in pen widths. The square caps add half a width at each end, so a dash
    // shows as 3 widths and the gap as 2.
    trail.setDashPattern({2, 3});
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF a = points.at(i), b = points.at(i + 1);
        // Each hop's arc is cut into 48 segments and only whole ones behind the ball are drawn.
        // Halfway through a hop that is 24; hops not yet begun give 0 and are skipped.
        const int steps = int(std::floor(48 * clamp01((t - 0.4) / D - i)));
        if (steps < 1)
            continue;
        // Must stay the same formula as in sampleHop, with the same 140 * s that hopState gets
        // below. Otherwise the trail leaves the path that the ball's underside follows.
        const double H = std::abs(b.x() - a.x()) * 0.32 + 140 * s + std::max(a.y() - b.y(), 0.0) * 0.5;
        QPainterPath path(a);
        for (int k = 1; k <= steps; ++k) {
            const double u = k / 48.0;
            path.lineTo(a.x() + (b.x() - a.x()) * u, a.y() + (b.y() - a.y()) * u - 4 * H * u * (1 - u));
        }
        p.save();
        p.setPen(trail);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.restore();
    }

    const QFont numberFont = bounceFont(c, 20 * s, 500);
    for (int i = 0; i < n; ++i) {
        const QPointF at = points.at(i);
        // A marker starts to appear 0.2 of a hop before the ball reaches it and is complete 0.1 of
        // a hop after.
        const double q = clamp01(((t - 0.4) / D - i + 0.2) / 0.3);
        p.save();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(fadeColour(route, clamp01(0.9 * q)), std::max(2 * s, 1.0)));
        const double ring = 13 * s * easeOutBack(q);
        p.drawEllipse(at, ring, ring);
        p.setPen(Qt::NoPen);
        p.setBrush(fadeColour(route, clamp01(q)));
        p.drawEllipse(at, 4 * s, 4 * s);
        fillText(p, QString::number(i + 1), numberFont, QPointF(at.x(), at.y() + 32 * s),
                 fadeColour(route, clamp01(0.8 * q)));
        p.restore();
    }

    const BallState state = hopState(points, 0.4, D, t, 0.7 * R, 140 * s);
    drawBall(p, state, 0.7 * R, c.colour, 0);
    if (state.index >= 1)
        drawLandingRing(p, points.at(state.index), std::max(t - 0.4, 0.0) - state.index * D, 0.7 * R, route);

    const QString title = c.line(0, QStringLiteral("EVERY LANDING IS A POINT YOU CHOOSE"));
    const QFont titleFont = bounceFont(c, 30 * s, 700);
    const double pw = adv(title, titleFont) + 56 * s;
    const double e = easeOutCubic((t - 0.2) * 2);
    // The panel is as wide as its text plus 28 reference pixels on either side, and rises 40 of
    // them into place as it fades in.
    const QRectF panel(0.5 * w - pw / 2, 0.88 * h + (1 - e) * 40 * s, pw, 58 * s);
    p.save();
    p.setOpacity(p.opacity() * e);
    p.fillRect(panel, c.colour);
    fillText(p, title, titleFont, panel.center(), inkFor(c.colour));
    p.restore();
}

// Fills in a BallState by hand instead of calling hopState, because the ball goes through three
// phases: a fall until 0.55 s, bounces on one spot until 1.7 s, then a roll out to the right.
// Neighbouring phases must meet at y = yr - R, where the ball rests on the floor line.
void dropTitle(Ctx &c, double R)
{
    QPainter &p = *c.painter;
    const double t = c.t, w = c.width, h = c.height, s = c.scale;
    const double yr = 0.66 * h;
    const QFont font = bounceFont(c, 170 * s, 700);
    double x = 0.5 * w, y = yr - R, lift = 0, squash = 0;
    if (t < 0.55) {
        const double q = easeInCubic(t / 0.55);
        // Goes from -2R, above the frame, to yr - R at q = 1, the height at which the bounces
        // begin.
        y = -2 * R + q * (yr + R);
        lift = 1 - q;
    } else if (t < 1.7) {
        // Three bounces, as fractions of the 1.15 s phase, with their heights as fractions of the
        // frame height. For u = 0.6, k is 1 and v = 0.15 / 0.33, about 0.45, so the ball is near
        // the 0.12 h top of the second bounce.
        static constexpr double kBounds[] = {0, 0.45, 0.78, 1.0};
        static constexpr double kHeights[] = {0.34, 0.12, 0.04};
        const double u = (t - 0.55) / 1.15;
        const int k = (u > 0.45 ? 1 : 0) + (u > 0.78 ? 1 : 0);
        const double v = (u - kBounds[k]) / (kBounds[k + 1] - kBounds[k]);
        const double bounce = h * kHeights[k] * 4 * v * (1 - v);
        y = yr - R - bounce;
        lift = h > 0 ? bounce / (0.34 * h) : 0.0;
        // Each bounce starts squashed, with strength 1, 0.7 and 0.4 in turn, and is round again
        // after a seventh of its time.
        squash = std::max(1 - 7 * v, 0.0) * (1 - 0.3 * k);
    } else {
        // Moves the centre to 1.1 w by 0.3 s before the clip ends: a 5 s clip rolls from 1.7 s to
        // 4.7 s. The 0.4 s minimum keeps the divisor above zero in short clips.
        x = 0.5 * w + 0.6 * w * easeInCubic((t - 1.7) / std::max(c.length - 2.0, 0.4));
    }

    const double k = easeOutBack((t - 0.55) / 0.6);
    p.save();
    scaleAbout(p, QPointF(0.5 * w, yr), 1, k);
    // The title grows upwards out of the floor. The scaling is about yr, so the lower edge of this
    // clip stays on the floor line whatever k is.
    p.setClipRect(QRectF(0, 0, w, yr), Qt::ReplaceClip);
    fillText(p, c.line(0, QStringLiteral("DROP IN")), font,
             QPointF(0.5 * w, yr - QFontMetricsF(font).ascent() / 2 - 2 * R - 20 * s), Qt::white);
    p.restore();

    fillText(p, c.line(1, QStringLiteral("A title that lands with weight")), bounceFont(c, 38 * s, 500),
             QPointF(0.5 * w, yr + 60 * s), fadeColour(Qt::white, easeOutCubic((t - 1.5) * 2) * 0.85));

    p.save();
    p.setPen(QPen(fadeColour(Qt::white, 0.5 * k), std::max(2 * s, 1.0)));
    p.drawLine(QPointF(0.5 * w - clamp01(k) * 330 * s, yr), QPointF(0.5 * w + clamp01(k) * 330 * s, yr));
    p.restore();

    BallState state;
    state.pos = QPointF(x, y);
    // Only the direction matters here: at a speed of 1 drawBall turns the ball but stretches it by
    // next to nothing.
    state.velocity = t < 1.7 ? QPointF(0, 1) : QPointF(1, 0);
    state.ground = QPointF(x, yr);
    state.squash = squash;
    state.lift = clamp01(lift);
    drawBall(p, state, R, c.colour, 0.3);
    if (t >= 0.55)
        drawLandingRing(p, QPointF(0.5 * w, yr), t - 0.55, R, Qt::white);
}

// The ball is a magnifying lens of radius L. The plain text is drawn first, then the glass and an
// enlarged dark copy of the text, both clipped to the lens, and the rim last.
void lensBall(Ctx &c, double R)
{
    QPainter &p = *c.painter;
    const double t = c.t, w = c.width, h = c.height, s = c.scale;
    const QFont font = bounceFont(c, 160 * s, 700);
    const QList<WordBox> boxes = layoutWords(titleLines(c, QStringLiteral("LOOK"), QStringLiteral("CLOSER")), font,
                                             QPointF(0.5 * w, 0.5 * h), 1.0);
    const double L = 2.6 * R;
    QPolygonF points({QPointF(-4 * R, 0.32 * h)});
    // hopState places the centre one radius above the landing point. Setting the point L below the
    // middle of the word therefore brings the lens to rest exactly over the word.
    for (const WordBox &b : boxes)
        points.append(QPointF(b.rect.center().x(), b.rect.center().y() + L));
    points.append(QPointF(w + 4 * R, 0.4 * h));
    // Spreads the hops over the whole clip, with no upper limit as in hopDuration, because the
    // last hop takes the lens out of the frame. Two words make 3 hops, so a 5 s clip gives 4.3 /
    // 3, about 1.43 s each.
    const double D = std::max((c.length - 0.2 - 0.5) / double(points.size() - 1), 0.5);
    const BallState state = hopState(points, 0.2, D, t, L, 110 * s);
    QList<QPainterPath> wordPaths;
    QPainterPath text;
    for (const WordBox &b : boxes) {
        wordPaths.append(wordsPath({b}, font));
        text.addPath(wordPaths.last());
    }

    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 80));
    p.translate(4 * s, 5 * s);
    p.drawPath(text);
    p.restore();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(text);
    p.restore();

    QPainterPath lens;
    lens.addEllipse(state.pos, L, L);
    p.save();
    // The clip is set before the scaling further down, so the lens keeps its radius and only the
    // text inside it is enlarged.
    p.setClipPath(lens, Qt::ReplaceClip);
    QRadialGradient glass(state.pos - QPointF(0.3 * L, 0.35 * L), 1.4 * L);
    glass.setColorAt(0, c.colour.lighter(125));
    glass.setColorAt(1, c.colour.darker(110));
    p.fillPath(lens, glass);
    // Only the words the lens reaches are filled under it: a word wholly
    // outside the clip adds nothing inside it.
    QTransform magnify;
    // Repeats the transform that scaleAbout applies below. Both must use the same factor, or words
    // inside the lens could be left out.
    magnify.translate(state.pos.x(), state.pos.y());
    magnify.scale(1.12, 1.12);
    magnify.translate(-state.pos.x(), -state.pos.y());
    const QRectF reach = lens.boundingRect().adjusted(-2, -2, 2, 2);
    QPainterPath near;
    for (const QPainterPath &word : std::as_const(wordPaths)) {
        if (magnify.mapRect(word.boundingRect()).intersects(reach))
            near.addPath(word);
    }
    scaleAbout(p, state.pos, 1.12, 1.12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 24));
    if (!near.isEmpty())
        p.drawPath(near);
    p.restore();

    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(fadeColour(Qt::white, 0.55), std::max(3 * s, 1.0)));
    // Drawn after the restore, since the lens clip would cut off the outer half of the rim.
    p.drawEllipse(state.pos, L, L);
    p.restore();
}

// One ball per word, each with a single hop. Until its landing a ball follows hopState; from then
// on its state is replaced by a fading bounce on top of the word.
void threeBalls(Ctx &c, double R)
{
    QPainter &p = *c.painter;
    const double t = c.t, w = c.width, h = c.height, s = c.scale;
    p.fillRect(QRectF(0, 0, w, h), QColor(16, 17, 22));
    const QFont font = bounceFont(c, 130 * s, 700);
    QStringList words = c.line(0, QStringLiteral("PLAN MAKE SHARE")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The loop below reads exactly three words, so a short line is filled up with dots and a long
    // one is cut.
    while (words.size() < 3)
        words.append(QStringLiteral("·"));
    words = words.mid(0, 3);
    const QColor colours[3] = {c.colour, vividHue(c.colour, 140), vividHue(c.colour, 220)};
    const QFontMetricsF m(font);
    const double gap = 90 * s;
    double total = 2 * gap;
    for (const QString &word : words)
        total += m.horizontalAdvance(word);
    double x = 0.5 * w - total / 2;
    for (int i = 0; i < 3; ++i) {
        const double a0 = m.horizontalAdvance(words.at(i));
        const WordBox b{words.at(i), QRectF(x, 0.58 * h - m.capHeight(), a0, m.capHeight())};
        x += a0 + gap;
        const double start = 0.2 + 0.35 * i;
        // Time since this ball's landing. The starts are 0.35 s apart and a hop takes 0.9 s, so
        // the balls land at 1.1, 1.45 and 1.8 s.
        const double a = t - start - 0.9;
        const QPolygonF points({QPointF(-2 * R, (0.2 + 0.08 * i) * h), QPointF(b.rect.center().x(), b.rect.top())});
        BallState state = hopState(points, start, 0.9, t, 0.75 * R, 200 * s);
        const double v = clamp01(a / 0.3);
        const double G = v > 0 && v < 1 ? std::sin(v * M_PI) * 0.06 : 0.0;
        p.save();
        scaleAbout(p, bottomCentre(b.rect), 1 + G, 1 + G);
        fillWord(p, b, font, fadeColour(Qt::white, 0.22));
        // Raises the upper edge of the clip from the baseline to 10 reference pixels above the
        // capitals, so the colour fills the dim word from below.
        p.setClipRect(QRectF(b.rect.left() - 4 * s, b.rect.bottom() - easeOutCubic(v) * (b.rect.height() + 10 * s),
                             b.rect.width() + 8 * s, b.rect.height() + 12 * s),
                      Qt::ReplaceClip);
        fillWord(p, b, font, colours[i]);
        p.restore();
        if (a > 0) {
            // The sine touches zero about every 0.59 s and the exponential lowers each bounce. The
            // first peak, near a = 0.29, reaches about 35 of the 60 reference pixels.
            const double height = std::abs(std::sin(1.7 * M_PI * a)) * std::exp(-1.8 * a) * 60 * s;
            state = BallState();
            state.pos = QPointF(b.rect.center().x(), b.rect.top() - 0.75 * R - height);
            state.ground = QPointF(b.rect.center().x(), b.rect.top());
            state.lift = s > 0 ? clamp01(height / (60 * s)) : 0.0;
            state.squash = height < 3 * s ? 0.6 : 0.0;
            state.velocity = QPointF(0, 1);
        }
        drawBall(p, state, 0.75 * R, colours[i], 0.3);
    }
    fillText(p, c.line(1, QStringLiteral("THREE STEPS, ONE STORY")), bounceFont(c, 32 * s, 500),
             QPointF(0.5 * w, 0.58 * h + 90 * s), fadeColour(Qt::white, 0.75 * clamp01((t - 2) * 2)));
}

// The ball makes four ever shorter hops towards the middle, then swells into a badge that carries
// the logo. The two stages are separated by the early return, so no text shows until the last
// landing.
void logoDrop(Ctx &c, double R)
{
    QPainter &p = *c.painter;
    const double t = c.t, w = c.width, h = c.height, s = c.scale;
    const QColor paper(234, 231, 224), ink(26, 26, 30);
    c.paperBackground(paper);
    const double yb = 0.46 * h + R;
    const QPointF P[5] = {QPointF(-2 * R, 0.3 * h), QPointF(0.24 * w, yb), QPointF(0.38 * w, yb), QPointF(0.46 * w, yb),
                          QPointF(0.5 * w, yb)};
    static constexpr double kHops[4] = {0.55, 0.42, 0.30, 0.22};
    int k = 0;
    double T = 0.2;
    // Leaves k as the number of finished hops and T as the start of the current one. At t = 1.0
    // the first hop has ended at 0.75 and the second runs until 1.17, so k = 1 and e = 0.25. With
    // k = 4, T is the final landing at 1.69 s.
    while (k < 4 && t >= T + kHops[k]) {
        T += kHops[k];
        ++k;
    }
    const double e = t - T;
    if (k < 4) {
        const double d = kHops[k];
        const double u = clamp01(e / d);
        // Later hops shrink by 0.55 each time: about 127, 70 and 38 reference pixels.
        const double H = k == 0 ? 160 * s : 230 * s * std::pow(0.55, k);
        BallState state;
        state.pos = P[k] + (P[k + 1] - P[k]) * u - QPointF(0, 4 * H * u * (1 - u) + R);
        state.ground = QPointF(state.pos.x(), yb);
        state.lift = s > 0 ? H / (230 * s) * 4 * u * (1 - u) : 0.0;
        state.squash = k >= 1 ? std::max(1 - e / 0.12, 0.0) : 0.0;
        // The vertical part is the derivative of the arc term alone: negative, so upwards, before
        // mid-hop, zero at u = 0.5 and downwards after it.
        state.velocity = QPointF((P[k + 1].x() - P[k].x()) / d, (2 * u - 1) * 4 * H / d);
        drawBall(p, state, R, c.colour, 0.18);
        return;
    }
    const double g = easeOutBack((e - 0.15) / 0.6);
    const double r = R + (170 * s - R) * g;
    BallState state;
    // The centre rises as the radius grows, so the badge keeps standing on the ground line.
    state.pos = QPointF(0.5 * w, yb - r);
    state.ground = QPointF(0.5 * w, yb);
    state.squash = std::max(1 - e / kSquashSeconds, 0.0);
    // The shadow fades out as the badge grows. Should g pass 1 the alpha turns negative, and
    // drawBall then leaves the shadow out.
    drawBall(p, state, r, c.colour, (1 - g) * 0.18);

    p.save();
    p.setOpacity(p.opacity() * clamp01((e - 0.5) / 0.4));
    const QString logo = c.line(0, QStringLiteral("JORV"));
    QFont font = bounceFont(c, r / 2, 700);
    const double a = adv(logo, font);
    // Shrinks a long logo to 1.6 radii of width. With r = 170, text 400 wide at size 85 becomes 85
    // * 272 / 400, cut to 57. The size must stay at least 1 for Qt to accept it.
    if (a > 1.6 * r)
        font.setPixelSize(std::max(int(font.pixelSize() * 1.6 * r / a), 1));
    fillText(p, logo, font, state.pos, inkFor(c.colour));
    p.restore();
    fillText(p, c.line(1, QStringLiteral("STUDIO")), bounceFont(c, 44 * s, 600), QPointF(0.5 * w, yb + 70 * s),
             fadeColour(ink, clamp01((e - 0.8) / 0.4)));
    fillText(p, c.line(2, QStringLiteral("Motion that lands")), bounceFont(c, 28 * s, 400),
             QPointF(0.5 * w, yb + 118 * s), fadeColour(ink, clamp01((e - 1.1) / 0.4) * 0.7));
}

// Three texts side by side on a bar, each revealed as the ball lands above it. The hop takes a
// fixed 0.62 s whatever the clip's length; that number and the 0.3 s start appear again in the
// text timing and must agree.
void lowerThirdHop(Ctx &c, double R)
{
    QPainter &p = *c.painter;
    const double t = c.t, h = c.height, s = c.scale;
    const double yb = 0.82 * h;
    const QString lines[3] = {c.line(0, kLowerThirdName), c.line(1, QStringLiteral("Director")),
                              c.line(2, QStringLiteral("Yerevan"))};
    const QFont fonts[3] = {bounceFont(c, 54 * s, 700), bounceFont(c, 34 * s, 500), bounceFont(c, 34 * s, 500)};
    double x[4] = {120 * s, 0, 0, 0};
    double advances[3];
    for (int i = 0; i < 3; ++i) {
        advances[i] = adv(lines[i], fonts[i]);
        // x[i] is the left edge of text i. The extra fourth entry lies 60 reference pixels past
        // the last text, and that is where the bar ends.
        x[i + 1] = x[i] + advances[i] + 60 * s;
    }
    const double W = x[3] - 120 * s;
    QPolygonF points({QPointF(x[0] - 140 * s, yb - 90 * s)});
    // The landing height is the bar's upper edge, above the middle of each text.
    for (int i = 0; i < 3; ++i)
        points.append(QPointF(x[i] + advances[i] / 2, yb - 70 * s));
    const BallState state = hopState(points, 0.3, 0.62, t, 0.55 * R, 90 * s);

    const double e = easeOutCubic((t - 0.1) * 2);
    p.save();
    p.fillRect(QRectF(90 * s, yb - 70 * s, e * (W + 30 * s), 92 * s), QColor(14, 15, 20, 220));
    p.fillRect(QRectF(90 * s, yb + 22 * s, e * (W + 30 * s), 6 * s), c.colour);
    p.restore();

    for (int i = 0; i < 3; ++i) {
        const double ei = easeOutCubic(((t - 0.3) / 0.62 - (i + 1)) / 0.4);
        if (ei <= 0)
            continue;
        p.save();
        // Cuts the text to the height of the bar, so it seems to rise out of the bar's lower edge.
        // The width ends just short of the next text.
        p.setClipRect(QRectF(x[i] - 4 * s, yb - 70 * s, x[i + 1] - x[i], 92 * s), Qt::ReplaceClip);
        QPainterPath path;
        path.addText(x[i], yb - 24 * s + 0.38 * QFontMetricsF(fonts[i]).ascent() + (1 - ei) * 50 * s, fonts[i],
                     lines[i]);
        p.setPen(Qt::NoPen);
        p.setBrush(fadeColour(i == 0 ? QColor(Qt::white) : QColor(220, 222, 230), ei));
        p.drawPath(path);
        p.restore();
    }
    drawBall(p, state, 0.55 * R, c.colour, 0);
}

} // namespace

// Measuring and drawing must use the same font from here, because the widened letter spacing
// changes every advance.
QFont bounceFont(const Ctx &c, double pixelSize, int weight)
{
    QFont f;
    if (c.font.isEmpty())
        f.setFamilies({QStringLiteral("Bahnschrift"), QStringLiteral("DejaVu Sans")});
    else
        f.setFamilies({c.font, QStringLiteral("DejaVu Sans")});
    // Qt needs a pixel size above zero, so a size that is not finite becomes 1 and small ones are
    // raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(std::isfinite(pixelSize) ? pixelSize : 1))));
    f.setWeight(QFont::Weight(weight));
    f.setLetterSpacing(QFont::PercentageSpacing, 106);
    return f;
}

double Ctx::hopDuration(int hops, double lead, double tail) const
{
    return std::clamp((length - lead - tail) / std::max(hops, 1), 0.38, 0.95);
}

void Ctx::paperBackground(const QColor &paper) const
{
    QPainter &p = *painter;
    p.fillRect(QRectF(0, 0, width, height), paper);
    p.save();
    const QColor fibre = shadeColour(paper, 0.62);
    // The seeds come from the fibre's index and not from the time; mixing in the time would make
    // the paper flicker. The local `length` hides the clip's length inside this loop.
    for (int i = 0; i < kFibres; ++i) {
        const QPointF start(hash01(1.7 * i) * width, hash01(3.1 * i + 9) * height);
        const double angle = hash01(7.9 * i) * M_PI;
        const double length = (hash01(5.3 * i) * 7 + 2) * scale;
        p.setPen(QPen(fadeColour(fibre, clamp01(hash01(2.2 * i) * 0.12 + 0.1)), std::max(0.9 * scale, 0.6),
                      Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.drawLine(start, start + length * QPointF(std::cos(angle), std::sin(angle)));
    }
    // A corner is half a diagonal from the centre, about 0.83 of this radius, so it is darkened to
    // an alpha of about 24 rather than the full 38.
    QRadialGradient vignette(QPointF(width / 2, height / 2), 0.6 * std::hypot(width, height));
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 38));
    p.fillRect(QRectF(0, 0, width, height), vignette);
    p.restore();
}

// Reads pairs of x and y as percentages of the frame: "50 25" in 1920 by 1080 gives (960, 270). A
// comma directly between digits is a decimal sign, so "30,72" is one number while "30, 72" is two.
// Values are held to -10 to 110, which allows points just outside the frame. A leftover number is
// dropped, and an empty result tells callers to use their own points.
QPolygonF parseLandings(const QString &text, double w, double h)
{
    static const QRegularExpression kNumber(QStringLiteral("-?\\d+(?:[.,]\\d+)?"));
    QList<double> numbers;
    for (QRegularExpressionMatchIterator it = kNumber.globalMatch(text); it.hasNext();) {
        const double v = it.next().captured(0).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        numbers.append(std::isfinite(v) ? std::clamp(v, -10.0, 110.0) : 0.0);
    }
    QPolygonF out;
    if (numbers.size() < 2)
        return out;
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
        out.append(QPointF(numbers.at(i) / 100 * w, numbers.at(i + 1) / 100 * h));
    return out;
}

// Gives each word its own box, with the lines centred on `centre`. A box is as high as the
// capitals and its bottom is the baseline, which fillWord, wordsPath and the landing points rely
// on. A line without words adds no box but keeps its height.
QList<WordBox> layoutWords(const QStringList &lines, const QFont &font, QPointF centre, double lineFactor)
{
    const QFontMetricsF m(font);
    const double space = m.horizontalAdvance(QLatin1Char(' '));
    const double lineHeight = m.height(), cap = m.capHeight();
    const double gap = 1.4 * space;
    double y = centre.y() - double(lines.size() - 1) * lineHeight * lineFactor / 2;
    QList<WordBox> out;
    for (const QString &line : lines) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QList<double> advances;
        double total = 0;
        for (const QString &word : words) {
            advances.append(m.horizontalAdvance(word));
            total += advances.last();
        }
        double x = centre.x() - (total + gap * double(std::max<qsizetype>(words.size() - 1, 0))) / 2;
        for (qsizetype i = 0; i < words.size(); ++i) {
            out.append({words.at(i), QRectF(x, y - cap / 2, advances.at(i), cap)});
            x += advances.at(i) + gap;
        }
        y += lineHeight * lineFactor;
    }
    return out;
}

// Typed landings replace the word tops altogether. The start stays as point 0 either way, so
// landings are counted from index 1.
QPolygonF landingPoints(const Ctx &c, int lineIndex, const QList<WordBox> &boxes, QPointF start)
{
    QPolygonF out({start});
    const QPolygonF typed = parseLandings(c.line(lineIndex, QString()), c.width, c.height);
    if (!typed.isEmpty()) {
        out += typed;
        return out;
    }
    for (const WordBox &b : boxes)
        out.append(QPointF(b.rect.center().x(), b.rect.top()));
    return out;
}

// Finds the place on the chain of hops at `time`. `ground` moves straight from point to point, and
// `arc` lifts it by a parabola whose `phase` is 0 at both ends and 1 in the middle. Before `start`
// it stays on the first point; after the last hop, on the last.
HopSample sampleHop(const QPolygonF &points, double start, double hopDuration, double baseHeight, double time)
{
    HopSample out;
    const qsizetype n = points.size();
    if (n < 1)
        return out;
    // Elapsed time counted in hops. A duration of zero or less gives n, which is past the last
    // index, so the result is the last point.
    const double x = hopDuration > 0 ? std::max(time - start, 0.0) / hopDuration : double(n);
    const int last = int(n - 1);
    const int i = x >= double(last) ? last : int(x);
    if (i == last) {
        out.ground = out.arc = points.at(last);
        out.index = last;
        return out;
    }
    const QPointF a = points.at(i), b = points.at(i + 1);
    const double u = x - i;
    out.ground = a + (b - a) * u;
    out.phase = 4 * u * (1 - u);
    out.index = i;
    // Longer hops go higher, and a climb adds half its height, as y grows downwards. From (100,
    // 500) to (300, 400) with a base of 140, H is 64 + 140 + 50 = 254, so mid-hop the arc is at y
    // = 196.
    const double H = std::abs(b.x() - a.x()) * 0.32 + baseHeight + std::max(a.y() - b.y(), 0.0) * 0.5;
    out.arc = QPointF(out.ground.x(), out.ground.y() - H * out.phase);
    return out;
}

// Turns the sampled path into what drawBall needs. The arc is the path of the ball's lowest point,
// so the centre is put one radius above it.
BallState hopState(const QPolygonF &points, double start, double hopDuration, double time, double radius,
                   double baseHeight)
{
    BallState out;
    if (points.isEmpty())
        return out;
    const HopSample now = sampleHop(points, start, hopDuration, baseHeight, time);
    // The velocity is the difference from a sample 1/120 s earlier. While the ball waits or rests
    // both samples agree, the velocity is zero and drawBall neither turns nor stretches it.
    const HopSample before = sampleHop(points, start, hopDuration, baseHeight, time - 1.0 / 120);
    out.pos = QPointF(now.arc.x(), now.arc.y() - radius);
    out.velocity = (now.arc - before.arc) * 120;
    out.ground = now.ground;
    const bool started = time >= start;
    out.lift = started ? now.phase : 0.0;
    out.index = started ? now.index : 0;
    const double e = std::max(time - start, 0.0);
    const int last = int(points.size() - 1);
    if (now.index >= 1)
        out.squash = std::max(1 - (e - now.index * hopDuration) / kSquashSeconds, 0.0);
    // Matters for a chain with a single point: index 0 is then also the last, so the squash runs
    // from `start` although no hop came before it.
    if (now.index >= last)
        out.squash = std::max(1 - (e - last * hopDuration) / kSquashSeconds, 0.0);
    return out;
}

void drawBall(QPainter &p, const BallState &state, double r, const QColor &colour, double shadowAlpha)
{
    if (!(r > 0))
        return;
    p.save();
    if (shadowAlpha > 0) {
        // A lifted ball casts a smaller and lighter shadow, down to 0.45 of its size and alpha at
        // the top of the arc.
        const double b = 1 - state.lift * 0.55;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, std::clamp(int(shadowAlpha * 255 * b), 0, 255)));
        p.drawEllipse(QPointF(state.ground.x(), state.ground.y() + 0.08 * r), 1.1 * r * b, 0.22 * r * b);
    }
    p.translate(state.pos);
    if (state.squash > 0) {
        const double c = std::sin(state.squash * M_PI / 2);
        // Moves the origin to the ball's foot before scaling, so it flattens against the ground
        // instead of shrinking towards its middle. Full squash makes it 1.42 times as wide and
        // 0.66 times as high.
        p.translate(0, r);
        p.scale(1 + 0.42 * c, 1 - 0.34 * c);
        p.translate(0, -r);
    } else {
        // Stretch grows with speed relative to the radius, up to 28%. At r = 34 and 600 pixels a
        // second it is 600 / 3060, about 0.2. The rotation has to come before the scale so that
        // the stretch lies along the direction of travel.
        const double k = std::clamp(std::hypot(state.velocity.x(), state.velocity.y()) / (90 * r), 0.0, 0.28);
        p.rotate(std::atan2(state.velocity.y(), state.velocity.x()) * 180 / M_PI);
        p.scale(1 + k, 1 - 0.55 * k);
    }
    QRadialGradient shade(QPointF(-0.35 * r, -0.4 * r), 1.5 * r);
    shade.setColorAt(0, colour.lighter(135));
    shade.setColorAt(0.6, colour);
    shade.setColorAt(1, colour.darker(118));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(QPointF(0, 0), r, r);
    p.restore();
}

// A flat ring that spreads quickly at first while its line thins and fades, gone after half a
// second. A negative age means the landing is still to come and draws nothing, so callers need not
// check for it.
void drawLandingRing(QPainter &p, QPointF centre, double age, double size, const QColor &colour)
{
    if (age < 0 || age > 0.5)
        return;
    const double q = 2 * age;
    const double e = 1 - std::pow(1 - q, 3);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(fadeColour(colour, clamp01((1 - q) * 0.8)), std::max(0.12 * size * (1 - q), 1.0)));
    p.drawEllipse(centre, (0.6 + 2.2 * e) * size, (0.18 + 0.6 * e) * size);
    p.restore();
}

// Fills the glyph outlines with the box's bottom as baseline, and leaves the caller's pen and
// brush as they were.
void fillWord(QPainter &p, const WordBox &box, const QFont &font, const QColor &colour)
{
    QPainterPath path;
    path.addText(box.rect.left(), box.rect.bottom(), font, box.text);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
    p.restore();
}

// The ball radius is scaled here once, and each look multiplies it as needed. A number outside 0
// to 6 draws the lower third.
void drawBounceLand(Ctx &c, int look)
{
    const double R = kBallRadius * c.scale;
    switch (look) {
    case 0:
        paperHop(c, R);
        break;
    case 1:
        wordByWord(c, R);
        break;
    case 2:
        landingMap(c, R);
        break;
    case 3:
        dropTitle(c, R);
        break;
    case 4:
        lensBall(c, R);
        break;
    case 5:
        threeBalls(c, R);
        break;
    case 6:
        logoDrop(c, R);
        break;
    default:
        lowerThirdHop(c, R);
        break;
    }
}

} // namespace editor
