/*
 * Grades pictures through a chain of colour nodes stored as JSON. The JSON is read into ColorNode
 * values, each is prepared once, and the chain is sampled on a lattice of colours that
 * applyNodeCube interpolates for every pixel. applyNodeGrade ties these steps together and keeps
 * recent cubes per thread, keyed by the JSON text, so a repeated grade skips reading and baking.
 * gradePreview instead evaluates the chain for each pixel, without a cube. Both routes end in the
 * same evalPrepared functions, so a change to the colour maths belongs there.
 */
#include "editor/effects/gradenodes.h"
#include "editor/effects/colourops.h"

#include "editor/effects/afx.h"
#include "editor/effects/gradecube.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <list>

namespace editor {

namespace {

constexpr int kCube = NodeCube::kSize;
constexpr double kPi = 3.14159265358979;

// A missing key or a value of another type, such as the string "1", gives the fallback and not
// zero.
double number(const QJsonObject &o, const char *key, double fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

bool flag(const QJsonObject &o, const char *key, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

// The calling thread's cubes by chain text, most recently used first.
struct CubeCache
{
    using Entry = std::pair<QByteArray, std::shared_ptr<const NodeCube>>;
    std::list<Entry> order;
    // Holds iterators into order. List iterators survive a splice, so moving an entry to the front
    // needs no change here, but an erased entry must leave both containers.
    QHash<QByteArray, std::list<Entry>::iterator> index;
    // Goes up on each miss that bakes and does not fall when a cube is dropped.
    int bakes = 0;
};

CubeCache &cubeCache()
{
    // One cache per thread, so lookups and evictions need no lock; the price is that two threads
    // using the same grade each bake it.
    thread_local CubeCache cache;
    return cache;
}

} // namespace

// Turns the "nodes" array into a chain, filling absent settings with fallbacks. An entry that is
// not an object still becomes a node with those fallbacks, so positions in the chain match
// positions in the array.
QList<ColorNode> readNodeChain(const QJsonObject &nodes)
{
    QList<ColorNode> chain;
    for (const QJsonValue &value : nodes.value(QStringLiteral("nodes")).toArray()) {
        const QJsonObject o = value.toObject();
        ColorNode n;
        const QJsonValue name = o.value(QStringLiteral("name"));
        n.name = name.isString() ? name.toString() : QString();
        n.exposure = number(o, "exposure", 0);
        n.contrast = number(o, "contrast", 0);
        n.saturation = number(o, "saturation", 0);
        n.temperature = number(o, "temperature", 0);
        n.tint = number(o, "tint", 0);
        n.hue = number(o, "hue", 0);
        n.lift = number(o, "lift", 0);
        n.gamma = number(o, "gamma", 0);
        // Gain multiplies, so its neutral value is 1, and mix is a percentage with 100 as full
        // effect; the other grading settings are neutral at 0.
        n.gain = number(o, "gain", 1);
        n.mix = number(o, "mix", 100);
        n.on = flag(o, "on", true);
        n.parallel = flag(o, "parallel", false);
        n.key = flag(o, "key", false);
        n.keyHue = number(o, "keyHue", 120);
        n.keyRange = number(o, "keyRange", 40);
        n.keySoftness = number(o, "keySoftness", 50);
        chain.append(n);
    }
    // The first node has no predecessor to run beside, so it must start a group of its own.
    if (!chain.isEmpty())
        chain.first().parallel = false;
    return chain;
}

// The counterpart of readNodeChain: flags are written only when they differ from what the reader
// falls back to, and an empty chain becomes an empty object, which applyNodeGrade takes as no
// grade.
QJsonObject writeNodeChain(const QList<ColorNode> &chain)
{
    if (chain.isEmpty())
        return {};
    QJsonArray list;
    for (const ColorNode &n : chain) {
        QJsonObject o{{QStringLiteral("name"), n.name},
                      {QStringLiteral("exposure"), n.exposure},
                      {QStringLiteral("contrast"), n.contrast},
                      {QStringLiteral("saturation"), n.saturation},
                      {QStringLiteral("temperature"), n.temperature},
                      {QStringLiteral("tint"), n.tint},
                      {QStringLiteral("hue"), n.hue},
                      {QStringLiteral("lift"), n.lift},
                      {QStringLiteral("gamma"), n.gamma},
                      {QStringLiteral("gain"), n.gain},
                      {QStringLiteral("mix"), n.mix}};
        if (!n.on)
            o.insert(QStringLiteral("on"), false);
        if (n.parallel)
            o.insert(QStringLiteral("parallel"), true);
        // The key's numbers travel only with an active key; with it off they read back as 120, 40
        // and 50.
        if (n.key) {
            o.insert(QStringLiteral("key"), true);
            o.insert(QStringLiteral("keyHue"), n.keyHue);
            o.insert(QStringLiteral("keyRange"), n.keyRange);
            o.insert(QStringLiteral("keySoftness"), n.keySoftness);
        }
        list.append(o);
    }
    return {{QStringLiteral("nodes"), list}};
}

namespace {

// A node's settings, clamped, and what every colour through it shares (the
// powers, the hue turn), worked out once for a whole cube instead of once a
// colour; each colour then takes the same steps in the same order.
struct PreparedNode
{
    bool on, parallel, key, turns;
    double e, warm, cool, tintRed, tintGreen, lift, gain, power, contrast, cs, sn, saturation, mix;
    double keyHue, keyRange, inner, keySpan;
};

PreparedNode prepare(const ColorNode &node)
{
    PreparedNode p;
    p.on = node.on;
    p.parallel = node.parallel;
    p.key = node.key;
    // An exact zero skips the hue step altogether, because the rounded matrix coefficients would
    // not give back quite the same colour even for a turn of 0.
    p.turns = node.hue != 0;
    const double exposure = std::clamp(node.exposure, -4.0, 4.0);
    const double temperature = std::clamp(node.temperature, -100.0, 100.0);
    const double tint = std::clamp(node.tint, -100.0, 100.0);
    const double gamma = std::clamp(node.gamma, -0.5, 0.5);
    p.lift = std::clamp(node.lift, -0.5, 0.5);
    p.gain = std::clamp(node.gain, 0.0, 2.0);
    // Exposure counts in stops: +1 doubles the colour, -4 leaves a sixteenth.
    p.e = std::pow(2.0, exposure);
    // At temperature 100, t is 0.35, so red is multiplied by 1.35 and blue by 0.65. At tint 100,
    // red and blue get 1.15 and green 0.7.
    const double t = 0.35 * temperature / 100, n = tint / 100;
    p.warm = 1 + t;
    p.cool = 1 - t;
    p.tintRed = 1 + 0.15 * n;
    p.tintGreen = 1 - 0.3 * n;
    // Positive gamma brightens: 0.5 gives the power 0.5, which takes 0.25 to 0.5. Gamma 0 gives
    // exactly 1, the value evalPrepared tests for to skip pow.
    p.power = std::pow(2.0, -2 * gamma);
    // Runs from 0, where every channel lands on the 0.5 pivot, to 2, which doubles the distance
    // from it.
    p.contrast = 1 + std::clamp(node.contrast, -100.0, 100.0) / 100;
    const double th = node.hue * kPi / 180;
    p.cs = p.turns ? std::cos(th) : 1;
    p.sn = p.turns ? std::sin(th) : 0;
    p.saturation = 1 + std::clamp(node.saturation, -100.0, 100.0) / 100;
    p.mix = std::clamp(node.mix, 0.0, 100.0) / 100;
    p.keyHue = node.keyHue;
    p.keyRange = std::max(node.keyRange, 1.0);
    // The inner range has full weight, and softness sets how much of the range is left for the
    // falloff: range 40 with softness 50 gives 20 degrees full and 20 fading.
    p.inner = (1 - std::clamp(node.keySoftness, 0.0, 100.0) / 100) * p.keyRange;
    // With softness 0 the span would be zero; the floor keeps it usable as a divisor.
    p.keySpan = std::max(p.keyRange - p.inner, 1e-6);
    return p;
}

// Grades one colour in a fixed order: exposure with temperature and tint, lift and gain, gamma,
// contrast, hue, saturation. The steps do not commute, so reordering them changes saved grades.
// Values may leave 0..1 between steps and are clamped only after saturation.
NodeColor evalPrepared(const PreparedNode &p, const NodeColor &in)
{
    NodeColor c = {in[0] * p.e * p.warm * p.tintRed, in[1] * p.e * p.tintGreen, in[2] * p.e * p.cool * p.tintRed};
    for (double &x : c) {
        // Lift sets where black lands and gain where white lands: x = 0 gives lift, x = 1 gives
        // gain.
        const double y = p.lift * (1 - x) + p.gain * x;
        // A negative base with a fractional power would make pow return NaN, so negatives stop at
        // 0.
        const double base = y > 0 ? y : 0.0; // a NaN counts as 0
        // pow(y, 1) is y itself: the result is exact, and pow rounds within a
        // fraction of a unit of it.
        const double z = p.power == 1.0 ? base : std::pow(base, p.power);
        x = (z - 0.5) * p.contrast + 0.5;
    }
    if (p.turns) {
        const double Y = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
        const double I = 0.596 * c[0] - 0.274 * c[1] - 0.322 * c[2];
        const double Q = 0.211 * c[0] - 0.523 * c[1] + 0.312 * c[2];
        const double I2 = I * p.cs - Q * p.sn, Q2 = Q * p.cs + I * p.sn;
        c = {Y + 0.956 * I2 + 0.621 * Q2, Y - 0.272 * I2 - 0.647 * Q2, Y - 1.106 * I2 + 1.703 * Q2};
    }
    // Taken before the loop, since the loop overwrites the channels it is computed from. A
    // saturation factor of 0 puts all three channels on this value.
    const double L = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    for (double &x : c)
        x = std::clamp((x - L) * p.saturation + L, 0.0, 1.0);

    double w = 1;
    if (p.key) {
        // The key looks at the incoming colour, not the graded one, so a node's own hue or
        // saturation change does not move its selection.
        const double r = in[0], g = in[1], b = in[2];
        const double M = std::max({r, g, b}), m = std::min({r, g, b}), d = M - m;
        const double s = M > 1e-9 ? d / M : 0;
        double H = 0;
        if (d > 1e-9) {
            // (g - b) / d lies within -1..1, where fmod by 6 is the value itself.
            if (M == r)
                H = 60 * ((g - b) / d);
            else if (M == g)
                H = 60 * ((b - r) / d + 2);
            else
                H = 60 * ((r - g) / d + 4);
        }
        if (H < 0)
            H += 360;
        // Near grey the hue swings on tiny channel differences, so colours below 0.08 saturation
        // are left out of the key.
        if (s < 0.08) {
            w = 0;
        } else {
            double D = std::fabs(H - p.keyHue);
            // Hue is a circle, so the shorter way round counts: 350 against a key of 10 differs by
            // 340, which becomes 20.
            D = std::min(D, 360 - D);
            // With a range of 40 and an inner range of 20, a distance of 30 gives (40 - 30) / 20 =
            // 0.5.
            w = p.inner >= D ? 1 : D >= p.keyRange ? 0 : (p.keyRange - D) / p.keySpan;
        }
    }
    // Mix and key weight combine into one blend from input to result; at 0 the input comes back
    // unchanged.
    const double k = p.mix * w;
    return {in[0] + (c[0] - in[0]) * k, in[1] + (c[1] - in[1]) * k, in[2] + (c[2] - in[2]) * k};
}

// Prepares the first count nodes. A negative count means the whole chain, a count beyond the end
// is cut to it, and 0 gives an empty list that leaves colours alone.
std::vector<PreparedNode> prepare(const QList<ColorNode> &chain, int count)
{
    const int n = count < 0 ? int(chain.size()) : std::min(int(chain.size()), count);
    std::vector<PreparedNode> nodes;
    nodes.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        nodes.push_back(prepare(chain.at(i)));
    return nodes;
}

// Runs the chain group by group, a group being one node and the parallel nodes straight after it.
// Members all receive the same input and their results are averaged; for A, B parallel, C, the
// average of A and B feeds C.
void evalPrepared(const std::vector<PreparedNode> &nodes, NodeColor &color)
{
    const size_t n = nodes.size();
    size_t i = 0;
    while (i < n) {
        size_t end = i + 1;
        while (end < n && nodes[end].parallel)
            ++end;
        NodeColor sum = {0, 0, 0};
        int on = 0;
        for (size_t j = i; j < end; ++j) {
            // Nodes that are off are not counted in the average, so they do not pull it towards
            // the input; a group with all nodes off passes the colour through.
            if (!nodes[j].on)
                continue;
            const NodeColor out = evalPrepared(nodes[j], color);
            for (int c = 0; c < 3; ++c)
                sum[size_t(c)] += out[size_t(c)];
            ++on;
        }
        if (on == 1)
            color = sum;
        else if (on > 1)
            for (int c = 0; c < 3; ++c)
                color[size_t(c)] = sum[size_t(c)] / on;
        i = end;
    }
}

} // namespace

NodeColor evalColorNode(const ColorNode &node, const NodeColor &in)
{
    return evalPrepared(prepare(node), in);
}

// Prepares the chain anew on each call; for many colours, prepare once and use evalPrepared, as
// bakeNodeCube does.
void evalNodeChain(const QList<ColorNode> &chain, NodeColor &color, int count)
{
    evalPrepared(prepare(chain, count), color);
}

std::shared_ptr<const NodeCube> bakeNodeCube(const QList<ColorNode> &chain, int count)
{
    auto cube = std::make_shared<NodeCube>();
    // Three floats per point, red running fastest, then green, then blue.
    cube->data.resize(size_t(kCube) * kCube * kCube * 3);
    const std::vector<PreparedNode> nodes = prepare(chain, count);
    // Lattice rows are independent, so they are baked in bands (rows rather
    // than planes, several bands a thread, so that a thread starting late
    // takes fewer); the values are those of a plain loop.
    float *out = cube->data.data();
    afx::inFineBands(kCube * kCube, [&](int row0, int row1) {
        for (int row = row0; row < row1; ++row) {
            // A row is one run of red, numbered blue * kCube + green, so no two rows write the
            // same floats and the bands need no lock.
            const int ib = row / kCube, ig = row % kCube;
            for (int ir = 0; ir < kCube; ++ir) {
                // The step is 1/32, exact in binary, so the last of 33 points falls on exactly 1.
                NodeColor c = {ir * 0.03125, ig * 0.03125, ib * 0.03125};
                evalPrepared(nodes, c);
                float *e = out + 3 * (size_t(ir) + size_t(kCube) * size_t(row));
                e[0] = float(c[0]);
                e[1] = float(c[1]);
                e[2] = float(c[2]);
            }
        }
    });
    // Built last, from the finished lattice; applyNodeCube reads this four-float layout rather
    // than data.
    cube->padded = gradecube::padded(cube->data);
    return cube;
}

namespace {

struct NodeAxes
{
    // Each offset already includes its axis stride, so a pixel's cell is found by adding three
    // table entries.
    int offR[256], offG[256], offB[256]; // cell start in floats
    float fraction[256];
};

// One row through the cube; translucent premultiplied pixels are unpremultiplied around it.
void nodeRow(uint32_t *__restrict row, int w, const float *__restrict d, const NodeAxes &__restrict t,
             bool premultiplied)
{
    constexpr int sg = kCube * 4, sb = kCube * kCube * 4;
    for (int x = 0; x < w; ++x) {
        QRgb p = row[x];
        const uint32_t a = p >> 24;
        const bool translucent = premultiplied && a < 255;
        if (translucent) {
            // A fully transparent premultiplied pixel carries no colour to recover, so it stays as
            // it is.
            if (a == 0)
                continue;
            p = qUnpremultiply(p);
        }
        const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        const float *e = d + t.offB[b] + t.offG[g] + t.offR[r];
        QRgb result =
            (a << 24) | gradecube::packed(gradecube::trilinear(e, sg, sb, t.fraction[r], t.fraction[g], t.fraction[b]));
        if (translucent)
            result = qPremultiply(result);
        row[x] = result;
    }
}

// nodeRow two opaque pixels at a time where the processor has AVX2.
__attribute__((target("avx2"))) void nodeRowPairs(uint32_t *__restrict row, int w, const float *__restrict d,
                                                  const NodeAxes &__restrict t, bool premultiplied)
{
    constexpr int sg = kCube * 4, sb = kCube * kCube * 4;
    int x = 0;
    for (; x + 2 <= w; x += 2) {
        const uint32_t p = row[x], q = row[x + 1];
        // If either pixel is translucent, both go through nodeRow, which handles the
        // unpremultiplying; pictures that are not premultiplied skip this test and are graded at
        // any alpha.
        if (premultiplied && ((p >> 24) < 255 || (q >> 24) < 255)) {
            nodeRow(row + x, 2, d, t, premultiplied);
            continue;
        }
        const uint32_t pr = (p >> 16) & 255, pg = (p >> 8) & 255, pb = p & 255;
        const uint32_t qr = (q >> 16) & 255, qg = (q >> 8) & 255, qb = q & 255;
        const float *e = d + t.offB[pb] + t.offG[pg] + t.offR[pr];
        const float *f = d + t.offB[qb] + t.offG[qg] + t.offR[qr];
        const __m256 c = gradecube::trilinear2(e, f, sg, sb, gradecube::splat2(t.fraction[pr], t.fraction[qr]),
                                               gradecube::splat2(t.fraction[pg], t.fraction[qg]),
                                               gradecube::splat2(t.fraction[pb], t.fraction[qb]));
        uint32_t a, b;
        gradecube::packed2(c, a, b);
        // Alpha comes from the source pixel, so the packed colour must leave the top byte clear.
        row[x] = (p & 0xFF000000u) | a;
        row[x + 1] = (q & 0xFF000000u) | b;
    }
    // Finishes the last pixel of an odd width; for an even width the count is 0.
    nodeRow(row + x, w - x, d, t, premultiplied);
}

} // namespace

void applyNodeCube(QImage &picture, const NodeCube &cube)
{
    constexpr size_t kEntries = size_t(kCube) * kCube * kCube;
    // A cube with too few values leaves the picture untouched instead of being read past its end.
    if (picture.isNull() || cube.data.size() < kEntries * 3)
        return;
    const QImage::Format f = picture.format();
    // Other formats are converted to RGB32, which drops their alpha and changes the caller's
    // picture format.
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
    // Declared out here because the bands read through a pointer into it, so it must outlive them.
    std::vector<float> ownPadding;
    if (cube.padded.size() < kEntries * 4)
        ownPadding = gradecube::padded(cube.data);
    const float *d = ownPadding.empty() ? cube.padded.data() : ownPadding.data();
    // Cell start and fraction of each 8-bit value, alike on the three axes.
    NodeAxes axes;
    for (int v = 0; v < 256; ++v) {
        const float c = float(v) / 255.f * 32.f;
        // The cell stops one short of the last point so that an upper neighbour exists: 255 gives
        // c = 32, cell 31 and fraction 1, while 128 gives about 16.06, cell 16 and fraction 0.06.
        const int cell = std::min(int(c), kCube - 2);
        axes.fraction[v] = c - float(cell);
        axes.offR[v] = cell * 4;
        axes.offG[v] = cell * kCube * 4;
        axes.offB[v] = cell * kCube * kCube * 4;
    }
    const int w = picture.width();
    // bits() detaches a shared QImage, so it is called once here, before the bands write through
    // the pointer.
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    // The form this thread's passes may take, picked before the bands.
    const bool pairs = vfx::fast::detail::wideRows();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            if (pairs)
                nodeRowPairs(row, w, d, axes, premultiplied);
            else
                nodeRow(row, w, d, axes, premultiplied);
        }
    });
}

void applyNodeGrade(QImage &picture, const QJsonObject &nodes)
{
    if (picture.isNull() || nodes.isEmpty())
        return;
    // The whole object is the key, so any edit, even to a node's name, leads to a new bake.
    const QByteArray key = QJsonDocument(nodes).toJson(QJsonDocument::Compact);
    CubeCache &cache = cubeCache();
    if (const auto it = cache.index.constFind(key); it != cache.index.cend()) {
        // Moves the entry to the front without copying, which keeps the back of the list the least
        // recently used.
        cache.order.splice(cache.order.begin(), cache.order, it.value());
        const std::shared_ptr<const NodeCube> cube = cache.order.front().second;
        applyNodeCube(picture, *cube);
        return;
    }
    const QList<ColorNode> chain = readNodeChain(nodes);
    // Also true for an empty chain. Returning here keeps the pixels exact and spends no cache slot
    // on a grade that does nothing.
    if (std::none_of(chain.cbegin(), chain.cend(), [](const ColorNode &n) { return n.on; }))
        return;
    const std::shared_ptr<const NodeCube> cube = bakeNodeCube(chain, -1);
    ++cache.bakes;
    if (int(cache.order.size()) >= kNodeCubesPerThread) {
        // The index entry goes first, because its key is read from the list entry that pop_back
        // destroys.
        cache.index.remove(cache.order.back().first);
        cache.order.pop_back();
    }
    cache.order.emplace_front(key, cube);
    cache.index.insert(key, cache.order.begin());
    applyNodeCube(picture, *cube);
}

// Grades a copy through the first count nodes, with no interpolation and no cache. The result is
// RGB32, so alpha is lost, and a null picture comes back null.
QImage gradePreview(const QImage &picture, const QList<ColorNode> &chain, int count)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            NodeColor c = {qRed(row[x]) / 255.0, qGreen(row[x]) / 255.0, qBlue(row[x]) / 255.0};
            evalNodeChain(chain, c, count);
            // Adding 0.5 before the cut to int rounds to the nearest byte: 0.5 gives 128.
            const auto byte = [](double v) { return int(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
            row[x] = qRgb(byte(c[0]), byte(c[1]), byte(c[2]));
        }
    }
    return out;
}

// Counts only bakes made by applyNodeGrade on the calling thread; direct bakeNodeCube calls are
// not included.
int nodeCubeBakes()
{
    return cubeCache().bakes;
}

// Also per thread, and held to kNodeCubesPerThread by the eviction in applyNodeGrade.
int nodeCubesKept()
{
    return int(cubeCache().order.size());
}

} // namespace editor
