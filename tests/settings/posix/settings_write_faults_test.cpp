// The settings file writer under failures injected below the platform seam: a full disk, a
// failed flush, a failed rename, an existing file that cannot be read. Each must report the
// failure, keep the previous file byte for byte, and leave no temporary file behind; the next
// write, with the fault gone, succeeds.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/posix/syscall_hooks.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using posix::ScopedSyscall;
using posix::SyscallTable;
using posix::Syscalls;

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

// What fails, and how. writeBudget: bytes written in all before writes fail with writeErrno.
struct Plan {
  std::atomic<int> writeErrno{0};
  std::atomic<std::int64_t> writeBudget{0};
  std::atomic<int> fsyncErrno{0};
  std::atomic<int> renameErrno{0};
  std::atomic<int> readErrno{0};
};
Plan g_plan;

ssize_t FaultyWrite(int fd, const void* buffer, size_t count) {
  if (g_plan.writeErrno) {
    const std::int64_t budget = g_plan.writeBudget.load();
    if (budget <= 0) return errno = g_plan.writeErrno, -1;
    count = std::min<size_t>(count, static_cast<size_t>(budget));
    g_plan.writeBudget -= static_cast<std::int64_t>(count);
  }
  return Syscalls().write.real(fd, buffer, count);
}
int FaultyFsync(int fd) {
  if (g_plan.fsyncErrno) return errno = g_plan.fsyncErrno, -1;
  return Syscalls().fsync.real(fd);
}
int FaultyRename(const char* from, const char* to) {
  if (g_plan.renameErrno) return errno = g_plan.renameErrno, -1;
  return Syscalls().rename.real(from, to);
}
ssize_t FaultyRead(int fd, void* buffer, size_t count) {
  if (g_plan.readErrno) return errno = g_plan.readErrno, -1;
  return Syscalls().read.real(fd, buffer, count);
}

StoreValue Dword(const std::string& name, std::uint32_t v) {
  StoreValue value{name, kStoreDword, std::string(4, '\0')};
  for (int i = 0; i < 4; ++i) value.data[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  return value;
}

TEST(SettingsWriteFaults, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  struct Case {
    const char* name;
    int writeErrno;
    std::int64_t writeBudget;
    int fsyncErrno, renameErrno, readErrno;
    bool linked;  // the settings file is a link to a file in another folder
  };
  const Case cases[] = {
      {"disk full at the first write", ENOSPC, 0, 0, 0, 0, false},
      {"disk full half-way", ENOSPC, 20, 0, 0, 0, false},
      {"write error", EIO, 0, 0, 0, 0, false},
      {"flush fails", 0, 0, EIO, 0, 0, false},
      {"rename fails", 0, 0, 0, EACCES, 0, false},
      {"rename fails at a linked file's target", 0, 0, 0, EIO, 0, true},
      {"existing file cannot be read", 0, 0, 0, 0, EIO, false},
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

    g_plan.writeErrno = c.writeErrno;
    g_plan.writeBudget = c.writeBudget;
    g_plan.fsyncErrno = c.fsyncErrno;
    g_plan.renameErrno = c.renameErrno;
    g_plan.readErrno = c.readErrno;
    {
      ScopedSyscall write(Syscalls().write, &FaultyWrite);
      ScopedSyscall fsync(Syscalls().fsync, &FaultyFsync);
      ScopedSyscall rename(Syscalls().rename, &FaultyRename);
      ScopedSyscall read(Syscalls().read, &FaultyRead);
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
