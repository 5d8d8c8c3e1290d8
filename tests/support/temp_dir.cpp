/*
 * Creates a freshly named folder under the system temporary directory for each TempDir, writes or
 * appends fixture files in it by UTF-8 name, and removes the whole tree when destroyed.
 * PatternBytes produces the repeatable content that such files are checked against.
 */
#include "support/temp_dir.h"

#include <atomic>
#include <fstream>
#include <random>
#include <system_error>

#include "platform/utf8_path.h"

namespace orvane::test {

namespace fs = std::filesystem;

using platform::PathFromUtf8;
using platform::Utf8FromPath;

TempDir::TempDir() {
  // The counter is shared by all instances and is atomic, so parallel constructions still get
  // different names; the loop retries until create_directory reports a folder it made itself.
  static std::atomic<unsigned> serial{0};
  std::random_device rd;
  for (;;) {
    path_ = fs::temp_directory_path() /
            ("orvane-test-" + std::to_string(rd()) + "-" + std::to_string(serial++));
    std::error_code ec;
    if (fs::create_directory(path_, ec)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  fs::remove_all(path_, ec);
}

std::string TempDir::File(std::string_view name) const {
  return Utf8FromPath(path_ / PathFromUtf8(name));
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path_ / PathFromUtf8(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return File(name);
}

std::string TempDir::Append(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path_ / PathFromUtf8(name), std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return File(name);
}

std::string PatternBytes(std::uint64_t offset, std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    // Each byte depends only on its absolute position, so PatternBytes(5, 3) equals the last three
    // bytes of PatternBytes(0, 8).
    std::uint64_t x = (offset + i) * 0x9E3779B97F4A7C15ull;
    s[i] = static_cast<char>(x >> 56);
  }
  return s;
}

}  // namespace orvane::test
