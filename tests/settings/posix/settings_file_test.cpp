// The POSIX settings file: its text form, atomic replacement, damaged files, and where the
// per-user folders are found.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/paths.h"
#include "settings/catalogue.h"
#include "settings/var_heap.h"
#include "support/temp_dir.h"

namespace orvane::settings {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so CR and NUL bytes reach the comparisons unchanged.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test its own temporary settings root. The key path "SOFTWARE\\Orvane" ends up as the
// file dir/SOFTWARE/Orvane.conf, as the tests below expect. Heap() returns a new, empty heap aimed
// at that key, so a save and a later load can be checked with separate heaps.
struct FileKey {
  test::TempDir dir;
  // Members are initialised in declaration order, so dir must stay above root and file, which both
  // read its path.
  platform::SettingsRoot root = platform::SettingsRoot::Folder(dir.path().string());
  fs::path file = dir.path() / "SOFTWARE" / "Orvane.conf";
  PlainHeap Heap() const {
    PlainHeap heap;
    heap.SetRegistryLocation(root, "SOFTWARE\\Orvane");
    return heap;
  }
  // Creates the key folder first, because std::ofstream does not create missing directories.
  void WriteFile(const std::string& text) const {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
};

TEST(SettingsFile, IsReadableTextWithOneValuePerLine) {
  FileKey key;
  PlainHeap heap = key.Heap();
  heap.SetInt("TabSize", 4);
  heap.SetInt64("NonCachedMinSizeKB", 20480);
  // The quotes and the control byte check escaping: quotes are written as \" and byte 0x01 as
  // \x01.
  heap.SetString("FontName", "Lucida \"C\"\x01");
  const std::uint8_t bytes[] = {0x00, 0xff};
  heap.SetBinary("CustomColors", bytes, 2);
  // Differs from "TabSize" only in case, so both names must get a line of their own.
  heap.SetString("tabsize", "other case");
  ASSERT_TRUE(heap.SaveToRegistry());
  const std::string text = ReadText(key.file);
  // A header comment comes first, then one line per value sorted by name in byte order. Uppercase
  // sorts before lowercase, so "TabSize" precedes "tabsize". Each value carries a type prefix:
  // dword, qword, sz or binary.
  EXPECT_EQ(text,
            "# Orvane settings, key SOFTWARE\\Orvane.\n"
            "\"CustomColors\" = binary:00 ff\n"
            "\"FontName\" = sz:\"Lucida \\\"C\\\"\\x01\"\n"
            "\"NonCachedMinSizeKB\" = qword:20480\n"
            "\"TabSize\" = dword:4\n"
            "\"tabsize\" = sz:\"other case\"\n");
  // Masking with perms::all keeps only the permission bits, which must be exactly owner read and
  // write.
  EXPECT_EQ(fs::status(key.file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  PlainHeap back = key.Heap();
  ASSERT_TRUE(back.LoadFromRegistry());
  EXPECT_EQ(back.GetString("tabsize"), "other case");  // names differing in case both survive
  EXPECT_EQ(back.GetInt("TabSize"), 4);
}

TEST(SettingsFile, DamagedOrHandEditedFileLoadsWhatIsValid) {
  FileKey key;
  key.WriteFile(
      std::string("# a comment\n"
      "; another comment\n"
      "\n"
      "  \"Width\"=dword:100  \r\n"           // blanks and a CRLF line end are fine
      "\"Color\" = dword:0xFFFFFF\n"          // hexadecimal numbers are accepted
      "\"Height\" = dword:4294967296\n"       // too large for 32 bits
      "\"Neg\" = dword:-1\n"
      "\"Junk\" = dword:12x\n"
      "\"Unclosed = sz:\"x\"\n"
      "\"BadEscape\" = sz:\"a\\qb\"\n"
      "\"OddBytes\" = binary:0a f\n"
      "\"Glued\" = binary:0aff\n"
      "\"Kind\" = float:1.5\n"
      "garbage without quotes\n"
      "\"Dup\" = sz:\"first\"\n"
      "\"Dup\" = sz:\"second\"\n"
      "\"Multi\" = hex(7):61 00 00 00\n"
      "\"Big\" = qword:18446744073709551615\n") +
      std::string("\0\xff\xfe", 3) + " binary junk\n"
      "\"Last\" = binary:01 02");  // no line break at the end
  // Of all the lines written, only five names load. The skipped lines are: a dword past 32 bits, a
  // negative dword, trailing junk, an unclosed name, an unknown escape, odd or unspaced hex
  // digits, an unknown or hex(7) type, an unquoted line and the line holding NUL bytes.
  PlainHeap heap = key.Heap();
  ASSERT_TRUE(heap.LoadFromRegistry());
  std::vector<std::string> names;
  for (const VarNamed& v : heap.AllVariables()) names.push_back(v.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Big", "Color", "Dup", "Last", "Width"}));
  EXPECT_EQ(heap.GetInt("Width"), 100);
  EXPECT_EQ(heap.GetInt("Color"), 0xFFFFFF);
  // For a repeated name the later line wins.
  EXPECT_EQ(heap.GetString("Dup"), "second");
  EXPECT_EQ(heap.GetString("Big"), "18446744073709551615");
  // Binary text puts a space after every byte. The last line still loads without a final line
  // break.
  EXPECT_EQ(heap.GetString("Last"), "01 02 ");

  // Saving rewrites only the lines of the values written; everything else stays as it was.
  const std::string before = ReadText(key.file);
  PlainHeap change = key.Heap();
  change.SetInt("Width", 120);
  change.SetString("New", "n");
  ASSERT_TRUE(change.SaveToRegistry());
  std::string expected = before;
  // The old line includes its CR but not its LF, so the rewritten line gets canonical spacing and
  // a plain LF ending.
  const std::string oldWidth = "  \"Width\"=dword:100  \r";
  expected.replace(expected.find(oldWidth), oldWidth.size(), "\"Width\" = dword:120");
  // The file ended without a line break, so a "\n" comes before the appended new value.
  expected += "\n\"New\" = sz:\"n\"\n";
  EXPECT_EQ(ReadText(key.file), expected);
}

// A write that fails half-way (here: the file size limit, as a full disk would) leaves the
// previous file exactly as it was and no temporary file behind.
TEST(SettingsFile, FailedWriteKeepsThePreviousFile) {
  FileKey key;
  PlainHeap heap = key.Heap();
  heap.SetString("FontName", "Terminal");
  ASSERT_TRUE(heap.SaveToRegistry());
  const std::string before = ReadText(key.file);

  // 4096 bytes cannot fit under the 200-byte limit set below, so the write must fail part-way.
  heap.SetString("FontName", std::string(4096, 'x'));
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignored, it makes
  // the write fail with an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 200;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = heap.SaveToRegistry();
  // Limit and handler are restored before any check, so a failing expectation cannot leave them in
  // force for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadText(key.file), before);
  // The key folder must hold exactly one entry, the settings file, so no temporary file was left
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(key.file.parent_path()), fs::directory_iterator()), 1);
}

// Two writers that each add values one at a time: every value of both must survive, so reading,
// changing and replacing the file has to be one step.
TEST(SettingsFile, ConcurrentWritersLoseNothing) {
  FileKey key;
  // Each save holds a single new value and keeps what the file already has. That yields 120 names
  // only if no writer replaces the file between another writer's read and its write.
  auto writer = [&](char prefix) {
    for (int i = 0; i < 60; ++i) {
      PlainHeap heap = key.Heap();
      heap.SetInt(prefix + std::to_string(i), static_cast<std::uint32_t>(i));
      EXPECT_TRUE(heap.SaveToRegistry());
    }
  };
  std::thread a(writer, 'A'), b(writer, 'B');
  a.join();
  b.join();
  PlainHeap all = key.Heap();
  ASSERT_TRUE(all.LoadFromRegistry());
  EXPECT_EQ(all.AllVariables().size(), 120u);
}

// Saving through a symbolic link must change the target's contents and keep the link. The target's
// existing line stays as written, without a header added, and the new line is appended.
TEST(SettingsFile, ALinkedFileIsUpdatedAtItsTarget) {
  FileKey key;
  const fs::path target = key.dir.path() / "dotfiles" / "orvane.conf";
  fs::create_directories(target.parent_path());
  std::ofstream(target) << "\"Kept\" = dword:1\n";
  fs::create_directories(key.file.parent_path());
  fs::create_symlink(target, key.file);
  PlainHeap heap = key.Heap();
  heap.SetInt("TabSize", 4);
  ASSERT_TRUE(heap.SaveToRegistry());
  EXPECT_TRUE(fs::is_symlink(key.file));
  EXPECT_EQ(ReadText(target), "\"Kept\" = dword:1\n\"TabSize\" = dword:4\n");
}

TEST(SettingsFile, KeyPathsCannotLeaveTheRoot) {
  FileKey key;
  PlainHeap heap;
  heap.SetInt("A", 1);
  // Rejected paths: parent references, a forward slash, an empty path, a trailing separator and a
  // leading separator.
  for (const char* path : {"..\\escape", "SOFTWARE\\..\\x", "a/b", "", "SOFTWARE\\", "\\x"}) {
    SCOPED_TRACE(path);
    heap.SetRegistryLocation(key.root, path);
    EXPECT_FALSE(heap.SaveToRegistry());
  }
  EXPECT_FALSE(fs::exists(key.dir.path().parent_path() / "escape.conf"));
  // Nothing may be created for any of them, not even the folders of a partial path.
  EXPECT_TRUE(fs::is_empty(key.dir.path()));
}

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnv {
 public:
  // Records the old value before changing it; a null value unsets the variable.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    // Restores in reverse order, so a name set twice ends with the value it had before the first
    // Set.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(SettingsFile, CurrentUserFoldersFollowTheXdgRules) {
  test::TempDir dir;
  const std::string d = dir.path().string();
  const std::string cfg = d + "/cfg", cache = d + "/cache";
  struct Case {
    const char* config;  // XDG_CONFIG_HOME (null: unset)
    const char* cache;   // XDG_CACHE_HOME
    std::string settingsFile;
    std::string hive;
  };
  // Unset, empty and relative XDG values all fall back to HOME/.config and HOME/.cache; only the
  // absolute paths are used.
  const Case cases[] = {
      {nullptr, nullptr, d + "/home/.config/orvane/SOFTWARE/Orvane.conf", d + "/home/.cache/orvane/hive"},
      {"", "", d + "/home/.config/orvane/SOFTWARE/Orvane.conf", d + "/home/.cache/orvane/hive"},
      {"relative", "relative", d + "/home/.config/orvane/SOFTWARE/Orvane.conf",
       d + "/home/.cache/orvane/hive"},
      {cfg.c_str(), cache.c_str(), d + "/cfg/orvane/SOFTWARE/Orvane.conf",
       d + "/cache/orvane/hive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settingsFile);
    ScopedEnv env;
    // HOME points into the temporary folder, so the settings file is written there.
    env.Set("HOME", (d + "/home").c_str());
    env.Set("XDG_CONFIG_HOME", c.config);
    env.Set("XDG_CACHE_HOME", c.cache);
    // Only the computed path is compared; the hive folder is never created here.
    EXPECT_EQ(platform::DefaultHiveFolder(), c.hive);
    SettingsHeap current = MakeCurrentSettings();
    current.SetInt("TabSize", 4);
    ASSERT_TRUE(current.SaveToRegistry());
    EXPECT_TRUE(fs::exists(c.settingsFile));
    SettingsHeap back = MakeCurrentSettings();
    ASSERT_TRUE(back.LoadFromRegistry());
    EXPECT_EQ(back.GetInt("TabSize"), 4);
    // Removed between cases, so the exists check in the next case cannot pass on a file left by
    // the previous one.
    fs::remove_all(d + "/home");
    fs::remove_all(d + "/cfg");
  }
}

}  // namespace
}  // namespace orvane::settings
