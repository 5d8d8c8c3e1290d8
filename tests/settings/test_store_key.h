// A settings-store key of its own for one test, removed with everything in it when the test
// ends: a temporary folder on POSIX, a uniquely named key below HKEY_CURRENT_USER on Windows.
#pragma once
#include <memory>
#include <string>

#include "platform/settings_store.h"

namespace orvane::settings {

class TestStoreKey {
 public:
  TestStoreKey();
  ~TestStoreKey();
  TestStoreKey(const TestStoreKey&) = delete;
  TestStoreKey& operator=(const TestStoreKey&) = delete;

  const platform::SettingsRoot& root() const { return root_; }
  const std::string& path() const { return path_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  platform::SettingsRoot root_;
  std::string path_;
};

}  // namespace orvane::settings
