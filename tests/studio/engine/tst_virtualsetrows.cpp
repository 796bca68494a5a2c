/*
 * Compares the row kernels in setrows with plain loops that work one byte or pixel at a time, and
 * accepts no difference at all. Inputs come from a seeded noise generator, and each test runs a
 * reference and the kernel on the same rows before comparing the outputs. Lengths, weights and
 * starting positions are varied so that both whole vector blocks and leftover pixels are covered.
 */
#include "studio/engine/virtualsetrows.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The rows as they were written before the vector paths, byte by byte: the
// reference every path must match.
namespace former {

// The weight f is counted in 256ths: with a 100, b 200 and f 96 the sum is 16000 + 19200 = 35200,
// which gives 137. Since both weights add up to 256, the sum is at most 65280 and fits 16 bits.
void mixRows(const QRgb *a, const QRgb *b, uint f, QRgb *out, int n)
{
    const auto *pa = reinterpret_cast<const uchar *>(a);
    const auto *pb = reinterpret_cast<const uchar *>(b);
    auto *po = reinterpret_cast<uchar *>(out);
    const quint16 g = quint16(256 - f);
    const quint16 w = quint16(f);
    for (int i = 0; i < 4 * n; ++i)
        po[i] = uchar(quint16(quint16(pa[i]) * g + quint16(pb[i]) * w) >> 8);
}

void screenMix(const QRgb *a, const QRgb *b, uint f, const QRgb *u, QRgb *out, int n)
{
    const auto *pa = reinterpret_cast<const uchar *>(a);
    const auto *pb = reinterpret_cast<const uchar *>(b);
    const auto *pu = reinterpret_cast<const uchar *>(u);
    auto *po = reinterpret_cast<uchar *>(out);
    const quint16 g = quint16(256 - f);
    const quint16 w = quint16(f);
    for (int i = 0; i < 4 * n; ++i) {
        const quint16 s = quint16(quint16(pa[i]) * g + quint16(pb[i]) * w) >> 8;
        // Screen blend, s + u - s * u / 255, with the division done by shifts. For s 100 and u
        // 200, m is 20128 and the last term 78, so the result is 222.
        const quint16 m = quint16(s * quint16(pu[i]) + 128);
        po[i] = uchar(s + pu[i] - (quint16(m + (m >> 8)) >> 8));
    }
}

void mixRowsWhite(const QRgb *a, const QRgb *b, uint f, uchar w, QRgb *out, int n)
{
    const auto *pa = reinterpret_cast<const uchar *>(a);
    const auto *pb = reinterpret_cast<const uchar *>(b);
    auto *po = reinterpret_cast<uchar *>(out);
    const quint16 g = quint16(256 - f);
    const quint16 v = quint16(f);
    const quint16 keep = quint16(255 - w);
    for (int i = 0; i < 4 * n; ++i) {
        const quint16 s = quint16(quint16(pa[i]) * g + quint16(pb[i]) * v) >> 8;
        const quint16 m = quint16(s * keep);
        // The 128 is added after the shifted term here, not before it as in screenMix, and the two
        // orders are not interchangeable: s 253 with keep 191 gives 189 this way and 190 the other
        // way.
        po[i] = uchar(w + (quint16(m + (m >> 8) + 128) >> 8));
    }
}

// Works in place on all four bytes, alpha included. An a of 0 leaves every byte as it was, and 255
// turns them all to 255.
void whiteOver(uchar a, QRgb *d, int n)
{
    auto *pd = reinterpret_cast<uchar *>(d);
    const quint16 keep = quint16(255 - a);
    for (int i = 0; i < 4 * n; ++i) {
        const quint16 m = quint16(pd[i] * keep);
        pd[i] = uchar(a + (quint16(m + (m >> 8) + 128) >> 8));
    }
}

void overRows(const QRgb *s, QRgb *d, int n)
{
    // A fully zero source pixel leaves the destination alone. The blend is the library's own
    // single-pixel over(), so what is tested is the row handling and not the formula.
    for (int i = 0; i < n; ++i)
        d[i] = s[i] ? setrows::over(s[i], d[i]) : d[i];
}

// Each four pixels from their three neighbours, gathered one by one as the
// stretch does where the scale is not four.
void fourfold(const QRgb *in, const int *from, QRgb *out, int n)
{
    // Four output pixels have their centres at -0.375, -0.125, 0.125 and 0.375 of an input pixel.
    // The fractions 0.625, 0.875, 0.125 and 0.375 times 256 are these weights.
    const uint weights[4] = {160, 224, 32, 96};
    for (int i = 0; i < n; ++i) {
        // The table is read at the start of each block of four. The first two pixels use
        // neighbours 0 and 1, the last two 1 and 2, so the input must reach two pixels past the
        // block's entry.
        const int u = from[i & ~3] + (i & 3) / 2;
        out[i] = setrows::lerp(in[u], in[u + 1], weights[i & 3]);
    }
}

} // namespace former

struct Noise
{
    // Unsigned arithmetic wraps, and the same seed always gives the same rows.
    quint32 state;
    quint32 next() { return state = state * 1664525u + 1013904223u; }
    std::vector<QRgb> row(int n)
    {
        std::vector<QRgb> r(size_t(n) + 1); // one more: rows start off the vector's alignment too
        for (QRgb &p : r)
            p = next();
        return r;
    }
    // Premultiplied: transparent, opaque and translucent pixels mixed.
    std::vector<QRgb> premultiplied(int n)
    {
        std::vector<QRgb> r(size_t(n) + 1);
        for (QRgb &p : r) {
            const quint32 v = next();
            // The top two bits choose the kind: 0 is transparent, 1 opaque, 2 and 3 translucent.
            // Those bits are also the top of the alpha, so translucent pixels have an alpha of at
            // least 128.
            const int kind = int(v >> 30);
            p = kind == 0 ? 0u : qPremultiply(kind == 1 ? (v | 0xff000000u) : v);
        }
        return r;
    }
};

} // namespace

class TestVirtualSetRows : public QObject
{
    Q_OBJECT
private slots:
    void rowsAreTheFormerRows_data();
    void rowsAreTheFormerRows();
    void fourfoldIsTheFormerStretch_data();
    void fourfoldIsTheFormerStretch();
    void gatheredIsTheFormerStretch_data();
    void gatheredIsTheFormerStretch();
};

void TestVirtualSetRows::rowsAreTheFormerRows_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<uint>("f");
    QTest::addColumn<int>("white");
    // Lengths just below, at and above 8 and 16 exercise the change from blocks to single pixels;
    // 0 must write nothing.
    const int lengths[] = {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 33, 1923};
    const uint weights[] = {0, 1, 96, 128, 255};
    // Taken by the same index as the weights, so both lists need the same length.
    const int whites[] = {0, 1, 26, 140, 255};
    for (const int n : lengths)
        for (size_t k = 0; k < std::size(weights); ++k)
            QTest::addRow("%d pixels, f %u, white %d", n, weights[k], whites[k]) << n << weights[k] << whites[k];
}

// Every row kernel gives the former rows' bytes, at any length and start,
// over noise and in place.
void TestVirtualSetRows::rowsAreTheFormerRows()
{
    QFETCH(int, n);
    QFETCH(uint, f);
    QFETCH(int, white);
    // The seed is made from the row's own values, so each row can be repeated alone.
    Noise noise{quint32(n * 131 + int(f) * 7 + white)};
    for (int start = 0; start < 2; ++start) { // aligned as allocated, and one pixel on
        const std::vector<QRgb> a = noise.row(n);
        const std::vector<QRgb> b = noise.row(n);
        const std::vector<QRgb> u = noise.row(n);
        const std::vector<QRgb> top = noise.premultiplied(n);
        const auto check = [&](const char *what, const auto &expected, const auto &actual) {
            // A failure returns from the lambda alone, so the kernels after it are still run and
            // reported.
            QVERIFY2(std::equal(expected.begin() + start, expected.begin() + start + n, actual.begin() + start), what);
        };
        std::vector<QRgb> expected(size_t(n) + 1);
        std::vector<QRgb> actual(size_t(n) + 1);

        former::mixRows(a.data() + start, b.data() + start, f, expected.data() + start, n);
        setrows::mixRows(a.data() + start, b.data() + start, f, actual.data() + start, n);
        check("mix", expected, actual);

        former::screenMix(a.data() + start, b.data() + start, f, u.data() + start, expected.data() + start, n);
        setrows::screenMix(a.data() + start, b.data() + start, f, u.data() + start, actual.data() + start, n);
        check("screen", expected, actual);
        // The output row is also the screen input here. The expected row from the call above still
        // applies, so it must not be changed in between.
        actual = u;
        setrows::screenMix(a.data() + start, b.data() + start, f, actual.data() + start, actual.data() + start, n);
        check("screen in place", expected, actual);

        former::mixRowsWhite(a.data() + start, b.data() + start, f, uchar(white), expected.data() + start, n);
        setrows::mixRowsWhite(a.data() + start, b.data() + start, f, uchar(white), actual.data() + start, n);
        check("mix and white", expected, actual);

        // These kernels change their destination, so reference and kernel each begin with a fresh
        // copy of u.
        expected = u;
        actual = u;
        former::whiteOver(uchar(white), expected.data() + start, n);
        setrows::whiteOver(uchar(white), actual.data() + start, n);
        check("white over", expected, actual);

        expected = u;
        actual = u;
        former::overRows(top.data() + start, expected.data() + start, n);
        setrows::overRows(top.data() + start, actual.data() + start, n);
        check("over", expected, actual);
    }
}

void TestVirtualSetRows::fourfoldIsTheFormerStretch_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("climbing"); // each block one on from the last, as a stretch reads them
    for (const int n : {0, 4, 8, 12, 36, 480})
        for (const bool climbing : {true, false})
            QTest::addRow("%d pixels%s", n, climbing ? ", climbing" : ", anywhere") << n << climbing;
}

// A row stretched four times gives the former stretch's bytes, whichever
// neighbours each block reads.
void TestVirtualSetRows::fourfoldIsTheFormerStretch()
{
    QFETCH(int, n);
    QFETCH(bool, climbing);
    Noise noise{quint32(n * 17 + climbing)};
    const int width = n / 4 + 8;
    const std::vector<QRgb> in = noise.row(width);
    std::vector<int> from(size_t(n) + 4);
    // Block starts alone are filled. Climbing entries end at n / 4 and random ones at width - 4,
    // so reading two further stays inside the row.
    for (int i = 0; i < n; i += 4)
        from[size_t(i)] = climbing ? 1 + i / 4 : int(noise.next() % quint32(width - 3));
    std::vector<QRgb> expected(size_t(n) + 1);
    std::vector<QRgb> actual(size_t(n) + 1);
    // Output starts at the second element, off the allocation's alignment. The first stays 0 on
    // both sides, so the final comparison also notices a write before the start.
    former::fourfold(in.data(), from.data(), expected.data() + 1, n);
    setrows::fourfold(in.data(), from.data(), actual.data() + 1, n);
    QVERIFY(expected == actual);
}

void TestVirtualSetRows::gatheredIsTheFormerStretch_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("scale"); // output pixels per input pixel; 0: tables anywhere in the row
    for (const int n : {0, 5, 8, 13, 250, 1923})
        for (const double scale : {3.96, 4.0, 1.0, 1.2, 0.5, 0.0})
            QTest::addRow("%d pixels, scale %.2f", n, scale) << n << scale;
}

// A row stretched by its tables gives the former bytes at any scale, the
// row's last pixels and tables that jump about included.
void TestVirtualSetRows::gatheredIsTheFormerStretch()
{
    QFETCH(int, n);
    QFETCH(double, scale);
    Noise noise{quint32(n * 29 + int(scale * 100))};
    const int width = scale > 0 ? std::max(2, int(std::ceil(n / scale))) : 37;
    const std::vector<QRgb> in = noise.row(width);
    std::vector<int> from(static_cast<size_t>(n));
    std::vector<int> to(static_cast<size_t>(n));
    std::vector<uint> weight(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Maps the centre of an output pixel to the input: at scale 4, pixel 5 lies at 5.5 / 4 -
        // 0.5 = 0.875, which reads inputs 0 and 1 with weight 224. Clamping holds the ends inside
        // the row.
        const double u = scale > 0 ? std::clamp((i + 0.5) / scale - 0.5, 0.0, double(width - 1))
                                   : double(noise.next() % quint32(width));
        from[size_t(i)] = int(u);
        // At the last input pixel both neighbours are the same one, so nothing past the row is
        // read.
        to[size_t(i)] = std::min(int(u) + 1, width - 1);
        weight[size_t(i)] = scale > 0 ? uint((u - int(u)) * 256) : noise.next() % 256;
    }
    std::vector<QRgb> expected(size_t(n) + 1);
    std::vector<QRgb> actual(size_t(n) + 1);
    for (int i = 0; i < n; ++i)
        expected[size_t(i) + 1] =
            setrows::lerp(in[size_t(from[size_t(i)])], in[size_t(to[size_t(i)])], weight[size_t(i)]);
    setrows::gathered(in.data(), width, from.data(), to.data(), weight.data(), actual.data() + 1, n);
    QVERIFY(expected == actual);
}

QTEST_MAIN(TestVirtualSetRows)
#include "tst_virtualsetrows.moc"
