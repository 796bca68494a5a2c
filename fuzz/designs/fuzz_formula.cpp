// libFuzzer target for the formula compiler and evaluator: no crash, values
// within +-10,000,000, and a text compiles to the same program twice. Built
// and run as fuzz_designcode.cpp says (with -max_len=400).
#include "editor/graphics/designs/textdesign.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Compares node by node and field by field, since whole structs may differ in padding bytes. The
// value is compared by its bits, so a NaN matches an identical NaN, while 0.0 and -0.0 count as
// different.
bool sameProgram(const editor::Program &a, const editor::Program &b)
{
    if (a.root != b.root || a.usesTime != b.usesTime || a.error != b.error || a.nodes.size() != b.nodes.size())
        return false;
    for (size_t k = 0; k < a.nodes.size(); ++k) {
        const editor::Program::Node &x = a.nodes[k];
        const editor::Program::Node &y = b.nodes[k];
        if (x.kind != y.kind || std::memcmp(&x.value, &y.value, sizeof(double)) != 0 || x.variable != y.variable
            || x.function != y.function || x.a != y.a || x.b != y.b || x.c != y.c)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Invalid UTF-8 turns into replacement characters, so any input gives a text to compile.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const editor::Program first = editor::FormulaParser(text).compile();
    const editor::Program second = editor::FormulaParser(text).compile();
    if (!sameProgram(first, second)) {
        std::fprintf(stderr, "two compilations differ\n");
        std::abort();
    }
    // Each row fills t, f, p, i and n in that order. The last row takes extremes: a large negative
    // t, an f near the top of the double range, and n at zero.
    const double samples[][5] = {{0, 0, 0, 0, 1}, {2, 50, 0.5, 3, 6}, {-1e9, 1e300, -0.5, 1e12, 0}};
    for (const auto &s : samples) {
        editor::FormulaVars v;
        v.t = s[0];
        v.f = s[1];
        v.p = s[2];
        v.i = s[3];
        v.n = s[4];
        bool valid = false;
        const double value = editor::TextDesign::formulaValue(text, v, &valid);
        // The finite test is needed beside the bounds, because a NaN compares false with both and
        // would pass them.
        if (!std::isfinite(value) || value < -10000000.0 || value > 10000000.0) {
            std::fprintf(stderr, "value out of range\n");
            std::abort();
        }
        // formulaValue() must report a formula as valid exactly when compiling it left no error,
        // whatever the variables hold.
        if (valid != first.error.isEmpty()) {
            std::fprintf(stderr, "validity differs from the compiled error\n");
            std::abort();
        }
    }
    return 0;
}
