// A temporary folder for one test, removed with everything in it when the test ends, and
// helpers to write fixture files into it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Full path of a file in the folder, as a UTF-8 string for the platform services.
  std::string File(std::string_view name) const;
  // Writes (or replaces) a file with the given bytes and returns its full path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  std::string Append(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// Bytes 0..n-1 of a repeatable pseudo-random sequence, for files whose content must be checked.
std::string PatternBytes(std::uint64_t offset, std::size_t n);

}  // namespace orvane::test
