/*
 * Pins the pixel helpers behind the editor's effects, mostly by comparing whole pictures byte for
 * byte. A plain copy of an older blur supplies the expected pixels for the blur tests, while Qt's
 * own scaler and a two-step vignette then grain supply them elsewhere. Where a helper splits rows
 * over threads, the test forces a band count with a scoped override that lasts until the end of
 * its scope, and collects the row ranges under a mutex. Random pictures are seeded from the row's
 * own parameters, so a failing row fails again with the same pixels.
 */
#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"

#include "effectfixtures.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <optional>
#include <sched.h>
#include <thread>

using namespace editor;

namespace {

// The blur as it was (three passes, each a horizontal then a vertical running
// box gathered one column at a time), kept to pin the bytes of the current one.
void formerBoxLine(const uint32_t *src, uint32_t *dst, int n, int box)
{
    // Indexes past either end read the nearest end entry, so the border pixel repeats. With n = 5,
    // at(-2) is src[0] and at(7) is src[4].
    auto at = [&](int j) { return src[std::clamp(j, 0, n - 1)]; };
    int sa = 0, sr = 0, sg = 0, sb = 0;
    // Sums the window for entry 0. With box = 2 it reads indexes -2 to 2, so src[0] counts three
    // times.
    for (int j = -box; j <= box; ++j) {
        const uint32_t p = at(j);
        sa += p >> 24;
        sr += (p >> 16) & 255;
        sg += (p >> 8) & 255;
        sb += p & 255;
    }
    // The divisor counts repeated border entries too, so a flat line keeps its value: seven
    // entries of 90 sum to 630, and 630 / 7 is 90. Other means are cut down, not rounded, and the
    // current blur has to cut the same way.
    const int div = 2 * box + 1;
    for (int j = 0; j < n; ++j) {
        dst[j] =
            (uint32_t(sa / div) << 24) | (uint32_t(sr / div) << 16) | (uint32_t(sg / div) << 8) | uint32_t(sb / div);
        // Slides the window after the write: the entry at j + box + 1 comes in and the one at j -
        // box leaves, so the sums fit j + 1 when the loop turns. The leaving entry is read after
        // dst[j] was written, hence src and dst must not overlap.
        const uint32_t in = at(j + box + 1);
        const uint32_t out = at(j - box);
        sa += int(in >> 24) - int(out >> 24);
        sr += int((in >> 16) & 255) - int((out >> 16) & 255);
        sg += int((in >> 8) & 255) - int((out >> 8) & 255);
        sb += int(in & 255) - int(out & 255);
    }
}

// Runs rows and then columns within each of three passes. Since each step cuts its means to bytes,
// running all row passes first could give other bytes.
QImage formerBlurred(const QImage &source, int radius)
{
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int W = out.width(), H = out.height();
    // Half the radius, but at least 1: radius 0, 1 and 3 all give box 1 (three pixels), 7 gives 3,
    // 25 gives 12, and 254 gives 127, a box of 255 pixels.
    const int box = std::max(1, std::max(1, radius) / 2);
    std::vector<uint32_t> row(static_cast<size_t>(W)), col(static_cast<size_t>(H)), res(static_cast<size_t>(H));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < H; ++y) {
            auto *line = reinterpret_cast<uint32_t *>(out.scanLine(y));
            // The row is copied out because formerBoxLine still reads entries behind the one it
            // writes.
            std::copy(line, line + W, row.begin());
            formerBoxLine(row.data(), line, W, box);
        }
        for (int x = 0; x < W; ++x) {
            for (int y = 0; y < H; ++y)
                col[size_t(y)] = reinterpret_cast<const uint32_t *>(out.constScanLine(y))[x];
            // Columns go to a separate result for the same reason, and are written back once the
            // whole column is done.
            formerBoxLine(col.data(), res.data(), H, box);
            for (int y = 0; y < H; ++y)
                reinterpret_cast<uint32_t *>(out.scanLine(y))[x] = res[size_t(y)];
        }
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for its namesake. No state is kept in the object, so the tests don't depend on their order.
class TestAfx : public QObject
{
    Q_OBJECT

private slots:
    void bandsBelowSixtyFourRunOnTheCaller_data();
    void bandsBelowSixtyFourRunOnTheCaller();
    void fineBandsCoverEveryRowOnce_data();
    void fineBandsCoverEveryRowOnce();
    void bandsCutAsTheFormulaSays_data();
    void bandsCutAsTheFormulaSays();
    void bandCountFollowsTheProcessor();
    void bandsFromPoolThreadsNeitherDeadlockNorSerialize();
    void hashesMatchWorkedVectors();
    void noiseStaysInRange();
    void hsvConversions();
    void hueWeightEdges_data();
    void hueWeightEdges();
    void eachPixelKeepsAlphaAndSkipsTransparency();
    void zeroAmountsLeaveBytes();
    void grainChangesThirtyTimesASecond();
    void blurredEdgeCases();
    void blurredEqualsTheFormerBlur_data();
    void blurredEqualsTheFormerBlur();
    void bloomOnTinyPicture();
    void vignetteAndGrainInOnePass_data();
    void vignetteAndGrainInOnePass();
    void smoothScaledEqualsQt_data();
    void smoothScaledEqualsQt();
    void packPremultipliedClamps();
};

void TestAfx::bandsBelowSixtyFourRunOnTheCaller_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("onCaller");
    // 63 and 64 stand on either side of the limit: below it one call covers everything, from it on
    // the work is split.
    QTest::newRow("63 rows") << 63 << true;
    QTest::newRow("64 rows") << 64 << false;
    QTest::newRow("none") << 0 << true;
    QTest::newRow("negative") << -5 << true;
}

void TestAfx::bandsBelowSixtyFourRunOnTheCaller()
{
    QFETCH(int, count);
    QFETCH(bool, onCaller);
    // Eight bands are forced, so the split at 64 rows shows up as eight ranges whatever the number
    // of processors.
    afx::ScopedBandCount bands(8);
    QMutex mutex;
    QList<QPair<int, int>> ranges;
    bool allOnCaller = true;
    const auto caller = QThread::currentThread();
    afx::inBands(count, [&](int b, int e) {
        // The callback may run on several threads at once, and both the list and the plain bool
        // are shared, so both are touched under the lock.
        QMutexLocker lock(&mutex);
        ranges.append({b, e});
        allOnCaller = allOnCaller && QThread::currentThread() == caller;
    });
    if (onCaller) {
        QCOMPARE(ranges.size(), 1);
        // The callback runs once even without rows: counts 0 and -5 both arrive as the empty range
        // 0 to 0.
        QCOMPARE(ranges.first(), qMakePair(0, std::max(count, 0)));
        QVERIFY(allOnCaller);
    } else {
        QCOMPARE(ranges.size(), 8);
    }
}

void TestAfx::fineBandsCoverEveryRowOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("fixed");
    // A zero in the second column leaves the band count to the machine.
    QTest::newRow("picture") << 1080 << 0;
    QTest::newRow("fewer rows than bands") << 67 << 0;
    QTest::newRow("below sixty-four") << 63 << 0;
    QTest::newRow("fixed count") << 1000 << 5;
}

void TestAfx::fineBandsCoverEveryRowOnce()
{
    QFETCH(int, count);
    QFETCH(int, fixed);
    // The override is created only for rows that fix a count, and being declared out here it lasts
    // beyond the if until the test returns.
    std::optional<afx::ScopedBandCount> bands;
    if (fixed > 0)
        bands.emplace(fixed);
    QMutex mutex;
    QList<QPair<int, int>> ranges;
    afx::inFineBands(count, [&](int b, int e) {
        QMutexLocker lock(&mutex);
        ranges.append({b, e});
    });
    // Bands finish in whatever order the threads take, so the ranges are sorted by first row
    // before they are chained.
    std::sort(ranges.begin(), ranges.end());
    int next = 0;
    // Each range must begin where the last one ended and hold at least one row. Together with the
    // final check against count this rules out gaps, overlaps and empty bands.
    for (const auto &r : ranges) {
        QCOMPARE(r.first, next);
        QVERIFY(r.second > r.first);
        next = r.second;
    }
    QCOMPARE(next, count);
    // A fixed count is used as it is, five staying five, while the machine's own count is doubled
    // and limited to the number of rows: 1080 rows on eight bands give 16 ranges. Below 64 rows no
    // number is asserted.
    if (fixed > 0)
        QCOMPARE(ranges.size(), fixed);
    else if (count >= 64)
        QCOMPARE(ranges.size(), std::min(count, 2 * afx::bandCount()));
}

void TestAfx::bandsCutAsTheFormulaSays_data()
{
    QTest::addColumn<int>("bands");
    QTest::newRow("16") << 16;
    QTest::newRow("8") << 8;
    QTest::newRow("1") << 1;
}

void TestAfx::bandsCutAsTheFormulaSays()
{
    QFETCH(int, bands);
    afx::ScopedBandCount fixed(bands);
    QMutex mutex;
    QList<QPair<int, int>> ranges;
    afx::inBands(1000, [&](int b, int e) {
        QMutexLocker lock(&mutex);
        ranges.append({b, e});
    });
    std::sort(ranges.begin(), ranges.end());
    QCOMPARE(ranges.size(), bands);
    // Both ends are cut with truncating division, so the end of band i is the start of band i + 1.
    // For 16 bands the step is 62.5: the first ends at 62, the second at 125, and the last starts
    // at 937.
    for (int i = 0; i < bands; ++i)
        QCOMPARE(ranges.at(i), qMakePair(i * 1000 / bands, (i + 1) * 1000 / bands));
    if (bands == 16) {
        QCOMPARE(ranges.at(0), qMakePair(0, 62));
        QCOMPARE(ranges.at(1), qMakePair(62, 125));
        QCOMPARE(ranges.last(), qMakePair(937, 1000));
    }
}

void TestAfx::bandCountFollowsTheProcessor()
{
    QCOMPARE(afx::bandCount(), std::clamp(QThread::idealThreadCount(), 1, 16));

    // Limited to eight processors (as under taskset -c 0-7) the count is 8, and 1 on one.
    cpu_set_t saved;
    CPU_ZERO(&saved);
    // Process id 0 stands for the calling thread. Its mask is saved first, so that it can be put
    // back after each narrowing.
    QCOMPARE(sched_getaffinity(0, sizeof saved, &saved), 0);
    for (const int wanted : {8, 1}) {
        // A machine or container with fewer permitted processors than wanted can't be narrowed to
        // that number, so the case is passed over.
        if (CPU_COUNT(&saved) < wanted)
            continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        // Takes the lowest processors from the saved mask rather than numbers 0 to wanted - 1, as
        // the process may not be allowed to run on those.
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu)
            if (CPU_ISSET(cpu, &saved)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        QCOMPARE(sched_setaffinity(0, sizeof some, &some), 0);
        // The count is kept in a local and the mask restored before the comparison, since a
        // failing QCOMPARE returns at once and would leave later tests on the narrowed mask.
        // bandCount was already called above, so it must follow the mask in force now.
        const int bands = afx::bandCount();
        QCOMPARE(sched_setaffinity(0, sizeof saved, &saved), 0);
        QCOMPARE(bands, wanted);
    }
}

void TestAfx::bandsFromPoolThreadsNeitherDeadlockNorSerialize()
{
    if (QThread::idealThreadCount() < 2)
        QSKIP("needs two processors");
    // Every thread of Qt's global pool is busy (like playback, export and
    // background jobs); one of them runs bands, which must still spread
    // over other threads instead of running one after another.
    QThreadPool *global = QThreadPool::globalInstance();
    const int threads = global->maxThreadCount();
    QSemaphore started, release;
    std::atomic<int> peak {0};
    // Starts one blocker fewer than the pool has threads, which leaves exactly one thread for the
    // job that runs the bands.
    for (int j = 1; j < threads; ++j)
        global->start([&] {
            started.release();
            release.acquire();
        });
    global->start([&] {
        // Waits until all the blockers are running, for ten seconds at most, so the pool is full
        // before the bands begin.
        started.tryAcquire(threads - 1, 10000);
        afx::ScopedBandCount bands(4);
        std::atomic<int> inside {0};
        afx::inBands(256, [&](int, int) {
            const int now = ++inside;
            int seen = peak.load();
            // Raises peak to now unless it is already higher. A failed exchange reloads seen, so
            // the loop ends once another thread has stored a value at least as large.
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            // Keeps each band inside long enough for others to enter, otherwise quick bands could
            // run in parallel without ever being seen together.
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            --inside;
        });
        // The blockers are let go after inBands has returned, so no pool thread came free to help
        // while the bands ran.
        release.release(threads - 1);
    });
    // The jobs hold references to this function's locals, so the pool is drained before peak is
    // read.
    QVERIFY(global->waitForDone(60000));
    QVERIFY2(peak.load() > 1, "bands started from a pool thread ran one after another");
}

void TestAfx::hashesMatchWorkedVectors()
{
    // Worked by hand from the mixing steps.
    auto ref = [](uint32_t u) {
        u ^= u >> 16;
        // The product is taken in 64 bits and cut to the low 32, which equals unsigned
        // multiplication with wrap-around.
        u = uint32_t(uint64_t(u) * 0x7feb352dull);
        u ^= u >> 15;
        u = uint32_t(uint64_t(u) * 0x846ca68bull);
        u ^= u >> 16;
        return u;
    };
    // Zero stays zero through every shift, xor and multiplication, so it is a fixed point of the
    // mixing.
    QCOMPARE(afx::hash32(0), 0u);
    for (uint32_t u : {1u, 2u, 12345u, 0xFFFFFFFFu, 0x80000000u})
        QCOMPARE(afx::hash32(u), ref(u));
    // The low 24 bits over 2^24 fit a float exactly, so the largest result is 16777215 / 16777216,
    // still below 1.
    QCOMPARE(afx::hash01(1), float(ref(1) & 0xFFFFFF) / 16777216.f);
    QVERIFY(afx::hash01(0xFFFFFFFFu) < 1.f);
}

void TestAfx::noiseStaysInRange()
{
    // The uneven steps land at varied places within the lattice cells, on both sides of zero,
    // where a wrong floor of a negative position would show.
    for (float x = -40.f; x < 40.f; x += 3.7f)
        for (float y = -40.f; y < 40.f; y += 2.9f) {
            const float v = afx::valueNoise(x, y);
            QVERIFY(v >= 0.f && v < 1.f);
            const float f = afx::fbm(x, y, 4);
            QVERIFY(f >= 0.f && f < 1.f);
        }
    // At a lattice point the value is that corner's hash.
    QCOMPARE(afx::valueNoise(3.f, 5.f), afx::hash01((3u * 73856093u) ^ (5u * 19349663u)));
    // Non-finite positions give a number, not an undefined conversion.
    QVERIFY(std::isfinite(afx::valueNoise(std::numeric_limits<float>::quiet_NaN(), 1e30f)));
}

void TestAfx::hsvConversions()
{
    float r, g, b, r2, g2, b2;
    // Hue -30 wraps to 330, which is 5.5 sectors of 60 degrees: red is full and blue is halfway
    // down, hence 0.5.
    afx::hsvToRgb(-30, 1, 1, r, g, b);
    afx::hsvToRgb(330, 1, 1, r2, g2, b2);
    QCOMPARE(r, 1.f);
    QCOMPARE(g, 0.f);
    QCOMPARE(b, 0.5f);
    QCOMPARE(r2, r);
    QCOMPARE(g2, g);
    QCOMPARE(b2, b);
    float h, s, v;
    afx::rgbToHsv(0.4f, 0.4f, 0.4f, h, s, v);
    QCOMPARE(h, 0.f);
    QCOMPARE(s, 0.f);
    QCOMPARE(v, 0.4f);
    // With black the largest channel is zero, so saturation can't be a quotient by it and is
    // expected to be 0.
    afx::rgbToHsv(0, 0, 0, h, s, v);
    QCOMPARE(s, 0.f);
    afx::rgbToHsv(0, 1, 0, h, s, v);
    QCOMPARE(h, 120.f);
    afx::rgbToHsv(1, 0, 1, h, s, v); // red and blue tie: red wins
    QCOMPARE(h, 300.f);
}

void TestAfx::hueWeightEdges_data()
{
    QTest::addColumn<float>("hue");
    QTest::addColumn<float>("centre");
    QTest::addColumn<float>("range");
    QTest::addColumn<float>("softness");
    QTest::addColumn<float>("weight");
    // From 350 to 10 is 20 degrees through zero. The range takes 15 of them, the remaining 5 are
    // half of the softness of 10, and so the weight is 0.5.
    QTest::newRow("across zero, half soft") << 350.f << 10.f << 15.f << 10.f << 0.5f;
    QTest::newRow("inside") << 20.f << 10.f << 15.f << 10.f << 1.f;
    QTest::newRow("hard outside") << 30.f << 10.f << 15.f << 0.f << 0.f;
    // The distance of 15 equals the range, so the edge itself counts as inside. Softness is 0
    // here, and the weight must still come out finite.
    QTest::newRow("hard inside") << 25.f << 10.f << 15.f << 0.f << 1.f;
    QTest::newRow("beyond softness") << 60.f << 10.f << 15.f << 10.f << 0.f;
}

void TestAfx::hueWeightEdges()
{
    QFETCH(float, hue);
    QFETCH(float, centre);
    QFETCH(float, range);
    QFETCH(float, softness);
    QFETCH(float, weight);
    QCOMPARE(afx::hueWeight(hue, centre, range, softness), weight);
}

void TestAfx::eachPixelKeepsAlphaAndSkipsTransparency()
{
    QImage img = effecttest::translucentScene(80, 70);
    const QImage before = img;
    // 7 and -3 lie outside 0 to 1, so the written colours have to be limited before they are
    // multiplied by alpha.
    afx::eachPixel(img, [](int, int, float &r, float &g, float &b) { r = 7.f, g = -3.f, b = 0.5f; });
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Alpha must survive for all pixels, and a fully transparent word must stay as it was
            // although the callback asks for a colour.
            const uint32_t p = effecttest::word(img, x, y), o = effecttest::word(before, x, y);
            QCOMPARE(p >> 24, o >> 24);
            if ((o >> 24) == 0)
                QCOMPARE(p, o);
        }
    QVERIFY(effecttest::colorWithinAlpha(img));
    // Straight values in and out reproduce every byte.
    QImage same = effecttest::translucentScene(80, 70);
    // An empty callback still sends the channels to straight floats and back, so the rounding both
    // ways must return the same byte.
    afx::eachPixel(same, [](int, int, float &, float &, float &) {});
    QCOMPARE(same, before);
}

void TestAfx::zeroAmountsLeaveBytes()
{
    const QImage before = effecttest::translucentScene();
    // Comparisons with NaN are false, so a helper that tests for amount <= 0 would let it through,
    // while one that tests for !(amount > 0) stops it.
    for (float amount : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN()}) {
        QImage a = before, b = before, c = before;
        afx::addBloom(a, amount, 0.7f, 1, 0xFFFFFF);
        afx::addGrain(b, amount, 1.0);
        afx::addVignette(c, amount);
        QCOMPARE(a, before);
        QCOMPARE(b, before);
        QCOMPARE(c, before);
    }
}

void TestAfx::grainChangesThirtyTimesASecond()
{
    const QImage base = effecttest::opaqueScene();
    QImage a = base, b = base, c = base;
    // In thirtieths of a second these times are 30.0, 30.3 and 30.6. Rounded to the nearest they
    // give 30, 30 and 31, as the checks expect, while cutting down would give 30 for all three.
    afx::addGrain(a, 1, 1.00);
    afx::addGrain(b, 1, 1.01);
    afx::addGrain(c, 1, 1.02);
    QCOMPARE(a, b);
    QVERIFY(a != c);
    QVERIFY(a != base);
}

void TestAfx::blurredEdgeCases()
{
    QVERIFY(afx::blurred(QImage(), 3).isNull());
    // Radius 0 and 1 both use a 3-pixel box: a lone white pixel spreads one pixel each pass.
    QImage dot = effecttest::flat(9, 1, qRgba(0, 0, 0, 0));
    // The white pixel sits at index 4 of nine. The passes give 85 beside it, then 28 two away,
    // then 9 three away, so index 1 is the last one reached and index 0 stays clear. The single
    // row makes the column passes change nothing.
    reinterpret_cast<uint32_t *>(dot.scanLine(0))[4] = 0xFFFFFFFFu;
    const QImage b0 = afx::blurred(dot, 0), b1 = afx::blurred(dot, 1);
    QCOMPARE(b0, b1);
    QCOMPARE(effecttest::word(b0, 0, 0), 0u);
    QVERIFY(effecttest::word(b0, 1, 0) != 0u); // three passes reach three pixels out
    const QImage flatGrey = effecttest::flat(30, 20, qRgb(90, 90, 90));
    QCOMPARE(afx::blurred(flatGrey, 9), flatGrey);
}

void TestAfx::blurredEqualsTheFormerBlur_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("bands");
    QTest::addColumn<int>("format");
    // The format goes through the table as an int and is cast back where the picture is made.
    const int premultiplied = QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("odd, radius 3, 16 bands") << QSize(131, 97) << 3 << 16 << premultiplied;
    QTest::newRow("odd, radius 7, 1 band") << QSize(131, 97) << 7 << 1 << premultiplied;
    QTest::newRow("odd, radius 25, 5 bands") << QSize(77, 203) << 25 << 5 << premultiplied;
    // A box of nine: wider than the rows sum directly, narrow enough for 16-bit means.
    QTest::newRow("odd, radius 9, 3 bands") << QSize(131, 97) << 9 << 3 << premultiplied;
    QTest::newRow("straight alpha in") << QSize(65, 70) << 4 << 16 << int(QImage::Format_ARGB32);
    // Radius 60 gives a box of 61 pixels against nine columns, so each window reads border repeats
    // on at least one side.
    QTest::newRow("box wider than the picture") << QSize(9, 80) << 60 << 16 << premultiplied;
    QTest::newRow("one column") << QSize(1, 150) << 5 << 16 << premultiplied;
    QTest::newRow("one row") << QSize(150, 1) << 5 << 16 << premultiplied;
    // The widest box whose means take a multiply and shift, and a wider one (plain division, scalar rows).
    QTest::newRow("box of 255") << QSize(300, 70) << 254 << 16 << premultiplied;
    QTest::newRow("box of 601") << QSize(5, 70) << 600 << 16 << premultiplied;
}

void TestAfx::blurredEqualsTheFormerBlur()
{
    QFETCH(QSize, size);
    QFETCH(int, radius);
    QFETCH(int, bands);
    QFETCH(int, format);
    // Noise at every alpha, with white and transparent blocks so sums reach both ends.
    QRandomGenerator random(uint(size.width() * 1000 + radius));
    QImage source(size, QImage::Format(format));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const uint32_t n = random.generate();
            // Blocks of eight by eight pixels follow the diagonals in a cycle of five: one white,
            // one clear and three of random words.
            const QRgb straight = (x / 8 + y / 8) % 5 == 0 ? 0xFFFFFFFFu : (x / 8 + y / 8) % 5 == 1 ? 0u : n;
            // setPixel stores the word unchanged in these formats, so colours for the
            // premultiplied one are multiplied by alpha first.
            source.setPixel(x, y, format == QImage::Format_ARGB32 ? straight : qPremultiply(straight));
        }
    const QImage expected = formerBlurred(source, radius);
    afx::ScopedBandCount fixed(bands);
    const QImage got = afx::blurred(source, radius);
    // The result is premultiplied even when the input had straight alpha.
    QCOMPARE(got.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(got, expected);
    // The baseline form too.
    const vfx::fast::ScopedPlainVectors plain;
    QCOMPARE(afx::blurred(source, radius), expected);
}

void TestAfx::bloomOnTinyPicture()
{
    // Nine pixels leave almost nothing to work on, so the test asks just for an unchanged size and
    // for colours no greater than alpha.
    QImage img = effecttest::flat(3, 3, qRgb(250, 250, 250));
    afx::addBloom(img, 1, 0.6f, 1, 0xFFFFFF);
    QCOMPARE(img.size(), QSize(3, 3));
    QVERIFY(effecttest::colorWithinAlpha(img));
}

void TestAfx::vignetteAndGrainInOnePass_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<float>("vignette");
    QTest::addColumn<float>("grain");
    QTest::addColumn<double>("t");
    QTest::newRow("opaque") << QSize(333, 187) << true << 0.15f << 0.15f << 2.2;
    QTest::newRow("opaque, strong") << QSize(480, 270) << true << 0.6f << 1.f << 0.4;
    QTest::newRow("every alpha") << QSize(131, 97) << false << 0.3f << 0.5f << 7.0;
    QTest::newRow("no vignette") << QSize(131, 97) << true << 0.f << 0.5f << 1.0;
    QTest::newRow("no grain") << QSize(131, 97) << true << 0.3f << 0.f << 1.0;
}

void TestAfx::vignetteAndGrainInOnePass()
{
    QFETCH(QSize, size);
    QFETCH(bool, opaque);
    QFETCH(float, vignette);
    QFETCH(float, grain);
    QFETCH(double, t);
    QRandomGenerator random(uint(size.width() + size.height()));
    QImage source(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb n = random.generate();
            // A few see-through and half-covered pixels among opaque ones.
            const QRgb straight = opaque || x % 5 ? (n | 0xff000000u) : n;
            // One pixel is fully clear even in the rows called opaque, so a shortcut for opaque
            // pixels meets an exception.
            source.setPixel(x, y, qPremultiply(x == 3 && y == 4 ? 0u : straight));
        }
    QImage expected = source.copy();
    // The expected picture goes through bytes between the two steps, vignette first. The combined
    // pass must give the same result, including whatever that rounding does.
    afx::addVignette(expected, vignette);
    afx::addGrain(expected, grain, t);
    QImage got = source.copy();
    afx::addVignetteAndGrain(got, vignette, grain, t);
    QCOMPARE(got, expected);
}

void TestAfx::smoothScaledEqualsQt_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<int>("bands");
    QTest::newRow("four times") << QSize(480, 270) << QSize(1920, 1080) << 16;
    QTest::newRow("six times, 3 bands") << QSize(320, 180) << QSize(1920, 1080) << 3;
    QTest::newRow("uneven") << QSize(83, 46) << QSize(333, 187) << 16;
    QTest::newRow("uneven, 1 band") << QSize(55, 31) << QSize(333, 187) << 1;
    QTest::newRow("grid") << QSize(112, 63) << QSize(480, 270) << 7;
    QTest::newRow("one pixel") << QSize(1, 1) << QSize(90, 70) << 16;
    QTest::newRow("one row") << QSize(17, 1) << QSize(200, 80) << 16;
    QTest::newRow("wider only") << QSize(40, 90) << QSize(170, 90) << 16;
    QTest::newRow("taller only") << QSize(90, 40) << QSize(90, 170) << 16;
    // Shrinking either way is Qt's own.
    QTest::newRow("shrinks down") << QSize(100, 300) << QSize(260, 70) << 16;
}

void TestAfx::smoothScaledEqualsQt()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(int, bands);
    QRandomGenerator random(uint(from.width() * 7 + to.height()));
    QImage source(from, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < from.height(); ++y)
        for (int x = 0; x < from.width(); ++x) {
            const QRgb n = random.generate();
            source.setPixel(x, y, qPremultiply((x + y) % 7 == 0 ? 0xFFFFFFFFu : (x + y) % 7 == 1 ? 0u : n));
        }
    // The expected pixels come from the Qt that the test runs against, so the helper is held to
    // that library's rounding.
    const QImage expected = source.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    afx::ScopedBandCount fixed(bands);
    const QImage got = afx::smoothScaled(source, to);
    QCOMPARE(got.format(), expected.format());
    QCOMPARE(got, expected);
}

void TestAfx::packPremultipliedClamps()
{
    QCOMPARE(afx::packPremultiplied(1, 1, 1, 1), 0xFFFFFFFFu);
    // Red 2 is limited to 1 and then multiplied by alpha: 0.5 * 255 = 127.5 rounds to 128. Green
    // -1 becomes 0, and blue is 0.25 * 255 = 63.75, so 64.
    QCOMPARE(afx::packPremultiplied(2, -1, 0.5f, 0.5f), (128u << 24) | (128u << 16) | (0u << 8) | 64u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QCOMPARE(afx::packPremultiplied(nan, nan, nan, nan), 0u);
    // NaN lands on the lower bound, so a caller gets a number within the range whatever it passes.
    QCOMPARE(afx::clampValue(std::nan(""), 3, 9), 3.0);
    QCOMPARE(afx::clampValue(-1e300, 3, 9), 3.0);
    QCOMPARE(afx::clampValue(1e300, 3, 9), 9.0);
}

// Starts a core application without a GUI. The moc include below is needed because the Q_OBJECT
// class is declared in a source file.
QTEST_GUILESS_MAIN(TestAfx)
#include "tst_afx.moc"
