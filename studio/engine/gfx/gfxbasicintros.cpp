// Full-picture announcements of the basic catalogue, each playing its own
// entrance from the time on air.
#include "studio/engine/gfx/gfxbasicpainters.h"

#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Only an empty text takes the fallback; one made of spaces counts as given.
QString textOr(const QString &text, const char *fallback)
{
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

double cube(double x)
{
    return x * x * x;
}

// A font of the painter's family, fitted to width for text, set on the painter.
QFont fitted(QPainter &p, double px, bool bold, const QString &text, double width)
{
    const QFont font = fitFontToWidth(painterFont(p, px, bold), text, width);
    p.setFont(font);
    return font;
}

// Leaves the fitted font set on the painter. Fading is up to the caller, through the opacity it
// sets beforehand.
void secondLine(QPainter &p, const GfxBasicFrame &f, double px, bool bold, const QRectF &rect, double offset)
{
    const QString &text = f.item->text2;
    if (text.isEmpty())
        return;
    fitted(p, px, bold, text, 0.8 * f.width);
    drawTextWithShadow(p, rect, Qt::AlignCenter, text, Qt::white, offset);
}

QLinearGradient vertical(const QPointF &from, const QPointF &to, const QColor &a, const QColor &b)
{
    QLinearGradient g(from, to);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// The outlined title drawn once into a per-thread picture and then copied:
// filling and stroking large glyph outlines costs far more than a copy. The
// picture is remade when the text, font, colours or device scale k (taken
// before the design's own pop or wobble scale) change.
void drawOutlinedTitle(QPainter &p, const QFont &font, const QString &text, const QColor &top, double mid,
                       const QColor &middle, const QColor &bottom, double fillHalfHeight, const QColor &outline,
                       double outlineWidth, double k)
{
    struct Cached
    {
        QString text;
        QString font; // the font's key: no font object outlives the application in thread storage
        QColor top, middle, bottom, outline;
        double mid = -1, half = 0, width = 0, scale = 0;
        QImage picture;
        QPointF origin;
    };
    // There is one entry per thread for all callers of this function, so a title with a different
    // key replaces the picture before it.
    thread_local Cached c;
    if (c.picture.isNull() || c.text != text || c.font != font.key() || c.top != top || c.middle != middle
        || c.bottom != bottom || c.outline != outline || c.mid != mid || c.half != fillHalfHeight
        || c.width != outlineWidth || c.scale != k) {
        const QFontMetricsF m(font);
        // The box is laid out around (0, 0), where the text is centred. The margin leaves two
        // outline widths on every side, and another 1.2 widths are added on the right and at the
        // bottom.
        const double margin = 2 * outlineWidth + 2;
        const QRectF box(-m.horizontalAdvance(text) / 2 - margin, -m.height() / 2 - margin,
                         m.horizontalAdvance(text) + 2 * margin + 1.2 * outlineWidth,
                         m.height() + 2 * margin + 1.2 * outlineWidth);
        c.picture = QImage(QSize(int(std::ceil(box.width() * k)), int(std::ceil(box.height() * k))),
                           QImage::Format_ARGB32_Premultiplied);
        c.picture.fill(Qt::transparent);
        {
            QPainter q(&c.picture);
            q.setRenderHint(QPainter::Antialiasing, true);
            q.scale(k, k);
            // Moves the box's negative top-left corner to the picture's first pixel; the same
            // corner is kept as the origin for the copy.
            q.translate(-box.topLeft());
            QLinearGradient fill(QPointF(0, -fillHalfHeight), QPointF(0, fillHalfHeight));
            fill.setColorAt(0, top);
            // A mid of zero or less gives a plain fade from top to bottom.
            if (mid > 0)
                fill.setColorAt(mid, middle);
            fill.setColorAt(1, bottom);
            drawOutlinedText(q, font, text, QPointF(0, 0), fill, outline, outlineWidth);
        }
        // From here the key must name every input compared above. One left out would either remake
        // the picture on each frame or let an old picture pass for a new title.
        c.text = text;
        c.font = font.key();
        c.top = top;
        c.middle = middle;
        c.bottom = bottom;
        c.outline = outline;
        c.mid = mid;
        c.half = fillHalfHeight;
        c.width = outlineWidth;
        c.scale = k;
        c.origin = box.topLeft();
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The size is taken from the rounded pixel size divided by k, not from the box, so the pixels
    // keep their exact scale. The caller's transform then places and pops the copy.
    p.drawImage(QRectF(c.origin, QSizeF(c.picture.width() / k, c.picture.height() / k)), c.picture);
    p.restore();
}

// Sutherland-Hodgman clip of a convex polygon (at most 4 + n corners out).
int clipToRect(const QPointF *in, int count, const QRectF &rect, QPointF *out)
{
    // Each of the four cuts can add one corner to a convex shape, so a triangle ends with at most
    // 7. The input must not exceed 8 corners, and out needs room for the result.
    QPointF a[8];
    QPointF b[8];
    int n = count;
    std::copy(in, in + count, a);
    // Keeps the part of the polygon on the inner side of one border. Each corner is compared with
    // the one before it: where the two lie on different sides the crossing point is added, and an
    // inner corner is added after it, which keeps the order round the shape.
    auto edge = [&](auto inside, auto cross) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const QPointF cur = a[i];
            const QPointF prev = a[(i + n - 1) % n];
            const bool ci = inside(cur);
            if (ci != inside(prev) && m < 8)
                b[m++] = cross(prev, cur);
            if (ci && m < 8)
                b[m++] = cur;
        }
        n = m;
        std::copy(b, b + m, a);
    };
    auto atX = [](double x) {
        return [x](const QPointF &p, const QPointF &q) {
            // Called only for two points on opposite sides of the line, so the divisor is not
            // zero. From (-10, 0) to (30, 20), the border x = 0 is crossed at y = 20 * 10 / 40 =
            // 5.
            return QPointF(x, p.y() + (q.y() - p.y()) * (x - p.x()) / (q.x() - p.x()));
        };
    };
    auto atY = [](double y) {
        return [y](const QPointF &p, const QPointF &q) {
            return QPointF(p.x() + (q.x() - p.x()) * (y - p.y()) / (q.y() - p.y()), y);
        };
    };
    const double l = rect.left(), r = rect.right(), t = rect.top(), bt = rect.bottom();
    // Each cut works on what the one before it left. Once nothing is left n is 0, the loops do not
    // run and the result is 0.
    edge([l](const QPointF &p) { return p.x() >= l; }, atX(l));
    edge([r](const QPointF &p) { return p.x() <= r; }, atX(r));
    edge([t](const QPointF &p) { return p.y() >= t; }, atY(t));
    edge([bt](const QPointF &p) { return p.y() <= bt; }, atY(bt));
    std::copy(a, a + n, out);
    return n;
}

} // namespace

void paintGfxLiveBadge(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, t = f.timeMs;
    const QColor accent = f.item->accent;
    const QString text = textOr(f.item->text1, "LIVE");
    // Measured before the pop scale is applied, so the badge is laid out at its final size and
    // only scaled as a whole.
    const QFont F = fitFontToWidth(painterFont(p, 0.11 * H, true), text, 0.6 * W);
    const double a = QFontMetricsF(F).horizontalAdvance(text);
    p.save();
    p.setOpacity(p.opacity() * f.envelope);
    const QPointF C(0.5 * W, 0.47 * H);
    const double l = 0.17 * H;
    // The text gets the badge less 0.8 l on the left for the dot and 0.2 l on the right, which
    // leaves its own advance plus 0.3 l.
    const double b = a + 1.3 * l;
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        // Three rings run a third of a 1400 ms cycle apart, growing by 0.25 H on each side while
        // they fade. At 700 ms the ring k = 1 is at 0.83 and its alpha is down to 33.
        const double q = std::fmod(k / 3.0 + t / 1400, 1.0);
        p.setPen(QPen(gfxWithAlpha(accent, 200 * (1 - q)), 0.006 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.drawRoundedRect(QRectF(C.x() - b / 2 - 0.25 * H * q, C.y() - l / 2 - 0.25 * H * q, b + 0.5 * H * q,
                                 l + 0.5 * H * q),
                          0.3 * l, 0.3 * l);
    }
    const QTransform base = p.transform();
    p.translate(C);
    // easeOutBack runs past 1 before it settles, so the badge swells a little beyond its full
    // size.
    const double s = 0.6 + 0.4 * easeOutBack(f.enterProgress);
    p.scale(s, s);
    const QRectF R(-b / 2, -l / 2, b, l);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(R.topLeft(), R.bottomLeft(), accent.lighter(115), accent.darker(120)));
    p.drawRoundedRect(R, 0.22 * l, 0.22 * l);
    // The dot's alpha swings between 150 and 255, so it pulses without vanishing.
    p.setBrush(QColor(255, 255, 255, gfxAlpha(150 + 105 * (0.5 * std::sin(t / 250) + 0.5))));
    const double dot = 0.16 * l * (0.85 + 0.15 * std::sin(t / 180));
    p.drawEllipse(QPointF(R.left() + 0.48 * l, 0), dot, dot);
    p.setFont(F);
    p.setPen(Qt::white);
    p.drawText(R.adjusted(0.8 * l, 0, -0.2 * l, 0), Qt::AlignCenter, text);
    // Ends the pop scale, so the second line keeps its size while the badge springs.
    p.setTransform(base);
    secondLine(p, f, 0.045 * H, true, QRectF(0, C.y() + 0.75 * l, W, 0.08 * H), 0.003 * H);
    p.restore();
}

void paintGfxBreakingNews(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, t = f.timeMs;
    const QColor accent = f.item->accent;
    const double P1 = clamp01(t / 520);
    // The lower bar starts 140 ms after the upper one and comes from the opposite side.
    const double P2 = clamp01((t - 140) / 520);
    p.save();
    p.translate(0, 0.465 * H);
    p.scale(1, std::max(1 - cube(f.exitProgress), 0.001));
    p.translate(0, -0.465 * H);
    // Slides in from the left with a cubic ease-out: at 260 ms P1 is 0.5 and the bar is 0.125 W
    // short of its place.
    const QRectF R1(-cube(1 - P1) * W, 0.345 * H, W, 0.15 * H);
    p.fillRect(R1, vertical(R1.topLeft(), R1.bottomLeft(), accent.lighter(115), accent.darker(125)));
    const QRectF R2(cube(1 - P2) * W, 0.495 * H, W, 0.075 * H);
    p.fillRect(R2, gfxWithAlpha(f.item->color2, 235));
    // Title and shine are both cut to the bar, so nothing hangs outside it.
    p.setClipRect(R1);
    const QString text = textOr(f.item->text1, "BREAKING NEWS");
    QFont F = fitFontToWidth(painterFont(p, 0.084 * H, true), text, 0.86 * W);
    // The spacing is added after the fit. A title filling 0.86 W grows by 4 % to about 0.89 W,
    // which still lies inside the bar.
    F.setLetterSpacing(QFont::PercentageSpacing, 104);
    p.setFont(F);
    drawTextWithShadow(p, R1, Qt::AlignCenter, text, Qt::white, 0.004 * H);
    const double s = (t - 700) / 650;
    if (s > 0 && s < 1) {
        // Between 700 and 1350 ms the shine's centre goes from -0.2 W to 1.2 W. It is 0.1 W wide
        // on each side, so it starts and ends outside the picture.
        const double x0 = 1.4 * W * s - 0.2 * W;
        QLinearGradient shine(QPointF(x0 - 0.1 * W, 0), QPointF(x0 + 0.1 * W, 0));
        shine.setColorAt(0, QColor(255, 255, 255, 0));
        shine.setColorAt(0.5, QColor(255, 255, 255, 90));
        shine.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(R1, shine);
    }
    p.setClipping(false);
    if (!f.item->text2.isEmpty()) {
        p.setClipRect(R2);
        fitted(p, 0.042 * H, false, f.item->text2, 0.86 * W);
        p.setPen(Qt::white);
        p.drawText(R2, Qt::AlignCenter, f.item->text2);
    }
    p.restore();
}

void paintGfxGoal(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, t = f.timeMs;
    const QColor accent = f.item->accent;
    p.save();
    p.setOpacity(p.opacity() * f.envelope);

    // Rays are clipped to the picture before they are filled, and filled
    // without antialiasing: at alpha 48 their edges do not show steps, and the
    // antialiasing rasteriser costs tens of ms for 20 picture-wide triangles.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    // Between 1200 and 2700 ms the rays fade from alpha 48 to 24 and leave the title in front.
    p.setBrush(gfxWithAlpha(accent, 48 * (1 - 0.5 * clamp01((t - 1200) / 1500))));
    // The rays grow to the length of the picture's diagonal within 500 ms, enough to pass the
    // corners from the origin near the middle.
    const double L = std::sqrt(W * W + H * H) * (1 - cube(1 - clamp01(t / 500)));
    const QPointF origin(0.5 * W, 0.46 * H);
    // One degree every 40 ms, turned into radians.
    const double turn = t / 40 * kPi / 180;
    // One unit larger than the picture, so the edges made by the clipping fall outside it.
    const QRectF frame(-1, -1, W + 2, H + 2);
    // Twenty rays of 9 degrees each, one every 18 degrees, leave gaps as wide as the rays.
    for (int k = 0; k < 20; ++k) {
        const double a = k * kPi / 10 + turn;
        const QPointF corners[3] = {origin, origin + L * QPointF(std::cos(a), std::sin(a)),
                                    origin + L * QPointF(std::cos(a + kPi / 20), std::sin(a + kPi / 20))};
        QPointF clipped[8];
        const int n = clipToRect(corners, 3, frame, clipped);
        if (n >= 3)
            p.drawConvexPolygon(clipped, n);
    }
    p.restore();

    // The title drops from three times its size to its own in 420 ms: halfway, at 210 ms, the
    // scale is 3 - 2 * 0.875 = 1.25. After that a wobble of at most 3.5 % dies away.
    const double s =
        t < 420 ? 3 - 2 * (1 - cube(1 - t / 420)) : 1 + 0.035 * std::sin(t / 85) * std::exp(-(t - 420) / 450);
    const double B = t < 750 ? 0.02 * H * (1 - t / 750) : 0.0;
    // The shake takes a new offset every 30 ms, and its reach shrinks to nothing by 750 ms.
    // Drawing it from this step number makes a given time repeat the same offset.
    const int n = int(std::floor(t / 30));
    const QPointF shake(B * (gfxRandom(n, 1) - 0.5), B * (gfxRandom(n, 2) - 0.5));
    const QTransform base = p.transform();
    // Read before the title's scale is applied; taken later it would change on every frame of the
    // drop and the cached title would be redrawn each time.
    const double k = gfxDeviceScale(p);
    p.translate(0.5 * W + shake.x(), 0.46 * H + shake.y());
    p.scale(s, s);
    const QString text = textOr(f.item->text1, "GOAL!");
    const QFont F = fitFontToWidth(painterFont(p, 0.24 * H, true), text, 0.82 * W);
    drawOutlinedTitle(p, F, text, Qt::white, 0.55, accent.lighter(130), accent, 0.12 * H, f.item->color2, 0.012 * H, k);
    // The second line and the flash neither shake nor scale.
    p.setTransform(base);

    // The second line's fade stays on its own line so that the flash still shows.
    if (!f.item->text2.isEmpty()) {
        p.save();
        p.setOpacity(p.opacity() * clamp01((t - 400) / 300));
        fitted(p, 0.055 * H, true, f.item->text2, 0.8 * W);
        drawTextWithShadow(p, QRectF(0, 0.62 * H, W, 0.09 * H), Qt::AlignCenter, f.item->text2, Qt::white, 0.004 * H);
        p.restore();
    }
    // A white flash over everything drawn so far; at 80 ms its alpha is 90, and it ends at 160 ms.
    if (t < 160)
        p.fillRect(QRectF(0, 0, W, H), QColor(255, 255, 255, gfxAlpha(180 * (1 - t / 160))));
    p.restore();
}

void paintGfxCountdown(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, t = f.timeMs;
    // Rounding up shows 10 at the start of a 10 s item and 1 during its last second. The lower
    // bound keeps 1 on screen if the time runs past the duration.
    const int n = std::max(1, int(std::ceil((f.item->durationMs - t) / 1000)));
    // The part of the current second on air that has passed. It turns over together with the digit
    // when the duration is a whole number of seconds.
    const double fr = std::fmod(std::max(t, 0.0), 1000) / 1000;
    const QPointF C(0.5 * W, 0.5 * H);
    const double r = 0.19 * H;
    p.save();
    p.setOpacity(p.opacity() * f.envelope);
    p.setPen(Qt::NoPen);
    p.setBrush(gfxWithAlpha(f.item->color2, 215));
    p.drawEllipse(C, 1.12 * r, 1.12 * r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 50), 0.09 * r, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawEllipse(C, r, r);
    p.setPen(QPen(f.item->accent, 0.09 * r, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock, so 90 * 16 is
    // the top and a negative span runs clockwise. A full turn is 5760; with a quarter of the
    // second gone, -4320 leaves 270 degrees.
    p.drawArc(QRectF(C.x() - r, C.y() - r, 2 * r, 2 * r), 90 * 16, int(std::lround(-5760 * (1 - fr))));

    p.save();
    p.translate(C);
    // The digit starts each second at 1.25 times its size and is back to normal after a quarter of
    // it.
    const double pop = 1 + 0.25 * cube(1 - std::min(4 * fr, 1.0));
    p.scale(pop, pop);
    p.setFont(painterFont(p, 1.05 * r, true));
    p.setPen(Qt::white);
    p.drawText(QRectF(-r, -r, 2 * r, 2 * r), Qt::AlignCenter, QString::number(n));
    p.restore();

    const QString label = f.item->text1.isEmpty() ? QCoreApplication::translate("Gfx", "STARTING IN") : f.item->text1;
    QFont F = fitFontToWidth(painterFont(p, 0.045 * H, true), label, 0.8 * W);
    F.setLetterSpacing(QFont::PercentageSpacing, 112);
    p.setFont(F);
    drawTextWithShadow(p, QRectF(0, C.y() - 1.12 * r - 0.1 * H, W, 0.08 * H), Qt::AlignCenter, label, Qt::white,
                       0.003 * H);
    secondLine(p, f, 0.04 * H, false, QRectF(0, C.y() + 1.12 * r + 0.02 * H, W, 0.08 * H), 0.003 * H);
    p.restore();
}

void paintGfxLightReveal(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, t = f.timeMs;
    const QColor accent = f.item->accent;
    p.save();
    p.setOpacity(p.opacity() * f.envelope);
    QLinearGradient backdrop(QPointF(0, 0.25 * H), QPointF(0, 0.75 * H));
    backdrop.setColorAt(0, QColor(0, 0, 0, 0));
    backdrop.setColorAt(0.5, QColor(0, 0, 0, 140));
    backdrop.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(0, 0, W, H), backdrop);

    const QString text = textOr(f.item->text1, "SPECIAL REPORT");
    QFont F = fitFontToWidth(painterFont(p, 0.12 * H, true), text, 0.84 * W);
    F.setLetterSpacing(QFont::PercentageSpacing, 106);
    // Measured after the letter spacing is set, because the reveal, the shine and the underline
    // all take their extent from this width.
    const double a = QFontMetricsF(F).horizontalAdvance(text);
    const QRectF band(0, 0.38 * H, W, 0.16 * H);
    const double o = 0.5 * W - 0.5 * a;
    const double P = easeInOutCubic((t - 120) / 900);
    // The front of the reveal moves from 0.02 H before the text to 0.02 H past it, between 120 and
    // 1020 ms.
    const double X = o - 0.02 * H + (a + 0.04 * H) * P;

    p.save();
    // The whole title is laid out every time and only the clip grows, so the letters stand still
    // while they appear.
    p.setClipRect(QRectF(0, band.top(), X, band.height()));
    p.setFont(F);
    drawTextWithShadow(p, band, Qt::AlignCenter, text, Qt::white, 0.004 * H);
    // Runs from 1300 to 1950 ms, after the reveal is over, and crosses exactly the width of the
    // text.
    const double s = (t - 1300) / 650;
    if (s > 0 && s < 1) {
        const double c = o + a * s;
        QLinearGradient shine(QPointF(c - 0.08 * H, 0), QPointF(c + 0.08 * H, 0));
        shine.setColorAt(0, QColor(255, 255, 255, 0));
        shine.setColorAt(0.5, gfxWithAlpha(accent.lighter(160), 170));
        shine.setColorAt(1, QColor(255, 255, 255, 0));
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.fillRect(band, shine);
    }
    p.restore();

    // The bright edge exists only while the front is moving. Its peak, at 0.8 of the 0.04 H strip,
    // lies just past X, where the clip ends.
    if (P > 0 && P < 1) {
        QLinearGradient edge(QPointF(X - 0.03 * H, 0), QPointF(X + 0.01 * H, 0));
        edge.setColorAt(0, gfxWithAlpha(accent, 0));
        edge.setColorAt(0.8, gfxWithAlpha(accent.lighter(150), 230));
        edge.setColorAt(1, gfxWithAlpha(accent, 0));
        p.fillRect(QRectF(X - 0.03 * H, band.top() - 0.02 * H, 0.04 * H, band.height() + 0.04 * H), edge);
    }
    const double U = easeInOutCubic((t - 700) / 600);
    // The line grows from the middle to both sides, up to 0.6 of the text's width, and stays at
    // least 2 units thick in small pictures.
    p.fillRect(QRectF(0.5 * W - 0.3 * a * U, band.bottom() + 0.005 * H, 0.6 * a * U, std::max(0.006 * H, 2.0)), accent);
    if (!f.item->text2.isEmpty()) {
        p.setOpacity(p.opacity() * clamp01((t - 950) / 400));
        secondLine(p, f, 0.045 * H, false, QRectF(0, band.bottom() + 0.03 * H, W, 0.07 * H), 0.003 * H);
    }
    p.restore();
}

void paintGfxDiagonalBanner(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, t = f.timeMs;
    const double P = clamp01(t / 650);
    const double g = f.exitProgress;
    p.save();
    // Comes in from the right and leaves to the left, by position alone and without the envelope.
    // At 1.3 W off centre, the near end of the 1.5 W strip lies about 0.05 W outside the picture,
    // so it starts and ends unseen.
    p.translate(0.5 * W + 1.3 * W * cube(1 - P) - 1.3 * W * cube(g), 0.48 * H);
    p.rotate(-5);
    const double b = 0.2 * H;
    const QRectF R(-0.75 * W, -0.5 * b, 1.5 * W, b);
    p.setPen(Qt::NoPen);
    p.fillRect(R.translated(0.01 * H, 0.015 * H), QColor(0, 0, 0, 90));
    p.fillRect(R, f.item->accent);
    p.fillRect(QRectF(R.left(), R.top(), R.width(), 0.08 * b), f.item->color2);
    p.fillRect(QRectF(R.left(), R.bottom() - 0.08 * b, R.width(), 0.08 * b), f.item->color2);
    const QString text = textOr(f.item->text1, "BIG ANNOUNCEMENT");
    const bool single = f.item->text2.isEmpty();
    // A lone title takes half the banner's height. With a second line it shrinks to 0.4 b and
    // moves into the upper box, above the 0.2 b line.
    fitted(p, single ? 0.5 * b : 0.4 * b, true, text, 0.8 * W);
    p.setPen(f.item->color2);
    p.drawText(single ? QRectF(-0.5 * W, R.top(), W, b) : QRectF(-0.5 * W, R.top() + 0.1 * b, W, 0.55 * b),
               Qt::AlignCenter, text);
    if (!single) {
        fitted(p, 0.2 * b, false, f.item->text2, 0.8 * W);
        p.drawText(QRectF(-0.5 * W, R.top() + 0.6 * b, W, 0.3 * b), Qt::AlignCenter, f.item->text2);
    }
    p.restore();
}

void paintGfxCelebration(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, t = f.timeMs;
    const double T = t / 1000, u = H / 720;
    const auto &palette = confettiPalette();
    p.save();
    p.setOpacity(p.opacity() * f.envelope);
    p.setPen(Qt::NoPen);
    const QTransform base = p.transform();
    // The pieces are mapped through base by hand, so the painter holds the identity until the loop
    // is done.
    p.setTransform(QTransform());
    for (int c = 0; c < 2; ++c) {
        const double baseX = c == 0 ? 0 : W;
        for (int j = 0; j < 90; ++j) {
            // Each piece starts with a small delay of its own. It is skipped before that start and
            // once 3.2 s have passed since it.
            const double tau = T - 0.35 * gfxRandom(j, 10 + c);
            if (tau < 0 || tau > 3.2)
                continue;
            const double alpha = (55 + 25 * gfxRandom(j, 20 + c)) * kPi / 180;
            const double v = (1.25 + 0.6 * gfxRandom(j, 30 + c)) * H;
            // Slows the flight like drag, so a piece loses speed instead of moving evenly.
            const double k = 1 / (1 + 0.9 * tau);
            const double dx = std::cos(alpha) * v * tau * k;
            const double x = c == 0 ? baseX + dx : baseX - dx;
            // A rise from the bottom edge less a fall that grows with the square of the time. At
            // 55 degrees and 1.25 H a second, a piece is 0.24 H up after 0.5 s and 0.09 H after 1
            // s.
            const double y = H - std::sin(alpha) * v * tau * k + 0.45 * H * tau * tau;
            QTransform tr = base;
            tr.translate(x, y);
            tr.rotate(400 * tau * (gfxRandom(j, 40) - 0.5));
            tr.scale(std::cos(9 * tau + j), 1);
            const int which = (c + j) % 7;
            const QColor colour = which == 6 ? f.item->accent : palette[std::size_t((c + j) % 6)];
            // The turned piece as one convex polygon: cheaper than a filled rectangle under a turned transform.
            const QPointF piece[4] = {tr.map(QPointF(-8 * u, -4 * u)), tr.map(QPointF(8 * u, -4 * u)),
                                      tr.map(QPointF(8 * u, 4 * u)), tr.map(QPointF(-8 * u, 4 * u))};
            // Full until 2.2 s of the piece's flight, then fading over its last second, so the
            // cut-off at 3.2 s does not show.
            p.setBrush(gfxWithAlpha(colour, 240 * clamp01(3.2 - tau)));
            p.drawConvexPolygon(piece, 4);
        }
    }
    p.setTransform(base);
    // Read before the pop scale, so the cached title is copied larger or smaller instead of being
    // redrawn on each frame.
    const double k = gfxDeviceScale(p);
    p.translate(0.5 * W, 0.45 * H);
    const double s = 0.5 + 0.5 * easeOutBack(f.enterProgress);
    p.scale(s, s);
    const QString text = textOr(f.item->text1, "CONGRATULATIONS!");
    const QFont F = fitFontToWidth(painterFont(p, 0.11 * H, true), text, 0.86 * W);
    drawOutlinedTitle(p, F, text, QColor(255, 248, 220), -1, QColor(), f.item->accent, 0.06 * H, f.item->color2,
                      0.008 * H, k);
    p.setTransform(base);
    if (!f.item->text2.isEmpty()) {
        // Multiplied onto the envelope already in the opacity, so the second line fades in between
        // 350 and 650 ms and still follows the exit.
        p.setOpacity(p.opacity() * clamp01((t - 350) / 300));
        secondLine(p, f, 0.05 * H, false, QRectF(0, 0.53 * H, W, 0.08 * H), 0.003 * H);
    }
    p.restore();
}
