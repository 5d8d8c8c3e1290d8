/*
 * Gives each test its own registry key under the current user, named with two random numbers, and
 * deletes that key when destroyed.
 */
#include <random>

#include "settings/test_store_key.h"

namespace orvane::settings {

struct TestStoreKey::Impl {};

TestStoreKey::TestStoreKey() {
  std::random_device rd;
  root_ = platform::SettingsRoot::CurrentUser();
  path_ = "SOFTWARE\\OrvaneTest-" + std::to_string(rd()) + std::to_string(rd());
}

TestStoreKey::~TestStoreKey() { platform::DeleteSettingsKey(root_, path_); }

}  // namespace orvane::settings
