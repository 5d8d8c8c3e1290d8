// Counted lines kept compactly until they are published (the segmented scan), in 16-bit words:
// per line byteLength * 2 + continued (a byteLength of kLongLine or more: kLongLine * 2 +
// continued, then the length in four words, lowest first), and for a continued line one more
// word, its carry. One word for the usual line (as little memory as a file of empty lines
// needs), read back without a loop per byte.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace orvane::engine {

class LineCode {
 public:
  using Word = std::uint16_t;
  static constexpr Word kLongLine = 0x7FFF;
  static constexpr std::size_t kMostWords = 6;  // the words of one line at most

  // Room for `lines` more lines: where the next goes. Write them with Put, then End.
  Word* Extend(std::size_t lines) { return ExtendWords(lines * kMostWords); }
  // Room for `words` more words (lines of one word each: shorter than kLongLine, not continued).
  Word* ExtendWords(std::size_t words) {
    if (capacity_ - size_ < words) Grow(size_ + words);
    return data_.get() + size_;
  }
  // One line at p (within the room Extend made): just past it.
  static Word* Put(Word* p, std::uint64_t byteLength, bool continued, std::uint16_t carry) {
    const unsigned flag = continued ? 1 : 0;
    if (byteLength < kLongLine) {
      *p++ = static_cast<Word>(byteLength << 1 | flag);
    } else {
      *p++ = static_cast<Word>(kLongLine << 1 | flag);
      for (int shift = 0; shift < 64; shift += 16) *p++ = static_cast<Word>(byteLength >> shift);
    }
    if (continued) *p++ = carry;
    return p;
  }
  // The lines written end at p.
  void End(const Word* p) { size_ = static_cast<std::size_t>(p - data_.get()); }
  const Word* begin() const { return data_.get(); }
  const Word* end() const { return data_.get() + size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  // Exchanges the words and the room of two codes (a published segment's room goes to the next).
  void Swap(LineCode& other) noexcept {
    data_.swap(other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  // One line from p on (p moves past it).
  static std::uint64_t Take(const Word*& p, bool* continued, std::uint16_t* carry) {
    const Word v = *p++;
    std::uint64_t length = v >> 1;
    if (length == kLongLine) {
      length = 0;
      for (int shift = 0; shift < 64; shift += 16) length |= static_cast<std::uint64_t>(*p++) << shift;
    }
    *continued = (v & 1) != 0;
    *carry = *continued ? static_cast<std::uint16_t>(*p++) : 0;
    return length;
  }
  // Lines from p on, at most `lines` and not past end, while each is one word and not
  // continued: their byte lengths added to *bytes, p moved past them; how many.
  static std::size_t TakeUsual(const Word*& p, const Word* end, std::size_t lines, std::uint64_t* bytes) {
    const Word* const stop = p + std::min<std::size_t>(lines, static_cast<std::size_t>(end - p));
    const Word* q = p;
    std::uint64_t sum = 0;  // twice the bytes: the words of such lines are even
    for (; q != stop && (*q & 1) == 0 && *q != (kLongLine << 1); ++q) sum += *q;
    *bytes += sum >> 1;
    const auto taken = static_cast<std::size_t>(q - p);
    p = q;
    return taken;
  }

 private:
  void Grow(std::size_t least) {
    const std::size_t capacity = std::max({std::size_t{4096}, capacity_ * 2, least});
    std::unique_ptr<Word[]> grown(new Word[capacity]);
    if (size_) std::memcpy(grown.get(), data_.get(), size_ * sizeof(Word));
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  std::unique_ptr<Word[]> data_;
  std::size_t size_ = 0, capacity_ = 0;  // in words
};

}  // namespace orvane::engine
