/*
 * Gives each TestStoreKey a new temporary folder as its settings root, owned through impl_, with
 * key path "SOFTWARE\\Orvane".
 */
#include "settings/test_store_key.h"
#include "support/temp_dir.h"

namespace orvane::settings {

struct TestStoreKey::Impl {
  test::TempDir dir;
};

TestStoreKey::TestStoreKey() : impl_(new Impl) {
  root_ = platform::SettingsRoot::Folder(impl_->dir.path().string());
  path_ = "SOFTWARE\\Orvane";
}

TestStoreKey::~TestStoreKey() = default;

}  // namespace orvane::settings
