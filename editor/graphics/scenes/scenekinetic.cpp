/*
 * Turns one kinetic element of a scene into flat four-cornered faces in space and draws them.
 * kineticFaces reads the element into a Kinetic and runs the builder for its kind; the builder
 * hands a mapping from text to space to emitGlyphFaces or emitQuadFace. Those two apply the
 * element's pose and stop adding at kMaxKineticFaces. paintFaces then sorts the faces far to near,
 * projects them and drops those that cannot be drawn sensibly. Positions have x to the right, y
 * down and z away from the viewer.
 */
#include "editor/graphics/scenes/scenekinetic.h"

#include "editor/graphics/motion/motiongeometry.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxCachedOutlines = 4000;
constexpr int kMaxKineticCharacters = 160;
constexpr int kMaxFontCharacters = 80;

QString k(const char *key)
{
    return QString::fromLatin1(key);
}

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

double smooth(double r)
{
    return r * r * (3 - 2 * r);
}

int floorInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(std::floor(value), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

// C++ gives a remainder the sign of a, so -1 % 4 is -1; here it becomes 3 and can index a list. n
// must be positive.
int positiveModulo(int a, int n)
{
    const int r = a % n;
    return r < 0 ? r + n : r;
}

// Everything one kinetic element's builder reads.
struct Kinetic
{
    const QJsonObject *o = nullptr;
    const FormulaVars *vars = nullptr;
    const SceneCamera *camera = nullptr;
    QString kind;
    QString text;
    QFont font;
    double t = 0.0;
    // Scene units per font unit, where the font is 200 pixels high: a size of 120 gives 0.6.
    double scale = 0.6;
    double tracking = 0.0;
    GlyphRun whole;
    double W = 0.0;
    double cap = 0.0;
    KineticFace face;
    QColor ink;
    QColor faceColour;
    double spin = 30;
    double space = 0;
    double leading = 0;
    bool alternate = true;
    double fog = 0;
    ElementPose pose;
    QList<KineticFace> faces;

    double num(const char *name, double fallback) const { return sceneNumber(*o, k(name), fallback, *vars); }
    int integer(const char *name, double fallback, int lo, int hi) const
    {
        return kineticInt(num(name, fallback), lo, hi);
    }
    int dir(int i) const { return alternate && (i % 2) != 0 ? -1 : 1; }
    // Distance from one copy of the text to the next in scene units. W is in font units and space
    // is not, so space is divided first and the sum scaled.
    double period() const { return (W + space / scale) * scale; }
    void glyphs(const GlyphRun &run, double offset, const SurfaceMapping &mapping, const KineticFace &f, double margin)
    {
        emitGlyphFaces(faces, run, offset, mapping, f, margin, pose, scale, tracking);
    }
    void quad(const QPainterPath &path, const QRectF &rect, const QuadMapping &mapping, const KineticFace &f)
    {
        emitQuadFace(faces, path, rect, mapping, f, pose);
    }
};

// Copies that exactly fill a circle of circumference c.
void fillCircle(double c, double p, int *n, double *stretch)
{
    // A circumference of 1000 and a period of 300 give 3 copies stretched by 1000 / 900, about
    // 1.11. A text longer than the circle still gets one copy, squeezed: 100 and 300 give a
    // stretch of 0.33. A period of zero or less gives one copy, unstretched.
    const double copies = p > 0 ? std::floor(c / p) : 1.0;
    *n = int(std::clamp(std::isfinite(copies) ? copies : 1.0, 1.0, double(kMaxKineticFaces)));
    *stretch = p > 0 ? c / (*n * p) : 1.0;
}

// Wraps copies of the text round an upright axis, in lines stacked about the middle. A ring is the
// same surface with other defaults, one line among them. Without a radius, the circumference
// becomes repeat periods of the text, at least one.
void buildCylinder(Kinetic &e)
{
    const bool ring = e.kind == QLatin1String("ring");
    const int lines = e.integer("lines", ring ? 1 : 3, 1, 12);
    const double repeat = e.num("repeat", ring ? 3 : 2);
    double R = e.num("radius", 0);
    const double P = e.period();
    if (R <= 0)
        R = std::max(repeat, 1.0) * P / (2 * kPi);
    int n = 1;
    double stretch = 1;
    fillCircle(2 * kPi * R, P, &n, &stretch);
    const double pitch = e.leading > 0 ? e.leading : e.cap * 1.6 * e.scale;
    for (int i = 0; i < lines; ++i) {
        const double lineY = (i - (lines - 1) / 2.0) * pitch;
        const double a = radians(e.spin * e.t * e.dir(i) + 41.0 * i);
        const SurfaceMapping surface = [=](double u, double v) {
            const double alpha = u * stretch / R + a;
            return KineticPoint{std::sin(alpha) * R, v + lineY, -std::cos(alpha) * R};
        };
        for (int j = 0; j < n && e.faces.size() < kMaxKineticFaces; ++j)
            e.glyphs(e.whole, j * P, surface, e.face, -1);
    }
}

// Sets the words on a drum with a level axis that moves on by one slot per step. kineticWords
// returns at least one word, so runs is not empty when it is indexed.
void buildDrum(Kinetic &e)
{
    const QStringList words = kineticWords(e.text);
    QList<GlyphRun> runs;
    for (const QString &w : words)
        runs << shapeGlyphRun(w, e.font, e.tracking);
    const int slotCount = e.integer("slots", 8, 3, 24);
    const double pitch = e.leading > 0 ? e.leading : e.cap * 1.9 * e.scale;
    const double R = pitch * slotCount / (2 * kPi);
    const KineticStep step = kineticStep(*e.o, *e.vars, e.t);
    for (int i = 0; i < slotCount; ++i) {
        // A slot faces the viewer when i equals step plus turn. With 8 slots, step 2 and turn 0.5,
        // slot 2 stands at -22.5 degrees and slot 3 at 22.5, so the drum is halfway between them.
        const double theta = 2 * kPi * (i - step.step - step.turn) / slotCount;
        if (std::cos(theta) < -0.05)
            continue;
        // rel is the signed distance from the front slot, -3 to 4 for 8 slots. As step grows by
        // one, rel shrinks by one and the word index stays the same, so a visible slot keeps its
        // word; it takes a new one where rel wraps, at the back.
        int rel = positiveModulo(i - step.step, slotCount);
        if (rel > slotCount / 2)
            rel -= slotCount;
        const GlyphRun &run = runs.at(positiveModulo(step.step + rel, int(runs.size())));
        KineticFace f = e.face;
        f.back = 0;
        f.opacity *= std::clamp(std::cos(theta), 0.0, 1.0) * 0.75 + 0.25;
        const double wordWidth = run.width * e.scale;
        e.glyphs(
            run, 0,
            [=](double u, double v) {
                const double beta = v / R + theta;
                return KineticPoint{u - wordWidth / 2, std::sin(beta) * R, -std::cos(beta) * R};
            },
            f, -1);
    }
}

// Rings of text round the line of sight move toward the camera without end.
void buildTunnel(Kinetic &e)
{
    const int count = e.integer("count", 12, 1, 40);
    const double spacing = std::max(50.0, e.num("spacing", 520));
    const double R = std::max(50.0, e.num("radius", 600));
    const double speed = e.num("speed", 650);
    const double nearZ = e.num("near", 150);
    // Wrapping at one spacing lets a fixed number of rings run for ever: the default speed 650 and
    // spacing 520 give a phase of 130 after one second. Time before zero stands still.
    double phase = std::fmod(std::max(e.t, 0.0) * speed, spacing);
    if (!std::isfinite(phase))
        phase = 0;
    const double P = e.period();
    int n = 1;
    double stretch = 1;
    fillCircle(2 * kPi * R, P, &n, &stretch);
    // The default fog is complete at the farthest ring, so a ring that wraps to the far end
    // appears unseen. The 1000 is the distance paintFaces gives to a point level with the camera's
    // z.
    if (e.fog <= 0)
        e.fog = count * spacing + nearZ + 1000;
    const double camZ = e.camera->z;
    for (int i = 0; i < count; ++i) {
        const double ringZ = (i + 1) * spacing + nearZ + camZ - phase;
        KineticFace f = e.face;
        f.back = 2;
        f.opacity *= std::clamp((ringZ + 1000 - camZ - 150) / 450, 0.0, 1.0);
        const double a = radians(e.spin * e.t * e.dir(i) + 17.0 * i);
        const SurfaceMapping surface = [=](double u, double v) {
            const double alpha = u * stretch / R + a;
            const double r = R - v;
            return KineticPoint{std::sin(alpha) * r, -std::cos(alpha) * r, ringZ};
        };
        for (int j = 0; j < n && e.faces.size() < kMaxKineticFaces; ++j)
            e.glyphs(e.whole, j * P, surface, f, -1);
    }
}

// Runs the text along two side walls, and with four walls also across floor and ceiling, all
// flowing toward the camera.
void buildCorridor(Kinetic &e)
{
    const double width = e.num("width", 1500);
    const double height = e.num("height", 860);
    const double speed = e.num("speed", 650);
    const double F = std::max(500.0, e.num("far", 6500));
    const int rows = e.integer("rows", 3, 1, 8);
    const int walls = e.integer("walls", 4, 2, 4);
    if (e.fog <= 0)
        e.fog = F + 1000;
    const double P = e.period();
    if (!(P > 0))
        return;
    double phase = std::fmod(std::max(e.t, 0.0) * speed, P);
    if (!std::isfinite(phase))
        phase = 0;
    const double base = e.camera->z + 60;
    // One copy more than the depth needs covers the far end while the phase pulls the row nearer:
    // a depth of 6500 and a period of 1000 give 8. At most 40 are made.
    const int n = int(std::min(std::ceil(F / P) + 1, 40.0));
    KineticFace f = e.face;
    f.back = 2;
    for (int r = 0; r < rows; ++r) {
        const double rowY = (r + 0.5) * height / rows - height / 2;
        for (int j = 0; j < n && e.faces.size() < kMaxKineticFaces; ++j) {
            e.glyphs(
                e.whole, j * P,
                [=](double u, double v) {
                    return KineticPoint{-width / 2, v + rowY, u + base - phase};
                },
                f, -1);
            e.glyphs(
                e.whole, j * P,
                [=](double u, double v) {
                    // This wall runs from far to near and the left one from near to far, so both
                    // read left to right from inside.
                    return KineticPoint{width / 2, v + rowY, n * P + base - u - phase};
                },
                f, -1);
        }
    }
    if (walls != 4)
        return;
    const int m = int(std::clamp(std::floor(width / P), 1.0, 40.0));
    const double Lr = m * P - e.space;
    const double s = e.cap * e.scale * 4;
    if (!(s > 0))
        return;
    double phase2 = std::fmod(std::max(e.t, 0.0) * speed, s);
    if (!std::isfinite(phase2))
        phase2 = 0;
    const int lines = int(std::min(std::trunc(F / s), 24.0));
    for (int l = 1; l <= lines; ++l) {
        const double lineZ = l * s + base - phase2;
        for (int j = 0; j < m && e.faces.size() < kMaxKineticFaces; ++j) {
            e.glyphs(
                e.whole, j * P,
                [=](double u, double v) {
                    return KineticPoint{u - Lr / 2, height / 2, lineZ - v};
                },
                f, -1);
            e.glyphs(
                e.whole, j * P,
                [=](double u, double v) {
                    return KineticPoint{u - Lr / 2, -height / 2, lineZ + v};
                },
                f, -1);
        }
    }
}

// Lays lines of text along circles of latitude between -62 and 62 degrees, each circle getting its
// own number of copies to suit its length. A single line sits on the equator.
void buildSphere(Kinetic &e)
{
    const double R = std::max(40.0, e.num("radius", 380));
    const int lines = e.integer("lines", 7, 1, 15);
    const double P = e.period();
    for (int i = 0; i < lines; ++i) {
        const double lambda = lines == 1 ? 0.0 : radians(124.0 * i / (lines - 1) - 62.0);
        const double r = std::cos(lambda) * R;
        // Leaves out circles too small to carry text: a sphere of radius 40 gives 18.8 at 62
        // degrees, and that line is skipped.
        if (r < 20)
            continue;
        int n = 1;
        double stretch = 1;
        fillCircle(2 * kPi * r, P, &n, &stretch);
        const double a = radians(e.spin * e.t * e.dir(i) + 29.0 * i);
        const SurfaceMapping surface = [=](double u, double v) {
            const double mu = v / R + lambda;
            const double phi = u * stretch / r + a;
            return KineticPoint{std::sin(phi) * R * std::cos(mu), std::sin(mu) * R, -std::cos(phi) * R * std::cos(mu)};
        };
        for (int j = 0; j < n && e.faces.size() < kMaxKineticFaces; ++j)
            e.glyphs(e.whole, j * P, surface, e.face, -1);
    }
}

// Draws the text as one strip that twists about its long axis. The copies are joined before
// shaping, so the twist runs once over all of them: 180 goes from -90 degrees at the left end to
// 90 at the right, with roll added throughout.
void buildRibbon(Kinetic &e)
{
    const int repeat = e.integer("repeat", 1, 1, 6);
    QStringList copies;
    for (int i = 0; i < repeat; ++i)
        copies << e.text;
    const GlyphRun run = shapeGlyphRun(copies.join(k("   ")), e.font, e.tracking);
    const double L = std::max(1.0, run.width * e.scale);
    const double twist = e.num("twist", 0);
    const double roll = e.num("roll", 0);
    KineticFace f = e.face;
    if (e.num("band", 1) > 0) {
        f.fill = e.ink;
        f.colour = e.faceColour;
    }
    f.backFactor = std::clamp(e.num("back", 0.6), 0.0, 1.0);
    // A margin of zero or more gives blanks a face too, which keeps the band unbroken between
    // words.
    const double margin = f.fill.isValid() ? run.capHeight * 0.32 : -1;
    e.glyphs(
        run, 0,
        [=](double u, double v) {
            const double gamma = radians((u / L - 0.5) * twist + roll);
            return KineticPoint{u - L / 2, std::cos(gamma) * v, std::sin(gamma) * v};
        },
        f, margin);
}

void buildWave(Kinetic &e)
{
    const double amp = e.num("amp", 70);
    const double waves = e.num("waves", 1.1);
    const double speed = e.num("speed", 3);
    const double tilt = e.num("tilt", 40);
    const int lines = e.integer("lines", 1, 1, 9);
    const double pitch = e.leading > 0 ? e.leading : e.cap * 1.7 * e.scale;
    const double length = std::max(1.0, e.W * e.scale);
    const double t = e.t;
    for (int i = 0; i < lines; ++i) {
        const double lineY = (i - (lines - 1) / 2.0) * pitch;
        e.glyphs(
            e.whole, 0,
            [=](double u, double v) {
                const double psi = waves * 2 * kPi * u / length - speed * t + 0.9 * i;
                const double tau = radians(std::cos(psi) * tilt);
                return KineticPoint{u - length / 2, std::sin(psi) * amp + lineY + std::cos(tau) * v,
                                    std::sin(tau) * v + 0.9 * amp * std::cos(psi)};
            },
            e.face, -1);
    }
}

// Draws the word as one face with depth further copies behind it, which together look like an
// extrusion. The copies mix in more of the face colour the farther back they lie.
void buildWord(Kinetic &e)
{
    const double grow = e.num("grow", 1);
    const int D = e.integer("depth", 0, 0, 16);
    const double depthStep = e.num("depth_step", 10);
    const QRectF rect(-8, -e.whole.ascent, e.W + 16, e.whole.ascent + e.whole.descent);
    const double W = e.W;
    const double cap = e.cap;
    const double scale = e.scale;
    for (int q = D; q >= 0; --q) {
        KineticFace f = e.face;
        f.back = 2;
        if (q > 0)
            f.colour = blendColour(e.ink, e.faceColour, 0.5 + 0.45 * q / std::max(1, D));
        e.quad(
            e.whole.outline, rect,
            [=](double px, double py) {
                return KineticPoint{(px - W / 2) * scale * grow, (cap / 2 + py) * scale * grow, q * depthStep};
            },
            f);
    }
}

// Builds a row of boxes whose four sides carry words and which roll on by a quarter turn per step.
// A pillar is the same box standing upright, with its words turned to run from bottom to top.
void buildCube(Kinetic &e)
{
    const bool upright = e.kind == QLatin1String("pillar") || e.o->value(k("upright")).toBool(false);
    const QStringList words = kineticWords(e.text);
    QList<GlyphRun> runs;
    double maxW = 0;
    for (const QString &w : words) {
        runs << shapeGlyphRun(w, e.font, e.tracking);
        maxW = std::max(maxW, runs.last().width);
    }
    const double pad = 0.9 * e.cap;
    const double scale = e.scale;
    // Stored sizes are in scene units while w and h are in font units, so the default is scaled to
    // match and the result divided back. The 10 keeps a box from collapsing.
    const double w = std::max(e.num("w", (upright ? 1.9 * e.cap : maxW + pad) * scale) / scale, 10.0);
    const double h = std::max(e.num("h", (upright ? maxW + pad : 1.9 * e.cap) * scale) / scale, 10.0);
    const int count = e.integer("count", 1, 1, 12);
    const double gap = e.num("gap", 0);
    const bool sideways = e.o->value(k("axis")).toString() == QLatin1String("x");
    const double lag = e.num("lag", 0.12);
    const double spin = e.num("spin", 0);
    for (int b = 0; b < count; ++b) {
        const KineticStep step = kineticStep(*e.o, *e.vars, e.t - lag * b);
        const int dir = e.dir(b);
        const double angle = spin * e.t - (step.step + step.turn) * dir * 90;
        const double along = b - (count - 1) / 2.0;
        const KineticPoint origin = sideways ? KineticPoint{(w + gap / scale) * along * scale, 0, 0}
                                             : KineticPoint{0, (h + gap / scale) * along * scale, 0};
        // First turns a side to its place on the box, then the box itself, then moves the box to
        // its place in the row. Turning after the move would swing boxes laid along x round the
        // middle of the row.
        const auto place = [=](double a, double bb, double c, double sigma) {
            KineticPoint p = rotate3d(KineticPoint{scale * a, scale * bb, scale * c}, 0, sigma, 0);
            p = rotate3d(p, 0, angle, 0);
            return KineticPoint{p.x + origin.x, p.y + origin.y, p.z + origin.z};
        };
        KineticFace f = e.face;
        f.fill = e.faceColour;
        QColor edge = e.ink;
        edge.setAlphaF(float(std::clamp(edge.alphaF() * 0.35, 0.0, 1.0)));
        f.edge = edge;
        f.back = 0;
        for (int s = 0; s < 4; ++s) {
            const double sigma = s * dir * 90.0;
            // Tells which side this is, counted from the one at the front: 1 comes next, 2 is at
            // the back, 3 has just left and counts as -1. A side thus keeps its word while in view
            // and changes it on its way past the back.
            const int rel = positiveModulo(s - step.step, 4);
            const int offset = rel == 3 ? -1 : rel;
            const GlyphRun &run = runs.at(positiveModulo(step.step + offset, int(runs.size())));
            QPainterPath path = run.outline.translated(-run.width / 2, run.capHeight / 2);
            if (upright)
                path = QTransform().rotate(-90).map(path);
            e.quad(
                path, QRectF(-w / 2, -h / 2, w, h), [=](double px, double py) { return place(px, py, -w / 2, sigma); },
                f);
        }
        KineticFace capFace = f;
        capFace.fill = blendColour(e.faceColour, e.ink, 0.14);
        // The top cap is mirrored so that both caps have their front outward; otherwise back = 0
        // would hide the top one when seen from above.
        for (int N : {-1, 1})
            e.quad(
                QPainterPath(), QRectF(-w / 2, -w / 2, w, w),
                [=](double px, double py) { return place(px, N * h / 2, N < 0 ? -py : py, 0); }, capFace);
    }
}

// Works like a flap board: each tile has the letter of the current word on one side and that of
// the next word on the other, and half a turn swaps them.
void buildTiles(Kinetic &e)
{
    const QStringList words = kineticWords(e.text);
    QList<QList<uint>> letters;
    int longest = 1;
    for (const QString &w : words) {
        letters << w.toUcs4();
        longest = std::max(longest, int(letters.last().size()));
    }
    const int count = std::min(longest, 24);
    const double every = std::max(0.3, e.num("every", 1.6));
    const double at = e.num("at", 0.5);
    const double dur = std::min(every, std::max(0.05, e.num("dur", 0.45)));
    const double lag = e.num("lag", 0.06);
    const double side = std::max(10.0, e.num("tile", e.cap * 1.75 * e.scale));
    const double gap = e.num("gap", 0.08);
    const bool invert = e.o->value(k("invert")).toBool(true);
    KineticFace f = e.face;
    f.back = 0;
    f.fill = invert ? e.ink : e.faceColour;
    f.colour = invert ? e.faceColour : e.ink;
    const double scale = e.scale;
    const double T = side / scale;
    const QRectF rect(-T / 2, -T / 2, T, T);
    for (int i = 0; i < count; ++i) {
        const double V = e.t - at - lag * i;
        int kk = 0;
        double flip = 0;
        if (V >= 0) {
            // When kk goes up, the flip falls from 180 back to 0 while the next word becomes the
            // current one, so the picture does not jump. With every at 1.6 and V at 2.0, kk is 1
            // and the second flip is 0.4 seconds old.
            kk = floorInt(V / every);
            flip = smooth(sceneRamp(V - kk * every, 0, dur)) * 180;
        }
        const double tileX = (gap + 1) * side * (i - (count - 1) / 2.0);
        for (int c = 0; c < 2; ++c) {
            const QList<uint> &word =
                letters.at(positiveModulo(int((qint64(kk) + c) % words.size()), int(words.size())));
            // Centres shorter words: 4 letters on 7 tiles begin at tile 1. A word of 30 letters on
            // 24 tiles gives an offset of -3, so its middle letters show. Outside the word the
            // letter stays empty but the tile is still drawn.
            const int index = i - (count - int(word.size())) / 2;
            QString letter;
            if (index >= 0 && index < word.size()) {
                const char32_t code = word.at(index);
                letter = QString::fromUcs4(&code, 1);
            }
            const GlyphRun run = shapeGlyphRun(letter, e.font, 0);
            const QPainterPath path = run.outline.translated(-run.width / 2, run.capHeight / 2);
            e.quad(
                path, rect,
                [=](double px, double py) {
                    // The second side is stored upside down, so it reads upright after the half
                    // turn and faces away until then.
                    KineticPoint p = rotate3d(KineticPoint{scale * px, scale * (c == 1 ? -py : py), 0}, flip, 0, 0);
                    p.x += tileX;
                    return p;
                },
                f);
        }
    }
}

// Repeats the text in rows whose heights swell and shrink in a wave. The heights are summed before
// any row is placed, which keeps the stack centred while they change. The middle row is drawn in
// the element's own style; the others are outlined and grow fainter with distance.
void buildStack(Kinetic &e)
{
    const int count = e.integer("count", 7, 1, 21);
    const double squash = e.num("squash", 0.5);
    const double speed = e.num("speed", 2.4);
    const double gap = e.num("gap", 6);
    QList<double> heights;
    double total = (count - 1) * gap;
    for (int i = 0; i < count; ++i) {
        heights << e.cap * e.scale * 1.05 * std::max(0.12, 1 + squash * std::sin(speed * e.t - 0.8 * i));
        total += heights.last();
    }
    double y0 = -total / 2;
    const double o = e.num("outline", 2.5);
    const QRectF rect(-6, -e.cap, e.W + 12, e.cap);
    const double W = e.W;
    const double cap = std::max(e.cap, 1e-9);
    const double scale = e.scale;
    for (int j = 0; j < count; ++j) {
        const int m = j - count / 2;
        KineticFace f = e.face;
        f.back = 2;
        if (m != 0) {
            f.outline = std::max(0.5, o) / scale;
            f.opacity *= 1 - std::abs(m) * 0.5 / std::max(1, count / 2);
        }
        const double H = heights.at(j);
        const double top = y0;
        e.quad(
            e.whole.outline, rect,
            [=](double px, double py) {
                return KineticPoint{(px - W / 2) * scale, (cap + py) / cap * H + top, 0};
            },
            f);
        y0 += H + gap;
    }
}

struct KineticKind
{
    const char *name;
    void (*build)(Kinetic &);
};

// One entry per kinetic kind.
const KineticKind kKineticKinds[] = {
    {"word", buildWord},     {"cube", buildCube},     {"pillar", buildCube},   {"cylinder", buildCylinder},
    {"ring", buildCylinder}, {"drum", buildDrum},     {"tunnel", buildTunnel}, {"corridor", buildCorridor},
    {"sphere", buildSphere}, {"ribbon", buildRibbon}, {"wave", buildWave},     {"tiles", buildTiles},
    {"stack", buildStack},
};

using OutlineCache = QHash<QString, QPainterPath>;

// One cache per thread, so no lock is needed when several threads paint.
OutlineCache &outlineCache()
{
    thread_local OutlineCache cache;
    return cache;
}

} // namespace

// Unlike sceneCount, a value too big for int gives lo, not hi: for 1..12, 50 gives 12 but 1e12
// gives 1.
int kineticInt(double value, int lo, int hi)
{
    if (!std::isfinite(value))
        return lo;
    const double whole = std::trunc(value);
    if (whole < double(std::numeric_limits<int>::min()) || whole > double(std::numeric_limits<int>::max()))
        return lo;
    return std::clamp(int(whole), lo, hi);
}

// The font list is searched once and the answer kept for the process, so fonts installed later are
// not noticed. The names are tried in order of preference.
QString kineticFontFamily()
{
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char *name :
             {"Bahnschrift SemiBold Condensed", "Bahnschrift Condensed", "Arial Narrow", "Bahnschrift"}) {
            for (const QString &f : installed)
                if (f.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return f;
        }
        return k("Arial");
    }();
    return family;
}

QFont kineticFont(const QString &family)
{
    QFont font(family.isEmpty() ? kineticFontFamily() : family);
    // kineticFaces divides the element's size by this same 200 to get its scale; the two must
    // change together.
    font.setPixelSize(200);
    font.setWeight(QFont::Bold);
    if (family == QLatin1String("Bahnschrift"))
        font.setStretch(75);
    return font;
}

// Measures and outlines the text one character at a time, so kerning and ligatures are not
// applied. The result holds the same shapes twice: joined in outline for whole-word faces, and
// singly in glyphs for bending round a surface.
GlyphRun shapeGlyphRun(const QString &text, const QFont &font, double tracking)
{
    OutlineCache &cache = outlineCache();
    if (cache.size() > kMaxCachedOutlines)
        cache.clear();
    GlyphRun run;
    const QFontMetricsF metrics(font);
    run.ascent = metrics.ascent();
    run.descent = metrics.descent();
    run.capHeight = metrics.capHeight() > 0 ? metrics.capHeight() : 0.72 * run.ascent;
    const QString fontKey = font.key() + QLatin1Char('|');
    double pen = 0;
    int characters = 0;
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character; splitting it would give two halves without a
        // glyph.
        const int units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, units);
        i += units - 1;
        const double advance = metrics.horizontalAdvance(character);
        const QString key = fontKey + character;
        auto it = cache.find(key);
        if (it == cache.end()) {
            QPainterPath outline;
            outline.addText(QPointF(0, 0), font, character);
            it = cache.insert(key, outline);
        }
        run.outline.addPath(it->translated(pen, 0));
        run.glyphs.append(GlyphEntry{*it, pen, advance});
        pen += advance + tracking;
        ++characters;
    }
    // Takes off the tracking added after the last character: three advances of 100 with tracking
    // 10 end at 330, and the width is 320.
    run.width = std::max(characters > 0 ? pen - tracking : 0.0, 0.0);
    return run;
}

// A bar lets one entry hold spaces: "ON AIR|NOW" gives "ON AIR" and "NOW", while "ON AIR" alone
// gives two words. Blank input gives "WORDS", so callers can index the list without a test.
QStringList kineticWords(const QString &text)
{
    QStringList parts = text.contains(QLatin1Char('|')) ? text.split(QLatin1Char('|'))
                                                        : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList words;
    for (const QString &p : std::as_const(parts)) {
        const QString w = p.trimmed();
        if (!w.isEmpty())
            words << w;
    }
    if (words.isEmpty())
        words << k("WORDS");
    return words;
}

// Splits time into steps, each holding still first and turning in its last part. With the
// defaults, t = 2.5 is 1.9 after the start: step 1, 0.5 into it, and its turn lies between 0.9 and
// 1.4, so it has yet to begin. A finished turn of 1 equals the next step at turn 0, so the sum of
// both runs on without a jump.
KineticStep kineticStep(const QJsonObject &element, const FormulaVars &vars, double t)
{
    const double step = std::max(0.2, sceneNumber(element, k("step"), 1.4, vars));
    const double turn = sceneNumber(element, k("turn"), 0.5, vars);
    const double x = t - sceneNumber(element, k("start"), 0.6, vars);
    if (!(x >= 0))
        return {};
    const int kk = floorInt(x / step);
    const double s = step < turn ? step : std::max(turn, 0.05);
    const double r = sceneRamp(x - kk * step, step - s, step);
    return {kk, smooth(r)};
}

QColor blendColour(const QColor &a, const QColor &b, double f)
{
    f = std::clamp(f, 0.0, 1.0);
    const auto mixed = [f](float x, float y) { return float(x + (y - x) * f); };
    return QColor::fromRgbF(mixed(a.redF(), b.redF()), mixed(a.greenF(), b.greenF()), mixed(a.blueF(), b.blueF()),
                            mixed(a.alphaF(), b.alphaF()));
}

// Turns about x, then y, then z, in degrees. The order matters: another order gives another pose
// for the same stored angles.
KineticPoint rotate3d(const KineticPoint &p, double ax, double ay, double az)
{
    KineticPoint q = p;
    if (ax != 0) {
        const double c = std::cos(radians(ax)), s = std::sin(radians(ax));
        const double y = c * q.y - s * q.z;
        const double z = s * q.y + c * q.z;
        q.y = y;
        q.z = z;
    }
    if (ay != 0) {
        const double c = std::cos(radians(ay)), s = std::sin(radians(ay));
        const double x = s * q.z + c * q.x;
        const double z = c * q.z - s * q.x;
        q.x = x;
        q.z = z;
    }
    if (az != 0) {
        const double c = std::cos(radians(az)), s = std::sin(radians(az));
        const double x = c * q.x - s * q.y;
        const double y = c * q.y + s * q.x;
        q.x = x;
        q.y = y;
    }
    return q;
}

namespace {

KineticPoint placed(const KineticPoint &p, const ElementPose &pose)
{
    const KineticPoint r = rotate3d(p, pose.rx, pose.ry, pose.rz);
    return {r.x + pose.position.x, r.y + pose.position.y, r.z + pose.position.z};
}

// The corners go clockwise from the top left. emitGlyphFaces, emitQuadFace and paintFaces rely on
// this order, to pair text with space and to tell front from back.
QPointF cornerOf(const QRectF &rect, int i)
{
    switch (i) {
    case 0:
        return rect.topLeft();
    case 1:
        return rect.topRight();
    case 2:
        return rect.bottomRight();
    default:
        return rect.bottomLeft();
    }
}

} // namespace

// Only the four corners of a letter go through the mapping, so each letter stays flat and the bend
// happens between letters. offset is in scene units, the pen and outline in font units.
void emitGlyphFaces(QList<KineticFace> &faces, const GlyphRun &run, double offset, const SurfaceMapping &mapping,
                    const KineticFace &face, double margin, const ElementPose &pose, double scale, double tracking)
{
    for (const GlyphEntry &glyph : run.glyphs) {
        if (faces.size() >= kMaxKineticFaces)
            return;
        if (glyph.outline.isEmpty() && margin < 0)
            continue;
        KineticFace f = face;
        f.path = glyph.outline;
        // The band's rectangles include the tracking and overlap their neighbours by 1.6 units, so
        // no gap shows between letters.
        f.rect = margin < 0
            ? QRectF(0, -run.ascent, std::max(glyph.advance, 1.0), run.ascent + run.descent)
            : QRectF(-0.8, -run.capHeight - margin, tracking + glyph.advance + 1.6, run.capHeight + 2 * margin);
        for (int i = 0; i < 4; ++i) {
            const QPointF c = cornerOf(f.rect, i);
            const double u = (glyph.pen + c.x()) * scale + offset;
            const double v = (run.capHeight / 2 + c.y()) * scale;
            f.corners[i] = placed(mapping(u, v), pose);
        }
        faces.append(f);
    }
}

void emitQuadFace(QList<KineticFace> &faces, const QPainterPath &path, const QRectF &rect, const QuadMapping &mapping,
                  const KineticFace &face, const ElementPose &pose)
{
    if (faces.size() >= kMaxKineticFaces)
        return;
    KineticFace f = face;
    f.path = path;
    f.rect = rect;
    for (int i = 0; i < 4; ++i) {
        const QPointF c = cornerOf(rect, i);
        f.corners[i] = placed(mapping(c.x(), c.y()), pose);
    }
    faces.append(f);
}

namespace {

int subpathCount(const QPainterPath &path)
{
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        count += path.elementAt(i).isMoveTo() ? 1 : 0;
    return count;
}

} // namespace

// Changes the list it is given: depths are filled in and the faces reordered. setTransform
// replaces whatever transform the painter had, so corners are projected straight into picture
// pixels; save and restore give the painter its state back after each face.
void SceneDesign::paintFaces(QPainter &painter, QList<KineticFace> &faces, const SceneCamera &camera, double fog)
{
    for (KineticFace &f : faces) {
        double sum = 0;
        for (const KineticPoint &c : f.corners)
            sum += c.z + 1000 - camera.z;
        f.depth = sum / 4;
    }
    std::stable_sort(faces.begin(), faces.end(),
                     [](const KineticFace &a, const KineticFace &b) { return a.depth > b.depth; });
    const double w = camera.size.width();
    const double h = camera.size.height();
    const QRectF bounds(-2 * w, -2 * h, 5 * w, 5 * h);
    for (const KineticFace &f : std::as_const(faces)) {
        bool near = false;
        // The negated test also counts NaN as too near. Corners behind or close to the camera
        // would divide by zero or blow up in the projection below.
        for (const KineticPoint &c : f.corners)
            near = near || !(c.z + 1000 - camera.z >= 60);
        if (near || f.opacity <= 0.003)
            continue;
        QPolygonF projected;
        for (const KineticPoint &c : f.corners) {
            const double s = 1000 / (c.z + 1000 - camera.z);
            projected << QPointF((c.x - camera.x) * s * camera.zoom + w / 2,
                                 (c.y - camera.y) * s * camera.zoom + h / 2);
        }
        QPolygonF source;
        for (int i = 0; i < 4; ++i)
            source << cornerOf(f.rect, i);
        QTransform transform;
        if (!QTransform::quadToQuad(source, projected, transform))
            continue;
        // Holds the cross product at each corner: equal signs mean a convex quad, mixed signs a
        // dented or crossed one, which is skipped.
        double turns[4];
        for (int i = 0; i < 4; ++i) {
            const QPointF a = projected.at((i + 1) % 4) - projected.at(i);
            const QPointF b = projected.at((i + 2) % 4) - projected.at((i + 1) % 4);
            turns[i] = a.x() * b.y() - a.y() * b.x();
        }
        bool skip = false;
        for (int i = 1; i < 4; ++i)
            skip = skip || (turns[i] > 0) != (turns[0] > 0);
        for (const QPointF &p : std::as_const(projected))
            skip = skip || !bounds.contains(p);
        if (skip || std::abs(turns[0]) < 0.5)
            continue;
        // Twice the signed area. Slivers are skipped: a strip of 100 by 2 has 0.03 * 10004 = 300
        // against an area of 200, while 100 by 10 passes with 303 against 1000.
        double shoelace = 0;
        for (int i = 0; i < 4; ++i) {
            const QPointF &a = projected.at(i);
            const QPointF &b = projected.at((i + 1) % 4);
            shoelace += a.x() * b.y() - b.x() * a.y();
        }
        const QPointF d1 = projected.at(2) - projected.at(0);
        const QPointF d2 = projected.at(3) - projected.at(1);
        const double longest = std::max(QPointF::dotProduct(d1, d1), QPointF::dotProduct(d2, d2));
        if (longest * 0.03 > std::abs(shoelace) * 0.5)
            continue;
        double G = f.opacity;
        // Negative means the face is seen from behind: back 0 hides it, 1 dims it by backFactor
        // and 2 leaves it as it is.
        if (turns[0] < 0) {
            if (f.back == 0)
                continue;
            if (f.back == 1)
                G *= f.backFactor;
        }
        // Fog begins at 0.45 of its distance and is complete at 1: with fog 1000, depth 725 halves
        // the opacity.
        if (fog > 0) {
            const double kk = std::clamp((f.depth - 0.45 * fog) / (0.55 * fog), 0.0, 1.0);
            G *= 1 - kk * kk * (3 - 2 * kk);
        }
        if (G <= 0.003)
            continue;
        painter.save();
        painter.setTransform(transform);
        painter.setOpacity(std::clamp(G, 0.0, 1.0));
        if (f.fill.isValid() && f.fill.alpha() > 0)
            painter.fillRect(f.rect, f.fill);
        if (f.edge.isValid() && f.edge.alpha() > 0) {
            QPen pen(f.edge, 1.3);
            pen.setCosmetic(true);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(f.rect);
        }
        if (!f.path.isEmpty()) {
            if (f.outline > 0) {
                painter.setPen(QPen(QBrush(f.colour), f.outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.setBrush(Qt::NoBrush);
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(f.colour);
            }
            // Words go letter by letter; a lone glyph has nothing to gain.
            if (subpathCount(f.path) >= 4)
                drawPathInPieces(painter, f.path);
            else
                painter.drawPath(f.path);
        }
        painter.restore();
    }
}

// An unknown kind gives no faces and a fog of 0. The order of filling in matters: scale comes
// before tracking and outline, which are divided by it, and text, font and tracking come before
// the run is shaped.
QList<KineticFace> kineticFaces(const QString &kind, const QJsonObject &element, const SceneDesign &scene,
                                const FormulaVars &vars, double t, double visibility, const SceneCamera &camera,
                                double *fog)
{
    const KineticKind *builder = nullptr;
    for (const KineticKind &entry : kKineticKinds)
        if (kind == QLatin1String(entry.name))
            builder = &entry;
    if (fog)
        *fog = 0;
    if (!builder)
        return {};
    const bool ring = kind == QLatin1String("ring");
    Kinetic e;
    e.o = &element;
    e.vars = &vars;
    e.camera = &camera;
    e.kind = kind;
    e.t = t;
    const QString say = element.value(k("say")).toString(ring ? k("sub") : k("title"));
    QString text = scene.words.value(say);
    if (text.trimmed().isEmpty())
        text = scene.words.value(k("title"));
    if (text.trimmed().isEmpty())
        text = k("WORDS");
    if (element.value(k("upper")).toBool(true))
        text = text.toUpper();
    e.text = text.left(kMaxKineticCharacters);
    e.font = kineticFont(element.value(k("font")).toString(scene.font).left(kMaxFontCharacters));
    // The lower limit keeps scale above zero, as tracking, outline and several builders divide by
    // it.
    const double size = std::clamp(e.num("size", 120), 4.0, 2000.0);
    e.scale = size / 200;
    e.tracking = e.num("track", 4) / e.scale;
    e.pose.position = KineticPoint{e.num("x", 0), e.num("y", 0), e.num("z", 0)};
    e.pose.rx = e.num("rx", ring ? -16 : 0);
    e.pose.ry = e.num("ry", 0);
    e.pose.rz = e.num("rz", 0);
    const double outline = std::max(e.num("outline", 0), 0.0);
    const double opacity = std::clamp(e.num("opacity", 1), 0.0, 1.0);
    const double back = std::clamp(e.num("back", 0.3), 0.0, 1.0);
    e.space = e.num("space", size * 0.55);
    e.leading = e.num("leading", 0);
    e.spin = e.num("spin", 30);
    e.fog = e.num("fog", 0);
    e.alternate = element.value(k("alternate")).toBool(true);
    e.ink = scene.colour(element.value(k("ink")).toString(k("text")));
    if (!e.ink.isValid())
        e.ink = scene.colour(k("text"));
    e.faceColour = scene.colour(element.value(k("face")).toString(k("bg")));
    if (!e.faceColour.isValid())
        e.faceColour = scene.colour(k("bg"));
    e.face.colour = e.ink;
    e.face.outline = outline / e.scale;
    e.face.opacity = visibility * opacity;
    e.face.back = 1;
    e.face.backFactor = back;
    e.whole = shapeGlyphRun(e.text, e.font, e.tracking);
    e.W = e.whole.width;
    e.cap = e.whole.capHeight;
    builder->build(e);
    // Read after the build, since the tunnel and the corridor choose a fog of their own when none
    // is stored.
    if (fog)
        *fog = e.fog;
    return e.faces;
}

void SceneDesign::paintKinetic(QImage &canvas, const QString &kind, const QJsonObject &element,
                               const SceneDesign &scene, const FormulaVars &vars, double t, double visibility,
                               const SceneCamera &camera)
{
    double fog = 0;
    QList<KineticFace> faces = kineticFaces(kind, element, scene, vars, t, visibility, camera, &fog);
    // No painter is opened on the canvas when there is nothing to draw.
    if (faces.isEmpty())
        return;
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFaces(painter, faces, camera, fog);
}

} // namespace editor
