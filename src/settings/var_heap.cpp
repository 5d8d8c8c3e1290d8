/*
 * Implements the value classes' debug texts and the VarHeap operations, explicitly instantiated
 * for the plain and the extended heap. Every operation holds the heap's recursive lock for its
 * whole run. Lookups go through Find, which climbs the parent chain while each child's lock is
 * still held. Every value writer reaches its slot through operator[] or insert_or_assign, so it
 * creates the name in this heap and never touches the parent. Copying and merging first take a
 * snapshot of the other heap under that heap's own lock, so two heaps' locks are held together
 * only along a child-to-parent chain.
 */
#include "settings/var_heap.h"

#include "settings/var_text.h"

namespace orvane::settings {

// ---- debug texts of the values ----

std::string VarAnon::DebugText() const {
  // The type is printed as its numeric code, for example 1 for DWord and 4 for Unset.
  return "VarAnon (val='" + value + "', type=" + std::to_string(static_cast<int>(type)) + ")";
}

std::string VarNamed::DebugText() const {
  return "VarNamed (name='" + name + "', " + VarAnon::DebugText() + ")";
}

std::string VarAnonExt::DebugText() const {
  return "VarAnonExt (" + VarAnon::DebugText() + ", " + attributes.DebugText() + ")";
}

std::string VarNamedExt::DebugText() const {
  return "VarNamedExt (name='" + name + "', " + VarAnonExt::DebugText() + ")";
}

namespace {
// The primary template is only declared; these two specialisations match the two heap
// instantiations at the end of the file.
template <class Anon>
const char* HeapClassName();
template <>
const char* HeapClassName<VarAnon>() { return "VarHeap<VarAnon, VarNamed>"; }
template <>
const char* HeapClassName<VarAnonExt>() { return "VarHeap<VarAnonExt, VarNamedExt>"; }
}  // namespace

// ---- VarHeap ----

std::optional<std::string> VarAnonExt::FitToRange(const std::string& text) const {
  // Both bounds are read from this value's own attribute heap. If either is missing the text
  // passes unchanged, so a setting with only "min" is not clamped.
  const VarAnon min = attributes.Get("min"), max = attributes.Get("max");
  if (min.type == VarType::Unset || max.type == VarType::Unset) return text;
  // The bounds are stored as unsigned decimal text, and reading them as signed 64-bit keeps any
  // 32-bit bound positive.
  return ClampNumberText(text, ParseInt64(min.value), ParseInt64(max.value));
}

template <class Anon, class Named>
VarHeap<Anon, Named>::VarHeap(const VarHeap& other) {
  Guard g(other.lock_);
  // runOnly_ is copied as well, so the copy keeps the same run-only names out of the store as its
  // source.
  entries_ = other.entries_;
  runOnly_ = other.runOnly_;
  parent_ = other.parent_;
  root_ = other.root_;
  path_ = other.path_;
}

template <class Anon, class Named>
VarHeap<Anon, Named>& VarHeap<Anon, Named>::operator=(const VarHeap& other) {
  if (this == &other) return *this;
  VarHeap copy(other);  // taken under other's lock only, so the two locks are never nested
  Guard g(lock_);
  entries_.swap(copy.entries_);
  runOnly_.swap(copy.runOnly_);
  parent_ = copy.parent_;
  root_ = copy.root_;
  path_ = copy.path_;
  return *this;
}

template <class Anon, class Named>
template <class Visit>
bool VarHeap<Anon, Named>::Find(const std::string& name, Visit&& visit) const {
  Guard g(lock_);
  auto it = entries_.find(name);
  if (it != entries_.end()) {
    visit(it->second);
    return true;
  }
  return parent_ && parent_->Find(name, visit);  // child lock held: child before parent
}

template <class Anon, class Named>
Anon VarHeap<Anon, Named>::Get(const std::string& name) const {
  Anon result;
  // result starts out Unset, and that is what a name found nowhere in the chain returns.
  Find(name, [&](const Anon& v) { result = v; });
  return result;
}

template <class Anon, class Named>
std::string VarHeap<Anon, Named>::GetString(const std::string& name) const {
  std::string text;  // only the text is copied, not the attributes
  Find(name, [&](const Anon& v) { text = v.value; });
  return text;
}

template <class Anon, class Named>
std::int32_t VarHeap<Anon, Named>::GetInt(const std::string& name) const {
  return ParseInt32(GetString(name));
}

template <class Anon, class Named>
std::int64_t VarHeap<Anon, Named>::GetInt64(const std::string& name) const {
  return ParseInt64(GetString(name));
}

template <class Anon, class Named>
std::vector<std::uint8_t> VarHeap<Anon, Named>::GetBinary(const std::string& name) const {
  return DecodeBinaryText(GetString(name));
}

template <class Anon, class Named>
std::optional<std::string> VarHeap<Anon, Named>::FirstName() const {
  Guard g(lock_);
  if (entries_.empty()) return std::nullopt;
  return entries_.begin()->first;
}

template <class Anon, class Named>
std::optional<std::string> VarHeap<Anon, Named>::NextName(const std::string& name) const {
  Guard g(lock_);
  // upper_bound gives the first name strictly after the one given, so that name need not be
  // present: on names 'A' and 'C', NextName('B') returns 'C'.
  auto it = entries_.upper_bound(name);
  if (it == entries_.end()) return std::nullopt;
  return it->first;
}

template <class Anon, class Named>
std::vector<Named> VarHeap<Anon, Named>::AllVariables() const {
  Guard g(lock_);
  std::vector<Named> all;
  all.reserve(entries_.size());
  for (const auto& [name, value] : entries_) all.emplace_back(name, value);
  return all;
}

template <class Anon, class Named>
void VarHeap<Anon, Named>::SetInt(const std::string& name, std::uint32_t v) {
  Guard g(lock_);
  // operator[] inserts an Unset value with empty text when the name is missing, so the write lands
  // in this heap even if a parent holds the name. An existing value keeps its attributes, because
  // only its type and text change.
  Anon& slot = entries_[name];
  slot.type = VarType::DWord;
  slot.value = PrintUnsigned(v);
}

template <class Anon, class Named>
void VarHeap<Anon, Named>::SetInt64(const std::string& name, std::uint64_t v) {
  Guard g(lock_);
  Anon& slot = entries_[name];
  slot.type = VarType::QWord;
  slot.value = PrintUnsigned(v);
}

template <class Anon, class Named>
void VarHeap<Anon, Named>::SetString(const std::string& name, const std::string& text) {
  Guard g(lock_);
  Anon& slot = entries_[name];
  slot.type = VarType::String;
  slot.value = text;
}

template <class Anon, class Named>
void VarHeap<Anon, Named>::SetBinary(const std::string& name, const void* bytes,
                                     std::size_t count) {
  Guard g(lock_);
  Anon& slot = entries_[name];
  slot.type = VarType::Binary;
  slot.value = BinaryText(bytes, count);
}

template <class Anon, class Named>
void VarHeap<Anon, Named>::SetText(const std::string& name, const std::string& text) {
  Guard g(lock_);
  // A new name gets the text but stays Unset.
  entries_[name].value = text;
}

template <class Anon, class Named>
void VarHeap<Anon, Named>::SetTextForRun(const std::string& name, const std::string& text) {
  Guard g(lock_);
  auto it = entries_.find(name);
  // The name is recorded as run-only when it is new here, still Unset, or already run-only. A name
  // that already holds a typed value only has its text changed, so SaveToRegistry does not leave
  // it out.
  if (it == entries_.end() || it->second.type == VarType::Unset || runOnly_.count(name) != 0)
    runOnly_[name] = text;
  entries_[name].value = text;
}

template <class Anon, class Named>
void VarHeap<Anon, Named>::SetType(const std::string& name, VarType type) {
  Guard g(lock_);
  entries_[name].type = type;
}

template <class Anon, class Named>
void VarHeap<Anon, Named>::Set(const std::string& name, const Anon& value) {
  Guard g(lock_);
  // Unlike the field setters, this replaces the whole value, attributes included.
  entries_.insert_or_assign(name, value);
}

template <class Anon, class Named>
void VarHeap<Anon, Named>::Clear() {
  Guard g(lock_);
  entries_.clear();
  runOnly_.clear();
}

template <class Anon, class Named>
void VarHeap<Anon, Named>::Merge(const VarHeap& other) {
  // The other heap's entries are copied under its lock first, so the two locks never nest.
  std::vector<Named> incoming = other.AllVariables();
  Guard g(lock_);
  // Set takes lock_ again, which the recursive mutex allows; incoming arrives in name order from
  // AllVariables.
  for (const Named& v : incoming) Set(v.name, static_cast<const Anon&>(v));
}

template <class Anon, class Named>
void VarHeap<Anon, Named>::SetParent(const VarHeap* parent) {
  Guard g(lock_);
  parent_ = parent;
}

template <class Anon, class Named>
void VarHeap<Anon, Named>::SetRegistryLocation(const platform::SettingsRoot& root,
                                               const std::string& path) {
  Guard g(lock_);
  root_ = root;
  path_ = path;
}

template <class Anon, class Named>
std::string VarHeap<Anon, Named>::DebugText() const {
  Guard g(lock_);
  std::string text = HeapClassName<Anon>();
  text += " (";
  bool first = true;
  for (const auto& [name, value] : entries_) {
    if (!first) text += ", ";
    first = false;
    text += Named(name, value).DebugText();
  }
  text += ")";
  return text;
}

// These are the two heap types the header declares extern; other units use these instantiations
// instead of compiling the member definitions themselves.
template class VarHeap<VarAnon, VarNamed>;
template class VarHeap<VarAnonExt, VarNamedExt>;

}  // namespace orvane::settings
