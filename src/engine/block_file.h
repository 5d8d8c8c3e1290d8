// The block file reader: the only way the engine reads the viewed file.
//
// A BlockFile opens the file read-only (shared with writers), divides it into blocks of a
// power-of-two size and keeps recently used blocks in its own cache, so a large file can be
// read with the system file cache bypassed. Blocks can be read ahead with asynchronous reads
// (Prefetch); their completions run on the thread that created the object, and only while that
// thread waits inside this object (WaitPending, or any operation that needs a pending block).
//
// Ownership and threads: one owner thread uses an object (the viewer its file, the scanner its
// private Clone); every operation takes the object's OwnerLock, so another thread may call the
// lock-free queries (GetSize, DiskSize, GetLastWriteTime, DiskLastWriteTime, HasChanged, Status)
// at any time. Asynchronous reads are started only on the creator thread.
//
// Pointers into the cache (GetBlock, PeekBlock) stay valid until their block leaves the cache.
// Blocks leave in least-recently-used order when a new block needs a buffer, and all at once on
// ResetCache, on RefreshSize when the size changed, and on destruction. Two guarantees make the
// scanner's pattern (take a block, prefetch further blocks, then read the first through its
// pointer) safe even with the smallest cache:
//   - the block most recently returned by GetBlock/PeekBlock is never chosen for eviction;
//   - the cache holds at least two blocks;
// and Prefetch never evicts a block that is still being read or that an earlier prefetch
// brought in and nobody has used yet (it then does nothing instead).
//
// Fault injection: SetReadFaultHook installs a function consulted on every block read; it can
// make a read fail with a given system error, come back short, or refuse to start an
// asynchronous read. Clones inherit the hook. Meant for tests of this reader and of its callers
// (line database, scanner, search).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/lru_map.h"
#include "engine/owner_lock.h"
#include "platform/file.h"
#include "platform/types.h"

namespace orvane::engine {

enum class BlockFileStatus : std::uint32_t {
  Ok = 0,
  EndOfFile = 1,   // Read at or past the recorded size; an asynchronous read hit the end
  OpenFailed = 2,  // the file could not be opened
  ReadFailed = 3,  // a block could not be read
  OutOfRange = 5,  // Seek at or past the size; a block number at or past the block count
};

// Where a block read is when the fault hook is asked.
enum class ReadStage {
  Synchronous,    // a blocking read of the block is about to be made
  StartAsync,     // an asynchronous read is about to be started
  CompleteAsync,  // an asynchronous read has completed
};

// What the fault hook wants to happen to a read.
struct ReadFault {
  enum Kind { None, Fail, Short } kind = None;
  std::uint32_t osError = 5;  // for Fail (and a refused asynchronous start)
  std::uint32_t bytes = 0;    // for Short: the number of bytes the read delivers
};
using ReadFaultHook = std::function<ReadFault(std::uint64_t block, ReadStage stage)>;

// The reader's settings. The defaults are those of the settings catalogue.
struct BlockFileSettings {
  std::uint32_t blockSizeLog2 = 13;       // "BlockSizeLog2", 12..20
  std::uint32_t fileCacheSizeKB = 2048;   // "FileCacheSizeKB"
  bool allowNonCached = true;             // "AllowNonCached"
  std::uint32_t nonCachedMinSizeKB = 20480;  // "NonCachedMinSizeKB"
  bool prefetching = true;                // "Prefetching"
};

// Windows-style open arguments, kept for Clone.
inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kShareReadWrite = 3;
inline constexpr std::uint32_t kOpenExisting = 3;

class BlockFile {
 public:
  // Never throws for a file that cannot be opened: Status() says OpenFailed and LastOsError()
  // why. blockShift is clamped to 12..20; the cache holds at least two blocks.
  // flagsAndAttributes: platform::kFlagSequentialScan, kFlagNoBuffering (kFlagOverlapped is
  // implied for the second handle used by prefetching).
  BlockFile(std::string fileName, std::uint32_t blockShift, std::uint32_t cacheBytes,
            std::uint32_t desiredAccess, std::uint32_t shareMode, std::uint32_t creationDisposition,
            std::uint32_t flagsAndAttributes, bool prefetch);
  virtual ~BlockFile();
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  // The synchronous handle (for the file's identity, GetInformation). No lock.
  virtual platform::ReadOnlyFile& GetHandle();
  // A new reader of the same file with the same parameters, owned and created by the calling
  // thread. cacheBytes 0: the same cache capacity.
  virtual std::unique_ptr<BlockFile> Clone(std::uint32_t cacheBytes = 0);

  // Copies up to count bytes from the position and advances it. count 0: true, 0 bytes, status
  // unchanged. At or past the size: EndOfFile. A read crossing the end delivers what is there.
  // A block that cannot be read in full: ReadFailed, position unchanged.
  bool Read(void* destination, std::uint64_t count, std::uint64_t* bytesRead = nullptr);
  // True only for position < size (else OutOfRange, position unchanged).
  bool Seek(std::uint64_t position);
  std::uint64_t Tell();

  // The recorded size and last-write time (no lock).
  std::uint64_t GetSize() const { return size_.load(std::memory_order_acquire); }
  platform::FileTime GetLastWriteTime() const { return lastWriteTime_.load(std::memory_order_acquire); }
  // The system's view now (no lock; the recorded values do not change). 0 when not open.
  std::uint64_t DiskSize() const;
  platform::FileTime DiskLastWriteTime() const;
  // Records the size now; a changed size resets the cache.
  void RefreshSize();
  void RefreshTime();
  // Waits for pending reads, drops every block and rebuilds the cache for the recorded size.
  void ResetCache();

  // Makes a block present (or pending, when asynchronous and a read could be started).
  // OutOfRange for block >= BlockCount(); a failed read returns false with status Ok.
  bool LoadBlock(std::uint64_t block, bool asynchronous);
  // Loads the block and returns its bytes: *validBytes (optional) is the number of file bytes in
  // it (blockSize except for the last block). False and ReadFailed when it cannot be read.
  bool GetBlock(std::uint64_t block, const std::uint8_t** data, std::uint32_t* validBytes = nullptr);
  // The bytes of a cached block only; makes it most recently used. A pending block is waited
  // for (that block only: reads further ahead stay in flight).
  bool PeekBlock(std::uint64_t block, const std::uint8_t** data, std::uint32_t* validBytes = nullptr);
  // Makes the blocks holding bytes [offset, offset + bytes) present for a caller about to read
  // them all (a chunk of lines parsed again after a jump): every run of consecutive blocks that
  // are neither cached nor pending is read with one synchronous transfer, instead of one read per
  // block. At most half the cache is loaded, from the span's start; blocks the fault hook has a
  // fault for are left to GetBlock. Works on any thread. False when a read failed (GetBlock then
  // reads the block again and reports the error); the status is left as it was.
  bool LoadSpan(std::uint64_t offset, std::uint64_t bytes);
  // Starts an asynchronous read of the block holding byteOffset when prefetching is on, the
  // caller is the creator thread and the block is not cached; else does nothing.
  void Prefetch(std::uint64_t byteOffset);
  // Returns when no read of this object is pending. On the creator thread it runs completions;
  // on any other thread (which cannot receive them) it detaches the pending reads: their blocks
  // leave the cache and their buffers are freed when the completions eventually run.
  void WaitPending();

  BlockFileStatus Status() const { return status_.load(std::memory_order_acquire); }
  std::uint32_t LastOsError() const { return osError_.load(std::memory_order_acquire); }
  std::uint32_t BlockSize() const { return blockSize_; }
  std::uint32_t BlockShift() const { return blockShift_; }
  std::uint64_t BlockCount();
  std::uint64_t CacheBlocks() const { return cacheBlocks_; }
  std::string FileName();
  // Estimated bytes used by the cache and the object, for the file-information page.
  std::uint64_t MemoryUsage();
  // The same estimate for a clone whose cache is full.
  std::uint64_t FullCacheMemoryUsage() const;
  // Number of reads started and not yet completed; true when the synchronous read path bypasses
  // the system file cache.
  std::int32_t PendingReads();
  bool BypassesSystemCache() const { return file_.BypassesCache(); }
  bool PrefetchAllowed() const { return prefetch_; }

  void SetReadFaultHook(ReadFaultHook hook);
  // The installed hook (empty when none), for readers that open the same file their own way.
  ReadFaultHook GetReadFaultHook();

  // Holds the object's lock for a scope (callers that do several operations as one).
  class LockGuard {
   public:
    explicit LockGuard(BlockFile& file) : guard_(file.lock_) {}

   private:
    OwnerLock::Guard guard_;
  };

 private:
  struct AsyncLink;
  struct AsyncReadRecord;

  // A cached block. ready is false while an asynchronous read fills the buffer; used is false
  // for a prefetched block nobody has asked for yet.
  struct BlockEntry {
    std::uint8_t* buffer = nullptr;
    bool ready = true;
    bool used = true;
    std::uint32_t validBytes = 0;
    AsyncReadRecord* record = nullptr;  // the outstanding read while !ready
  };
  using BlockCache = LruMap<BlockEntry, PooledNodes>;

  void SetStatus(BlockFileStatus status, std::uint32_t osError = 0);
  std::uint32_t ExpectedBytes(std::uint64_t block) const;
  std::uint8_t* AllocateBuffer() const;
  void FreeBuffer(std::uint8_t* buffer) const;
  // A buffer for a new block: a fresh one while the cache has room, else the buffer of the
  // oldest block that may be evicted. forPrefetch: never wait, never evict an unused prefetched
  // block; null when nothing may go.
  // held: buffers already taken and not yet in the cache, which count against its capacity.
  std::uint8_t* TakeBuffer(bool forPrefetch, std::uint64_t held = 0);
  bool StartAsyncBlockRead(std::uint64_t block);
  // Reads the block synchronously together with the uncached blocks that follow it (a run
  // bounded by kMaxRunBlocks and half the cache) in one transfer when the file was opened for
  // sequential access; the followers enter the cache as unused read-ahead. coalesce false, or
  // a file not opened for sequential access: the block alone.
  bool ReadBlockNow(std::uint64_t block, bool coalesce = true);
  // Reads the block and up to maxRun - 1 following blocks that are neither cached nor pending
  // in one transfer. forSpan: the caller wants every block of the run (LoadSpan), so followers
  // may take the buffers of unused read-ahead and enter the cache as used; otherwise they are
  // read-ahead that never displaces other read-ahead.
  bool ReadRun(std::uint64_t block, std::uint64_t maxRun, bool forSpan);
  // Applies a fault to a synchronous read's result and enters the block, or records the error.
  bool FinishBlockRead(std::uint64_t block, std::uint8_t* buffer, bool ok, std::uint32_t got,
                       std::uint32_t err, const ReadFault& fault);
  void DropAllBlocks();
  void DetachPending();
  // Waits until the pending block is ready (other reads keep going); false when its read failed
  // and it left the cache, or when the calling thread cannot receive its completion.
  bool WaitForBlock(std::uint64_t block);
  // Applies the completions that have arrived: marks blocks ready, or drops blocks whose read
  // failed or came back short.
  void ApplyCompletions();
  static void OnReadCompleted(void* context, std::uint32_t osError, std::uint32_t bytesRead);
  void ApplyCompletion(AsyncReadRecord* record);
  ReadFault AskFaultHook(std::uint64_t block, ReadStage stage) const;

  // Lock order: lock_ may be taken while a line source's lock is held, never the reverse.
  // link_'s mutex is taken under lock_ or alone (by a completion), never the other way round.
  OwnerLock lock_;

  // Readable without the lock (atomics); written under lock_.
  std::atomic<BlockFileStatus> status_{BlockFileStatus::Ok};
  std::atomic<std::uint32_t> osError_{0};
  std::atomic<platform::FileTime> lastWriteTime_{0};
  std::atomic<std::uint64_t> size_{0};

  // Guarded by lock_.
  std::uint64_t position_ = 0;
  const std::string fileName_;
  platform::ReadOnlyFile file_;       // synchronous handle; not open after a failed open
  std::uint32_t blockShift_;
  std::uint32_t blockSize_;
  std::uint32_t blockMask_;
  std::uint64_t blockCount_ = 0;
  std::uint64_t cacheBlocks_ = 0;
  std::unique_ptr<BlockCache> cache_;
  std::int32_t pending_ = 0;  // asynchronous reads started and not yet applied (attached ones)
  std::uint32_t readError_ = 0;  // system error of the last failed block read
  std::uint64_t pinned_ = BlockCache::kNone;  // block most recently returned by PeekBlock
  std::vector<std::uint8_t*> runBuffers_;      // scratch of ReadBlockNow, empty between calls
  // Shared with outstanding read records; holds the overlapped handle, so a handle that reads
  // are still using stays open after the object is gone.
  std::shared_ptr<AsyncLink> link_;
  ReadFaultHook faultHook_;

  // Fixed after construction.
  const std::uint32_t desiredAccess_, shareMode_, creationDisposition_, flagsAndAttributes_;
  const bool prefetch_;
  const std::uint32_t creatorThread_;
};

// Opens a file for viewing: a probe open for its size, then the final open with sequential
// access, and with the system cache bypassed when allowed and the file is at least
// nonCachedMinSizeKB large. Status() of the result tells whether it worked.
std::unique_ptr<BlockFile> OpenForViewing(const std::string& fileName, const BlockFileSettings& settings);

// True when the file's size or last-write time on disk differs from the recorded one.
bool HasChanged(const BlockFile& file);

}  // namespace orvane::engine
