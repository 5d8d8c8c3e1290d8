// The hive (index file) loader. Byte 0 picks the mode:
//   even  the rest is a hive file: whatever ParseHive accepts serialises to exactly the same
//         bytes (the layout leaves no freedom), and what it rejects leaves the output alone;
//   odd   the rest describes contents (header fields, then seek points from 9-byte groups),
//         made valid the way the database builds them (offsets non-decreasing within the
//         source size): Parse(Serialise(x)) == x; then the bytes get a flipped bit or lose or
//         gain a byte and go through the checks of a file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/hive_format.h"
#include "fuzz_input.h"

namespace {

using orvane::engine::HiveContents;
using orvane::fuzz::Check;

void CheckFile(const std::uint8_t* bytes, std::size_t size) {
  HiveContents sentinel;
  sentinel.lineCount = 12345;
  HiveContents parsed = sentinel;
  if (!orvane::engine::ParseHive(bytes, size, &parsed)) {
    Check(parsed == sentinel, "a rejected file leaves the output alone");
    return;
  }
  Check(parsed.offsets.size() == parsed.continued.size(), "one flag per seek point");
  const std::vector<std::uint8_t> again = orvane::engine::SerializeHive(parsed);
  Check(again.size() == size && std::equal(again.begin(), again.end(), bytes), "an accepted file serialises to the same bytes");
}

void CheckContents(orvane::fuzz::Input& in) {
  HiveContents c;
  c.source.creationTime = in.Dword() | std::uint64_t{in.Dword()} << 32;
  c.source.lastWriteTime = in.Dword() | std::uint64_t{in.Dword()} << 32;
  c.source.size = in.Dword() | std::uint64_t{in.Byte()} << 32;
  c.lineCount = in.Dword();
  c.widestLine = in.Dword();
  const std::uint64_t bits = in.Dword() | std::uint64_t{in.Dword()} << 32;
  std::memcpy(&c.averageLineLength, &bits, sizeof bits);
  if (std::isnan(c.averageLineLength)) c.averageLineLength = 0;  // NaN never equals itself
  const std::uint8_t damage = in.Byte();
  const std::uint16_t damageAt = in.Word();
  while (in.RestSize() >= 9) {
    const std::uint64_t raw = in.Dword() | std::uint64_t{in.Dword()} << 32;
    c.offsets.push_back(c.source.size == 0 ? 0 : raw % (c.source.size + 1));
    c.continued.push_back(in.Byte() & 1);
  }
  std::sort(c.offsets.begin(), c.offsets.end());

  std::vector<std::uint8_t> bytes = orvane::engine::SerializeHive(c);
  std::uint64_t expected = 0;
  Check(orvane::engine::HiveFileBytes(c.offsets.size(), &expected) && bytes.size() == expected, "the file has its stated length");
  HiveContents back;
  Check(orvane::engine::ParseHive(bytes.data(), bytes.size(), &back) && back == c, "Parse(Serialise(x)) == x");

  // Damage: flip one bit, or cut or extend the file by one byte.
  switch (damage % 3) {
    case 0: bytes[damageAt % bytes.size()] ^= static_cast<std::uint8_t>(1u << (damage / 3 % 8)); break;
    case 1: bytes.pop_back(); break;
    default: bytes.push_back(damage); break;
  }
  CheckFile(bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvane::fuzz::Input in(data, size);
  if (in.Byte() % 2 == 0) {
    CheckFile(in.Rest(), in.RestSize());
  } else {
    CheckContents(in);
  }
  return 0;
}
