/*
 * Measures an eight-lane power function against std::pow in double precision and fails when the
 * largest absolute difference passes the bound the function itself declares. Each data row gives
 * the exponents of the first and last lane, and the sweep chooses the overload by whether they are
 * equal. Where the vector path isn't available the rows are skipped.
 */
#include "editor/effects/fastmath.h"
#include "editor/effects/gradewide.h"

#include <QtTest>

#include <cmath>
#include <cstring>

using namespace editor::afx;

namespace {

// The largest difference of powUnit from the exact power over every 61st
// float of 2^-126..1 (and 1 itself), lane i raising to from + i (to - from) / 7
// (one exponent for all lanes where from is to).
GRADE_WIDE double worstPowError(float from, float to)
{
    float es[8];
    for (int i = 0; i < 8; ++i)
        es[i] = from + float(i) * (to - from) / 7;
    wide::F8 e;
    std::memcpy(&e, es, sizeof e);
    // Positive floats sort in the order of their bit patterns, so stepping the integer gives every
    // power of two the same number of samples.
    constexpr uint32_t kFirst = 0x00800000u, kOne = 0x3F800000u, kStep = 61;
    double worst = 0;
    for (uint32_t bits = kFirst; bits <= kOne; bits += 8 * kStep) {
        float xs[8];
        for (uint32_t i = 0; i < 8; ++i) {
            // The last block starts 40 patterns below 1, so its lanes 1 to 7 are held at 1, which
            // the stride alone would miss.
            const uint32_t b = std::min(bits + i * kStep, kOne);
            std::memcpy(&xs[i], &b, sizeof b);
        }
        wide::F8 x;
        std::memcpy(&x, xs, sizeof x);
        const wide::F8 p = from == to ? wide::powUnit(x, from) : wide::powUnit(x, e);
        for (int i = 0; i < 8; ++i)
            worst = std::max(worst, std::fabs(double(p[i]) - std::pow(double(xs[i]), double(es[i]))));
    }
    return worst;
}

GRADE_WIDE float powAt(float x, float e)
{
    return wide::powUnit(wide::splat(x), e)[0];
}

} // namespace

class TestFastMath : public QObject
{
    Q_OBJECT

private slots:
    void powerWithinItsStatedError_data()
    {
        QTest::addColumn<float>("exponent");
        QTest::addColumn<float>("to"); // the last lane's exponent
        QTest::newRow("Rec.709 encoding") << 0.45f << 0.45f;
        QTest::newRow("gamma 2.4 encoding") << 1.f / 2.4f << 1.f / 2.4f;
        QTest::newRow("gamma 2.4 decoding") << 2.4f << 2.4f;
        QTest::newRow("strongest lift") << 1.f / 2.6f << 1.f / 2.6f;
        QTest::newRow("half") << 0.5f << 0.5f;
        QTest::newRow("mild lift") << 0.83f << 0.83f;
        QTest::newRow("none") << 1.f << 1.f;
        QTest::newRow("lifts, one a lane") << 1.f / 2.6f << 1.f;
    }

    void powerWithinItsStatedError()
    {
        // Has to come before the calls below, since they run AVX2 code.
        if (!wide::available())
            QSKIP("no AVX2");
        QFETCH(float, exponent);
        QFETCH(float, to);
        const double worst = worstPowError(exponent, to);
        QVERIFY2(worst <= wide::kPowUnitError, qPrintable(QString::number(worst)));
        // Zero lies below the sweep, so it is checked here. Qt compares floats by relative
        // difference: against 0 only 0 passes.
        QCOMPARE(powAt(0.f, exponent), 0.f);
        QCOMPARE(powAt(1.f, exponent), 1.f);
    }
};

QTEST_GUILESS_MAIN(TestFastMath)
#include "tst_fastmath.moc"
