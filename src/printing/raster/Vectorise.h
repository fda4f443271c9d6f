#pragma once
// The raster's per-pixel loops are plain C++ for the compiler to vectorise:
// every pixel the same few operations, no tables, no calls. GCC vectorises
// them only when asked to at -O2, so their functions carry
// QUORLANE_VECTORISE; each loop is also built for AVX2, which runs them three
// to four times as fast as the SSE2 every x86-64 processor has, and the build
// is chosen at run time with hasAvx2().

#if defined(__GNUC__) && !defined(__clang__)
#define QUORLANE_VECTORISE __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#else
#define QUORLANE_VECTORISE
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define QUORLANE_HAS_AVX2_BUILD 1
#define QUORLANE_AVX2 __attribute__((target("avx2")))
#else
#define QUORLANE_HAS_AVX2_BUILD 0
#endif

// For the loop bodies the portable and AVX2 functions share.
#define QUORLANE_ALWAYS_INLINE inline __attribute__((always_inline))

namespace quorlane {

inline bool hasAvx2() {
#if QUORLANE_HAS_AVX2_BUILD
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace quorlane
