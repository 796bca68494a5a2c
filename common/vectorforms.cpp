/*
 * Settles once per process how wide the vector loops may go: what the processor supports, lowered
 * to the cap read from the environment.
 */
#include "common/vectorforms.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>

namespace vectorforms {

Width ceiling()
{
    static const Width c = [] {
        const QByteArray v = qgetenv("JORV_VECTORS").trimmed().toLower();
        if (v == "avx2")
            return Width::Avx2;
        if (v == "sse" || v == "baseline")
            return Width::Baseline;
        // An unset or unrecognised value also ends here, which means no cap.
        return Width::Avx512;
    }();
    return c;
}

Width widest()
{
    static const Width w = [] {
        Width has = Width::Baseline;
#if defined(__x86_64__) && defined(__GNUC__)
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
            has = Width::Avx512;
        else if (__builtin_cpu_supports("avx2"))
            has = Width::Avx2;
#endif
        // Width runs from narrow to wide, so std::min keeps the narrower: Avx512 under an Avx2 cap
        // gives Avx2.
        return std::min(has, ceiling());
    }();
    return w;
}

const char *name(Width width)
{
    return width == Width::Avx512 ? "avx512" : width == Width::Avx2 ? "avx2" : "sse";
}

} // namespace vectorforms
