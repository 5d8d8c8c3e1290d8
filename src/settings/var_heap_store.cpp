// Loading a heap from its settings-store key and saving it there.
#include "settings/var_heap.h"

#include <type_traits>

#include "settings/var_text.h"

namespace orvane::settings {
namespace {

std::uint64_t LittleEndian(const std::string& data) {
  std::uint64_t v = 0;
  for (std::size_t i = data.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(data[i]);
  return v;
}

std::string LittleEndianBytes(std::uint64_t v, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  return bytes;
}

// The value a store entry loads as; false for entries the settings do not use.
bool FromStore(const platform::StoreValue& in, VarAnon* out) {
  switch (in.type) {
    case platform::kStoreSz:  // the text up to its NUL or the end of the data
      *out = VarAnon(VarType::String, in.data.substr(0, in.data.find('\0')));
      return true;
    case platform::kStoreBinary:
      *out = VarAnon(VarType::Binary, BinaryText(in.data.data(), in.data.size()));
      return true;
    case platform::kStoreDword:
      if (in.data.size() != 4) return false;  // damaged: not a 32-bit number
      *out = VarAnon(VarType::DWord, PrintUnsigned(LittleEndian(in.data)));
      return true;
    case platform::kStoreQword:
      if (in.data.size() != 8) return false;
      *out = VarAnon(VarType::QWord, PrintUnsigned(LittleEndian(in.data)));
      return true;
    default:
      return false;
  }
}

// The store entry a variable saves as; false for variables that are never saved.
bool ToStore(const VarNamed& in, platform::StoreValue* out) {
  if (!in.name.empty() && in.name[0] == '_') return false;  // explanation texts
  out->name = in.name;
  switch (in.type) {
    case VarType::QWord:
      out->type = platform::kStoreQword;
      out->data = LittleEndianBytes(static_cast<std::uint64_t>(ParseInt64(in.value)), 8);
      return true;
    case VarType::DWord:
      out->type = platform::kStoreDword;
      out->data = LittleEndianBytes(static_cast<std::uint32_t>(ParseInt32(in.value)), 4);
      return true;
    case VarType::String:
      out->type = platform::kStoreSz;
      out->data = in.value;
      out->data += '\0';
      return true;
    case VarType::Binary: {
      out->type = platform::kStoreBinary;
      std::vector<std::uint8_t> bytes = DecodeBinaryText(in.value);
      out->data.assign(bytes.begin(), bytes.end());
      return true;
    }
    case VarType::Unset:
      break;
  }
  return false;
}

}  // namespace

template <class Anon, class Named>
bool VarHeap<Anon, Named>::LoadFromRegistry() {
  Guard g(lock_);
  Clear();
  std::vector<platform::StoreValue> stored;
  if (!platform::ReadSettingsKey(root_, path_, &stored)) return false;
  for (const platform::StoreValue& s : stored) {
    VarAnon value;
    if (!FromStore(s, &value)) continue;
    if constexpr (std::is_same_v<Anon, VarAnonExt>) {
      // The file may have been edited by hand: numbers are kept within the setting's range.
      if (parent_) {
        std::optional<std::string> fitted = parent_->Get(s.name).FitToRange(value.value);
        if (!fitted) continue;
        value.value = std::move(*fitted);
      }
    }
    Set(s.name, Anon(value));  // loaded values have no attributes
  }
  return true;
}

template <class Anon, class Named>
bool VarHeap<Anon, Named>::SaveToRegistry() const {
  Guard g(lock_);
  std::vector<platform::StoreValue> out;
  for (const Named& v : AllVariables()) {
    if (auto run = runOnly_.find(v.name); run != runOnly_.end()) {
      if (run->second == v.value) continue;  // still this run's value: not stored
      runOnly_.erase(run);                   // changed since: stored from now on
    }
    platform::StoreValue s;
    if (ToStore(VarNamed(v.name, VarAnon(v.type, v.value)), &s)) out.push_back(std::move(s));
  }
  return platform::WriteSettingsKey(root_, path_, out);
}

template bool VarHeap<VarAnon, VarNamed>::LoadFromRegistry();
template bool VarHeap<VarAnon, VarNamed>::SaveToRegistry() const;
template bool VarHeap<VarAnonExt, VarNamedExt>::LoadFromRegistry();
template bool VarHeap<VarAnonExt, VarNamedExt>::SaveToRegistry() const;

}  // namespace orvane::settings
