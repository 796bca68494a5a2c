// Type motion: the clip's word repeated and set moving as whole-frame typography.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"
#include "common/onepassfill.h"
#include "editor/graphics/motion/textrows.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Fills the frame with moving type computed from the clip time alone, so a frame can be drawn
// without the ones before it. The entry point gathers painter, word, accent and pen width into one
// bundle, saves the painter, runs the chosen look and restores it. Several looks lay out rows or
// columns by index: parity picks the direction, position delays the entrance, and an item whose
// entrance has not begun is skipped. Looks that move single letters first split the text so that a
// surrogate pair stays one unit.
struct Look
{
    Ctx &c;
    QPainter &g;
    QString title;
    QColor accent;
    double w; // outline pen width
};

double C(double x)
{
    return easeOutCubic(x);
}

double smooth(double x)
{
    return smoothStep(0, 1, x);
}

// +1 for odd indices, -1 for even ones.
double sigma(qint64 i)
{
    return i % 2 != 0 ? 1.0 : -1.0;
}

bool odd(qint64 i)
{
    return i % 2 != 0;
}

double fontHeight(const QFont &f)
{
    return QFontMetricsF(f).height();
}

// Characters as drawn one by one: a surrogate pair stays together.
QStringList characters(const QString &text)
{
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            out.append(text.mid(i, 2));
            ++i;
        } else {
            out.append(QString(text.at(i)));
        }
    }
    return out;
}

void echoStack(Look &l)
{
    Ctx &c = l.c;
    const QFont font = c.typeFont(0.105 * c.height, true);
    const double e = 0.92 * fontHeight(font);
    const double m = smooth((c.t - 0.5) / 0.9);
    for (int i = -4; i <= 4; ++i) {
        // The centre row starts at once and the others wait 0.09 s per step, so rows -4 and 4
        // start at 0.36 s; a then runs from 0 to 1 over 0.55 s.
        const double a = C((c.t - 0.09 * std::abs(i)) / 0.55);
        if (a <= 0)
            continue;
        const QPointF at(c.cx() + sigma(i) * 0.9 * c.width * (1 - a)
                             + 0.05 * c.width * m * std::sin(0.7 * i + 2.2 * c.t),
                         c.cy() + i * e);
        if (i == 0)
            fillText(l.g, l.title, font, at, c.colour);
        else
            outlinedText(l.g, l.title, font, at, fadeColour(Qt::white, 1 - 0.17 * std::abs(i)), l.w);
    }
    riseSubtitle(c, c.cy() + 5 * e, 0.9);
}

void marqueeRows(Look &l)
{
    Ctx &c = l.c;
    const QFont font = c.typeFont(0.12 * c.height, true);
    const double p = 0.95 * fontHeight(font);
    // Rows needed to fill half the height; the loop adds one more at both ends. With height 1080
    // and p = 150, k is 4 and 11 rows run from -5 to 5.
    const int k = int(std::ceil(0.5 * c.height / p));
    for (int i = -(k + 1); i <= k + 1; ++i) {
        const double a = C((c.t - 0.05 * (i + k + 1)) / 0.45);
        if (a <= 0)
            continue;
        const double o = sigma(i) * (0.6 * c.width * (1 - a) + 0.22 * c.width * c.t) + 173 * i * c.scale;
        l.g.save();
        l.g.translate(0, c.cy() + i * p);
        // Unfolds the row about its own line, which is why the translate comes first and the row
        // is drawn at y = 0. At a = 0 the transform would be singular, hence the skip above.
        l.g.scale(1, a);
        if (i == 0)
            textRow(l.g, l.title, font, 0, c.width, o, c.colour, l.w, 0);
        else
            textRow(l.g, l.title, font, 0, c.width, o, Qt::white, l.w, odd(i) ? 1 : 0);
        l.g.restore();
    }
}

void tiltedStack(Look &l)
{
    Ctx &c = l.c;
    const double W = c.width, H = c.height;
    const QFont font = c.typeFont(0.1 * H, true);
    const double p = 0.95 * fontHeight(font);
    const int N = int(std::ceil(H / p)) + 1;
    const int centre = N / 2;
    const double g = 0.18 + 0.1 * std::sin(0.9 * c.t);
    const double h = 0.12 * std::sin(0.6 * c.t + 0.8);
    const double d = 0.6 * H * (1 - C(c.t));
    const QPolygonF from({QPointF(0, 0), QPointF(W, 0), QPointF(W, H), QPointF(0, H)});
    // Top edge pulled in and bottom edge pushed out make the rows recede: with g = 0.18 and h = 0
    // the top spans 0.18 W to 0.82 W and the bottom -0.25 W to 1.25 W. The corners must keep the
    // order of `from`, and d brings the sheet up into place from 0.6 H lower.
    const QPolygonF to({QPointF((g + h) * W, 0.06 * H + d), QPointF((1 - g + h) * W, 0.06 * H + d),
                        QPointF((1.25 - h) * W, 1.02 * H + d), QPointF((-0.25 - h) * W, 1.02 * H + d)});
    QTransform plane;
    // Fails when no such mapping exists; leaving here, before the save, keeps the painter's stack
    // balanced.
    if (!QTransform::quadToQuad(from, to, plane))
        return;
    l.g.save();
    l.g.setTransform(plane, true);
    for (int i = 0; i < N; ++i) {
        const double y = (i + 0.5) * p;
        const double o = sigma(i) * 0.15 * W * c.t + 211 * i * c.scale;
        if (i == centre)
            textRow(l.g, l.title, font, y, W, o, c.colour, 1.2 * l.w, 0);
        else
            textRow(l.g, l.title, font, y, W, o, fadeColour(Qt::white, 0.35 + 0.65 * i / N), 1.2 * l.w, 2);
    }
    l.g.restore();
}

void wordBand(Look &l)
{
    Ctx &c = l.c;
    const QFont font = c.typeFont(0.085 * c.height, true);
    const QString u = l.title + QStringLiteral("  \u2022  ");
    const double R = 0.3 * c.width;
    const double circumference = 2 * M_PI * R;
    const int copies = std::max(1, int(circumference / std::max(textWidth(u, font), 1.0)));
    const QString text = u.repeated(copies);
    // Whole copies seldom fit the ring exactly, so m stretches the letters to close it: a
    // circumference of 3619 holds 7 units of 500, and 3619 / 3500 gives 1.034.
    const double m = circumference / std::max(textWidth(text, font), 1.0);
    const double K = 1.15 * fontHeight(font);
    const double G = easeOutBack(c.t / 0.8);
    const QStringList chars = characters(text);
    QList<double> advances;
    for (const QString &ch : chars)
        advances.append(textWidth(ch, font));
    // The far half is drawn in the first pass and the near half in the second, so near letters
    // cover far ones across the three bands.
    for (int pass = 0; pass < 2; ++pass) {
        for (int j = -1; j <= 1; ++j) {
            const double theta = (j != 0 ? 0.55 : -0.55) * c.t + 0.9 * j;
            double q = 0;
            for (qsizetype n = 0; n < chars.size(); ++n) {
                const double am = advances.at(n) * m;
                const double phi = theta + (0.5 * am + q) / R;
                // Must advance before the skip below, or letters left out of this pass would pull
                // the following ones out of place.
                q += am;
                const bool far = std::cos(phi) < 0;
                if (far != (pass == 0) || chars.at(n) == QLatin1String(" "))
                    continue;
                const double k = 1 + 0.18 * std::cos(phi);
                QColor colour = j == 0 ? c.colour : QColor(Qt::white);
                if (far) {
                    colour = colour.darker(260);
                    colour.setAlphaF(float(colour.alphaF() * 0.55));
                }
                l.g.save();
                l.g.translate(c.cx() + R * G * std::sin(phi), c.cy() + j * K * k);
                // The cosine narrows letters towards the sides of the ring and turns negative
                // behind, which mirrors them as if seen from the back.
                l.g.scale(std::cos(phi) * k * m, k);
                fillText(l.g, chars.at(n), font, QPointF(0, 0), colour);
                l.g.restore();
            }
        }
    }
}

void outlineGrid(Look &l)
{
    Ctx &c = l.c;
    const QFont font = c.typeFont(0.085 * c.height, true);
    const double p = 1.05 * fontHeight(font);
    const int k = int(std::ceil(0.5 * c.height / p));
    // Width of one repeat, two spaces and the title; odd rows shift by half of it, like bricks.
    const double tile = textWidth(QStringLiteral("  "), font) + textWidth(l.title, font);
    // The rows' letters are held and blended row by row once all are drawn.
    const OnePassBatch batch;
    for (int i = -(k + 1); i <= k + 1; ++i) {
        const double a = C((c.t - 0.06 * (i + k + 1)) / 0.6);
        if (a <= 0)
            continue;
        const double offset = sigma(i) * c.width * (1 - a) + (odd(i) ? 0.5 * tile : 0);
        sweepTextRow(l.g, l.title, font, c.cy() + i * p, c.width, offset, fadeColour(Qt::white, 0.75),
                     i == 0 ? l.accent : c.colour, l.w, 1, c, i);
    }
}

void columnScroll(Look &l)
{
    Ctx &c = l.c;
    const double H = c.height;
    const QFont font = c.typeFont(0.1 * H, true);
    const double p = 0.95 * fontHeight(font);
    const int k = int(std::ceil(c.width / p));
    const int centre = (k + 1) / 2;
    for (int i = 0; i <= k; ++i) {
        const double a = C(2 * (c.t - 0.05 * std::abs(i - centre)));
        if (a <= 0)
            continue;
        const double o = sigma(i) * (0.2 * H * c.t + H * (1 - a)) + 97 * i * c.scale;
        l.g.save();
        // Origin at the foot of the column, so after the quarter turn x runs upward from there and
        // the row's width is H.
        l.g.translate(c.cx() + (i - centre) * p, H);
        l.g.rotate(-90);
        if (i == centre)
            textRow(l.g, l.title, font, 0, H, o, c.colour, l.w, 0);
        else
            textRow(l.g, l.title, font, 0, H, o, fadeColour(Qt::white, 0.9), l.w, odd(i) ? 1 : 2);
        l.g.restore();
    }
}

void flagWave(Look &l)
{
    Ctx &c = l.c;
    const double W = c.width, H = c.height;
    QStringList rows = c.linesFrom(0, {l.title});
    const bool single = rows.size() == 1;
    // A single line is repeated to five rows, so there is enough of the flag to show a wave.
    if (single)
        rows = QStringList(5, rows.first());
    QFont probe = c.typeFont(100, true);
    double widest = 1;
    for (const QString &row : rows)
        widest = std::max(widest, textWidth(row, probe));
    const double h100 = fontHeight(probe);
    // Measured at size 100 and scaled in proportion, taking the tighter fit: width 1920 with a
    // widest row of 400 allows 412.8, while height 1080 with 5 rows and h100 = 120 allows 144, so
    // px is 144.
    const double px = std::min(0.86 * W * 100 / widest, 0.8 * H / rows.size() / (h100 / 100));
    const QFont font = c.typeFont(px, true);
    const double r = 0.95 * fontHeight(font);
    const double A = smooth(c.t / 0.8) * 0.035 * H;
    // Bounds how far a letter strays from its row: the row's own height, the wave and the entrance
    // drop. The test below relies on it, so any larger movement must be added here.
    const double reach = r + std::abs(A) + 30 * c.scale;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const double y = c.cy() + (double(i) - (rows.size() - 1) / 2.0) * r;
        // Rows off the picture cost nothing.
        if (y + reach < 0 || y - reach > H)
            continue;
        const QColor rowColour =
            single ? (odd(i) ? c.colour : QColor(Qt::white)) : (i == 0 ? c.colour : QColor(Qt::white));
        double x = c.cx() - textWidth(rows.at(i), font) / 2;
        for (const QString &ch : characters(rows.at(i))) {
            const double b = textWidth(ch, font);
            const double xc = x + b / 2;
            x += b;
            const double a = C((c.t - 0.5 * xc / W - 0.08 * i) / 0.4);
            if (a <= 0)
                continue;
            const double phi = 4 * c.t - 7 * xc / W - 0.5 * i;
            const double D = std::cos(phi);
            // D is the cosine where the height uses the sine, so shade, tilt and stretch follow
            // the slope of the wave: the shade runs from 0.24 to 1 and the tilt reaches 6.3
            // degrees.
            QColor colour = mixColours(rowColour, 0.62 + 0.38 * D);
            colour.setAlphaF(float(a));
            l.g.save();
            l.g.translate(xc, y + A * std::sin(phi) + 30 * c.scale * (1 - a));
            l.g.rotate(180 * A * D / H);
            l.g.scale(1, 0.92 + 0.08 * D);
            fillText(l.g, ch, font, QPointF(0, 0), colour);
            l.g.restore();
        }
    }
}

void lineCollapse(Look &l)
{
    Ctx &c = l.c;
    const double H = c.height;
    const QFont font = c.typeFont(0.14 * H, true);
    const double g = easeInOutCubic((c.t - 0.25) / 1.1);
    const double q = 0.13 * H * (1 - g);
    for (int n = 4; n >= 1; --n) {
        for (int side : {-1, 1}) {
            const double v = (1 - 0.16 * n) * (1 - g);
            if (v <= 0.01)
                continue;
            const QColor base = odd(n) ? c.colour : QColor(Qt::white);
            outlinedText(l.g, l.title, font, QPointF(c.cx(), c.cy() + n * side * q), fadeColour(base, v), l.w);
        }
    }
    // Starts at 1.35 s, just when g finishes (0.25 + 1.1), and turns the outline into a fill over
    // 0.25 s. z swells to 1.12 and is back at 1 after 0.35 s.
    const double f = clamp01(4 * (c.t - 1.35));
    const double z = f > 0 ? 1 + 0.12 * std::sin(M_PI * clamp01((c.t - 1.35) / 0.35)) : 1.0;
    l.g.save();
    l.g.translate(c.centre);
    l.g.scale(z, z);
    if (f <= 0)
        outlinedText(l.g, l.title, font, QPointF(0, 0), Qt::white, 1.4 * l.w);
    else
        fillText(l.g, l.title, font, QPointF(0, 0), blendColours(Qt::white, c.colour, f));
    l.g.restore();
    riseSubtitle(c, c.cy() + 0.14 * H, 1.6);
}

void speedEcho(Look &l)
{
    Ctx &c = l.c;
    QStringList words = wordsOfLines(c.lines);
    // Keeps N at 1 or more, which the division and the clamp below need.
    if (words.isEmpty())
        words = {l.title};
    const int N = int(words.size());
    // Equal slots with 0.5 s left over, but none under 0.4 s: a length of 4.5 gives 8 words 0.5 s
    // each, and for 20 words 0.2 is raised to 0.4.
    const double T = std::max((c.length - 0.5) / N, 0.4);
    const int i = std::clamp(int(c.t / T), 0, N - 1);
    const double h = (c.t - i * T) / T;
    const double d = odd(i) ? -1.0 : 1.0;
    const QFont font = c.typeFont(0.17 * c.height, true);
    const auto x = [&](double phase) { return speedEchoX(c, i, N, d, phase); };
    const QString &word = words.at(i);
    for (int n = 7; n >= 1; --n) {
        const double m = h - 0.018 * n;
        if (m < 0)
            continue;
        // Echoes show movement only: while the word rests, its past and present places coincide
        // and the echo is dropped. Its opacity grows with the gap, up to a gap of 5% of the width.
        const double gap = std::abs(x(m) - x(h));
        if (gap < 2 * c.scale)
            continue;
        const QColor base = odd(n) ? c.colour : l.accent;
        outlinedText(l.g, word, font, QPointF(x(m), c.cy()),
                     fadeColour(base, (1 - 0.125 * n) * 0.75 * clamp01(gap / (0.05 * c.width))), l.w);
    }
    // Stretch taken from the distance covered in the last 0.02 of the slot, at most 1.25; the
    // height then shrinks to 1 / sqrt(1.25), about 0.89.
    const double k = 1 + 0.25 * clamp01(std::abs(x(h) - x(std::max(h - 0.02, 0.0))) / (0.08 * c.width));
    l.g.save();
    l.g.translate(x(h), c.cy());
    l.g.scale(k, 1 / std::sqrt(k));
    fillText(l.g, word, font, QPointF(0, 0), i == N - 1 ? c.colour : QColor(Qt::white));
    l.g.restore();
}

void orbitToLine(Look &l)
{
    Ctx &c = l.c;
    const double L = c.length;
    const QFont font = c.typeFont(0.13 * c.height, true);
    const QStringList chars = characters(l.title);
    // Counted in UTF-16 units, as `unit` is below, so a surrogate pair takes two places on the
    // circle and the spacing still closes.
    const int n = int(l.title.size());
    const double gather = easeInOutCubic((c.t - 0.32 * L) / std::max(0.28 * L, 0.4));
    const double R = 0.3 * c.width * (1 - 0.3 * smooth(c.t / std::max(0.32 * L, 0.1)));
    struct Placed
    {
        QString ch;
        QPointF at;
        double z;
        double k;
        int index;
    };
    QList<Placed> placed;
    double x = c.cx() - textWidth(l.title, font) / 2;
    int unit = 0;
    for (qsizetype j = 0; j < chars.size(); ++j) {
        const double a = textWidth(chars.at(j), font);
        const double psi = 2 * M_PI * unit / std::max(n, 1) + 2.4 * c.t;
        const double u = std::sin(psi);
        const QPointF orbit(c.cx() + R * std::cos(psi), c.cy() + 0.3 * R * u);
        const QPointF line(x + a / 2, c.cy());
        // gather blends orbit into line: the place moves across while the depth fades to 0 and the
        // size, between 0.65 and 1.35 on the orbit, returns to 1.
        placed.append({chars.at(j), orbit + (line - orbit) * gather, (1 - gather) * u,
                       (1 + 0.35 * u) * (1 - gather) + gather, int(j)});
        x += a;
        unit += int(chars.at(j).size());
    }
    // Far letters first. Once gathered, z is 0 throughout and the stable sort keeps reading order.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.z < b.z; });
    const double fade = smooth(c.t / 0.4);
    for (const Placed &p : placed) {
        QColor colour = odd(p.index) ? c.colour : QColor(Qt::white);
        if (p.z < 0)
            colour = colour.darker(100 - int(120 * p.z));
        colour.setAlphaF(float(colour.alphaF() * fade));
        l.g.save();
        l.g.translate(p.at);
        l.g.scale(p.k, p.k);
        fillText(l.g, p.ch, font, QPointF(0, 0), colour);
        l.g.restore();
    }
    riseSubtitle(c, c.cy() + 0.13 * c.height, 0.62 * L);
}

} // namespace

void drawTypeMotion(Ctx &c, int look)
{
    QPainter &g = *c.painter;
    g.save();
    Look l{c, g, c.line(0, QStringLiteral("MOVE")), vividHue(c.colour, 40), std::max(2.2 * c.scale, 1.0)};
    switch (look) {
    case 0:
        echoStack(l);
        break;
    case 1:
        marqueeRows(l);
        break;
    case 2:
        tiltedStack(l);
        break;
    case 3:
        wordBand(l);
        break;
    case 4:
        outlineGrid(l);
        break;
    case 5:
        columnScroll(l);
        break;
    case 6:
        flagWave(l);
        break;
    case 7:
        lineCollapse(l);
        break;
    case 8:
        speedEcho(l);
        break;
    default:
        orbitToLine(l);
        break;
    }
    g.restore();
}

} // namespace editor
