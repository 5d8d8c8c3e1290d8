// The settings file writer under failures injected below the platform seam: a full disk, a
// failed flush or close, a failed rename, an existing file that cannot be read. Each must report
// the failure, keep the previous file byte for byte, and leave no temporary file behind; the next
// write, with the fault gone, succeeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/posix/write_faults.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using test::WriteFaults;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

StoreValue Dword(const std::string& name, std::uint32_t v) {
  StoreValue value{name, kStoreDword, std::string(4, '\0')};
  for (int i = 0; i < 4; ++i) value.data[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  return value;
}

TEST(SettingsWriteFaults, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  struct Case {
    const char* name;
    WriteFaults::Faults faults;
    bool linked = false;  // the settings file is a link to a file in another folder
  };
  const Case cases[] = {
      {"disk full at the first write", {.writeErrno = ENOSPC}},
      {"disk full half-way", {.writeErrno = ENOSPC, .writeBudget = 20}},
      {"write error", {.writeErrno = EIO}},
      {"flush fails", {.fsyncErrno = EIO}},
      {"close reports a deferred error", {.closeErrno = EDQUOT}},
      {"rename fails", {.renameErrno = EACCES}},
      {"rename fails at a linked file's target", {.renameErrno = EIO}, true},
      {"existing file cannot be read", {.readErrno = EIO}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const SettingsRoot root = SettingsRoot::Folder(dir.path().string());
    const fs::path keyFolder = dir.path() / "SOFTWARE";
    fs::path file = keyFolder / "Orvane.conf";
    if (c.linked) {
      fs::create_directories(dir.path() / "dotfiles");
      fs::create_directories(keyFolder);
      std::ofstream(dir.path() / "dotfiles" / "orvane.conf");
      fs::create_symlink(dir.path() / "dotfiles" / "orvane.conf", file);
      file = dir.path() / "dotfiles" / "orvane.conf";
    }
    ASSERT_TRUE(WriteSettingsKey(root, "SOFTWARE\\Orvane", {Dword("TabSize", 4), Dword("Kept", 1)}));
    const std::string before = ReadText(file);
    const auto namesBefore = FileNames(file.parent_path());
    {
      WriteFaults faults(c.faults);
      EXPECT_FALSE(WriteSettingsKey(root, "SOFTWARE\\Orvane", {Dword("TabSize", 8)}));
    }
    EXPECT_EQ(ReadText(file), before);
    EXPECT_EQ(FileNames(file.parent_path()), namesBefore);  // no temporary left
    EXPECT_EQ(FileNames(keyFolder).size(), 1u);
    std::vector<StoreValue> values;
    ASSERT_TRUE(ReadSettingsKey(root, "SOFTWARE\\Orvane", &values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].data, Dword("TabSize", 4).data);

    // The store is not left locked or damaged: the same write now succeeds.
    ASSERT_TRUE(WriteSettingsKey(root, "SOFTWARE\\Orvane", {Dword("TabSize", 8)}));
    ASSERT_TRUE(ReadSettingsKey(root, "SOFTWARE\\Orvane", &values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].data, Dword("TabSize", 8).data);
    EXPECT_EQ(values[1].name, "Kept");
  }
}

}  // namespace
}  // namespace orvane::platform
