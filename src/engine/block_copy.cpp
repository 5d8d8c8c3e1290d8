#include "engine/block_copy.h"

#include <atomic>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#define ORVANE_X86 1
#include <cpuid.h>
#include <emmintrin.h>
#include <mmintrin.h>
#include <xmmintrin.h>
#else
#define ORVANE_X86 0
#endif

namespace orvane::engine {

namespace {

// Relaxed atomics: the flags are plain hints read on every copy; any value seen is a valid path.
std::atomic<bool> g_mmx{false};
std::atomic<bool> g_sse{false};
std::atomic<bool> g_sse2{false};

void ScalarCopy(void* d, const void* s, std::uint32_t n) { std::memcpy(d, s, n); }

#if ORVANE_X86

// 128-byte blocks through eight XMM registers, aligned moves when both ends are 16-byte
// aligned; then 16-byte pieces, then bytes. The source 256 bytes ahead is prefetched with a
// non-temporal hint so that streaming a file does not flush the processor cache.
__attribute__((target("sse2"))) void Sse2Copy(void* dv, const void* sv, std::uint32_t n) {
  auto* d = static_cast<unsigned char*>(dv);
  auto* s = static_cast<const unsigned char*>(sv);
  const bool aligned = ((reinterpret_cast<std::uintptr_t>(d) | reinterpret_cast<std::uintptr_t>(s)) & 15) == 0;
  while (n >= 128) {
    _mm_prefetch(reinterpret_cast<const char*>(s + 256), _MM_HINT_NTA);
    __m128i r0, r1, r2, r3, r4, r5, r6, r7;
    auto* sp = reinterpret_cast<const __m128i*>(s);
    auto* dp = reinterpret_cast<__m128i*>(d);
    if (aligned) {
      r0 = _mm_load_si128(sp + 0); r1 = _mm_load_si128(sp + 1);
      r2 = _mm_load_si128(sp + 2); r3 = _mm_load_si128(sp + 3);
      r4 = _mm_load_si128(sp + 4); r5 = _mm_load_si128(sp + 5);
      r6 = _mm_load_si128(sp + 6); r7 = _mm_load_si128(sp + 7);
      _mm_store_si128(dp + 0, r0); _mm_store_si128(dp + 1, r1);
      _mm_store_si128(dp + 2, r2); _mm_store_si128(dp + 3, r3);
      _mm_store_si128(dp + 4, r4); _mm_store_si128(dp + 5, r5);
      _mm_store_si128(dp + 6, r6); _mm_store_si128(dp + 7, r7);
    } else {
      r0 = _mm_loadu_si128(sp + 0); r1 = _mm_loadu_si128(sp + 1);
      r2 = _mm_loadu_si128(sp + 2); r3 = _mm_loadu_si128(sp + 3);
      r4 = _mm_loadu_si128(sp + 4); r5 = _mm_loadu_si128(sp + 5);
      r6 = _mm_loadu_si128(sp + 6); r7 = _mm_loadu_si128(sp + 7);
      _mm_storeu_si128(dp + 0, r0); _mm_storeu_si128(dp + 1, r1);
      _mm_storeu_si128(dp + 2, r2); _mm_storeu_si128(dp + 3, r3);
      _mm_storeu_si128(dp + 4, r4); _mm_storeu_si128(dp + 5, r5);
      _mm_storeu_si128(dp + 6, r6); _mm_storeu_si128(dp + 7, r7);
    }
    s += 128, d += 128, n -= 128;
  }
  while (n >= 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    s += 16, d += 16, n -= 16;
  }
  while (n--) *d++ = *s++;
}

// Loads 8 bytes at any alignment into an MMX register.
__attribute__((target("mmx"), always_inline)) inline __m64 Load8(const unsigned char* p) {
  __m64 v;
  std::memcpy(&v, p, 8);
  return v;
}

// Stores an MMX register to 8 bytes at any alignment.
__attribute__((target("mmx"), always_inline)) inline void Store8(unsigned char* p, __m64 v) {
  std::memcpy(p, &v, 8);
}

// 64-byte blocks: prefetch 256 and 288 bytes ahead, eight 8-byte loads, eight non-temporal
// 8-byte stores; then 8-byte pieces with non-temporal stores; then bytes.
__attribute__((target("sse,mmx"))) void SseCopy(void* dv, const void* sv, std::uint32_t n) {
  auto* d = static_cast<unsigned char*>(dv);
  auto* s = static_cast<const unsigned char*>(sv);
  while (n >= 64) {
    _mm_prefetch(reinterpret_cast<const char*>(s + 256), _MM_HINT_NTA);
    _mm_prefetch(reinterpret_cast<const char*>(s + 288), _MM_HINT_NTA);
    __m64 r0 = Load8(s), r1 = Load8(s + 8), r2 = Load8(s + 16), r3 = Load8(s + 24);
    __m64 r4 = Load8(s + 32), r5 = Load8(s + 40), r6 = Load8(s + 48), r7 = Load8(s + 56);
    auto* dp = reinterpret_cast<__m64*>(d);
    _mm_stream_pi(dp + 0, r0); _mm_stream_pi(dp + 1, r1);
    _mm_stream_pi(dp + 2, r2); _mm_stream_pi(dp + 3, r3);
    _mm_stream_pi(dp + 4, r4); _mm_stream_pi(dp + 5, r5);
    _mm_stream_pi(dp + 6, r6); _mm_stream_pi(dp + 7, r7);
    s += 64, d += 64, n -= 64;
  }
  while (n >= 8) {
    _mm_stream_pi(reinterpret_cast<__m64*>(d), Load8(s));
    s += 8, d += 8, n -= 8;
  }
  _mm_sfence();  // order the non-temporal stores before whatever the caller does next
  _mm_empty();
  while (n--) *d++ = *s++;
}

// 64-byte blocks through eight MMX registers; then 8-byte pieces; then bytes.
__attribute__((target("mmx"))) void MmxCopy(void* dv, const void* sv, std::uint32_t n) {
  auto* d = static_cast<unsigned char*>(dv);
  auto* s = static_cast<const unsigned char*>(sv);
  while (n >= 64) {
    __m64 r0 = Load8(s), r1 = Load8(s + 8), r2 = Load8(s + 16), r3 = Load8(s + 24);
    __m64 r4 = Load8(s + 32), r5 = Load8(s + 40), r6 = Load8(s + 48), r7 = Load8(s + 56);
    Store8(d, r0); Store8(d + 8, r1); Store8(d + 16, r2); Store8(d + 24, r3);
    Store8(d + 32, r4); Store8(d + 40, r5); Store8(d + 48, r6); Store8(d + 56, r7);
    s += 64, d += 64, n -= 64;
  }
  while (n >= 8) {
    Store8(d, Load8(s));
    s += 8, d += 8, n -= 8;
  }
  _mm_empty();
  while (n--) *d++ = *s++;
}

#endif  // ORVANE_X86

}  // namespace

CpuFeatures CurrentCpuFeatures() {
  return {g_mmx.load(std::memory_order_relaxed), g_sse.load(std::memory_order_relaxed),
          g_sse2.load(std::memory_order_relaxed)};
}

void SetCpuFeatures(const CpuFeatures& f) {
  g_mmx.store(f.mmx, std::memory_order_relaxed);
  g_sse.store(f.sse && f.mmx, std::memory_order_relaxed);
  g_sse2.store(f.sse2 && f.sse && f.mmx, std::memory_order_relaxed);
}

CpuFeatures ProbeCpuFeatures() {
  CpuFeatures f;
#if ORVANE_X86
  // __get_cpuid_max checks first that the processor has CPUID at all (on 32-bit x86 by toggling
  // the identification flag), so asking never faults.
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_max(0, nullptr) == 0) return f;  // no CPUID or no standard leaf beyond 0
  __cpuid(1, eax, ebx, ecx, edx);
  f.mmx = (edx >> 23) & 1;
  if (f.mmx) {
    f.sse = (edx >> 25) & 1;
    f.sse2 = f.sse && ((edx >> 26) & 1);
  }
#endif
  return f;
}

void DetectCpuFeatures(bool disableSimd) {
  SetCpuFeatures(disableSimd ? CpuFeatures{} : ProbeCpuFeatures());
}

CopyPath SelectedCopyPath() {
  const CpuFeatures f = CurrentCpuFeatures();
  if (f.sse2) return CopyPath::Sse2;
  if (f.sse) return CopyPath::Sse;
  if (f.mmx) return CopyPath::Mmx;
  return CopyPath::Scalar;
}

const char* CopyPathName(CopyPath path) {
  switch (path) {
    case CopyPath::Sse2: return "SIMD SSE2 (Pentium 4/Xeon/Opteron)";
    case CopyPath::Sse: return "SIMD SSE (Pentium III/Athlon XP)";
    case CopyPath::Mmx: return "SIMD MMX (Pentium MMX/II/Athlon)";
    case CopyPath::Scalar: break;
  }
  return "Scalar x86 (486, Pentium)";
}

void BlockCopyWith(CopyPath path, void* destination, const void* source, std::uint32_t count) {
  if (count == 0) return;
#if ORVANE_X86
  const CpuFeatures can = ProbeCpuFeatures();
  switch (path) {
    case CopyPath::Sse2: if (can.sse2) return Sse2Copy(destination, source, count); break;
    case CopyPath::Sse: if (can.sse) return SseCopy(destination, source, count); break;
    case CopyPath::Mmx: if (can.mmx) return MmxCopy(destination, source, count); break;
    case CopyPath::Scalar: break;
  }
#else
  (void)path;
#endif
  ScalarCopy(destination, source, count);
}

void BlockCopy(void* destination, const void* source, std::uint32_t count) {
  if (count == 0) return;
#if ORVANE_X86
  if (g_sse2.load(std::memory_order_relaxed)) return Sse2Copy(destination, source, count);
  if (g_sse.load(std::memory_order_relaxed)) return SseCopy(destination, source, count);
  if (g_mmx.load(std::memory_order_relaxed)) return MmxCopy(destination, source, count);
#endif
  ScalarCopy(destination, source, count);
}

}  // namespace orvane::engine
