// How many reads a jump costs: a chunk of lines parsed again from its seek point brings its
// bytes in with one transfer, not one read per block, also when the block cache is full of
// read-ahead nobody used (which once turned every jump into a series of single-block reads).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "engine/line_db_support.h"
#include "platform/posix/syscall_hooks.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

using test::TempDir;
using platform::posix::ScopedSyscall;
using platform::posix::SyscallTable;
using platform::posix::Syscalls;

// Every read of a file, counted on its way to the real call (ring reads as they complete).
std::atomic<int> g_reads{0};
ssize_t CountedPread(int fd, void* buffer, size_t count, off_t offset) {
  ++g_reads;
  return Syscalls().pread.real(fd, buffer, count, offset);
}
ssize_t CountedPreadv(int fd, const iovec* iov, int iovcnt, off_t offset) {
  ++g_reads;
  return Syscalls().preadv.real(fd, iov, iovcnt, offset);
}
int CountedRingResult(int, std::uint64_t, std::uint32_t, int result) {
  ++g_reads;
  return result;
}

TEST(ChunkReadsTest, AJumpReadsItsChunkWithOneTransfer) {
  TempDir dir;
  std::string bytes;
  std::mt19937 rng(5);
  for (int i = 0; i < 6000; ++i)
    bytes += "line " + std::to_string(i) + ' ' + std::string(rng() % 60, 'a' + i % 26) + "\n";
  // 4 KiB blocks, a cache of 16; a chunk of 512 lines spans about 5 blocks.
  TextDb t = MakeTextDb(dir.Write("jumps.txt", bytes), 32766, 9, 2, 12);
  WaitComplete(*t.db);
  const ReferenceLines ref = ParseReference(*t.parser, bytes);
  ASSERT_EQ(t.db->GetLineCount(), ref.lines.size());
  const std::uint64_t chunks = t.db->SeekPointCount();
  ASSERT_GE(chunks, 10u);

  ScopedSyscall<SyscallTable::PreadFn> pread(Syscalls().pread, &CountedPread);
  ScopedSyscall<SyscallTable::PreadvFn> preadv(Syscalls().preadv, &CountedPreadv);
  ScopedSyscall<SyscallTable::RingResultFn> ring(Syscalls().ring_result, &CountedRingResult);
  std::vector<std::uint64_t> order(chunks);
  for (std::uint64_t c = 0; c < chunks; ++c) order[c] = c;
  std::shuffle(order.begin(), order.end(), rng);
  const std::uint64_t blocks = t.file->BlockCount();
  for (const bool clogged : {false, true}) {
    SCOPED_TRACE(clogged ? "cache full of unused read-ahead" : "empty cache");
    for (std::uint64_t chunk : order) {
      const std::uint64_t line = std::min<std::uint64_t>((chunk << 9) + rng() % 512, ref.lines.size() - 1);
      SCOPED_TRACE(line);
      t.db->DropAllChunks();
      t.file->ResetCache();
      if (clogged) {
        // Two single-block reads in the other half of the file, each with its run of
        // read-ahead that nobody uses: the whole cache.
        const std::uint64_t far = chunk < chunks / 2 ? blocks - 20 : 0;
        const std::uint8_t* data = nullptr;
        ASSERT_TRUE(t.file->GetBlock(far, &data));
        ASSERT_TRUE(t.file->GetBlock(far + 10, &data));
      }
      const int before = g_reads;
      LineRecord* record = nullptr;
      ASSERT_TRUE(t.db->GetLine(line, &record));
      // The read that reaches the end of the file takes one more call to see the end.
      EXPECT_EQ(g_reads - before, chunk + 1 == chunks ? 2 : 1);
      EXPECT_EQ(*record, ref.lines[line]);
    }
  }
}

}  // namespace
}  // namespace orvane::engine
