#include "engine/hive_config.h"

namespace orvane::engine {

HiveConfig& HiveConfig::Instance() {
  static HiveConfig config;
  return config;
}

HiveSettings HiveConfig::Get() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_;
}

void HiveConfig::Set(const HiveSettings& settings) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_ = settings;
}

bool TryLoadFromHive(CFileLinesDB&, BlockFile&, HiveLoadResult*) {
  if (!HiveConfig::Instance().Get().enabled) return false;
  return false;  // filled in by the index hive
}

void StoreInHive(CFileLinesDB&, BlockFile&) {
  if (!HiveConfig::Instance().Get().enabled) return;
  // filled in by the index hive
}

}  // namespace orvane::engine
