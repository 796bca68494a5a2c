// Path tools: a short film of path editing in seven scenes, a caption each.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr int kScenes = 7;
const QColor kBackground(36, 38, 44);

// Holds references to the clip context and its painter, so a Scene must not outlive the
// drawPathTools() call that builds it. Scenes place things by W and H and time them by m, not by
// the clip's clock, so they stretch with the clip.
struct Scene
{
    Ctx &c;
    QPainter &g;
    double m;     // progress through the scene, not limited
    double alpha; // the scene's fade
    double W, H;
};

double S(double x)
{
    return smoothStep(0, 1, x);
}

QColor at(const QColor &colour, double a)
{
    return fadeColour(colour, a);
}

QPen roundPen(const QColor &colour, double width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Three scenes in a row build on these points, which makes the shape seem to carry over from one
// to the next. intoCurves() and pointByPoint() rely on there being four.
QList<QPointF> anchors(const Scene &s)
{
    return {QPointF(0.3 * s.W, 0.66 * s.H), QPointF(0.42 * s.W, 0.36 * s.H), QPointF(0.57 * s.W, 0.6 * s.H),
            QPointF(0.7 * s.W, 0.32 * s.H)};
}

QPen pathPen(const Scene &s)
{
    return roundPen(s.c.colour, 0.007 * s.H);
}

QString caption(const Scene &s, int scene)
{
    // Scene k shows the clip's (k + 1)-th line: lines are counted from 0.
    return s.c.line(scene, QString());
}

void handDrawn(Scene &s)
{
    s.c.wordReveal(caption(s, 0), QPointF(s.c.cx(), 0.4 * s.H), 0.075 * s.H, s.alpha);
    QPolygonF pts;
    for (int j = 0; j <= 60; ++j) {
        // The second argument of the noise moves with time, so the line trembles while it is
        // drawn; subtracting 0.5 centres the trembling on the wave.
        pts.append(QPointF((0.35 + 0.3 * j / 60.0) * s.W,
                           0.62 * s.H + 0.03 * s.H * std::sin(0.35 * j)
                               + 0.025 * s.H * (valueNoise(0.7 * j, 2 * s.c.t) - 0.5)));
    }
    QPainterPath path;
    path.addPolygon(pts);
    QPen pen(QBrush(at(s.c.colour, 0.8 * s.alpha)), 0.004 * s.H, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    drawPathPart(s.g, path, 1.3 * s.m, pen);
}

void pointByPoint(Scene &s)
{
    const QList<QPointF> P = anchors(s);
    // The path is complete at m = 0.8, where u is 3. u thus counts the three segments, and handle
    // i pops up roughly when the line gets to anchor i.
    const double u = 3.75 * s.m;
    const QPainterPath path = curveThrough(P, 0);
    drawPathPart(s.g, path, 1.25 * s.m, pathPen(s));
    const double q = 0.022 * s.H;
    for (int i = 0; i < 4; ++i) {
        if (u >= i - 0.05)
            drawHandle(s.g, P.at(i), q * easeOutBack(3 * (u - i + 0.05)), s.c.colour, s.alpha);
    }
    drawCursor(s.g, path.pointAtPercent(clamp01(1.25 * s.m)) + QPointF(0.01 * s.W, -0.01 * s.H), 0.05 * s.H, s.alpha);
    s.c.wordReveal(caption(s, 1), QPointF(s.c.cx(), 0.84 * s.H), 0.06 * s.H, s.alpha);
}

void intoCurves(Scene &s)
{
    const QList<QPointF> P = anchors(s);
    // The bend starts at m = 0.15 and is complete at 0.65, leaving the rest of the scene to show
    // the finished curve.
    const double tau = easeInOutCubic(2 * (s.m - 0.15));
    const double q = 0.022 * s.H;
    s.g.setPen(pathPen(s));
    s.g.setBrush(Qt::NoBrush);
    s.g.drawPath(curveThrough(P, tau));
    // The inner anchors have a neighbour on both sides, which the handle direction needs. One
    // sixth of the distance between the neighbours is the Bézier handle of a Catmull-Rom spline;
    // tau scales it, so at 0 the handles sit on the anchor.
    for (int i = 1; i <= 2; ++i) {
        const QPointF d = (P.at(i + 1) - P.at(i - 1)) * tau / 6;
        s.g.setPen(
            QPen(QBrush(at(Qt::white, 0.7 * s.alpha * tau)), 0.002 * s.H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        s.g.drawLine(P.at(i) - d, P.at(i) + d);
        drawHandle(s.g, P.at(i) - d, 0.55 * q, Qt::white, s.alpha * tau);
        drawHandle(s.g, P.at(i) + d, 0.55 * q, Qt::white, s.alpha * tau);
    }
    for (const QPointF &p : P)
        drawHandle(s.g, p, q, s.c.colour, s.alpha);
    s.c.wordReveal(caption(s, 2), QPointF(s.c.cx(), 0.84 * s.H), 0.06 * s.H, s.alpha);
}

void flyAlong(Scene &s)
{
    s.c.guideGrid(s.alpha);
    QList<QPointF> P = anchors(s);
    // Stretches the x range from 0.3 to 0.7 of the width out to 0.15 to 0.85, leaving y alone. An
    // anchor at 0.42 lands at 0.15 + 0.12 / 0.4 * 0.7 = 0.36.
    for (QPointF &p : P)
        p.setX(0.15 * s.W + (p.x() - 0.3 * s.W) / (0.4 * s.W) * 0.7 * s.W);
    const QPainterPath path = curveThrough(P, 1);
    // The flight ends at m = 0.85, just before the scene starts to fade out at 0.88.
    const double F = easeInOutCubic(s.m / 0.85);
    drawPathPart(s.g, path, 1, roundPen(at(s.c.colour, 0.35 * s.alpha), 0.005 * s.H));
    drawPathPart(s.g, path, F, roundPen(at(s.c.colour, s.alpha), 0.006 * s.H));
    for (const QPointF &p : P)
        drawHandle(s.g, p, 0.7 * 0.022 * s.H, s.c.colour, s.alpha);
    drawPlane(s.g, path.pointAtPercent(F), -path.angleAtPercent(F), 0.07 * s.H, s.alpha);
    s.c.wordReveal(caption(s, 3), QPointF(s.c.cx(), 0.18 * s.H), 0.06 * s.H, s.alpha);
}

void operations(Scene &s)
{
    static const QRegularExpression kSplit(QStringLiteral("\\s*[·|/]\\s*"));
    static const char *const kFallback[] = {"MERGE", "SUBTRACT", "INTERSECT"};
    const QStringList words = caption(s, 4).split(kSplit, Qt::SkipEmptyParts);
    // Each operation gets a third of the scene and v is the progress within it: m = 0.5 gives j =
    // 1 and v = 0.5. The min keeps the last operation on screen when m reaches 1.
    const int j = std::min(int(std::floor(3 * s.m)), 2);
    const double v = 3 * s.m - j;
    const double grow = easeInOutCubic(v / 0.45);
    const double r = 0.15 * s.H;
    // The distance shrinks from 1.4 r to 0.9 r. It stays below 2 r, so the circles overlap
    // throughout and the intersection is never empty.
    const double d = 0.9 * r + (0.5 - 0.5 * grow) * r;
    const double y = s.c.cy() + 0.02 * s.H;
    QPainterPath L, R;
    L.addEllipse(QPointF(s.c.cx() - d / 2, y), r, r);
    R.addEllipse(QPointF(s.c.cx() + d / 2, y), r, r);
    QPen dashed(QBrush(at(Qt::white, 0.25 * s.alpha)), 0.002 * s.H, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    s.g.setPen(dashed);
    s.g.setBrush(Qt::NoBrush);
    s.g.drawPath(L);
    s.g.drawPath(R);
    const QPainterPath result = j == 0 ? L.united(R) : j == 1 ? L.subtracted(R) : L.intersected(R);
    s.g.setPen(Qt::NoPen);
    s.g.setBrush(at(s.c.colour, s.alpha));
    s.g.drawPath(result);
    const QString word = (j < words.size() ? words.at(j) : QString::fromLatin1(kFallback[std::max(j, 0)])).toUpper();
    fillText(s.g, word, s.c.typeFont(0.05 * s.H, true), QPointF(s.c.cx(), 0.2 * s.H),
             at(Qt::white, S(v / 0.2) * s.alpha));
}

void spacedDots(Scene &s)
{
    s.c.guideGrid(s.alpha);
    QPolygonF pts;
    for (int j = 0; j <= 80; ++j)
        pts.append(QPointF(s.W * (0.2 + 0.6 * j / 80.0), 0.58 * s.H + 0.09 * s.H * std::sin(3 * M_PI * j / 80.0)));
    QPainterPath wave;
    wave.addPolygon(pts);
    drawPathPart(s.g, wave, S(s.m / 0.3), roundPen(at(s.c.colour, s.alpha), 0.005 * s.H));
    const double e = easeInOutCubic((s.m - 0.3) / 0.4);
    const double b = S((s.m - 0.2) / 0.15) * s.alpha;
    s.g.setPen(QPen(QBrush(at(QColor(14, 15, 19), s.alpha)), 0.003 * s.H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    s.g.setBrush(at(Qt::white, b));
    for (int j = 0; j < 9; ++j) {
        const double r0 = 0.05 + 0.9 * hash01(3.7 * j);
        // Each dot slides from a scattered place between 0.05 and 0.95 to its even one, j / 8. At
        // e = 0.5 a dot from 0.3 bound for 0.5 is at 0.4.
        const double f = clamp01(r0 + (j / 8.0 - r0) * e);
        s.g.drawEllipse(wave.pointAtPercent(wave.percentAtLength(wave.length() * f)), 0.011 * s.H, 0.011 * s.H);
    }
    s.c.wordReveal(caption(s, 5), QPointF(s.c.cx(), 0.24 * s.H), 0.06 * s.H, s.alpha);
}

void closingTitle(Scene &s)
{
    static const QRegularExpression kBar(QStringLiteral("\\s*\\|\\s*"));
    s.g.fillRect(QRectF(0, 0, s.W * easeInOutCubic(s.m / 0.3), s.H), s.c.colour);
    const QString line = caption(s, 6);
    // Empty pieces are kept, so two bars in a row leave a blank row in the title.
    const QStringList lines = line.isEmpty() ? QStringList{QStringLiteral("JORV")} : line.toUpper().split(kBar);
    const QFont font = s.c.typeFont(0.11 * s.H, true);
    const QColor ink = inkFor(s.c.colour);
    const double n = double(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Rows follow each other by 0.08 of the scene. The max stops a negative scale, which would
        // mirror the text.
        const double k = std::max(0.0, easeOutBack(clamp01((s.m - 0.25 - 0.08 * double(i)) / 0.3)));
        s.g.save();
        // Rows are centred as a block: three of them sit at -0.13, 0 and 0.13 of the height.
        // Moving the origin first makes each row grow from its own middle.
        s.g.translate(s.c.cx(), s.c.cy() + (double(i) - (n - 1) / 2) * 0.13 * s.H);
        s.g.scale(k, k);
        fillText(s.g, lines.at(i), font, QPointF(0, 0), ink);
        s.g.restore();
    }
}

} // namespace

void drawPathTools(Ctx &c)
{
    // A clip of length 14 gives scenes of 2. Below 5.6 the minimum of 0.8 applies, and a short
    // clip ends before the last scenes instead of rushing through all seven.
    const double sigma = std::max(c.length / kScenes, 0.8);
    // Past the seventh scene the index stays at the last one, so the closing title holds and m
    // goes on above 1.
    const int k = std::clamp(int(c.t / sigma), 0, kScenes - 1);
    const double m = (c.t - k * sigma) / sigma;
    // Scenes fade out over their last 12 percent, so m = 0.94 gives 0.5. The last one has no
    // fade-out, as nothing follows it.
    const double f = k < kScenes - 1 ? 1 - S((m - 0.88) / 0.12) : 1.0;
    Scene s{c, *c.painter, m, S(m / 0.15) * f, c.width, c.height};
    c.painter->fillRect(QRectF(0, 0, c.width, c.height), kBackground);
    switch (k) {
    case 0:
        handDrawn(s);
        break;
    case 1:
        pointByPoint(s);
        break;
    case 2:
        intoCurves(s);
        break;
    case 3:
        flyAlong(s);
        break;
    case 4:
        operations(s);
        break;
    case 5:
        spacedDots(s);
        break;
    default:
        closingTitle(s);
        break;
    }
}

} // namespace editor
