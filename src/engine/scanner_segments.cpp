// The scan of a long range by several threads: the range is cut into segments at line feeds,
// this thread and its helpers parse segments as they claim them, and this thread publishes them
// in file order (see scanner_thread.h).
//
// A segment's nominal range is [from, to). Its lines begin just after the first line feed at or
// past `from` (the first segment: at the scan's start) and end just after the first line feed at
// or past `to`, or at the end of the range. Both ends are found by reading the file, by the two
// threads that parse the neighbouring segments; if the file changed between those reads they
// disagree, and the scan stops at the end of the earlier segment as it stops on a short read (the
// next tail update reads the file as it is then). So every published line describes bytes that
// were read together.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/block_file.h"
#include "engine/line_code.h"
#include "engine/line_parser.h"
#include "engine/scanner_thread.h"
#include "engine/sequential_reader.h"

namespace orvane::engine {

namespace {

std::atomic<std::uint32_t> gSegmentBytes{ScanSegmenting{}.segmentBytes};
std::atomic<std::uint32_t> gSegmentHelpers{ScanSegmenting{}.helpers};

// Input parsed between two looks at the lines (and, for the segment being published, two
// publications).
constexpr std::uint32_t kSegmentSliceBytes = 64 * 1024;
// Lines published under one taking of the database lock.
constexpr std::uint32_t kLinesPerLock = 4096;

std::uint32_t HelperCount() {
  if (const std::uint32_t asked = gSegmentHelpers.load()) return asked;
  const unsigned processors = std::thread::hardware_concurrency();
  return processors > 1 ? std::min(processors - 1, 3u) : 0;
}

// One segment. Before `done` its fields belong to the thread that claimed it; after, to the
// publisher (the hand-over is under Segments::mutex).
struct ScanSegment {
  std::uint64_t from = 0, to = 0;  // nominal range
  LineCode code;                   // lines not yet published
  std::uint64_t begin = 0;         // where its first line begins
  std::uint64_t end = 0;           // just past the last byte parsed
  std::uint64_t trailing = 0;      // bytes at the end of the file that joined the line before
  std::uint32_t widest = 0;
  bool begun = false;  // begin is known
  bool empty = false;  // no line feed in [from, to): no line begins in it
  bool atFileEnd = false;  // the parse reached the end of the range and was flushed
  // Why the parse ended early: a reader's kShort or kFailed (osError), or kOk for a cancel.
  bool stoppedEarly = false;
  SequentialReader::Status readStatus = SequentialReader::Status::kEnd;
  std::uint32_t osError = 0;
};

// Parses one segment with a parser of its own, keeping its lines in the segment's code.
class SegmentParser {
 public:
  SegmentParser(BlockFile& file, LineParser& parser, std::uint64_t rangeEnd, const std::atomic<bool>& cancel,
                const CFileLinesDB& db)
      : file_(file), parser_(parser), rangeEnd_(rangeEnd), cancel_(cancel), db_(db) {}

  // first: the scan's first segment, begun with the parser as the caller left it. afterSlice is
  // called after each slice with the segment (its begin is known from the first call on).
  template <typename AfterSlice>
  void Parse(ScanSegment& seg, bool first, AfterSlice afterSlice) {
    SequentialReaderOptions options;
    // Cached: the other threads keep the processors busy, no read-ahead thread. Uncached: the
    // usual asynchronous reads in flight, which need no thread.
    options.cachedRunsInFlight = 1;
    options.pool = &buffers_;
    options.files = &files_;
    std::unique_ptr<SequentialReader> reader = OpenSequentialReader(file_, seg.from, seg.to, options);
    if (reader->GetStatus() == SequentialReader::Status::kOpenFailed) return Stop(seg, *reader);
    ByteSpan span;
    std::uint32_t pos = 0;
    if (first) {
      seg.begin = seg.from;
      seg.begun = true;
    } else {
      // The segment's lines begin after the first line feed in its range.
      for (;;) {
        if (!reader->Next(&span)) {
          if (reader->GetStatus() == SequentialReader::Status::kEnd)
            seg.empty = true;
          else
            Stop(seg, *reader);
          return;
        }
        if (const void* lf = std::memchr(span.data, 10, span.size)) {
          pos = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(lf) - span.data) + 1;
          break;
        }
      }
      seg.begin = span.offset + pos;
      seg.begun = true;
      // The state after a line feed, whatever came before it; its line is not the segment's.
      parser_.Reset(0);
      const std::uint8_t lineFeed = 10;
      parser_.PutBytes(&lineFeed, 1);
      parser_.PopLine(true);
    }
    seg.end = seg.begin;
    for (;;) {
      if (!Feed(seg, span.data + pos, span.size - pos, afterSlice)) return;
      pos = 0;
      if (!reader->Next(&span)) break;
    }
    if (reader->GetStatus() != SequentialReader::Status::kEnd) return Stop(seg, *reader);
    // On to the first line feed past the nominal end: it is usually near, so the reads start
    // small and grow (a reader's range is also what it asks the cache about).
    std::uint64_t step = 64 * 1024;
    for (std::uint64_t at = seg.to; at < rangeEnd_; at += step, step = std::min<std::uint64_t>(step * 2, kSegmentSliceBytes * 128)) {
      step = std::min(step, rangeEnd_ - at);
      SequentialReaderOptions small;
      small.runBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(step, 1u << 20));
      small.runsInFlight = 1;
      small.pool = &buffers_;
      small.files = &files_;
      reader = OpenSequentialReader(file_, at, at + step, small);
      if (reader->GetStatus() == SequentialReader::Status::kOpenFailed) return Stop(seg, *reader);
      while (reader->Next(&span)) {
        const void* lf = std::memchr(span.data, 10, span.size);
        const std::uint32_t n =
            lf ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(lf) - span.data) + 1 : span.size;
        if (!Feed(seg, span.data, n, afterSlice)) return;
        if (lf) return;
      }
      if (reader->GetStatus() != SequentialReader::Status::kEnd) return Stop(seg, *reader);
    }
    // The end of the range: what the parser still holds makes the last line.
    parser_.Flush();
    parser_.DrainCoded(seg.code, &seg.widest);
    seg.trailing = parser_.TakeTrailingBytes();
    seg.atFileEnd = true;
    afterSlice(seg);
  }

 private:
  template <typename AfterSlice>
  bool Feed(ScanSegment& seg, const std::uint8_t* data, std::uint32_t count, AfterSlice& afterSlice) {
    while (count > 0) {
      if (cancel_.load(std::memory_order_relaxed) || db_.IsAbortRequested()) {
        seg.stoppedEarly = true;
        seg.readStatus = SequentialReader::Status::kOk;
        return false;
      }
      const std::uint32_t slice = std::min(count, kSegmentSliceBytes);
      parser_.PutBytesCoded(data, slice, seg.code, &seg.widest);
      seg.end += slice;
      data += slice;
      count -= slice;
      afterSlice(seg);
    }
    return true;
  }

  static void Stop(ScanSegment& seg, const SequentialReader& reader) {
    seg.stoppedEarly = true;
    seg.readStatus = reader.GetStatus();
    seg.osError = reader.OsError();
  }

  BlockFile& file_;
  LineParser& parser_;
  std::uint64_t rangeEnd_;
  const std::atomic<bool>& cancel_;
  const CFileLinesDB& db_;
  RunBufferPool buffers_;
  // The file, kept open from one segment to the next (for this scan only: a later scan opens
  // the file under its name again).
  ReaderFiles files_;
};

// The segments of one scan and their hand-over between the threads. mutex guards claimed,
// published, done, spare and segments' slots; it is taken alone.
struct Segments {
  std::mutex mutex;
  std::condition_variable changed;  // a segment was done or published, or cancel was set
  std::vector<std::unique_ptr<ScanSegment>> slots;
  std::vector<bool> done;
  std::size_t claimed = 0;    // segments handed to a thread
  std::size_t published = 0;  // segments this thread has published
  std::size_t window = 0;     // claims stay below published + window (memory for kept lines)
  std::atomic<bool> cancel{false};
  // Line codes of published segments, emptied, with their room: a claimed segment takes one, so
  // that its lines go to memory already in use instead of fresh pages.
  std::vector<std::unique_ptr<LineCode>> spare;

  // The next segment to parse, or false when there is none left (or cancel); waits while the
  // window is full unless `noWait`.
  bool Claim(std::size_t* k, bool noWait) {
    std::unique_lock hold(mutex);
    for (;;) {
      if (cancel || claimed >= slots.size()) return false;
      if (claimed < published + window) break;
      if (noWait) return false;
      changed.wait(hold);
    }
    *k = claimed++;
    if (!spare.empty()) {
      slots[*k]->code.Swap(*spare.back());
      spare.pop_back();
    }
    return true;
  }
  // Called by the publisher with a segment it has published.
  void Recycle(ScanSegment& seg) {
    auto code = std::make_unique<LineCode>();
    code->Swap(seg.code);
    code->clear();
    std::lock_guard hold(mutex);
    spare.push_back(std::move(code));
  }
  void MarkDone(std::size_t k) {
    {
      std::lock_guard hold(mutex);
      done[k] = true;
    }
    changed.notify_all();
  }
};

}  // namespace

void SetScanSegmenting(const ScanSegmenting& segmenting) {
  gSegmentBytes = std::max<std::uint32_t>(1, segmenting.segmentBytes);
  gSegmentHelpers = segmenting.helpers;
}

// Whether ScanBlocks hands the range to ScanSegments.
bool ScannerThread::SplitsRange(std::uint64_t startOffset, std::uint64_t size) const {
  return parser_->RestartsAfterLineFeed() && HelperCount() > 0 && size > startOffset &&
         size - startOffset >= 2 * std::uint64_t{gSegmentBytes.load()};
}

ScannerThread::ScanOutcome ScannerThread::ScanSegments(std::uint64_t startOffset, std::uint64_t size) {
  CFileLinesDB& db = *database_;
  const std::uint64_t segmentBytes = gSegmentBytes.load();
  Segments segments;
  const std::size_t count = static_cast<std::size_t>((size - startOffset + segmentBytes - 1) / segmentBytes);
  segments.slots.resize(count);
  segments.done.assign(count, false);
  for (std::size_t k = 0; k < count; ++k) {
    auto seg = std::make_unique<ScanSegment>();
    seg->from = startOffset + k * segmentBytes;
    seg->to = std::min(size, seg->from + segmentBytes);
    segments.slots[k] = std::move(seg);
  }

  // The helpers, each with a parser of its own in counting mode.
  const std::uint32_t helperCount = HelperCount();
  segments.window = 2 * (std::size_t{helperCount} + 1);
  std::vector<std::unique_ptr<LineParser>> parsers;
  std::vector<std::thread> helpers;
  for (std::uint32_t i = 0; i < helperCount; ++i) {
    parsers.push_back(parser_->Clone());
    parsers.back()->SetCounting(true);
  }
  auto help = [&](LineParser& parser) {
    SegmentParser worker(*file_, parser, size, segments.cancel, db);
    std::size_t k = 0;
    while (segments.Claim(&k, false)) {
      worker.Parse(*segments.slots[k], false, [](ScanSegment&) {});
      segments.MarkDone(k);
    }
  };
  segments.claimed = 1;  // the first segment is this thread's: it begins with the scan's parser
  for (std::uint32_t i = 0; i < helperCount; ++i) {
    try {
      helpers.emplace_back(help, std::ref(*parsers[i]));
    } catch (const std::system_error&) {
      break;  // fewer helpers; this thread parses what they do not
    }
  }
  auto stopHelpers = [&] {
    {
      // Under the mutex: a helper between its look at cancel and its wait would miss the wake.
      std::lock_guard hold(segments.mutex);
      segments.cancel = true;
    }
    segments.changed.notify_all();
    for (std::thread& t : helpers) t.join();
  };

  // Publishing, in file order.
  std::uint64_t offset = startOffset;
  std::uint64_t line = startLine_;
  std::uint32_t widest = db.GetWidestLine();
  auto progress = [&] {
    db.SetProgress(size ? static_cast<float>(static_cast<double>(offset) / static_cast<double>(size) * 100.0) : 100.0f);
    if (line > 0) db.SetAverageLineBytes(static_cast<double>(offset) / static_cast<double>(line));
  };
  // The lines in seg.code (then emptied), a lock's worth at a time.
  auto publish = [&](ScanSegment& seg) {
    const LineCode::Word* p = seg.code.begin();
    const LineCode::Word* const end = seg.code.end();
    const std::uint64_t chunkMask = db.chunkMask_;
    while (p < end) {
      OwnerLock::Guard guard(db.lock_);
      // In locals, so that the loop keeps them in registers between seek points.
      std::uint64_t at = offset, count = line;
      for (std::uint32_t n = 0; n < kLinesPerLock && p < end;) {
        if ((count & chunkMask) != 0) {
          // The usual lines before the next seek point, in one pass.
          const std::uint64_t room = std::min<std::uint64_t>(chunkMask + 1 - (count & chunkMask), kLinesPerLock - n);
          const std::size_t usual = LineCode::TakeUsual(p, end, static_cast<std::size_t>(room), &at);
          count += usual;
          n += static_cast<std::uint32_t>(usual);
          if (usual == room || p == end) continue;
        }
        bool continued = false;
        std::uint16_t carry = 0;
        const std::uint64_t length = LineCode::Take(p, &continued, &carry);
        // The seek point goes in before the count can pass the line.
        if ((count & chunkMask) == 0) db.AddSeekPoint(count, at, continued, carry);
        at += length;
        ++count;
        ++n;
      }
      offset = at;
      line = count;
      progress();
      widest = std::max(widest, seg.widest);
      db.SetWidestLine(static_cast<std::uint16_t>(std::min<std::uint32_t>(widest, 0xFFFF)));
      if (line > hiveLineCount_) db.SetLineCount(line);
    }
    seg.code.clear();
  };
  // Whether the segment continues the published lines (else the file changed under the scan).
  auto follows = [&](const ScanSegment& seg) { return seg.empty ? offset >= seg.to : seg.begin == offset; };

  std::size_t next = 0;  // the segment to publish next
  std::size_t own = 0;   // the segment this thread claimed (the first one to begin with)
  bool owning = true;
  ScanOutcome outcome = ScanOutcome::kEnd;
  auto changedUnder = [&] {
    outcome = ScanOutcome::kStopped;
    writeHive_ = false;
  };
  SegmentParser worker(*file_, *parser_, size, segments.cancel, db);
  while (next < count) {
    if (!owning) {
      bool ready = false;
      {
        std::lock_guard hold(segments.mutex);
        ready = segments.done[next];
      }
      if (!ready) owning = segments.Claim(&own, true);
      if (!ready && !owning) {
        // Every segment this thread may take is taken: wait for the one due.
        std::unique_lock hold(segments.mutex);
        segments.changed.wait(hold, [&] { return segments.done[next] || segments.cancel; });
        if (!segments.done[next]) {
          outcome = ScanOutcome::kStopped;
          break;
        }
      }
    }
    bool streamed = false;
    if (owning) {
      owning = false;
      ScanSegment& seg = *segments.slots[own];
      if (own != next) {
        worker.Parse(seg, false, [](ScanSegment&) {});
        segments.MarkDone(own);
        continue;
      }
      // The segment due: published while it is parsed, slice by slice.
      bool checked = false, broken = false;
      worker.Parse(seg, own == 0, [&](ScanSegment& s) {
        if (broken) return;
        if (!checked) {
          checked = true;
          if (!follows(s)) {
            broken = true;
            segments.cancel = true;
            return;
          }
        }
        publish(s);
      });
      if (broken || (!checked && seg.empty && !follows(seg))) {
        changedUnder();
        break;
      }
      streamed = true;
      segments.MarkDone(own);
    }
    ScanSegment& seg = *segments.slots[next];
    if (!streamed && (seg.begun || seg.empty)) {
      // Parsed ahead, by a helper or this thread: it must continue the published lines.
      if (!follows(seg)) {
        changedUnder();
        break;
      }
      publish(seg);
    }
    if (seg.stoppedEarly) {
      if (seg.readStatus == SequentialReader::Status::kOk) {
        outcome = ScanOutcome::kStopped;  // cancelled or aborted
      } else {
        writeHive_ = false;
        if (seg.readStatus == SequentialReader::Status::kFailed ||
            seg.readStatus == SequentialReader::Status::kOpenFailed) {
          readError_ = seg.osError;
          outcome = ScanOutcome::kFailed;
        } else {
          outcome = ScanOutcome::kStopped;  // the file ends earlier now
        }
      }
      break;
    }
    offset += seg.trailing;
    segments.Recycle(seg);
    {
      std::lock_guard hold(segments.mutex);
      segments.published = ++next;
    }
    segments.changed.notify_all();
    if (seg.atFileEnd) break;  // it ran to the end of the range: no later line feed was there
  }
  stopHelpers();

  if (outcome != ScanOutcome::kEnd) return outcome;
  {
    OwnerLock::Guard guard(db.lock_);
    progress();
    db.SetWidestLine(static_cast<std::uint16_t>(std::min<std::uint32_t>(widest, 0xFFFF)));
    if (line > hiveLineCount_) db.SetLineCount(line);
  }
  writeHive_ = true;
  scannedBytes_ = offset;
  return ScanOutcome::kEnd;
}

}  // namespace orvane::engine
