// The search's own reading of the file's bytes for the raw-byte prefilter: large runs through
// the system cache on a handle of its own, so the viewer's block reader (and its cache) is left
// as it is. A RawScan walks byte ranges for candidates (see CandidateFinder) and finds the line
// feeds around them.
//
// Threads: the viewer thread only (the search step).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "search/candidate_find.h"

namespace orvane::search {

// Reads runs of the file by offset.
class RawReader {
 public:
  static constexpr std::uint32_t kRunBytes = 1u << 18;

  // Opens the file by name, or keeps the handle when it is already open on that name; false
  // (and nothing to read) unless it is the same file as `viewed` (volume and file index): a
  // file renamed away and replaced by another of the same name must not be read for it.
  bool Open(const std::string& name, const platform::ReadOnlyFile& viewed);
  // Reads up to count bytes at offset into buffer; a short read only at the end of the file.
  bool Read(std::uint64_t offset, std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got);
  // A buffer of kRunBytes for the caller's window, kept with the reader.
  std::uint8_t* Buffer();

 private:
  platform::ReadOnlyFile file_;
  std::string name_;
  std::vector<std::uint8_t> buffer_;
};

// Candidates and line feeds in the file's bytes, read through one window of the reader. Every
// call returns false when a read fails (Failed() then says so); the caller falls back to the
// plain path.
class RawScan {
 public:
  RawScan(RawReader& reader, const CandidatePlan& plan);

  // The first candidate position in [from, to) (a needle that begins there may run on past
  // `to`).
  bool NextCandidate(std::uint64_t from, std::uint64_t to, std::uint64_t* at);
  // The offset just past the first line feed at or after `from`; the end of the file when
  // there is none.
  bool LineEndAfter(std::uint64_t from, std::uint64_t* end);
  // The offset just past the last line feed in [floor, at); floor when there is none.
  bool LineStartBefore(std::uint64_t floor, std::uint64_t at, std::uint64_t* start);
  bool ByteAt(std::uint64_t offset, std::uint8_t* byte);
  bool Failed() const { return failed_; }

 private:
  // Makes the window start at offset (reading kRunBytes there); false at the end of the file.
  bool Load(std::uint64_t offset);
  // NextCandidate for a plan that runs its expression over the bytes.
  bool NextRegexCandidate(std::uint64_t from, std::uint64_t to, std::uint64_t* at);
  bool Covers(std::uint64_t offset) const { return offset >= start_ && offset < end_; }

  RawReader& reader_;
  CandidateFinder finder_;
  std::shared_ptr<RawRegex> regex_;    // the plan's expression, if it has one
  std::vector<std::uint8_t> always_;   // and the bytes that make their line a candidate
  bool alwaysHigh_ = false;            // every byte from 0x80 up does (always_ then holds none)
  std::uint8_t* buffer_;  // the reader's
  std::uint64_t start_ = 0, end_ = 0;  // the window: file bytes [start_, end_) in buffer_
  bool atFileEnd_ = false;             // end_ is the end of the file
  bool failed_ = false;
};

}  // namespace orvane::search
