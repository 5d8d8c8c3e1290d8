// The memory copy used for every copy out of the block cache, chosen once from the processor's
// copy extensions. The extension flags are process-wide; they are written at start-up and when
// settings are applied, and read without further synchronisation by every copy.
#pragma once
#include <cstdint>

namespace orvane::engine {

struct CpuFeatures {
  bool mmx = false;
  bool sse = false;
  bool sse2 = false;  // never set without sse
};

// The copy methods, best first.
enum class CopyPath { Sse2, Sse, Mmx, Scalar };

// The flags in force (all false until DetectCpuFeatures ran).
CpuFeatures CurrentCpuFeatures();
// Replaces the flags; for tests and for turning the extensions off.
void SetCpuFeatures(const CpuFeatures& features);

// Detects the extensions and records them. With disableSimd (the "DisableSIMD" setting) all
// flags are cleared instead. When the processor cannot be asked, the flags keep their values.
void DetectCpuFeatures(bool disableSimd = false);

// What the processor supports, independent of the flags in force (for tests of every path).
CpuFeatures ProbeCpuFeatures();

// The path the flags select.
CopyPath SelectedCopyPath();
// The text the About box shows for a path, e.g. "SIMD SSE2 (Pentium 4/Xeon/Opteron)".
const char* CopyPathName(CopyPath path);
inline const char* CopyPathName() { return CopyPathName(SelectedCopyPath()); }

// Copies count bytes; the regions must not overlap. Every path yields the same bytes.
void BlockCopy(void* destination, const void* source, std::uint32_t count);
// The same with an explicit path; a path the processor lacks falls back to the scalar copy.
void BlockCopyWith(CopyPath path, void* destination, const void* source, std::uint32_t count);

}  // namespace orvane::engine
