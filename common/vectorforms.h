#pragma once

// Which vector forms the picture and sound loops take. Every loop with forms
// for several instruction sets asks here, so JORV_VECTORS caps them all for
// the whole process: "avx2" stops at AVX2, "sse" (or "baseline") at the
// baseline. One machine can then time and check each form it has.
namespace vectorforms {

enum class Width { Baseline, Avx2, Avx512 };

// The setting's cap alone, whatever the processor has.
Width ceiling();
// The widest this processor has (AVX-512 meaning F, BW, DQ and VL) under the cap.
Width widest();
inline bool avx2()
{
    return widest() >= Width::Avx2;
}
inline bool avx512()
{
    return widest() == Width::Avx512;
}
// "avx512", "avx2" or "sse".
const char *name(Width width);

} // namespace vectorforms
