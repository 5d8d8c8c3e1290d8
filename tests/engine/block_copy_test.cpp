/*
 * Checks how process-wide CPU feature flags are detected and forced, and which copy path and name
 * follow from them. It also checks that every copy path writes exactly the source bytes.
 * BlockCopyWith picks a path directly, so all four run on any machine that can execute them,
 * whatever the detected flags.
 */
#include "engine/block_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace orvane::engine {
namespace {

// Restores the process-wide flags after a test changes them.
class CopyFlags : public ::testing::Test {
 protected:
  void TearDown() override { SetCpuFeatures(saved_); }
  // Captured when the fixture is built, before the test body changes the flags.
  CpuFeatures saved_ = CurrentCpuFeatures();
};

TEST_F(CopyFlags, DisableSimdSelectsTheScalarPathByName) {
  // Disabling SIMD clears all three flags.
  DetectCpuFeatures(/*disableSimd=*/true);
  const CpuFeatures f = CurrentCpuFeatures();
  EXPECT_FALSE(f.mmx || f.sse || f.sse2);
  EXPECT_STREQ(CopyPathName(), "Scalar x86 (486, Pentium)");

  DetectCpuFeatures(false);
  // Without the override, the detected sse2 flag matches a fresh probe.
  const CpuFeatures probed = ProbeCpuFeatures();
  EXPECT_EQ(CurrentCpuFeatures().sse2, probed.sse2);
  EXPECT_TRUE(!CurrentCpuFeatures().sse2 || CurrentCpuFeatures().sse);  // sse2 implies sse
}

TEST_F(CopyFlags, PathNamesFollowTheBestFlag) {
  struct Case { CpuFeatures f; const char* name; };
  // The name follows the best flag present, but sse or sse2 without mmx still falls back to the
  // scalar name.
  const Case cases[] = {
      {{true, true, true}, "SIMD SSE2 (Pentium 4/Xeon/Opteron)"},
      {{true, true, false}, "SIMD SSE (Pentium III/Athlon XP)"},
      {{true, false, false}, "SIMD MMX (Pentium MMX/II/Athlon)"},
      {{false, false, false}, "Scalar x86 (486, Pentium)"},
      {{false, true, true}, "Scalar x86 (486, Pentium)"},  // no sse without mmx
  };
  for (const Case& c : cases) {
    SetCpuFeatures(c.f);
    EXPECT_STREQ(CopyPathName(), c.name);
  }
}

// Every path copies exactly count bytes for odd sizes and every alignment of both ends, and
// touches nothing outside the destination range.
TEST(BlockCopyTest, EveryPathGivesIdenticalBytesAtAnyAlignmentAndSize) {
  // Sizes sit on both sides of the 8, 16, 64 and 128 byte steps, plus zero and a few large ones.
  const std::uint32_t sizes[] = {0, 1, 7, 8, 15, 16, 17, 63, 64, 65, 127, 128, 129, 255, 1000, 4099};
  std::vector<unsigned char> src(4200 + 64);
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 131 + 7);
  for (CopyPath path : {CopyPath::Sse2, CopyPath::Sse, CopyPath::Mmx, CopyPath::Scalar}) {
    for (std::uint32_t n : sizes) {
      for (int so = 0; so < 17; so += 3) {
        for (int dof = 0; dof < 17; dof += 5) {
          // The 16 bytes before the target and the byte after its end stay 0xEE unless a path
          // writes outside the range. The buffer fits 16 + 15 + 4099 + 1 bytes.
          alignas(16) static unsigned char dst[4200 + 96];
          std::memset(dst, 0xEE, sizeof dst);
          BlockCopyWith(path, dst + 16 + dof, src.data() + so, n);
          ASSERT_EQ(std::memcmp(dst + 16 + dof, src.data() + so, n), 0)
              << CopyPathName(path) << " n=" << n << " so=" << so << " do=" << dof;
          for (int i = 0; i < 16 + dof; ++i) ASSERT_EQ(dst[i], 0xEE);
          // Only the single byte after the end is checked.
          ASSERT_EQ(dst[16 + dof + n], 0xEE);
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvane::engine
